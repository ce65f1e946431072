// Pre-transformed, lit vertices and the vertex set the renderer draws from.
#pragma once

#include <cstdint>

#include "pg50/math.h"

namespace PG50 {

// 24 bytes, byte for byte what vertex producers (the particle library) write:
// position in world pixels (z is ignored by the 2D renderer), colour with
// alpha in the top byte, texture coordinates.
struct TTransformedLitVert {
    TVec3 pos;
    TColor32 color;
    TVec2 uv;
};
static_assert(sizeof(TTransformedLitVert) == 24, "vertex layout is shared with raw byte copies");

// A view over caller-owned vertices; the set never owns or copies them.
class TVertexSet {
public:
    TVertexSet() = default;
    TVertexSet(TTransformedLitVert* vertices, uint32_t count) : m_vertices(vertices), m_count(count) {}

    TTransformedLitVert* GetVertices() const { return m_vertices; }
    uint32_t GetCount() const { return m_count; }
    void SetVertices(TTransformedLitVert* vertices, uint32_t count) { m_vertices = vertices; m_count = count; }
    // The caller keeps the count within the array it handed over.
    void SetCount(uint32_t count) { m_count = count; }

private:
    TTransformedLitVert* m_vertices = nullptr;
    uint32_t m_count = 0;
};

// Four vertices of a quad in fan order (top-left, top-right, bottom-right,
// bottom-left) from its corners in that order and the texture coordinates of
// its top-left and bottom-right corners; z = 0. Draw them as type 6.
void CreateVertsFromRect(TTransformedLitVert out[4], const TVec2 corners[4], const TVec2& uvTopLeft,
                         const TVec2& uvBottomRight, TColor32 color);

}  // namespace PG50
