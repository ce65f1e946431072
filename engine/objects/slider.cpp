/*
 * Maps a percentage to a handle graphic on a straight track and back. m_value is what is shown and
 * m_target where it should come to; they part while a speed limit holds the handle back or after
 * SetValue without atOnce, and Update brings them together. FireEvent follows the pointer state
 * and snaps to the marker on release; Update does the dragging while that state is kPressed.
 * Measure must run once before positions mean anything: it turns the track's ends into scaled
 * handle centres, while the handle's own coordinate stays unscaled, hence the factor AxisScale
 * between them.
 */
#include "objects/slider.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "objects/game_link.h"
#include "objects/percent_text.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "script/event.h"
#include "script/script_host.h"

namespace GUI {

namespace {

// Places in the object's list of graphics. Measure asks for the first four; the last two may be
// absent, and their uses test for null.
constexpr int32_t kTrack = 0;
constexpr int32_t kFill = 1;
constexpr int32_t kHoverFill = 2;
constexpr int32_t kHandle = 3;
constexpr int32_t kDisabledFill = 4;
constexpr int32_t kHighlight = 5;

// A handle this close to where it should be has not moved (a scale other
// than 1 makes u / g * g inexact).
constexpr float kStill = 0.001f;

PG50::TRect ShownRect(const cGraphics& graphics) {
    return graphics.IsTiled() ? graphics.GetTextureModeRect() : graphics.GetSourceRect();
}

// The fill's whole rectangle: an area narrows the fill's picture, but never
// reaches past it (an area larger than the track, to make it easier to
// grab, would otherwise draw the fill as a block beyond its picture).
PG50::TRect FillRect(const PG50::TRect& picture, const PG50::TRect& area) {
    // Picture 0..200 with area 20..300 gives 20..200; an area that is empty or misses the picture
    // altogether is ignored.
    if (area.IsEmpty() || !area.Overlaps(picture)) return picture;
    return PG50::TRect(std::max(picture.left, area.left), std::max(picture.top, area.top),
                       std::min(picture.right, area.right), std::min(picture.bottom, area.bottom));
}

int32_t ClampPercent(int32_t percent) {
    return std::clamp(percent, 0, 100);
}

}  // namespace

cSlider::cSlider() {
    SetClassCode(kClassSlider);
}

// --- Loading ---

void cSlider::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    if (element) {
        XmlGetFloat(element, "min_position", m_minPosition);
        XmlGetFloat(element, "max_position", m_maxPosition);
        XmlGetInt(element, "fill_offset", m_fillOffset);
        XmlGetInt(element, "marker_position", m_marker);
        XmlGetInt(element, "snap", m_snap);
        XmlGetBool(element, m_vertical, "vertical");
        XmlGetInt(element, "start_position", m_startPosition);
        XmlGetBool(element, m_forceOnMarker, "force_slider_on_marker");
        XmlGetFloat(element, "max_slider_speed", m_maxSpeed);
        XmlGetBool(element, m_moveLikeDragged, "move_like_dragged");
        XmlGetInt(element, "min_value", m_minValue);
        XmlGetInt(element, "max_value", m_maxValue);
        if (const PG50::TiXmlElement* indicator = element->FirstChildElement("percent_indicator")) {
            XmlGetString(indicator, "name", m_indicatorName);
            XmlGetString(indicator, "format", m_indicatorFormat);
        }
    }
    // 0 means no limit, so a speed that is not finite counts as none.
    if (!std::isfinite(m_maxSpeed)) m_maxSpeed = 0.0f;
    cObject::LoadFromXml(document, element);
    LoadResources();
    GetWorldMatrix();
    // Measure scales the track's ends in place, so a second run would scale them twice: m_measured
    // lets either this call or OnLoaded do it, whichever comes first.
    if (IsLoaded() && !m_measured) Measure();
}

void cSlider::OnLoaded() {
    cObject::OnLoaded();
    if (!m_measured) Measure();
}

