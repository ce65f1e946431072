#include "gl/gl_context.h"

#include <SDL.h>
#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gl/gl_functions.h"
#include "pg50/debug.h"

namespace PG50::gl {

namespace {

// The GL driver allocates and frees several megabytes inside every frame's
// draws. With glibc's defaults the heap's top is given back at each free and
// taken again at the next frame, zero-filled page by page. Keep it: freed
// memory up to the trim threshold stays for the next frame, the heap grows in
// steps of the top pad, and blocks below the mmap threshold come from the heap
// rather than fresh mappings. Set before any context exists, so the driver's
// first allocations already follow it.
void KeepHeapBetweenFrames() {
    constexpr int kTrimThreshold = 256 * 1024 * 1024;
    constexpr int kTopPad = 64 * 1024 * 1024;
    constexpr int kMmapThreshold = 32 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kTopPad);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

// The processors this process may run on (its affinity), else those online.
int AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return int(sysconf(_SC_NPROCESSORS_ONLN));
}

}  // namespace

int RasterizerThreads(int processors, bool deviceThread) {
    if (deviceThread) return 0;
    return std::clamp(processors, 1, kRasterizerThreads);
}

// Read by the driver when it starts, so set before the library loads. A value
// already there (a player's or a test's) is kept.
void LimitRasterizerThreads(bool deviceThread) {
    if (std::getenv("LP_NUM_THREADS")) return;
    setenv("LP_NUM_THREADS", std::to_string(RasterizerThreads(AvailableProcessors(), deviceThread)).c_str(), 0);
}

bool THeapReturn::AfterFrame(size_t releasedBytes) {
    ++m_frame;
    m_pending += releasedBytes;
    if (releasedBytes != 0) return false;
    bool heapFell = false;
    if (m_heapInUse && m_frame % kFramesBetweenLooks == 0) {
        const size_t inUse = m_heapInUse();
        m_inUseHeight = std::max(m_inUseHeight, inUse);
        heapFell = m_inUseHeight - inUse >= kWorthReturning && m_frame - m_lastDrop >= kFramesBetweenDrops;
        if (heapFell) m_lastDrop = m_frame;
    }
    if (m_pending < kWorthReturning && !heapFell) return false;
    m_pending = 0;
    m_inUseHeight = 0;  // the next look starts it again from what the return left
    if (m_waitForScene) {
        m_due = true;
        return false;
    }
    malloc_trim(0);
    return true;
}

bool THeapReturn::AtSceneChange() {
    if (!m_due) return false;
    m_due = false;
    malloc_trim(0);
    WarmHeap(kWarmBytes);
    return true;
}

// Blocks of the size the driver takes for its draws, touched and freed: the
// pages the return just handed back that the next frames would fault in one
// by one come back here, in the frame that changes the scene.
void THeapReturn::WarmHeap(size_t bytes) {
    constexpr size_t kBlock = 64 * 1024;
    std::vector<void*> blocks;
    blocks.reserve(bytes / kBlock);
    for (size_t i = 0; i < bytes / kBlock; ++i) {
        void* p = malloc(kBlock);
        if (!p) break;
        // A write a page (volatile: stores to memory about to be freed are
        // otherwise dropped by the compiler).
        for (size_t at = 0; at < kBlock; at += 4096) static_cast<volatile char*>(p)[at] = 0;
        blocks.push_back(p);
    }
    for (void* p : blocks) free(p);
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

bool PrepareGL(bool deviceThread, void (*videoStarted)()) {
    static int state = 0;  // 0 not tried, 1 ready, -1 failed
    if (state != 0) return state > 0;
    state = -1;
    KeepHeapBetweenFrames();
    LimitRasterizerThreads(deviceThread);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        pfWriteDbg("OpenGL: no video: %s", SDL_GetError());
        return false;
    }
    if (videoStarted) videoStarted();
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        pfWriteDbg("OpenGL: cannot load the GL library: %s", SDL_GetError());
        return false;
    }
    state = 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return true;
}

std::unique_ptr<TGLContext> TGLContext::CreateForWindow(SDL_Window* window) {
    if (!window || !PrepareGL()) return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        pfWriteDbg("OpenGL: no 3.3 core context: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<TGLContext> result(new TGLContext());
    result->m_window = window;
    result->m_context = context;
    const char* driver = SDL_GetCurrentVideoDriver();
    result->m_headless = !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    if (!LoadFunctions()) return nullptr;
    return result;
}

std::unique_ptr<TGLContext> TGLContext::CreateOffscreen(int width, int height) {
    if (!PrepareGL()) return nullptr;
    SDL_Window* window = SDL_CreateWindow("pg50", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        pfWriteDbg("OpenGL: no window: %s", SDL_GetError());
        return nullptr;
    }
    auto result = CreateForWindow(window);
    if (!result) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    result->m_ownsWindow = true;
    return result;
}

TGLContext::~TGLContext() {
    if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_ownsWindow && m_window) SDL_DestroyWindow(m_window);
}

bool TGLContext::MakeCurrent() {
    return SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context)) == 0;
}

void TGLContext::Release() {
    SDL_GL_MakeCurrent(m_window, nullptr);
}

bool TGLContext::SetSwapInterval(int interval) {
    return MakeCurrent() && SDL_GL_SetSwapInterval(interval) == 0;
}

int TGLContext::GetSwapInterval() {
    return MakeCurrent() ? SDL_GL_GetSwapInterval() : 0;
}

void TGLContext::HoldDrawableSize(int width, int height) {
    m_heldWidth = width;
    m_heldHeight = height;
}

void TGLContext::GetDrawableSize(int& width, int& height) const {
    if (m_heldWidth > 0 && m_heldHeight > 0) {
        width = m_heldWidth;
        height = m_heldHeight;
        return;
    }
    width = height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
}

void TGLContext::Swap() {
    SDL_GL_SwapWindow(m_window);
}

}  // namespace PG50::gl
