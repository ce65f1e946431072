/*
 * Keeps an object on a polyline by one number, m_progress, and derives its position from it. A
 * drag goes from Update through MoveAlong: Project turns the pointer's motion into a distance,
 * SetTarget turns that into a target progress, Ease steps towards it, and SetProgress places the
 * object, checks the markers and refreshes the percent text. Scripted moves and resets enter at
 * SetProgress. Connected routes take the same SetTarget and Ease steps with a scaled distance,
 * once OnLoaded has resolved them.
 */
#include "objects/route_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/geometry.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "objects/game_link.h"
#include "objects/percent_text.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "script/event.h"

namespace {

// 0..1; NaN gives 0.
float Clamp01(float value) {
    if (!(value > 0.0f)) return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// The number in an element's text, as atof reads it; false without the
// element or its text.
bool ReadChildNumber(const PG50::TiXmlNode* parent, const char* name, float& value) {
    std::string text;
    if (!ReadChildString(parent, name, text)) return false;
    // Text without a number reads as 0 and still counts as found.
    value = float(std::atof(text.c_str()));
    return true;
}

std::string MarkerFlag(size_t index) {
    char flag[24];
    std::snprintf(flag, sizeof flag, "$%zu", index);
    return flag;
}

}  // namespace

cRouteObject::cRouteObject() {
    SetClassCode(kClassRoute);
}

// --- Loading ---

void cRouteObject::LoadSettings(cXmlDocument* document, const PG50::TiXmlElement* element) {
    const PG50::TiXmlElement* settings = element ? element->FirstChildElement("settings") : nullptr;
    if (settings) {
        m_points.assign(1, stPoint{GetPosition(), 0.0f});
        m_markers.clear();
        m_connections.clear();
        bool dropped = false;
        for (const PG50::TiXmlElement* child = settings->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const std::string tag = child->ValueStr();
            if (tag == "point") {
                if (m_points.size() >= kMaxPoints) {
                    dropped = true;
                    continue;
                }
                PG50::TVec2 point{0.0f, 0.0f};
                XmlGetFloat(child, "x", point.x);
                XmlGetFloat(child, "y", point.y);
                const stPoint& last = m_points.back();
                // Lengths add up along the way: from (0, 0) through (30, 40) and (30, 100) they
                // run 0, 50, 110.
                float length = last.length + (point - last.position).Length();
                // A length that is not finite gives the segment no extent, so lengths stay finite
                // and never fall, which the searches in PositionAt and SegmentVector rely on.
                if (!std::isfinite(length)) length = last.length;
                m_points.push_back(stPoint{point, length});
            } else if (tag == "marker") {
                stMarker marker;
                XmlGetFloat(child, "x", marker.centre);
                XmlGetFloat(child, "r", marker.radius);
                // Given in percent, kept as fractions: x 50 and r 5 cover progress 0.45 to 0.55.
                marker.centre /= 100.0f;
                marker.radius /= 100.0f;
                m_markers.push_back(marker);
            } else if (tag == "connected") {
                stConnection connection;
                XmlGetString(child, "name", connection.name);
                if (connection.name.empty()) continue;
                XmlGetFloat(child, "coef", connection.coef);
                XmlGetBool(child, connection.parentClipping, "parent_clipping");
                m_connections.push_back(std::move(connection));
            } else if (tag == "percent_indicator") {
                XmlGetString(child, "name", m_indicatorName);
                XmlGetString(child, "format", m_indicatorFormat);
            }
        }
        if (dropped) {
            PG50::pfWriteDbg("cRouteObject %s: more than %zu points; the rest are left out", GetName().c_str(),
                             kMaxPoints);
        }
        // The value is in percent; without one the progress stays as it is.
        float value = 0.0f;
        if (ReadChildNumber(settings, "value", value)) {
            const float percent = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 100.0f);
            m_progress = percent / 100.0f;
        }
        SetProgress(m_progress);
        m_startValue = m_progress;
        ReadChildNumber(settings, "move_time", m_moveTime);
    }
    cObject::LoadSettings(document, element);
}

void cRouteObject::OnLoaded() {
    cObject* root = GetRoot();
    for (stConnection& connection : m_connections) {
        cObject* found = root->ResolveObject(connection.name);
        connection.object = dynamic_cast<cRouteObject*>(found);
        if (!found) {
            PG50::pfWriteDbg("cRouteObject %s: no connected route \"%s\"", GetName().c_str(), connection.name.c_str());
        } else if (!connection.object || connection.object == this) {
            connection.object = nullptr;
            PG50::pfWriteDbg("cRouteObject %s: %s is no other route; not connected", GetName().c_str(),
                             connection.name.c_str());
        }
    }
    // A loaded progress waits until here to be placed, and the loaded start value is kept;
    // otherwise the progress at this point becomes what OnReset returns to.
    if (m_progressPending) {
        m_progressPending = false;
        SetProgress(m_progress);
    } else {
        m_startValue = m_progress;
    }
}

// --- Saved state ---

