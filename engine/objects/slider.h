// GUI::cSlider: the "slider" widget, a handle dragged along a straight track
// (horizontal, or vertical), whose value is a percentage 0..100. An optional
// marker makes scripts react near one value, an optional speed limit holds the
// handle back, the fills are cut at the handle, and an optional indicator
// shows the value as text. Scripts read it as a value in min_value..max_value
// (GetValue, "SyncTransform") and set it ("SetSliderPosition").
//
// Graphics by position: 0 track, 1 fill, 2 fill in hover and pressed, 3
// handle, 4 fill while disabled (optional), 5 handle highlight in hover
// (optional). A slider without one of 0 to 3 draws what it has and is never
// dragged.
//
// The track ends are kept as handle centres in the object's own pixels
// scaled by its scale along the axis (g); the handle's coordinate is local,
// that centre divided by g.
#pragma once

#include <cstdint>
#include <string>

#include "pg50/math.h"
#include "scene/object.h"

namespace GUI {

class cSlider : public cObject {
public:
    enum EState : int32_t { kNormal = 0, kHover = 1, kPressed = 2 };

    cSlider();

    // Its attributes and "percent_indicator", the object element, then the
    // track measured from the loaded graphics and the start value placed.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // The track, the fill of the state, the handle, the highlight, the
    // children.
    void Draw() override;
    // The drag, or the value easing to its target; the fills cut at the
    // handle; the percent text; then the object.
    void Update(float dt) override;
    // The pointer's events move the state while enabled; a release near the
    // marker runs "OnMarker".
    void FireEvent(int32_t kind, bool recursive) override;
    // A track measured late (a slider loaded hidden) is measured here.
    void OnLoaded() override;

    // The value mapped onto min_value..max_value, truncated.
    int32_t GetValue() const;
    // p clamped to 0..100 becomes the target; at once, the value too, with
    // the handle placed there. The percent text follows.
    void SetValue(int32_t percent, bool atOnce);
    void UpdatePercentText();

    int32_t GetState() const { return m_state; }
    int32_t GetPercent() const { return m_value; }
    int32_t GetTargetPercent() const { return m_target; }
    float GetMinPosition() const { return m_minPosition; }
    float GetMaxPosition() const { return m_maxPosition; }
    // The handle's coordinate along the axis (local).
    float GetHandleCoordinate() const;
    bool IsUsable() const { return m_usable; }

protected:
    // The value, in the object's own record.
    void SaveKindKeys(cSaveArchive& own) override;
    void LoadKindKeys(cSaveArchive& own) override;

private:
    // The track ends, fills and handle pivot from the loaded graphics.
    void Measure();
    // The track has a length and the scale is not 0.
    bool HasTrack() const;
    // The percentage at a handle centre u (clamped to 0..100).
    int32_t PercentAt(float u) const;
    void SetHandleCoordinate(float coordinate);
    void PlaceHandle(int32_t percent);
    // The right edge of a fill cut at the handle for the present value.
    int32_t FillRight(const PG50::TRect& whole) const;
    float AxisScale() const;

    int32_t m_state = kNormal;
    float m_minPosition = 0.0f;
    float m_maxPosition = 100.0f;
    int32_t m_minValue = 0;
    int32_t m_maxValue = 100;
    int32_t m_value = 0;
    int32_t m_target = 0;
    int32_t m_startPosition = 0;
    int32_t m_marker = -1;
    int32_t m_snap = 0;
    bool m_vertical = false;
    PG50::TRect m_fill1;
    PG50::TRect m_fill2;
    // The disabled fill's whole rectangle, so it can grow back.
    PG50::TRect m_fill4;
    int32_t m_fillOffset = 0;
    std::string m_indicatorName;
    std::string m_indicatorFormat;
    bool m_forceOnMarker = false;
    bool m_moveLikeDragged = false;
    float m_maxSpeed = 0.0f;
    bool m_measured = false;
    bool m_savedValue = false;
    // Graphics 0 to 3 are there.
    bool m_usable = false;
    bool m_formatSaid = false;
};

}  // namespace GUI
