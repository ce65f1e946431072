// The engine binary on a real X server (Xvfb, no window manager), played as
// a player plays it: real pointer and key events through xdotool. On each
// desktop size the demo starts in full screen and in a window, switches twice
// with Alt+Enter and is played by clicks at the places the screen matrix puts
// its buttons; the frames it presents are checked at points computed from the
// demo's scene. Each step and each picture waits for the engine's own output
// lines; the time-out only ends a run that hangs.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "desktop/desktop.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "pg50/text_graphic.h"
#include "support/process.h"
#include "support/test_util.h"
#include "x11/x_desktop.h"
// After the rest: Xlib's macros (Bool, Status) would break RapidJSON's names.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

using namespace hoe_x11;

// --- Pictures ---

int Red(uint32_t p) { return int((p >> 16) & 0xFF); }
int Green(uint32_t p) { return int((p >> 8) & 0xFF); }
int Blue(uint32_t p) { return int(p & 0xFF); }

// A colour of the demo's own pictures, at a pixel of one of its files.
uint32_t AssetColour(const std::string& file, int x, int y) {
    stImage image;
    if (!image.Load(kDemo + "/assets/" + file)) return 0;
    return image.At(x, y);
}

// The X screen as it shows now, whoever drew it: a game waiting on its error
// box draws nothing, and cannot be asked for its frame.
testing::AssertionResult ScreenPicture(const std::string& display, stImage& image) {
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x) return testing::AssertionFailure() << "no display " << display;
    const ::Window root = DefaultRootWindow(x);
    XWindowAttributes screen{};
    XImage* shot = XGetWindowAttributes(x, root, &screen)
                       ? XGetImage(x, root, 0, 0, unsigned(screen.width), unsigned(screen.height), AllPlanes, ZPixmap)
                       : nullptr;
    if (shot) {
        image.width = shot->width;
        image.height = shot->height;
        image.pixels.resize(size_t(image.width) * size_t(image.height));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
                    uint32_t(XGetPixel(shot, x, y)) | 0xFF000000u;
        XDestroyImage(shot);
    }
    XCloseDisplay(x);
    if (!shot) return testing::AssertionFailure() << "the screen cannot be read";
    return testing::AssertionSuccess();
}

// A window of the colour shown over the place for a moment, as another
// program's window passes over the screen; X leaves the place to whatever
// lies under it to draw again.
testing::AssertionResult PassAWindowOver(const std::string& display, int x, int y, int width, int height,
                                         uint32_t colour) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d) return testing::AssertionFailure() << "no display " << display;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = colour & 0xFFFFFF;
    const ::Window passing =
        XCreateWindow(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, passing);
    XSync(d, False);
    XDestroyWindow(d, passing);
    XSync(d, False);
    XCloseDisplay(d);
    return testing::AssertionSuccess();
}

// --- Where the game shows ---

// The window's place and size on the screen and the screen matrix inside it:
// a game point (x, y) shows at (tx + sx x, ty + sy y) of the window.
struct stView {
    int x = 0, y = 0, width = 0, height = 0;
    float sx = 1, sy = 1, tx = 0, ty = 0;
};

// The demo's game is 1024 x 768, widescreen by default at 1366 x 768. On a
// desktop wider than 4:3 full screen scales the wide game to the screen's
// height (its sides cut) with the 1024-wide middle centred, and the window is
// 1366 x 768 at scale 1. A 4:3 desktop shows the 1024 x 768 game over the
// whole screen; a 5:4 one at the same scale across and down, with bars above
// and below. The window is centred. An 800 x 600 desktop has no room
// for a 1024 x 768 window: full screen is forced.
struct stDesktop {
    int width, height;
    stView fullscreen;
    stView window;  // width 0: forced full screen
};

const stDesktop kDesktops[] = {
    {800, 600, {0, 0, 800, 600, 0.78125f, 0.78125f, 0, 0}, {}},
    {1024, 768, {0, 0, 1024, 768, 1, 1, 0, 0}, {0, 0, 1024, 768, 1, 1, 0, 0}},
    {1280, 1024, {0, 0, 1280, 1024, 1.25f, 1.25f, 0, 32}, {128, 128, 1024, 768, 1, 1, 0, 0}},
    {1366, 768, {0, 0, 1366, 768, 1, 1, 171, 0}, {0, 0, 1366, 768, 1, 1, 171, 0}},
    {1920, 1080, {0, 0, 1920, 1080, 1.40625f, 1.40625f, 240, 0}, {277, 156, 1366, 768, 1, 1, 171, 0}},
    {2560, 1440, {0, 0, 2560, 1440, 1.875f, 1.875f, 320, 0}, {597, 336, 1366, 768, 1, 1, 171, 0}},
};

// --- Processes ---

// An X client (xdotool, xwininfo) on the display; its output into *out when given.
testing::AssertionResult XClient(const std::string& display, const std::string& program,
                                 const std::vector<std::string>& args, std::string* out = nullptr) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return testing::AssertionFailure() << "no pipe";
    hoe_test::stSpawn spawn;
    spawn.args = {program};
    spawn.args.insert(spawn.args.end(), args.begin(), args.end());
    spawn.environment = hoe_test::EnvironmentWith({{"DISPLAY", display}});
    spawn.output = fds[1];
    std::string error;
    const pid_t pid = hoe_test::Spawn(spawn, &error);
    close(fds[1]);
    std::string text;
    if (pid > 0) ReadUntil(fds[0], text, [] { return false; }, Clock::now() + kPatience);
    close(fds[0]);
    if (pid < 0) return testing::AssertionFailure() << error;
    const int code = hoe_test::WaitExit(pid);
    if (out) *out = text;
    std::string command;
    for (const std::string& a : args) command += " " + a;
    if (code != 0) return testing::AssertionFailure() << program << command << " ended with " << code << ": " << text;
    return testing::AssertionSuccess();
}

testing::AssertionResult XDoTool(const std::string& display, const std::vector<std::string>& args,
                                 std::string* out = nullptr) {
    return XClient(display, "xdotool", args, out);
}

// --- The runs ---

struct stRunCase {
    const char* name;
    const stDesktop* desktop;
    bool windowStart;  // a profile whose options say window
    int toggles;       // Alt+Enter presses at the menu: 2 one by one, 10 in a row
};

// The profile options as the demo stores them.
void WithDemoDatabase(const std::function<void()>& use) {
    PG50::TPlatform::SetConfig(PG50::TPlatform::kPublisherName, "Tarnwick");
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, "hoengine_demo");
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, "0.1");
    use();
    PG50::TPlatform::ResetForTests();
}

// The place the demo's saved game goes on from.
void ExpectSavedLocation(const std::string& expected) {
    WithDemoDatabase([&expected] {
        cProfileStore store;
        store.Load();
        cSaveArchive record;
        ASSERT_TRUE(store.ReadArchive("game_controller", &record));
        std::string location;
        EXPECT_TRUE(record.GetString("current_location", location));
        EXPECT_EQ(location, expected);
    });
}

// The processes the process started (a box's forked copy).
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream list(task.path() / "children");
        for (pid_t child = 0; list >> child;) children.push_back(child);
    }
    return children;
}

// The process has ended (or is a zombie no one reaped yet) before the deadline.
bool EndsBy(pid_t pid, Clock::time_point deadline) {
    for (;; poll(nullptr, 0, 50)) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        const size_t state = line.rfind(") ");
        if (state != std::string::npos && line[state + 2] == 'Z') return true;
        if (Clock::now() >= deadline) return false;
    }
}

void PrintTo(const stRunCase& c, std::ostream* out) {
    *out << c.name;
}

