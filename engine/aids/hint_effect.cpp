// cHint: the effect at the target (hint_fx with its "target" and "tool"),
// following what the target's click hands over, the arrow, the target's
// rectangle and the drawing.
//
// hint_fx stays at the origin: its children are placed in game coordinates.
#include <algorithm>
#include <cmath>

#include "aids/aid_host.h"
#include "aids/hint.h"
#include "aids/inventory.h"
#include "core/geometry.h"
#include "media/particle_effect.h"
#include "particles/pyro.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/random.h"
#include "scene/animator.h"
#include "scene/controller_library.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "scene/transform_controller.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// Below this a length counts as none: nothing to turn towards or stretch to.
constexpr float kTinyLength = 0.001f;

// Screens 1 to 3 differ in two ways: ShowItemUse does not lock the panel there, and
// ShowEffectAtTarget follows what the target's click gives instead of looking for an item to use
// on it.
bool IsHiddenObjectScreen(int32_t screen) {
    return screen >= 1 && screen <= 3;
}

}  // namespace

// --- The arrow ---

cHint::cArrow::~cArrow() {
    // The controller points back at this arrow, so it must be detached before the arrow goes.
    SetController(nullptr);
    texture = PG50::TTextureRef();
}

void cHint::cArrow::SetController(cTransformController* controller) {
    if (m_arrowController) {
        m_arrowController->SetTarget(nullptr);
        m_arrowController->Release();
    }
    m_arrowController = controller;
    if (controller) controller->SetTarget(this);
}

void cHint::LoadArrow(const std::string& file, const std::string& id) {
    cTransformController* controller = GetController(file, id);
    if (!controller) PG50::pfWriteDbg("Hint: no arrow controller \"%s\" in %s", id.c_str(), file.c_str());
    // The reference obtained here passes to the arrow, so it is not released in this method. A
    // failed load passes null, which removes an arrow set up before.
    m_arrow.SetController(controller);
}

// --- Loading hint_fx ---

void cHint::LoadHintFx(const std::string& fileName) {
    cObject* fx = LoadObjectFile(fileName);
    // The new effect is loaded before the old one is touched, so a failed load leaves the old one
    // in use.
    if (!fx) {
        PG50::pfWriteDbg("Hint: the effect %s did not load", fileName.c_str());
        return;
    }
    // The members are switched over before the old object is destroyed. The old tool was part of
    // it, so that pointer must not survive either.
    cObject* old = m_hintFx;
    m_hintFx = fx;
    m_tool = nullptr;
    DestroyObject(old);
    fx->LoadResources();
    m_tool = fx->FindChild("tool", true);
    cGraphics* first = m_tool ? m_tool->GetGraphicsAt(0) : nullptr;
    if (first && first->GetType() == kGraphicsParticles) {
        first->Load();
        if (cParticleEffect* effect = first->GetParticleEffect()) {
            for (int i = 0; i < effect->GetEmitterCount(); ++i) {
                // The emitters keep a plain pointer to this hint. It stays valid because the hint
                // owns hint_fx, destroys it in its destructor and cannot be copied.
                effect->GetEmitter(i)->SetPositionCallback(&cHint::ParticleEmitterCallback, this);
            }
        }
    }
    // Disabled means idle: Update and UpdateParticles take an enabled hint_fx as already shown and
    // would never place it.
    fx->SetEnabled(false, false);
}

// --- The target's rectangle ---

