// TGLDevice: the OpenGL 3.3 core device behind TRenderer.
//
// Draws and fills are recorded and sent to GL together at the next point that
// needs the pixels (the end of the frame, a read-back, an upload into a target
// they draw into, a texture's end) or when the recorded vertices fill the stream.
// Consecutive triangles with the same target, texture, blend mode, texture-map
// modes and scissor rectangle become one draw call, and at a send a draw
// joins an earlier one of the same state when nothing drawn in between
// overlaps it (sprites of a few pictures, alternating, then cost a few draw
// calls, not one each: a software driver copies its whole shader state, some
// 32 KB, at every draw that changes the texture). The vertices of a send go
// to GL in one piece, into a ring of buffer storage that starts over at its
// front (waiting for the draws still reading it) when full and is specified
// again only for a send larger than it, and only the GL state that differs
// from the last draw is set. A full fill of the screen makes what was recorded for the screen
// before it moot; it is not sent.
//
// A frame recorded whole (nothing sent before its end) that only draws on the
// screen and starts by filling all of it is compared with the last frame sent:
// only a few rectangles holding every draw that differs (in either frame: its
// state, its vertices or the pixels of the texture it samples) are drawn again,
// the rest of the screen keeps the last frame's pixels, and a frame that
// differs nowhere is not sent at all. A software driver draws a frame's pixels
// on the CPU, so an animation in a corner costs the corner.
//
// A texture's storage is never written while the driver may still hold it,
// nor sampled once it was drawn into: an upload into storage something
// already sampled or drew into goes to new storage, and a texture drawn into
// is copied to new storage before the first draw that samples it. A software
// driver otherwise waits at such an upload or draw until it has drawn every
// frame it still holds (it keeps a finished frame's references until it
// reuses that frame's memory, so the wait comes back frame after frame).
// Storage let go (a texture's end, storage an upload or a copy replaced) is
// kept for a while, up to a budget, and given to the next texture or new
// storage of its size once the frames that may still use it are done: a
// software driver clears new storage and faults in its pages, a screen-sized
// one costing many milliseconds, where writing over kept storage is a copy.
// A texture drawn into is copied to its new storage by the driver, not read
// back and uploaded.
// A streaming texture (a video's) keeps the storage an upload replaced and
// takes it back for a later upload once the frames that drew with it are
// done: new storage every frame costs the driver an allocation, its clearing
// and the page faults of both, more than the copy itself.
//
// A draw that puts its texture's texels on the pixels one to one, moved by
// whole pixels, samples the nearest texel: the same picture as filtering, for
// a fraction of a software driver's work.
//
// A draw that can only leave its source's pixels (an opaque texture, or none,
// opaque colours, a mode where alpha 1 means the source alone) is sent with
// blending off: a software driver then skips reading what is under it, and
// what it covers before it.
//
// Every target, the screen included, is a framebuffer object whose first row
// is the top of the picture; the screen's is copied to the window at present,
// so the last frame stays readable for screenshots. Without a display (the
// offscreen and dummy video drivers) nobody sees the window, and nothing is
// copied to it; with no swap to pace it, each frame ends by handing its work
// to the driver, and WaitForFrames waits while two earlier frames are still
// being drawn, as a swap chain would (a software driver otherwise queues frame
// upon frame, and holds each one's memory until it gets round to it).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pg50/render_device.h"

namespace PG50::gl {

class TGLContext;

class TGLDevice : public TRenderDevice {
public:
    // Null when the context cannot draw (shaders, buffers).
    static std::unique_ptr<TGLDevice> Create(std::unique_ptr<TGLContext> context);
    ~TGLDevice() override;

    TGLContext* GetContext() const { return m_context.get(); }

    void GetScreenSize(int& width, int& height) override;
    bool BeginFrame() override;
    void EndFrame(bool present) override;
    void WaitForFrames() override;
    // The scene changed: storage kept for textures to come is let go where no
    // frame still uses it.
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
    bool DownloadTexture(uint32_t handle, uint32_t* pixels, uint32_t width, uint32_t height) override;
    void DestroyTexture(uint32_t handle) override;
    bool ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) override;