class XDesktop : public testing::TestWithParam<stRunCase> {
protected:
    void SetUp() override {
        const stRunCase& c = GetParam();
        m_desktop = c.desktop;
        m_fullscreen = !c.windowStart || m_desktop->window.width == 0;
        if (c.windowStart) {
            // ASSERT inside the lambda returns from it alone: checked after.
            WithDemoDatabase([] {
                cProfileStore store;
                store.Load();
                ASSERT_TRUE(store.CreateUser("tester"));
                store.SetFullscreenMode(false);
                store.Save();
            });
        }
        m_x = std::make_unique<cXServer>(m_desktop->width, m_desktop->height, m_folder + "/xvfb.log");
        ASSERT_FALSE(m_x->Display().empty()) << m_x->Error() << " (tools/install-deps installs xvfb)";
        m_engine = std::make_unique<cEngine>(m_x->Display(), m_folder);
        ASSERT_GT(m_engine->Pid(), 0) << m_engine->Output();
    }
    void TearDown() override {
        m_engine.reset();
        m_x.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // With the widescreen option off a wide desktop gives up the picture's
    // shape: full screen stretches the 1024 x 768 game over the whole screen,
    // and the window is the game's own size, centred.
    stView View() const {
        const stDesktop& d = *m_desktop;
        if (m_wide || d.width * 3 <= d.height * 4) return m_fullscreen ? d.fullscreen : d.window;
        if (m_fullscreen) return {0, 0, d.width, d.height, float(d.width) / 1024, float(d.height) / 768, 0, 0};
        return {(d.width - 1024) / 2, (d.height - 768) / 2, 1024, 768, 1, 1, 0, 0};
    }

    // The screen pixel where a game point shows.
    std::pair<int, int> OnScreen(float x, float y) const {
        const stView v = View();
        return {v.x + int(std::floor(v.tx + x * v.sx)), v.y + int(std::floor(v.ty + y * v.sy))};
    }
    std::vector<std::string> MoveTo(float x, float y) const {
        const auto [sx, sy] = OnScreen(x, y);
        return {"mousemove", std::to_string(sx), std::to_string(sy)};
    }
    // The pointer rests where nothing reacts to it, at a place inside the
    // window in both views, so keys reach the window after each switch.
    testing::AssertionResult Rest() const { return XDoTool(m_x->Display(), MoveTo(200, 560)); }
    testing::AssertionResult Click(float x, float y) const {
        std::vector<std::string> args = MoveTo(x, y);
        args.insert(args.end(), {"click", "1"});
        return XDoTool(m_x->Display(), args);
    }
    testing::AssertionResult ClickOnScreen(int x, int y) const {
        return XDoTool(m_x->Display(), {"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    }

    // Alt+Enter, pressed count times in a row; each one switches the display
    // or, where no window fits, says full screen stays. Each press waits for
    // the last one's answer, with the pointer put back inside the window:
    // without a window manager the keys go to the window under the pointer,
    // and one sent while the window moves can land on the bare screen.
    void Toggle(int count) {
        const bool stays = m_desktop->window.width == 0;
        const char* answer = stays ? "Full screen stays" : "Display mode ";
        const size_t before = m_engine->Count(answer);
        for (int i = 1; i <= count; ++i) {
            ASSERT_TRUE(Rest());
            ASSERT_TRUE(XDoTool(m_x->Display(), {"key", "alt+Return"}));
            ASSERT_TRUE(m_engine->WaitUntil([&] { return m_engine->Count(answer) >= before + size_t(i); }))
                << "switch " << i << "\n" << m_engine->Output();
            ASSERT_EQ(m_engine->Count(answer), before + size_t(i)) << m_engine->Output();
            if (!stays) m_fullscreen = !m_fullscreen;
        }
    }

    // The window as the X server has it: where it is and how large.
    void ExpectWindowInPlace() const {
        std::string window, said;
        ASSERT_TRUE(XDoTool(m_x->Display(), {"search", "--pid", std::to_string(m_engine->Pid())}, &window));
        ASSERT_TRUE(XDoTool(m_x->Display(), {"getwindowgeometry", window.substr(0, window.find('\n'))}, &said));
        const stView v = View();
        const std::string position = "Position: " + std::to_string(v.x) + "," + std::to_string(v.y) + " ";
        const std::string size = "Geometry: " + std::to_string(v.width) + "x" + std::to_string(v.height) + "\n";
        EXPECT_NE(said.find(position), std::string::npos) << position << "in\n" << said;
        EXPECT_NE(said.find(size), std::string::npos) << size << "in\n" << said;
    }

    // A picture of the frame on the screen: the window's pixels, bars and all.
    void TakePicture(stImage& image) const {
        ASSERT_TRUE(Rest());
        ExpectWindowInPlace();
        ASSERT_TRUE(m_engine->Picture(image));
        ASSERT_EQ(image.width, View().width);
        ASSERT_EQ(image.height, View().height);
    }

    // The pixel where a game point shows, against a colour within tolerance.
    void ExpectAt(const stImage& image, float x, float y, uint32_t colour, const char* what, int tolerance = 10) const {
        const stView v = View();
        const uint32_t p = image.At(int(std::floor(v.tx + x * v.sx)), int(std::floor(v.ty + y * v.sy)));
        EXPECT_NEAR(Red(p), Red(colour), tolerance) << what << std::hex << " " << p << " for " << colour;
        EXPECT_NEAR(Green(p), Green(colour), tolerance) << what << std::hex << " " << p << " for " << colour;
        EXPECT_NEAR(Blue(p), Blue(colour), tolerance) << what << std::hex << " " << p << " for " << colour;
    }

    // Where a text shows: the middle, in game x, of the pixels of its colour
    // inside the game rectangle; enough of them that it is the text.
    void ExpectTextCentredAt(const stImage& image, float left, float top, float right, float bottom, float middle,
                             const std::function<bool(uint32_t)>& isText, const char* what) const {
        const stView v = View();
        int count = 0, first = image.width, last = -1;
        for (int y = int(v.ty + top * v.sy); y < int(v.ty + bottom * v.sy); ++y)
            for (int x = int(v.tx + left * v.sx); x < int(v.tx + right * v.sx); ++x)
                if (isText(image.At(x, y))) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                    ++count;
                }
        ASSERT_GT(count, 20) << what << ": no text";
        EXPECT_NEAR((float(first + last + 1) * 0.5f - v.tx) / v.sx, middle, 4.0f) << what;
    }

    // Black beside the game, where the screen is wider than the game's middle,
    // and above and below it, where the screen is narrower than 4:3.
    void ExpectBars(const stImage& image) const {
        const stView v = View();
        if (v.tx >= 8) {
            for (const int x : {int(v.tx / 2), v.width - 1 - int(v.tx / 2)})
                EXPECT_EQ(image.At(x, v.height / 2) & 0xFFFFFF, 0u) << "bar at " << x << std::hex << " "
                                                                     << image.At(x, v.height / 2);
        }
        if (v.ty >= 8) {
            for (const int y : {0, int(v.ty) - 1, v.height - int(v.ty), v.height - 1})
                for (const int x : {0, v.width / 2, v.width - 1})
                    EXPECT_EQ(image.At(x, y) & 0xFFFFFF, 0u) << "bar at " << x << "," << y << std::hex << " "
                                                             << image.At(x, y);
        }
    }

    // The menu's lamp, a circle, is as wide as it is high on the screen where
    // the picture keeps its shape, and wider by the ratio of the view's scales
    // where it is stretched: the extent of its fill's colour in the menu's top
    // right. Its layer scales each axis by the pointer's offset from the
    // middle of the game's resolution (1366 wide where the screen shows the
    // wide game beside the 1024-wide middle), so the pointer is put there,
    // where both scales are 1.
    void ExpectLampShape() const {
        const stView v = View();
        ASSERT_TRUE(XDoTool(m_x->Display(), MoveTo(v.tx >= 8 ? 683 : 512, 384)));
        // The first picture may be of a frame begun before the move arrived.
        stImage image;
        ASSERT_TRUE(m_engine->Picture(image));
        ASSERT_TRUE(m_engine->Picture(image));
        ASSERT_EQ(image.width, v.width);
        const uint32_t fill = AssetColour("graphics/sprites/lamp.png", 48, 48);
        int left = image.width, right = -1, top = image.height, bottom = -1;
        for (int y = int(v.ty); y < int(v.ty + 460 * v.sy); ++y)
            for (int x = int(v.tx + 560 * v.sx); x < int(v.tx + 1024 * v.sx) && x < image.width; ++x) {
                const uint32_t p = image.At(x, y);
                if (std::abs(Red(p) - Red(fill)) > 12 || std::abs(Green(p) - Green(fill)) > 12 ||
                    std::abs(Blue(p) - Blue(fill)) > 12)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        ASSERT_GT(right - left, int(60 * v.sx)) << "no lamp";
        EXPECT_NEAR(right - left, float(bottom - top) * v.sx / v.sy, 3)
            << "the lamp is " << right - left + 1 << " x " << bottom - top + 1;
    }

    // The main menu: the Play button, and the first start's new-player
    // dialog over it or the game's title.
    void ExpectMenu(bool dialog) const {
        stImage image;
        ASSERT_NO_FATAL_FAILURE(TakePicture(image));
        const uint32_t button = AssetColour("gui/buttons/normal.png", 10, 22);
        const auto light = [](uint32_t p) { return Red(p) > 200 && Green(p) > 190; };
        ExpectAt(image, 442, 582, button, "Play button");
        ExpectTextCentredAt(image, 432, 560, 592, 604, 512, light, "Play label");
        if (dialog) {
            ExpectAt(image, 300, 420, AssetColour("gui/frames/dialog_back.png", 8, 8), "dialog paper");
            ExpectAt(image, 275, 420, AssetColour("gui/frames/dialog_l.png", 2, 4), "dialog edge");
            ExpectAt(image, 512, 370, AssetColour("gui/frames/field.png", 160, 20), "name field");
            ExpectAt(image, 342, 452, button, "OK button");
            ExpectTextCentredAt(image, 332, 430, 492, 474, 412, light, "OK label");
            ExpectTextCentredAt(
                image, 312, 288, 712, 328, 512, [](uint32_t p) { return Red(p) < 140 && Green(p) < 100; },
                "dialog title");
        } else {
            ExpectTextCentredAt(image, 212, 120, 812, 180, 512, light, "game title");
        }
        ExpectBars(image);
        ASSERT_NO_FATAL_FAILURE(ExpectLampShape());
        ASSERT_TRUE(Rest());
    }

    // The hall fills the game's area to its corners.
    void ExpectHall() const {
        stImage image;
        ASSERT_NO_FATAL_FAILURE(TakePicture(image));
        for (const auto& [x, y] : {std::pair{3, 3}, {1020, 3}, {3, 764}, {1020, 764}})
            ExpectAt(image, float(x), float(y), AssetColour("graphics/backgrounds/hall.png", x, y), "hall corner");
        ExpectBars(image);
    }

    // The colour shown at a game point of a picture.
    uint32_t GameAt(const stImage& image, float x, float y) const {
        const stView v = View();
        return image.At(int(std::floor(v.tx + x * v.sx)), int(std::floor(v.ty + y * v.sy)));
    }

    // A new player's tutorial, once the key is taken: pictures until its
    // second message is up, once the key has its slot in the bar. The hall's
    // wall is darkened and the door is one of the holes (the first message
    // darkens the door too).
    void WaitForTheSlotMessage() {
        const uint32_t wall = AssetColour("graphics/backgrounds/hall.png", 100, 100);
        const uint32_t door = AssetColour("graphics/sprites/door.png", 60, 180);
        for (int i = 0; i < 200; ++i) {
            stImage image;
            ASSERT_TRUE(m_engine->Picture(image));
            if (Red(GameAt(image, 100, 100)) < Red(wall) * 6 / 10 && Red(GameAt(image, 700, 480)) > Red(door) * 8 / 10)
                return;
        }
        FAIL() << "the tutorial never pointed at the key's slot and the door\n" << m_engine->Output();
    }

    // The stored full-screen option of the one profile, and its name.
    void ExpectProfile(const std::string& name, bool fullscreen) const {
        WithDemoDatabase([&] {
            const PG50::TPrefsDB database(true);
            ASSERT_EQ(database.GetNumUsers(), 1);
            EXPECT_EQ(database.GetString("name", "", 0), name);
            EXPECT_EQ(database.GetInt("fullscreen_mode", -1, 0), fullscreen ? 1 : 0);
        });
    }

    const std::string m_folder = hoe_test::MakeTempDir("hoe-x11-");
    const stDesktop* m_desktop = nullptr;
    bool m_fullscreen = true;
    bool m_wide = true;  // the widescreen option
    std::unique_ptr<cXServer> m_x;
    std::unique_ptr<cEngine> m_engine;
};

TEST_P(XDesktop, StartsSwitchesAndIsPlayedByClicks) {
    const stRunCase& c = GetParam();
    const bool firstStart = !c.windowStart;
    ASSERT_TRUE(m_engine->WaitFor("Location main_menu shown"));
    ASSERT_NO_FATAL_FAILURE(ExpectMenu(firstStart));
    if (c.toggles == 2) {
        ASSERT_NO_FATAL_FAILURE(Toggle(1));
        ASSERT_NO_FATAL_FAILURE(ExpectMenu(firstStart));
        ASSERT_NO_FATAL_FAILURE(Toggle(1));
    } else {
        ASSERT_NO_FATAL_FAILURE(Toggle(c.toggles));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectMenu(firstStart));

    if (firstStart) {
        // The name, then a quick Enter (down and up within a frame) makes
        // the profile, as OK does.
        ASSERT_TRUE(XDoTool(m_x->Display(), {"type", "Ada"}));
        ASSERT_TRUE(XDoTool(m_x->Display(), {"key", "--delay", "0", "Return"}));
        ASSERT_TRUE(m_engine->WaitFor("Main menu: Enter on the new-player dialog"));
    }
    ASSERT_TRUE(Click(512, 582));
    ASSERT_TRUE(m_engine->WaitFor("Location hall shown"));
    // A new player's hall opens darkened around the key by the tutorial; it
    // is pictured once the tutorial has let go.
    if (!firstStart) {
        ASSERT_NO_FATAL_FAILURE(ExpectHall());
    }

    if (View().tx >= 8) {
        ASSERT_TRUE(ClickOnScreen(View().x + int(View().tx / 2), View().y + View().height / 2));
        ASSERT_TRUE(m_engine->WaitFor("Play screen: click 0 on nothing"));
    }
    if (firstStart) {
        // Only the tutorial's targets take clicks: the key, then its slot
        // (the key on the pointer) and the door.
        ASSERT_TRUE(Click(880, 650));
        ASSERT_TRUE(m_engine->WaitFor("Play screen: click 0 on key"));
        ASSERT_NO_FATAL_FAILURE(WaitForTheSlotMessage());
        ASSERT_TRUE(Click(204, 728));
        ASSERT_TRUE(m_engine->WaitFor("Play screen: click 0 on inv_slot_0"));
        ASSERT_NO_FATAL_FAILURE(ExpectHall());
    }
    ASSERT_TRUE(Click(704, 428));
    ASSERT_TRUE(m_engine->WaitFor("Play screen: click 0 on garden"));

    EXPECT_EQ(m_engine->Quit(), 0) << m_engine->Output();
    for (const char* bad : {"runtime error", "Sanitizer", "refused", "cannot be opened"})
        EXPECT_EQ(m_engine->Output().find(bad), std::string::npos) << bad << "\n" << m_engine->Output();
    // The switches are stored (a forced full screen too); the first start's
    // profile takes the display as it was made.
    ExpectProfile(firstStart ? "Ada" : "tester", m_fullscreen);
}

std::vector<stRunCase> RunCases() {
    static std::vector<std::string> names;
    std::vector<stRunCase> cases;
    for (const stDesktop& d : kDesktops) {
        const std::string size = std::to_string(d.width) + "x" + std::to_string(d.height);
        names.push_back(size + "_FullScreen");
        names.push_back(size + (d.window.width ? "_Window" : "_WindowForcedToFullScreen"));
    }
    names.push_back("1920x1080_TenSwitchesInARow");
    size_t n = 0;
    for (const stDesktop& d : kDesktops) {
        cases.push_back({names[n++].c_str(), &d, false, 2});
        cases.push_back({names[n++].c_str(), &d, true, 2});
    }
    cases.push_back({names[n++].c_str(), &kDesktops[4], false, 10});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Desktops, XDesktop, testing::ValuesIn(RunCases()),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// Alt+Enter under a pointer that stands still. The window changes place and
// size, and the X server reports no motion; the pointer keeps its place in
// the window (SDL warps it there on the way into full screen), so what the
// game takes for the pointer's place stays true and a click without a move
// lands on what the pointer shows over. The pointer rests at the place in
// the old window where the new view shows the Play button.
class XStillPointer : public XDesktop {};

TEST_P(XStillPointer, ClickAfterAltEnterLandsUnderThePointer) {
    const stRunCase& c = GetParam();
    ASSERT_TRUE(m_engine->WaitFor("Location main_menu shown"));
    if (!c.windowStart) {
        ASSERT_TRUE(XDoTool(m_x->Display(), {"type", "Ada"}));
        ASSERT_TRUE(Click(412, 452));
        ASSERT_TRUE(m_engine->WaitFor("Main menu: click 0 on ok"));
    }
    const stView before = View();
    const stView after = m_fullscreen ? m_desktop->window : m_desktop->fullscreen;
    const int x = int(std::floor(after.tx + 512 * after.sx));
    const int y = int(std::floor(after.ty + 582 * after.sy));
    ASSERT_TRUE(
        XDoTool(m_x->Display(), {"mousemove", std::to_string(before.x + x), std::to_string(before.y + y)}));
    const size_t modes = m_engine->Count("Display mode ");
    ASSERT_TRUE(XDoTool(m_x->Display(), {"key", "alt+Return"}));
    ASSERT_TRUE(m_engine->WaitFor("Display mode ", modes + 1));
    m_fullscreen = !m_fullscreen;
    ASSERT_NO_FATAL_FAILURE(ExpectWindowInPlace());

    std::string location;
    ASSERT_TRUE(XDoTool(m_x->Display(), {"getmouselocation"}, &location));
    const std::string expected = "x:" + std::to_string(after.x + x) + " y:" + std::to_string(after.y + y) + " ";
    EXPECT_EQ(location.rfind(expected, 0), 0u) << expected << "for " << location;
    const size_t clicks = m_engine->Count("Main menu: click 0 on ");
    ASSERT_TRUE(XDoTool(m_x->Display(), {"click", "1"}));
    ASSERT_TRUE(m_engine->WaitFor("Main menu: click 0 on ", clicks + 1));
    EXPECT_EQ(m_engine->Count("Main menu: click 0 on play_btn"), 1u) << m_engine->Output();
}

INSTANTIATE_TEST_SUITE_P(Desktops, XStillPointer,
                         testing::Values(stRunCase{"FullScreenToWindow", &kDesktops[2], false, 1},
                                         stRunCase{"WindowToFullScreen", &kDesktops[2], true, 1}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// The widescreen option as a player meets it on a wide desktop: the options
// dialog's middle button says what a click on it does, the click does it,
// and the choice holds in the next run. The picture keeps its shape (bars
// beside it, the lamp round) until the player stretches it over the whole
// screen (the lamp as much wider than high as the screen stretches it); in a
// window the same button widens or narrows the window, and says so.
class XWidescreenOption : public XDesktop {
protected:
    // Clicks a game point and waits until the engine has taken the click.
    void ClickAndWait(float x, float y, const std::string& line) {
        const size_t before = m_engine->Count(line);
        ASSERT_TRUE(Click(x, y));
        ASSERT_TRUE(m_engine->WaitFor(line, before + 1));
    }
    void OpenOptions() { ASSERT_NO_FATAL_FAILURE(ClickAndWait(512, 642, "Main menu: click 0 on options_btn")); }
    void CloseOptions() { ASSERT_NO_FATAL_FAILURE(ClickAndWait(412, 532, "Main menu: click 0 on options_ok")); }
    // The widescreen button (the one the options show of the two), which
    // sets the display.
    void ClickWidescreenButton(const char* name) {
        const size_t modes = m_engine->Count("Display mode ");
        ASSERT_NO_FATAL_FAILURE(ClickAndWait(512, 452, std::string("Main menu: click 0 on ") + name));
        ASSERT_TRUE(m_engine->WaitFor("Display mode ", modes + 1));
        m_wide = !m_wide;
    }

    // The label on the widescreen button, line by line: in each line's band of
    // the button's text box, the light pixels of the text span that line's
    // width as the font lays the words out. Text keeps its shape in a
    // stretched view: it is scaled by the smaller of the view's scales about
    // the middle of its box.
    void ExpectWidescreenLabel(const std::vector<std::string>& lines) const {
        stImage image;
        ASSERT_NO_FATAL_FAILURE(TakePicture(image));
        const stView v = View();
        const float left = 432, top = 430, width = 160, height = 44;  // the button, in the game
        const float kCorner = 4;  // the dialog's light paper shows through the button's round corners
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
        const PG50::TColor white(1, 1, 1, 1);
        const int flags = PG50::TTextGraphic::kHCenter | PG50::TTextGraphic::kVCenter;
        const std::unique_ptr<PG50::TTextGraphic> box(
            PG50::TTextGraphic::Create(text, int32_t(width), int32_t(height), flags, "sans", 16, white));
        ASSERT_EQ(box->GetLineCount(), int32_t(lines.size())) << text;
        const PG50::TRect bounds = box->GetTextBounds();
        const float pitch = float(bounds.Height()) / float(lines.size());
        const float scale = std::min(v.sx, v.sy);
        const float middle = v.ty + (top + height / 2) * v.sy;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::unique_ptr<PG50::TTextGraphic> alone(
                PG50::TTextGraphic::Create(lines[i], 0, 0, 0, "sans", 16, white));
            const float bandTop = middle + (float(bounds.top) + pitch * float(i) - height / 2) * scale;
            int first = image.width, last = -1;
            for (int y = int(std::ceil(bandTop)); y < int(bandTop + pitch * scale); ++y)
                for (int x = int(v.tx + (left + kCorner) * v.sx); x < int(v.tx + (left + width - kCorner) * v.sx); ++x)
                    if (const uint32_t p = image.At(x, y); Red(p) > 200 && Green(p) > 190) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            ASSERT_GE(last, first) << "no \"" << lines[i] << "\" on the button";
            EXPECT_NEAR(float(last - first + 1) / scale, float(alone->GetTextBounds().Width()), 5.0f)
                << "the button's line " << i << " is not \"" << lines[i] << "\"";
        }
    }

    // The main menu as the option has it: the 4:3 picture with bars beside
    // it, or stretched so the sky reaches both edges of the screen; the lamp
    // as the view scales it.
    void ExpectMenuPicture() const {
        stImage image;
        ASSERT_NO_FATAL_FAILURE(TakePicture(image));
        const stView v = View();
        if (m_wide) {
            ExpectBars(image);
        } else {
            const int y = int(v.ty + 90 * v.sy);
            const uint32_t sky = image.At(v.width / 2, y);
            EXPECT_GT(Blue(sky), 150) << std::hex << sky;
            for (const int x : {1, v.width - 2})
                EXPECT_EQ(image.At(x, y) & 0xFFFFFF, sky & 0xFFFFFF) << "the sky at " << x << std::hex << " "
                                                                     << image.At(x, y);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectLampShape());
    }

    // Ends the run as a player quits and starts the next one on the same
    // profiles.
    void Restart() {
        EXPECT_EQ(m_engine->Quit(), 0) << m_engine->Output();
        ExpectNoFaults();
        m_engine = std::make_unique<cEngine>(m_x->Display(), m_folder);
        ASSERT_TRUE(m_engine->WaitFor("Location main_menu shown"));
    }
    void ExpectNoFaults() const {
        for (const char* bad : {"runtime error", "Sanitizer", "refused", "cannot be opened"})
            EXPECT_EQ(m_engine->Output().find(bad), std::string::npos) << bad << "\n" << m_engine->Output();
    }
};

TEST_P(XWidescreenOption, SaysWhatItDoesDoesItAndKeepsIt) {
    const std::vector<std::string> stretch = {"Stretch the picture", "to fill the screen"};
    const std::vector<std::string> keepShape = {"Keep the shape of", "the picture"};
    ASSERT_TRUE(m_engine->WaitFor("Location main_menu shown"));
    ASSERT_TRUE(XDoTool(m_x->Display(), {"type", "Ada"}));
    ASSERT_TRUE(XDoTool(m_x->Display(), {"key", "--delay", "0", "Return"}));
    ASSERT_TRUE(m_engine->WaitFor("Main menu: Enter on the new-player dialog"));
    ASSERT_NO_FATAL_FAILURE(ExpectMenuPicture());

    // Full screen, the shape kept: the option offers the stretch and does it.
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    ASSERT_NO_FATAL_FAILURE(ExpectWidescreenLabel(stretch));
    ASSERT_NO_FATAL_FAILURE(ClickWidescreenButton("widescreen_off_btn"));
    ASSERT_NO_FATAL_FAILURE(CloseOptions());
    ASSERT_NO_FATAL_FAILURE(ExpectMenuPicture());

    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(ExpectMenuPicture());
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    ASSERT_NO_FATAL_FAILURE(ExpectWidescreenLabel(keepShape));
    ASSERT_NO_FATAL_FAILURE(ClickWidescreenButton("widescreen_on_btn"));
    ASSERT_NO_FATAL_FAILURE(CloseOptions());
    ASSERT_NO_FATAL_FAILURE(ExpectMenuPicture());

    // In a window the button narrows the wide window.
    ASSERT_NO_FATAL_FAILURE(Toggle(1));
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    ASSERT_NO_FATAL_FAILURE(ExpectWidescreenLabel({"Narrow window"}));
    ASSERT_NO_FATAL_FAILURE(CloseOptions());
    ASSERT_NO_FATAL_FAILURE(Toggle(1));

    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(ExpectMenuPicture());
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    ASSERT_NO_FATAL_FAILURE(ExpectWidescreenLabel(stretch));
    ASSERT_NO_FATAL_FAILURE(CloseOptions());
    EXPECT_EQ(m_engine->Quit(), 0) << m_engine->Output();
    ExpectNoFaults();
}

// Choices in effect at once, made before an Alt+Enter, are what Cancel puts
// back: the picture stretched and the plain pointer chosen, the key takes the
// game into a window (the dialog stays open over it), and Cancel gives the
// picture its shape again; the pointer and the picture's shape are stored as
// they were, the window the key chose stays.
TEST_P(XWidescreenOption, CancelAfterAltEnterPutsBackWhatTheDialogFound) {
    ASSERT_TRUE(m_engine->WaitFor("Location main_menu shown"));
    ASSERT_TRUE(XDoTool(m_x->Display(), {"type", "Ada"}));
    ASSERT_TRUE(XDoTool(m_x->Display(), {"key", "--delay", "0", "Return"}));
    ASSERT_TRUE(m_engine->WaitFor("Main menu: Enter on the new-player dialog"));
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    ASSERT_NO_FATAL_FAILURE(ClickWidescreenButton("widescreen_off_btn"));
    // The pointer's button, right of the widescreen one.
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(684, 452, "Main menu: click 0 on cursors_off_btn"));
    ASSERT_NO_FATAL_FAILURE(Toggle(1));
    const size_t modes = m_engine->Count("Display mode ");
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(612, 532, "Main menu: click 0 on options_cancel"));
    ASSERT_TRUE(m_engine->WaitFor("Display mode ", modes + 1));
    m_wide = !m_wide;
    ASSERT_NO_FATAL_FAILURE(ExpectMenuPicture());
    EXPECT_EQ(m_engine->Quit(), 0) << m_engine->Output();
    ExpectNoFaults();
    WithDemoDatabase([] {
        const PG50::TPrefsDB database(true);
        EXPECT_EQ(database.GetInt("widescreen_mode", -1, 0), 1);
        EXPECT_EQ(database.GetInt("custom_cursors", -1, 0), 1);
        EXPECT_EQ(database.GetInt("fullscreen_mode", -1, 0), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Desktops, XWidescreenOption,
                         testing::Values(stRunCase{"FullScreen1920x1080", &kDesktops[4], false, 0}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// The X server gone mid-game (a logout, the server killed): the game ends
// through its own shut-down, with where the player stood saved, where Xlib's
// own handling ended the process from whichever thread met the broken
// connection and tore the game down under a frame still running.
class XDisplayGone : public XDesktop {};

TEST_P(XDisplayGone, EndsTheGameThroughItsShutDown) {
    ASSERT_TRUE(m_engine->WaitFor("Location main_menu shown"));
    ASSERT_TRUE(Click(512, 582));
    ASSERT_TRUE(m_engine->WaitFor("Location hall shown"));
    m_x.reset();
    EXPECT_EQ(m_engine->Ended(), 1) << m_engine->Output();
    EXPECT_NE(m_engine->Output().find("the display is gone"), std::string::npos) << m_engine->Output();
    ExpectNoSanitizerReport(m_engine->Output());
    ExpectSavedLocation("hall");
}

INSTANTIATE_TEST_SUITE_P(Desktops, XDisplayGone,
                         testing::Values(stRunCase{"Window1024x768", &kDesktops[1], true, 0}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// The X server gone after the game's shut-down, in the window's clean-up (a
// logout sends the game SIGTERM and then ends the desktop): the process ends
// there with the run's code. SDL waits for the window's unmap with a call
// that turned for ever on the broken connection, so the game, shut down and
// saved, stayed on taking a processor and its data folder's lock, and the
// next start said that the game was already running.
TEST(XDisplayGoneAfterShutDown, EndsTheProcessInTheWindowsCleanUp) {
    const std::string log = ::testing::TempDir() + "/xvfb-gone-after-shut-down.log";
    const cXServer x(640, 480, log);
    ASSERT_FALSE(x.Display().empty()) << x.Error();
    const hoe_test::stChildReport report = hoe_test::ReportFromChild([&x]() -> std::string {
        setenv("DISPLAY", x.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("no video: ") + SDL_GetError();
        SDL_Window* window = SDL_CreateWindow("gone", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
        if (!window) return std::string("no window: ") + SDL_GetError();
        SDL_ShowWindow(window);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return "not on X";
        if (!PG50::desktop::WatchDisplayConnection(window)) return "the connection is not watched";
        PG50::desktop::EndProcessOnDisplayLoss(3, nullptr);
        // The server ends, and with it the connection: nothing of Xlib's has
        // met that yet, as in a shut-down that saves.
        x.Kill();
        pollfd end{ConnectionNumber(info.info.x11.display), POLLIN, 0};
        if (poll(&end, 1, 30000) != 1) return "the connection stays";
        SDL_DestroyWindow(window);
        return "the window's clean-up came back";
    });
    EXPECT_EQ(report.exit, 3) << report.text;
}

// The X server killed under the game again and again, from the window's
// first display mode to play, with and without the desktop's SIGTERM just
// before (a logout sends it first): each time the game ends within seconds,
// with no sanitizer report and its data folder free. The game's thread
// waited for ever inside Xlib in some of these runs (SDL showing the window,
// its event pump), where SIGTERM did nothing, and the next start was told
// the game was already running.
TEST(XDisplayGoneAnyTime, EndsTheGameWithinSecondsAndLeavesTheDataFolderFree) {
    const struct {
        const char* line;  // the server is killed once the game has written it
        bool sigterm;
    } kills[] = {// While the game starts, before its window shows: most often held there.
                 {"Display mode", false},
                 {"Display mode", true},
                 {"Display mode", false},
                 {"Display mode", true},
                 {"Game state loading entered", false},
                 {"Location main_menu shown", true},
                 {"Location hall shown", false},
                 {"Location hall shown", true}};
    // A player, so that a run may start in the hall.
    WithDemoDatabase([] {
        cProfileStore store;
        store.Load();
        ASSERT_TRUE(store.CreateUser("tester"));
        store.Save();
    });
    const std::string folder = hoe_test::MakeTempDir("hoe-x11-gone-");
    for (const auto& kill : kills) {
        SCOPED_TRACE(std::string(kill.line) + (kill.sigterm ? ", SIGTERM first" : ""));
        cXServer x(1024, 768, folder + "/xvfb.log");
        ASSERT_FALSE(x.Display().empty()) << x.Error();
        const bool inPlay = std::string(kill.line).find("hall") != std::string::npos;
        cEngine engine(x.Display(), folder, true, inPlay ? "hall" : "");
        ASSERT_TRUE(engine.WaitFor(kill.line));
        if (kill.sigterm) ::kill(engine.Pid(), SIGTERM);
        x.Kill();
        const auto killed = Clock::now();
        const int code = engine.Ended(kEndsWithin);
        EXPECT_LT(Clock::now() - killed, kEndsWithin) << engine.Output();
        // A signal met first ends the run as a quit does.
        if (kill.sigterm)
            EXPECT_TRUE(code == 0 || code == 1) << code << "\n" << engine.Output();
        else
            EXPECT_EQ(code, 1) << engine.Output();
        ExpectNoSanitizerReport(engine.Output());
        EXPECT_TRUE(DataFolderFree());
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// The X server gone before the game reaches it (a session ended as the game
// was started), with no video driver named, as a player starts it: the game
// ends at once and says why, and the data folder is free. SDL fell back to
// its driver without a screen, and the game played on there unseen for good,
// holding the data folder: the next start said it was already running.
TEST(XDisplayGoneBeforeStart, EndsTheGameSayingThereIsNoDisplay) {
    const std::string folder = hoe_test::MakeTempDir("hoe-x11-nodisplay-");
    // A server of the suite's may take the number between the kill and the
    // hold: then another server is killed.
    std::string display;
    int held = -1;
    for (int tries = 0; held < 0 && tries < 20; ++tries) {
        cXServer x(1024, 768, folder + "/xvfb.log");
        ASSERT_FALSE(x.Display().empty()) << x.Error();
        display = x.Display();
        held = x.KillAndHoldNumber();
    }
    ASSERT_GE(held, 0) << "each number was taken by another server as its own was killed";
    cEngine engine(display, folder, false, "", {{"SDL_VIDEODRIVER", ""}});
    const auto started = Clock::now();
    EXPECT_EQ(engine.Ended(kEndsWithin), 1) << engine.Output();
    EXPECT_LT(Clock::now() - started, kEndsWithin) << engine.Output();
    EXPECT_NE(engine.Output().find("there is no display to show it on"), std::string::npos) << engine.Output();
    ExpectNoSanitizerReport(engine.Output());
    EXPECT_TRUE(DataFolderFree());
    close(held);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// The X server held (a desktop that hangs at a logout) and SIGTERM: the game
// ends within seconds all the same, held as it is inside Xlib waiting for the
// server's answers. It stayed until SIGKILL.
TEST(XServerHeld, SigtermEndsTheGameWithinSeconds) {
    const std::string folder = hoe_test::MakeTempDir("hoe-x11-held-");
    cXServer x(1024, 768, folder + "/xvfb.log");
    ASSERT_FALSE(x.Display().empty()) << x.Error();
    cEngine engine(x.Display(), folder);
    ASSERT_TRUE(engine.WaitFor("Location main_menu shown"));
    x.Hold(true);
    kill(engine.Pid(), SIGTERM);
    const auto told = Clock::now();
    const int code = engine.Ended(kEndsWithin);
    x.Hold(false);
    EXPECT_LT(Clock::now() - told, kEndsWithin) << engine.Output();
    // Ended by the watch before or after the game's shut-down.
    EXPECT_TRUE(code == 0 || code == 1) << code << "\n" << engine.Output();
    ExpectNoSanitizerReport(engine.Output());
    EXPECT_TRUE(DataFolderFree());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A data folder that cannot be written, met in the middle of a game in full
// screen: the desktop's own error box says so over the game, once, and takes
// the player's click; the game comes back in full screen and plays on, and
// once the folder can be written again the next move is saved as usual.
class XCannotSave : public XDesktop {
protected:
    // The error box as the X server has it; false while there is none.
    bool FindErrorBox(std::string& id, int& x, int& y, int& width, int& height) const {
        std::string said;
        if (!XClient(m_x->Display(), "xwininfo", {"-name", std::string(kCaption) + " Error"}, &said)) return false;
        if (said.find("Map State: IsViewable") == std::string::npos) return false;
        const size_t at = said.find("Window id: ");
        if (at == std::string::npos) return false;
        id = said.substr(at + 11, said.find(' ', at + 11) - at - 11);
        const auto number = [&said](const std::string& label) {
            const size_t at = said.find(label);
            return at == std::string::npos ? -1 : std::atoi(said.c_str() + at + label.size());
        };
        x = number("Absolute upper-left X:");
        y = number("Absolute upper-left Y:");
        width = number("Width:");
        height = number("Height:");
        return width > 0 && height > 0;
    }

    // The box comes up in a process of its own while the game's frame waits
    // on it: asked for until it is there (the time-out only ends a run
    // that hangs).
    bool WaitForErrorBox(std::string& id, int& x, int& y, int& width, int& height) const {
        for (const auto end = Clock::now() + kPatience; Clock::now() < end; poll(nullptr, 0, 50))
            if (FindErrorBox(id, x, y, width, height)) return true;
        return false;
    }

    // The game's window as the X server has it.
    bool GameWindow(std::string& id, int& x, int& y, int& width, int& height) const {
        std::string found, said;
        if (!XDoTool(m_x->Display(), {"search", "--pid", std::to_string(m_engine->Pid())}, &found)) return false;
        id = found.substr(0, found.find('\n'));
        if (!XDoTool(m_x->Display(), {"getwindowgeometry", id}, &said)) return false;
        const size_t position = said.find("Position: "), geometry = said.find("Geometry: ");
        if (position == std::string::npos || geometry == std::string::npos) return false;
        return std::sscanf(said.c_str() + position, "Position: %d,%d", &x, &y) == 2 &&
               std::sscanf(said.c_str() + geometry, "Geometry: %dx%d", &width, &height) == 2;
    }

    // Waits until the box stands over the middle of the game's window,
    // wholly on the screen: SDL shows it higher up first, and it is moved
    // there a moment later, so a click aimed at where it was first seen can
    // miss it.
    void WaitForTheBoxOverTheGame(int& x, int& y, int& width, int& height) {
        std::string box, game, where;
        for (const auto end = Clock::now() + kPatience; Clock::now() < end; poll(nullptr, 0, 50)) {
            int gx = 0, gy = 0, gw = 0, gh = 0;
            if (!FindErrorBox(box, x, y, width, height) || !GameWindow(game, gx, gy, gw, gh)) continue;
            where = "the box at " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                    std::to_string(height) + ", the game's window at " + std::to_string(gx) + "," +
                    std::to_string(gy) + " " + std::to_string(gw) + "x" + std::to_string(gh);
            if (std::abs(2 * x + width - (2 * gx + gw)) <= 2 && std::abs(2 * y + height - (2 * gy + gh)) <= 2 &&
                x >= 0 && y >= 0 && x + width <= m_desktop->width && y + height <= m_desktop->height)
                return;
        }
        FAIL() << (where.empty() ? "no error box on the screen" : where) << "\n" << m_engine->Output();
    }

    // Clicks a game point and waits until the engine has taken the click.
    void ClickAndWait(float x, float y, const std::string& line) {
        const size_t before = m_engine->Count(line);
        ASSERT_TRUE(Click(x, y));
        ASSERT_TRUE(m_engine->WaitFor(line, before + 1));
    }

    static constexpr const char* kCaption = "Hollow Lantern (hoengine demo)";
    static constexpr const char* kTold = "The game cannot save your progress: Not a directory";
};

TEST_P(XCannotSave, TheDesktopsBoxSaysSoOnceAndTheGamePlaysOn) {
    namespace fs = std::filesystem;
    m_engine.reset();  // the run the fixture started, in test mode
    WithDemoDatabase([] {
        cProfileStore store;
        store.Load();
        ASSERT_TRUE(store.CreateUser("tester"));
        store.Save();
    });
    const fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "Tarnwick" / "hoengine_demo";
    const fs::path away = folder.string() + ".away";
    ASSERT_TRUE(fs::is_directory(folder));
    m_engine = std::make_unique<cEngine>(m_x->Display(), m_folder, false, "hall");
    ASSERT_TRUE(m_engine->WaitFor("Location hall shown"));
    ASSERT_TRUE(m_engine->WaitForSavesWrittenAfter("Game state play entered"));

    // A file where the folder was: every save fails with "Not a directory".
    fs::rename(folder, away);
    hoe_test::WriteFile(folder.string(), "not a folder");
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(40, 300, "Play screen: click 0 on study"));
    std::string box;
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(WaitForErrorBox(box, x, y, width, height))
        << "no error box on the screen\n" << m_engine->Output() << "\n(tools/install-deps installs the X fonts and "
        << "x11-utils the box and this test need)";
    ASSERT_NO_FATAL_FAILURE(WaitForTheBoxOverTheGame(x, y, width, height));
    EXPECT_EQ(m_engine->Count(kTold), 0u) << "the box is up: the game waits for the player";
    // Without a window manager the keys stay with the game: the player
    // clicks the box's one button, centred in the box below its line of text.
    ASSERT_TRUE(XDoTool(m_x->Display(), {"mousemove", std::to_string(x + width / 2),
                                         std::to_string(y + height - height * 28 / 100), "click", "1"}));
    ASSERT_TRUE(m_engine->WaitFor(kTold));
    ASSERT_TRUE(m_engine->WaitFor("Location study shown"));
    ASSERT_NO_FATAL_FAILURE(ExpectWindowInPlace());

    // The next save fails too and says nothing more: the game runs on
    // (a box would hold the frame the picture waits for).
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(984, 300, "Play screen: click 0 on hall"));
    ASSERT_TRUE(m_engine->WaitFor("Location hall shown", 2));
    stImage image;
    ASSERT_NO_FATAL_FAILURE(TakePicture(image));
    EXPECT_FALSE(FindErrorBox(box, x, y, width, height));

    // Room again: the next move is saved.
    fs::remove(folder);
    fs::rename(away, folder);
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(40, 300, "Play screen: click 0 on study"));
    ASSERT_TRUE(m_engine->WaitFor("Location study shown", 2));
    EXPECT_EQ(m_engine->Quit(), 0) << m_engine->Output();
    EXPECT_EQ(m_engine->Count(kTold), 1u) << m_engine->Output();
    ExpectNoSanitizerReport(m_engine->Output());
    ExpectSavedLocation("study");
}

INSTANTIATE_TEST_SUITE_P(Desktops, XCannotSave,
                         testing::Values(stRunCase{"FullScreen1366x768", &kDesktops[3], false, 0}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// Saved games that cannot be read, on a small screen: the box at start-up fits
// the screen, and a game killed while its box is up takes the box with it, so
// the next start finds the data folder free.
class XCannotSaveAtStart : public XCannotSave {};

TEST_P(XCannotSaveAtStart, TheBoxFitsTheScreenAndGoesWithAKilledGame) {
    namespace fs = std::filesystem;
    m_engine.reset();
    // A folder in the file's place; the data folder itself can be locked.
    const fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "Tarnwick" / "hoengine_demo";
    fs::create_directories(folder / "prefsdb.dat");
    m_engine = std::make_unique<cEngine>(m_x->Display(), m_folder, false);
    std::string box;
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(WaitForErrorBox(box, x, y, width, height)) << "no error box on the screen\n" << m_engine->Output();
    EXPECT_GE(x, 0) << "the box runs off the screen";
    EXPECT_LE(x + width, m_desktop->width) << "the box runs off the screen";

    kill(m_engine->Pid(), SIGKILL);
    bool gone = false;
    for (const auto end = Clock::now() + kPatience; !gone && Clock::now() < end; poll(nullptr, 0, 50))
        gone = !FindErrorBox(box, x, y, width, height);
    EXPECT_TRUE(gone) << "the killed game's box stays on the screen";
    m_engine.reset();

    m_engine = std::make_unique<cEngine>(m_x->Display(), m_folder);
    EXPECT_TRUE(m_engine->WaitFor("Location main_menu shown"));
    EXPECT_EQ(m_engine->Count("already running"), 0u) << m_engine->Output();
}

INSTANTIATE_TEST_SUITE_P(Desktops, XCannotSaveAtStart,
                         testing::Values(stRunCase{"FullScreen1024x768", &kDesktops[1], false, 0}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// The error box on large desktops, over a game in full screen (which it
// leaves for its window while the box is up), over a game's window and over
// one moved far from the screen's corner: the box stands over the middle of
// the game's window, where the player clicks its button, and the game plays
// on. The box stood at twice the window's offset from the corner, and off
// the screen for the moved window. While it is up the game's window shows
// the game at the window's size and nothing of the box outside it.
class XErrorBox : public XCannotSave {
protected:
    void SetUp() override {
        XCannotSave::SetUp();
        if (HasFatalFailure()) return;
        m_engine.reset();  // the run the fixture started, in test mode
        if (!GetParam().windowStart) {
            WithDemoDatabase([] {
                cProfileStore store;
                store.Load();
                ASSERT_TRUE(store.CreateUser("tester"));
                store.Save();
            });
        }
        m_engine = std::make_unique<cEngine>(m_x->Display(), m_folder, false, "hall");
        ASSERT_TRUE(m_engine->WaitFor("Location hall shown"));
        ASSERT_TRUE(m_engine->WaitForSavesWrittenAfter("Game state play entered"));
    }

    std::filesystem::path DataFolder() const {
        return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Tarnwick" / "hoengine_demo";
    }
    // A file where the data folder was: every save fails ("Not a directory").
    void BreakTheDataFolder() const {
        std::filesystem::rename(DataFolder(), DataFolder().string() + ".away");
        hoe_test::WriteFile(DataFolder().string(), "not a folder");
    }
    void MendTheDataFolder() const {
        std::filesystem::remove(DataFolder());
        std::filesystem::rename(DataFolder().string() + ".away", DataFolder());
    }

    // A click on a game point of the window where it stands now.
    void ClickAndWait(float x, float y, const std::string& line) {
        const stView v = View();
        const size_t before = m_engine->Count(line);
        ASSERT_TRUE(ClickOnScreen(v.x + m_moved.first + int(std::floor(v.tx + x * v.sx)),
                                  v.y + m_moved.second + int(std::floor(v.ty + y * v.sy))));
        ASSERT_TRUE(m_engine->WaitFor(line, before + 1));
    }

    // Into the study, whose save fails: the box comes up.
    void BringUpTheBox(int& x, int& y, int& width, int& height) {
        ASSERT_NO_FATAL_FAILURE(BreakTheDataFolder());
        ASSERT_NO_FATAL_FAILURE(ClickAndWait(40, 300, "Play screen: click 0 on study"));
        std::string box;
        ASSERT_TRUE(WaitForErrorBox(box, x, y, width, height)) << "no error box on the screen\n" << m_engine->Output();
    }

    // The screen while the box is up, over the box at (x, y): inside the
    // game's window there is the game, drawn at the window's size, and the
    // box alone where it stands. SDL shows the box elsewhere first (without
    // a window manager at twice the window's offset from the screen's
    // corner), and it is then moved over the game: nobody drew the place it
    // left, and a copy of the box stayed there; and a game that left full
    // screen for the box showed the top-left corner of its full-screen
    // picture in the window.
    void ExpectTheGameAroundTheBox(int x, int y, int width, int height) const {
        std::string id;
        int gx = 0, gy = 0, gw = 0, gh = 0;
        ASSERT_TRUE(GameWindow(id, gx, gy, gw, gh));
        // Another window over the game's top-left corner for a moment, clear
        // of the box, is gone from the game's window with it.
        const uint32_t passing = 0xFF00FF;
        ASSERT_LT(gx + 260, x);
        ASSERT_TRUE(PassAWindowOver(m_x->Display(), gx + 20, gy + 20, 240, 160, passing));
        stImage screen;
        ASSERT_TRUE(ScreenPicture(m_x->Display(), screen));
        const uint32_t ground = screen.At(x + 2, y + 2) & 0xFFFFFF;
        int boxLike = 0, left = 0;
        for (int sy = std::max(gy, 0); sy < std::min(gy + gh, screen.height); ++sy) {
            for (int sx = std::max(gx, 0); sx < std::min(gx + gw, screen.width); ++sx) {
                const uint32_t p = screen.At(sx, sy) & 0xFFFFFF;
                left += p == passing;
                boxLike += (sx < x || sx >= x + width || sy < y || sy >= y + height) && p == ground;
            }
        }
        EXPECT_EQ(left, 0) << "a window that passed over the game stays in its window";
        EXPECT_LT(boxLike, width * height / 20) << "a copy of the box stays in the game's window: " << boxLike
                                                << " pixels of its colour " << std::hex << ground;
        // The game in its window while the box is up, whatever it showed
        // before: the inventory bar's rail and its lower edge, which stay
        // where they are as the scene slides from the hall to the study.
        const stView& v = m_desktop->window;
        for (const auto& [px, py] : {std::pair{312, 690}, {712, 690}, {512, 693}, {312, 766}, {712, 766}}) {
            const uint32_t shown = screen.At(gx + int(v.tx + float(px) * v.sx), gy + int(v.ty + float(py) * v.sy));
            const uint32_t bar = AssetColour("gui/inventory/bar.png", px - 112, py - 688);
            EXPECT_NEAR(Red(shown), Red(bar), 12) << "the bar at " << px << "," << py << std::hex << " " << shown;
            EXPECT_NEAR(Green(shown), Green(bar), 12) << "the bar at " << px << "," << py;
            EXPECT_NEAR(Blue(shown), Blue(bar), 12) << "the bar at " << px << "," << py;
        }
    }

    std::pair<int, int> m_moved{0, 0};  // the window's move from where the game put it
};

TEST_P(XErrorBox, StandsOverTheGamesWindowAndTakesTheClick) {
    if (std::string_view(GetParam().name).starts_with("Moved")) {
        std::string id;
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(GameWindow(id, x, y, width, height));
        ASSERT_TRUE(XDoTool(m_x->Display(), {"windowmove", "--sync", id, "1150", "650"}));
        m_moved = {1150 - x, 650 - y};
    }
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_NO_FATAL_FAILURE(BringUpTheBox(x, y, width, height));
    ASSERT_NO_FATAL_FAILURE(WaitForTheBoxOverTheGame(x, y, width, height));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameAroundTheBox(x, y, width, height));
    EXPECT_EQ(m_engine->Count(kTold), 0u) << "the box is up: the game waits for the player";
    ASSERT_TRUE(XDoTool(m_x->Display(), {"mousemove", std::to_string(x + width / 2),
                                         std::to_string(y + height - height * 28 / 100), "click", "1"}));
    ASSERT_TRUE(m_engine->WaitFor(kTold));
    ASSERT_TRUE(m_engine->WaitFor("Location study shown"));
    ASSERT_NO_FATAL_FAILURE(MendTheDataFolder());
    EXPECT_EQ(m_engine->Quit(), 0) << m_engine->Output();
    ExpectNoSanitizerReport(m_engine->Output());
    ExpectSavedLocation("study");
}

INSTANTIATE_TEST_SUITE_P(Desktops, XErrorBox,
                         testing::Values(stRunCase{"FullScreen1920x1080", &kDesktops[4], false, 0},
                                         stRunCase{"Window1920x1080", &kDesktops[4], true, 0},
                                         stRunCase{"FullScreen2560x1440", &kDesktops[5], false, 0},
                                         stRunCase{"MovedWindow2560x1440", &kDesktops[5], true, 0}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// A click and a key on the game while the box is up, beside it: the game
// waits for the box, and neither is done after OK. They were acted on once
// the box was gone, on whatever stood under the pointer by then: Alt+Enter
// left the window for full screen, and a click on the game became a click
// on the scene shown after the box.
class XErrorBoxClickBeside : public XErrorBox {};

TEST_P(XErrorBoxClickBeside, IsNotActedOnAfterOk) {
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_NO_FATAL_FAILURE(BringUpTheBox(x, y, width, height));
    ASSERT_NO_FATAL_FAILURE(WaitForTheBoxOverTheGame(x, y, width, height));
    const stView v = View();
    ASSERT_TRUE(ClickOnScreen(v.x + int(std::floor(v.tx + 984 * v.sx)), v.y + int(std::floor(v.ty + 300 * v.sy))));
    ASSERT_TRUE(XDoTool(m_x->Display(), {"key", "alt+Return"}));
    ASSERT_TRUE(XDoTool(m_x->Display(), {"mousemove", std::to_string(x + width / 2),
                                         std::to_string(y + height - height * 28 / 100), "click", "1"}));
    ASSERT_TRUE(m_engine->WaitFor(kTold));
    ASSERT_TRUE(m_engine->WaitFor("Location study shown"));
    // A click of the player's own after the box: any left from its time
    // came before it.
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(512, 420, "Play screen: click 0 on "));
    EXPECT_EQ(m_engine->Count("Play screen: click 0 on hall"), 0u) << m_engine->Output();
    EXPECT_EQ(m_engine->Count("Location hall entered"), 1u) << m_engine->Output();
    EXPECT_EQ(m_engine->Count("Display mode 1920x1080"), 0u) << "Alt+Enter given to the game while the box was up";
    ASSERT_NO_FATAL_FAILURE(MendTheDataFolder());
    EXPECT_EQ(m_engine->Quit(), 0) << m_engine->Output();
    ExpectNoSanitizerReport(m_engine->Output());
}

INSTANTIATE_TEST_SUITE_P(Desktops, XErrorBoxClickBeside,
                         testing::Values(stRunCase{"Window1920x1080", &kDesktops[4], true, 0}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// The X server gone while the cannot-save box is up in play: the box's
// copy ends at once, and so does the game, through its shut-down, within
// seconds; nothing of either is left, the data folder is free and no
// sanitizer speaks. The copy met Xlib's I/O error with the game's exit
// handlers (static objects torn down under a copy of the frame, or waiting
// for threads the copy does not have), and the game waited for the copy.
class XErrorBoxDisplayGone : public XErrorBox {};

TEST_P(XErrorBoxDisplayGone, EndsTheBoxAndTheGameWithinSeconds) {
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_NO_FATAL_FAILURE(BringUpTheBox(x, y, width, height));
    const std::vector<pid_t> copies = ChildrenOf(m_engine->Pid());
    ASSERT_FALSE(copies.empty()) << "no copy shows the box";
    ASSERT_NO_FATAL_FAILURE(MendTheDataFolder());
    m_x->Kill();
    const auto killed = Clock::now();
    EXPECT_EQ(m_engine->Ended(kEndsWithin), 1) << m_engine->Output();
    EXPECT_LT(Clock::now() - killed, kEndsWithin) << m_engine->Output();
    for (const pid_t copy : copies) EXPECT_TRUE(EndsBy(copy, killed + kEndsWithin)) << "the box's copy " << copy;
    EXPECT_TRUE(DataFolderFree());
    ExpectNoSanitizerReport(m_engine->Output());
}

INSTANTIATE_TEST_SUITE_P(Desktops, XErrorBoxDisplayGone,
                         testing::Values(stRunCase{"FullScreen1024x768", &kDesktops[1], false, 0}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// A second player named at the main menu while saves fail: the box says so,
// the data folder can be written again, and the desktop ends the game
// (SIGTERM) with the box up: what the game holds at the end, the new player
// with it, is written then, as after a click on OK. The menu, left as the
// new player's game was set up, saved nothing as the game ended.
class XNewPlayerAtSigterm : public XErrorBox {
protected:
    void SetUp() override { XCannotSave::SetUp(); }

    // Pictures until the game point shows the colour: a dialog is up.
    void WaitForColour(float x, float y, uint32_t colour, const char* what) {
        for (int i = 0; i < 200; ++i) {
            stImage image;
            ASSERT_TRUE(m_engine->Picture(image));
            const uint32_t p = GameAt(image, x, y);
            if (std::abs(Red(p) - Red(colour)) <= 10 && std::abs(Green(p) - Green(colour)) <= 10 &&
                std::abs(Blue(p) - Blue(colour)) <= 10)
                return;
        }
        FAIL() << "no " << what << "\n" << m_engine->Output();
    }
};

TEST_P(XNewPlayerAtSigterm, IsSavedAsTheGameEnds) {
    m_engine.reset();  // the run the fixture started, in test mode
    WithDemoDatabase([] {
        cProfileStore store;
        store.Load();
        ASSERT_TRUE(store.CreateUser("tester"));
        store.Save();
    });
    m_engine = std::make_unique<cEngine>(m_x->Display(), m_folder, false);
    ASSERT_TRUE(m_engine->WaitFor("Location main_menu shown"));
    // Change player, then New player in the players' list.
    ASSERT_TRUE(Click(94, 100));
    ASSERT_NO_FATAL_FAILURE(
        WaitForColour(512, 400, AssetColour("gui/frames/dialog_back.png", 8, 8), "players' list"));
    ASSERT_TRUE(Click(412, 488));
    ASSERT_NO_FATAL_FAILURE(WaitForColour(512, 370, AssetColour("gui/frames/field.png", 160, 20), "name field"));
    ASSERT_TRUE(Rest());
    ASSERT_TRUE(XDoTool(m_x->Display(), {"type", "Bo"}));
    ASSERT_NO_FATAL_FAILURE(BreakTheDataFolder());
    ASSERT_TRUE(XDoTool(m_x->Display(), {"key", "--delay", "0", "Return"}));
    std::string box;
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(WaitForErrorBox(box, x, y, width, height)) << "no error box on the screen\n" << m_engine->Output();
    ASSERT_NO_FATAL_FAILURE(MendTheDataFolder());
    kill(m_engine->Pid(), SIGTERM);
    EXPECT_EQ(m_engine->Ended(kEndsWithin), 0) << m_engine->Output();
    EXPECT_NE(m_engine->Output().find("Error box (closed as the game was told to end)"), std::string::npos)
        << m_engine->Output();
    ExpectNoSanitizerReport(m_engine->Output());
    WithDemoDatabase([] {
        const PG50::TPrefsDB database(true);
        ASSERT_EQ(database.GetNumUsers(), 2);
        EXPECT_EQ(database.GetString("name", "", 1), "Bo");
    });
}

INSTANTIATE_TEST_SUITE_P(Desktops, XNewPlayerAtSigterm,
                         testing::Values(stRunCase{"FullScreen1024x768", &kDesktops[1], false, 0}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// The desktop ends the game (SIGTERM) while its saves fail: the last save, at
// the shut-down, fails too, and that is said on stderr, not in a box, and
// the game ends within seconds. Its box waited for a click at a logout, and
// where the X server then went, for good.
class XCannotSaveAtSigterm : public XErrorBox {};

TEST_P(XCannotSaveAtSigterm, SaysSoOnStderrAndEnds) {
    ASSERT_NO_FATAL_FAILURE(BreakTheDataFolder());
    kill(m_engine->Pid(), SIGTERM);
    const auto told = Clock::now();
    EXPECT_EQ(m_engine->Ended(kEndsWithin), 0) << m_engine->Output();
    EXPECT_LT(Clock::now() - told, kEndsWithin) << m_engine->Output();
    EXPECT_NE(m_engine->Output().find("Error box (the game is ending): " + std::string(kCaption) +
                                      " Error: The game cannot save your progress as it ends: Not a directory"),
              std::string::npos)
        << m_engine->Output();
    ExpectNoSanitizerReport(m_engine->Output());
    ASSERT_NO_FATAL_FAILURE(MendTheDataFolder());
    EXPECT_TRUE(DataFolderFree());
}

INSTANTIATE_TEST_SUITE_P(Desktops, XCannotSaveAtSigterm,
                         testing::Values(stRunCase{"FullScreen1024x768", &kDesktops[1], false, 0}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// The desktop ends the game (SIGTERM, as at a logout) while the box is up:
// the box goes and the game quits as it does at SIGTERM otherwise, through
// its shut-down, which saves; it waited for a click on the box.
class XErrorBoxEnd : public XErrorBox {};

TEST_P(XErrorBoxEnd, SigtermWithTheBoxUpEndsTheGameCleanly) {
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_NO_FATAL_FAILURE(BringUpTheBox(x, y, width, height));
    ASSERT_NO_FATAL_FAILURE(MendTheDataFolder());
    kill(m_engine->Pid(), SIGTERM);
    EXPECT_EQ(m_engine->Ended(), 0) << m_engine->Output();
    EXPECT_NE(m_engine->Output().find("Error box (closed as the game was told to end)"), std::string::npos)
        << m_engine->Output();
    std::string box;
    EXPECT_FALSE(FindErrorBox(box, x, y, width, height)) << "the box stays on the screen";
    ExpectNoSanitizerReport(m_engine->Output());
    ExpectSavedLocation("study");
}

INSTANTIATE_TEST_SUITE_P(Desktops, XErrorBoxEnd,
                         testing::Values(stRunCase{"FullScreen1366x768", &kDesktops[3], false, 0}),
                         [](const testing::TestParamInfo<stRunCase>& info) { return std::string(info.param.name); });

// --- A window manager ---

// openbox on the display, ready once it says it manages the screen.
class cWindowManager {
public:
    cWindowManager(const std::string& display, const std::string& log) {
        hoe_test::stSpawn spawn;
        spawn.args = {"openbox"};
        spawn.environment = hoe_test::EnvironmentWith({{"DISPLAY", display}});
        spawn.output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_pid = hoe_test::Spawn(spawn, &m_error);
        close(spawn.output);
        ::Display* x = m_pid > 0 ? XOpenDisplay(display.c_str()) : nullptr;
        if (!x) return;
        const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        for (const auto end = Clock::now() + kPatience; !m_ready && Clock::now() < end; poll(nullptr, 0, 50)) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            m_ready = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                         &after, &data) == Success &&
                      count == 1;
            if (data) XFree(data);
        }
        XCloseDisplay(x);
        if (!m_ready) m_error = "openbox did not start: " + hoe_test::ReadFile(log);
    }
    ~cWindowManager() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        hoe_test::WaitExit(m_pid);
    }
    cWindowManager(const cWindowManager&) = delete;
    cWindowManager& operator=(const cWindowManager&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Error() const { return m_error; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
    std::string m_error;
};

// A window on the screen with the frame round it, as left, top, right and
// bottom edges.
struct stFramed {
    int left = 0, top = 0, right = 0, bottom = 0;  // the window
    int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
};

// The engine's window and the frame the window manager says it put round it.
testing::AssertionResult FramedWindow(const std::string& display, pid_t engine, stFramed& framed) {
    std::string found;
    if (!XDoTool(display, {"search", "--pid", std::to_string(engine)}, &found))
        return testing::AssertionFailure() << "no window of the engine";
    const ::Window window = std::stoul(found.substr(0, found.find('\n')));
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x) return testing::AssertionFailure() << "no display " << display;
    XWindowAttributes attributes{};
    int wx = 0, wy = 0;
    ::Window child = 0;
    const bool placed = XGetWindowAttributes(x, window, &attributes) &&
                        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &wx, &wy, &child);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool sides = XGetWindowProperty(x, window, XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                                          XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
                       count == 4;
    if (sides) {
        const auto* side = reinterpret_cast<const long*>(data);
        framed.frameLeft = int(side[0]);
        framed.frameRight = int(side[1]);
        framed.frameTop = int(side[2]);
        framed.frameBottom = int(side[3]);
    }
    if (data) XFree(data);
    XCloseDisplay(x);
    if (!placed) return testing::AssertionFailure() << "the window " << window << " is gone";
    framed.left = wx;
    framed.top = wy;
    framed.right = wx + attributes.width;
    framed.bottom = wy + attributes.height;
    return testing::AssertionSuccess();
}

// "Play in a window" on a 1366 x 768 desktop with a window manager, whose
// frame puts a title bar over a window: the window with its frame lies on
// the screen when the game starts in it, and again back from full screen.
// With smaller sizes listed, as a laptop's screen lists them, it is the
// nearest of the game's shape that fits; with none, full screen stays. The
// frame is known to the window manager alone, and it tells it once it has
// shown a window: the game sized its window before that, and in full screen,
// on a frame of nothing, and took the whole desktop; the title bar or the
// window's bottom 20 pixels (the inventory bar's edge) were off the screen.
struct stFrameCase {
    const char* name;
    const char* modes;  // the desktop's sizes
    int width, height;  // the window; 0: full screen stays
};

void PrintTo(const stFrameCase& c, std::ostream* out) {
    *out << c.name;
}

class XWindowManager : public testing::TestWithParam<stFrameCase> {
protected:
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    const std::string m_folder = hoe_test::MakeTempDir("hoe-x11-wm-");
};

TEST_P(XWindowManager, TheWindowWithItsFrameFitsTheScreen) {
    const stFrameCase& c = GetParam();
    const cXServer x(1366, 768, m_folder + "/xvfb.log");
    ASSERT_FALSE(x.Display().empty()) << x.Error();
    const cWindowManager manager(x.Display(), m_folder + "/openbox.log");
    ASSERT_TRUE(manager.Ready()) << manager.Error() << " (tools/install-deps installs openbox)";
    WithDemoDatabase([] {
        cProfileStore store;
        store.Load();
        ASSERT_TRUE(store.CreateUser("tester"));
        store.SetFullscreenMode(false);
        store.Save();
    });
    cEngine engine(x.Display(), m_folder, true, "", {{"PG50_DISPLAY_MODES", c.modes}});
    ASSERT_TRUE(engine.WaitFor("Location main_menu shown"));
    const auto expectFits = [&] {
        stFramed w;
        ASSERT_TRUE(FramedWindow(x.Display(), engine.Pid(), w));
        EXPECT_EQ(w.right - w.left, c.width);
        EXPECT_EQ(w.bottom - w.top, c.height);
        EXPECT_GT(w.frameTop, 0) << "no title bar";
        EXPECT_GE(w.left - w.frameLeft, 0);
        EXPECT_GE(w.top - w.frameTop, 0) << "the title bar is off the screen";
        EXPECT_LE(w.right + w.frameRight, 1366);
        EXPECT_LE(w.bottom + w.frameBottom, 768) << "the window's bottom is off the screen";
    };
    const auto altEnter = [&](const char* answer) {
        const size_t before = engine.Count(answer);
        ASSERT_TRUE(XDoTool(x.Display(), {"key", "alt+Return"}));
        ASSERT_TRUE(engine.WaitFor(answer, before + 1));
    };
    if (c.width == 0) {
        stFramed w;
        ASSERT_TRUE(FramedWindow(x.Display(), engine.Pid(), w));
        EXPECT_EQ(w.right - w.left, 1366);
        EXPECT_EQ(w.bottom - w.top, 768);
        ASSERT_NO_FATAL_FAILURE(altEnter("Full screen stays"));
    } else {
        ASSERT_NO_FATAL_FAILURE(expectFits());
        ASSERT_NO_FATAL_FAILURE(altEnter("Display mode 1366x768 set!"));
        ASSERT_NO_FATAL_FAILURE(altEnter("Display mode "));
        // The window manager frames it again as it comes back.
        for (const auto end = Clock::now() + kPatience; Clock::now() < end; poll(nullptr, 0, 50)) {
            stFramed w;
            if (FramedWindow(x.Display(), engine.Pid(), w) && w.frameTop > 0 && w.right - w.left == c.width) break;
        }
        ASSERT_NO_FATAL_FAILURE(expectFits());
    }
    EXPECT_EQ(engine.Quit(), 0) << engine.Output();
    ExpectNoSanitizerReport(engine.Output());
}

INSTANTIATE_TEST_SUITE_P(Desktops, XWindowManager,
                         testing::Values(stFrameCase{"SmallerSizesListed",
                                                     "1366x768,1360x768,1280x720,1024x768,800x600", 800, 600},
                                         stFrameCase{"TheDesktopsSizeAlone", "1366x768", 0, 0}),
                         [](const testing::TestParamInfo<stFrameCase>& info) { return std::string(info.param.name); });

}  // namespace