void cSlider::Measure() {
    m_measured = true;
    m_usable = GetGraphics().size() > size_t(kHandle);
    if (!m_usable) {
        PG50::pfWriteDbg("GUI::cSlider %s: a track, two fills and a handle are needed; it has %zu graphics and "
                         "takes no drag",
                         GetName().c_str(), GetGraphics().size());
    }
    const PG50::TRect& area = GetArea();
    if (area.Width() > 0 && area.Height() > 0) m_fill1 = m_fill2 = area;
    // The whole rectangles are kept here because Update and Draw overwrite the graphics' source
    // rectangles with cut ones.
    if (const cGraphics* fill = GetGraphicsAt(kFill)) m_fill1 = FillRect(ShownRect(*fill), area);
    if (const cGraphics* fill = GetGraphicsAt(kHoverFill)) m_fill2 = FillRect(ShownRect(*fill), area);
    if (const cGraphics* fill = GetGraphicsAt(kDisabledFill)) m_fill4 = ShownRect(*fill);

    const float g = AxisScale();
    float h = 0.0f;
    if (cGraphics* handle = GetGraphicsAt(kHandle)) {
        h = float(m_vertical ? handle->GetHeight() : handle->GetWidth());
        handle->SetPivot(m_vertical ? PG50::TVec2(0.0f, h * g / 2.0f) : PG50::TVec2(h * g / 2.0f, 0.0f));
    }
    // From the handle's leading edge to its centre, then into scaled units: ends 0 and 200, a
    // handle 20 wide and scale 0.5 give 5 and 105.
    m_minPosition = (m_minPosition + h / 2.0f) * g;
    m_maxPosition = (m_maxPosition + h / 2.0f) * g;
    m_fillOffset = TruncateToInt(float(m_fillOffset) * g);
    if (!HasTrack()) {
        PG50::pfWriteDbg("GUI::cSlider %s: its track has no length; the handle stays where it is", GetName().c_str());
    }
    // A value read from a saved game before the track was measured wins.
    SetValue(m_savedValue ? m_value : m_startPosition, true);
}

// --- The value ---

float cSlider::AxisScale() const {
    return m_vertical ? GetScale().y : GetScale().x;
}

bool cSlider::HasTrack() const {
    const float g = AxisScale();
    return std::isfinite(m_minPosition) && std::isfinite(m_maxPosition) && m_maxPosition != m_minPosition &&
           std::isfinite(g) && g != 0.0f;
}

int32_t cSlider::PercentAt(float u) const {
    if (!HasTrack()) return m_value;
    // Reckoned in double with a hair's allowance, so a handle placed for p
    // reads back as p, not p - 1.
    const double share = (double(u) - m_minPosition) / (double(m_maxPosition) - m_minPosition);
    // With ends 5 and 105, u = 34 comes out as 28.999..., which would truncate to 28; the
    // allowance makes it 29.
    const double percent = std::clamp(share * 100.0 + 1e-4, 0.0, 100.0);
    return int32_t(percent);
}

int32_t cSlider::GetValue() const {
    // Percent to the data's own range, truncated: 30 percent of 1..5 is 2.2, so 2. In double, the
    // difference of two extreme limits does not overflow.
    const double value = (double(m_maxValue) - m_minValue) * m_value / 100.0 + m_minValue;
    return TruncateToInt(float(value));
}

void cSlider::SetValue(int32_t percent, bool atOnce) {
    // Without atOnce just the target changes, and Update walks the value there; the text goes by
    // m_value and so follows the walk.
    m_target = ClampPercent(percent);
    if (atOnce) {
        m_value = m_target;
        PlaceHandle(m_value);
    }
    UpdatePercentText();
}

float cSlider::GetHandleCoordinate() const {
    const cGraphics* handle = GetGraphicsAt(kHandle);
    if (!handle) return 0.0f;
    return m_vertical ? handle->GetPosition().y : handle->GetPosition().x;
}

void cSlider::SetHandleCoordinate(float coordinate) {
    cGraphics* handle = GetGraphicsAt(kHandle);
    if (!handle) return;
    PG50::TVec2 position = handle->GetPosition();
    (m_vertical ? position.y : position.x) = coordinate;
    handle->SetPosition(position);
    if (cGraphics* highlight = GetGraphicsAt(kHighlight)) highlight->SetPosition(position);
}

