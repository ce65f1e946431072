/*
 * Turns fills, textured quads and vertex sets into rectangle fills and triangle lists in target
 * pixels and hands them to one device. Draws gather texture, blend mode and scissor into a
 * stDeviceDrawState and meet in Submit, which applies the world matrix. Viewport, clipping and
 * world matrix belong to the current target; a stack keeps the outer ones while drawing goes into
 * a texture. A texture's pixels may be in memory, on the device or both: m_cpuNewer and
 * m_deviceNewer tell which copy is ahead, PrepareTexture uploads before use, and the read-back
 * methods go the other way.
 */
#include "pg50/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/render_device.h"
#include "pg50/work_counters.h"

namespace PG50 {

namespace {

// A plain pointer, not a static object: textures released during static
// destruction still find out safely that no renderer is left.
TRenderer* g_instance = nullptr;

TRect Intersect(const TRect& a, const TRect& b) {
    TRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    // Rectangles that do not meet, such as 0 to 5 and 10 to 20 across, give left 10 and right 5; a
    // default rectangle replaces such crossed edges.
    if (r.IsEmpty()) return TRect();
    return r;
}

TColor32 ToColor32(float r, float g, float b, float a) {
    return TColor32(TColor(r, g, b, a));
}

}  // namespace

TRenderDevice::TRenderDevice() {
    // Numbering starts at 1, so the serial 0 that ForgetTexture leaves in a texture matches no
    // device.
    static std::atomic<uint64_t> next{1};
    m_serial = next++;
}

TRenderer* TRenderer::GetInstance() {
    return g_instance;
}

TRenderer* TRenderer::CreateInstance(std::unique_ptr<TRenderDevice> device) {
    DestroyInstance();
    // The previous renderer is already gone here, so a null device leaves GetInstance answering
    // null.
    if (!device) return nullptr;
    g_instance = new TRenderer(std::move(device));
    return g_instance;
}

void TRenderer::DestroyInstance() {
    // Gone from GetInstance before it dies, so textures it releases on the
    // way leave their device copies to the device's own clean-up.
    TRenderer* renderer = g_instance;
    g_instance = nullptr;
    delete renderer;
}

TRenderer::TRenderer(std::unique_ptr<TRenderDevice> device) : m_device(std::move(device)) {}

TRenderer::~TRenderer() {
    // Textures outliving the renderer lose their device copy; the device
    // frees its side when it goes.
    m_effect.SetTexture(TTextureRef());
    m_targets.clear();
}

// --- frame and 2D mode ---------------------------------------------------

bool TRenderer::BeginDraw() {
    // A frame starts on the screen, while an active render target would still be taken as the
    // current one by TargetSize and FillRect, so the two may not overlap this way round.
    if (m_inFrame || !m_targets.empty()) return false;
    if (!m_device->BeginFrame()) return false;
    m_inFrame = true;
    return true;
}

void TRenderer::EndDraw(bool present) {
    if (!m_inFrame) return;
    m_inFrame = false;
    // Drops Begin2d calls left open, so the next frame counts from zero.
    m_2dDepth = 0;
    m_device->EndFrame(present);
}

void TRenderer::WaitForDevice() {
    if (!m_inFrame) m_device->WaitForFrames();
}

bool TRenderer::Begin2d() {
    int w = 0, h = 0;
    TargetSize(w, h);
    if (w <= 0 || h <= 0) return false;
    ++m_2dDepth;
    return true;
}

void TRenderer::End2d() {
    if (m_2dDepth > 0) --m_2dDepth;
}

// --- options, viewport, clipping -------------------------------------------

void TRenderer::SetOption(const str& name, const str& value) {
    m_options[name] = value;
}

str TRenderer::GetOption(const str& name) const {
    auto it = m_options.find(name);
    return it == m_options.end() ? str() : it->second;
}

void TRenderer::TargetSize(int& width, int& height) const {
    if (!m_targets.empty()) {
        width = int(m_targets.back().texture->GetWidth());
        height = int(m_targets.back().texture->GetHeight());
        return;
    }
    m_device->GetScreenSize(width, height);
}

TRect TRenderer::GetViewport() const {
    if (m_viewportSet) return m_viewport;
    // The size is asked for anew on each call and not stored, so an unset viewport follows the
    // screen size and the current target.
    int w = 0, h = 0;
    TargetSize(w, h);
    return TRect(0, 0, w, h);
}

void TRenderer::SetViewport(const TRect& r) {
    m_viewport = r;
    m_viewportSet = true;
}

TRect TRenderer::GetClippingRectangle() const {
    if (m_clipSet) return m_clip;
    return GetViewport();
}

void TRenderer::SetClippingRectangle(const TRect& r) {
    m_clip = r;
    m_clipSet = true;
}

void TRenderer::PushClippingRectangle(const TRect& r) {
    // The new rectangle replaces the one in force and is not cut to it; a caller that wants nested
    // clipping must intersect the two first. Scissor still limits the result to the viewport and
    // the target.
    m_clipStack.push_back(GetClippingRectangle());
    SetClippingRectangle(r);
}

void TRenderer::PopClippingRectangle() {
    if (m_clipStack.empty()) return;
    SetClippingRectangle(m_clipStack.back());
    m_clipStack.pop_back();
}

TRect TRenderer::Scissor() const {
    int w = 0, h = 0;
    TargetSize(w, h);
    // On a target 800 wide, a viewport from 100 to 500 and a clipping rectangle from 300 to 900
    // leave 300 to 500 across.
    return Intersect(Intersect(TRect(0, 0, w, h), GetViewport()), GetClippingRectangle());
}

// --- drawing -----------------------------------------------------------------

void TRenderer::FillRect(const TRect& rect, const TColor& color, const TTextureRef& dst) {
    const TColor32 c(color);
    if (dst) {
        if (!dst->IsLoaded() || dst->IsLocked()) return;
        const TRect r = Intersect(rect, TRect(0, 0, int32_t(dst->GetWidth()), int32_t(dst->GetHeight())));
        if (r.IsEmpty()) return;
        const bool onDevice = IsOnDevice(*dst);
        // The rectangle was clipped above, so one larger than the texture counts as whole too.
        if (!onDevice && IsUnwrittenTarget(*dst) &&
            r == TRect(0, 0, int32_t(dst->GetWidth()), int32_t(dst->GetHeight()))) {
            // A render target not yet written, filled whole: made on the
            // device and filled there, without a copy of its blank pixels
            // made and uploaded.
            CreateFilledOnDevice(*dst, c);
            return;
        }
        if (onDevice) {
            // Uploads pending memory pixels before the fill; if m_cpuNewer stayed set, the next
            // upload would cover the fill with older pixels.
            const uint32_t handle = PrepareTexture(*dst);
            if (!handle) return;
            m_device->Fill(handle, r, c);
            dst->m_deviceNewer = true;
            dst->DropStalePixels();
            return;
        }
        if (!dst->RestorePixels(true)) return;
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::fill_n(&dst->m_pixels[size_t(y) * dst->m_width + size_t(r.left)], size_t(r.Width()), c.argb);
        // This fill touched memory alone; the device gets it when PrepareTexture next runs for the
        // texture.
        dst->m_cpuNewer = true;
        return;
    }
    const TRect r = Intersect(rect, Scissor());
    if (r.IsEmpty()) return;
    if (!m_targets.empty()) {
        // BeginRenderTarget has already put the texture on the device, so its handle is used
        // without another PrepareTexture.
        m_device->Fill(m_targets.back().texture->m_deviceHandle, r, c);
        m_targets.back().texture->m_deviceNewer = true;
    } else {
        m_device->Fill(0, r, c);
    }
}

void TRenderer::Submit(const stDeviceDrawState& state, const TTransformedLitVert* vertices, uint32_t count,
                       const uint32_t* indices, uint32_t indexCount) {
    // An empty scissor ends the draw here, because the device is promised one that is never empty.
    if (count == 0 || indexCount < 3 || state.scissor.IsEmpty()) return;
    const TMat3 world = m_world.To2D();
    // Nearly every draw has no world transform: the device copies the
    // vertices as they are.
    if (!(world == TMat3())) {
        // The caller's vertices are const and may be drawn again, so positions change in a copy.
        // The member buffer keeps its storage from draw to draw.
        m_scratchVertices.assign(vertices, vertices + count);
        for (auto& v : m_scratchVertices) {
            const TVec2 p = world.Transform({v.pos.x, v.pos.y});
            v.pos.x = p.x;
            v.pos.y = p.y;
        }
        vertices = m_scratchVertices.data();
    }
    // Leftover indices that make no whole triangle are cut off: 8 indices send 6 and count as 2
    // triangles.
    m_device->DrawTriangles(state, vertices, count, indices, indexCount - indexCount % 3);
    CountWork(EWork::kTriangles, indexCount / 3);
    // Set on each draw, not just when the target begins, because a read-back in between clears the
    // flag.
    if (!m_targets.empty()) m_targets.back().texture->m_deviceNewer = true;
}

void TRenderer::DrawTexture(TTexture& texture, const TDrawParams& params) {
    TVec2 corners[4];
    TVec2 uv0, uv1;
    if (!texture.GetQuad(params, corners, uv0, uv1)) return;
    // The effect plays no part here: the blend mode comes from params, and repeatU and repeatV
    // keep their default false.
    stDeviceDrawState state;
    state.texture = &texture;
    state.textureHandle = PrepareTextureToDraw(texture);
    if (!state.textureHandle) return;
    state.blendMode = NormalizeBlendMode(params.blendMode);
    state.scissor = Scissor();
    state.primitive = kTriangleFan;
    state.textureQuad = true;
    TTransformedLitVert quad[4];
    CreateVertsFromRect(quad, corners, uv0, uv1, ToColor32(params.r, params.g, params.b, params.a * params.alpha));
    // The same split a fan of four vertices gets in DrawVertices, which is why the state names
    // kTriangleFan.
    static const uint32_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    Submit(state, quad, 4, kQuadIndices, 6);
}

void TRenderer::DrawExpanded(int type, const TVertexSet& vertices, const std::vector<uint32_t>& indices) {
    stDeviceDrawState state;
    const TTextureRef& texture = m_effect.GetTexture();
    if (texture) {
        if (!texture->IsLoaded()) return;  // a picture that failed to load draws nothing
        state.texture = texture.get();
        state.textureHandle = PrepareTextureToDraw(*texture);
        if (!state.textureHandle) return;
    }
    state.blendMode = NormalizeBlendMode(m_effect.GetBlendMode());
    state.repeatU = m_effect.GetTextureMapModeU() == TBasicEffect::kMapRepeat;
    state.repeatV = m_effect.GetTextureMapModeV() == TBasicEffect::kMapRepeat;
    state.scissor = Scissor();
    // The indices are a plain triangle list by now; type only tells the device what the caller
    // asked for.
    state.primitive = type;
    Submit(state, vertices.GetVertices(), vertices.GetCount(), indices.data(), uint32_t(indices.size()));
}

void TRenderer::DrawVertices(int type, const TVertexSet& vertices) {
    const uint32_t n = vertices.GetCount();
    if (!vertices.GetVertices() || n < 3) return;
    auto& idx = m_scratchIndices;
    idx.clear();
    switch (type) {
    case kTriangleList:
        // A last incomplete triangle is left out: 7 vertices give (0,1,2) and (3,4,5), and vertex
        // 6 is not used.
        for (uint32_t i = 0; i + 2 < n; i += 3) idx.insert(idx.end(), {i, i + 1, i + 2});
        break;
    case kTriangleStrip:
        // 5 vertices give (0,1,2), (1,2,3) and (2,3,4). In an ordinary strip the turning direction
        // alternates and is not evened out here, so a device that culled back faces would lose
        // every second triangle.
        for (uint32_t i = 0; i + 2 < n; ++i) idx.insert(idx.end(), {i, i + 1, i + 2});
        break;
    case kTriangleFan:
        // 5 vertices give (0,1,2), (0,2,3) and (0,3,4), all sharing vertex 0.
        for (uint32_t i = 1; i + 1 < n; ++i) idx.insert(idx.end(), {0u, i, i + 1});
        break;
    default:
        pfWriteDbg("TRenderer::DrawVertices: draw type %d is not drawn", type);
        return;
    }
    DrawExpanded(type, vertices, idx);
}

void TRenderer::DrawIndexedVertices(int type, const TVertexSet& vertices, const uint16_t* indices,
                                    uint32_t indexCount) {
    const uint32_t n = vertices.GetCount();
    if (!vertices.GetVertices() || !indices || indexCount < 3 || n == 0) return;
    auto& idx = m_scratchIndices;
    idx.clear();
    bool skipped = false;
    auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        // The device relies on indices being within the vertices, so one bad index drops its whole
        // triangle. With 4 vertices, (2,3,4) goes and (1,2,3) stays.
        if (a >= n || b >= n || c >= n) {
            skipped = true;
            return;
        }
        idx.insert(idx.end(), {a, b, c});
    };
    switch (type) {
    case kTriangleList:
        for (uint32_t i = 0; i + 2 < indexCount; i += 3) add(indices[i], indices[i + 1], indices[i + 2]);
        break;
    case kTriangleStrip:
        for (uint32_t i = 0; i + 2 < indexCount; ++i) add(indices[i], indices[i + 1], indices[i + 2]);
        break;
    case kTriangleFan:
        // Every triangle uses indices[0], so if that one is out of range the whole fan is skipped.
        for (uint32_t i = 1; i + 1 < indexCount; ++i) add(indices[0], indices[i], indices[i + 1]);
        break;
    default:
        pfWriteDbg("TRenderer::DrawIndexedVertices: draw type %d is not drawn", type);
        return;
    }
    // One message for the whole call, however many triangles were dropped.
    if (skipped) pfWriteDbg("TRenderer::DrawIndexedVertices: triangles with indices past %u skipped", n);
    DrawExpanded(type, vertices, idx);
}

