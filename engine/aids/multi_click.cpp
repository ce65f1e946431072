/*
 * Counts left clicks that land on nothing useful and, when enough of them follow each other
 * quickly, hides the pointer and shows an effect for a set time. Update drives all of it: a
 * running penalty uses up the frame, and only otherwise are clicks looked at. A penalty runs while
 * m_penaltyTimer is below m_effectDuration, so LoadSettings and StopPenalty set the two equal.
 * StartPenalty does not touch that timer; Update sets it to zero just before calling it.
 */
#include "aids/multi_click.h"

#include <cmath>
#include <string>

#include "aids/aid_host.h"
#include "core/xml_document.h"
#include "media/input_manager.h"
#include "media/input_manager_impl.h"
#include "media/media_services.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "scene/render_target_pool.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

constexpr int kLeftButton = 0;

// The engine draws its own cursor textures at the pointer.
bool UsesTextureCursors(const cInputManager* input) {
    return input && input->customCursors && dynamic_cast<const cTextureCursorManager*>(input) != nullptr;
}

// A seconds setting: a value that is not a finite number keeps the old one.
void ReadSeconds(const PG50::TiXmlNode* element, const char* name, float& target) {
    float value = target;
    if (!XmlGetFloat(element, name, value)) return;
    // An infinite duration would never run out, and a NaN would make the timer comparisons in
    // Update false.
    if (!std::isfinite(value)) {
        PG50::pfWriteDbg("multiclick: %s is not a number; %g kept", name, double(target));
        return;
    }
    target = value;
}

}  // namespace

cMultiClick::cMultiClick(cAidHost& host) : m_host(host) {}

cMultiClick::~cMultiClick() {
    if (m_hidPointer) ShowPointer(true);
    cObject* effect = m_effect;
    // Cleared first, so nothing that runs during the destruction finds a dying effect here.
    m_effect = nullptr;
    DestroyObject(effect);
}

// --- Settings ---

void cMultiClick::LoadSettings(const PG50::TiXmlNode* element) {
    if (!element) return;
    ReadSeconds(element, "click_delay", m_clickDelay);
    XmlGetInt(element, "max_clicks_number", m_maxClicks);
    ReadSeconds(element, "effect_duration", m_effectDuration);
    if (m_effectDuration <= 0.0f && m_maxClicks >= 1 && m_clickDelay > 0.0f) {
        // Nothing would end such a penalty: the pointer would stay hidden
        // and the scene unclickable.
        PG50::pfWriteDbg("multiclick: effect_duration %g never ends a penalty; none starts", double(m_effectDuration));
    }
    std::string effect;
    if (XmlGetString(element, "effect", effect) && !effect.empty()) LoadEffect(effect);
    // With the timer left at 0 and a new duration of 3, Update would take a penalty to be running.
    m_penaltyTimer = m_effectDuration;
}

void cMultiClick::LoadEffect(const std::string& fileName) {
    cObject* effect = LoadObjectFile(GetScriptHost().CompleteAssetPath(fileName));
    if (!effect) {
        PG50::pfWriteDbg("multiclick: the effect %s did not load", fileName.c_str());
        return;
    }
    // The old effect goes only after the new one has loaded; a failed load keeps it.
    cObject* old = m_effect;
    m_effect = effect;
    DestroyObject(old);
    effect->LoadResources();
    // Hidden at once; a modal effect leaves the modal stack.
    effect->SetVisible(false, 0.0f, false);
}

// --- The frame ---

