/*
 * Builds, maps and draws a grid of textured triangles. ReadSize and ChooseImage settle size and
 * picture, Create fills the vertex and index arrays, ComputeImageQuad stores the texture corners
 * that GridUV interpolates between, and Draw sends the arrays to the renderer. Create leaves the
 * vertices at their defaults and Draw changes only their colour, so the owner writes positions and
 * texture coordinates through GetVertices in between.
 */
#include "objects/grid_mesh.h"

#include <algorithm>
#include <cmath>

#include "core/xml_document.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/render_target_pool.h"

// One attribute is enough: the other side keeps the caller's value, and the two are accepted or
// refused together. A grid_width of 300 with a grid_height of 8 leaves both sides as they were.
void cGridMesh::ReadSize(const PG50::TiXmlElement* element, const char* kind, uint32_t& width, uint32_t& height) {
    int w = int(width), h = int(height);
    const bool gotWidth = XmlGetInt(element, "grid_width", w);
    const bool gotHeight = XmlGetInt(element, "grid_height", h);
    if (!gotWidth && !gotHeight) return;
    const auto inRange = [](int side) { return side >= int(kMinSide) && side <= int(kMaxSide); };
    // The range test comes first, so a negative side never reaches the unsigned product. 256 x 256
    // is exactly 65,536 points and passes.
    if (!inRange(w) || !inRange(h) || uint64_t(w) * uint64_t(h) > kMaxPoints) {
        PG50::pfWriteDbg("%s: a grid of %d x %d points cannot be drawn (each side 2 to 256); %u x %u kept", kind, w, h,
                         width, height);
        return;
    }
    width = uint32_t(w);
    height = uint32_t(h);
}

cGraphics* cGridMesh::ChooseImage(const cObject& object, const char* kind) {
    const std::vector<cGraphics*>& graphics = object.GetGraphics();
    // Testing before the decrement lets the unsigned index stop after 0 and copes with an empty
    // list.
    for (size_t i = graphics.size(); i-- > 0;) {
        if (graphics[i]->GetType() != kGraphicsParticles) return graphics[i];
    }
    PG50::pfWriteDbg("%s %s has no picture to draw", kind, object.GetName().c_str());
    return nullptr;
}

// Compares addresses only and never follows the image pointer, so it can be asked about a graphic
// that has been deleted.
bool cGridMesh::StillHolds(const cObject& object, const cGraphics* image) {
    const std::vector<cGraphics*>& graphics = object.GetGraphics();
    return image && std::find(graphics.begin(), graphics.end(), image) != graphics.end();
}

void cGridMesh::Create(uint32_t width, uint32_t height) {
    // Freeing first means a refused size leaves an empty grid, which Draw skips, not the old one.
    Free();
    if (width < kMinSide || height < kMinSide || uint64_t(width) * height > kMaxPoints) return;
    m_width = width;
    m_height = height;
    m_vertices.assign(size_t(width) * height, PG50::TTransformedLitVert{});
    m_indices.reserve(size_t(width - 1) * (height - 1) * 6);
    for (uint32_t i = 0; i + 1 < height; ++i) {
        for (uint32_t j = 0; j + 1 < width; ++j) {
            // The casts lose nothing: with at most 65,536 points the highest index is 65,535. In a
            // grid 4 wide, cell (1, 2) gives tl 9, tr 10, bl 13 and br 14.
            const uint16_t tl = uint16_t(j + width * i);
            const uint16_t tr = uint16_t(tl + 1);
            const uint16_t bl = uint16_t(j + width * (i + 1));
            const uint16_t br = uint16_t(bl + 1);
            m_indices.insert(m_indices.end(), {tl, br, tr, tl, bl, br});
        }
    }
}

void cGridMesh::Free() {
    m_width = m_height = 0;
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_indices.clear();
    m_indices.shrink_to_fit();
}

// When the image yields no quad the earlier corners stay, at first (0, 0) and (1, 1).
void cGridMesh::ComputeImageQuad(const cGraphics& image) {
    PG50::TVec2 corners[4];
    PG50::TVec2 topLeft, bottomRight;
    if (!image.GetTextureQuad(image.GetDrawParams(), corners, topLeft, bottomRight)) return;
    m_uvTopLeft = topLeft;
    m_uvBottomRight = bottomRight;
}

PG50::TVec2 cGridMesh::GridUV(uint32_t j, uint32_t i) const {
    // Dividing by the number of steps puts the last point exactly on the far edge: 4 points lie at
    // 0, 1/3, 2/3 and 1. A side of one point or none gives 0 instead of dividing by zero.
    const float fx = m_width > 1 ? float(j) / float(m_width - 1) : 0.0f;
    const float fy = m_height > 1 ? float(i) / float(m_height - 1) : 0.0f;
    return PG50::TVec2(m_uvTopLeft.x + fx * (m_uvBottomRight.x - m_uvTopLeft.x),
                       m_uvTopLeft.y + fy * (m_uvBottomRight.y - m_uvTopLeft.y));
}

void cGridMesh::Draw(const cGraphics& image, float alpha, bool repeat) {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    const PG50::TTextureRef& texture = image.GetTexture();
    if (!renderer || !texture || m_vertices.empty() || m_indices.empty()) return;
    PG50::TColor colour = image.GetColor();
    // The alpha argument replaces the picture's own alpha, it does not multiply it.
    colour.a = std::clamp(alpha, 0.0f, 1.0f);
    const PG50::TColor32 packed(colour);
    for (PG50::TTransformedLitVert& vertex : m_vertices) vertex.color = packed;

    PG50::TBasicEffect* effect = renderer->GetDefault2dEffect();
    effect->SetTexture(texture);
    int32_t blend = image.GetBlendMode();
    // Drawn into a render texture, the alpha accumulates as the graphics' does.
    if (PG50::NormalizeBlendMode(blend) == PG50::kBlendNormal && GetRenderTargetPool().IsRendering()) {
        blend = PG50::kBlendRenderTarget;
    }
    effect->SetBlendMode(blend);
    if (repeat) effect->SetTextureMapMode(PG50::TBasicEffect::kMapRepeat, PG50::TBasicEffect::kMapRepeat);
    renderer->DrawIndexedVertices(PG50::TRenderer::kTriangleList,
                                  PG50::TVertexSet(m_vertices.data(), uint32_t(m_vertices.size())), m_indices.data(),
                                  uint32_t(m_indices.size()));
    // The effect is the renderer's default one for 2D, so map mode, blend mode and texture are set
    // back for whoever draws with it next.
    if (repeat) effect->SetTextureMapMode(PG50::TBasicEffect::kMapNormal, PG50::TBasicEffect::kMapNormal);
    effect->SetBlendMode(PG50::kBlendNormal);
    effect->SetTexture(PG50::TTextureRef());
}

stImageArea GetImageArea(const cGraphics& image) {
    const PG50::TRect& r = image.GetImageRect();
    stImageArea area;
    area.left = r.left;
    area.top = r.top;
    area.width = int64_t(r.right) - r.left;
    area.height = int64_t(r.bottom) - r.top;
    return area;
}

bool ReadFiniteFloat(const PG50::TiXmlNode* element, const char* kind, const char* name, float& value) {
    // Read into a local, so a value that is not finite never reaches the caller. False means
    // either missing or refused; value is unchanged in both cases.
    float read = value;
    if (!XmlGetFloat(element, name, read)) return false;
    if (!std::isfinite(read)) {
        PG50::pfWriteDbg("%s: %s is not a finite number; %g kept", kind, name, double(value));
        return false;
    }
    value = read;
    return true;
}
