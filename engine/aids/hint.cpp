// cHint: settings, the recharge and its stage pictures, using a hint, the
// show time, cancelling, refilling and the difficulty's enable rule.
#include "aids/hint.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "aids/aid_host.h"
#include "aids/inventory.h"
#include "core/xml_document.h"
#include "objects/cooldown.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transform_controller.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// Shows the object at once when hidden: visible, opaque, loaded, "OnShow",
// on the modal stack when modal.
void ShowAtOnce(cObject* object) {
    // The visibility test lets UpdateStages call this every frame without showing an object twice.
    if (object && !object->IsVisible()) object->SetVisible(true, 0.0f, false);
}

}  // namespace

cHint::cHint(cAidHost* host, cInventory* inventory) : m_host(host), m_inventory(inventory) {
    m_particles.reserve(size_t(m_particlesNum));
}

cHint::~cHint() {
    m_animator.reset();
    // The pointers are cleared before the object is destroyed, so code reached during its
    // destruction finds no dying object here. The tool lies inside hint_fx and goes with it.
    cObject* fx = m_hintFx;
    m_hintFx = nullptr;
    m_tool = nullptr;
    DestroyObject(fx);
}

// --- Settings ---

void cHint::LoadSettings(cObject* guiRoot, const PG50::TiXmlNode* element) {
    m_button = guiRoot ? guiRoot->FindChild("hint", true) : nullptr;
    // IsShowing compares elapsed with duration, so both must start equal. With elapsed left at 0,
    // loading a duration of 5 would look like a hint already on screen.
    if (XmlGetFloat(element, "duration", m_duration)) m_elapsed = m_duration;
    float hintTime = 0.0f;
    if (XmlGetFloat(element, "hint_time", hintTime)) {
        if (!std::isfinite(hintTime) || hintTime < 0.0f) {
            PG50::pfWriteDbg("Hint: hint_time %f is no recharge time; 0 is used", double(hintTime));
            hintTime = 0.0f;
        }
        // A newly read recharge time starts full, so the first hint is available without a wait.
        m_hintTime = m_charge = hintTime;
    }
    XmlGetBool(element, m_fade, "hint_fade");
    XmlGetBool(element, m_onlyCurrentFrame, "hint_anim_only_current_frame");
    std::string name;
    if (XmlGetString(element, "hint_fx", name) && !name.empty()) LoadHintFx(name);
    if (XmlGetString(element, "hint_particle", name) && !name.empty()) {
        m_particleTexture = PG50::TTexture::Get(PG50::str(name));
        // The locals start from the present settings, so an attribute the element lacks changes
        // nothing. Count and flight time are read only when a particle texture is named.
        int32_t count = m_particlesNum;
        float flyTime = m_flyTime;
        XmlGetInt(element, "hint_particles_num", count);
        XmlGetFloat(element, "hint_fly_time", flyTime);
        SetParticleSettings(count, flyTime);
    }
    if (XmlGetString(element, "hint_animator", name) && !name.empty()) {
        m_animator = std::make_unique<cAnimator>();
        m_animator->Load(name);
        // Idle until a hint rewinds it.
        m_animator->SetState(cAnimator::kStateFinished);
    }
    if (XmlGetString(element, "hint_restore_anim", name) && guiRoot) m_restoreAnim = guiRoot->FindChild(name, true);
    // The second anim only accompanies the first: the code that drives the stages and their
    // messages tests m_restoreAnim before it touches this one.
    if (XmlGetString(element, "second_hint_restore_anim", name) && guiRoot) {
        m_secondRestoreAnim = guiRoot->FindChild(name, true);
    }
    std::string source, id;
    XmlGetString(element, "arrow_fx_src", source);
    XmlGetString(element, "arrow_fx_id", id);
    if (!source.empty() && !id.empty()) LoadArrow(source, id);
}

// --- The charge ---

void cHint::Pulse(cObject* object, const char* flag) {
    // A null object is skipped, so callers may pass the button or a restore anim that was not
    // found.
    if (m_host && object) m_host->SendMessageWithFlag(object, flag, false);
}

