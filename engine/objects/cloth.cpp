#include "objects/cloth.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/xml_document.h"
#include "objects/game_link.h"
#include "pg50/debug.h"
#include "pg50/work_counters.h"
#include "scene/graphics.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

float Length(const PG50::TVec2& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A tick runs once this little of it is still to come, so that frames which
// only just fall short of it (a clock that counts whole milliseconds) do not
// leave a tick out and run two in the next frame.
constexpr float kTickSlack = 0.001f;

}  // namespace

cCloth::cCloth() {
    SetClassCode(kClassCloth);
}

uint32_t cCloth::ParseAnchorSides(const std::string& text) {
    uint32_t bits = 0;
    if (text.find("top") != std::string::npos) bits |= kAnchorTop;
    if (text.find("right") != std::string::npos) bits |= kAnchorRight;
    if (text.find("bottom") != std::string::npos) bits |= kAnchorBottom;
    if (text.find("left") != std::string::npos) bits |= kAnchorLeft;
    return bits;
}

// --- Loading ---

void cCloth::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    cObject::LoadFromXml(document, element);
    if (!element) return;
    cGridMesh::ReadSize(element, "cloth", m_gridWidth, m_gridHeight);
    ReadFiniteFloat(element, "cloth", "elasticity", m_elasticity);
    if (XmlGetInt(element, "simulation_steps", m_simulationSteps) && m_simulationSteps > kMaxSimulationSteps) {
        PG50::pfWriteDbg("cloth %s: %d simulation steps counted as %d", GetName().c_str(), m_simulationSteps,
                         kMaxSimulationSteps);
        m_simulationSteps = kMaxSimulationSteps;
    }
    const uint64_t points = uint64_t(m_gridWidth) * m_gridHeight;
    if (m_simulationSteps > 0 && uint64_t(m_simulationSteps) * points > kMaxPointSteps) {
        const int32_t held = int32_t(std::max<uint64_t>(kMaxPointSteps / points, 1));
        PG50::pfWriteDbg("cloth %s: %d passes over %llu points are too many a frame; %d passes run", GetName().c_str(),
                         m_simulationSteps, static_cast<unsigned long long>(points), held);
        m_simulationSteps = held;
    }
    ReadFiniteFloat(element, "cloth", "snap_distance", m_snapDistance);
    ReadFiniteFloat(element, "cloth", "reaction_force", m_reactionForce);
    if (const PG50::TiXmlElement* gravity = element->FirstChildElement("gravity")) {
        ReadFiniteFloat(gravity, "cloth gravity", "x", m_gravity.x);
        ReadFiniteFloat(gravity, "cloth gravity", "y", m_gravity.y);
    }
    std::string sides;
    if (XmlGetString(element, "anchor_side", sides) && !sides.empty()) m_anchorSides = ParseAnchorSides(sides);
    ChooseImage();
    CreateArrays();
}

void cCloth::ChooseImage() {
    m_image = cGridMesh::ChooseImage(*this, "cloth");
    // The grid draws the picture; the graphic itself stays out of sight.
    if (m_image) m_image->SetVisible(false, 0.0f);
}

void cCloth::CreateArrays() {
    m_mesh.Create(m_gridWidth, m_gridHeight);
    m_points.assign(m_mesh.GetVertices().size(), stPoint{});
    m_links.clear();
    const uint32_t w = m_mesh.GetWidth();
    for (uint32_t i = 0; i + 1 < m_mesh.GetHeight(); ++i) {
        for (uint32_t j = 0; j + 1 < w; ++j) {
            const uint32_t tl = j + w * i, tr = tl + 1, bl = j + w * (i + 1), br = bl + 1;
            for (const auto& [a, b] : {std::pair{tl, br}, {br, tr}, {tr, tl}, {tl, bl}, {bl, br}, {bl, tr}}) {
                m_links.push_back(stLink{a, b, 0.0f});
            }
        }
    }
}

void cCloth::OnLoaded() {
    cObject::OnLoaded();
    BuildMesh();
}