void cMultiClick::Update(float dt) {
    // Updated outside a penalty too, so the fade started by StopPenalty can finish.
    if (m_effect) m_effect->Update(dt);
    if (m_penaltyTimer < m_effectDuration) {
        m_penaltyTimer += dt;
        if (m_penaltyTimer >= m_effectDuration) StopPenalty();
        return;
    }
    // The time runs on while counting is off, so a click from long before does not count as recent
    // when it is switched on.
    m_clickTimer += dt;
    if (!m_enabled || !(m_clickDelay > 0.0f)) return;
    if (!IsIdleClick()) return;

    // A click after a pause only starts a series and is not counted itself. With a delay of 0.5
    // and a maximum of 3, clicks 0.3 apart give 0, 1, 2, 3, so the fourth starts the penalty.
    if (m_clickTimer >= m_clickDelay) {
        m_clickCount = 0;
    } else if (++m_clickCount == m_maxClicks) {
        m_clickCount = 0;
        if (m_effectDuration > 0.0f) {
            m_penaltyTimer = 0.0f;
            StartPenalty();
            // The scenes mark where the player clicked around; a location
            // screen keeps no list.
            const int32_t screen = m_host.GetCurrentScreenId();
            cObject* root = GetScriptHost().GetCurrentLocationRoot();
            if (screen >= 1 && screen <= 3 && root) m_host.AddToMisclickList(root->GetName());
        }
    }
    m_clickTimer = 0.0f;
}

bool cMultiClick::IsIdleClick() {
    const cInputManager* input = GetAppCursorManager();
    if (!input || input->GetButtonState(kLeftButton) != cInputManager::kReleased) return false;
    cScriptHost& host = GetScriptHost();
    // No object under the pointer also makes an idle click, as does a scene object with neither
    // handler.
    if (cObject* pointed = host.GetPointedObject()) {
        if (pointed->GetRoot() == host.GetGuiRoot()) return false;
        if (pointed->GetHandler(EventKind::OnMouseClick) || pointed->GetHandler(EventKind::OnUseItem)) return false;
    }
    return !m_host.IsCurrentScreenPaused();
}

// --- The penalty ---

void cMultiClick::StartPenalty() {
    cScriptHost& host = GetScriptHost();
    const float fade = m_host.GetDefaultFadeTime();
    if (cObject* effect = m_effect) {
        if (cObject* first = effect->GetChildAt(0)) {
            if (UsesTextureCursors(GetAppCursorManager())) {
                PG50::TPoint pointer;
                host.GetPointerPosition(pointer);
                first->SetPosition(PG50::TVec2(float(pointer.x), float(pointer.y)));
                first->SetVisible(true, 0.0f, false);
            } else {
                first->SetVisible(false, 0.0f, false);
            }
        }
        if (!effect->IsVisible()) effect->SetVisible(true, fade, false);
        // Its picture of the scene is taken once, from the location it
        // covers.
        cObject* root = host.GetCurrentLocationRoot();
        // Showing the effect may have run handlers that replaced it, hence the first test. An
        // effect that has a parent is left out, as it is hung under the location just for this
        // rendering.
        if (m_effect == effect && effect->GetBackRenderTarget() && root && !effect->GetParent()) {
            root->AddChild(effect);
            GetRenderTargetPool().RenderAll(effect);
            root->RemoveChild(effect);
        }
    }
    m_active = true;
    if (const cInputManager* input = GetAppCursorManager(); input && input->cursorVisible) {
        ShowPointer(false);
        // Set only when the pointer was visible, so StopPenalty does not bring back one that
        // something else had hidden.
        m_hidPointer = true;
    }
    m_host.ShowMessage("multiclick_start", kMessageTime, "message", false);
}

void cMultiClick::StopPenalty() {
    m_active = false;
    // Stopped early, the timer stops too: counting starts again at once.
    m_penaltyTimer = m_effectDuration;
    if (m_hidPointer) {
        m_hidPointer = false;
        ShowPointer(true);
    }
    if (m_effect && m_effect->IsVisible()) m_effect->SetVisible(false, m_host.GetDefaultFadeTime(), false);
}

void cMultiClick::ShowPointer(bool shown) {
    if (cInputManager* input = GetAppCursorManager()) input->SetCursorVisible(shown);
}