// --- render targets ------------------------------------------------------------

bool TRenderer::BeginRenderTarget(const TTextureRef& target) {
    if (!target || !target->IsLoaded() || target->IsLocked()) {
        pfWriteDbg("TRenderer::BeginRenderTarget: no texture to draw into");
        return false;
    }
    // Targets may nest, but the whole stack is searched, so a texture further down is refused as
    // well as the current one.
    for (const auto& t : m_targets)
        if (t.texture == target) {
            pfWriteDbg("TRenderer::BeginRenderTarget: the texture is a render target already");
            return false;
        }
    // Pending memory pixels go up before drawing starts, so the draws land on top of them.
    const uint32_t handle = PrepareTexture(*target);
    if (!handle || !m_device->SetTarget(handle)) {
        pfWriteDbg("TRenderer::BeginRenderTarget: the device cannot draw into the texture");
        // A failed SetTarget may have moved the device off its target, so the current one is set
        // again. Nothing else has changed yet and needs undoing.
        m_device->SetTarget(m_targets.empty() ? 0 : m_targets.back().texture->m_deviceHandle);
        return false;
    }
    // An entry pairs the new target with the state that was in force before it. EndRenderTarget
    // therefore restores from the entry it removes, but takes the device's target from the entry
    // then on top.
    stTargetState saved{target, m_viewport, m_clip, m_viewportSet, m_clipSet, m_world, std::move(m_clipStack)};
    m_targets.push_back(std::move(saved));
    m_viewportSet = m_clipSet = false;
    // A moved-from vector has no promised content, so it is emptied explicitly.
    m_clipStack.clear();
    m_world = TMat4::Identity();
    target->m_deviceNewer = true;
    target->DropStalePixels();
    return true;
}

