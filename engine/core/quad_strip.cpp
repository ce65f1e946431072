#include "core/quad_strip.h"

#include "pg50/renderer.h"

cQuadStrip::cQuadStrip() : m_renderer(PG50::TRenderer::GetInstance()) {}

void cQuadStrip::Draw(float x, float y, float w, float h) {
    // The renderer in place now: a strip may outlive the one it was made
    // with, or be made before any exists.
    m_renderer = PG50::TRenderer::GetInstance();
    if (!m_renderer) return;
    m_renderer->GetDefault2dEffect()->SetTexture(PG50::TTextureRef());
    const PG50::TVec2 corners[4] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    for (int i = 0; i < 4; ++i) {
        m_vertices[i].pos = PG50::TVec3(corners[i].x, corners[i].y, 0.0f);
        m_vertices[i].color = m_color;
        m_vertices[i].uv = PG50::TVec2(0, 0);
    }
    const PG50::TVertexSet set(m_vertices.data(), 4);
    m_renderer->DrawVertices(PG50::TRenderer::kTriangleStrip, set);
}