    // Sends what is recorded to GL.
    void Flush();
    // Forgets what the device knows of the GL state, for code that used the
    // context in between (BeginFrame does it too).
    void InvalidateState() { m_bound = stBoundState(); }

private:
    struct stTexture {
        unsigned texture = 0;
        unsigned framebuffer = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        // Since its storage was made: something sampled it, something drew
        // into it.
        bool sampled = false;
        bool drawnInto = false;
        // Changes with the pixels, and is never the same for two storages.
        uint64_t version = 0;
        // Every pixel's alpha is 1, as far as the device knows.
        bool opaque = false;
        // Streaming: storage replaced by uploads, oldest first, each with the
        // count of frames ended when it was replaced.
        bool streaming = false;
        std::vector<std::pair<unsigned, uint64_t>> spares;
    };

    // One recorded draw (a run of indices) or fill.
    struct stCommand {
        bool fill = false;
        uint32_t target = 0;      // 0 the screen
        int32_t targetWidth = 0;
        int32_t targetHeight = 0;
        TRect rect;               // the scissor rectangle, or the filled one
        unsigned texture = 0;     // GL name
        uint64_t version = 0;     // of the texture's pixels, when it is one of ours
        int blendMode = 0;
        int sampler = 0;
        uint32_t color = 0;       // fills
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    // What GL has bound now, as far as the device knows; -1 and ~0u unknown.
    struct stBoundState {
        bool fixed = false;  // program, vertex array, stream buffers, blending on
        uint32_t target = ~0u;
        int32_t viewportWidth = -1;
        int32_t viewportHeight = -1;
        int scissorOn = -1;
        TRect scissor{-1, -1, -1, -1};
        int blendMode = -1;
        unsigned texture = ~0u;
        int sampler = -1;
        uint32_t clearColor = 0;
        bool clearColorKnown = false;
    };

    // What a frame sent, to tell the next identical frame by.
    struct stSentFrame {
        bool valid = false;
        std::vector<stCommand> commands;
        std::vector<TTransformedLitVert> vertices;
        std::vector<uint32_t> indices;
    };

    // A stream buffer: storage of a capacity, filled from the front.
    struct stRing {
        size_t capacity = 0;
        size_t used = 0;
        uint64_t lapStart = 0;  // the frame count when writing last started at the front
    };

    explicit TGLDevice(std::unique_ptr<TGLContext> context);
    bool Init();
    bool EnsureScreen();
    // The target's size, its framebuffer made when missing; false when it
    // cannot be drawn into.
    bool PrepareTarget(uint32_t handle, int& width, int& height);
    void BindFixedState();
    void BindTarget(uint32_t handle);
    void BindScissor(const TRect& rect, int32_t width, int32_t height);
    // Copies data into the ring's buffer (bound to the GL target) and answers
    // its offset in bytes.
    size_t Stream(unsigned glTarget, stRing& ring, const void* data, size_t bytes);
    void Replay(const stCommand& command, size_t indexOffset, int32_t baseVertex);
    // The recording as batches to send: a draw joins an earlier one of the
    // same state when no draw in between overlaps it, which leaves every
    // pixel as drawn in order. False when no draw moved (the recording is
    // sent as it is); otherwise m_batchedCommands and m_batchedIndices hold
    // the batches.
    bool Regroup();
    // Sends the recording, keeping it; with clips, only what falls inside
    // them, clip by clip.
    void Send(const std::vector<TRect>* clips = nullptr);
    void ClearRecording();
    // A few rectangles holding everywhere the frame's
    // recording differs from the last frame sent (none: nowhere); false when
    // the two cannot be compared.
    bool ChangedRects(std::vector<TRect>& changed) const;
    bool IsWholeScreenFrame() const;
    // Waits for the oldest headless frames until at most `most` are drawing.
    void WaitForFramesInFlight(size_t most);
    // Gives the texture new storage holding the pixels, in place of storage
    // the driver may still be using; false when GL refuses (the old storage
    // stays).
    bool RenewStorage(uint32_t handle, stTexture& t, const uint32_t* pixels);
    // A streaming texture's spare storage that no frame still drawing holds,
    // filled with the pixels; 0 when there is none.
    unsigned TakeSpareStorage(stTexture& t, const uint32_t* pixels);
    // A texture something sampled gets new storage before it is drawn into,
    // holding its pixels unless the drawing covers them all.
    void RenewDrawnStorage(uint32_t handle, stTexture& t, bool covered);
    // Keeps storage let go for a texture of its size made later (deleted
    // when the kept storage would pass kKeptStorageBytes); storage of its size
    // that no frame still drawing holds, or 0.
    void KeepStorage(unsigned texture, uint32_t width, uint32_t height);
    unsigned TakeKeptStorage(uint32_t width, uint32_t height);
    // Fresh storage of the size, kept or new (0 when GL refuses), bound.
    unsigned MakeStorage(const stTexture& t, const uint32_t* pixels);
    bool RecordedDrawsInto(uint32_t handle) const;

