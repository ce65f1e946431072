/*
 * Runs a render device on a thread of its own. The caller's side turns calls into ops in the open
 * batch, m_open, which Submit moves to a queue; Run takes the batches in order and RunBatch
 * replays them on the device. What needs an answer goes through Call, which waits until the
 * device's thread has run it after everything recorded earlier. The open batch and the caller's
 * counts are used without the lock, so the public methods must all be called from one thread. The
 * queue and the counts of finished work are shared under m_lock.
 */
#include "gl/threaded_device.h"

#include <utility>

namespace PG50::gl {

TThreadedDevice::TThreadedDevice(std::unique_ptr<TRenderDevice> device, stHooks hooks)
    : m_device(std::move(device)), m_hooks(std::move(hooks)) {
    // Started in the body, when every member is constructed: Run uses the lock, the queue and the
    // device right away.
    m_thread = std::thread([this] { Run(); });
}

TThreadedDevice::~TThreadedDevice() {
    // What is still recorded is run before the end, because Run leaves its loop only when the
    // queue is empty.
    Submit();
    {
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_work.notify_one();
    m_thread.join();
}

// --- the caller's side -------------------------------------------------------------------

void TThreadedDevice::Submit() {
    if (m_open.Empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back(std::move(m_open));
        // The moved-from batch is replaced before anything records into it again, by one the
        // worker has finished with when there is one.
        if (!m_spare.empty()) {
            m_open = std::move(m_spare.back());
            m_spare.pop_back();
        } else {
            m_open = stBatch();
        }
    }
    m_work.notify_one();
}

// Runs f on the device's thread, after all ops recorded so far, and returns when it is done. The
// wait is what lets f capture the caller's locals by reference. On a lost device f is passed over
// without running, so callers set their result to the failure answer beforehand.
void TThreadedDevice::Call(const std::function<void()>& f) {
    stOp op;
    op.op = eOp::kCall;
    m_open.ops.push_back(op);
    const uint64_t ticket = ++m_callsHanded;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Stored before Submit, since the worker may reach the op at once. One pointer is enough,
        // as the caller cannot make a second call while it waits here.
        m_call = &f;
    }
    Submit();
    std::unique_lock<std::mutex> lock(m_lock);
    m_done.wait(lock, [&] { return m_callsDone >= ticket; });
    m_call = nullptr;
}

void TThreadedDevice::GetScreenSize(int& width, int& height) {
    if (!m_screenKnown) {
        if (m_hooks.screenSize) {
            m_hooks.screenSize(m_screenWidth, m_screenHeight);
        } else {
            Call([&] { m_device->GetScreenSize(m_screenWidth, m_screenHeight); });
        }
        m_screenKnown = true;
    }
    width = m_screenWidth;
    height = m_screenHeight;
}

bool TThreadedDevice::BeginFrame() {
    if (!m_hooks.screenSize) {
        // Nothing tells the size ahead: the device begins while the caller waits.
        bool begun = false;
        Call([&] {
            begun = m_device->BeginFrame();
            m_device->GetScreenSize(m_screenWidth, m_screenHeight);
        });
        m_screenKnown = true;
        return begun;
    }
    int w = 0, h = 0;
    m_hooks.screenSize(w, h);
    if (w <= 0 || h <= 0) return false;
    bool lastBegun = true;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // What the worker last reported, possibly for an earlier frame than the one recorded last,
        // because it runs behind the caller. A frame that is only recorded is thus answered true
        // before the device has tried it, and a refusal shows at a later BeginFrame.
        lastBegun = m_frameBegun;
    }
    m_screenWidth = w;
    m_screenHeight = h;
    m_screenKnown = true;
    if (!lastBegun) {
        // The device's last frame could not begin: this one is tried while
        // the caller waits, so that a refusal is answered.
        bool begun = false;
        Call([&] {
            if (m_hooks.frameSize) m_hooks.frameSize(w, h);
            begun = m_device->BeginFrame();
            m_frameRefused = false;  // a refused frame is not ended
            std::lock_guard<std::mutex> lock(m_lock);
            m_frameBegun = begun;
        });
        return begun;
    }
    stOp op;
    op.op = eOp::kBeginFrame;
    // The size travels as a rectangle, so the worker hands the frameSize hook the size this frame
    // was begun with, even if the window has changed since.
    op.state.scissor = TRect(0, 0, w, h);
    m_open.ops.push_back(op);
    return true;
}

void TThreadedDevice::EndFrame(bool present) {
    stOp op;
    op.op = eOp::kEndFrame;
    op.present = present;
    m_open.ops.push_back(op);
    ++m_framesHanded;
    Submit();
    std::unique_lock<std::mutex> lock(m_lock);
    // Keeps the caller from running ahead without bound. With a limit of 2, handing over frame 5
    // would wait until 3 frames are done.
    m_done.wait(lock, [&] { return m_framesDone + kMostFramesAhead >= m_framesHanded; });
}

void TThreadedDevice::WaitForFrames() {
    Submit();
    std::unique_lock<std::mutex> lock(m_lock);
    // Leaves at most one frame unfinished: with 5 handed over, it returns once 4 are done.
    m_done.wait(lock, [&] { return m_framesDone + 1 >= m_framesHanded; });
}

