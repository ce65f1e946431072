// GUI::cCooldown: the "cooldown" widget, a button that shows its recharge.
// Its charge is a fraction from 0 (just used) to 1 (charged) that moves
// toward a target at change_speed per second. While it is below 1 the
// widget draws its charged look (graphic 0) revealed up to the charge and its
// empty look (graphic 3) over the rest, and may write a number into the first
// graphic of its child "value". With auto_enabling it is enabled exactly
// when full. The hint's button and the minigames set the target. Disabled,
// it still covers its place: a click on it goes nowhere.
//
// Graphics by position: 0 normal look and charged part, 1 hover, 2 pressed,
// 3 disabled look and empty part; with extended_graphics 4 to 7 are a second
// set of the same roles. Graphics after those are drawn whole on top while it
// recharges.
#pragma once

#include <cstdint>
#include <string>

#include "pg50/math.h"
#include "scene/object.h"

namespace GUI {

class cCooldown : public cObject {
public:
    enum EState : int32_t { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    cCooldown();

    // Its attributes, then the object element; then the "value" child's
    // first graphic is looked up.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // Charged: as any object. Recharging: the charged and empty parts, the
    // graphics on top whole, then the children.
    void Draw() override;
    // The state's graphics, the charge moving to its target, the enabling,
    // the value text, then the object.
    void Update(float dt) override;
    // The pointer's events move the state while enabled.
    void FireEvent(int32_t kind, bool recursive) override;

    // The target, clamped to 0..1; it is reached at once when change_speed
    // is 0. With auto_enabling the widget is then enabled exactly when full.
    void SetTarget(float target);
    // The object, then the charge, state, switch time and direction of
    // another cooldown.
    void CopyState(const cCooldown& other);
    // The format with every integer conversion given n and every other one
    // f. A format with anything but "%%" and number conversions is shown as
    // it stands (see ListNumberConversions).
    static std::string FormatValue(const std::string& format, float f, int32_t n);

    int32_t GetState() const { return m_state; }
    float GetValue() const { return m_value; }
    float GetTarget() const { return m_target; }
    float GetChangeSpeed() const { return m_changeSpeed; }
    bool IsAutoEnabling() const { return m_autoEnabling; }
    bool IsHorizontal() const { return m_horizontal; }
    int32_t GetMinValue() const { return m_minValue; }
    int32_t GetMaxValue() const { return m_maxValue; }
    // The first graphic of the child "value" (searched through the subtree),
    // or null.
    cGraphics* GetValueText() const;

private:
    // With auto_enabling: enabled exactly when full, firing "OnEnabled" or
    // "OnDisabled" on a change.
    void FollowCharge();
    // Graphic k limited to a part of the rectangle of graphic `rectOf`: the
    // charged part from its start (charged) or the empty rest up to its end.
    void DrawPart(int32_t k, int32_t rectOf, bool charged, float alpha);

    int32_t m_state = kNormal;
    float m_stateSwitchTime = 0.0f;
    float m_value = 1.0f;
    float m_target = 1.0f;
    float m_changeSpeed = 0.0f;
    bool m_autoEnabling = true;
    bool m_extendedGraphics = false;
    // true: the charge grows from left to right; false: from top to bottom.
    bool m_horizontal = true;
    std::string m_format;
    int32_t m_minValue = 0;
    int32_t m_maxValue = 0;
    // The format was refused once and said so.
    bool m_formatSaid = false;
};

}  // namespace GUI