void cSlider::PlaceHandle(int32_t percent) {
    if (!HasTrack()) return;
    // Half of 5..105 is 55, which at scale 0.5 is 110 in the handle's own coordinate.
    const float centre = m_minPosition + (m_maxPosition - m_minPosition) * float(percent) * 0.01f;
    SetHandleCoordinate(centre / AxisScale());
}

void cSlider::UpdatePercentText() {
    ShowPercentText(this, m_indicatorName, m_indicatorFormat, m_value, m_formatSaid);
}

// --- The frame ---

int32_t cSlider::FillRight(const PG50::TRect& whole) const {
    // At the ends the fill is empty or whole, regardless of the handle's place; between them the
    // cut follows the handle: x 110 with offset 10 cuts at 120.
    if (m_value <= 0) return whole.left;
    if (m_value >= 100) return whole.right;
    const cGraphics* handle = GetGraphicsAt(kHandle);
    const float x = handle ? handle->GetPosition().x : 0.0f;
    // Never outside the picture: a cut beyond it would draw past its edge.
    return std::clamp(TruncateToInt(float(m_fillOffset) + x), whole.left, std::max(whole.left, whole.right));
}

void cSlider::Update(float dt) {
    cObjectWalkGuard walk;
    cScriptHost& host = GetScriptHost();
    PG50::TPoint pointer;
    if (m_state == kPressed && m_usable && IsEnabled() && HasTrack() && host.GetPointerPosition(pointer)) {
        const float g = AxisScale();
        const PG50::TMat3& world = GetWorldMatrix();
        // Row 2 of the world matrix holds the object's position, so the difference is in the
        // scaled units of the track's ends.
        const PG50::TVec2 d(float(pointer.x) - world.m[2][0], float(pointer.y) - world.m[2][1]);
        float u = std::clamp(m_vertical ? d.y : d.x, m_minPosition, m_maxPosition);
        m_target = PercentAt(u);
        if (m_vertical) m_value = m_target;
        const float handle = GetHandleCoordinate() * g;
        if (std::fabs(handle - u) > kStill) {
            // Set before the event, so its handler can tell the direction.
            SetGameFlag("$" + GetName() + "_increase", u > handle);
            cObject::FireEvent(EventKind::OnSliderMoves, false);
        }
        // A limit of 200 units a second and dt 0.05 let the handle go 10 units at most; m_target
        // stays where the pointer is.
        if (m_maxSpeed > 0.0f) u = std::clamp(u, handle - m_maxSpeed * dt, handle + m_maxSpeed * dt);
        SetHandleCoordinate(u / g);
        m_value = PercentAt(u);
        // No marker (-1) is never within reach.
        if (m_marker != -1 && std::abs(int64_t(GetValue()) - m_marker) <= m_snap) {
            cObject::FireEvent(EventKind::OnMarkerEnter, false);
        }
    } else if (m_value != m_target) {
        // 100 percent a second, but at least 1 a frame, or short frames would truncate to 0 and
        // never arrive: dt 0.05 gives 5, dt 0.005 gives 1.
        const int32_t step = TruncateToInt(std::max(1.0f, 100.0f * dt));
        m_value = m_value < m_target ? std::min(m_target, m_value + step) : std::max(m_target, m_value - step);
        PlaceHandle(m_value);
    }

    // Both fills are cut in every frame, since Draw picks one by the state; the disabled fill is
    // cut in Draw itself.
    if (cGraphics* fill = GetGraphicsAt(kHoverFill)) {
        fill->SetSourceRect(PG50::TRect(m_fill2.left, m_fill2.top, FillRight(m_fill2), m_fill2.bottom));
    }
    if (cGraphics* fill = GetGraphicsAt(kFill)) {
        fill->SetSourceRect(PG50::TRect(m_fill1.left, m_fill1.top, FillRight(m_fill1), m_fill1.bottom));
    }
    // While a speed limit leaves the value short of its target the event repeats, during a drag
    // and after one.
    if (m_maxSpeed > 0.0f && m_value != m_target && HasTrack()) {
        m_value = PercentAt(GetHandleCoordinate() * AxisScale());
        cObject::FireEvent(EventKind::OnSliderMoves, false);
    }
    UpdatePercentText();
    cObject::Update(dt);
}

