// TRenderer: the framework's 2D renderer. One process-wide instance draws on a
// TRenderDevice (OpenGL in the game, a recorder in unit tests).
//
// Coordinates: vertices and textured quads pass through the world matrix's 2D
// part (TMat4 elements 0, 1, 4, 5 and 12, 13) into target pixels, (0, 0) at
// the target's top-left. Viewport, clipping rectangle and FillRect rectangles
// are target pixels and ignore the world matrix. Drawing stays inside the
// viewport and the clipping rectangle, exactly to the pixel.
//
// Render targets: BeginRenderTarget sends drawing into a texture until
// EndRenderTarget; it may be used inside or outside a frame. While a target is
// active the viewport and clipping rectangle are the texture's rectangle and
// the world matrix starts as the identity; EndRenderTarget puts back the
// target, viewport, clipping rectangle and world matrix from before.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pg50/draw_params.h"
#include "pg50/effect.h"
#include "pg50/math.h"
#include "pg50/str.h"
#include "pg50/texture.h"
#include "pg50/vertex_set.h"

namespace PG50 {

class TRenderDevice;
struct stDeviceDrawState;

class TRenderer {
public:
    // Draw types of DrawVertices and DrawIndexedVertices.
    enum EDrawType { kTriangleList = 4, kTriangleStrip = 5, kTriangleFan = 6 };

    // The process renderer, or null before the platform made one.
    static TRenderer* GetInstance();
    // The platform layer (the run loop, a test) installs the renderer on its
    // device; any previous renderer is destroyed first.
    static TRenderer* CreateInstance(std::unique_ptr<TRenderDevice> device);
    static void DestroyInstance();

    ~TRenderer();
    TRenderer(const TRenderer&) = delete;
    TRenderer& operator=(const TRenderer&) = delete;

    TRenderDevice* GetDevice() const { return m_device.get(); }

    // Frame. BeginDraw fails when the device cannot draw (no drawable surface)
    // or a frame is already open; EndDraw(true) shows the frame.
    bool BeginDraw();
    void EndDraw(bool present = true);
    bool IsDrawing() const { return m_inFrame; }
    // Between frames: lets the device catch up when it is too many frames
    // behind (see TRenderDevice::WaitForFrames). Not part of a frame's work.
    void WaitForDevice();

    // 2D mode around the draws of a frame or a render target. Begin2d fails
    // only when the device cannot draw.
    bool Begin2d();
    void End2d();

    TMat4 GetWorldMatrix() const { return m_world; }
    void SetWorldMatrix(const TMat4& m) { m_world = m; }

    // Named options, kept as text ("width", "height" ...); they do not change
    // drawing. An option never set answers an empty text.
    void SetOption(const str& name, const str& value);
    str GetOption(const str& name) const;

    // Until set, both follow the current target's full size.
    TRect GetViewport() const;
    void SetViewport(const TRect& r);
    TRect GetClippingRectangle() const;
    void SetClippingRectangle(const TRect& r);
    // The target pixels a draw can reach now: the target within the viewport
    // and the clipping rectangle.
    TRect GetDrawArea() const { return Scissor(); }
    // Push remembers the clipping rectangle in force and sets r; Pop puts the
    // remembered one back (nothing when nothing was pushed).
    void PushClippingRectangle(const TRect& r);
    void PopClippingRectangle();

    // Replaces the pixels of rect with the colour (no blending): in dst when
    // given (its whole texture is the limit), else in the current target
    // (within the viewport and the clipping rectangle).
    void FillRect(const TRect& rect, const TColor& color, const TTextureRef& dst = TTextureRef());

    // Vertices through the default 2D effect (its texture, map modes and blend
    // mode). Types 4 (triangle list), 5 (strip), 6 (fan); other types draw
    // nothing. Indexed draws skip every triangle with an index outside the set.
    void DrawVertices(int type, const TVertexSet& vertices);
    void DrawIndexedVertices(int type, const TVertexSet& vertices, const uint16_t* indices, uint32_t indexCount);

    bool BeginRenderTarget(const TTextureRef& target);
    // False when no render target is active.
    bool EndRenderTarget();
    bool IsRenderingToTexture() const { return !m_targets.empty(); }

    TEffect* GetEffect() { return &m_effect; }
    TBasicEffect* GetDefault2dEffect() { return &m_effect; }

    // The screen as last drawn (rows top first, 0xAARRGGBB, alpha 0xFF);
    // false when the device cannot read it.
    bool ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height);
    // Saves the screen as last drawn as a PNG file (TFile names; "user:" works).
    bool SaveScreenshot(const str& fileName);

    // Used by TTexture.
    void DrawTexture(TTexture& texture, const TDrawParams& params);
    void UploadTexture(TTexture& texture);
    bool DownloadTexture(TTexture& texture);
    // Fills the empty CPU copy of a texture from its device copy; false when
    // it has none on this device or the device cannot read it.
    bool ReadBackPixels(TTexture& texture);
    void ForgetTexture(TTexture& texture);

private:
    explicit TRenderer(std::unique_ptr<TRenderDevice> device);

    struct stTargetState {
        TTextureRef texture;
        TRect viewport;
        TRect clip;
        bool viewportSet;
        bool clipSet;
        TMat4 world;
        std::vector<TRect> clipStack;
    };

    uint32_t PrepareTexture(TTexture& texture);
    // PrepareTexture for a texture about to be drawn from.
    uint32_t PrepareTextureToDraw(TTexture& texture);
    // Whether the texture has its copy on this renderer's present device.
    bool IsOnDevice(const TTexture& texture) const;
    static bool IsUnwrittenTarget(const TTexture& texture);
    // Makes the texture on the device, filled whole with the colour there.
    uint32_t CreateFilledOnDevice(TTexture& texture, TColor32 colour);
    void TargetSize(int& width, int& height) const;
    TRect Scissor() const;
    void Submit(const stDeviceDrawState& state, const TTransformedLitVert* vertices, uint32_t count,
                const uint32_t* indices, uint32_t indexCount);
    void DrawExpanded(int type, const TVertexSet& vertices, const std::vector<uint32_t>& indices);

    std::unique_ptr<TRenderDevice> m_device;
    TBasicEffect m_effect;
    TMat4 m_world;
    TRect m_viewport;
    TRect m_clip;
    bool m_viewportSet = false;
    bool m_clipSet = false;
    std::vector<TRect> m_clipStack;
    std::vector<stTargetState> m_targets;
    std::map<std::string, str> m_options;
    bool m_inFrame = false;
    int m_2dDepth = 0;
    std::vector<TTransformedLitVert> m_scratchVertices;
    std::vector<uint32_t> m_scratchIndices;
};

}  // namespace PG50