void TThreadedDevice::LetKeptStorageGo() {
    // Waited for: the caller hands the heap's free pages back next, and the
    // textures the scene let go must be gone by then.
    Call([&] { m_device->LetKeptStorageGo(); });
}

bool TThreadedDevice::SetSwapInterval(int interval) {
    bool set = false;
    Call([&] {
        set = m_device->SetSwapInterval(interval);
        // Read back in the same call, so the remembered interval is what the device reports, not
        // what was asked for.
        m_swapInterval = m_device->GetSwapInterval();
    });
    return set;
}

int TThreadedDevice::GetSwapInterval() {
    if (m_swapInterval < 0) Call([&] { m_swapInterval = m_device->GetSwapInterval(); });
    return m_swapInterval;
}

bool TThreadedDevice::SetTarget(uint32_t textureHandle) {
    // The first use of a texture as target waits for the device's answer. A success is remembered
    // and later uses are only recorded; a refusal is not, so the next try asks again.
    if (textureHandle != 0 && !m_targets.count(textureHandle)) {
        bool set = false;
        Call([&] {
            const uint32_t device = Device(textureHandle);
            set = device != 0 && m_device->SetTarget(device);
        });
        if (set) m_targets.insert(textureHandle);
        return set;
    }
    stOp op;
    op.op = eOp::kSetTarget;
    op.handle = textureHandle;
    m_open.ops.push_back(op);
    return true;
}

void TThreadedDevice::DrawTriangles(const stDeviceDrawState& state, const TTransformedLitVert* vertices,
                                    uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount) {
    if (vertexCount == 0 || indexCount == 0) return;
    stOp op;
    op.op = eOp::kDraw;
    op.state = state;
    // Offsets, not pointers, because the arrays may move as they grow. The indices stay relative
    // to the draw's own vertices: after a draw of 4 vertices and 6 indices, the next starts at
    // vertex 4 and index 6, and its index 0 still means its own first vertex.
    op.firstVertex = uint32_t(m_open.vertices.size());
    op.vertexCount = vertexCount;
    op.firstIndex = uint32_t(m_open.indices.size());
    op.indexCount = indexCount;
    m_open.vertices.insert(m_open.vertices.end(), vertices, vertices + vertexCount);
    m_open.indices.insert(m_open.indices.end(), indices, indices + indexCount);
    m_open.ops.push_back(op);
}

void TThreadedDevice::Fill(uint32_t targetHandle, const TRect& rect, TColor32 color) {
    stOp op;
    op.op = eOp::kFill;
    op.handle = targetHandle;
    op.state.scissor = rect;
    op.color = color;
    m_open.ops.push_back(op);
}

uint32_t TThreadedDevice::CreateTexture(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    stOp op;
    op.op = eOp::kCreate;
    // The handle is this class's own and is given out before the device has made the texture;
    // m_handles maps it to the device's later. If the device fails, no mapping is made, and ops
    // naming the handle find 0.
    op.handle = m_nextHandle++;
    op.vertexCount = width;
    op.indexCount = height;
    m_open.ops.push_back(op);
    return op.handle;
}

void TThreadedDevice::MarkStreaming(uint32_t handle) {
    stOp op;
    op.op = eOp::kMarkStreaming;
    op.handle = handle;
    m_open.ops.push_back(op);
}

void TThreadedDevice::UploadTexture(uint32_t handle, const uint32_t* pixels, uint32_t width, uint32_t height) {
    const size_t count = size_t(width) * height;
    // Small uploads are copied so the caller can go on; a larger one is read straight from the
    // caller's memory while it waits.
    if (count * sizeof(uint32_t) <= kMostCopiedUploadBytes) {
        GiveTexturePixels(handle, TPixels(pixels, pixels + count), width, height);
        return;
    }
    Call([&] {
        if (const uint32_t device = Device(handle)) m_device->UploadTexture(device, pixels, width, height);
    });
}

void TThreadedDevice::GiveTexturePixels(uint32_t handle, TPixels&& pixels, uint32_t width, uint32_t height) {
    stOp op;
    op.op = eOp::kUpload;
    op.handle = handle;
    op.vertexCount = width;
    op.indexCount = height;
    op.firstIndex = uint32_t(m_open.pixels.size());
    // Counted before the move below, after which the size of pixels can no longer be relied on.
    m_open.pixelBytes += pixels.size() * sizeof(uint32_t);
    m_open.pixels.push_back(std::move(pixels));
    m_open.ops.push_back(op);
    // Limits the memory waiting in the open batch. Splitting a frame here is harmless, as batches
    // run in the order they were handed over.
    if (m_open.pixelBytes > kMostPixelBytesHeld) Submit();
}

bool TThreadedDevice::DownloadTexture(uint32_t handle, uint32_t* pixels, uint32_t width, uint32_t height) {
    bool read = false;
    Call([&] {
        if (const uint32_t device = Device(handle)) read = m_device->DownloadTexture(device, pixels, width, height);
    });
    return read;
}