void cSlider::FireEvent(int32_t kind, bool recursive) {
    cObjectWalkGuard walk;
    if (IsEnabled()) {
        switch (kind) {
            case EventKind::OnMouseEnter:
                // A pointer that left with the button held takes the drag up again on coming back.
                m_state = GetScriptHost().GetPressedObject() == this ? kPressed : kHover;
                break;
            case EventKind::OnMouseDown: {
                if (!m_usable) break;
                bool onHandle = true;
                PG50::TPoint pointer;
                // With move_like_dragged the press must hit the handle; otherwise a press anywhere
                // on the slider pulls the handle to the pointer in the next Update.
                if (m_moveLikeDragged) {
                    cGraphics* handle = GetGraphicsAt(kHandle);
                    onHandle = handle && GetScriptHost().GetPointerPosition(pointer) &&
                               PointInRect(PG50::TVec2(float(pointer.x), float(pointer.y)), handle->GetBoundingRect());
                }
                if (onHandle) m_state = kPressed;
                break;
            }
            case EventKind::OnMouseUp:
                m_state = kHover;
                // In percent: marker 50 with snap 3 takes 47 to 53. Snapping comes before the
                // event, so its handler finds the value on the marker.
                if (m_marker >= 0 && std::abs(m_value - m_marker) <= m_snap) {
                    if (m_forceOnMarker) SetValue(m_marker, true);
                    cObject::FireEvent(EventKind::OnMarker, false);
                }
                break;
            case EventKind::OnMouseLeave:
                // Leaving pauses the drag; a value still behind its target goes on walking there
                // in Update.
                m_state = kNormal;
                break;
            default:
                break;
        }
    } else if (kind == EventKind::OnDisabled && m_state == kPressed) {
        // A drag does not go on while disabled: no release would end it.
        m_state = kNormal;
    }
    cObject::FireEvent(kind, recursive);
}

// --- Drawing ---

void cSlider::Draw() {
    if (!(GetOpacity() > 0.0f) || !IsLoaded()) return;
    cObjectWalkGuard walk;
    const float alpha = GetWorldAlpha();
    if (cGraphics* track = GetGraphicsAt(kTrack)) track->Draw(alpha);
    if (!IsEnabled()) {
        if (cGraphics* fill = GetGraphicsAt(kDisabledFill)) {
            fill->SetSourceRect(PG50::TRect(m_fill4.left, m_fill4.top, FillRight(m_fill4), m_fill4.bottom));
            fill->Draw(alpha);
        }
    } else if (cGraphics* fill = GetGraphicsAt(m_state == kNormal ? kFill : kHoverFill)) {
        fill->Draw(alpha);
    }
    if (cGraphics* handle = GetGraphicsAt(kHandle)) handle->Draw(alpha);
    if (m_state == kHover) {
        if (cGraphics* highlight = GetGraphicsAt(kHighlight)) highlight->Draw(alpha);
    }
    for (cObject* child : GetChildren()) child->Draw();
    if (DrawCallback callback = GetDrawCallback()) callback(this);
}

// --- Saved state ---

void cSlider::SaveKindKeys(cSaveArchive& own) {
    own.PutInt("slider_value", m_value);
}

void cSlider::LoadKindKeys(cSaveArchive& own) {
    int32_t value = 0;
    // Without the key the start position stands.
    if (!own.GetInt("slider_value", value)) return;
    m_value = m_target = ClampPercent(value);
    // Keeps Measure from going back to the start position.
    m_savedValue = true;
    // Before Measure has run this place is provisional: Measure places the handle again with the
    // final ends.
    PlaceHandle(m_value);
}

}  // namespace GUI