PG50::TRect cHint::GetTargetRect(cObject* object, bool followMoves) {
    if (!object) return PG50::TRect();
    PG50::TVec2 offset(0.0f, 0.0f);
    if (followMoves) {
        if (m_inventory && m_inventory->IsSlotObject(object)) {
            // A slot's scroll is purely horizontal, so only x gets a remainder.
            offset = PG50::TVec2(m_inventory->GetSlotScrollRemainder(object), 0.0f);
        } else {
            // The nearest running move: the object's own, else an ancestor's
            // that does not loop. What it still has to go is added.
            for (cObject* o = object; o; o = o->GetParent()) {
                cTransformController* controller = o->GetController();
                // Controllers that do not animate the position, or have finished, are passed over
                // and the search goes on with the parent.
                if (!controller || controller->GetKeyCount(kPropertyPosition) == 0 || controller->IsFinished()) {
                    continue;
                }
                // An ancestor's loop has no final resting place to aim for; a looping move of the
                // object itself still counts.
                if (o != object && controller->IsLooping()) continue;
                // A parent now at x 100 whose move ends at x 400 adds 300. Only this nearest move
                // is used; those further up are not summed.
                offset = controller->GetEndPosition() - o->GetPosition();
                break;
            }
        }
    }
    offset += object->GetHintOffset();
    PG50::TRect rect = object->GetAreaRect(true);
    if (rect.IsEmpty()) rect = object->GetBoundingRect();
    // Nothing to bound (no area, no picture): the object's own point, where
    // the hint search saw it, rather than the screen's corner.
    if (rect == PG50::TRect()) {
        const PG50::TVec2 at = TransformVec2Projective(object->GetWorldMatrix(), object->GetPivot());
        const int32_t x = TruncateToInt(at.x);
        const int32_t y = TruncateToInt(at.y);
        // The rectangle has no size, so its centre is the point itself.
        rect = PG50::TRect(x, y, x, y);
    }
    const int32_t dx = TruncateToInt(offset.x);
    const int32_t dy = TruncateToInt(offset.y);
    // Both edges shift by the same whole amount, which keeps the size.
    return PG50::TRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
}

// --- The effect ---

void cHint::StartTool(const PG50::TVec2& at) {
    if (!m_tool) return;
    m_tool->SetPosition(at);
    // The event marks the beginning of a pointing step. The moves made each frame go through
    // PlaceTool, which fires nothing, so the tool's start handlers are not run again and again.
    m_tool->FireEvent(EventKind::OnStart, true);
}

void cHint::PlaceTool(const PG50::TVec2& at) {
    if (m_tool) m_tool->SetPosition(at);
}

void cHint::ShowItemUse(const std::string& item) {
    // From here on UpdateEffect looks for this item in the bar each frame and keeps the tool on
    // it.
    m_itemName = item;
    cScriptHost& host = GetScriptHost();
    // The object of the top window (or the location) that gives the item is
    // where the tool starts, unless it is the location itself.
    cObject* top = host.GetTopObject();
    cObject* giver = top && m_host ? m_host->FindItemGiver(top, item) : nullptr;
    if (giver && giver != host.GetCurrentLocationRoot()) m_secondaryObject = giver;
    cGraphics* shown = m_inventory ? m_inventory->FindSlotGraphic(item) : nullptr;
    // An item in the bar takes precedence over the object that gives it. If it is in neither a
    // slot nor a visible giver, the tool is not started and the next UpdateEffect cancels the
    // hint.
    if (shown) {
        cObject* panel = host.GetInterfacePanel();
        // The panel is told that the pointer entered it, before the slot is scrolled to and
        // measured.
        if (panel) panel->FireEvent(EventKind::OnMouseEnter, false);
        cObject* slot = m_inventory->ScrollToItem(shown);
        m_toolFrom = slot;
        if (slot) StartTool(RectCenter(GetTargetRect(slot, false)));
        // The lock holds until UpdatePanelLock sees the item taken or gone, or the hint ends.
        if (m_host && !IsHiddenObjectScreen(m_host->GetCurrentScreenId())) SetPanelLock(true);
    } else if (m_secondaryObject && m_secondaryObject->IsVisible()) {
        m_toolFrom = m_secondaryObject;
        StartTool(RectCenter(GetTargetRect(m_secondaryObject, false)));
    }
}

