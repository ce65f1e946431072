/*
 * Turns a dial by the change in the pointer's angle around a centre and passes each turn on to
 * linked objects. OnLoaded resolves link names to objects before anything can turn them; a press
 * then stores the pointer's angle and its offset from the rotation, and Update works from these on
 * later frames. Within one step the links turn first, while the rotation still holds the old
 * angle, then the dial, then the move event and the marker check. Marker state lives in
 * m_currentMarker, which FindMarker's result is compared with. Angles pass through Wrap360 before
 * they are compared, so 0 and 360 count as the same place.
 */
#include "objects/spinner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/geometry.h"
#include "core/xml_document.h"
#include "objects/game_link.h"
#include "objects/route_object.h"
#include "pg50/debug.h"
#include "script/event.h"
#include "script/script_host.h"

namespace GUI {

namespace {

// Into [0, 360); NaN and infinities give 0.
float Wrap360(float angle) {
    // fmod of an infinity is NaN, and a NaN would slip through both comparisons below, so such
    // input ends here.
    if (!std::isfinite(angle)) return 0.0f;
    angle = std::fmod(angle, 360.0f);
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here.
    if (angle < 0.0f) angle += 360.0f;
    // A tiny negative angle rounds up to 360 itself.
    return angle >= 360.0f ? 0.0f : angle;
}

// Into (-180, 180].
float Around0(float angle) {
    // 270 becomes -90, while 180 itself stays 180.
    angle = Wrap360(angle);
    return angle > 180.0f ? angle - 360.0f : angle;
}

// The index is the marker's place in m_markers, so the first marker raises "$0". Reordering the
// list changes which flag a script sees.
std::string MarkerFlag(int32_t index) {
    char flag[16];
    std::snprintf(flag, sizeof flag, "$%d", index);
    return flag;
}

}  // namespace

cSpinner::cSpinner() {
    SetClassCode(kClassSpinner);
}

// --- Loading ---

void cSpinner::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    if (element) {
        XmlGetFloat(element, "marker_position", m_markerPosition);
        XmlGetInt(element, "snap", m_snap);
        XmlGetBool(element, m_wrap, "wrap");
        XmlGetFloat(element, "angle_step", m_angleStep);
        XmlGetFloat(element, "rotation_pivot_x", m_rotationPivot.x);
        XmlGetFloat(element, "rotation_pivot_y", m_rotationPivot.y);
        XmlGetFloat(element, "angle_range", m_angleRange);
        XmlGetBool(element, m_autoTrack, "auto_track");
        XmlGetFloat(element, "min_angle", m_minAngle);
        XmlGetFloat(element, "max_angle", m_maxAngle);
        if (const PG50::TiXmlElement* links = element->FirstChildElement("linked_spinners")) {
            for (const PG50::TiXmlElement* child = links->FirstChildElement("link"); child;
                 child = child->NextSiblingElement("link")) {
                stLink link;
                XmlGetString(child, "name", link.name);
                // A link without a name could never be resolved, so it is dropped here and takes
                // no place in m_links.
                if (link.name.empty()) continue;
                XmlGetFloat(child, "rotation_factor", link.rotationFactor);
                XmlGetBool(child, link.parentClipping, "parent_clipping");
                XmlGetBool(child, link.childClipping, "child_clipping");
                XmlGetBool(child, link.isRoute, "is_route");
                m_links.push_back(std::move(link));
            }
        }
        if (const PG50::TiXmlElement* markers = element->FirstChildElement("markers")) {
            for (const PG50::TiXmlElement* child = markers->FirstChildElement("marker"); child;
                 child = child->NextSiblingElement("marker")) {
                float position = 0.0f;
                XmlGetFloat(child, "pos", position);
                m_markers.push_back(position);
            }
        }
    }
    // The negated test also catches NaN, which compares false with everything. Update divides by
    // the step when it is above 1, and compares each move with it.
    if (!(m_angleStep > 0.0f) || !std::isfinite(m_angleStep)) {
        PG50::pfWriteDbg("GUI::cSpinner %s: angle_step %g is no step; it turns by single degrees", GetName().c_str(),
                         double(m_angleStep));
        m_angleStep = 1.0f;
    }
    // 0 means that no range is set; Update then clamps to 0..360 instead, if wrap is off.
    if (!std::isfinite(m_angleRange)) m_angleRange = 0.0f;
    // Added after the listed markers, so their indexes, and with them their flags, start at 0
    // whether or not marker_position is given.
    m_markers.push_back(Wrap360(m_markerPosition));
    cObject::LoadFromXml(document, element);
}