    std::unique_ptr<TGLContext> m_context;
    bool m_headless = false;
    unsigned m_program = 0;
    int m_scaleLocation = -1;
    unsigned m_vao = 0;
    unsigned m_vbo = 0;
    unsigned m_ibo = 0;
    unsigned m_white = 0;
    // Bit 0: repeat across, 1: repeat down, 2: nearest texel.
    static constexpr int kSamplers = 8;
    static constexpr int kSamplerTexelExact = 4;
    unsigned m_samplers[kSamplers] = {};
    stTexture m_screen;
    std::unordered_map<uint32_t, stTexture> m_textures;
    uint32_t m_nextHandle = 1;
    uint32_t m_target = ~0u;  // where draws go; ~0u: nowhere yet
    int32_t m_targetWidth = 0;
    int32_t m_targetHeight = 0;

    std::vector<stCommand> m_commands;
    std::vector<TTransformedLitVert> m_vertices;
    std::vector<uint32_t> m_indices;
    bool m_inFrame = false;
    bool m_frameWhole = false;  // nothing of the open frame was sent yet
    // Counts every change of any texture's pixels (uploads, draws into it,
    // new storage, its end); the source of the textures' versions.
    uint64_t m_textureChanges = 0;
    uint64_t m_framesEnded = 0;  // frames ended, for the vertex rings' laps and spare textures
    // Old storage still named by recorded draws, deleted once they are sent.
    std::vector<unsigned> m_retired;
    // Storage let go, oldest first, for later textures of its size.
    struct stKeptStorage {
        unsigned texture = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint64_t since = 0;  // frames ended when it was let go
    };
    std::deque<stKeptStorage> m_keptStorage;
    size_t m_keptStorageBytes = 0;
    stSentFrame m_sent;
    // Regrouping: a batch of recorded commands of one state, and each
    // command in it with the pixels it may touch, in recording order.
    static constexpr uint32_t kNoMember = ~0u;
    // Batches looked back over, and commands checked for overlap, per command.
    static constexpr size_t kRegroupBatches = 16;
    static constexpr size_t kRegroupLooks = 256;
    struct stMember {
        TRect bounds;
        uint32_t command = 0;
        uint32_t next = kNoMember;
    };
    struct stBatch {
        stCommand command;
        TRect bounds;  // of all its members
        uint32_t firstMember = kNoMember;
        uint32_t lastMember = kNoMember;
    };
    std::vector<stBatch> m_batches;
    std::vector<stMember> m_members;
    std::vector<stCommand> m_batchedCommands;
    std::vector<uint32_t> m_batchedIndices;
    std::vector<TRect> m_scratchBounds;  // of the commands, while a send is clipped
    stRing m_vertexRing;
    stRing m_indexRing;
    stBoundState m_bound;
    // Headless: fences (GLsync) of the frames the driver may still be drawing.
    std::deque<void*> m_framesInFlight;
};

}  // namespace PG50::gl
