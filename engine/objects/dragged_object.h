// cDraggedObject: the "dragged" object kind, a scene object the player moves
// with the mouse.
//
// Direct mode: while the button is held after a press on it, the object
// follows the pointer, each axis scaled by its direction factor (0 locks the
// axis), kept inside its bounding object, stopped by the areas of its
// siblings, pushing its connected dragged objects along. Released wholly
// inside its completion area, it announces itself there: "OnUseItem" on the
// area with the flag "$" + its name raised.
//
// Cursor mode (on_cursor_if_mousedown): the press hands the object to the
// game controller as the object on the pointer; the release that ends the
// drag uses it on the object under the pointer ("OnUseItem" with the flag
// named like the object raised) and takes it off the pointer again. The
// controller disables the object it carries; a script enables it again.
//
// Both modes: a burst of motion fires "OnDragged" once, a pointer coming to
// rest "OnDraggingStop" once; in every frame without a held button the object
// receives "OnMouseUp" with its subtree, which runs the release (in direct
// mode the completion announcement and "OnDraggingStop" repeat in each such
// frame).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "scene/object.h"

class cDraggedObject : public cObject {
public:
    // A dragged object pushed along with this one, with its own factors.
    struct stConnection {
        cDraggedObject* object = nullptr;
        std::string name;
        PG50::TVec2 directions{0.0f, 0.0f};
    };

    cDraggedObject();

    // The switches of the object element, the `connection` elements of its
    // `settings`, then the object (which reads the settings' overrides).
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // The texts of the `settings` children named like the attributes, then
    // the object's own settings.
    void LoadSettings(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // The object, then the release in a frame without a held button, or one
    // step of the drag.
    void Update(float dt) override;
    // The press starts a drag and the release ends it; other events go
    // straight to the object.
    void FireEvent(int32_t kind, bool recursive) override;
    // Resolves the bounding object, the completion area and the connections
    // by name in the current location.
    void OnLoaded() override;

    bool IsCursorMode() const { return m_onCursorIfMouseDown; }
    bool IsAlwaysInTop() const { return m_alwaysInTop; }
    bool IsLeaveOnPlace() const { return m_leaveOnPlace; }
    bool HasCollisions() const { return m_collisions; }
    int32_t GetInsensitivity() const { return m_insensitivity; }
    const PG50::TVec2& GetDirections() const { return m_directions; }
    const std::string& GetBoundingName() const { return m_bounding; }
    const std::string& GetCompleteAreaName() const { return m_completeArea; }
    cObject* GetBoundingObject() const { return m_boundingObject; }
    cObject* GetCompleteAreaObject() const { return m_completeAreaObject; }
    const std::vector<stConnection>& GetConnections() const { return m_connections; }
    bool IsDragging() const { return m_dragging; }
    bool IsStanding() const { return m_standing; }

private:
    void Press();
    // recursive: the object's own every-frame release, not the controller's.
    void Release(bool recursive);
    // One step of a direct-mode drag towards the pointer, which moved by
    // `motion` pixels (|dx| + |dy|) since the last frame.
    void Drag(const PG50::TPoint& pointer, int32_t motion);
    // The object's area rectangle in world space, else its bounding
    // rectangle.
    PG50::TRect TakeDragRect();
    void ClampToBounding(PG50::TPoint& move) const;
    void ResolveCollisions(PG50::TPoint& move);
    void MoveConnected(stConnection& connection, float length, int32_t motion);

    bool m_draggedSent = false;
    std::string m_bounding;
    std::string m_completeArea;
    PG50::TVec2 m_directions{1.0f, 1.0f};
    PG50::TVec2 m_grabOffset{0.0f, 0.0f};
    cObject* m_completeAreaObject = nullptr;
    PG50::TRect m_dragRect;
    bool m_dragging = false;
    bool m_standing = false;
    bool m_onCursorIfMouseDown = false;
    bool m_alwaysInTop = false;
    bool m_leaveOnPlace = true;
    bool m_collisions = false;
    cObject* m_boundingObject = nullptr;
    int32_t m_insensitivity = 2;
    std::vector<stConnection> m_connections;
};