bool TRenderer::EndRenderTarget() {
    if (m_targets.empty()) return false;
    // This also keeps the texture referenced until the function returns, after the device has been
    // switched to another target.
    stTargetState saved = std::move(m_targets.back());
    m_targets.pop_back();
    m_viewport = saved.viewport;
    m_clip = saved.clip;
    m_viewportSet = saved.viewportSet;
    m_clipSet = saved.clipSet;
    m_world = saved.world;
    m_clipStack = std::move(saved.clipStack);
    m_device->SetTarget(m_targets.empty() ? 0 : m_targets.back().texture->m_deviceHandle);
    return true;
}

// --- textures on the device ------------------------------------------------------

bool TRenderer::IsOnDevice(const TTexture& texture) const {
    // Both parts are needed: another device may have given out the same handle number, and a
    // failed creation leaves handle 0.
    return texture.m_deviceSerial == m_device->Serial() && texture.m_deviceHandle;
}

bool TRenderer::IsUnwrittenTarget(const TTexture& texture) {
    // Empty pixels alone prove nothing, since a texture that let its memory copy go has none
    // either; m_blank must hold too.
    return texture.m_type == TTexture::kTypeRenderTarget && texture.m_blank && texture.m_pixels.empty();
}

uint32_t TRenderer::CreateFilledOnDevice(TTexture& texture, TColor32 colour) {
    const uint32_t handle = m_device->CreateTexture(texture.m_width, texture.m_height);
    // No field has been touched yet, so after a failed creation the texture is still an unwritten
    // target.
    if (!handle) return 0;
    texture.m_deviceHandle = handle;
    texture.m_deviceSerial = m_device->Serial();
    texture.m_blank = false;
    // There are no memory pixels to send. Were this flag set, PrepareTexture would find them empty
    // and answer 0 for a texture that is ready.
    texture.m_cpuNewer = false;
    m_device->Fill(handle, TRect(0, 0, int32_t(texture.m_width), int32_t(texture.m_height)), colour);
    texture.m_deviceNewer = true;
    return handle;
}

