// Desktop cursors on the window's pointer: made into SDL colour cursors on
// first use, animated by the clock, and the guard on hiding the pointer.
#include "desktop/cursor.h"

#include <SDL.h>

#include <algorithm>

#include "desktop/cursor_native.h"
#include "desktop/desktop.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/run_state.h"

namespace PG50::desktop {

using detail::RunState;

namespace {

// The step an animated cursor has reached after elapsed milliseconds.
size_t StepAt(const TCursor& cursor, uint32_t elapsed) {
    // Steps of 100, 50 and 200 ms make a loop of 350. After 480 ms, t is 130; taking off the first
    // 100 leaves 30, which is below 50, so step 1 is reached. A step of zero length is never
    // chosen.
    const auto& steps = cursor.GetSteps();
    uint64_t total = 0;
    for (const TCursor::stStep& step : steps) total += step.durationMs;
    // Covers a cursor without steps too, and keeps the remainder below from dividing by zero.
    if (total == 0) return 0;
    uint64_t t = elapsed % total;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (t < steps[i].durationMs) return i;
        t -= steps[i].durationMs;
    }
    return 0;
}

int FrameOfStep(const TCursor& cursor, size_t step) {
    if (cursor.GetSteps().empty()) return 0;
    return int(cursor.GetSteps()[step].frame);
}

}  // namespace

TCursorRef TCursor::Create(uint32_t width, uint32_t height, const TPoint& hotspot, std::vector<uint32_t> pixels) {
    // The pixel count is compared in size_t, and the sides are limited before that.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || pixels.size() != size_t(width) * height)
        return TCursorRef();
    TCursorRef cursor(new TCursor());
    stFrame frame;
    frame.width = width;
    frame.height = height;
    // The hotspot is kept inside the picture: x = 40 on a cursor 32 wide becomes 31.
    frame.hotspot = TPoint(std::clamp<int32_t>(hotspot.x, 0, int32_t(width) - 1),
                           std::clamp<int32_t>(hotspot.y, 0, int32_t(height) - 1));
    frame.pixels = std::move(pixels);
    cursor->m_frames.push_back(std::move(frame));
    // Both lists run parallel to m_frames; NativeCursor checks an index against the frames only
    // and then uses it in all three.
    cursor->m_native.assign(1, nullptr);
    cursor->m_nativeTried.assign(1, false);
    return cursor;
}

TCursor::~TCursor() {
    // SDL puts its default cursor back when the one it shows is freed.
    if (!IsVideoUsable()) return;
    for (SDL_Cursor* native : m_native)
        if (native) SDL_FreeCursor(native);
}

SDL_Cursor* NativeCursor(const TCursor& cursor, size_t frame) {
    if (frame >= cursor.m_frames.size() || !IsVideoUsable()) return nullptr;
    if (cursor.m_nativeTried[frame]) return cursor.m_native[frame];
    // Marked before the attempt, so a frame that fails is not tried again on each use and simply
    // stays null.
    cursor.m_nativeTried[frame] = true;
    const TCursor::stFrame& f = cursor.m_frames[frame];
    // The surface borrows the frame's pixels without copying them, and SDL takes a non-const
    // pointer, hence the cast. It can be freed as soon as the cursor is made.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(f.pixels.data()), int(f.width), int(f.height), 32,
                                           int(f.width * 4), SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        cursor.m_native[frame] = SDL_CreateColorCursor(surface, f.hotspot.x, f.hotspot.y);
        SDL_FreeSurface(surface);
    }
    if (!cursor.m_native[frame]) {
        static bool said = false;
        if (!said) pfWriteDbg("desktop: cursors cannot be shown here: %s", SDL_GetError());
        said = true;
        SDL_ClearError();
    }
    return cursor.m_native[frame];
}

void SetCursor(const TCursorRef& cursor) {
    // A null cursor means no pointer, which the guard may refuse; the previous cursor then stays.
    if (!cursor && IsHideRefused()) return;
    detail::stRunState& s = RunState();
    // Setting the cursor already shown (the engine does on every move) keeps
    // its animation going.
    const bool again = s.desktopCursorCurrent && cursor && s.desktopCursor == cursor;
    s.desktopCursorCurrent = true;
    s.desktopCursor = cursor;
    if (!again) {
        // The animation of a new cursor starts from its first step at this moment.
        s.desktopCursorSince = TPlatform::GetTime();
        s.desktopCursorFrame = cursor ? FrameOfStep(*cursor, 0) : -1;
    }
    detail::ApplyCursor();
}

TCursorRef GetCursor() {
    const detail::stRunState& s = RunState();
    return s.desktopCursorCurrent ? s.desktopCursor : TCursorRef();
}

int GetCursorFrame() {
    return GetCursor() ? RunState().desktopCursorFrame : -1;
}

void ShowCursor(bool show) {
    TPlatform::ShowCursor(show);
}

bool IsPointerShown() {
    return detail::IsPointerVisible();
}

// The step is worked out from the start time on each call, so late or missed calls do not make the
// animation drift.
void AnimateCursor() {
    detail::stRunState& s = RunState();
    if (!s.desktopCursorCurrent || !s.desktopCursor || !s.desktopCursor->IsAnimated()) return;
    const uint32_t elapsed = TPlatform::ElapsedMs(s.desktopCursorSince, TPlatform::GetTime());
    const int frame = FrameOfStep(*s.desktopCursor, StepAt(*s.desktopCursor, elapsed));
    if (frame == s.desktopCursorFrame) return;
    // Recorded before the video check, so GetCursorFrame follows the animation even where nothing
    // can be shown.
    s.desktopCursorFrame = frame;
    if (!IsVideoUsable()) return;
    if (SDL_Cursor* native = NativeCursor(*s.desktopCursor, size_t(frame))) SDL_SetCursor(native);
}

// Only the pointer is kept, so the guard has to be cleared before it is destroyed.
void SetCursorGuard(const TCursorGuard* guard) {
    RunState().cursorGuard = guard;
}

void ClearCursorGuard(const TCursorGuard* guard) {
    // Only the guard that is still installed is removed; an older one clearing itself late leaves
    // its successor in place.
    if (RunState().cursorGuard == guard) RunState().cursorGuard = nullptr;
}

bool IsHideRefused() {
    const TCursorGuard* guard = RunState().cursorGuard;
    return guard && guard->KeepsPointer();
}

}  // namespace PG50::desktop
