/*
 * Makes an image ripple by drawing it as a grid whose inner texture coordinates circle around
 * their resting places, while the grid's own shape stays still. Loading picks the image and sizes
 * the arrays, OnLoaded then lays out the points with random phases, and each Update advances the
 * phases and rewrites the vertices that Draw uses. The image belongs to the object, so Animate and
 * Draw both check that it is still held before touching it.
 */
#include "objects/distortion.h"

#include <cmath>

#include "core/xml_document.h"
#include "pg50/random.h"
#include "pg50/work_counters.h"
#include "scene/graphics.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTurn = 2.0f * kPi;

}  // namespace

cDistortion::cDistortion() {
    SetClassCode(kClassDistortion);
}

void cDistortion::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    cObject::LoadFromXml(document, element);
    if (!element) return;
    cGridMesh::ReadSize(element, "distortion", m_gridWidth, m_gridHeight);
    ReadFiniteFloat(element, "distortion", "radius", m_radius);
    ReadFiniteFloat(element, "distortion", "distortion_speed", m_speed);
    // Texturing options are accepted and have no effect.
    (void)element->FirstChildElement("texturing_options");
    m_image = cGridMesh::ChooseImage(*this, "distortion");
    if (m_image) m_image->SetEnabled(false);
    m_mesh.Create(m_gridWidth, m_gridHeight);
    // One point for each vertex, in the same row order, so a single index serves both arrays; the
    // mesh must be created first.
    m_points.assign(m_mesh.GetVertices().size(), stGridPoint{});
}

void cDistortion::OnLoaded() {
    cObject::OnLoaded();
    if (!m_image || m_points.empty()) return;
    const stImageArea area = GetImageArea(*m_image);
    const uint32_t w = m_mesh.GetWidth(), h = m_mesh.GetHeight();
    const float cw = area.StepX(w);
    for (uint32_t i = 0; i < h; ++i) {
        for (uint32_t j = 0; j < w; ++j) {
            stGridPoint& point = m_points[j + w * i];
            // Columns advance by the area's step, while rows divide the height by h - 1, which
            // needs at least two rows: a height of 90 over 4 rows gives 0, 30, 60 and 90.
            point.x = cw * float(j);
            // Rows spread over the whole height (the last row on the bottom edge).
            point.y = float(int64_t(i) * area.height / int64_t(h - 1));
            // Random starting angles keep neighbouring points from circling in step, which would
            // slide the picture instead of rippling it.
            point.phase = PG50::TRandom::RandFloat() * kTurn;
        }
    }
    m_mesh.ComputeImageQuad(*m_image);
}

void cDistortion::Update(float dt) {
    // Vertices are written only here, so a move made by the base update below reaches the mesh in
    // the next frame.
    Animate(dt);
    cObject::Update(dt);
}

void cDistortion::Animate(float dt) {
    if (m_image && !cGridMesh::StillHolds(*this, m_image)) m_image = nullptr;
    if (!m_image || m_mesh.IsEmpty()) return;
    const PG50::TMat3& world = m_image->GetWorldMatrix();
    const stImageArea area = GetImageArea(*m_image);
    // Turns the radius from pixels into a share of the image: 5 pixels of 200 give 0.025, scaled
    // further down by the texture span the image covers. An empty side gives no swing instead of a
    // division by zero.
    const float rx = area.width > 0 ? m_radius / float(area.width) : 0.0f;
    const float ry = area.height > 0 ? m_radius / float(area.height) : 0.0f;
    // A scrolling image keeps the rectangle taken before it scrolled.
    if (m_image->GetUVDirection() == PG50::TVec2(0.0f, 0.0f)) m_mesh.ComputeImageQuad(*m_image);
    const PG50::TVec2 size = m_mesh.GetUVBottomRight() - m_mesh.GetUVTopLeft();
    // Phases accumulate, so a single step that is not finite would spoil them for good; it counts
    // as no time.
    const float step = std::isfinite(dt) ? m_speed * dt : 0.0f;

    const uint32_t w = m_mesh.GetWidth(), h = m_mesh.GetHeight();
    std::vector<PG50::TTransformedLitVert>& vertices = m_mesh.GetVertices();
    for (uint32_t i = 0; i < h; ++i) {
        for (uint32_t j = 0; j < w; ++j) {
            const size_t k = j + size_t(w) * i;
            stGridPoint& point = m_points[k];
            // Kept within a turn, so a long run does not lose precision.
            point.phase = std::fmod(point.phase + step, kTurn);
            PG50::TVec2 uv = m_mesh.GridUV(j, i);
            // Border points keep their coordinates, which holds the picture's edges still. A grid
            // with only two rows or columns has no inner points and does not ripple.
            if (i > 0 && i + 1 < h && j > 0 && j + 1 < w) {
                uv.x += std::cos(point.phase) * rx * size.x;
                uv.y += std::sin(point.phase) * ry * size.y;
            }
            vertices[k].uv = uv;
            const PG50::TVec2 at = world.Transform(PG50::TVec2(point.x, point.y));
            vertices[k].pos = PG50::TVec3(at.x, at.y, 0.0f);
        }
    }
    PG50::CountWork(PG50::EWork::kMeshPointSteps, m_points.size());
}

void cDistortion::Draw() {
    if (!(GetOpacity() > 0.0f) || !IsLoaded()) return;
    if (m_image && !cGridMesh::StillHolds(*this, m_image)) m_image = nullptr;
    if (!m_image || m_mesh.IsEmpty() || !m_image->IsVisible()) {
        cObject::Draw();
        return;
    }
    if (m_image->GetType() == kGraphicsVideo) m_image->UploadVideoFrame();
    // Drawn ahead of the base drawing, so whatever the base draws lies over the mesh.
    m_mesh.Draw(*m_image, GetWorldAlpha(), true);
    // The base drawing leaves the image out by its opacity alone, so its
    // visibility, opacity and a running fade are as they were afterwards.
    const float opacity = m_image->GetOpacity();
    m_image->SetOpacity(0.0f);
    cObject::Draw();
    m_image->SetOpacity(opacity);
}
