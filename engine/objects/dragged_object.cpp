/*
 * Moves a scene object with the mouse, either by following the pointer itself or by handing the
 * object to the controller as the cursor object. A press records the grab offset and arms the
 * flags, and Update then measures the pointer's motion each frame and passes direct-mode steps to
 * Drag. Drag clamps the step to the bounding object, shortens it against sibling areas, scales it
 * and passes its length to connected objects. The standing and sent flags make each event fire
 * once per burst of motion, so every path that ends or pauses a drag must reset them. OnLoaded
 * must have resolved the names before bounds, completion or connections take effect.
 */
#include "objects/dragged_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/geometry.h"
#include "core/xml_document.h"
#include "objects/game_link.h"
#include "pg50/debug.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// The one bounding object that lives in the interface rather than in the
// location: the tube minigame's frame.
constexpr const char* kTubeBoundingName = "bounding_obj_for_tube_mi";
constexpr const char* kTubeGuiObject = "02_tube";

const PG50::TiXmlElement* SettingsOf(const PG50::TiXmlElement* element) {
    return element ? element->FirstChildElement("settings") : nullptr;
}

// Shared edges count as inside, so an object may lie flush against its bounds.
bool Inside(const PG50::TRect& r, const PG50::TRect& b) {
    return r.left >= b.left && r.top >= b.top && r.right <= b.right && r.bottom <= b.bottom;
}

// The result equals one of the inputs exactly when that input lies wholly inside the other, which
// is how Release tests for completion.
PG50::TRect Intersection(const PG50::TRect& a, const PG50::TRect& b) {
    return PG50::TRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom));
}

// The rectangle of a bounding object: its area when it has one, else its
// bounding rectangle.
PG50::TRect BoundsOf(cObject* object) {
    // ClampToBounding reads an empty rectangle as no limit, so a missing bounding object leaves
    // the drag free.
    if (!object) return PG50::TRect();
    const PG50::TRect area = object->GetAreaRect(true);
    if (!area.IsEmpty()) return area;
    // Called for its effect alone, as the returned matrix is dropped; it has to come before the
    // bounding rectangle is read.
    object->GetWorldMatrix();
    return object->GetBoundingRect(true);
}

// How far a rectangle can go along one axis before it runs into the
// obstacle, by whole pixels up to `limit` (positive). The other axis's
// interval is fixed. Answers the steps free of collision; the same as
// stepping pixel by pixel and stopping before the first colliding step.
int64_t FreeSteps(int64_t low, int64_t high, int64_t obstacleLow, int64_t obstacleHigh, bool forward, int64_t limit) {
    // The step s collides when the moved interval overlaps the obstacle's.
    int64_t first;
    int64_t last;
    // Moving forward, an interval 0..10 with an obstacle at 15..20 gives first = 6 and last = 19,
    // so five steps are free and the edges end up touching at 15.
    if (forward) {
        first = std::max<int64_t>(1, obstacleLow - high + 1);
        last = obstacleHigh - low - 1;
    } else {
        // The mirror case: from 30..40 back towards 15..20, first is 11 and last is 24, so ten
        // steps are free and the low edge stops at 20.
        first = std::max<int64_t>(1, low - obstacleHigh + 1);
        last = high - obstacleLow - 1;
    }
    // first > last means the obstacle lies behind, or a single step already clears it. When the
    // two overlap more deeply first is 1, so the answer is 0 and the object cannot move further
    // through the obstacle.
    if (first > last || first > limit) return limit;
    return first - 1;
}

}  // namespace

cDraggedObject::cDraggedObject() {
    SetClassCode(kClassDragged);
}

// --- Loading ---

void cDraggedObject::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    // The attributes have to be read before the base load, which brings in the overrides from the
    // settings; read afterwards, they would overwrite those.
    if (element) {
        XmlGetBool(element, m_onCursorIfMouseDown, "on_cursor_if_mousedown");
        XmlGetBool(element, m_alwaysInTop, "always_in_top");
        XmlGetInt(element, "insensitivity", m_insensitivity);
        XmlGetBool(element, m_leaveOnPlace, "leave_on_place");
        XmlGetBool(element, m_collisions, "collisions");
        XmlGetString(element, "bounding", m_bounding);
        XmlGetString(element, "complete_area", m_completeArea);
        XmlGetVec2("directions", element, m_directions);
        if (const PG50::TiXmlElement* settings = SettingsOf(element)) {
            for (const PG50::TiXmlElement* link = settings->FirstChildElement("connection"); link;
                 link = link->NextSiblingElement("connection")) {
                stConnection connection;
                ReadChildString(link, "name", connection.name);
                // A connection is found by its name alone, so one without a name could never be
                // resolved.
                if (connection.name.empty()) continue;
                // Without factors a connected object stays still.
                XmlGetVec2("directions", link, connection.directions);
                m_connections.push_back(std::move(connection));
            }
        }
    }
    cObject::LoadFromXml(document, element);
}

