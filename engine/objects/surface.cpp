/*
 * Renders an object's subtree into a texture and shows that texture as a flat fan of triangles.
 * Loading reads the size and triangle count, CreateTarget builds texture and fan together, and
 * Update fills the texture so that a later Draw has a picture to show. The methods share
 * m_renderTexture as their state: Draw does nothing without it, and CreateTarget does nothing
 * while it is set.
 */
#include "objects/surface.h"

#include <algorithm>
#include <cmath>

#include "core/xml_document.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/render_target_pool.h"

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

cSurface::cSurface() {
    SetClassCode(kClassSurface);
    // The default fan of 60 triangles needs 61 vertices and 180 indices, so these capacities hold
    // it without growing.
    m_modelVertices.reserve(64);
    m_drawVertices.reserve(64);
    m_indices.reserve(256);
}

cSurface::~cSurface() {
    ReleaseTarget();
}

void cSurface::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    cObject::LoadFromXml(document, element);
    if (!element) return;
    XmlGetInt(element, "width", m_width);
    XmlGetInt(element, "height", m_height);
    // The count is read into a local, so a rejected value leaves m_triangles as it was. The
    // highest index in the fan equals the count.
    int triangles = m_triangles;
    if (XmlGetInt(element, "triangles", triangles)) {
        if (triangles >= 1 && triangles <= kMaxTriangles) {
            m_triangles = triangles;
        } else {
            PG50::pfWriteDbg("surface %s: a fan of %d triangles cannot be drawn (1 to %d); %d kept", GetName().c_str(),
                             triangles, kMaxTriangles, m_triangles);
        }
    }
}

// --- The texture ---

uint32_t cSurface::TextureSide(uint32_t side, uint32_t limit) {
    // The loop halves until half no longer exceeds side, and doubling then gives the next power of
    // two. With limit 2048, a side of 100 stops at 64 and gives 128, while 128 stops at 128 and
    // gives 256.
    uint32_t half = limit;
    while (side < half) half /= 2;
    return half * 2;
}

void cSurface::CreateTarget() {
    if (m_renderTexture) return;
    if (m_width <= 0 || m_height <= 0) {
        if (!m_toldNoSize) {
            m_toldNoSize = true;
            PG50::pfWriteDbg("surface %s: a size of %d x %d shows nothing", GetName().c_str(), m_width, m_height);
        }
        return;
    }
    const uint32_t tw = TextureSide(uint32_t(m_width), 2048);
    const uint32_t th = TextureSide(uint32_t(m_height), 1024);
    m_renderTexture = PG50::TTexture::Create(tw, th, true, PG50::TTexture::kTypeRenderTarget);
    // Without a texture the fan stays empty too, and a later call tries again.
    if (!m_renderTexture) return;

    const float cx = float(m_width) / 2.0f, cy = float(m_height) / 2.0f;
    const float fw = float(tw), fh = float(th);
    const PG50::TColor32 white(0xFFFFFFFFu);
    const auto vertex = [&](float x, float y) {
        PG50::TTransformedLitVert v;
        v.pos = PG50::TVec3(x, y, 0.0f);
        v.color = white;
        // The content covers just part of the larger texture, so uv divides by the texture's side:
        // a width of 100 in a side of 128 ends at u = 0.78125.
        v.uv = PG50::TVec2(std::clamp(x / fw, 0.0f, 1.0f), std::clamp(y / fh, 0.0f, 1.0f));
        return v;
    };
    const int32_t n = m_triangles;
    m_modelVertices.clear();
    m_indices.clear();
    m_modelVertices.push_back(vertex(cx, cy));
    for (int32_t k = 1; k <= n; ++k) {
        const float a = float(k - 1) * 2.0f * kPi / float(n);
        m_modelVertices.push_back(vertex(cx + std::cos(a) * cx, cy + std::sin(a) * cy));
    }
    for (int32_t k = 1; k <= n; ++k) {
        // The triangles share centre vertex 0, and the last one returns to rim vertex 1 to close
        // the ring: n = 4 ends with (0, 3, 4) and (0, 4, 1).
        m_indices.insert(m_indices.end(), {uint16_t(0), uint16_t(k), uint16_t(k == n ? 1 : k + 1)});
    }
}

