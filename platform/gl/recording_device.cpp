/*
 * Stands in for a GPU device by appending draws and fills to public lists and keeping each texture
 * as an array of pixels in memory. SetTarget chooses the target that later draws are recorded
 * with, while a fill names its own. Uploads and fills change the pixels that DownloadTexture
 * returns; the screen has no pixels, so reading it fails.
 */
#include "gl/recording_device.h"

#include <algorithm>

namespace PG50::gl {

void TRecordingDevice::GetScreenSize(int& width, int& height) {
    width = m_width;
    height = m_height;
}

bool TRecordingDevice::BeginFrame() {
    // A refused frame is not counted and leaves the target as it was.
    if (failFrames || m_width <= 0 || m_height <= 0) return false;
    ++framesBegun;
    m_target = 0;
    return true;
}

void TRecordingDevice::EndFrame(bool present) {
    if (present) ++framesPresented;
}

bool TRecordingDevice::SetTarget(uint32_t textureHandle) {
    // Handle 0, the screen, is accepted even with failTargets set; a refusal keeps the previous
    // target.
    if (textureHandle != 0 && (failTargets || !m_textures.count(textureHandle))) return false;
    m_target = textureHandle;
    return true;
}

void TRecordingDevice::DrawTriangles(const stDeviceDrawState& state, const TTransformedLitVert* vertices,
                                     uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount) {
    stDraw d;
    d.state = state;
    d.target = m_target;
    d.vertices.assign(vertices, vertices + vertexCount);
    d.indices.assign(indices, indices + indexCount);
    draws.push_back(std::move(d));
}

void TRecordingDevice::Fill(uint32_t targetHandle, const TRect& rect, TColor32 color) {
    // Recorded as asked, before clipping, and also when the handle is the screen or unknown.
    fills.push_back({targetHandle, rect, color});
    auto it = m_textures.find(targetHandle);
    if (it == m_textures.end()) return;
    stTexture& t = it->second;
    // Clipped to the texture: on one 64 wide, a rectangle from -8 to 100 writes columns 0 to 63.
    const int32_t right = std::min<int32_t>(rect.right, int32_t(t.width));
    const int32_t bottom = std::min<int32_t>(rect.bottom, int32_t(t.height));
    for (int32_t y = std::max(rect.top, 0); y < bottom; ++y)
        for (int32_t x = std::max(rect.left, 0); x < right; ++x) t.pixels[size_t(y) * t.width + size_t(x)] = color.argb;
}

uint32_t TRecordingDevice::CreateTexture(uint32_t width, uint32_t height) {
    const uint32_t handle = m_nextHandle++;
    m_textures[handle] = {width, height, std::vector<uint32_t>(size_t(width) * height, 0)};
    return handle;
}

void TRecordingDevice::UploadTexture(uint32_t handle, const uint32_t* pixels, uint32_t width, uint32_t height) {
    auto it = m_textures.find(handle);
    // The size must match exactly, as the copy below trusts it for both arrays.
    if (it == m_textures.end() || it->second.width != width || it->second.height != height) return;
    std::copy(pixels, pixels + size_t(width) * height, it->second.pixels.begin());
}

bool TRecordingDevice::DownloadTexture(uint32_t handle, uint32_t* pixels, uint32_t width, uint32_t height) {
    auto it = m_textures.find(handle);
    if (it == m_textures.end() || it->second.width != width || it->second.height != height) return false;
    std::copy(it->second.pixels.begin(), it->second.pixels.end(), pixels);
    return true;
}

void TRecordingDevice::DestroyTexture(uint32_t handle) {
    m_textures.erase(handle);
    // Later draws are then recorded for the screen, not for a handle that no longer exists.
    if (m_target == handle) m_target = 0;
}

bool TRecordingDevice::ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) {
    return false;
}

}  // namespace PG50::gl