// Takes the same switches as LoadFromXml but from child elements; the connections are not read
// here.
void cDraggedObject::LoadSettings(cXmlDocument* document, const PG50::TiXmlElement* element) {
    if (const PG50::TiXmlElement* settings = SettingsOf(element)) {
        ReadChildBool(settings, "on_cursor_if_mousedown", m_onCursorIfMouseDown);
        ReadChildBool(settings, "always_in_top", m_alwaysInTop);
        ReadChildInt(settings, "insensitivity", m_insensitivity);
        ReadChildBool(settings, "leave_on_place", m_leaveOnPlace);
        ReadChildBool(settings, "collisions", m_collisions);
        ReadChildString(settings, "bounding", m_bounding);
        ReadChildString(settings, "complete_area", m_completeArea);
        XmlGetVec2("directions", settings, m_directions);
    }
    cObject::LoadSettings(document, element);
}

// Turns the loaded names into plain pointers that this object does not own. A name that is not
// found leaves a null, and the code that uses the pointer then skips that feature.
void cDraggedObject::OnLoaded() {
    cScriptHost& host = GetScriptHost();
    cObject* root = host.GetCurrentLocationRoot();
    // The tube frame is left out of the test because it is looked up through the interface and
    // needs no location root.
    const bool wantsRoot =
        (!m_bounding.empty() && m_bounding != kTubeBoundingName) || !m_completeArea.empty() || !m_connections.empty();
    if (!root && wantsRoot) {
        PG50::pfWriteDbg("cDraggedObject %s: no current location; its bounding, completion area and connections are off",
                         GetName().c_str());
    }
    // Logs a failed search only when there is a root, since a missing root has been reported once
    // above.
    const auto find = [&](const std::string& name, const char* what) -> cObject* {
        cObject* found = root ? root->FindChild(name, true) : nullptr;
        if (!found && root) PG50::pfWriteDbg("cDraggedObject %s: no %s \"%s\"", GetName().c_str(), what, name.c_str());
        return found;
    };

    // Cleared first, so a repeated call without a bounding name does not keep the earlier object.
    m_boundingObject = nullptr;
    if (m_bounding == kTubeBoundingName) {
        cObject* tube = host.FindGuiObject(kTubeGuiObject);
        m_boundingObject = tube ? tube->FindChild(m_bounding, true) : nullptr;
    } else if (!m_bounding.empty()) {
        m_boundingObject = find(m_bounding, "bounding object");
    }
    m_completeAreaObject = m_completeArea.empty() ? nullptr : find(m_completeArea, "completion area");

    for (auto it = m_connections.begin(); it != m_connections.end();) {
        cObject* found = find(it->name, "connected object");
        // An object connected to itself would be moved a second time by each of its own drag
        // steps, so the entry is dropped. erase already yields the next entry, hence no increment
        // on this path.
        if (found == this) {
            it = m_connections.erase(it);
            continue;
        }
        // MoveConnected works on the other object's drag state, so only a dragged object will do.
        // An entry that fails here stays in the list with a null object and is skipped later.
        it->object = dynamic_cast<cDraggedObject*>(found);
        if (found && !it->object) {
            PG50::pfWriteDbg("cDraggedObject %s: %s is no dragged object; not connected", GetName().c_str(),
                             it->name.c_str());
        }
        ++it;
    }
}

// --- Events ---

void cDraggedObject::FireEvent(int32_t kind, bool recursive) {
    // Handlers below may destroy this object: not before we are done.
    cObjectWalkGuard walk;
    // The drag state changes before the base class runs the handlers, so a handler of the press
    // already finds the object dragging. An early return inside Release does not hold the event
    // back.
    if (kind == EventKind::OnMouseDown) {
        Press();
    } else if (kind == EventKind::OnMouseUp) {
        Release(recursive);
    }
    cObject::FireEvent(kind, recursive);
}