void cSpinner::OnLoaded() {
    cObject::OnLoaded();
    cScriptHost& host = GetScriptHost();
    cObject* location = host.GetCurrentLocationRoot();
    for (stLink& link : m_links) {
        cObject* found = location ? location->ResolveObject(link.name) : nullptr;
        // While its location is still being loaded, the dial's own tree.
        if (!found) found = GetRoot()->ResolveObject(link.name);
        // A dial linked to itself would be turned twice in each step, so such a link is treated as
        // unresolved. Every loop that turns links skips those with a null object.
        link.object = found == this ? nullptr : found;
        link.route = link.isRoute ? dynamic_cast<cRouteObject*>(found) : nullptr;
        if (!link.object) {
            PG50::pfWriteDbg("GUI::cSpinner %s: no linked object \"%s\"", GetName().c_str(), link.name.c_str());
        } else if (link.isRoute && !link.route) {
            PG50::pfWriteDbg("GUI::cSpinner %s: %s is no route; it is turned instead", GetName().c_str(),
                             link.name.c_str());
        }
        if (link.route) link.route->SetDrivenBySpinner(true);
    }
    if (m_autoTrack) {
        // PointerAngle measures around m_centre, so the centre has to be set first.
        m_centre = ComputeCentre();
        PointerAngle(m_pointerAngle);
        m_previousPointerAngle = m_pointerAngle;
    }
    m_lastAngle = GetRotation();
    m_angleOffset = m_autoTrack ? 0.0f : GetRotation() - m_pointerAngle;
    // Stored without firing an event. A dial that loads on a marker counts as having entered it,
    // and its first check there fires OnMarker, not OnMarkerEnter.
    m_currentMarker = FindMarker();
}

// --- Angles ---

PG50::TVec2 cSpinner::ComputeCentre() {
    // A pivot of (0, 0) counts as not given. Any other is used as it stands, without the world
    // matrix, so it must be in the same coordinates as the pointer.
    if (m_rotationPivot.x != 0.0f || m_rotationPivot.y != 0.0f) return m_rotationPivot;
    const PG50::TVec2& pivot = GetPivot();
    return TransformPointProjective(PG50::TPoint(TruncateToInt(pivot.x), TruncateToInt(pivot.y)), GetWorldMatrix());
}

bool cSpinner::PointerAngle(float& angle) const {
    PG50::TPoint pointer;
    // The caller's angle is left untouched on failure, so a member passed in keeps its last
    // measured value.
    if (!GetScriptHost().GetPointerPosition(pointer)) return false;
    angle = GetVectorAngle(PG50::TVec2(float(pointer.x) - m_centre.x, float(pointer.y) - m_centre.y));
    return true;
}

float cSpinner::GetAngle() const {
    const float rotation = GetRotation();
    if (m_wrap) return Wrap360(rotation);
    return std::isfinite(rotation) ? std::clamp(rotation, 0.0f, 360.0f) : 0.0f;
}

// The size d is the shortest of the three distances; the sign comes from trying whether b - d
// lands on a. From b = 350 to a = 10, d is 20 and b - d is 330, so the result is +20. From 10 to
// 350, b is raised to 370, b - d is 350, and the result is -20. The 0.01 absorbs rounding. An
// exact half turn fits both ways and gives -180.
float cSpinner::SignedDelta(float a, float b) {
    a = Wrap360(a);
    b = Wrap360(b);
    const float d = std::min({std::fabs(a - b), std::fabs(360.0f - (a - b)), std::fabs(360.0f - (b - a))});
    while (b - d < 0.0f) b += 360.0f;
    return std::fabs(std::fmod(b - d, 360.0f) - a) <= 0.01f ? -d : d;
}

