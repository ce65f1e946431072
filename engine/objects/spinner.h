// GUI::cSpinner: the "spinner" widget, a knob, wheel or dial turned by
// dragging around a centre. Its angle is the object's own rotation. It moves
// in steps of angle_step degrees, wraps around or stays within its range, may
// be held between min_angle and max_angle, and fires events at marker angles
// with the flag "$<marker index>" raised. Linked objects turn with it by a
// factor: other spinners and plain objects by rotation, route objects by
// progress (a full turn is the whole route). With auto_track the dial follows
// the pointer without a press.
//
// The marker list always ends with marker_position (0 when not given).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "scene/object.h"

class cRouteObject;

namespace GUI {

class cSpinner : public cObject {
public:
    struct stLink {
        std::string name;
        // Resolved once the tree is loaded; null when the name finds nothing.
        cObject* object = nullptr;
        // Set when the object is a route driven by this dial.
        cRouteObject* route = nullptr;
        float rotationFactor = 0.0f;
        // Held within the linked spinner's own limits.
        bool childClipping = false;
        // Turned by the dial's own (clipped) turn, not the pointer's.
        bool parentClipping = false;
        bool isRoute = false;
    };

    cSpinner();

    // Its attributes, links and markers, then the object element.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // Turns by the pointer while dragged (or tracking), then the object.
    void Update(float dt) override;
    // A press starts the turn, a release ends it; leaving the dial while
    // turning is ignored. Every event also reaches the linked routes.
    void FireEvent(int32_t kind, bool recursive) override;
    // Resolves the links, and with auto_track measures the pointer.
    void OnLoaded() override;

    // The rotation: with wrap in [0, 360), without within [0, 360].
    float GetAngle() const;
    // The first marker the angle is at, or -1.
    int32_t FindMarker() const;
    // Fires "OnMarkerEnter", "OnMarker" or "OnMarkerLeave" as the angle
    // reaches, moves between or leaves the markers.
    void UpdateMarkers();
    // Brings the angle into [0, 360) and within the spinner's limits, a range
    // across 0 when max_angle is below min_angle; outside them it goes to the
    // nearer limit along the circle (min_angle on a tie).
    static void ClipAngle(float& angle, const cSpinner& spinner);
    // The turn from b to a along the shorter way, in degrees: negative
    // counter-clockwise.
    static float SignedDelta(float a, float b);

    bool IsDragging() const { return m_dragging; }
    int32_t GetCurrentMarker() const { return m_currentMarker; }
    const std::vector<float>& GetMarkers() const { return m_markers; }
    const std::vector<stLink>& GetLinks() const { return m_links; }
    float GetMinAngle() const { return m_minAngle; }
    float GetMaxAngle() const { return m_maxAngle; }
    float GetAngleStep() const { return m_angleStep; }
    int32_t GetDirection() const { return m_direction; }
    const PG50::TVec2& GetCentre() const { return m_centre; }

private:
    // The centre the pointer's angle is measured around.
    PG50::TVec2 ComputeCentre();
    // The pointer's angle around the centre; false when there is no pointer.
    bool PointerAngle(float& angle) const;
    // A press (or enabling with auto_track): measures the pointer; with
    // auto_track the dial jumps to it.
    void StartTurning();
    // Turns a linked object by t degrees of the dial.
    void TurnLink(stLink& link, float t);

    bool m_dragging = false;
    bool m_autoTrack = false;
    int32_t m_currentMarker = -1;
    float m_pointerAngle = 0.0f;
    float m_previousPointerAngle = 0.0f;
    float m_angleOffset = 0.0f;
    float m_lastAngle = 0.0f;
    float m_minAngle = 0.0f;
    float m_maxAngle = 360.0f;
    PG50::TVec2 m_centre{0.0f, 0.0f};
    PG50::TVec2 m_rotationPivot{0.0f, 0.0f};
    float m_angleStep = 1.0f;
    float m_markerPosition = 0.0f;
    std::vector<float> m_markers;
    int32_t m_snap = 0;
    bool m_wrap = true;
    float m_angleRange = 0.0f;
    int32_t m_direction = 0;
    std::vector<stLink> m_links;
    // A marker handler that turns the dial does not check the markers again
    // from inside the check.
    bool m_checkingMarkers = false;
};

}  // namespace GUI