void cHint::ShowEffectAtTarget() {
    // What is left of an earlier second step is cleared first, so that this effect counts as the
    // first stage until one of the branches below finds more.
    m_secondaryObject = nullptr;
    m_toolFrom = nullptr;
    m_itemName.clear();
    if (!m_hintFx || !m_target) return;
    m_hintFx->SetEnabled(true, false);
    // A handler of "OnEnabled" may have ended the hint.
    if (!m_hintFx || !m_target) return;
    // The rectangle is taken where the object is now, without the rest of its move. The shown
    // object may have been destroyed since Use, in which case the target stands in.
    const PG50::TRect rect = GetTargetRect(m_shownTarget ? m_shownTarget : m_target, false);
    const PG50::TVec2 centre = RectCenter(rect);

    // The arrow is drawn with the picture of the target's own cursor, so a target without one gets
    // no arrow.
    if (m_arrow.GetArrowController() && !m_target->GetCursor().empty()) {
        m_arrow.texture = PG50::TTexture::Get(PG50::str("images/" + m_target->GetCursor()));
        if (m_arrow.texture && m_arrow.texture->GetWidth() > 0) {
            m_arrow.SetPosition(centre);
            m_arrow.SetPivot(PG50::TVec2(float(m_arrow.texture->GetWidth()) * 0.5f,
                                         float(m_arrow.texture->GetHeight()) * 0.5f));
            // Rewinding lets the arrow play from its start; Update drops the texture when it has
            // finished.
            m_arrow.GetArrowController()->SetTime(0.0f);
        } else {
            m_arrow.texture = PG50::TTextureRef();
        }
    }

    if (cObject* ring = m_hintFx->FindChild("target", true)) {
        ring->SetPosition(centre);
        ring->FireEvent(EventKind::OnStart, true);
        // The position is read back after "OnStart", so a handler that moves the ring also moves
        // the point the tool aims at.
        m_hintPoint = ring->GetPosition();
    } else {
        m_hintPoint = centre;
    }

    cObject* from = m_secondTarget ? m_secondTarget : m_shownTarget;
    // The second target serves one effect only; left set, it would redirect the next hint.
    m_secondTarget = nullptr;
    // Without a host, 24 merely stands outside 1 to 3, so the rule for those screens does not
    // apply.
    const int32_t screen = m_host ? m_host->GetCurrentScreenId() : 24;
    std::string item;
    // An object that needs an item leads to that item. Otherwise, and for the target itself on
    // screens 1 to 3, the hint follows what the click hands over; only this first branch counts
    // item gifts.
    if (!from || (IsHiddenObjectScreen(screen) && from == m_target)) {
        FollowClickAction(true);
    } else if (m_host && m_host->FindUsableItem(from, item)) {
        ShowItemUse(item);
    } else {
        FollowClickAction(false);
    }

    // The caller's object is a last resort, used when no branch above set a starting object. The
    // tool gets no position here; UpdateEffect places it on the next update.
    if (!m_secondaryObject && m_callerObject) {
        m_secondaryObject = m_callerObject;
        m_hintPoint = centre;
        if (m_tool) m_tool->FireEvent(EventKind::OnStart, true);
    }
    m_callerObject = nullptr;
    // The target is tested again because handlers of the events fired above may have cancelled the
    // hint.
    if (PG50::TPlatform::IsTestMode() && m_target) ReportPlacement();
}

void cHint::ReportPlacement() {
    std::string text = "Hint: " + m_target->GetName() + " at " + std::to_string(TruncateToInt(m_hintPoint.x)) + " " +
                       std::to_string(TruncateToInt(m_hintPoint.y));
    if (m_toolFrom) {
        const PG50::TVec2 start = RectCenter(GetTargetRect(m_toolFrom, false));
        text += " from " + m_toolFrom->GetName() + " at " + std::to_string(TruncateToInt(start.x)) + " " +
                std::to_string(TruncateToInt(start.y));
    }
    if (!m_itemName.empty()) text += " with " + m_itemName;
    PG50::pfWriteDbg("%s", text.c_str());
}

void cHint::FollowClickAction(bool countItemGifts) {
    if (!m_host || !m_target) return;
    std::string text;
    if (!m_host->GetClickTargetText(m_target, !countItemGifts, text)) return;
    // Where that item or carried object is to be used: in the target's own
    // tree, the open window, then the location.
    cScriptHost& host = GetScriptHost();
    cObject* ancestor = m_target->GetRoot();
    // The nearest place wins, and the location is skipped when it is the target's own root, since
    // that tree was searched already.
    cObject* found = m_host->FindUseTarget(ancestor, text);
    if (!found) {
        if (cObject* window = m_host->GetOpenWindow()) found = m_host->FindUseTarget(window, text);
    }
    cObject* root = host.GetCurrentLocationRoot();
    if (!found && root && root != ancestor) found = m_host->FindUseTarget(root, text);
    if (!found) return;
    m_itemName = text;
    // The old target must be saved before it is replaced. If a click on a box gives a key used on
    // a door, the box becomes the secondary object, the door the target and the key the item, and
    // the tool runs from box to door.
    m_secondaryObject = m_target;
    m_toolFrom = m_target;
    m_target = found;
    m_hintPoint = RectCenter(GetTargetRect(found, false));
    StartTool(RectCenter(GetTargetRect(m_secondaryObject, false)));
}