void cSpinner::ClipAngle(float& angle, const cSpinner& spinner) {
    angle = Wrap360(angle);
    const float m = spinner.m_minAngle;
    const float M = spinner.m_maxAngle;
    if (m <= angle && angle <= M) return;
    // With limits 300 and 60 the range runs across 0: 350 passes the first half (300..420) and 30
    // the second (-60..60).
    if (M < m && ((m <= angle && angle <= M + 360.0f) || (m - 360.0f <= angle && angle <= M))) return;
    // Each distance is measured along the circle. With limits 30 and 90, an angle of 350 is 40
    // from the minimum (360 - 320) and 260 from the maximum, so it goes to 30.
    const float toMin = std::fabs((angle <= m ? 0.0f : 360.0f) - std::fabs(m - angle));
    const float toMax = std::fabs((angle >= M ? 0.0f : 360.0f) - std::fabs(M - angle));
    angle = toMin <= toMax ? m : M;
}

// --- Markers ---

int32_t cSpinner::FindMarker() const {
    const float a = GetAngle();
    const float snap = float(m_snap);
    for (size_t i = 0; i < m_markers.size(); ++i) {
        const float b = m_markers[i];
        // The snap distance is inclusive, and where the reach of two markers overlaps the one
        // earlier in the list wins.
        if (std::fabs(a - b) <= snap) return int32_t(i);
        if ((b - snap < 0.0f || b + snap > 360.0f) && std::fabs(360.0f - a - b) <= snap) return int32_t(i);
    }
    return -1;
}

void cSpinner::UpdateMarkers() {
    if (m_checkingMarkers) return;
    cObjectWalkGuard walk;
    m_checkingMarkers = true;
    const int32_t found = FindMarker();
    if (found >= 0) {
        const std::string flag = MarkerFlag(found);
        SetGameFlag(flag, true);
        // Going straight from one marker to another fires OnMarker, with no leave event for the
        // old one; so does every further check while the dial rests on the same marker.
        // m_currentMarker is updated before the event, so a handler reads the new marker.
        const bool entered = m_currentMarker == -1;
        m_currentMarker = found;
        cObject::FireEvent(entered ? EventKind::OnMarkerEnter : EventKind::OnMarker, false);
        SetGameFlag(flag, false);
    } else if (m_currentMarker != -1) {
        // The flag's name is built before m_currentMarker is reset, since it names the marker
        // being left.
        const std::string flag = MarkerFlag(m_currentMarker);
        SetGameFlag(flag, true);
        m_currentMarker = -1;
        cObject::FireEvent(EventKind::OnMarkerLeave, false);
        SetGameFlag(flag, false);
    }
    m_checkingMarkers = false;
}

// --- Turning ---

void cSpinner::TurnLink(stLink& link, float t) {
    const float u = link.rotationFactor * t;
    if (link.route) {
        // Progress is converted to degrees and back: 0.25 is 90, a turn of 36 makes it 126, and
        // the new progress is 0.35.
        link.route->SetProgress((link.route->GetProgress() * 360.0f + u) / 360.0f);
        return;
    }
    float rotation = link.object->GetRotation() + u;
    auto* other = dynamic_cast<cSpinner*>(link.object);
    if (other && link.childClipping) ClipAngle(rotation, *other);
    link.object->SetRotation(rotation);
    if (other) other->UpdateMarkers();
}

void cSpinner::StartTurning() {
    m_centre = ComputeCentre();
    if (!PointerAngle(m_pointerAngle)) return;
    m_previousPointerAngle = m_pointerAngle;
    // The offset keeps the grabbed point under the pointer. With rotation 90 and the pointer at 30
    // it is 60, so a pointer moved to 50 gives 110 and the dial does not jump on the press.
    m_angleOffset = m_autoTrack ? 0.0f : GetRotation() - m_pointerAngle;
    if (!m_autoTrack) return;
    float angle = m_pointerAngle;
    ClipAngle(angle, *this);
    SetRotation(angle);
    for (stLink& link : m_links) {
        if (!link.object) continue;
        float p = m_pointerAngle;
        if (link.parentClipping) ClipAngle(p, *this);
        TurnLink(link, p);
    }
}