void cHint::SetButtonFill(float fraction) {
    // The cast of a null button also gives null, so a missing button needs no test of its own.
    if (auto* cooldown = dynamic_cast<GUI::cCooldown*>(m_button)) cooldown->SetTarget(fraction);
}

void cHint::SetCharge(float seconds) {
    // This test must come before the clamp: comparisons with NaN are false, so std::clamp would
    // hand it through unchanged. Infinities count as full too.
    if (!std::isfinite(seconds)) seconds = m_hintTime;
    // std::clamp requires an upper bound no lower than the lower one; std::max keeps that true for
    // a negative recharge time.
    seconds = std::clamp(seconds, 0.0f, std::max(m_hintTime, 0.0f));
    if (m_restoreAnim) {
        const char* flag = seconds >= m_hintTime ? "$hint_refill" : "$hint_start";
        Pulse(m_restoreAnim, flag);
        Pulse(m_secondRestoreAnim, flag);
    }
    m_charge = seconds;
}

void cHint::SetHintTime(float seconds) {
    // For example, 15 of 30 seconds becomes 30 of 60. With no old recharge time there is no
    // fraction to keep, and the charge stays as it is.
    if (m_hintTime > 0.0f) m_charge = m_charge / m_hintTime * seconds;
    m_hintTime = seconds;
}

void cHint::SetEnabled(bool on) {
    Pulse(m_button, on ? "$hint_enabled" : "$hint_disabled");
    if (on) return;
    // With charge and recharge time both 0, Update finds nothing to recharge. Enabling again does
    // not bring the time back; it has to be given through SetHintTime or the settings.
    m_charge = 0.0f;
    m_hintTime = 0.0f;
    SetButtonFill(0.0f);
}

bool cHint::IsEnabledByDifficulty() const {
    if (!m_host) return true;
    if (m_host->GetFlag("expert_mode")) return false;
    return !m_host->IsCustomMode() || m_host->IsCustomHintOn();
}

void cHint::Refill() {
    m_charge = m_hintTime;
    Cancel();
    SetButtonFill(1.0f);
    if (m_restoreAnim) {
        Pulse(m_restoreAnim, "$hint_refill");
        Pulse(m_secondRestoreAnim, "$hint_refill");
    }
    // This comes last because disabling empties the charge, the time and the button's fill, and so
    // must override the full state set above.
    SetEnabled(IsEnabledByDifficulty());
}

void cHint::SetPanelLock(bool on) {
    m_panelLocked = on;
    if (cObject* panel = GetScriptHost().GetInterfacePanel()) panel->SetEnabled(!on, false);
}

// --- Using the hint ---

cObject* cHint::RevealTarget(cObject* target) {
    cObject* root = GetScriptHost().GetCurrentLocationRoot();
    // Objects that show or enable each other in a circle end the walk at the
    // last one found.
    std::set<const cObject*> visited;
    cObject* shown = target;
    while (shown && !(shown->IsVisible() && shown->IsEnabled())) {
        visited.insert(shown);
        cObject* next = nullptr;
        // A hidden object is traced to what shows it, even if it is disabled as well; a visible
        // but disabled one to what enables it. A hidden key shown by a visible, enabled box yields
        // the box. Without a host or a location, next stays null and the object itself is
        // returned.
        if (m_host && root) {
            next = !shown->IsVisible() ? m_host->FindShowingObject(root, shown->GetName())
                                       : m_host->FindEnablingObject(root, shown->GetName());
        }
        if (!next || visited.count(next)) break;
        shown = next;
    }
    return shown;
}

