// Starting other programs from a test: the engine binary, an X server, the
// X input tool.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hoe_test {

// This process's environment with the variables given set (an empty value
// removes one), as NAME=value entries.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& variables);

struct stSpawn {
    std::vector<std::string> args;  // args[0] is looked up on PATH when it has no '/'
    std::vector<std::string> environment;
    std::string folder;             // empty: this process's
    int output = -1;                // stdout and stderr go there; -1: this process's
};

// Starts the program; -1 (with errno's text in *error) when it cannot start.
pid_t Spawn(const stSpawn& spawn, std::string* error = nullptr);

// Waits for the process; its exit code, or 128 + the signal that ended it.
int WaitExit(pid_t pid);

// Reads what the descriptor has into text until done() holds; false at its
// end or when the deadline passes first. The deadline only ends a run that
// hangs.
bool ReadUntil(int fd, std::string& text, const std::function<bool()>& done,
               std::chrono::steady_clock::time_point deadline);

struct stChildReport {
    bool reported = false;  // false: the copy gave nothing in time and was killed
    int exit = -1;          // as WaitExit
    std::string text;       // what body returned
};

// Runs body in a forked copy of this process and hands back the text it
// returns. A copy that gives nothing within 30 s (it waits on something that
// never comes) is killed. body may end the copy itself with _exit.
stChildReport ReportFromChild(const std::function<std::string()>& body);

}  // namespace hoe_test