// Starts a drag as standing with nothing sent, so the first motion that reaches the insensitivity
// fires "OnDragged".
void cDraggedObject::Press() {
    cObject::FireEvent(EventKind::OnMouseEnter, false);
    if (m_onCursorIfMouseDown) {
        GetScriptHost().SetCursorObject(this, 0.0f, false, nullptr, false, true, nullptr);
        if (m_alwaysInTop) {
            if (cObject* parent = GetParent()) parent->MoveChildToTop(this);
        }
    } else {
        const stPointerState input = ReadPointerState();
        // Keeps the object from jumping to the pointer. Pressed at (110, 70) with the object at
        // (100, 50), the offset is (-10, -20); a pointer at (115, 70) then asks for a move of (5,
        // 0).
        m_grabOffset = GetPosition() - PG50::TVec2(float(input.pointer.x), float(input.pointer.y));
    }
    m_dragging = true;
    m_standing = true;
    m_draggedSent = false;
}

// Runs for real releases and also in each frame without a held button, so its steps must bear
// repeating.
void cDraggedObject::Release(bool recursive) {
    cScriptHost& host = GetScriptHost();
    if (m_onCursorIfMouseDown) {
        // Only the release that ends a drag uses the object and takes it off
        // the pointer; the every-frame release of an idle pointer must not
        // use it again, nor drop what the controller carries meanwhile.
        // One the controller let go of meanwhile (a right click, a window)
        // is back in its place and no longer in use.
        if (m_dragging && host.GetCursorObject() == this) {
            // The frame's own release comes before the controller has found
            // the object under the pointer; its release follows in this frame.
            if (recursive && host.GetPressedObject() == this && ReadPointerState().primaryReleased) return;
            cObject* target = host.GetPointedObject();
            // The flag is up only while the target handles the event, which lets a handler tell
            // which object is being used on it.
            SetGameFlag(GetName(), true);
            // A disabled widget under the pointer (a recharging skip) only
            // covers what lies beneath it: nothing is used on it.
            if (target && target->IsEnabled()) target->FireEvent(EventKind::OnUseItem, false);
            SetGameFlag(GetName(), false);
            // Read before the object leaves the pointer, because that can put it back in its
            // former place.
            const PG50::TVec2 released = GetPosition();
            // Asked again because the handler of "OnUseItem" may have changed what the pointer
            // carries, and that must not be taken away here.
            if (host.GetCursorObject() == this) {
                host.SetCursorObject(nullptr, 0.0f, false, nullptr, false, true, nullptr);
                if (m_leaveOnPlace) SetPosition(released);
            }
        }
    } else {
        if (cObject* area = m_completeAreaObject) {
            GetWorldMatrix();
            const PG50::TRect own = GetBoundingRect(true);
            const PG50::TRect goal = area->GetAreaRect(true);
            // With a goal of 0..50 on both axes, an object at 10..20 passes, while one at 45..55
            // is cut to 45..50 and fails. An empty rectangle is refused first, as it says nothing
            // about where the object is.
            if (!own.IsEmpty() && Intersection(goal, own) == own) {
                const std::string flag = "$" + GetName();
                SetGameFlag(flag, true);
                area->FireEvent(EventKind::OnUseItem, false);
                SetGameFlag(flag, false);
            }
        }
        cObject::FireEvent(EventKind::OnDraggingStop, false);
    }
    // Not reached by the early return above, so the controller's release later in the same frame
    // still finds the drag running.
    m_dragging = false;
    m_standing = false;
    m_draggedSent = false;
}

// --- Update ---

void cDraggedObject::Update(float dt) {
    cObjectWalkGuard walk;
    cObject::Update(dt);
    const stPointerState input = ReadPointerState();
    if (!input.buttonDown) {
        m_standing = false;
        m_draggedSent = false;
        // Goes through this class's own FireEvent, so the release logic runs before the handlers.
        FireEvent(EventKind::OnMouseUp, true);
        return;
    }
    // The button may be held after a press somewhere else, which does not concern this object.
    if (!m_dragging) return;

    // Taken in 64 bits because the difference of two 32-bit coordinates can overflow. From (10,
    // 10) to (13, 6) the motion is 3 + 4 = 7.
    const int64_t dx = int64_t(input.pointer.x) - input.previous.x;
    const int64_t dy = int64_t(input.pointer.y) - input.previous.y;
    const int32_t motion = int32_t(std::min<int64_t>(std::llabs(dx) + std::llabs(dy), INT32_MAX));
    // With the default insensitivity of 2, a motion of one pixel counts as rest. m_standing keeps
    // the stop event from repeating while the pointer stays still.
    if (motion < m_insensitivity && !m_standing) {
        cObject::FireEvent(EventKind::OnDraggingStop, false);
        m_standing = true;
        m_draggedSent = false;
        return;
    }
    if (motion < m_insensitivity || m_onCursorIfMouseDown) {
        // In cursor mode the controller moves the object.
        if (motion >= m_insensitivity && m_standing) {
            cObject::FireEvent(EventKind::OnDragged, false);
            m_standing = false;
        }
        return;
    }
    Drag(input.pointer, motion);
}

