// What the desktop tells and does for the engine: its size and work area, the
// window frame, the screen saver, the error box, the sound outputs, the
// accessibility keys, the browser opener, the documents folder and the
// wallpaper.
//
// Tests set the desktop through the environment (see docs/DECISIONS.md):
// PG50_DESKTOP_SIZE, PG50_WORK_AREA, PG50_DISPLAY_MODES and PG50_WINDOW_FRAME
// replace what the window system reports.
#pragma once

#include <string>
#include <vector>

#include "pg50/math.h"
#include "pg50/platform.h"

struct SDL_Window;

namespace PG50::desktop {

// The primary screen's size, in the units of window sizes (pixels, but for a
// scaled high-DPI desktop). 1024 x 768 when no video driver runs.
TPoint GetDesktopSize();
// The part of the primary screen that windows may use (without panels and
// task bars), as left, top, right, bottom. The whole screen when unknown.
TRect GetWorkArea();
// The primary screen's display modes (what TPlatform::GetDisplayModes answers).
std::vector<TDisplayMode> GetDisplayModes();

// The decoration the window manager puts around the game window, in pixels:
// the side frame's width, the bottom frame's height and the title bar's
// height. While the window has none (not shown yet, or in full screen), the
// frame the window manager says it gives a window (asked once per display).
// All 0 while there is no window, no window manager frames windows or the
// window system cannot tell (the offscreen driver). PG50_WINDOW_FRAME
// (LEFT,RIGHT,TOP,BOTTOM, as _NET_FRAME_EXTENTS has them) replaces it.
struct stFrameMetrics {
    int frameWidth = 0;
    int frameHeight = 0;
    int captionHeight = 0;
};
stFrameMetrics GetWindowFrameMetrics();

// The screen saver, as the run found it and as the engine sets it.
bool IsScreenSaverActive();
void SetScreenSaverActive(bool active);

// A modal error box with the caption and text, over the middle of the game's
// window; returns when the player closed it, or when the game is told to end
// (SIGTERM, SIGINT) while it is up: the signal then has its usual effect and
// no later box of the run is shown. Where no display can show it, the text
// goes to stderr and the debug output. In test mode it is recorded
// (GetRecordedErrorBoxes) and not shown.
void ShowErrorBox(const std::string& caption, const std::string& text);
// The text as the box shows it: lines of at most `columns` characters, broken
// between words (a word longer than a line, such as a path, after a '/' where
// it has one), its own line breaks kept and no character split.
std::string WrapErrorText(const std::string& text, size_t columns);

// --- One copy of the game per data folder ---

// The lock file in the per-user data folder ("user:"), which the previous
// release locked alone.
inline constexpr const char* kDataFolderLockName = "running.lock";
// Takes advisory locks (flock) for the rest of the process on the data folder
// itself and on the lock file in it; true at once when this process holds
// them already. False only when another process holds either: another copy of
// the game runs on the same data folder (a copy of the previous release locks
// the file alone). The kernel lets go of the locks however the process ends
// (killed too), so a lock file left behind never keeps a start out; programs
// the process starts do not inherit them. The folder's lock holds where the
// file cannot be made (a read-only folder, a folder in the file's place), and
// the lock file counts only as a regular file: a link there is not followed,
// and the start never waits on a FIFO. Where neither can be had (no folder, a
// file system without locks) the folder counts as free, with a debug line.
// Whenever the game makes the folder again later (it was removed while the
// game ran, or could not be made at the start), both are taken there at once,
// as at the start. From then on a save writes the saved games only into the
// folder the locks stand on (TPrefsDB::SetWriteCheck): a folder made again by
// another copy is taken where it is free and holds no saved games, and a save
// is refused where the other copy holds it or its saved games stand there.
bool LockDataFolder();

// --- The display's connection ---

// Watches the connection to the X server the window is on: when it breaks,
// IsDisplayLost answers true from then on, where Xlib's own handling would
// end the process at once on whichever thread met it. False (nothing
// watched) for a window on another video driver, or an Xlib that cannot be
// told (before 1.7). Each call starts with the display not lost. The broken
// connection handler it sets is the process's: another connection of the
// game ends the process at once (after the saves on their way, _exit(1)),
// and so does a forked copy's (_exit(1), nothing else).
bool WatchDisplayConnection(SDL_Window* window);
// From now on a broken connection ends the process at once with the code,
// after before() (when given), on whichever thread met it. For the clean-up
// after the game's shut-down: SDL waits there for the server's answer to the
// window going (its unmap), which never comes once the server is gone, and
// the call would turn for ever.
void EndProcessOnDisplayLoss(int code, void (*before)());
bool IsDisplayLost();
// The display is lost from now on, as noticed outside Xlib (the server's
// socket hung up); the run's end is then due.
void MarkDisplayLost();
// The socket of the connection WatchDisplayConnection watches; -1 for none.
int GetWatchedConnection();
// Sets the process's handler of broken X connections (as WatchDisplayConnection
// does) before a forked copy of the game may open one of its own: the copy
// then ends with _exit when its server goes, never through the game's exit
// handlers. False where Xlib cannot be told.
bool GuardCopiesOnDisplayLoss();
// From before SDL opens its display on, the X server's end never ends the
// process through Xlib's defaults or a crash: the handlers above are set (a
// broken connection other than the watched window's ends the process at once,
// saying the display is gone), X errors are told on stderr (the first few) and
// passed over where Xlib's default ended the process on whichever thread met
// one, and a crash (SIGSEGV, SIGBUS) met while the server has hung up on a
// connection of the platform's own, opened here, ends the process the same
// way (the GL library reads through the answers a broken connection never
// gave). Called again once SDL's video runs: SDL puts a handler of X errors
// of its own over ours as it opens its display, ending in Xlib's default.
// False where Xlib cannot be told.
bool GuardDisplayFromStart();
// The display is lost, or the X server has hung up on the connection
// GuardDisplayFromStart opened (waiting a second for that at most): a
// window or GL context that could not be made had no display to be made on.
bool IsServerGone();
// SDL's video runs and its display is not lost. Xlib cannot be used again
// once it has told of a broken connection (the thread that met it may leave
// the display locked, and the next call waits for ever), so every call that
// reaches the window system asks this first.
bool IsVideoUsable();

// Sound outputs: the audio devices plus the no-sound output, which always
// exists, so the answer is at least 1.
int GetSoundOutputCount();

// Sticky, toggle and filter keys: saved at start-up, switched off while the
// game has the focus and restored at the end. Linux desktops have no such
// shortcuts that a game could trip over, so these do nothing.
void SaveAccessibilityKeys();
void SwitchOffAccessibilityKeys();
void RestoreAccessibilityKeys();

// Hands the address to the desktop's opener (xdg-open, or PG50_URL_OPENER) as
// its one argument, started directly, without a shell. In test mode the
// address is recorded and nothing starts. False when the opener could not be
// started.
bool OpenUrl(const std::string& url);
// Collects openers that have finished; with wait, waits for all of them.
// The run loop calls it once a frame.
void ReapOpeners(bool wait);

// --- Files the player takes home (wallpapers, music) ---

// The user's documents folder: XDG_DOCUMENTS_DIR of the user-dirs.dirs file
// in $XDG_CONFIG_HOME (else, or where it is not an absolute path, ~/.config),
// else $HOME/Documents. No trailing '/'. Created when missing; empty when
// there is no home to put it in.
std::string GetDocumentsFolder();
// The game's own folder in the documents folder: the kGameName setting with
// its path separators replaced, as for "user:". Not created here.
std::string GetDocumentsGameFolder();
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateFolder(const std::string& path);
// Copies the file byte for byte, replacing the destination. The source goes
// through TFile::ResolvePath (any case, "user:", inside the game), the
// destination, which the engine chose, through TFile::ResolveOwnPath. False, with the destination left
// as it was, when the source cannot be read or the copy cannot be written.
bool CopyFileOver(const std::string& source, const std::string& destination);
// Removes the file; false when there was none or it cannot go.
bool DeleteFileAt(const std::string& path);

// Points the desktop's wallpaper at the picture. The setter (PG50_WALLPAPER_
// SETTER with the path as its one argument, else gsettings with GNOME's
// picture-uri) is started without a shell and waited for; false when it
// cannot start or exits with an error. In test mode the path is recorded and
// nothing starts. The desktop is told of the change by the setter itself.
bool SetWallpaper(const std::string& path);

// The local date: PG50_DATE (YYYY-MM-DD) when set and valid, else the clock.
struct stDate {
    int year = 1970;
    int month = 1;  // 1 .. 12
    int day = 1;    // 1 .. 31
};
stDate GetLocalDate();

// Test-mode records, oldest first.
struct stErrorBox {
    std::string caption;
    std::string text;
};
const std::vector<stErrorBox>& GetRecordedErrorBoxes();
const std::vector<std::string>& GetRecordedUrls();
const std::vector<std::string>& GetRecordedWallpapers();
void ClearRecords();

}  // namespace PG50::desktop