std::string cRouteObject::KeyPrefix(const std::string& prefix) const {
    // No separator follows the name: "lever" under "room" gives "room::levercur_value".
    return prefix.empty() ? GetName() : prefix + "::" + GetName();
}

void cRouteObject::SaveState(cSaveArchive& record, const std::string& prefix) {
    const std::string key = KeyPrefix(prefix);
    record.PutFloat(key + "cur_value", m_progress);
    record.PutFloat(key + "start_value", m_startValue);
    cObject::SaveState(record, prefix);
}

void cRouteObject::LoadState(cSaveArchive& record, const std::string& prefix) {
    const std::string key = KeyPrefix(prefix);
    float value = 0.0f;
    if (record.GetFloat(key + "cur_value", value)) {
        m_progress = Clamp01(value);
        m_targetProgress = m_progress;
        m_progressPending = true;
    }
    if (record.GetFloat(key + "start_value", value)) m_startValue = Clamp01(value);
    cObject::LoadState(record, prefix);
}

// --- Geometry ---

bool cRouteObject::CanMove() const {
    return m_points.size() >= 2 && GetLength() > 0.0f;
}

// Finds the first point at or past the wanted arc length and interpolates from the one before it.
// With lengths 0, 50, 110, progress 0.5 is 55, so 5 / 60 of the way along the second segment. A
// single point is returned for any progress.
PG50::TVec2 cRouteObject::PositionAt(float progress) const {
    if (m_points.empty()) return GetPosition();
    const float at = progress * GetLength();
    for (size_t i = 1; i < m_points.size(); ++i) {
        const stPoint& from = m_points[i - 1];
        const stPoint& to = m_points[i];
        if (at > to.length) continue;
        const float span = to.length - from.length;
        if (!(span > 0.0f)) return to.position;
        return from.position + (to.position - from.position) * ((at - from.length) / span);
    }
    return m_points.back().position;
}

PG50::TVec2 cRouteObject::SegmentVector() const {
    const float at = m_progress * GetLength();
    size_t segment = 0;
    for (size_t i = 1; i < m_points.size(); ++i) {
        // Both ends count and the first match wins: on a joint the earlier segment gives the
        // direction.
        if (m_points[i - 1].length <= at && at <= m_points[i].length) {
            segment = i - 1;
            break;
        }
    }
    if (segment + 1 >= m_points.size()) return PG50::TVec2(0.0f, 0.0f);
    return m_points[segment + 1].position - m_points[segment].position;
}

// Dot product over segment length: motion (10, 0) on segment (30, 40) gives 300 / 50 = 6, and
// motion against the segment is negative. The limit keeps one fast frame from going further than
// the length of the segment whose direction was used.
float cRouteObject::Project(const PG50::TVec2& motion) const {
    const PG50::TVec2 segment = SegmentVector();
    const float length = segment.Length();
    if (!(length > 0.0f) || !(motion.Length() > 0.0f)) return 0.0f;
    return std::clamp(motion.Dot(segment) / length, -length, length);
}

// --- Moving ---

void cRouteObject::SetProgress(float progress) {
    progress = Clamp01(progress);
    // A route without points has nowhere to put the object: it stays.
    if (!m_points.empty()) SetPosition(PositionAt(progress));
    m_progress = progress;
    UpdateMarkers();
}

void cRouteObject::SetTarget(float distance) {
    const float length = GetLength();
    if (!(length > 0.0f)) {
        m_targetProgress = m_progress;
        return;
    }
    m_targetProgress = Clamp01((length * m_progress + distance) / length);
}

// Covers dt / move_time of the way still left, so steps shrink on approach: with move_time 0.5 and
// dt 0.1 it is a fifth, from 0.5 towards 0.6 to 0.52. Without a move_time it arrives at once.
void cRouteObject::Ease(float dt) {
    if (!(m_moveTime > 0.0f)) {
        m_progress = m_targetProgress;
    } else {
        // A step longer than the easing time arrives; it never overshoots.
        const float share = std::clamp(dt / m_moveTime, 0.0f, 1.0f);
        m_progress += (m_targetProgress - m_progress) * share;
    }
    SetProgress(m_progress);
}

// Returns the projected distance, not how far the easing went; Update scales it for the connected
// routes.
float cRouteObject::MoveAlong(const PG50::TVec2& motion, float dt) {
    if (!CanMove()) return 0.0f;
    const float along = Project(motion);
    SetTarget(along);
    Ease(dt);
    return along;
}

// Moves that route alone, not the ones connected to it, so routes that name each other do not
// chase one another.
void cRouteObject::MoveConnected(cRouteObject& other, float distance, float dt) {
    if (!other.CanMove()) return;
    other.SetTarget(distance);
    other.Ease(dt);
}