// The blank is fully transparent for a texture with alpha and opaque black for one without.
uint32_t TRenderer::PrepareTextureToDraw(TTexture& texture) {
    // A render target drawn from before anything was drawn into it (a
    // surface shown in the frame its location loads, whose content is
    // rendered in the next update) shows its blank, made on the device. A
    // copy of its blank pixels would be made and uploaded only to be let go
    // at the first drawing into it, a large one's pages handed back there.
    if (IsUnwrittenTarget(texture) && !IsOnDevice(texture) && texture.IsLoaded() && texture.m_width != 0)
        return CreateFilledOnDevice(texture, TColor32(texture.m_alpha ? 0u : 0xFF000000u));
    return PrepareTexture(texture);
}

// Answers the handle of a device copy brought up to date with memory, or 0 when that cannot be
// done; callers must then not use the texture.
uint32_t TRenderer::PrepareTexture(TTexture& texture) {
    if (!texture.IsLoaded() || texture.m_width == 0) return 0;
    if (!IsOnDevice(texture)) {
        // A texture that let its CPU copy go takes it from its file again.
        if (!texture.RestorePixels(false)) return 0;
        texture.m_deviceHandle = m_device->CreateTexture(texture.m_width, texture.m_height);
        if (!texture.m_deviceHandle) return 0;
        if (texture.m_type == TTexture::kTypeVideo) m_device->MarkStreaming(texture.m_deviceHandle);
        texture.m_deviceSerial = m_device->Serial();
        // New storage holds nothing of the texture yet, so this forces the upload below.
        texture.m_cpuNewer = true;
        texture.m_deviceNewer = false;
    }
    if (texture.m_cpuNewer) {
        // The flag stays set here, so a later call tries the upload again once there are pixels.
        if (texture.m_pixels.empty()) return 0;
        texture.m_cpuNewer = false;
        // Pixels the texture would let go after the upload go to the device,
        // which need not upload them before the call returns.
        TPixels given;
        if (texture.TakeUploadedPixels(given))
            m_device->GiveTexturePixels(texture.m_deviceHandle, std::move(given), texture.m_width, texture.m_height);
        else
            m_device->UploadTexture(texture.m_deviceHandle, texture.m_pixels.data(), texture.m_width,
                                    texture.m_height);
    }
    return texture.m_deviceHandle;
}

