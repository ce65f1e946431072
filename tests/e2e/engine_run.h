// The engine binary run as its own process by the end-to-end tests, and the
// saved records they read back from its profile database.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace PG50 {
class TPrefsDB;
}

namespace hoe_e2e {

struct stRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the engine in the folder with the test's environment plus the given
// variables (an empty value removes one).
stRun RunEngine(const std::string& folder, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& variables);

// The engine started as a process of its own beside the test, its output read
// as it comes, for a test that acts while it runs.
class cEngineProcess {
public:
    // Started in the folder with the test's environment plus the variables,
    // as RunEngine does; through the launcher where one is given (a program
    // and its arguments, which starts the engine binary named after them).
    cEngineProcess(const std::string& folder, const std::map<std::string, std::string>& variables,
                   const std::vector<std::string>& launcher = {});
    // A run still going is killed.
    ~cEngineProcess();
    cEngineProcess(const cEngineProcess&) = delete;
    cEngineProcess& operator=(const cEngineProcess&) = delete;

    // Reads the output until it holds the text; false when the run ends first
    // (a time-out of its own only ends a run that hangs).
    bool WaitFor(const std::string& text);
    // Reads the output until done answers true (asked after each read); false
    // when the run ends first.
    bool WaitUntil(const std::function<bool()>& done);
    // Ends the run as Ctrl+C does (the quit event), reads the rest of its
    // output and answers its exit code.
    int Quit();
    // Ends it at once with SIGKILL, as a crash or the system would; the exit
    // code (128 + 9).
    int Kill();
    // Reads the output until the run ends by itself and answers its exit
    // code; a run still going after the patience given (it hangs) is killed.
    int WaitForEnd(std::chrono::seconds patience);
    const std::string& Output() const { return m_output; }

private:
    int End(int signal);

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_output;
};

// The engine started beside the test in lock-step with it (PG50_INPUT_PIPE):
// the run stops at a frame until the test says what to do next, so that the
// test can choose its clicks from what the run has said so far.
class cLockStepRun {
public:
    // Started as cEngineProcess starts it, the pipe made in a folder of its own.
    cLockStepRun(const std::string& folder, const std::map<std::string, std::string>& variables);
    ~cLockStepRun();
    cLockStepRun(const cLockStepRun&) = delete;
    cLockStepRun& operator=(const cLockStepRun&) = delete;

    // Hands the run the script (its frames counted from the frame it stopped
    // at) and lets it go on for the frames; said is what it wrote meanwhile.
    // False when the run ended first.
    bool Play(const std::string& script, int frames, std::string& said);
    // Lets the run go on by itself (the pipe closed) and ends it as Ctrl+C
    // does; its exit code.
    int Quit();
    const std::string& Output() const { return m_engine->Output(); }

private:
    std::string m_folder;
    int m_pipe = -1;
    std::unique_ptr<cEngineProcess> m_engine;
    size_t m_waits = 0;  // the stops seen so far
    size_t m_read = 0;   // the output handed out so far
};

// The record's JSON, decoded by hand from the chunks of the profile at that
// place: the 4-byte size, then one zlib stream of {"<record>":{...}}. Null
// when it is missing.
std::unique_ptr<rapidjson::Document> DecodeRecord(const PG50::TPrefsDB& database, const std::string& name,
                                                  int user = 0);

}  // namespace hoe_e2e
