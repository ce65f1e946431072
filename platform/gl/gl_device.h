// TGLDevice: the OpenGL 3.3 core device behind TRenderer.
//
// Draws are batched: consecutive triangles with the same texture, blend mode,
// texture-map modes and scissor rectangle go out in one draw call. Every
// target, the screen included, is a framebuffer object whose first row is the
// top of the picture; the screen's is copied to the window at present, so the
// last frame stays readable for screenshots.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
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
    bool SetTarget(uint32_t textureHandle) override;
    void DrawTriangles(const stDeviceDrawState& state, const TTransformedLitVert* vertices, uint32_t vertexCount,
                       const uint32_t* indices, uint32_t indexCount) override;
    void Fill(uint32_t targetHandle, const TRect& rect, TColor32 color) override;
    uint32_t CreateTexture(uint32_t width, uint32_t height) override;
    void UploadTexture(uint32_t handle, const uint32_t* pixels, uint32_t width, uint32_t height) override;
    bool DownloadTexture(uint32_t handle, uint32_t* pixels, uint32_t width, uint32_t height) override;
    void DestroyTexture(uint32_t handle) override;
    bool ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) override;

    // Sends the pending batch to GL.
    void Flush();

private:
    struct stTexture {
        unsigned texture = 0;
        unsigned framebuffer = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    explicit TGLDevice(std::unique_ptr<TGLContext> context);
    bool Init();
    bool EnsureScreen();
    bool BindTarget(uint32_t handle, int& width, int& height);

    std::unique_ptr<TGLContext> m_context;
    unsigned m_program = 0;
    int m_scaleLocation = -1;
    unsigned m_vao = 0;
    unsigned m_vbo = 0;
    unsigned m_ibo = 0;
    unsigned m_white = 0;
    unsigned m_samplers[4] = {};
    stTexture m_screen;
    std::unordered_map<uint32_t, stTexture> m_textures;
    uint32_t m_nextHandle = 1;
    uint32_t m_target = ~0u;  // ~0u: nothing bound yet

    std::vector<TTransformedLitVert> m_batchVertices;
    std::vector<uint32_t> m_batchIndices;
    stDeviceDrawState m_batchState;
};

}  // namespace PG50::gl