void TRenderer::UploadTexture(TTexture& texture) {
    // Only refreshes a copy that exists; a texture not yet on the device waits until it is first
    // used there.
    if (IsOnDevice(texture)) PrepareTexture(texture);
}

bool TRenderer::ReadBackPixels(TTexture& texture) {
    if (!IsOnDevice(texture)) return false;
    texture.m_pixels.resize(size_t(texture.m_width) * texture.m_height);
    if (m_device->DownloadTexture(texture.m_deviceHandle, texture.m_pixels.data(), texture.m_width,
                                  texture.m_height)) {
        // Must be read before the next line clears m_deviceNewer, or it would always come out
        // false.
        texture.m_readBack = texture.m_deviceNewer;
        texture.m_deviceNewer = false;
        return true;
    }
    // Gives the buffer up again, so the texture does not keep pixels that were never read back.
    TPixels().swap(texture.m_pixels);
    return false;
}

bool TRenderer::DownloadTexture(TTexture& texture) {
    // True means that memory needs nothing from the device, not that something was copied.
    if (!texture.m_deviceNewer) return true;
    // This only refreshes an existing buffer; ReadBackPixels is the way to fill an empty one.
    if (texture.m_pixels.empty()) return false;
    if (!IsOnDevice(texture)) {
        // Drawn on a device that is gone: the CPU copy is all there is.
        texture.m_deviceNewer = false;
        return true;
    }
    if (!m_device->DownloadTexture(texture.m_deviceHandle, texture.m_pixels.data(), texture.m_width,
                                   texture.m_height))
        return false;
    // Cleared only after a successful copy; on failure it stays set and the next call tries again.
    texture.m_deviceNewer = false;
    texture.m_readBack = true;
    return true;
}

void TRenderer::ForgetTexture(TTexture& texture) {
    // A handle from another device is only forgotten, since the same number here could belong to a
    // different texture.
    if (IsOnDevice(texture))
        m_device->DestroyTexture(texture.m_deviceHandle);
    texture.m_deviceHandle = 0;
    texture.m_deviceSerial = 0;
}

// --- screen read-back ------------------------------------------------------------------

bool TRenderer::ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) {
    return m_device->ReadScreen(pixels, width, height);
}

bool TRenderer::SaveScreenshot(const str& fileName) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!ReadScreen(pixels, w, h) || w <= 0 || h <= 0) {
        pfWriteDbg("TRenderer::SaveScreenshot: the screen cannot be read");
        return false;
    }
    // The surface borrows the vector's memory and does not copy it, so pixels must outlive it. The
    // pitch is in bytes: 1024 pixels make 4096.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    const std::string path = TFile::ResolveOwnPath(fileName);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error code keeps this from throwing; if the folder cannot be made, the save below fails
    // and reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!ok) pfWriteDbg("TRenderer::SaveScreenshot: cannot write \"%s\"", fileName.c_str());
    return ok;
}

}  // namespace PG50