void cDraggedObject::Drag(const PG50::TPoint& pointer, int32_t motion) {
    // This is the whole distance left to the pointer, not the motion of one frame, so ground lost
    // to a bound or an obstacle is made up by later steps.
    const PG50::TVec2 wanted =
        PG50::TVec2(float(pointer.x), float(pointer.y)) + m_grabOffset - GetPosition();
    PG50::TPoint move(TruncateToInt(wanted.x), TruncateToInt(wanted.y));
    // A locked axis is zeroed before the clamp, or its unused motion could count as pushing out of
    // the bounds and stop the other axis too.
    if (m_directions.x == 0.0f) move.x = 0;
    if (m_directions.y == 0.0f) move.y = 0;
    // ClampToBounding reads m_dragRect, so it must be fresh. Collisions come last and only shorten
    // the move towards zero, so the limits set by the clamp still hold for it.
    m_dragRect = TakeDragRect();
    ClampToBounding(move);
    ResolveCollisions(move);

    const PG50::TVec2 step(float(move.x) * m_directions.x, float(move.y) * m_directions.y);
    const float length = step.Length();
    const PG50::TVec2 old = GetPosition();
    SetPosition(old + step);
    // Connected objects get one signed length: positive when the object ends at least as far from
    // its coordinate origin as it began. Going from (30, 40) to (33, 44) gives +5, and the way
    // back gives -5.
    const float sign = GetPosition().Length() >= old.Length() ? 1.0f : -1.0f;
    if (move.x != 0 || move.y != 0) {
        for (stConnection& connection : m_connections) MoveConnected(connection, sign * length, motion);
    }
    // Fires even when the bounds or an obstacle reduced the move to nothing; the flag stays set
    // until the pointer rests or the button is up.
    if (!m_draggedSent) {
        cObject::FireEvent(EventKind::OnDragged, false);
        m_draggedSent = true;
        m_standing = false;
    }
}

PG50::TRect cDraggedObject::TakeDragRect() {
    const PG50::TRect area = GetAreaRect(true);
    if (!area.IsEmpty()) return area;
    GetWorldMatrix();
    return GetBoundingRect(true);
}

// Leaves a move alone when it ends inside or does not push past an edge, and otherwise cuts it to
// the room left.
void cDraggedObject::ClampToBounding(PG50::TPoint& move) const {
    const PG50::TRect b = BoundsOf(m_boundingObject);
    if (b.IsEmpty()) return;
    const PG50::TRect& r = m_dragRect;
    // Edges are shifted in 64 bits and then held to the 32-bit range, so a huge move cannot wrap
    // round and look as if it were inside.
    const auto shifted = [](int32_t edge, int32_t by) { return int64_t(edge) + by; };
    const PG50::TRect moved(int32_t(std::clamp<int64_t>(shifted(r.left, move.x), INT32_MIN, INT32_MAX)),
                            int32_t(std::clamp<int64_t>(shifted(r.top, move.y), INT32_MIN, INT32_MAX)),
                            int32_t(std::clamp<int64_t>(shifted(r.right, move.x), INT32_MIN, INT32_MAX)),
                            int32_t(std::clamp<int64_t>(shifted(r.bottom, move.y), INT32_MIN, INT32_MAX)));
    if (Inside(moved, b)) return;
    // Only motion towards the crossed edge counts, so an object already outside can still come
    // back even if one step is not enough.
    const bool pushesX = (move.x < 0 && shifted(r.left, move.x) < b.left) || (move.x > 0 && shifted(r.right, move.x) > b.right);
    const bool pushesY = (move.y < 0 && shifted(r.top, move.y) < b.top) || (move.y > 0 && shifted(r.bottom, move.y) > b.bottom);
    if (!pushesX && !pushesY) return;
    if (!Inside(r, b)) {
        // Already partly outside: it may only come back, not go further.
        move = PG50::TPoint(0, 0);
        return;
    }
    // For bounds 0..100 and a rectangle 70..90, a move of 25 is held to -70..10 and becomes 10.
    // The range is valid only because the rectangle was found inside the bounds above; otherwise
    // its low end could exceed its high end.
    move.x = int32_t(std::clamp<int64_t>(move.x, int64_t(b.left) - r.left, int64_t(b.right) - r.right));
    move.y = int32_t(std::clamp<int64_t>(move.y, int64_t(b.top) - r.top, int64_t(b.bottom) - r.bottom));
}

