// cGameController: what the play screens update and draw over their scene:
// the in-game menu, the GUI tree, the aids, the item flights into the
// inventory bar (and the panel held open while they fly), the diary flights
// and the item on the pointer.
#include <algorithm>

#include "aids/inventory.h"
#include "core/app_services.h"
#include "core/geometry.h"
#include "core/profile_store.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

// --- UpdateScene ---

void cGameController::UpdateScene(float dt) {
    if (cObject* menu = m_inGameMenu) {
        menu->Update(dt);
        if ((menu = m_inGameMenu) && menu->IsVisible()) {
            cGameState* state = GetAppCurrentState();
            if (state && state->GetPauseCount() <= 0) {
                state->SetPauseCount(state->GetPauseCount() + 1);
                m_menuPausedState = state->GetId();
                if (cObject* root = GetCurrentLocationRoot()) root->PauseVoiceOver();
            }
            if (const cProfileStore* store = GetAppProfileStore()) {
                const cProfileStore& profiles = *store;
                const bool fullscreen = profiles.IsFullscreenMode();
                const bool widescreen = profiles.IsWidescreenMode();
                if (fullscreen != m_menuSawFullscreen || widescreen != m_menuSawWidescreen) {
                    m_menuSawFullscreen = fullscreen;
                    m_menuSawWidescreen = widescreen;
                    // The display changed under the menu: everything is
                    // placed again once.
                    if (cObject* gui = m_guiRoot) gui->Update(0.0f);
                    if (cObject* root = GetCurrentLocationRoot()) root->Update(0.0f);
                }
            }
            return;
        }
    }
    // The menu is gone: the pause it took is given back (unless a script
    // lifted it already), to the screen it paused even if another has come
    // up meanwhile.
    if (m_menuPausedState != GAME_STATE_NONE) {
        cGameState* paused = GetStateById(m_menuPausedState);
        m_menuPausedState = GAME_STATE_NONE;
        if (paused && paused->GetPauseCount() > 0) cGameState::PauseGame(paused, false);
    }

    cObject* top = m_modalStack.empty() ? nullptr : m_modalStack.back();
    if (top && BelongsToGui(top) && !IsItemMakerObject(top)) {
        top->Update(dt);
        if (cObject* gui = m_guiRoot) gui->UpdateInBackground(dt);
    } else if (cObject* gui = m_guiRoot) {
        gui->Update(dt);
    }

    if (IsDiaryOrVideoPageVisible()) return;

    UpdateHint(dt);
    UpdateMessagePopups(dt);
    m_inventory->Scroll(dt);

    // A landing may start or end other flights; the list is read afresh.
    // Flights cancelled meanwhile are deleted only outside this loop.
    m_cancelledItemFlights.clear();
    for (size_t i = 0; i < m_itemFlights.size();) {
        cAnimator* flight = m_itemFlights[i].get();
        flight->Update(dt);
        if (i >= m_itemFlights.size() || m_itemFlights[i].get() != flight) continue;
        if (!flight->IsFinished()) {
            ++i;
            continue;
        }
        std::unique_ptr<cAnimator> landed = std::move(m_itemFlights[i]);
        m_itemFlights.erase(m_itemFlights.begin() + std::ptrdiff_t(i));
        cAnimator& ref = *landed;
        m_finishedItemFlights.push_back(std::move(landed));
        LandItemFlight(ref);
        if (m_notificationShown && !AreMessagePopupsActive()) {
            m_notificationShown = false;
            NotifyMessagePopupClosed();
        }
        if (m_itemFlights.empty() && !IsHiddenObjectStateType(GetCurrentStateType())) ReleasePanelAfterFlights();
    }
    m_cancelledItemFlights.clear();
    if (!m_itemFlights.empty() && GetFlag("$gui_panel_can_hide")) HoldPanelDuringFlights();

    for (size_t i = 0; i < m_diaryFlights.size();) {
        cAnimator* flight = m_diaryFlights[i];
        flight->Update(dt);
        if (i >= m_diaryFlights.size() || m_diaryFlights[i] != flight) continue;
        if (flight->IsFinished()) {
            m_diaryFlights.erase(m_diaryFlights.begin() + std::ptrdiff_t(i));
            delete flight;
        } else {
            ++i;
        }
    }

    if (cGraphics* item = m_selectedItem; item && m_showItemOnCursor) {
        if (item->GetType() == kGraphicsParticles) {
            item->SetPosition(GetSelectedItemDrawPosition());
        } else {
            item->Update(dt, false);
        }
    }
}

