// cObject: the per-frame update, the background update, fades, timers,
// visibility and enabling, the pointer test and tracking, the cursor and the
// modal children.
#include <cmath>

#include "core/geometry.h"
#include "pg50/random.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/part_animation.h"
#include "scene/render_target_pool.h"
#include "scene/transform_controller.h"
#include "scene/voice_over_player.h"
#include "script/controller_services.h"
#include "script/script_host.h"

// --- Update ---

void cObject::Update(float dt) {
    // Time-driven state advances first, then the children, then the object's own graphics and
    // area, so whatever lies on top has its chance at the pointer before what is below.
    cObjectWalkGuard walk;
    cScriptHost& host = GetScriptHost();

    // A hidden object's controller stands still unless m_controllerRunning keeps it going.
    if (m_controller && (m_visible || m_controllerRunning)) AdvanceController(dt);
    SetUpMaskSequence();
    UpdateFade(dt);
    UpdateTimers(dt);
    if (m_partAnimation && (m_visible || m_controllerRunning)) m_partAnimation->Update(dt);
    UpdateVoiceOverCutscene(dt);
    UpdateDelayedSounds(dt);

    // The topmost child first, so it claims the pointer first. A handler may
    // remove children meanwhile; indexes past the end are passed over.
    if (m_visible || (m_opacity > 0.0f && m_modal)) {
        for (size_t i = m_children.size(); i-- > 0;) {
            if (i < m_children.size()) m_children[i]->Update(dt);
        }
    }

    if (m_opacity > 0.0f && m_loaded) {
        // A disabled object may still take the hit, so that it shields what lies below it.
        const bool takesInput = m_visible && (m_enabled || m_coversPointerWhenDisabled) && host.IsInputAllowed();
        // A tooltip, with its subtree, is never hit: it lets the pointer
        // through to what it names.
        const bool hitTested = takesInput && !host.GetPointedObject() && !IsPointerTransparent();
        if (m_visible) {
            if (m_backRenderTarget) m_backRenderTarget->NominateCover();
            for (size_t i = m_graphics.size(); i-- > 0;) {
                if (i >= m_graphics.size()) continue;
                // The pointed object is asked for again at each graphic, since the one before may
                // just have claimed the pointer.
                m_graphics[i]->Update(dt, hitTested && !host.GetPointedObject());
            }
        }
        if (m_graphics.empty() || !m_visible) GetWorldMatrix();
        if (hitTested && !host.GetPointedObject() && m_area.Width() > 0 && m_area.Height() > 0) {
            TestAreaUnderPointer();
        }
        TrackMouse();
    }

    // A hidden modal object gives up its resources only once its fade has reached 0; SetVisible
    // loads them again when it is next shown.
    if (!m_visible && m_modal && !(m_opacity > 0.0f) && m_loaded) UnloadResources();
    // The local copy lets the callback replace or clear m_updateCallback while it runs.
    if (UpdateCallback callback = m_updateCallback) callback(this, dt);
    RaiseModalChildren();
    // The target is needed only for partial opacity, so at exactly 0 or 1 none is requested here.
    if (m_useRenderTarget && m_opacity > 0.0f && m_opacity < 1.0f) GetRenderTargetPool().AcquireNow(this);
    if (m_maskSequenceActive) {
        RenderToTexture();
        m_maskRendered = true;
    }
}

void cObject::UpdateInBackground(float dt) {
    cObjectWalkGuard walk;
    cScriptHost& host = GetScriptHost();
    const std::vector<cObject*>& stack = host.GetModalStack();
    // The top modal object is left out, together with its subtree.
    if (!stack.empty() && stack.back() == this) return;

    // Only a hidden one-shot animation moves on in the background, so its OnTransformEnd still
    // comes; looping and visible ones wait.
    if (m_controller && !m_controller->IsLooping() && !m_visible && m_controllerRunning) AdvanceController(dt);
    UpdateFade(dt);
    UpdateTimers(dt);
    if (m_visible) {
        if (m_backRenderTarget) m_backRenderTarget->NominateCover();
        // The scene stands still, but a text changed below the window shows
        // its new words (the menu's greeting under the players' list).
        if (m_loaded) {
            for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->RenderPendingText();
        }
        for (size_t i = m_children.size(); i-- > 0;) {
            if (i < m_children.size()) m_children[i]->UpdateInBackground(dt);
        }
    }
    RaiseModalChildren();
}