void cSpinner::Update(float dt) {
    cObjectWalkGuard walk;
    m_direction = 0;
    float pointer = 0.0f;
    if ((m_dragging || (m_autoTrack && IsEnabled())) && PointerAngle(pointer)) {
        m_pointerAngle = pointer;
        // Measured the short way round: a drag across straight down turns
        // the dial as one across straight up does.
        const float e = SignedDelta(m_pointerAngle, m_previousPointerAngle);
        // m_previousPointerAngle moves on only when a step is taken, so slow motion adds up: with
        // a step of 15, three frames of 5 degrees turn the dial on the third.
        if (std::fabs(e) >= m_angleStep) {
            m_direction = e < 0.0f ? -1 : 1;
            // Larger steps move by whole multiples: 37 degrees with a step of 15 adds 30. Steps up
            // to 1 follow the pointer directly through the offset.
            float f = m_angleStep > 1.0f ? GetRotation() + std::trunc(e / m_angleStep) * m_angleStep
                                         : m_angleOffset + m_pointerAngle;
            if (m_wrap) {
                f = Wrap360(f);
            } else if (m_angleRange > 0.0f) {
                // The rotation is kept in [0, 360): measured from 0 first.
                f = std::clamp(Around0(f), -m_angleRange / 2.0f, m_angleRange / 2.0f);
            } else {
                f = std::isfinite(f) ? std::clamp(f, 0.0f, 360.0f) : 0.0f;
            }

            bool clippedKnown = false;
            float clippedTurn = 0.0f;
            for (stLink& link : m_links) {
                if (!link.object) continue;
                float t = e;
                if (link.parentClipping) {
                    // The turn the dial really makes is the same for each such link, so it is
                    // worked out once. At 80 with limits 0 and 90, a pointer turn of 30 gives 110,
                    // clipped to 90, and the link turns by 10. It needs the old rotation, hence
                    // SetRotation comes after this loop.
                    if (!clippedKnown) {
                        float clipped = f;
                        ClipAngle(clipped, *this);
                        float distance = std::fabs(Wrap360(GetRotation()) - clipped);
                        distance = std::min(distance, 360.0f - distance);
                        clippedTurn = float(m_direction) * distance;
                        clippedKnown = true;
                    }
                    t = clippedTurn;
                }
                TurnLink(link, t);
                if (link.route) link.route->FireEvent(EventKind::OnMouseDown, false);
                // The qualified call skips the overrides, so a linked spinner does not forward
                // this event to its own routes.
                link.object->cObject::FireEvent(EventKind::OnSliderMoves, false);
            }

            m_lastAngle = f;
            // min_angle and max_angle are applied last, so they hold whichever of the three modes
            // above produced the angle.
            ClipAngle(f, *this);
            SetRotation(f);
            m_previousPointerAngle = m_pointerAngle;
            cObject::FireEvent(EventKind::OnSliderMoves, false);
            UpdateMarkers();
        }
    }
    cObject::Update(dt);
}

// --- Events ---

void cSpinner::FireEvent(int32_t kind, bool recursive) {
    cObjectWalkGuard walk;
    // A turn goes on when the pointer leaves the dial.
    if (kind == EventKind::OnMouseLeave && m_dragging) return;
    if (IsEnabled()) {
        if (kind == EventKind::OnMouseDown) {
            m_dragging = true;
            StartTurning();
        } else if (kind == EventKind::OnMouseUp) {
            m_dragging = false;
            UpdateMarkers();
        } else if (kind == EventKind::OnEnabled && m_autoTrack) {
            StartTurning();
        }
    }
    // The disable arrives once the dial is disabled already.
    if (kind == EventKind::OnDisabled && m_dragging) {
        cScriptHost& host = GetScriptHost();
        if (!GetCursor().empty() && !host.GetSelectedItem() && !host.GetCursorObject()) host.SetDefaultCursor();
        // Called on the base class because m_dragging is still true, and this class's own
        // FireEvent would swallow the leave.
        cObject::FireEvent(EventKind::OnMouseLeave, false);
        m_dragging = false;
    }
    for (const stLink& link : m_links) {
        if (link.route) link.route->FireEvent(kind, false);
    }
    cObject::FireEvent(kind, recursive);
}

}  // namespace GUI
