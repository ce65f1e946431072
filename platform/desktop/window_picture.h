// The game's window keeps its picture while the game waits on the error box.
// Internal to platform/desktop.
#pragma once

struct SDL_Window;

namespace PG50::desktop {

// While the box is up nobody draws the game's window, and a window system
// without a compositor shows on it whatever was last drawn there: SDL puts
// the box up in one place and it is then moved over the middle of the game,
// which left a picture of the box behind on the game's window. For its life
// this makes the frame on the screen (the renderer's last) the window's
// background, which the X server paints wherever the window is uncovered,
// and then gives the window back its background of none. Off X11, or when
// the frame is not of the window's size, it does nothing.
class cHeldWindowPicture {
public:
    explicit cHeldWindowPicture(SDL_Window* window);
    ~cHeldWindowPicture();
    cHeldWindowPicture(const cHeldWindowPicture&) = delete;
    cHeldWindowPicture& operator=(const cHeldWindowPicture&) = delete;

private:
    bool m_held = false;
    char m_display[256] = {};
    unsigned long m_window = 0;
};

}  // namespace PG50::desktop
