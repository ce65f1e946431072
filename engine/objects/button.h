// GUI::cButton: the "button" widget. Its first four graphics are the looks of
// its states (normal, hover, pressed, disabled); with extended_graphics,
// graphics 4 to 7 are a second set that follows the same state. The state
// follows the pointer events the game controller sends, read against the
// controller's hovered and pressed objects, and the button shows the state's
// graphic, cross-fading over state_switch_time with the normal look left
// underneath.
#pragma once

#include <cstdint>

#include "scene/object.h"

namespace GUI {

class cButton : public cObject {
public:
    enum EState : int32_t { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    cButton();

    // "state_switch_time", "check_by_bbox", "extended_graphics", then the
    // object element; a disabled button starts in the disabled state.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // Moves the state by the pointer and enable events, shows its graphics,
    // then hands the event to the object's own handlers.
    void FireEvent(int32_t kind, bool recursive) override;
    // The object, then (from another button) the switch time, the extended
    // set and clip_by_bbox; check_by_bbox stays as it is.
    void CopyFrom(const cObject& source) override;
    // With check_by_bbox and no area: the area becomes the first graphic's
    // size and the state graphics leave the pointer test to it.
    void OnLoaded() override;

    int32_t GetState() const { return m_state; }
    int32_t GetShownState() const { return m_shownState; }
    float GetStateSwitchTime() const { return m_stateSwitchTime; }
    bool IsCheckByBounds() const { return m_checkByBounds; }
    bool HasExtendedGraphics() const { return m_extendedGraphics; }

private:
    // Each existing state graphic is visible exactly in its state; the normal
    // look stays out of it while the switch time is above 0.
    void ShowStateGraphics(int32_t state, float fadeTime);

    int32_t m_state = kNormal;
    int32_t m_shownState = kNormal;
    float m_stateSwitchTime = 0.0f;
    bool m_checkByBounds = true;
    bool m_extendedGraphics = false;
};

}  // namespace GUI
