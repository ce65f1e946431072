// What the real-desktop tests share: an X server of their own (Xvfb), the
// engine on the demo on it, and what is looked at once the engine has ended.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "support/process.h"
#include "support/test_util.h"

namespace hoe_x11 {

using hoe_test::ReadUntil;

using Clock = std::chrono::steady_clock;

// A run that has not reached its next line by then has hung.
inline constexpr auto kPatience = std::chrono::seconds(90);
// A game told to end, or whose X server is gone, has ended by then: its own
// end takes a second or two, and a game thread held for good inside Xlib is
// ended by the run's end watch within its few seconds.
inline constexpr auto kEndsWithin = std::chrono::seconds(20);

inline const std::string kDemo = HOE_SOURCE_DIR "/demo";

// --- Pictures ---

// A PNG as rows of 0xAARRGGBB.
struct stImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool Load(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return false;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!argb) return false;
        width = argb->w;
        height = argb->h;
        pixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                y * argb->pitch);
            std::copy(row, row + width, pixels.begin() + ptrdiff_t(y) * width);
        }
        SDL_FreeSurface(argb);
        return true;
    }
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
};

// --- Processes ---

inline size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Xvfb with one screen of the size, on a display it picks itself, so runs in
// parallel never race for a number.
class cXServer {
public:
    cXServer(int width, int height, const std::string& log) {
        int fds[2];
        if (pipe(fds) != 0) return;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        hoe_test::stSpawn spawn;
        spawn.args = {"Xvfb",    "-displayfd", std::to_string(fds[1]),
                      "-screen", "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
                      "-nolisten", "tcp",      "-noreset"};
        spawn.environment = hoe_test::EnvironmentWith({});
        spawn.output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_pid = hoe_test::Spawn(spawn, &m_error);
        close(spawn.output);
        close(fds[1]);
        std::string number;
        if (m_pid > 0 &&
            ReadUntil(fds[0], number, [&number] { return number.find('\n') != std::string::npos; },
                      Clock::now() + kPatience))
            m_display = ":" + number.substr(0, number.find('\n'));
        else if (m_pid > 0)
            m_error = "Xvfb did not say its display: " + hoe_test::ReadFile(log);
        close(fds[0]);
    }
    ~cXServer() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        hoe_test::WaitExit(m_pid);
    }
    cXServer(const cXServer&) = delete;
    cXServer& operator=(const cXServer&) = delete;

    // ":N"; empty when the server did not start (Error says why).
    const std::string& Display() const { return m_display; }
    const std::string& Error() const { return m_error; }
    // Ends the server at once, as a desktop's end does (from any copy of
    // this process; the owner reaps it).
    void Kill() const {
        if (m_pid > 0) kill(m_pid, SIGKILL);
    }
    // Killed, and gone once this returns: nothing can reach it any more.
    void KillAndWait() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        hoe_test::WaitExit(m_pid);
        m_pid = -1;
    }
    // Sends the signal (SIGTERM ends it as a logout does: its clients'
    // windows go, then their connections).
    void Send(int signal) const {
        if (m_pid > 0) kill(m_pid, signal);
    }
    // Killed and gone, with its number kept from other servers while the
    // socket answered stays open; -1 where another server took the number
    // first. A server that picks its own number takes the lowest one whose
    // abstract socket it can bind (it takes no lock file), and a killed
    // server's is free at once: a real-desktop test started beside this one
    // took it, and a client of the number reached that server. Bound here
    // and never listened on, the socket turns clients away.
    int KillAndHoldNumber() {
        KillAndWait();
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + m_display.substr(1);
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
        if (fd >= 0) close(fd);
        return -1;
    }
    // Holds the server, as a desktop that hangs does, and lets it go on.
    void Hold(bool held) const {
        if (m_pid > 0) kill(m_pid, held ? SIGSTOP : SIGCONT);
    }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_error;
};