void cHint::Use(cObject* target, bool spend) {
    if (!target) {
        if (PG50::TPlatform::IsTestMode()) PG50::pfWriteDbg("Hint: nothing to show");
        Pulse(m_button, "$hint_failed");
        // The open window's close button is pointed at for free.
        cObject* window = m_host ? m_host->GetOpenWindow() : nullptr;
        cObject* close = window ? window->GetCloseButton() : nullptr;
        if (window && !close) close = window->FindChild("close", false);
        // This call has a target, so it cannot enter this branch again, and passing false for
        // spend keeps the charge.
        if (close) Use(close, false);
        return;
    }
    // The effect of a hint still running must be disabled first: Update shows the effect on
    // arrival only while hint_fx is disabled.
    if (IsShowing()) Cancel();
    // A link to a location screen, a hidden-object scene or the minigame host
    // costs nothing.
    const bool free = m_host && m_host->GetLocationStateType(target->GetName()) < 5;
    const char* message = "$hint_clicked";
    if (spend && !free) {
        m_charge = 0.0f;
        message = "$hint_start";
    } else {
        // A free hint does more than leave the charge alone: it fills it, even if it was partly
        // recharged.
        m_charge = m_hintTime;
    }
    m_target = target;
    m_shownTarget = RevealTarget(target);
    m_elapsed = 0.0f;
    m_arrow.texture = PG50::TTextureRef();
    m_secondaryObject = nullptr;
    m_itemName.clear();
    m_particles.clear();
    // The message goes out after the new target is set and the old state cleared, so its handlers
    // meet the new hint.
    Pulse(m_button, message);

    // Particles take precedence over an animator when both are set up. Either one delays the
    // effect until it arrives, which Update notices; with neither, the effect appears at once. The
    // rectangle follows moves, so the flight heads for where a moving target will stop.
    if (m_particleTexture) {
        LaunchParticles(GetTargetRect(m_shownTarget, true));
    } else if (m_animator) {
        m_animator->Reset();
        m_animator->SetBaseOffset(PG50::TVec2(0.0f, 0.0f));
        const PG50::TRect button = m_button ? m_button->GetBoundingRect() : PG50::TRect();
        m_animator->AddPositionPoint(RectCenter(button));
        m_animator->AddPositionPoint(RectCenter(GetTargetRect(m_shownTarget, true)));
    } else {
        ShowEffectAtTarget();
    }
}

void cHint::Cancel() {
    // The targets go before any event is fired, so handlers of "OnEffectEnd" already see the hint
    // as ended; setting elapsed to duration below does the same for IsShowing.
    m_target = m_shownTarget = m_secondaryObject = nullptr;
    m_particles.clear();
    if (m_animator) {
        m_animator->SetState(cAnimator::kStateFinished);
        if (cParticleEffect* effect = m_animator->GetParticleEffect()) effect->Stop();
    }
    m_elapsed = m_duration;
    if (m_hintFx) {
        m_hintFx->FireEvent(EventKind::OnEffectEnd, true);
        // A handler may have taken the effect away.
        if (m_hintFx) m_hintFx->SetEnabled(false, false);
    }
    m_arrow.texture = PG50::TTextureRef();
    // The rewind puts the arrow's animation back at its start for the next hint.
    if (cTransformController* controller = m_arrow.GetArrowController()) controller->SetTime(0.0f);
    if (m_panelLocked) SetPanelLock(false);
}

// --- Every frame ---

void cHint::UpdateStagesOf(cObject* anim, int32_t count, int32_t stage, float stageTime) {
    const std::vector<cGraphics*>& graphics = anim->GetGraphics();
    // With 5 pictures, 30 seconds and a charge of 12, the stage is 5 * 12 / 30 = 2: picture 2
    // fades in over 6 seconds, picture 1 stays opaque and, with only the current frame wanted, the
    // others are hidden.
    for (int32_t i = 0; i < count && size_t(i) < graphics.size(); ++i) {
        cGraphics* picture = graphics[size_t(i)];
        if (i == stage) {
            // A picture already shown is left alone; otherwise its fade or its particles would
            // start over every frame.
            if (picture->IsVisible()) continue;
            picture->SetVisible(true, m_fade ? stageTime : 0.0f);
            if (picture->GetType() == kGraphicsParticles) picture->Restart();
        } else if (i == stage - 1) {
            if (!picture->IsVisible()) picture->SetVisible(true, 0.0f);
            // The previous picture is held solid behind the one fading in, even if its own fade
            // was cut short.
            picture->SetOpacity(1.0f);
        } else if (m_onlyCurrentFrame || stage == 0) {
            picture->SetVisible(false, 0.0f);
        }
    }
}