void TThreadedDevice::DestroyTexture(uint32_t handle) {
    m_targets.erase(handle);
    stOp op;
    op.op = eOp::kDestroy;
    op.handle = handle;
    m_open.ops.push_back(op);
}

bool TThreadedDevice::ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) {
    bool read = false;
    Call([&] { read = m_device->ReadScreen(pixels, width, height); });
    return read;
}

// --- the device's thread ------------------------------------------------------------------

uint32_t TThreadedDevice::Device(uint32_t handle) const {
    const auto it = m_handles.find(handle);
    return it == m_handles.end() ? 0 : it->second;
}

bool TThreadedDevice::Lost() const {
    return m_hooks.lost && m_hooks.lost();
}

void TThreadedDevice::Run() {
    if (m_hooks.attach && !Lost()) m_hooks.attach();
    for (;;) {
        stBatch batch;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_work.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            // Empty here means m_stop is set; with batches left, the loop goes on until they are
            // run.
            if (m_queue.empty()) break;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Run without the lock, so the caller can record and submit meanwhile.
        RunBatch(batch);
        batch.Clear();
        std::lock_guard<std::mutex> lock(m_lock);
        m_spare.push_back(std::move(batch));
    }
    // A lost device is let go without running its destructor; otherwise it is destroyed here, on
    // the thread that used it.
    if (Lost())
        (void)m_device.release();
    else
        m_device.reset();
}

// Stands in for an op on a lost device. Only the ends of frames and calls have someone waiting on
// their counts; without these steps EndFrame, WaitForFrames or Call would block forever.
void TThreadedDevice::PassOver(const stOp& op) {
    if (op.op == eOp::kEndFrame) {
        m_frameRefused = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_framesDone;
        }
        m_done.notify_one();
    } else if (op.op == eOp::kCall) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_callsDone;
        }
        m_done.notify_one();
    }
}

void TThreadedDevice::RunBatch(stBatch& batch) {
    for (const stOp& op : batch.ops) {
        if (Lost()) {
            PassOver(op);
            continue;
        }
        switch (op.op) {
            case eOp::kBeginFrame: {
                if (m_hooks.frameSize) m_hooks.frameSize(op.state.scissor.Width(), op.state.scissor.Height());
                const bool begun = m_device->BeginFrame();
                m_frameRefused = !begun;
                std::lock_guard<std::mutex> lock(m_lock);
                m_frameBegun = begun;
                break;
            }
            case eOp::kEndFrame:
                if (!m_frameRefused) {
                    m_device->EndFrame(op.present);
                    // Waited for before the frame counts as done, so the device's own pacing also
                    // holds back the caller.
                    m_device->WaitForFrames();
                }
                m_frameRefused = false;
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    ++m_framesDone;
                }
                m_done.notify_one();
                break;
            case eOp::kSetTarget: {
                // A texture the device could not make is no target: draws go nowhere until the next.
                const uint32_t device = op.handle == 0 ? 0 : Device(op.handle);
                m_device->SetTarget(op.handle != 0 && device == 0 ? ~0u : device);
                break;
            }
            case eOp::kDraw: {
                stDeviceDrawState state = op.state;
                // A draw whose texture the device does not have is dropped; passing 0 on would
                // make it a draw without a texture.
                if (state.textureHandle != 0 && (state.textureHandle = Device(op.state.textureHandle)) == 0) break;
                m_device->DrawTriangles(state, batch.vertices.data() + op.firstVertex, op.vertexCount,
                                        batch.indices.data() + op.firstIndex, op.indexCount);
                break;
            }
            case eOp::kFill:
                // The screen is told apart first, because Device also answers 0 for an unknown
                // handle, and that fill must not land on the screen.
                if (op.handle == 0) {
                    m_device->Fill(0, op.state.scissor, op.color);
                } else if (const uint32_t device = Device(op.handle)) {
                    m_device->Fill(device, op.state.scissor, op.color);
                }
                break;
            case eOp::kCreate:
                if (const uint32_t device = m_device->CreateTexture(op.vertexCount, op.indexCount))
                    m_handles[op.handle] = device;
                break;
            case eOp::kUpload: {
                TPixels& pixels = batch.pixels[op.firstIndex];
                if (const uint32_t device = Device(op.handle))
                    m_device->UploadTexture(device, pixels.data(), op.vertexCount, op.indexCount);
                // Gives the pixels' memory up now instead of when the whole batch has been run.
                TPixels().swap(pixels);
                break;
            }
            case eOp::kDestroy:
                if (const uint32_t device = Device(op.handle)) m_device->DestroyTexture(device);
                m_handles.erase(op.handle);
                break;
            case eOp::kMarkStreaming:
                if (const uint32_t device = Device(op.handle)) m_device->MarkStreaming(device);
                break;
            case eOp::kCall: {
                const std::function<void()>* call = nullptr;
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    call = m_call;
                }
                // Called with the lock released, since the function may take it itself, as the one
                // in BeginFrame does.
                if (call) (*call)();
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    ++m_callsDone;
                }
                m_done.notify_one();
                break;
            }
        }
    }
}

}  // namespace PG50::gl
