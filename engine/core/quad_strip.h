// cQuadStrip: fills rectangles with one colour through the renderer's default
// 2D effect (message backgrounds, letterbox bars, darkened areas).
#pragma once

#include <array>

#include "pg50/math.h"
#include "pg50/vertex_set.h"

namespace PG50 {
class TRenderer;
}

class cQuadStrip {
public:
    static constexpr size_t kVertexCount = 400;

    cQuadStrip();

    // Fills (x, y, w, h) in world coordinates with the strip's colour; the
    // default 2D effect is left without a texture.
    void Draw(float x, float y, float w, float h);

    void SetColor(PG50::TColor32 color) { m_color = color; }
    PG50::TColor32 GetColor() const { return m_color; }

private:
    PG50::TRenderer* m_renderer;
    std::array<PG50::TTransformedLitVert, kVertexCount> m_vertices{};
    PG50::TVec2 m_offset;
    PG50::TColor32 m_color;
};