// The engine on the demo, on the X server, in test mode (the screens write
// their clicks) and on the fixed-step clock.
class cEngine {
public:
    // Outside test mode error boxes are the desktop's own; a start location
    // has the play screens write their clicks all the same.
    // More variables of the desktop's may be given, or the ones above
    // replaced ("" takes one away).
    cEngine(const std::string& display, const std::string& folder, bool testMode = true,
            const std::string& startLocation = "", const std::map<std::string, std::string>& more = {})
        : m_shot(folder + "/frame.png") {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        hoe_test::stSpawn spawn;
        spawn.args = {HOE_ENGINE_BINARY};
        std::map<std::string, std::string> variables = {{"DISPLAY", display},
                                                        {"SDL_VIDEODRIVER", "x11"},
                                                        {"PG50_TEST_MODE", testMode ? "1" : ""},
                                                        {"PG50_START_LOCATION", startLocation},
                                                        {"PG50_FIXED_STEP_MS", "40"},
                                                        {"PG50_FRAME_LIMIT", ""},
                                                        {"PG50_SCREENSHOT", m_shot}};
        for (const auto& [name, value] : more) variables[name] = value;
        spawn.environment = hoe_test::EnvironmentWith(variables);
        spawn.folder = kDemo;
        spawn.output = fds[1];
        m_pid = hoe_test::Spawn(spawn, &m_output);
        close(fds[1]);
        m_out = fds[0];
    }
    ~cEngine() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            hoe_test::WaitExit(m_pid);
        }
        if (m_out >= 0) close(m_out);
    }
    cEngine(const cEngine&) = delete;
    cEngine& operator=(const cEngine&) = delete;

    const std::string& Output() const { return m_output; }
    inline size_t Count(const std::string& text) const { return hoe_x11::Count(m_output, text); }
    pid_t Pid() const { return m_pid; }

    // Waits until the output holds the text count times.
    testing::AssertionResult WaitFor(const std::string& text, size_t count = 1) {
        if (WaitUntil([&] { return Count(text) >= count; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no \"" << text << "\" (" << count << ")\n" << m_output;
    }
    // Waits until the engine says that what it saved before it wrote the
    // line is on the disk. A save from before a folder was broken (leaving
    // the menu saves) was still being written after the next location
    // showed, and failed.
    testing::AssertionResult WaitForSavesWrittenAfter(const std::string& line) {
        if (WaitUntil([&] { return hoe_test::SavesWrittenAfter(m_output, line); })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no saves written after \"" << line << "\"\n" << m_output;
    }
    bool WaitUntil(const std::function<bool()>& done) {
        return m_pid > 0 && ReadUntil(m_out, m_output, done, Clock::now() + kPatience);
    }

    // The frame on the screen, as the engine saves it when asked.
    testing::AssertionResult Picture(stImage& image) {
        if (m_pid <= 0) return testing::AssertionFailure() << "no engine";
        kill(m_pid, SIGUSR1);
        const auto waited = WaitFor("Screenshot " + std::to_string(++m_shots) + " saved");
        if (!waited) return waited;
        if (!image.Load(m_shot)) return testing::AssertionFailure() << "the picture does not load";
        return testing::AssertionSuccess();
    }

    // Waits until the engine has stopped itself (PG50_STOP_AFTER_LINE) or
    // ended, once its line is out; true when it stands stopped.
    bool Stopped() {
        siginfo_t info{};
        while (waitid(P_PID, id_t(m_pid), &info, WSTOPPED | WEXITED | WNOWAIT) != 0)
            if (errno != EINTR) return false;
        return info.si_code == CLD_STOPPED;
    }
    void Continue() const { kill(m_pid, SIGCONT); }

    // Ends the run as Ctrl+C does (a quit event); the exit code.
    int Quit() {
        if (m_pid <= 0) return -1;
        kill(m_pid, SIGINT);
        return Ended();
    }

    // Waits for the run to end by itself; the exit code. A run that has not
    // ended by the time-out hangs: it is killed (128 + 9).
    int Ended(Clock::duration patience = kPatience) {
        if (m_pid <= 0) return -1;
        const auto end = Clock::now() + patience;
        ReadUntil(m_out, m_output, [] { return false; }, end);
        if (Clock::now() >= end) kill(m_pid, SIGKILL);
        const int code = hoe_test::WaitExit(m_pid);
        m_pid = -1;
        return code;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_output;
    std::string m_shot;
    int m_shots = 0;
};

// The demo's data folder and its lock file can be locked: no process of the
// game holds them (a box's copy holds the game's descriptors).
inline testing::AssertionResult DataFolderFree() {
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Tarnwick/hoengine_demo";
    for (const std::string& path : {folder, folder + "/" + PG50::desktop::kDataFolderLockName}) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return testing::AssertionFailure() << path << " cannot be opened";
        const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        if (!free) return testing::AssertionFailure() << path << " is locked still";
    }
    return testing::AssertionSuccess();
}

inline void ExpectNoSanitizerReport(const std::string& output) {
    for (const char* bad : {"runtime error", "Sanitizer"})
        EXPECT_EQ(output.find(bad), std::string::npos) << bad << "\n" << output;
}

}  // namespace hoe_x11
