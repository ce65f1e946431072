// cSurface: the scene object kind "surface" (class code 16). Its own graphics
// and children are not drawn directly: every update renders them, in the
// object's local coordinates, into a texture of its own, which the draw shows
// as an ellipse (a fan of `triangles` triangles round the centre) inscribed
// in `width` x `height`. The whole content can so be shaped, faded and
// transformed as one picture.
//
// The texture exists while the surface is visible (made at load, by any
// event while it and its parents are visible, or by an update) and goes when
// it is hidden (any event), nearly transparent (world alpha below 0.001) or
// unloaded. A size of 0 (or less) makes no texture and draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "pg50/texture.h"
#include "pg50/vertex_set.h"
#include "scene/object.h"

class cSurface : public cObject {
public:
    // Fans outside 1 to this many triangles keep the default of 60 (the last
    // index must fit 16 bits).
    static constexpr int32_t kMaxTriangles = 65534;
    static constexpr int32_t kDefaultTriangles = 60;
    // A world alpha below this releases the texture.
    static constexpr float kMinAlpha = 0.001f;

    cSurface();
    ~cSurface() override;

    // The base object first, then `width`, `height` and `triangles`.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // The texture drawn as the fan, blend 0; no base drawing.
    void Draw() override;
    // The base update, then the subtree rendered into the texture.
    void Update(float dt) override;
    // The base unloading, then the texture released.
    void UnloadResources() override;
    // Makes or releases the texture by visibility, then the base handling.
    void FireEvent(int32_t kind, bool recursive) override;
    // Always computed afresh: the content moves without telling the object.
    const PG50::TRect& GetBoundingRect(bool includeChildren = true) override;
    // The base hook, then the texture made.
    void OnLoaded() override;

    // Makes the texture (sides the powers of two above the size) and the fan,
    // when there is no texture.
    void CreateTarget();
    // Empties the fan and, with a texture, withdraws the object from the
    // render-target pool and lets the texture go.
    void ReleaseTarget();
    // The fan through the object's world matrix, alpha = world alpha.
    void TransformVertices();

    // The texture side for a content side: the smallest power of two above it
    // up to `limit` (twice the limit from there on), 0 for 0.
    static uint32_t TextureSide(uint32_t side, uint32_t limit);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetTriangles() const { return m_triangles; }
    const PG50::TTextureRef& GetRenderTexture() const { return m_renderTexture; }
    const std::vector<PG50::TTransformedLitVert>& GetModelVertices() const { return m_modelVertices; }
    const std::vector<PG50::TTransformedLitVert>& GetDrawVertices() const { return m_drawVertices; }
    const std::vector<uint16_t>& GetIndices() const { return m_indices; }

private:
    // Renders the subtree into the cleared texture.
    void RenderContent();

    PG50::TTextureRef m_renderTexture;
    std::vector<PG50::TTransformedLitVert> m_modelVertices;
    std::vector<PG50::TTransformedLitVert> m_drawVertices;
    std::vector<uint16_t> m_indices;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_triangles = kDefaultTriangles;
    PG50::TRect m_bounds;
    // The debug line about a size without a texture is written once.
    bool m_toldNoSize = false;
};