void cGameController::LandItemFlight(cAnimator& flight) {
    cObject* flyingObject = flight.GetTargetObject();
    cGraphics* flyingGraphic = flight.GetTargetGraphics();
    const std::string name = flyingObject    ? flyingObject->GetName()
                             : flyingGraphic ? flyingGraphic->GetName()
                                             : std::string();

    if (cObject* shown = m_inventoryObjects && !name.empty() ? m_inventoryObjects->FindChild(name, true) : nullptr) {
        shown->SetScale(PG50::TVec2(1.0f, 1.0f));
        if (shown->IsVisible()) shown->SetVisible(false, 0.0f, false);
    }

    cGraphics* slotGraphic = name.empty() ? nullptr : m_inventory->LookupEntryByName(name);
    cObject* slot = slotGraphic ? slotGraphic->GetOwner() : nullptr;
    if (slot) {
        if (!slot->IsEnabled()) slot->SetEnabled(true, false);
        const bool raised = GetFlag(name);
        SetFlag(name, true);
        slot->FireEvent(EventKind::OnDrop, false);
        if (!raised) SetFlag(name, false);

        const bool locked =
            (flyingGraphic && !flyingGraphic->IsEnabled()) || (flyingObject && !flyingObject->IsEnabled());
        if (locked) {
            if (cObject* helper = FindInGui("tutorial_helper")) {
                slot->AddChild(helper);
                SendMessageWithFlag(helper, "$locked_item_drop", false);
            }
        }
    }
    // The slot shows the item again: found by the name its graphic shares
    // with the item.
    if (const stItemDefinition* held = slotGraphic ? m_inventory->FindItemByName(slotGraphic->GetName()) : nullptr) {
        // An item a popup announced waited out of sight until now.
        if (held->item && !held->item->IsVisible()) held->item->SetVisible(true, 0.0f);
        m_inventory->NotifySlot(held->item, false, false);
    }
}

void cGameController::ReleasePanelAfterFlights() {
    cObject* panel = m_panel;
    if (!panel || panel == m_pointed) return;
    if (!panel->IsEnabled()) panel->SetEnabled(true, false);
    if (!(panel->TracksPointer() && panel->IsPointerOver())) panel->FireEvent(EventKind::OnMouseLeave, false);
}

void cGameController::HoldPanelDuringFlights() {
    cObject* panel = m_panel;
    if (!panel) return;
    panel->FireEvent(EventKind::OnMouseEnter, false);
    panel->SetPointerOver(true);
    if (panel->IsEnabled()) panel->SetEnabled(false, false);
}

void cGameController::FinishItemFlights() {
    for (auto& flight : m_itemFlights) m_finishedItemFlights.push_back(std::move(flight));
    m_itemFlights.clear();
}

// --- Draw ---

PG50::TRect cGameController::GetScenePictureArea() {
    cObject* root = GetCurrentLocationRoot();
    if (!root) return PG50::TRect();
    PG50::TRect area = root->ComputeBoundingRect(false);
    if (area.Width() <= 0 || area.Height() <= 0) return PG50::TRect();
    // A zoom of the whole scene (an exit's auto-zoom) happens within the
    // picture's frame: the frame follows only the root's move (a slide), or
    // the zoomed scene spread over the bare sides. A turned or skewed root
    // keeps the bounds it shows: those of its turned picture.
    const PG50::TVec2 scale = root->GetScale();
    const bool upright = root->GetRotation() == 0.0f && root->GetSkew().x == 0.0f && root->GetSkew().y == 0.0f;
    if (upright && (scale.x != 1.0f || scale.y != 1.0f)) {
        PG50::TMat3 unzoom = InvertMatrix(root->GetWorldMatrix());
        const PG50::TVec2 shift = root->GetPosition() - root->GetPivot();
        unzoom *= PG50::TMat3::Translation(shift.x, shift.y);
        area = TransformRectBounds(area, unzoom);
    }
    if (const cDisplayConfig* config = GetAppDisplayConfig()) {
        area.left = std::min(area.left, 0);
        area.top = std::min(area.top, 0);
        area.right = std::max(area.right, int32_t(config->normalMode.width));
        area.bottom = std::max(area.bottom, int32_t(config->normalMode.height));
    }
    return area;
}

void cGameController::Draw(bool drawItemOnPointer) {
    if (cObject* effect = GetClickPenaltyEffect()) effect->Draw();
    if (cObject* gui = m_guiRoot) gui->Draw();

    bool covered = IsDiaryOrVideoPageVisible();
    if (m_abilitiesPanel && m_abilitiesPanel->IsVisible()) {
        covered = true;
        // The panel's tooltip stays readable over it.
        if (cObject* tooltip = m_tooltip) tooltip->Draw();
    }
    // A piece of the scene on the pointer is drawn once more over the
    // interface, as an item on the pointer is: moved over the inventory bar
    // it stayed under it. Both stay within the scene's picture.
    if (!covered) {
        cObject* carried = m_cursorObject;
        cObject* root = GetCurrentLocationRoot();
        if (carried && carried != root && BelongsTo(carried, root) && carried->IsVisibleInHierarchy()) {
            const cScopedGameClip clip(GetScenePictureArea());
            carried->Draw();
        }
    }
    if (IsTutorialMessageOpen()) DrawTutorial();
    if (!covered) {
        DrawHint();
        cGraphics* item = m_selectedItem;
        if (drawItemOnPointer && item && m_showItemOnCursor && item->GetType() != kGraphicsParticles &&
            !m_cursorObject) {
            const cScopedGameClip clip(GetScenePictureArea());
            item->DrawAt(GetSelectedItemDrawPosition());
        }
        for (const auto& flight : m_itemFlights) flight->Draw(false);
        for (cAnimator* flight : m_diaryFlights) flight->Draw(false);
    }
    // The menu is drawn over a covering page too: it holds the game still
    // and takes every click, so unseen it looked like a frozen game.
    if (cObject* menu = m_inGameMenu) menu->Draw();
}