// Works on area rectangles alone: without an area of its own the object passes through everything,
// and a sibling without one never blocks.
void cDraggedObject::ResolveCollisions(PG50::TPoint& move) {
    if (!m_collisions) return;
    const PG50::TRect own = GetAreaRect(true);
    cObject* parent = GetParent();
    if (own.IsEmpty() || !parent) return;
    std::vector<PG50::TRect> obstacles;
    for (cObject* sibling : parent->GetChildren()) {
        if (sibling == this) continue;
        const PG50::TRect area = sibling->GetAreaRect(true);
        if (!area.IsEmpty()) obstacles.push_back(area);
    }

    // x first, then y with x where it stopped.
    int64_t reachedX = 0;
    if (move.x != 0) {
        const bool forward = move.x > 0;
        int64_t free = std::llabs(int64_t(move.x));
        for (const PG50::TRect& o : obstacles) {
            // Obstacles that share no rows with the object cannot stop it sideways; touching edges
            // do not count as sharing.
            if (!(own.top < o.bottom && o.top < own.bottom)) continue;
            // Each obstacle can only lower the free distance, so the order of the siblings does
            // not matter.
            free = FreeSteps(own.left, own.right, o.left, o.right, forward, free);
        }
        reachedX = forward ? free : -free;
    }
    int64_t reachedY = 0;
    if (move.y != 0) {
        const bool forward = move.y > 0;
        // The columns are those reached after the x move, so an obstacle beside the starting place
        // does not block y once the object has moved clear of it.
        const int64_t left = own.left + reachedX;
        const int64_t right = own.right + reachedX;
        int64_t free = std::llabs(int64_t(move.y));
        for (const PG50::TRect& o : obstacles) {
            if (!(left < o.right && o.left < right)) continue;
            free = FreeSteps(own.top, own.bottom, o.top, o.bottom, forward, free);
        }
        reachedY = forward ? free : -free;
    }
    move = PG50::TPoint(int32_t(reachedX), int32_t(reachedY));
}

// Moves the other object directly instead of through its Drag, so its own connections are not
// followed and a ring of connected objects cannot recurse.
void cDraggedObject::MoveConnected(stConnection& connection, float length, int32_t motion) {
    cDraggedObject* other = connection.object;
    if (!other) return;
    // The leader's pointer motion is measured against the other object's threshold, so the two may
    // start and stop at different times.
    if (motion < other->m_insensitivity) {
        if (!other->m_standing) {
            other->cObject::FireEvent(EventKind::OnDraggingStop, false);
            other->m_standing = true;
            other->m_draggedSent = false;
        }
        return;
    }
    // The same length goes to both axes and the factors pick among them: 5 with factors (1, 0)
    // moves the object 5 along x and leaves y alone.
    const int32_t n = TruncateToInt(length);
    PG50::TPoint move(n, n);
    // The connection's factors stand in for the other object's own.
    const PG50::TVec2 own = other->m_directions;
    other->m_directions = connection.directions;
    if (other->m_directions.x == 0.0f) move.x = 0;
    if (other->m_directions.y == 0.0f) move.y = 0;
    other->m_dragRect = other->TakeDragRect();
    other->ClampToBounding(move);
    other->ResolveCollisions(move);
    other->SetPosition(other->GetPosition() + PG50::TVec2(float(move.x) * other->m_directions.x,
                                                          float(move.y) * other->m_directions.y));
    // Put back before the event goes out, so a handler finds the object's own factors.
    other->m_directions = own;
    if (!other->m_draggedSent) {
        other->cObject::FireEvent(EventKind::OnDragged, false);
        other->m_draggedSent = true;
        other->m_standing = false;
    }
}
