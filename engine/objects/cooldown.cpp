/*
 * Moves a charge value toward its target frame by frame and splits the picture at the matching
 * pixel while the value is below 1. SetTarget only sets the goal, unless the speed is 0; Update
 * then steps the value, lets FollowCharge switch the enabling and writes the number text.
 * FireEvent records the pointer state between frames, and the next Update turns it into visible
 * graphics, with the disabled state overriding it. Draw reads the value but changes nothing,
 * handing a full widget to the base drawing and an unfilled one to DrawPart.
 */
#include "objects/cooldown.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/xml_document.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "script/event.h"
#include "script/script_host.h"

namespace GUI {

namespace {

// 0..1; NaN gives 0.
float Clamp01(float value) {
    if (!(value > 0.0f)) return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// The rectangle a graphic shows: its tiling rectangle when tiled.
PG50::TRect ShownRect(const cGraphics& graphics) {
    return graphics.IsTiled() ? graphics.GetTextureModeRect() : graphics.GetSourceRect();
}

}  // namespace

cCooldown::cCooldown() {
    SetClassCode(kClassCooldown);
    // Recharging, it takes the click and does nothing with it, rather than
    // letting it through to the scene beneath.
    SetCoversPointerWhenDisabled(true);
}

void cCooldown::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    if (element) {
        XmlGetFloat(element, "state_switch_time", m_stateSwitchTime);
        XmlGetBool(element, m_horizontal, "halign");
        XmlGetBool(element, m_autoEnabling, "auto_enabling");
        XmlGetFloat(element, "change_speed", m_changeSpeed);
        XmlGetString(element, "format_string", m_format);
        XmlGetInt(element, "min_value", m_minValue);
        XmlGetInt(element, "max_value", m_maxValue);
        XmlGetBool(element, m_extendedGraphics, "extended_graphics");
    }
    // A maximum below the minimum is raised to it, so 5 and 3 become 5 and 5 and the number shown
    // never runs backwards.
    m_maxValue = std::max(m_maxValue, m_minValue);
    cObject::LoadFromXml(document, element);
}

cGraphics* cCooldown::GetValueText() const {
    // Searched for at each call and not kept, so a child removed or replaced between frames leaves
    // no stale pointer behind.
    const cObject* child = FindChild("value", true);
    return child ? child->GetGraphicsAt(0) : nullptr;
}

// --- The charge ---

void cCooldown::SetTarget(float target) {
    m_target = Clamp01(target);
    // With speed 0 the value jumps here, so the enabling below already follows the new charge
    // without waiting for Update.
    if (m_changeSpeed == 0.0f) m_value = m_target;
    FollowCharge();
}

void cCooldown::FollowCharge() {
    if (!m_autoEnabling) return;
    // The exact comparison works because Update clamps its last step to the target, and a full
    // target is exactly 1. SetEnabled is called on a change alone, so its events do not repeat
    // every frame.
    const bool full = m_value == 1.0f;
    if (full != IsEnabled()) SetEnabled(full, false);
}

void cCooldown::CopyState(const cCooldown& other) {
    cObject::CopyFrom(other);
    // The target and the change speed stay this widget's own, so the next Update moves the copied
    // charge on toward that target.
    m_value = other.m_value;
    m_state = other.m_state;
    m_stateSwitchTime = other.m_stateSwitchTime;
    m_horizontal = other.m_horizontal;
}

std::string cCooldown::FormatValue(const std::string& format, float f, int32_t n) {
    return FormatNumbers(format, double(f), n);
}

// --- The frame ---

void cCooldown::Update(float dt) {
    cObjectWalkGuard walk;
    // The enabled flag wins over whatever the pointer events left in the state, and a widget
    // enabled again starts from normal. Since FollowCharge runs further down, a change of enabling
    // it makes reaches the graphics in the next frame.
    if (!IsEnabled()) {
        m_state = kDisabled;
    } else if (m_state == kDisabled) {
        m_state = kNormal;
    }
    // Graphics 1 to 3 carry the same numbers as the states they show. Graphic 0 is not switched
    // here, so in the normal state it is the one left showing.
    for (int32_t i = 1; i < 4; ++i) {
        if (cGraphics* graphics = GetGraphicsAt(i)) graphics->SetVisible(i == m_state, m_stateSwitchTime);
        if (!m_extendedGraphics) continue;
        if (cGraphics* graphics = GetGraphicsAt(i + 4)) graphics->SetVisible(i == m_state, m_stateSwitchTime);
    }

    if (m_value != m_target) {
        // A speed of 0 (or less, or none at all) never gets there by steps.
        const float step = std::isfinite(m_changeSpeed) && m_changeSpeed > 0.0f ? dt * m_changeSpeed : 1.0f;
        // The min and max stop the value on the target instead of past it: at speed 0.5 a frame of
        // 0.1 s adds 0.05, taking 0.30 to 0.35 but 0.98 to exactly 1. The fallback step of 1 spans
        // the whole range, so it arrives in one frame.
        m_value = m_value < m_target ? std::min(m_target, m_value + step) : std::max(m_target, m_value - step);
        FollowCharge();
    }

    if (!m_format.empty()) {
        if (cGraphics* text = GetValueText()) {
            // Blends from minimum to maximum: a charge of 0.25 between 0 and 60 gives 15. Integer
            // conversions get the maximum instead, so "%.0f/%d" reads 15/60.
            const float number = (1.0f - m_value) * float(m_minValue) + m_value * float(m_maxValue);
            std::string kinds;
            // The flag is tested first, so a refused format is logged once and not examined again
            // in later frames.
            if (!m_formatSaid && !ListNumberConversions(m_format, kinds)) {
                m_formatSaid = true;
                PG50::pfWriteDbg("GUI::cCooldown %s: \"%s\" holds more than numbers; it is shown as it stands",
                                 GetName().c_str(), m_format.c_str());
            }
            text->SetText(FormatValue(m_format, number, m_maxValue), false, true);
        }
    }
    cObject::Update(dt);
}

void cCooldown::FireEvent(int32_t kind, bool recursive) {
    // While disabled the state is left alone, but the event still goes on to the base object
    // below.
    if (IsEnabled()) {
        switch (kind) {
            case EventKind::OnMouseDown:
                m_state = kPressed;
                break;
            case EventKind::OnMouseUp:
                m_state = kHover;
                break;
            case EventKind::OnMouseEnter:
                // A pointer that leaves with the button held and comes back finds the pressed look
                // again, as long as this is still the pressed object.
                m_state = GetScriptHost().GetPressedObject() == this ? kPressed : kHover;
                break;
            case EventKind::OnMouseLeave:
                m_state = kNormal;
                break;
            default:
                break;
        }
    }
    cObject::FireEvent(kind, recursive);
}

// --- Drawing ---

void cCooldown::Draw() {
    if (m_value >= 1.0f) {
        cObject::Draw();
        return;
    }
    if (!(GetOpacity() > 0.0f) || !IsLoaded()) return;
    cObjectWalkGuard walk;
    const float alpha = GetWorldAlpha();
    for (int32_t k : {0, 4}) {
        if (k == 4 && !m_extendedGraphics) break;
        DrawPart(k, 0, true, alpha);
        // Both sets are measured by graphics 0 and 3, so graphics 4 and 7 are cut at the same
        // pixels as the first set. The hover and pressed graphics are not drawn during a recharge.
        DrawPart(k + 3, 3, false, alpha);
    }
    // The base drawing is not called on this path, so the remaining graphics, the children and the
    // draw callback must be handled here, in that order.
    const std::vector<cGraphics*>& graphics = GetGraphics();
    for (size_t i = m_extendedGraphics ? 8 : 4; i < graphics.size(); ++i) graphics[i]->Draw(alpha);
    for (cObject* child : GetChildren()) child->Draw();
    if (DrawCallback callback = GetDrawCallback()) callback(this);
}

void cCooldown::DrawPart(int32_t k, int32_t rectOf, bool charged, float alpha) {
    cGraphics* graphics = GetGraphicsAt(k);
    const cGraphics* measure = GetGraphicsAt(rectOf);
    if (!graphics || !measure) return;
    const PG50::TRect whole = ShownRect(*measure);
    PG50::TRect part = whole;
    const int32_t length = m_horizontal ? whole.Width() : whole.Height();
    // The charged part keeps one pixel even when empty; the empty part is
    // what the charged one leaves.
    const int32_t cut = charged ? TruncateToInt(float(length) * m_value) + 1
                                : length - TruncateToInt(float(length) * (1.0f - m_value));
    if (m_horizontal) {
        if (charged) part.right = whole.left + cut; else part.left = whole.left + cut;
    } else {
        if (charged) part.bottom = whole.top + cut; else part.top = whole.top + cut;
    }
    // Near the end nothing may be left to draw: at 0.995 of 100 pixels the empty part starts at
    // 100, which is also its end.
    if (part.right <= part.left || part.bottom <= part.top) return;

    const PG50::TMat3& world = graphics->GetWorldMatrix();
    if (graphics->HasTextGraphic()) {
        // A text is laid out as a whole: the renderer cuts it on the screen.
        PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
        if (!renderer) return;
        const PG50::TRect bounds = TransformRectBounds(part, world);
        const PG50::TMat4 screen = renderer->GetWorldMatrix();
        const float sx = screen.m[0], sy = screen.m[5], tx = screen.m[12], ty = screen.m[13];
        // The clip is given in screen pixels, hence the renderer's own scale and shift: a left
        // bound of 10 at scale 2 and shift 5 becomes 25. The pop after the drawing must match this
        // push, or later drawing stays clipped.
        renderer->PushClippingRectangle(
            PG50::TRect(TruncateToInt(float(bounds.left) * sx + tx), TruncateToInt(float(bounds.top) * sy + ty),
                        TruncateToInt(float(bounds.right) * sx + tx), TruncateToInt(float(bounds.bottom) * sy + ty)));
        graphics->Draw(alpha);
        renderer->PopClippingRectangle();
        return;
    }
    // The part is drawn where it lies in the whole picture.
    const PG50::TMat3 at =
        PG50::TMat3::Translation(float(part.left - whole.left), float(part.top - whole.top)) * world;
    // The shift in the matrix keeps the empty part in place: cut at 25 pixels, it is drawn 25 to
    // the right of the picture's origin and not at the origin itself.
    graphics->DrawWithTransform(at, PG50::TColor32(graphics->GetColor()).argb, graphics->GetOpacity() * alpha,
                                &part);
}

}  // namespace GUI
