// TPlatform: the framework's process-wide services: settings, the clock, the
// string table, the window's display mode and focus, the end of the run, the
// system cursor, the browser and the texture-refresh listeners. The window
// exists while FrameworkRun runs (pg50/framework.h); the calls below that need
// it remember their request until then, or answer as stated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "pg50/math.h"
#include "pg50/str.h"

namespace PG50 {

class TStringTable;
class TTask;
class TTexture;

// A display mode: size in pixels and colour depth in bits per pixel.
struct TDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bpp = 32;
    bool operator==(const TDisplayMode&) const = default;
};

// The display modes of the desktop, walked in order with GetNext.
class TDisplayModeList {
public:
    TDisplayModeList() = default;
    explicit TDisplayModeList(std::vector<TDisplayMode> modes) : m_modes(std::move(modes)) {}

    // The next mode into mode; false (mode unchanged) after the last.
    bool GetNext(TDisplayMode& mode);
    void Rewind() { m_next = 0; }
    size_t GetCount() const { return m_modes.size(); }

private:
    std::vector<TDisplayMode> m_modes;
    size_t m_next = 0;
};

class TPlatform {
public:
    // Named settings. Values are text; numbers and flags are written as "1".
    enum EConfigKey {
        kGameName,
        kPublisherName,
        kEncryptionKey,
        kInstallKey,
        kAlwaysAllowWindowed,
        kVsyncWindowedMode,
        kGameVersion,
        kWindowTitle,
        kConfigKeyCount
    };

    static void SetConfig(EConfigKey key, const std::string& value);
    // The value set for the key, or def when it was never set.
    static std::string GetConfig(EConfigKey key, const std::string& def = std::string());
    static bool HasConfig(EConfigKey key);

    // Milliseconds on an unsigned 32-bit clock: it wraps after about 49 days,
    // so elapsed times are computed as unsigned differences.
    static uint32_t GetTime();
    static uint32_t ElapsedMs(uint32_t from, uint32_t to) { return to - from; }

    // Test clock: while enabled, GetTime answers a value tests set and advance.
    static void UseTestClock(bool enabled, uint32_t start = 0);
    static bool IsTestClock();
    static void AdvanceTestClock(uint32_t ms);

    // The string table read from "assets/strings.xml" on first use.
    static TStringTable* GetStringTable();

    // Test mode (environment PG50_TEST_MODE=1): side effects outside the
    // process, such as opening a browser or an error box, are recorded only,
    // and the play screen and the main menu write their clicks (the play
    // screen also its flags) to the debug output.
    static bool IsTestMode();
    // Automatic play for the run (environment PG50_AUTOPLAY=1).
    static bool IsAutoplayRun();
    // The location a test run starts in (environment PG50_START_LOCATION),
    // empty when none is asked for. The main menu moves there once, and the
    // play screen then writes its clicks and flags as in test mode.
    static std::string GetTestStartLocation();

    // --- Window and display ----------------------------------------------

    // Whether the window has the input focus. True until the window system
    // says otherwise (a headless run stays in the foreground).
    static bool IsForeground();
    static bool IsFullscreen();
    // The display mode in effect, as it was asked for: the window's size (the
    // desktop's in full screen) and whether it is full screen. Before the
    // window exists, the mode it will open with. What the window really shows
    // is GetDrawableSize.
    static void GetDisplay(uint32_t& width, uint32_t& height, bool& fullscreen);
    // The size in pixels of the picture the window shows, as the window system
    // last reported it: it changes when a size event arrives, also one the
    // game did not ask for, and is larger than the window's size on a
    // high-DPI screen. Before the window exists, and on a driver without a
    // screen, the display mode's size. Pointer positions in events are in
    // these pixels.
    static void GetDrawableSize(uint32_t& width, uint32_t& height);
    // Sets the display mode. In a window: the window's inner size, centred on
    // the screen. In full screen the window covers its screen at the
    // desktop's own mode (the screen's video mode never changes), whatever the
    // size asked for. resizable lets the player resize the window; antialias
    // is accepted and not used. Before the window exists the mode is kept for
    // it. False when the window system refuses the mode; the mode in effect
    // is then unchanged.
    static bool SetDisplay(uint32_t width, uint32_t height, bool fullscreen, bool resizable, int antialias);
    // The modes of the primary screen, without repeats (refresh rates are not
    // told apart), in the window system's order.
    static TDisplayModeList GetDisplayModes();

    // --- The run ---------------------------------------------------------

    // Waits ms milliseconds. Under the test clock the clock moves on instead.
    static void Sleep(uint32_t ms);
    // Ends the run: the run loop stops after the callback that called it
    // returns, calls the shut-down callback, and FrameworkRun returns code. A
    // later call replaces the code. Outside FrameworkRun it does nothing.
    static void Exit(int code);
    static bool IsExitRequested();

    // Opens the address in the desktop's browser. The address reaches the
    // desktop's opener as one argument, never through a shell. In test mode
    // it is recorded (desktop::GetRecordedUrls) and nothing starts. False when
    // the address is empty or the opener could not be started.
    static bool OpenBrowser(const str& url);

    // --- System cursor ---------------------------------------------------

    // Shows or hides the system pointer over the window.
    static void ShowCursor(bool show);
    static bool IsCursorShown();
    // The system pointer's image: the texture with its hotspot; an empty
    // texture (or one that did not load) gives the desktop's arrow.
    static void SetCursor(const boost::shared_ptr<TTexture>& texture, const TPoint& hotspot);

    // --- Texture-refresh listeners ---------------------------------------

    // Listeners are not owned; adopting one twice keeps it once. A listener
    // must be orphaned before it is destroyed.
    static void AdoptTextureRefreshListener(TTask* listener);
    static void OrphanTextureRefreshListener(TTask* listener);
    // Tells every adopted listener, once each, that textures were refreshed.
    // A listener orphaned during the round is not called after that; one
    // adopted during the round waits for the next. The device never loses its
    // textures under OpenGL, so only tests and the input script call this.
    static void RefreshTextures();

    // Forgets settings, the string table, the requested display mode, the
    // listeners, the test-mode records and the preferences' write fault and
    // failed saves not yet told; for tests.
    static void ResetForTests();
};

}  // namespace PG50