void cCloth::BuildMesh() {
    if (!m_image || m_points.empty()) return;
    m_mesh.ComputeImageQuad(*m_image);
    const stImageArea area = GetImageArea(*m_image);
    const uint32_t w = m_mesh.GetWidth(), h = m_mesh.GetHeight();
    const float cw = area.StepX(w), ch = area.StepY(h);
    std::vector<PG50::TTransformedLitVert>& vertices = m_mesh.GetVertices();
    for (uint32_t i = 0; i < h; ++i) {
        for (uint32_t j = 0; j < w; ++j) {
            stPoint& point = m_points[j + w * i];
            point.position = point.previous = PG50::TVec2(cw * float(j), ch * float(i));
            point.acceleration = PG50::TVec2(0.0f, 0.0f);
            const bool anchored = (i == 0 && (m_anchorSides & kAnchorTop)) ||
                                  (j == 0 && (m_anchorSides & kAnchorLeft)) ||
                                  (i == h - 1 && (m_anchorSides & kAnchorBottom)) ||
                                  (j == w - 1 && (m_anchorSides & kAnchorRight));
            point.weight = anchored ? 0.0f : m_elasticity;
            vertices[j + w * i].uv = m_mesh.GridUV(j, i);
        }
    }
    for (stLink& link : m_links) link.rest = Length(m_points[link.b].position - m_points[link.a].position);
    for (int32_t pass = 0; pass < m_simulationSteps; ++pass) {
        Integrate(0.0f, stPush{});
        SatisfyConstraints();
    }
    CountSteps(1);
    m_pending = 0.0f;
    m_pushFromKnown = false;
}

void cCloth::CountSteps(int ticks) const {
    if (m_simulationSteps > 0 && ticks > 0)
        PG50::CountWork(PG50::EWork::kMeshPointSteps, uint64_t(ticks) * uint64_t(m_simulationSteps) * m_points.size());
}

// --- Update ---

bool cCloth::InCutsceneState() const {
    std::string state;
    return GetScriptHost().GetCurrentStateName(state) && state == "cutscene";
}

void cCloth::Update(float dt) {
    // "OnDragged" may run a handler that destroys this object: not before we are done.
    cObjectWalkGuard walk;
    // The cutscene screen fast-forwards with long steps; the cloth holds still then.
    if (!(dt >= 0.1f && InCutsceneState())) Simulate(dt);
    cObject::Update(dt);
}

void cCloth::Simulate(float dt) {
    if (m_simulationSteps <= 0) return;
    // The passes do not scale with the step (gravity pulls by the step
    // squared, a link gives back a fixed share of its stretch a pass, a
    // point keeps its speed from pass to pass), so the cloth hangs and moves
    // as it was made to look only in steps of 16 ms: longer or uneven frames
    // swung it about for good. The frame's step runs in such ticks.
    if (dt > 0.0f) m_pending = std::min(m_pending + dt, kTick * float(kMostTicks));
    const uint64_t perTick = uint64_t(m_simulationSteps) * m_points.size();
    const int most = int(std::clamp<uint64_t>(kMaxPointSteps / std::max<uint64_t>(perTick, 1), 1, kMostTicks));
    int ticks = 0;
    for (; ticks < most && m_pending > kTick - kTickSlack; ++ticks) m_pending -= kTick;

    // The pointer's way since the last tick: from where it stood at the last
    // frame, or at the first of the frames since then that ran no tick.
    const bool pushOn = m_reactionForce > 0.0f && GetScriptHost().IsInputAllowed();
    const stPointerState input = pushOn ? ReadPointerState() : stPointerState{};
    const PG50::TPoint from = m_pushFromKnown && input.known ? m_pushFrom : input.previous;

    if (ticks == 0) {
        m_pushFrom = from;
        m_pushFromKnown = input.known;
        // Nothing moves; the vertices follow the image when it moved.
        if (m_image && cGridMesh::StillHolds(*this, m_image) && !m_mesh.IsEmpty() &&
            !(m_image->GetWorldMatrix() == m_placedWith))
            PlaceVertices(m_image->GetWorldMatrix());
        return;
    }
    m_pushFromKnown = false;
    // The way is shared out evenly among the frame's ticks.
    const PG50::TVec2 start(float(from.x), float(from.y)), end(float(input.pointer.x), float(input.pointer.y));
    const PG50::TVec2 way = end - start;
    for (int tick = 0; tick < ticks; ++tick) {
        stPush push;
        push.on = input.known && !(input.pointer == from);
        push.from = start + way * (float(tick) / float(ticks));
        push.to = tick + 1 == ticks ? end : start + way * (float(tick + 1) / float(ticks));
        for (int32_t pass = 0; pass < m_simulationSteps; ++pass) {
            Integrate(kTick, push);
            SatisfyConstraints();
        }
    }
    CountSteps(ticks);
}

void cCloth::PlaceVertices(const PG50::TMat3& world) {
    std::vector<PG50::TTransformedLitVert>& vertices = m_mesh.GetVertices();
    for (size_t k = 0; k < m_points.size(); ++k) {
        const PG50::TVec2 at = world.Transform(m_points[k].position);
        vertices[k].pos = PG50::TVec3(at.x, at.y, 0.0f);
    }
    m_placedWith = world;
}

