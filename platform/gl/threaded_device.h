// TThreadedDevice: a render device that hands another device's work to a
// thread of its own, so the game's thread does not wait for the driver.
//
// A software driver does much of a draw's work on the thread that calls GL
// (it copies its shader state at every texture change and sorts each
// triangle into tiles), and a frame that changes every pixel (a fade, a
// scroll) sends every draw again: that work made such frames cost the game's
// thread several times an ordinary one. Here the game's thread only records
// the frame's calls; the device's thread sends them, the comparison with the
// last frame and the driver's work included, while the game's thread updates
// the next frame.
//
// Draws, fills, targets, frame ends, texture ends, streaming marks, textures
// made and pixels given or small enough to copy are recorded and run in order
// on the device's thread. Textures get handles of this device's own, which the
// device's thread maps to the device's; a texture the device could not make is
// drawn nowhere and reads back nothing. Calls that answer something (a read-back,
// the screen read, vsync, a texture's first use as a target), that read a large
// picture from the caller's memory, or that the caller relies on having happened
// (the scene's change lets kept storage go) first let the device's thread run
// everything recorded before them, then run there while the caller waits.
// Later uses of a target, and the screen, are recorded. A frame begins when the
// screen can be drawn on (a size above 0) and the device's last frame could
// begin; the frame keeps the size it was begun at. The caller may be one frame
// ahead: WaitForFrames waits until the device's thread has ended every frame
// but the last one handed to it, which paces itself as the device does; a
// caller that never waits is held at kMostFramesAhead.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pg50/render_device.h"

namespace PG50::gl {

class TThreadedDevice : public TRenderDevice {
public:
    struct stHooks {
        // On the device's thread, before anything else (the GL context made
        // current there).
        std::function<void()> attach;
        // On the caller's thread: the size the screen will have at the next
        // frame. Empty: the device is asked at every frame's beginning.
        std::function<void(int&, int&)> screenSize;
        // On the device's thread, before each frame begins: the size the
        // caller took for it, which the device must keep for that frame even
        // when the window changes meanwhile (the GL context holds it).
        std::function<void(int, int)> frameSize;
        // On the device's thread, before each of its calls: the window the
        // device draws on can no longer be reached (its display is gone).
        // Nothing more is asked of the device then, as any of its calls may
        // reach the window system, and it is not destroyed either: it is
        // left to the process's end.
        std::function<bool()> lost;
    };

    // The device must be free to use from another thread (a GL context no
    // longer current on the caller's thread).
    TThreadedDevice(std::unique_ptr<TRenderDevice> device, stHooks hooks);
    ~TThreadedDevice() override;
    TThreadedDevice(const TThreadedDevice&) = delete;
    TThreadedDevice& operator=(const TThreadedDevice&) = delete;

    void GetScreenSize(int& width, int& height) override;
    bool BeginFrame() override;
    void EndFrame(bool present) override;
    void WaitForFrames() override;
    void LetKeptStorageGo() override;
    bool SetSwapInterval(int interval) override;
    int GetSwapInterval() override;
    bool SetTarget(uint32_t textureHandle) override;
    void DrawTriangles(const stDeviceDrawState& state, const TTransformedLitVert* vertices, uint32_t vertexCount,
                       const uint32_t* indices, uint32_t indexCount) override;
    void Fill(uint32_t targetHandle, const TRect& rect, TColor32 color) override;
    uint32_t CreateTexture(uint32_t width, uint32_t height) override;
    void MarkStreaming(uint32_t handle) override;
    void UploadTexture(uint32_t handle, const uint32_t* pixels, uint32_t width, uint32_t height) override;
    void GiveTexturePixels(uint32_t handle, TPixels&& pixels, uint32_t width, uint32_t height) override;
    bool DownloadTexture(uint32_t handle, uint32_t* pixels, uint32_t width, uint32_t height) override;
    void DestroyTexture(uint32_t handle) override;
    bool ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) override;

    static constexpr uint64_t kMostFramesAhead = 8;
    // Given pixels waiting for the device's thread beyond this are handed
    // over at once rather than at the frame's end.
    static constexpr size_t kMostPixelBytesHeld = 8u * 1024 * 1024;
    // Pixels uploaded from the caller's memory are copied and given up to
    // this size (a text, a small video's frame); larger ones are uploaded
    // while the caller waits.
    static constexpr size_t kMostCopiedUploadBytes = 256u * 1024;

    // Calls the caller waited for, since the start (for tests).
    uint64_t Waits() const { return m_callsHanded; }

private:
    enum class eOp : uint8_t {
        kBeginFrame,
        kEndFrame,
        kSetTarget,
        kDraw,
        kCreate,
        kUpload,
        kFill,
        kDestroy,
        kMarkStreaming,
        kCall,
    };
    struct stOp {
        eOp op = eOp::kCall;
        bool present = false;
        uint32_t handle = 0;
        stDeviceDrawState state;
        TColor32 color;
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;  // kCreate, kUpload: the height; kUpload: the pixels' index in firstIndex
    };
    struct stBatch {
        std::vector<stOp> ops;
        std::vector<TTransformedLitVert> vertices;
        std::vector<uint32_t> indices;
        std::vector<TPixels> pixels;
        size_t pixelBytes = 0;
        bool Empty() const { return ops.empty(); }
        void Clear() {
            ops.clear();
            vertices.clear();
            indices.clear();
            pixels.clear();
            pixelBytes = 0;
        }
    };

    // Hands what is recorded to the device's thread.
    void Submit();
    // Runs f on the device's thread after everything recorded, and waits.
    void Call(const std::function<void()>& f);
    void Run();
    void RunBatch(stBatch& batch);
    bool Lost() const;
    // An op not run as the device is lost: what waits for it is answered.
    void PassOver(const stOp& op);
    // The device's handle of one of ours (0: none).
    uint32_t Device(uint32_t handle) const;

    std::unique_ptr<TRenderDevice> m_device;  // used on the device's thread alone
    stHooks m_hooks;

    // The caller's side.
    stBatch m_open;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    bool m_screenKnown = false;
    uint64_t m_framesHanded = 0;
    uint64_t m_callsHanded = 0;
    int m_swapInterval = -1;  // not asked yet
    // Textures that became targets once.
    std::unordered_set<uint32_t> m_targets;
    uint32_t m_nextHandle = 1;

    // Shared, under m_lock.
    std::mutex m_lock;
    std::condition_variable m_work;  // a batch queued, or the end
    std::condition_variable m_done;  // a call or a frame done
    std::deque<stBatch> m_queue;
    std::vector<stBatch> m_spare;    // batches run, for reuse
    const std::function<void()>* m_call = nullptr;
    uint64_t m_callsDone = 0;
    uint64_t m_framesDone = 0;
    bool m_frameBegun = true;        // the device's last BeginFrame answer
    bool m_stop = false;

    // The device's thread's own: its frame could not begin (it is not ended).
    bool m_frameRefused = false;
    std::unordered_map<uint32_t, uint32_t> m_handles;  // ours to the device's

    std::thread m_thread;
};

}  // namespace PG50::gl
