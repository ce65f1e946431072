// The desktop's pointer images: cursors read from Windows cursor files (".cur"
// and animated ".ani"), set on the game window's pointer, shown and hidden,
// and the guard that keeps other code from hiding the game's own pointer.
//
// The window has one pointer. TPlatform::SetCursor (the framework's cursor)
// and SetCursor below both set its image, and the last call wins; TPlatform::
// ShowCursor and ShowCursor below both set its one shown flag. While a guard is
// set and answers true, requests that would hide the pointer (a show flag of
// false, or SetCursor with no cursor) are refused.
//
// Cursors are plain pixel data and load without a display. Putting one on
// screen needs a video driver that can make colour cursors; where none can be
// made (the offscreen driver) the request is still recorded, so the pointer's
// state reads back the same, and one debug line says that nothing shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "pg50/math.h"

struct SDL_Cursor;

namespace PG50::desktop {

class TCursor;
typedef boost::shared_ptr<TCursor> TCursorRef;

class TCursor {
public:
    // One picture of a cursor: 32-bit pixels, 0xAARRGGBB with straight alpha,
    // rows top first, and the point of the picture that sits on the pointer.
    struct stFrame {
        uint32_t width = 0;
        uint32_t height = 0;
        TPoint hotspot;
        std::vector<uint32_t> pixels;
    };
    // One step of an animated cursor: the frame shown and for how long.
    struct stStep {
        uint32_t frame = 0;
        uint32_t durationMs = 0;
    };

    // The largest side of a cursor picture.
    static constexpr uint32_t kMaxSide = 256;

    // Reads a cursor file: ".cur" (or ".ico") with one or more pictures, of
    // which the largest is taken, or an animated ".ani". Names resolve as
    // TFile resolves them. Null, with a debug line, when the file is missing
    // or not a cursor this reader understands.
    static TCursorRef Load(const std::string& name);
    // The same from bytes in memory; name only labels the debug line.
    static TCursorRef FromMemory(const std::string& bytes, const std::string& name);
    // A still cursor of one picture. Null when a side is 0 or above kMaxSide,
    // or the pixels do not fill it.
    static TCursorRef Create(uint32_t width, uint32_t height, const TPoint& hotspot, std::vector<uint32_t> pixels);

    ~TCursor();
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;

    // At least one frame; the first is the still picture.
    const std::vector<stFrame>& GetFrames() const { return m_frames; }
    // The animation, in order; empty for a still cursor. Every step names an
    // existing frame and lasts at least 1 ms.
    const std::vector<stStep>& GetSteps() const { return m_steps; }
    bool IsAnimated() const { return m_steps.size() > 1; }

private:
    friend SDL_Cursor* NativeCursor(const TCursor& cursor, size_t frame);

    TCursor() = default;

    std::vector<stFrame> m_frames;
    std::vector<stStep> m_steps;
    // Made on first use, one per frame; null where the driver made none.
    mutable std::vector<SDL_Cursor*> m_native;
    mutable std::vector<bool> m_nativeTried;
};

// Sets the window pointer's image; an animated cursor runs its steps from now
// on (AnimateCursor). Null clears the image, which hides the pointer until a
// cursor is set again; refused while the guard keeps the pointer.
void SetCursor(const TCursorRef& cursor);
// The cursor last set here, while it is the pointer's image (null after
// TPlatform::SetCursor took over, or when cleared).
TCursorRef GetCursor();
// The frame of GetCursor() now on the pointer; -1 without one.
int GetCursorFrame();
// Shows or hides the pointer (the same flag as TPlatform::ShowCursor). A hide
// is refused while the guard keeps the pointer.
void ShowCursor(bool show);
// Whether the pointer is shown: the shown flag, and an image that is not
// cleared.
bool IsPointerShown();
// Moves an animated cursor to the step the clock (TPlatform::GetTime) has
// reached. The run loop calls it once a frame.
void AnimateCursor();

// Decides whether requests to hide the pointer are refused. The game's own
// pointer installs one while it exists.
class TCursorGuard {
public:
    virtual ~TCursorGuard() = default;
    // True while the pointer must stay shown.
    virtual bool KeepsPointer() const = 0;
};
// One guard at a time; a later one replaces it. ClearCursorGuard removes it
// only when it is still the one set.
void SetCursorGuard(const TCursorGuard* guard);
void ClearCursorGuard(const TCursorGuard* guard);
// Whether the guard, if any, refuses a hide now.
bool IsHideRefused();

}  // namespace PG50::desktop