void cSurface::ReleaseTarget() {
    m_modelVertices.clear();
    m_drawVertices.clear();
    m_indices.clear();
    if (!m_renderTexture) return;
    // Every entry goes, as when the object is destroyed.
    cRenderTargetPool& pool = GetRenderTargetPool();
    pool.ReleaseEveryFrame(this);
    pool.TakePending(this);
    pool.Release(this);
    m_renderTexture.reset();
}

void cSurface::OnLoaded() {
    cObject::OnLoaded();
    CreateTarget();
}

void cSurface::UnloadResources() {
    cObject::UnloadResources();
    ReleaseTarget();
}

// --- Update ---

void cSurface::Update(float dt) {
    cObjectWalkGuard walk;
    cObject::Update(dt);
    if (GetWorldAlpha() < kMinAlpha) {
        ReleaseTarget();
        return;
    }
    CreateTarget();
    if (!m_renderTexture) return;
    cRenderTargetPool& pool = GetRenderTargetPool();
    // The previous flag is put back instead of false, so an update made while the pool is already
    // rendering does not end that state early.
    const bool rendering = pool.IsRendering();
    pool.SetRendering(true);
    RenderContent();
    pool.SetRendering(rendering);
}

void cSurface::RenderContent() {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer) return;
    const PG50::TRect whole(0, 0, int32_t(m_renderTexture->GetWidth()), int32_t(m_renderTexture->GetHeight()));
    // Clearing to transparent keeps the last picture from remaining where nothing is drawn this
    // time.
    renderer->FillRect(whole, PG50::TColor{0.0f, 0.0f, 0.0f, 0.0f}, m_renderTexture);
    // Held: the drawing may let go of the texture (a handler hiding the surface).
    const PG50::TTextureRef target = m_renderTexture;
    if (!renderer->BeginRenderTarget(target)) return;
    // End2d pairs with a successful Begin2d, but EndRenderTarget runs either way because the
    // target has begun.
    if (renderer->Begin2d()) {
        DrawInLocalSpace();
        renderer->End2d();
    }
    renderer->EndRenderTarget();
}

// --- Drawing ---

void cSurface::TransformVertices() {
    const PG50::TMat3& world = GetWorldMatrix();
    const float alpha = std::clamp(GetWorldAlpha(), 0.0f, 1.0f);
    const PG50::TColor32 colour(0xFFu, 0xFFu, 0xFFu, uint8_t(alpha * 255.0f));
    m_drawVertices.resize(m_modelVertices.size());
    for (size_t i = 0; i < m_modelVertices.size(); ++i) {
        const PG50::TTransformedLitVert& model = m_modelVertices[i];
        PG50::TTransformedLitVert& out = m_drawVertices[i];
        const PG50::TVec2 at = world.Transform(PG50::TVec2(model.pos.x, model.pos.y));
        out.pos = PG50::TVec3(at.x, at.y, model.pos.z);
        out.uv = model.uv;
        out.color = colour;
    }
}

void cSurface::Draw() {
    if (!(GetOpacity() > 0.0f) || !IsLoaded() || !m_renderTexture) return;
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer) return;
    PG50::TBasicEffect* effect = renderer->GetDefault2dEffect();
    effect->SetTexture(m_renderTexture);
    effect->SetBlendMode(PG50::kBlendNormal);
    TransformVertices();
    renderer->DrawIndexedVertices(PG50::TRenderer::kTriangleFan,
                                  PG50::TVertexSet(m_drawVertices.data(), uint32_t(m_drawVertices.size())),
                                  m_indices.data(), uint32_t(m_indices.size()));
    effect->SetTexture(PG50::TTextureRef());
}

// --- Events and bounds ---

void cSurface::FireEvent(int32_t kind, bool recursive) {
    // This check comes before the base handling, so a visibility change made by that handling is
    // not yet seen here.
    if (IsVisibleInHierarchy()) {
        CreateTarget();
    } else {
        ReleaseTarget();
    }
    cObject::FireEvent(kind, recursive);
}

const PG50::TRect& cSurface::GetBoundingRect(bool includeChildren) {
    // The returned reference points at m_bounds, so the next call overwrites it, even one with
    // another includeChildren.
    m_bounds = ComputeBoundingRect(includeChildren);
    return m_bounds;
}