void cCloth::Integrate(float dt, const stPush& push) {
    if (m_image && !cGridMesh::StillHolds(*this, m_image)) m_image = nullptr;
    if (!m_image || m_mesh.IsEmpty()) return;
    const PG50::TMat3& world = m_image->GetWorldMatrix();

    // A push needs a moving pointer: one resting over the cloth pushes nothing
    // and tells nobody. Settling passes (step 0) never push.
    bool pushOn = push.on && dt > 0.0f && m_reactionForce > 0.0f && GetScriptHost().IsInputAllowed();
    PG50::TVec2 local, motion;
    // A pushed point is carried at most as fast as the pointer goes: each of
    // the tick's passes moves it by no more than its share of the pointer's
    // way, in local pixels. Unbounded, a quick sweep flung the cloth far
    // faster than the hand and the links could not hold it.
    float mostStep = 0.0f;
    if (pushOn) {
        const float det = world.Determinant();
        pushOn = std::isfinite(det) && det != 0.0f;
        if (pushOn) {
            const PG50::TMat3 inverse = InvertMatrix(world);
            local = inverse.Transform(push.to);
            const PG50::TVec2 before = inverse.Transform(push.from);
            motion = push.to - push.from;
            mostStep = Length(local - before) / float(std::max(1, m_simulationSteps));
        }
    }
    const float snap2 = m_snapDistance * m_snapDistance;
    const float dt2 = dt * dt;
    bool pushed = false;
    std::vector<PG50::TTransformedLitVert>& vertices = m_mesh.GetVertices();
    for (size_t k = 0; k < m_points.size(); ++k) {
        stPoint& p = m_points[k];
        if (p.weight > 0.0f) {
            const PG50::TVec2 d = p.position - local;
            const bool near = pushOn && d.x * d.x + d.y * d.y < snap2;
            if (near) {
                p.acceleration += motion * m_reactionForce;
                pushed = true;
            }
            PG50::TVec2 step = (p.position - p.previous) + p.acceleration * dt2;
            const float length = Length(step);
            if (near && length > mostStep) step = step * (mostStep / length);
            p.previous = p.position;
            p.position += step;
            p.acceleration = m_gravity;
        }
        const PG50::TVec2 at = world.Transform(p.position);
        vertices[k].pos = PG50::TVec3(at.x, at.y, 0.0f);
    }
    m_placedWith = world;
    if (pushed) FireEvent(EventKind::OnDragged, false);
}

void cCloth::SatisfyConstraints() {
    for (const stLink& link : m_links) {
        stPoint& a = m_points[link.a];
        stPoint& b = m_points[link.b];
        const float weights = a.weight + b.weight;
        const PG50::TVec2 v = b.position - a.position;
        const float length = Length(v);
        if (!(length > 0.0f) || !(weights > 0.0f)) continue;
        // The unit vector scaled by e: one pass takes 1 / L of the stretch
        // away. Data is tuned to this.
        const float e = (length - link.rest) / (length * weights);
        if (!(e > 0.0f)) {
            // Pressed shorter than the least length, a link pushes back at once:
            // cells then cannot fold over, and the cloth bunches but never
            // crumples.
            const float shortfall = length - link.rest * kLeastLength;
            if (!(shortfall < 0.0f)) continue;
            const PG50::TVec2 n = v * (1.0f / length);
            a.position += n * (shortfall / weights * a.weight);
            b.position -= n * (shortfall / weights * b.weight);
            continue;
        }
        // Beyond the most stretch the whole excess is taken back at once.
        const float excess = length - link.rest * kMostStretch;
        const float pull = excess > 0.0f ? std::max(e, excess / weights) : e;
        const PG50::TVec2 n = v * (1.0f / length);
        a.position += n * (pull * a.weight);
        b.position -= n * (pull * b.weight);
    }
}

// --- Drawing and copying ---

void cCloth::Draw() {
    if (!(GetOpacity() > 0.0f) || !IsLoaded()) return;
    if (m_image && cGridMesh::StillHolds(*this, m_image)) m_mesh.Draw(*m_image, GetWorldAlpha(), false);
    cObject::Draw();
}

void cCloth::CopyFrom(const cObject& source) {
    cObject::CopyFrom(source);
    const cCloth* cloth = dynamic_cast<const cCloth*>(&source);
    if (!cloth || cloth == this || source.GetClassCode() != kClassCloth) return;
    m_gridWidth = cloth->m_gridWidth;
    m_gridHeight = cloth->m_gridHeight;
    m_elasticity = cloth->m_elasticity;
    m_simulationSteps = cloth->m_simulationSteps;
    m_snapDistance = cloth->m_snapDistance;
    m_reactionForce = cloth->m_reactionForce;
    m_gravity = cloth->m_gravity;
    m_anchorSides = cloth->m_anchorSides;
    ChooseImage();
    CreateArrays();
    BuildMesh();
}
