// The OpenGL context the GL device draws with, on an SDL window.
//
// The GL library is loaded once per process and never unloaded: unloading
// Mesa's driver leaves allocations behind that leak checking cannot tell from
// ours. SDL's video subsystem is started for it and never shut down either.
#pragma once

#include <cstddef>
#include <memory>

struct SDL_Window;

namespace PG50::gl {

// Starts SDL video, loads the GL library (once) and sets the attributes of an
// OpenGL 3.3 core context with 8-bit RGBA. The run loop calls this before it
// creates its window with SDL_WINDOW_OPENGL. False when GL is unavailable.
// Before the library loads, it sets the software rasterizer's thread count
// (see RasterizerThreads) unless the environment already does. `deviceThread`:
// the GL calls will be made from a device thread of their own (the run loop's
// TThreadedDevice), not from the thread that updates the game. Only the first
// call decides. `videoStarted`, when given, is called once SDL's video runs,
// before the library loads.
bool PrepareGL(bool deviceThread = false, void (*videoStarted)() = nullptr);

// The software rasterizer (Mesa's llvmpipe) hands every batch of draws to all
// its threads, one per processor by default: each wakes, takes what tiles are
// left, and waits at the batch's end for the others. The engine's frames
// mostly redraw a few rectangles, so on many processors that waking and
// waiting costs more than the drawing itself. The count to use: at most
// kRasterizerThreads, and no more than the processors the process may run on
// (1 when that is unknown).
// With a device thread of its own, the driver's work is already off the
// game's thread, and the device's thread rasterizes alone (0). A helper of the
// driver's own would also damage the heap now and then: Mesa's llvmpipe (22.3,
// Debian 12's) lets the drawing thread take a finished batch back, and free
// its fence, as soon as the fence's count reads complete, while the helper
// that completed it is still inside the fence's lock; the helper's wake-up and
// unlock then write into the freed block, which any thread may hold by then.
constexpr int kRasterizerThreads = 2;
int RasterizerThreads(int processors, bool deviceThread = false);
// Sets LP_NUM_THREADS to RasterizerThreads of the processors the process may
// run on, unless it is set already.
void LimitRasterizerThreads(bool deviceThread = false);

// Hands the heap's free pages back to the system after textures let go of a
// lot. The heap is kept between frames (see PrepareGL), so what a left
// location freed would otherwise stay resident for the rest of the run.
class THeapReturn {
public:
    // About one left location's pictures; a trim walks the heap (a few ms).
    static constexpr size_t kWorthReturning = 4u * 1024 * 1024;

    // Looks at the heap's bytes in use every kFramesBetweenLooks frames
    // through heapInUse (none: textures alone count).
    explicit THeapReturn(size_t (*heapInUse)() = nullptr) : m_heapInUse(heapInUse) {}

    // Between frames, with the bytes of texture memory let go in the frame
    // that ended. Once they add up to kWorthReturning, the first frame that
    // lets nothing more go hands the pages back (the driver frees a deleted
    // texture's storage only when the frames drawing with it are done). So
    // does such a frame once the heap in use fell by kWorthReturning from its
    // height since the last return, at most once in kFramesBetweenDrops
    // frames: other memory let go (a scene's objects, a played cutscene)
    // stays resident just the same, but memory taken and let go over and
    // over is not handed back and faulted in again each time. True when it
    // did.
    bool AfterFrame(size_t releasedBytes);
    // From now on a return that falls due waits for the next AtSceneChange
    // (AfterFrame then answers false): handing pages back costs the frames
    // after it the faults of taking them again, the driver's memory for each
    // frame's draws included, which a frame that changes the scene may take.
    void WaitForSceneChanges() { m_waitForScene = true; }
    // Between a frame's update that changed the scene and its drawing: hands
    // the pages back when a return is due, then takes kWarmBytes of the
    // heap's free memory back in at once, about what the driver's draws of the
    // next frames take (they would otherwise fault it in page by page, frame
    // after frame). True when it did.
    bool AtSceneChange();
    static constexpr size_t kWarmBytes = 8u * 1024 * 1024;
    static void WarmHeap(size_t bytes);
    // A look walks the heap's free lists (tens of microseconds).
    static constexpr uint32_t kFramesBetweenLooks = 4;
    static constexpr uint32_t kFramesBetweenDrops = 25;

private:
    size_t (*m_heapInUse)();
    size_t m_pending = 0;
    size_t m_inUseHeight = 0;
    uint32_t m_frame = 0;
    uint32_t m_lastDrop = 0;
    bool m_waitForScene = false;
    bool m_due = false;
};

// The bytes the heap handed out and did not have back.
size_t HeapInUse();

class TGLContext {
public:
    // A context on the caller's window; the caller keeps owning the window and
    // destroys it after this context.
    static std::unique_ptr<TGLContext> CreateForWindow(SDL_Window* window);
    // A hidden window of its own with a context: headless runs and tests
    // (SDL_VIDEODRIVER=offscreen gives one on Mesa without any display).
    static std::unique_ptr<TGLContext> CreateOffscreen(int width, int height);

    ~TGLContext();
    TGLContext(const TGLContext&) = delete;
    TGLContext& operator=(const TGLContext&) = delete;

    bool MakeCurrent();
    // Makes no context current on the calling thread, so another thread can
    // make this one current.
    void Release();
    // Vsync at present, on this context (made current first).
    bool SetSwapInterval(int interval);
    int GetSwapInterval();
    // The window's drawable size in pixels, or the size held.
    void GetDrawableSize(int& width, int& height) const;
    // GetDrawableSize answers this size until another is held (0 x 0: none):
    // a frame drawn on another thread keeps the size it was laid out for when
    // the window changes meanwhile.
    void HoldDrawableSize(int width, int height);
    void Swap();
    SDL_Window* GetWindow() const { return m_window; }
    // True on a video driver without a display (offscreen, dummy): nothing
    // drawn to the window is ever seen.
    bool IsHeadless() const { return m_headless; }

private:
    TGLContext() = default;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_ownsWindow = false;
    bool m_headless = false;
    int m_heldWidth = 0;
    int m_heldHeight = 0;
};

}  // namespace PG50::gl
