/*
 * Turns pointer and enable events into one of four states and shows the graphics of that state.
 * FireEvent works out the new state, changes the graphics only when it differs from the one last
 * shown, and then passes the event on, so the object's handlers find the new look already set.
 * Loading sets the first look without a fade, and the pointer area may be taken from the first
 * graphic once the object is loaded.
 */
#include "objects/button.h"

#include "core/xml_document.h"
#include "scene/graphics.h"
#include "script/event.h"
#include "script/script_host.h"

namespace GUI {

cButton::cButton() {
    SetClassCode(kClassButton);
}

void cButton::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    if (element) {
        XmlGetFloat(element, "state_switch_time", m_stateSwitchTime);
        XmlGetBool(element, m_checkByBounds, "check_by_bbox");
        XmlGetBool(element, m_extendedGraphics, "extended_graphics");
    }
    cObject::LoadFromXml(document, element);
    // Both fields are set together, so the first event that leaves the button disabled is not
    // taken for a change of look.
    if (!IsEnabled()) m_state = m_shownState = kDisabled;
    if (m_stateSwitchTime > 0.0f) {
        // ShowStateGraphics leaves graphic 0 alone when there is a switch time, so it has to be
        // made visible here.
        if (cGraphics* normal = GetGraphicsAt(0)) normal->SetVisible(true, 0.0f);
        if (m_extendedGraphics && GetGraphics().size() >= 5) GetGraphicsAt(4)->SetVisible(true, 0.0f);
    }
    ShowStateGraphics(m_state, 0.0f);
}

void cButton::ShowStateGraphics(int32_t state, float fadeTime) {
    for (int32_t i = m_stateSwitchTime > 0.0f ? 1 : 0; i < 4; ++i) {
        if (cGraphics* graphics = GetGraphicsAt(i)) graphics->SetVisible(i == state, fadeTime);
    }
    if (!m_extendedGraphics) return;
    // The second set has no look that stays on underneath, so it starts at 0 whatever the switch
    // time: kPressed shows graphics 2 and 6.
    for (int32_t i = 0; i < 4; ++i) {
        if (cGraphics* graphics = GetGraphicsAt(i + 4)) graphics->SetVisible(i == state, fadeTime);
    }
}

void cButton::FireEvent(int32_t kind, bool recursive) {
    cScriptHost& host = GetScriptHost();
    switch (kind) {
        case EventKind::OnMouseDown:
            m_state = kPressed;
            break;
        case EventKind::OnMouseUp:
            // Released away from the button, it goes back to normal and not to hover.
            m_state = host.GetHoveredObject() == this ? kHover : kNormal;
            break;
        case EventKind::OnMouseEnter:
            // A pointer that returns with the press still held finds the button pressed again.
            m_state = host.GetPressedObject() == this ? kPressed : kHover;
            break;
        case EventKind::OnMouseLeave:
        case EventKind::OnEnabled:
            m_state = kNormal;
            break;
        case EventKind::OnDisabled:
            m_state = kDisabled;
            break;
        default:
            break;
    }
    // Overrides the cases above: pointer events that reach a disabled button cannot bring back
    // another look.
    if (!IsEnabled()) m_state = kDisabled;
    if (m_state != m_shownState) {
        ShowStateGraphics(m_state, m_stateSwitchTime);
        // With the normal look always shown, it must not catch the pointer
        // in the other states.
        if (m_stateSwitchTime > 0.0f && !m_checkByBounds) {
            // Going back to kNormal enables it again. With check_by_bbox this is left out, as
            // OnLoaded may have disabled the state graphics for good.
            if (cGraphics* normal = GetGraphicsAt(0)) normal->SetEnabled(m_state == kNormal);
        }
        m_shownState = m_state;
    }
    cObject::FireEvent(kind, recursive);
}

void cButton::CopyFrom(const cObject& source) {
    cObject::CopyFrom(source);
    if (source.GetClassCode() != GetClassCode()) return;
    if (const cButton* other = dynamic_cast<const cButton*>(&source)) {
        m_stateSwitchTime = other->m_stateSwitchTime;
        m_extendedGraphics = other->m_extendedGraphics;
    }
    SetClipByBounds(source.IsClipByBounds());
}

void cButton::OnLoaded() {
    cObject::OnLoaded();
    if (!m_checkByBounds) return;
    const PG50::TRect& area = GetArea();
    cGraphics* first = GetGraphicsAt(0);
    // Only an area empty in both directions is replaced; one with a width or a height from the
    // data is kept.
    if (area.right != area.left || area.bottom != area.top || !first) return;
    // The first graphic's own rectangle, so the area moves with the button.
    SetArea(PG50::TRect(0, 0, first->GetWidth(), first->GetHeight()), true);
    InvalidateBounds();
    const int32_t count = m_extendedGraphics ? 8 : 4;
    for (int32_t i = 0; i < count; ++i) {
        if (cGraphics* graphics = GetGraphicsAt(i)) graphics->SetEnabled(false);
    }
}

}  // namespace GUI
