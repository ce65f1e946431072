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

// The record's JSON, decoded by hand from the chunks of the profile at that
// place: the 4-byte size, then one zlib stream of {"<record>":{...}}. Null
// when it is missing.
std::unique_ptr<rapidjson::Document> DecodeRecord(const PG50::TPrefsDB& database, const std::string& name,
                                                  int user = 0);

}  // namespace hoe_e2e
