/*
 * Starts the engine binary as a child process, either to completion with its output in a log file,
 * or beside the test with its output read through a pipe. The lock-step runner builds on the
 * second form: it writes script batches into a named pipe and counts the engine's stop lines to
 * know when a batch has been played. Output gathers in one growing string that the waiting calls
 * search, and a process id of -1 marks a run that never started or was already reaped. The record
 * decoder is separate and reads what a run saved.
 */
#include "e2e/engine_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "core/save_archive.h"
#include "pg50/prefs_db.h"
#include "support/process.h"
#include "support/test_util.h"

namespace hoe_e2e {

stRun RunEngine(const std::string& folder, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& variables) {
    hoe_test::stSpawn spawn;
    spawn.args = {HOE_ENGINE_BINARY};
    spawn.args.insert(spawn.args.end(), args.begin(), args.end());
    spawn.environment = hoe_test::EnvironmentWith(variables);
    spawn.folder = folder;
    const std::string log = hoe_test::MakeTempDir("hoe-e2e-log-") + "/output.txt";
    spawn.output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    stRun run;
    std::string error;
    const pid_t pid = hoe_test::Spawn(spawn, &error);
    close(spawn.output);
    // A failed start keeps exitCode at -1 and hands back the spawn error as the output.
    if (pid < 0) {
        run.output = error;
        return run;
    }
    run.exitCode = hoe_test::WaitExit(pid);
    run.output = hoe_test::ReadFile(log);
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(log).parent_path(), ec);
    return run;
}

namespace {

// Only a run that hangs waits this long.
constexpr std::chrono::seconds kPatience{90};

}  // namespace

cEngineProcess::cEngineProcess(const std::string& folder, const std::map<std::string, std::string>& variables,
                               const std::vector<std::string>& launcher) {
    int fds[2];
    // Without a pipe m_pid stays -1, so the waits answer false and the ending calls -1.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    hoe_test::stSpawn spawn;
    spawn.args = launcher;
    spawn.args.push_back(HOE_ENGINE_BINARY);
    spawn.environment = hoe_test::EnvironmentWith(variables);
    spawn.folder = folder;
    spawn.output = fds[1];
    m_pid = hoe_test::Spawn(spawn, &m_output);
    // The parent's write end must go, or reading would not see end of file once the engine exits.
    close(fds[1]);
    m_out = fds[0];
}

cEngineProcess::~cEngineProcess() {
    if (m_pid > 0) End(SIGKILL);
    if (m_out >= 0) close(m_out);
}

bool cEngineProcess::WaitFor(const std::string& text) {
    return WaitUntil([&] { return m_output.find(text) != std::string::npos; });
}

bool cEngineProcess::WaitUntil(const std::function<bool()>& done) {
    return m_pid > 0 && hoe_test::ReadUntil(m_out, m_output, done, std::chrono::steady_clock::now() + kPatience);
}

int cEngineProcess::Quit() {
    return End(SIGINT);
}

int cEngineProcess::Kill() {
    return End(SIGKILL);
}

int cEngineProcess::WaitForEnd(std::chrono::seconds patience) {
    if (m_pid <= 0) return -1;
    // The condition is never true, so reading goes on to the end of the output or the deadline.
    hoe_test::ReadUntil(m_out, m_output, [] { return false; }, std::chrono::steady_clock::now() + patience);
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == 0) return End(SIGKILL);
    // Forgetting the reaped pid keeps the destructor from signalling a process that reuses it.
    m_pid = -1;
    // Death by a signal follows the shell's convention: SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int cEngineProcess::End(int signal) {
    if (m_pid <= 0) return -1;
    kill(m_pid, signal);
    // Drained before the wait, since a child blocked on a full pipe could not exit.
    hoe_test::ReadUntil(m_out, m_output, [] { return false; }, std::chrono::steady_clock::now() + kPatience);
    const int code = hoe_test::WaitExit(m_pid);
    m_pid = -1;
    return code;
}

cLockStepRun::cLockStepRun(const std::string& folder, const std::map<std::string, std::string>& variables)
    : m_folder(hoe_test::MakeTempDir("hoe-e2e-pipe-")) {
    const std::string path = m_folder + "/input";
    // Opened for reading too, so that neither side waits for the other to
    // open it, and a run that ends early leaves writes room in the pipe.
    if (mkfifo(path.c_str(), 0600) == 0) m_pipe = open(path.c_str(), O_RDWR | O_CLOEXEC);
    std::map<std::string, std::string> own = variables;
    own["PG50_INPUT_PIPE"] = path;
    m_engine = std::make_unique<cEngineProcess>(folder, own);
}

cLockStepRun::~cLockStepRun() {
    if (m_pipe >= 0) close(m_pipe);
    m_engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

bool cLockStepRun::Play(const std::string& script, int frames, std::string& said) {
    const std::string kStop = "Input: waiting at frame ";
    const auto stops = [&] { return hoe_test::CountOf(m_engine->Output(), kStop); };
    // The run stops first at frame 0.
    if (m_waits == 0 && !m_engine->WaitUntil([&] { return stops() > 0; })) return false;
    // Counts the stop at frame 0, so the first batch waits for a second stop line.
    m_waits = std::max<size_t>(m_waits, 1);
    // At least one frame is asked for: 0 goes out as "1 wait".
    const std::string batch = script + "\n" + std::to_string(std::max(frames, 1)) + " wait\n";
    if (m_pipe < 0 || write(m_pipe, batch.data(), batch.size()) != ssize_t(batch.size())) return false;
    const bool stopped = m_engine->WaitUntil([&] { return stops() > m_waits; });
    m_waits = stops();
    // Everything since the previous call's end; the first call therefore includes the start-up
    // output.
    said = m_engine->Output().substr(std::min(m_read, m_engine->Output().size()));
    m_read = m_engine->Output().size();
    return stopped;
}

int cLockStepRun::Quit() {
    if (m_pipe >= 0) close(m_pipe);
    // Marks the pipe closed, so the destructor does not close it again and a later Play answers
    // false.
    m_pipe = -1;
    return m_engine->Quit();
}

std::unique_ptr<rapidjson::Document> DecodeRecord(const PG50::TPrefsDB& database, const std::string& name,
                                                  int user) {
    const int chunks = database.GetInt(name + "_size", 0, user);
    // Only a record held in a single chunk is decoded; a missing one reads as 0 and gives null.
    if (chunks != 1) return nullptr;
    // Called without a buffer to learn the size, then again below to fill one.
    const long size = database.GetBinary(name + "_0", nullptr, 0, user);
    if (size <= 4) return nullptr;
    std::vector<uint8_t> bytes(size_t(size), 0);
    if (database.GetBinary(name + "_0", bytes.data(), bytes.size(), user) != 0) return nullptr;
    int32_t textSize = 0;
    std::memcpy(&textSize, bytes.data(), 4);
    if (textSize <= 0) return nullptr;
    std::string text(size_t(textSize), '\0');
    const int length = UncompressBuffer(text.data(), text.size(), bytes.data() + 4, bytes.size() - 4);
    if (length < 0) return nullptr;
    // Cut to the length actually unpacked, which may be below the stored size.
    text.resize(size_t(length));
    auto document = std::make_unique<rapidjson::Document>();
    document->Parse(text.c_str());
    // Checking the member here lets callers index the document by the record's name directly.
    if (document->HasParseError() || !document->IsObject() || !document->HasMember(name.c_str())) return nullptr;
    return document;
}

}  // namespace hoe_e2e