void cObject::FinishTransformAnimation() {
    const cTransformController* controller = m_controller;
    // A looping animation has no end to jump to, and a speed of 0 would be a division by zero
    // below.
    if (!controller || controller->IsLooping() || controller->IsPaused() || !(controller->GetSpeed() > 0.0f)) return;
    // The step aims 1 past the end. With length 3 and speed 2 it is (3 + 1) / 2 = 2, which at that
    // speed covers 4.
    AdvanceController((controller->GetLength() + 1.0f) / controller->GetSpeed());
}

void cObject::AdvanceController(float dt) {
    // Update returns false once the controller has ended. Callers make sure that there is a
    // controller.
    if (m_controller->Update(dt)) return;
    // Released before the event, so a handler may attach the next animation.
    ReleaseController();
    FireEvent(EventKind::OnTransformEnd, false);
}

void cObject::SetUpMaskSequence() {
    if (!m_maskSequenceActive || m_maskNames.empty()) return;
    std::vector<std::string> names;
    // The names are used up in one go; one that resolves to nothing is dropped and not looked up
    // again.
    names.swap(m_maskNames);
    cObject* root = GetScriptHost().GetCurrentLocationRoot();
    for (const std::string& name : names) {
        cObject* mask = root ? root->ResolveObject(name) : nullptr;
        if (!mask) continue;
        // LoadResources has to run while the mask counts as visible. The round trip has no fade,
        // but it does fire OnShow and OnHide on the mask.
        if (mask->m_loaded && !mask->m_visible) {
            mask->SetVisible(true, 0.0f, false);
            mask->LoadResources();
            mask->SetVisible(false, 0.0f, false);
        }
        m_maskObjects.push_back(mask);
    }
    CreateMaskTexture();
}

void cObject::CreateMaskTexture() {
    if (m_maskTexture || m_graphics.empty()) return;
    const PG50::TRect& source = m_graphics.front()->GetSourceRect();
    if (source.Width() <= 0 || source.Height() <= 0) return;
    m_maskTexture = PG50::TTexture::Create(uint32_t(source.Width()), uint32_t(source.Height()), true,
                                           PG50::TTexture::kTypeRenderTarget);
}

void cObject::UpdateFade(float dt) {
    // Elapsed equal to the fade time means no fade is running. A fade time of 0 also returns here,
    // before the division.
    if (!(m_fadeTime > m_fadeElapsed)) return;
    m_fadeElapsed = std::min(m_fadeElapsed + dt, m_fadeTime);
    const float done = m_fadeElapsed / m_fadeTime;
    // A quarter of the way through a fade, the opacity is 0.25 when showing and 0.75 when hiding.
    SetOpacity(m_visible ? done : 1.0f - done);
}

void cObject::RaiseModalChildren() {
    // SetVisible only sets this flag, and the reordering waits until the walk over the children is
    // over.
    if (!m_hasModalChild) return;
    // The stack runs from bottom to top, so the top modal object is raised last and ends above its
    // siblings.
    for (cObject* modal : GetScriptHost().GetModalStack()) {
        if (modal && modal->m_parent == this) MoveChildToTop(modal);
    }
    m_hasModalChild = false;
}

void cObject::UpdateVoiceOverCutscene(float dt) {
    cVoiceOverPlayer* cutscene = m_voiceOverCutscene;
    if (!cutscene || cutscene->IsPaused()) return;
    cutscene->SetPlayTime(cutscene->GetPlayTime() + dt);
    // A subtitle's handlers may replace or stop the player meanwhile; it is
    // deleted here, once it has returned.
    m_voiceOverRunning = cutscene;
    cutscene->UpdateSubtitles(dt);
    m_voiceOverRunning = nullptr;
    // A handler has replaced or cleared the player, and its deletion was left to this place.
    if (m_voiceOverCutscene != cutscene) {
        delete cutscene;
    } else if (cutscene->GetPlayTime() > cutscene->GetLength()) {
        m_voiceOverCutscene = nullptr;
        delete cutscene;
    }
}

