// The X server gone at each step of the game's start and its first frames: the
// engine stops itself right after the line of the step (PG50_STOP_AFTER_LINE),
// the server is killed (gone before the game goes on) or ended with SIGTERM (a
// logout: it ends as the game goes on), and the game is let go on. Each time it
// ends its own way, saying there is no display or that the display is gone,
// with code 1, its data folder free: never through Xlib's default handlers
// (exit(1) after "XIO" or "X Error of failed request"), a crash or SIGPIPE.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "x11/x_desktop.h"
// After the rest: Xlib's macros (Bool, Status) would break other names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace hoe_x11;

// Not the process's default ends or a crash: a signal's code, Xlib's words.
// A game thread that Xlib holds for good on the broken connection (SDL
// waiting for its window's change) is ended by the run's end watch.
void ExpectEndedItsOwnWay(const std::string& output, int code) {
    EXPECT_EQ(code, 1) << output;
    EXPECT_TRUE(output.find("the display is gone") != std::string::npos ||
                output.find("there is no display to show it on") != std::string::npos ||
                output.find("the game did not end in time after the display went") != std::string::npos)
        << output;
    for (const char* never : {"XIO", "X Error of failed request"})
        EXPECT_EQ(output.find(never), std::string::npos) << never << "\n" << output;
    ExpectNoSanitizerReport(output);
    EXPECT_TRUE(DataFolderFree());
}

struct stLossCase {
    const char* name;
    const char* line;  // the engine stops right after writing it
    int signal;        // what ends the server
};

void PrintTo(const stLossCase& c, std::ostream* out) {
    *out << c.name;
}

class XDisplayLoss : public testing::TestWithParam<stLossCase> {
protected:
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    const std::string m_folder = hoe_test::MakeTempDir("hoe-x11-loss-");
};

// Before the window: Xlib's default ended the process with exit(1) after
// "XIO", or the GL library's load read through the answers the broken
// connection never gave (SIGSEGV). From the window on: the swap met the
// window destroyed as the server went ("X Error of failed request", exit(1)
// from the device thread), or a write to the closed socket ended the game
// (SIGPIPE).
TEST_P(XDisplayLoss, EndsTheGameItsOwnWay) {
    const stLossCase& c = GetParam();
    cXServer x(1024, 768, m_folder + "/xvfb.log");
    ASSERT_FALSE(x.Display().empty()) << x.Error();
    cEngine engine(x.Display(), m_folder, true, "", {{"PG50_STOP_AFTER_LINE", c.line}});
    ASSERT_TRUE(engine.WaitFor(c.line));
    ASSERT_TRUE(engine.Stopped()) << engine.Output();
    if (c.signal == SIGKILL)
        x.KillAndWait();
    else
        x.Send(c.signal);
    engine.Continue();
    const auto gone = Clock::now();
    const int code = engine.Ended(kEndsWithin);
    EXPECT_LT(Clock::now() - gone, kEndsWithin) << engine.Output();
    ExpectEndedItsOwnWay(engine.Output(), code);
}

std::vector<stLossCase> LossCases() {
    const struct {
        const char* name;
        const char* line;
    } steps[] = {{"VideoStarted", "FrameworkRun: video started"},
                 {"GLLoaded", "FrameworkRun: GL library loaded"},
                 {"WindowOpened", "FrameworkRun: window opened"},
                 {"WindowShown", "FrameworkRun: window shown"},
                 {"FirstFrame", "FrameworkRun: first frame drawn"}};
    static std::vector<std::string> names;
    std::vector<stLossCase> cases;
    names.reserve(std::size(steps) * 2);
    for (const auto& step : steps)
        for (const int signal : {SIGKILL, SIGTERM}) {
            names.push_back(std::string(step.name) + (signal == SIGKILL ? "Killed" : "Ended"));
            cases.push_back({names.back().c_str(), step.line, signal});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, XDisplayLoss, testing::ValuesIn(LossCases()),
                         [](const testing::TestParamInfo<stLossCase>& info) { return std::string(info.param.name); });

// The game's window destroyed under it while the server lives on, as a
// server that is going destroys it before it closes the connection: the
// errors that brings are told and passed over, and the game ends its own
// way once the server has gone. The first error ended the process from the
// device thread's swap ("X Error of failed request", exit(1)).
TEST(XWindowDestroyed, ItsErrorsArePassedOverAndTheLossEndsTheGame) {
    const std::string folder = hoe_test::MakeTempDir("hoe-x11-destroyed-");
    cXServer x(1024, 768, folder + "/xvfb.log");
    ASSERT_FALSE(x.Display().empty()) << x.Error();
    cEngine engine(x.Display(), folder, true, "", {{"PG50_STOP_AFTER_LINE", "FrameworkRun: first frame drawn"}});
    ASSERT_TRUE(engine.WaitFor("FrameworkRun: first frame drawn"));
    ASSERT_TRUE(engine.Stopped()) << engine.Output();
    Display* display = XOpenDisplay(x.Display().c_str());
    ASSERT_NE(display, nullptr);
    // The engine's windows, by the process id SDL gives them.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int destroyed = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success &&
                items == 1 && pid_t(*reinterpret_cast<const long*>(data)) == engine.Pid()) {
                XDestroyWindow(display, children[i]);
                ++destroyed;
            }
            if (data) XFree(data);
        }
        XFree(children);
    }
    XSync(display, False);
    XCloseDisplay(display);
    ASSERT_GT(destroyed, 0) << "no window of the engine";
    engine.Continue();
    ASSERT_TRUE(engine.WaitFor("Display: X error")) << engine.Output();
    x.Send(SIGTERM);
    const int code = engine.Ended(kEndsWithin);
    ExpectEndedItsOwnWay(engine.Output(), code);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
