/*
 * Runs child processes for tests and collects their output and exit status. EnvironmentWith
 * prepares the entries that Spawn hands to a new program; the caller then reaps the returned pid
 * with WaitExit. ReportFromChild forks the running process instead, and uses ReadUntil and
 * WaitExit itself to fetch the text its body returns.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace hoe_test {

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& variables) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(*e, size_t(eq - *e))] = eq + 1;
    }
    // An empty value removes the inherited variable, so a variable cannot be passed on as set but
    // empty.
    for (const auto& [name, value] : variables) {
        if (value.empty())
            env.erase(name);
        else
            env[name] = value;
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    return entries;
}

pid_t Spawn(const stSpawn& spawn, std::string* error) {
    // The argument list needs writable, null-terminated arrays, so the strings are copied first
    // and stay unchanged while the pointers are in use. args must hold at least the program.
    std::vector<std::string> args = spawn.args;
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = spawn.environment;
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!spawn.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, spawn.folder.c_str());
    // Standard output and error share one descriptor; a negative one leaves both as inherited.
    if (spawn.output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, spawn.output, 1);
        posix_spawn_file_actions_adddup2(&actions, spawn.output, 2);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error) *error = std::string("cannot start ") + args[0] + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

// Death by a signal gives 128 plus its number, so SIGKILL (9) gives 137.
int WaitExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Checks done before the deadline, so text that already satisfies it succeeds even when time is
// up. On end of file, error or timeout, what was read stays in text.
bool ReadUntil(int fd, std::string& text, const std::function<bool()>& done,
               std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.append(buffer, size_t(n));
    }
    return true;
}

stChildReport ReportFromChild(const std::function<std::string()>& body) {
    static constexpr const char* kEnd = "<end>";
    stChildReport result;
    int ends[2];
    if (pipe(ends) != 0) return result;
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return result;
    }
    if (child == 0) {
        close(ends[0]);
        const std::string report = body() + kEnd;
        // _exit skips the exit handlers and buffered output copied from the parent.
        _exit(write(ends[1], report.data(), report.size()) < 0 ? 2 : 0);
    }
    // While the parent held this end open, a child that died early would never show as end of
    // file.
    close(ends[1]);
    // The deadline only ends a copy that waits.
    result.reported = ReadUntil(
        ends[0], result.text, [&result] { return result.text.find(kEnd) != std::string::npos; },
        std::chrono::steady_clock::now() + std::chrono::seconds(30));
    close(ends[0]);
    // Without the kill, WaitExit could block forever on a stuck child.
    if (!result.reported) kill(child, SIGKILL);
    result.exit = WaitExit(child);
    if (result.reported) result.text.erase(result.text.find(kEnd));
    return result;
}

}  // namespace hoe_test