void cObject::UpdateDelayedSounds(float dt) {
    if (m_delayedSounds.empty()) return;
    // Due names are gathered first because PlaySound may change m_delayedSounds, which would break
    // the iteration. A delay of 0.05 with updates of 0.02 goes to 0.03, 0.01 and -0.01, so it is
    // due in the third update.
    std::vector<std::string> due;
    for (auto it = m_delayedSounds.begin(); it != m_delayedSounds.end();) {
        it->delay -= dt;
        if (it->delay <= 0.0f) {
            due.push_back(std::move(it->name));
            it = m_delayedSounds.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::string& name : due) PlaySound(name, true, true, 0.0f, false);
}

// --- Timers ---

void cObject::UpdateTimers(float dt) {
    if (!(m_timerRemaining > 0.0f)) return;
    m_timerRemaining -= dt;
    // The end wins over a tick: the last update fires OnTimerEnd and no OnTimer. The remaining
    // time is zeroed first, so a handler can set a new timer.
    if (m_timerRemaining <= 0.0f) {
        m_timerRemaining = 0.0f;
        FireEvent(EventKind::OnTimerEnd, false);
        return;
    }
    m_timerPhase += dt;
    // One update fires at most one tick, however many periods it spans. With a period of 0.5, a
    // phase of 1.2 fires once and leaves 0.2.
    if (m_timerPhase > m_timerPeriod) {
        // A period of 0 fires in every update; there is nothing to divide by.
        m_timerPhase = m_timerPeriod > 0.0f ? std::fmod(m_timerPhase, m_timerPeriod) : 0.0f;
        FireEvent(EventKind::OnTimer, false);
    }
}

void cObject::AddRandomTimerTime(float range) {
    // One random amount goes to both values: an extra of 0.5 turns 3 remaining with a period of 1
    // into 3.5 and 1.5.
    const float extra = PG50::TRandom::RandFloat() * range;
    m_timerRemaining += extra;
    m_timerPeriod += extra;
}

// A remaining time of 0 or less stops the timer without firing OnTimerEnd.
void cObject::SetTimer(float remaining, float period, float phase) {
    m_timerRemaining = remaining;
    m_timerPeriod = period;
    m_timerPhase = phase;
}

// --- Visibility and enabling ---

void cObject::SetVisible(bool visible, float fadeTime, bool recursive) {
    cObjectWalkGuard walk;
    if (visible != m_visible) {
        // A time of 0 or less (or NaN) jumps.
        const float time = fadeTime > 0.0f ? fadeTime : 0.0f;
        m_fadeTime = time;
        // The fade starts at the point that matches the present opacity, so turning round midway
        // does not jump. Hiding over 2 seconds from opacity 0.75 starts at 0.25 * 2 = 0.5 elapsed.
        m_fadeElapsed = visible ? m_opacity * time : (1.0f - m_opacity) * time;
        m_visible = visible;
        // UpdateFade does nothing for a fade time of 0, so the final opacity is set here.
        if (time == 0.0f) SetOpacity(visible ? 1.0f : 0.0f);
        // Loading comes before OnShow, so its handlers run after the load was requested.
        if (visible && !m_loaded) LoadResources();
        if (m_backRenderTarget) {
            if (visible) {
                GetRenderTargetPool().Acquire(this);
            } else {
                cGraphics::ClearCover();
            }
        }
        // The event marks the start of a fade, not its end.
        FireEvent(visible ? EventKind::OnShow : EventKind::OnHide, false);
        if (m_modal) {
            cScriptHost& host = GetScriptHost();
            if (visible) {
                host.PushModal(this);
                // This call may come from within a walk over the parent's children, so the parent
                // raises the child later, in RaiseModalChildren.
                if (m_parent) m_parent->m_hasModalChild = true;
            } else {
                host.RemoveModal(this, true);
            }
        }
    }
    // The children are visited even when this object's own state did not change, since theirs may
    // differ.
    if (recursive) {
        for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->SetVisible(visible, fadeTime, true);
    }
}

void cObject::SetEnabled(bool enabled, bool recursive) {
    cObjectWalkGuard walk;
    if (enabled != m_enabled) {
        // The flag changes before the event, and setting the same state again fires nothing.
        m_enabled = enabled;
        FireEvent(enabled ? EventKind::OnEnabled : EventKind::OnDisabled, false);
    }
    if (recursive) {
        for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->SetEnabled(enabled, true);
    }
}

// --- The pointer ---

bool cObject::PointerInArea(const PG50::TPoint& pointer) {
    if (m_areaRelative) {
        // A relative area lies in the object's own space, so the pointer is taken back through the
        // inverse world matrix; any other area is compared with the pointer directly.
        const PG50::TVec2 local = TransformPointProjective(pointer, InvertMatrix(GetWorldMatrix()));
        return PointInRect(local, m_area);
    }
    return PointInRect(PG50::TVec2(float(pointer.x), float(pointer.y)), m_area);
}

void cObject::TestAreaUnderPointer() {
    cScriptHost& host = GetScriptHost();
    PG50::TPoint pointer;
    if (host.GetPointerPosition(pointer) && PointerInArea(pointer)) host.SetPointedObject(this);
}

bool cObject::IsPointerTransparent() const {
    // The walk starts at the object itself, so one flagged ancestor makes its whole subtree
    // transparent.
    for (const cObject* object = this; object; object = object->m_parent) {
        if (object->m_pointerTransparent) return true;
    }
    return false;
}

void cObject::TrackMouse() {
    if (!m_tracksPointer || !m_enabled) return;
    cScriptHost& host = GetScriptHost();
    if (!CanReceiveInput()) {
        // Only the item maker, open on top, lets objects below it track.
        cObject* itemMaker = host.GetItemMakerObject();
        if (this == host.GetInterfacePanel() || !itemMaker || itemMaker != host.GetTopObject()) return;
    }
    if (!host.IsInputAllowed()) {
        FireEvent(EventKind::OnMouseLeave, false);
        m_pointerOver = false;
        return;
    }
    bool over = false;
    PG50::TPoint pointer;
    if (host.GetPointerPosition(pointer)) {
        if (m_area.Width() > 0 && m_area.Height() > 0) over = PointerInArea(pointer);
        // The graphics are tried only when the area did not already contain the pointer, and the
        // first hit ends the loop.
        for (size_t i = m_graphics.size(); !over && i-- > 0;) {
            cGraphics* graphics = m_graphics[i];
            over = graphics->IsVisible() && graphics->IsEnabled() && graphics->HitTest(pointer);
        }
    }
    FireEvent(over ? EventKind::OnMouseEnter : EventKind::OnMouseLeave, false);
    // Set after the event, so while it is being fired the flag still holds the state of the
    // earlier update.
    m_pointerOver = over;
}

bool cObject::CanReceiveInput() {
    if (!m_visible) return false;
    cScriptHost& host = GetScriptHost();
    cObject* top = host.GetTopObject();
    // The question climbs the parents until the top object or the GUI root decides it; a hidden
    // ancestor on the way refuses.
    if (top == this && (m_modal || !m_parent)) return true;
    cObject* guiRoot = host.GetGuiRoot();
    // The GUI root keeps its input beside the top object, except when that object lies within the
    // GUI itself.
    if (guiRoot && this == guiRoot) return !(top && top->IsDescendantOf(guiRoot));
    return m_parent ? m_parent->CanReceiveInput() : false;
}

void cObject::SetCursor(const std::string& name) {
    m_cursor = name;
    cScriptHost& host = GetScriptHost();
    if (host.GetPointedObject() != this) return;
    // What is carried keeps its cursor, as over any object the pointer
    // enters: the crest's hook turned the carried shield's into a hand. The
    // name is shown once the hand is empty.
    if (host.IsCarryingUnderCursor()) return;
    if (!name.empty() && ContextCursorsShown()) {
        host.SetCursor(name);
    } else {
        host.SetDefaultCursor();
    }
}

bool cObject::ContextCursorsShown() {
    const cControllerServices* controller = GetControllerServices();
    // Without controller services, context cursors count as shown.
    return !controller || controller->AreContextCursorsOn();
}

// --- Helpers of the controller and the screens ---

void cObject::RefreshTextGraphics() {
    if (!m_visible) return;
    for (size_t i = 0; i < m_graphics.size(); ++i) {
        cGraphics* graphics = m_graphics[i];
        // A time step of 0 without hit testing renews the text but neither advances time nor
        // claims the pointer.
        if (graphics->GetType() == kGraphicsText && graphics->IsVisible()) graphics->Update(0.0f, false);
    }
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->RefreshTextGraphics();
}

void cObject::RegisterModalChildren() {
    cScriptHost& host = GetScriptHost();
    for (size_t i = 0; i < m_children.size(); ++i) {
        cObject* child = m_children[i];
        if (!child->m_visible) continue;
        if (child->m_modal) {
            // A modal object is pushed before the modal objects inside it, so the nested ones come
            // later on the stack. A hidden child is skipped with its whole subtree.
            host.PushModal(child);
            m_hasModalChild = true;
        }
        child->RegisterModalChildren();
    }
}

void cObject::SetHintPriority(int32_t priority) {
    m_hintPriority = priority;
    GetScriptHost().RefreshModifyMarks();
}