void cHint::UpdateStages() {
    ShowAtOnce(m_restoreAnim);
    ShowAtOnce(m_secondRestoreAnim);
    // A handler of "OnShow" may have let go of either.
    if (!m_restoreAnim) return;
    const int32_t count = int32_t(m_restoreAnim->GetGraphics().size());
    // Both values are divisors below. The negated comparison also turns away a NaN time.
    if (count == 0 || !(m_hintTime > 0.0f)) return;
    const int32_t stage = int32_t(float(count) * m_charge / m_hintTime);
    const float stageTime = m_hintTime / float(count);
    UpdateStagesOf(m_restoreAnim, count, stage, stageTime);
    // The count comes from the first anim; the size test in UpdateStagesOf covers a second one
    // with fewer pictures.
    if (m_secondRestoreAnim) UpdateStagesOf(m_secondRestoreAnim, count, stage, stageTime);
}

void cHint::UpdateParticles(float dt) {
    if (m_particles.empty()) return;
    bool allResting = true;
    bool allDone = true;
    for (stHintParticle& particle : m_particles) {
        StepParticle(particle, dt);
        allResting = allResting && particle.state == kParticleResting;
        allDone = allDone && particle.state == kParticleDone;
    }
    // The effect waits until all particles rest at the same moment, and the enabled test stops it
    // from being shown again on later frames. It is called after the loop because its event
    // handlers may cancel the hint, which clears the list.
    if (allResting && m_hintFx && !m_hintFx->IsEnabled()) ShowEffectAtTarget();
    if (allDone) m_particles.clear();
}

void cHint::UpdatePanelLock() {
    if (!m_panelLocked) return;
    bool release = !IsShowing();
    // While the tool is hidden the bar is not checked, and the lock lasts until the show ends.
    if (!release && m_tool && m_tool->IsVisible()) {
        // The hinted item left the bar, or the player took it.
        cGraphics* shown = m_inventory ? m_inventory->FindSlotGraphic(m_itemName) : nullptr;
        cGraphics* selected = m_host ? m_host->GetSelectedItem() : nullptr;
        release = !shown || (selected && selected->GetName() == m_itemName);
    }
    if (release) SetPanelLock(false);
}

void cHint::Update(float dt) {
    if (m_charge < m_hintTime) {
        m_charge = std::min(m_charge + dt, m_hintTime);
        const bool full = m_charge >= m_hintTime;
        SetButtonFill(m_charge / m_hintTime);
        // This is sent once per recharge: from the next frame the charge equals the recharge time
        // and the whole block is skipped.
        if (full) Pulse(m_button, "$hint_refill");
        if (m_restoreAnim && full) {
            Pulse(m_restoreAnim, "$hint_refill");
            Pulse(m_secondRestoreAnim, "$hint_refill");
        } else if (m_restoreAnim) {
            UpdateStages();
        }
    }
    UpdateParticles(dt);
    if (m_animator && !m_animator->IsFinished()) {
        m_animator->Update(dt);
        if (m_animator->GetState() == cAnimator::kStateEnd && m_hintFx && !m_hintFx->IsEnabled()) {
            ShowEffectAtTarget();
        }
    }
    if (cTransformController* controller = m_arrow.GetArrowController(); controller && m_arrow.texture) {
        // When the controller reports its end, dropping the texture is what stops DrawArrow.
        if (!controller->Update(dt)) m_arrow.texture = PG50::TTextureRef();
    }
    if (IsShowing()) {
        m_elapsed += dt;
        if (m_elapsed >= m_duration) {
            m_elapsed = m_duration;
            Cancel();
        }
    }
    UpdatePanelLock();
    // The effect is tested only here because handlers run by the steps above may have destroyed
    // it.
    if (m_hintFx) UpdateEffect(dt);
}

// --- Destroyed objects ---

void cHint::ForgetObject(const cObject* object) {
    if (!object) return;
    // The loop does not stop at a match, since one object can fill several slots, such as target
    // and shown target. A new object pointer in the class belongs in this list, or it will dangle
    // once its object is destroyed.
    for (cObject** slot : {&m_button, &m_restoreAnim, &m_secondRestoreAnim, &m_target, &m_shownTarget, &m_secondTarget,
                           &m_secondaryObject, &m_toolFrom, &m_callerObject, &m_tool, &m_hintFx}) {
        if (*slot == object) *slot = nullptr;
    }
}
