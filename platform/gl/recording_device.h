// TRecordingDevice: a render device that draws nothing and remembers every
// call, so unit tests can check what the engine draws without a GL context.
// Textures are kept as plain pixel copies (fills change them; draws do not).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "pg50/render_device.h"

namespace PG50::gl {

class TRecordingDevice : public TRenderDevice {
public:
    struct stDraw {
        stDeviceDrawState state;
        uint32_t target = 0;  // texture handle, 0 = screen
        std::vector<TTransformedLitVert> vertices;  // target pixels
        std::vector<uint32_t> indices;              // triangle list
    };
    struct stFill {
        uint32_t target = 0;
        TRect rect;
        TColor32 color;
    };

    explicit TRecordingDevice(int screenWidth = 1024, int screenHeight = 768)
        : m_width(screenWidth), m_height(screenHeight) {}

    std::vector<stDraw> draws;
    std::vector<stFill> fills;
    int framesBegun = 0;
    int framesPresented = 0;
    // When set, BeginFrame fails (a device that cannot draw now).
    bool failFrames = false;
    // When set, textures cannot become targets.
    bool failTargets = false;

    void SetScreenSize(int width, int height) { m_width = width; m_height = height; }
    uint32_t CurrentTarget() const { return m_target; }
    void Clear() { draws.clear(); fills.clear(); }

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

private:
    struct stTexture {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint32_t> pixels;
    };

    int m_width;
    int m_height;
    uint32_t m_target = 0;
    uint32_t m_nextHandle = 1;
    std::map<uint32_t, stTexture> m_textures;
};

}  // namespace PG50::gl