void cRouteObject::SetPositionByCommand(float value, bool append) {
    if (!CanMove()) {
        PG50::pfWriteDbg("cRouteObject %s: no route to move along; the progress stays", GetName().c_str());
        return;
    }
    cObjectWalkGuard walk;
    const float length = GetLength();
    // CanMove has made sure of a length above 0. On 110 units, value 55 is progress 0.5; appending
    // 11 to that gives 0.6.
    const float wanted = append ? (value + length * m_progress) / length : value / length;
    const float progress = Clamp01(wanted);
    // A value past either end holds back the connections with parentClipping, even if this route
    // still moved up to that end.
    const bool clamped = progress != wanted;
    m_targetProgress = progress;
    SetProgress(progress);
    for (const stConnection& connection : m_connections) {
        cRouteObject* other = connection.object;
        if (!other) continue;
        if (!connection.parentClipping || !clamped) MoveConnected(*other, value * connection.coef, append ? 1.0f : 0.0f);
        other->UpdateMarkers();
    }
    UpdateMarkers();
}

// --- Markers and the percent text ---

void cRouteObject::UpdateMarkers() {
    if (!m_checkingMarkers && !m_markers.empty()) {
        cObjectWalkGuard walk;
        m_checkingMarkers = true;
        // A handler may move the route; the list itself stays as loaded.
        for (size_t i = 0; i < m_markers.size(); ++i) {
            const std::string flag = MarkerFlag(i);
            // The flag is up while marker i is being checked, so a handler can tell which marker
            // fired.
            SetGameFlag(flag, true);
            stMarker& marker = m_markers[i];
            // Both bounds are open, so a radius of 0 is never entered. m_progress is read afresh
            // for each marker: a handler that moves the route changes the outcome for the rest.
            if (marker.centre - marker.radius < m_progress && m_progress < marker.centre + marker.radius) {
                marker.inside = true;
                cObject::FireEvent(EventKind::OnMarkerEnter, false);
            } else if (marker.inside) {
                marker.inside = false;
                cObject::FireEvent(EventKind::OnMarkerLeave, false);
            }
            SetGameFlag(flag, false);
        }
        SetGameFlag(MarkerFlag(m_markers.size() - 1), false);
        m_checkingMarkers = false;
    }
    // Outside the guard, so a move made by a handler still refreshes the text.
    UpdatePercentText();
}

void cRouteObject::UpdatePercentText() {
    if (m_indicatorName.empty() || m_indicatorFormat.empty()) return;
    const int percent = std::clamp(TruncateToInt(m_progress * 100.0f), 0, 100);
    ShowPercentText(this, m_indicatorName, m_indicatorFormat, percent, m_formatSaid);
}

// --- Events and the frame ---

void cRouteObject::FireEvent(int32_t kind, bool recursive) {
    cObjectWalkGuard walk;
    if (IsEnabled() && kind == EventKind::OnMouseDown) {
        // Standing from the start, so the first motion fires OnDragged.
        if (!m_drivenBySpinner) m_tracking = m_standing = true;
    } else if (IsEnabled() && kind == EventKind::OnMouseUp) {
        m_tracking = m_standing = false;
    } else if (kind == EventKind::OnDisabled) {
        m_tracking = m_standing = false;
    } else if (kind == EventKind::OnReset) {
        m_progress = m_targetProgress = m_startValue;
        SetProgress(m_progress);
    }
    cObject::FireEvent(kind, recursive);
}

void cRouteObject::Update(float dt) {
    cObjectWalkGuard walk;
    const stPointerState input = ReadPointerState();
    if (!input.buttonDown) {
        m_tracking = m_standing = false;
        // Runs in each frame without the button, drag or no drag, so handlers of OnMouseUp must
        // bear repeats.
        FireEvent(EventKind::OnMouseUp, true);
    }
    const float dx = float(int64_t(input.pointer.x) - input.previous.x);
    const float dy = float(int64_t(input.pointer.y) - input.previous.y);
    if (m_tracking) {
        if (std::fabs(dx) + std::fabs(dy) < 1.0f) {
            // Fires in every still frame of a drag, while OnDragged fires once when motion
            // resumes.
            cObject::FireEvent(EventKind::OnDraggingStop, false);
            m_standing = true;
        } else if (m_standing) {
            cObject::FireEvent(EventKind::OnDragged, false);
            m_standing = false;
        }
    }
    // m_tracking is asked again because a handler above may have ended the drag. Without motion
    // there is no easing step, so the object rests short of a target not yet reached.
    if (m_tracking && (dx != 0.0f || dy != 0.0f)) {
        const float old = m_progress;
        const float along = MoveAlong(PG50::TVec2(dx, dy), dt);
        for (const stConnection& connection : m_connections) {
            cRouteObject* other = connection.object;
            if (!other) continue;
            // At either end of the route the progress no longer changes, so a connection with
            // parentClipping stops along with it.
            if (!connection.parentClipping || std::fabs(old - m_progress) > 0.0f) {
                MoveConnected(*other, connection.coef * along, dt);
            }
            other->UpdateMarkers();
        }
    }
    // Keeps OnMarkerEnter coming while the pointer rests inside a marker.
    if (m_tracking) UpdateMarkers();
    cObject::Update(dt);
}
