// cGridMesh: the textured grid that the cloth and the distortion draw their
// image with instead of a quad. A grid of w x h points is stored row by row
// (point (j, i) at j + w x i); each cell (j, i) gives the triangles
// (TL, BR, TR) and (TL, BL, BR). Both arrays are made once per load and
// written in place every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "pg50/vertex_set.h"
#include "pg50/xml.h"

class cGraphics;
class cObject;

class cGridMesh {
public:
    static constexpr uint32_t kDefaultSide = 4;
    // Grids outside these bounds keep the default size: a side below 2 has
    // no cells, and the 16-bit indices reach 65,536 points.
    static constexpr uint32_t kMinSide = 2;
    static constexpr uint32_t kMaxSide = 256;
    static constexpr uint64_t kMaxPoints = 65536;

    // Reads `grid_width` and `grid_height` (the kind's name goes into the
    // debug line of a size out of bounds, which keeps the 4 x 4 default).
    static void ReadSize(const PG50::TiXmlElement* element, const char* kind, uint32_t& width, uint32_t& height);
    // The last graphic of the object that is not a particle system; null
    // (with one debug line) when there is none.
    static cGraphics* ChooseImage(const cObject& object, const char* kind);
    // Whether the graphic is still one of the object's (a script may take
    // graphics away).
    static bool StillHolds(const cObject& object, const cGraphics* image);

    // Makes the vertices (white, at the origin) and the indices; a size out of
    // bounds makes none.
    void Create(uint32_t width, uint32_t height);
    void Free();
    bool IsEmpty() const { return m_vertices.empty(); }

    // The texture coordinates of the image's top-left and bottom-right
    // corners; nothing without a texture.
    void ComputeImageQuad(const cGraphics& image);
    // The texture coordinate of grid point (j, i) laid out evenly over the
    // image quad.
    PG50::TVec2 GridUV(uint32_t j, uint32_t i) const;

    // One indexed draw of the triangles with the image's texture, colour and
    // blend mode, every vertex's alpha the given one; with repeat the texture
    // map mode is 1 in both directions meanwhile.
    void Draw(const cGraphics& image, float alpha, bool repeat);

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    std::vector<PG50::TTransformedLitVert>& GetVertices() { return m_vertices; }
    const std::vector<PG50::TTransformedLitVert>& GetVertices() const { return m_vertices; }
    const std::vector<uint16_t>& GetIndices() const { return m_indices; }
    const PG50::TVec2& GetUVTopLeft() const { return m_uvTopLeft; }
    const PG50::TVec2& GetUVBottomRight() const { return m_uvBottomRight; }

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    PG50::TVec2 m_uvTopLeft{0.0f, 0.0f};
    PG50::TVec2 m_uvBottomRight{1.0f, 1.0f};
    std::vector<PG50::TTransformedLitVert> m_vertices;
    std::vector<uint16_t> m_indices;
};

// The picture's rectangle in texels (the tiling rectangle when tiled):
// left, top, width and height, wide enough for any rectangle.
struct stImageArea {
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
    // The whole-texel spacing of `count` points over the width and the height
    // (count - 1 steps), as the grids lay them out; 0 for fewer than 2.
    float StepX(uint32_t count) const { return count > 1 ? float(width / int64_t(count - 1)) : 0.0f; }
    float StepY(uint32_t count) const { return count > 1 ? float(height / int64_t(count - 1)) : 0.0f; }
};
stImageArea GetImageArea(const cGraphics& image);

// Reads a float attribute only when it is a finite number (a debug line
// otherwise), so later arithmetic never meets NaN from data.
bool ReadFiniteFloat(const PG50::TiXmlNode* element, const char* kind, const char* name, float& value);
