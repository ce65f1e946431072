// cRouteObject: the "route" object kind, an object the player slides along a
// fixed polyline: a lever in its slot, a bead on a wire. Its state is one
// number, the progress from 0 (the first point, the object's own position
// when loaded) to 1 (the last point), measured by arc length.
//
// While the button is held after a press on it, the pointer's motion
// projected on the current segment moves the progress, eased over move_time.
// Markers along the route fire "OnMarkerEnter" (at every check while the
// progress lies inside) and "OnMarkerLeave" with the flag "$<marker number>"
// raised; connected routes follow by a factor; a percent indicator shows the
// progress; "SetRoutePosition" moves it by script. The progress and the
// start value that "OnReset" returns to are saved with the game, as keys of
// the parent's record (name + "cur_value", name + "start_value").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "scene/object.h"

class cRouteObject : public cObject {
public:
    // Segments are numbered in 8 bits: points past this are left out.
    static constexpr size_t kMaxPoints = 256;

    struct stMarker {
        float centre = 0.0f;  // fraction of the route
        float radius = 0.0f;  // fraction of the route
        bool inside = false;
    };
    struct stConnection {
        std::string name;
        cRouteObject* object = nullptr;
        float coef = 0.0f;
        // Follows only while this route's own progress changes.
        bool parentClipping = false;
    };
    struct stPoint {
        PG50::TVec2 position;
        float length = 0.0f;  // arc length from the first point
    };

    cRouteObject();

    // name + "cur_value" and name + "start_value" into the given record (with
    // the owner's prefix and "::" before the name when there is one), then
    // the object's record.
    void SaveState(cSaveArchive& record, const std::string& prefix) override;
    // Reads the two keys back from where SaveState wrote them; the progress
    // is applied once the object is loaded.
    void LoadState(cSaveArchive& record, const std::string& prefix) override;
    // The route inside `settings`: `point`, `marker`, `connected`,
    // `percent_indicator`, `value`, `move_time`; then the object's settings.
    void LoadSettings(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // The release in a frame without a held button, the drag, the markers
    // while tracking, then the object.
    void Update(float dt) override;
    // A press while enabled starts tracking the pointer, a release ends it;
    // "OnDisabled" ends it too and "OnReset" returns to the start value.
    void FireEvent(int32_t kind, bool recursive) override;
    // Resolves the connections from the topmost ancestor and applies a
    // loaded progress.
    void OnLoaded() override;

    // Places the object at the progress (clamped to 0..1) and checks the
    // markers.
    void SetProgress(float progress);
    // "SetRoutePosition": the value is a distance along the route; with
    // append it is added to the present one. Connected routes follow.
    void SetPositionByCommand(float value, bool append);

    // A spinner drives this route: it never tracks the pointer itself.
    void SetDrivenBySpinner(bool driven) { m_drivenBySpinner = driven; }
    bool IsDrivenBySpinner() const { return m_drivenBySpinner; }

    float GetProgress() const { return m_progress; }
    float GetTargetProgress() const { return m_targetProgress; }
    float GetStartValue() const { return m_startValue; }
    float GetMoveTime() const { return m_moveTime; }
    // The arc length of the last point; 0 without points.
    float GetLength() const { return m_points.empty() ? 0.0f : m_points.back().length; }
    const std::vector<stPoint>& GetPoints() const { return m_points; }
    const std::vector<stMarker>& GetMarkers() const { return m_markers; }
    const std::vector<stConnection>& GetConnections() const { return m_connections; }
    bool IsTracking() const { return m_tracking; }
    bool IsStanding() const { return m_standing; }

private:
    // The route has somewhere to go: two points or more and a length.
    bool CanMove() const;
    PG50::TVec2 PositionAt(float progress) const;
    // The vector of the segment the progress lies on.
    PG50::TVec2 SegmentVector() const;
    // The motion along the current segment, at most one segment long.
    float Project(const PG50::TVec2& motion) const;
    void SetTarget(float distance);
    void Ease(float dt);
    float MoveAlong(const PG50::TVec2& motion, float dt);
    static void MoveConnected(cRouteObject& other, float distance, float dt);
    void UpdateMarkers();
    void UpdatePercentText();
    std::string KeyPrefix(const std::string& prefix) const;

    std::vector<stMarker> m_markers;
    std::vector<stConnection> m_connections;
    bool m_tracking = false;
    bool m_standing = false;
    std::vector<stPoint> m_points;
    bool m_progressPending = false;
    float m_progress = 0.0f;
    float m_targetProgress = 0.0f;
    float m_startValue = 0.0f;
    float m_moveTime = 0.0f;
    std::string m_indicatorName;
    std::string m_indicatorFormat;
    bool m_drivenBySpinner = false;
    // A marker handler that moves the route does not check the markers again
    // from inside the check.
    bool m_checkingMarkers = false;
    // The percent format was found to be none, and said so.
    bool m_formatSaid = false;
};