void cHint::UpdateEffect(float dt) {
    if (!m_hintFx) return;
    m_hintFx->Update(dt);
    // Updating the effect can run handlers that take it away, so the pointer is tested again.
    // Without a secondary object or an item there is nothing for the tool to start from.
    if (!m_hintFx || (!m_secondaryObject && m_itemName.empty())) return;
    cGraphics* shown = m_inventory && !m_itemName.empty() ? m_inventory->FindSlotGraphic(m_itemName) : nullptr;
    if (shown) {
        cGraphics* selected = m_host ? m_host->GetSelectedItem() : nullptr;
        // Once the player holds the item, the tool starts at the pointer instead of the slot. If
        // the pointer's position is not available, the tool stays where it was.
        if (selected && selected->GetName() == m_itemName) {
            PG50::TPoint pointer;
            if (GetScriptHost().GetPointerPosition(pointer)) PlaceTool(PG50::TVec2(float(pointer.x), float(pointer.y)));
        } else {
            cObject* slot = m_inventory->ScrollToItem(shown);
            if (!slot) {
                Cancel();
                return;
            }
            PlaceTool(RectCenter(GetTargetRect(slot, false)));
        }
        AimTool();
        return;
    }
    // With the item not in the bar, the tool depends on the secondary object; as soon as that is
    // hidden or disabled, typically because the player used it, the hint is over.
    if (!m_secondaryObject || !m_secondaryObject->IsVisible() || !m_secondaryObject->IsEnabled()) {
        Cancel();
        return;
    }
    PlaceTool(RectCenter(GetTargetRect(m_secondaryObject, false)));
    // The hint point is measured anew each frame, so the tool keeps pointing at a target that
    // moves.
    if (m_target) m_hintPoint = RectCenter(GetTargetRect(m_target, false));
    AimTool();
}

void cHint::AimTool() {
    if (!m_tool) return;
    const PG50::TVec2 v = m_hintPoint - m_tool->GetPosition();
    const float length = v.Length();
    // This prevents a division by zero just below, and the negated comparison also stops a NaN
    // length.
    if (!(length > kTinyLength)) return;
    m_tool->SetRotation(GetVectorAngle(v / length) + 180.0f);
    cGraphics* first = m_tool->GetGraphicsAt(0);
    // A particle tool is turned but not stretched; ParticleEmitterCallback spreads its particles
    // over the distance instead.
    if (!first || first->GetType() == kGraphicsParticles) return;
    // The tool's own height, unscaled: its area's, else its first picture's.
    float height = float(m_tool->GetArea().Height());
    if (!(height > 0.0f)) height = float(first->GetHeight());
    if (!(height > kTinyLength)) return;
    // A tool 80 high that must span 240 gets a y scale of 3. The height is the unscaled one, so
    // repeating this each frame does not build up, and x keeps its scale so the width stays the
    // same.
    m_tool->SetScale(PG50::TVec2(m_tool->GetScale().x, length / height));
}

void cHint::ParticleEmitterCallback(float offset[2], void* user) {
    const cHint* hint = static_cast<const cHint*>(user);
    if (!hint || !hint->m_tool) return;
    const float length = (hint->m_hintPoint - hint->m_tool->GetPosition()).Length();
    offset[0] = 0.0f;
    // Each call picks a random share of the current distance: 0.25 of 240 puts the particle 60
    // along the tool's y axis, which AimTool has turned.
    offset[1] = length * PG50::TRandom::RandFloat();
}

// --- Drawing ---

void cHint::DrawArrow(float alpha) {
    if (!m_arrow.texture || !m_arrow.GetArrowController()) return;
    PG50::TDrawParams params;
    params.matrix = m_arrow.GetMatrix();
    params.alpha = alpha * m_arrow.GetOpacity();
    m_arrow.texture->Draw(params);
}

void cHint::Draw(float alpha) {
    // Later calls draw over earlier ones: particles lowest, then the animator, the effect and the
    // arrow. The animator is not given the hint's alpha.
    for (const stHintParticle& particle : m_particles) DrawParticle(particle, m_particleTexture, alpha);
    if (m_animator && !m_animator->IsFinished()) m_animator->Draw(false);
    if (m_hintFx) {
        m_hintFx->SetOpacity(std::clamp(alpha, 0.0f, 1.0f));
        m_hintFx->Draw();
    }
    DrawArrow(alpha);
}
