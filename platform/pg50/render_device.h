// TRenderDevice: what TRenderer draws on. The OpenGL device draws for real;
// the recording device keeps every call so tests can check them without GL.
//
// The renderer hands the device finished work: vertices already in target
// pixels (world matrix applied), primitives expanded to triangle lists, blend
// modes normalised, the scissor rectangle already clipped to the target.
// Textures live on the device under handles the device gives out; handle 0 is
// no texture (draws use the vertex colours alone) or, as a target, the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "pg50/math.h"
#include "pg50/pixel_memory.h"
#include "pg50/vertex_set.h"

namespace PG50 {

class TTexture;

struct stDeviceDrawState {
    const TTexture* texture = nullptr;  // for identification only
    uint32_t textureHandle = 0;
    int blendMode = 0;                  // 0, 2, 3, 4 or 6
    bool repeatU = false;
    bool repeatV = false;
    TRect scissor;                      // target pixels, never empty when drawn
    int primitive = 4;                  // the draw type the caller asked for (4, 5 or 6)
    bool textureQuad = false;           // drawn by TTexture::Draw
};

class TRenderDevice {
public:
    virtual ~TRenderDevice() = default;

    // A process-unique number per device, so textures know whether their
    // handle belongs to the device in use.
    uint64_t Serial() const { return m_serial; }

    // Size of the screen target in pixels; 0 x 0 when there is nothing to draw on.
    virtual void GetScreenSize(int& width, int& height) = 0;
    // Starts a frame on the screen target; false when the device cannot draw now.
    virtual bool BeginFrame() = 0;
    // Ends the frame; present shows it.
    virtual void EndFrame(bool present) = 0;
    // Between frames: waits while the device is too many frames behind what
    // it was handed (the pacing a swap chain gives). Nothing by default.
    virtual void WaitForFrames() {}
    // The scene changed: storage the device keeps for textures to come may go.
    // Nothing by default.
    virtual void LetKeptStorageGo() {}
    // Vsync at present: 1 waits for the display, 0 does not. False when the
    // device cannot set it; 0 when it cannot tell.
    virtual bool SetSwapInterval(int /*interval*/) { return false; }
    virtual int GetSwapInterval() { return 0; }

    // Makes a texture (handle != 0) or the screen (0) the target of later draws
    // and fills; false when the texture cannot be drawn into.
    virtual bool SetTarget(uint32_t textureHandle) = 0;
    // Triangles: every three indices one triangle; indices are within vertices.
    virtual void DrawTriangles(const stDeviceDrawState& state, const TTransformedLitVert* vertices,
                               uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount) = 0;
    // Replaces the pixels of rect (already clipped) in a texture or the screen (0).
    virtual void Fill(uint32_t targetHandle, const TRect& rect, TColor32 color) = 0;

    // Texture storage. Pixels are 32-bit ARGB, rows top first, pitch = width.
    virtual uint32_t CreateTexture(uint32_t width, uint32_t height) = 0;
    // The texture's pixels come anew frame after frame (a video's frames):
    // the device may keep storage aside for its uploads.
    virtual void MarkStreaming(uint32_t /*handle*/) {}
    virtual void UploadTexture(uint32_t handle, const uint32_t* pixels, uint32_t width, uint32_t height) = 0;
    // The same with pixels the caller has no more use for: the device may
    // upload them later and frees them. At once by default.
    virtual void GiveTexturePixels(uint32_t handle, TPixels&& pixels, uint32_t width, uint32_t height) {
        UploadTexture(handle, pixels.data(), width, height);
        TPixels().swap(pixels);
    }
    // Reads the texture back; false when the device keeps no readable copy.
    virtual bool DownloadTexture(uint32_t handle, uint32_t* pixels, uint32_t width, uint32_t height) = 0;
    virtual void DestroyTexture(uint32_t handle) = 0;

    // The screen target as last drawn, rows top first; false when unreadable.
    virtual bool ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) = 0;

protected:
    TRenderDevice();

private:
    uint64_t m_serial;
};

}  // namespace PG50
