// cGameController: the tutorial's and the message popups' side of the
// controller. The process-wide tutorial manager gets the window and the game
// file's settings, the four actions (two of them gated by the difficulty),
// the frame's update, draw and pointer rule, and the record "game_tutorial".
// The popups are the controller's own: made from the GUI file, updated by the
// scene update, shown by the item and goal actions, kept in the controller's
// record and shown again after a move.
#include "aids/diary.h"
#include "aids/inventory.h"
#include "aids/message_popups.h"
#include "aids/tutorial.h"
#include "game/game_controller.h"
#include "scene/graphics.h"

void cGameController::HandTutorialWindow(cObject* window) {
    cTutorial& tutorial = GetTutorial();
    tutorial.SetHighlightOpacity(m_tutorialHighlightOpacity);
    tutorial.SetReplaceOnTargetAdd(m_tutorialReplaceOnTargetAdd);
    tutorial.SetInventory(m_inventory.get());
    tutorial.Init(window);
}

bool cGameController::IsTutorialMessageOpen() {
    return GetTutorial().IsActive();
}

// --- The actions ---

void cGameController::ShowTutorialMessage(const std::string& text, const std::string& actionText,
                                          const std::string& target, bool highlighted, bool clickAnywhere,
                                          const PG50::TVec2& position, const PG50::TVec2& arrowPosition,
                                          float arrowAngle) {
    if (!IsTutorialEnabled()) return;
    GetTutorial().ShowMessage(text, actionText, target, highlighted, clickAnywhere, position, arrowPosition,
                              arrowAngle);
}

void cGameController::HideTutorialMessage() {
    GetTutorial().Hide();
}

void cGameController::AddTutorialTarget(const std::string& target, const PG50::TVec2& arrowPosition,
                                        float arrowAngle) {
    GetTutorial().AddTarget(target, arrowPosition, arrowAngle);
}

void cGameController::RestoreCurrentTutorialMessage() {
    // Once per run ("$" flags are neither saved nor reset).
    if (IsTutorialEnabled() && !GetFlag("$tutorial_restored") && !IsAdvancedMode()) GetTutorial().RestoreCurrent();
    SetFlag("$tutorial_restored", true);
}

// --- The frame ---

bool cGameController::IsTutorialTarget(cObject* object) {
    return GetTutorial().IsTarget(object);
}

void cGameController::UpdateTutorial(float dt) {
    GetTutorial().Update(dt);
}

void cGameController::DrawTutorial() {
    GetTutorial().Draw();
}

void cGameController::ClearTutorialQueue() {
    GetTutorial().ClearQueue();
}

// --- The message popups ---

void cGameController::CreateMessagePopups(cObject* style0, cObject* style1) {
    if (style0) {
        m_popups = std::make_unique<cMessagePopups>(*this, style0, cMessagePopups::kItemStyle);
        if (style1) m_popups->Register(style1, cMessagePopups::kGoalStyle);
    } else if (style1) {
        m_popups = std::make_unique<cMessagePopups>(*this, style1, cMessagePopups::kGoalStyle);
    }
}

bool cGameController::HaveMessagePopups() {
    return m_popups != nullptr;
}

bool cGameController::AreMessagePopupsActive() {
    return m_popups && m_popups->IsActive();
}

void cGameController::UpdateMessagePopups(float dt) {
    if (m_popups) m_popups->Update(dt);
}

void cGameController::NotifyMessagePopupClosed() {
    if (m_popups) m_popups->NotifyClosed();
}

void cGameController::HideMessagePopups() {
    if (m_popups) m_popups->Hide(true);
}

void cGameController::ShowNotificationAgain() {
    if (!m_popups) return;
    if (m_popups->GetCurrent().item) {
        m_popups->ShowCurrentAgain();
    } else {
        m_notificationShown = false;
        m_popups->NotifyClosed();
    }
}

void cGameController::ShowGoalPopup(const std::string& textId) {
    if (!m_popups || textId.empty()) return;
    m_notificationShown = m_popups->Show(nullptr, textId, false, cMessagePopups::kGoalStyle);
    if (m_notificationShown && IsAnyDiaryVisible()) HideDiaryRoot(m_defaultFadeTime);
}

bool cGameController::StartPopupItemFlight(cGraphics* item, const PG50::TVec2& start, const PG50::TVec2& scale) {
    const size_t before = m_itemFlights.size();
    StartItemFlight(item, &start, &scale, nullptr);
    return m_itemFlights.size() > before;
}

void cGameController::SetInputLocked(bool locked) {
    if (locked) {
        AllowInput(false, false, 0.0f);
    } else {
        AllowInput(true, true, 0.0f);
    }
}

bool cGameController::GetPopupMessage(std::string& item, std::string& textId, bool& showName) {
    const cGraphics* graphics = m_popups ? m_popups->GetCurrent().item.get() : nullptr;
    if (!graphics) return false;
    item = graphics->GetName();
    textId = m_popups->GetCurrent().textId;
    showName = m_popups->GetCurrent().showName;
    return true;
}

bool cGameController::ShowPopupMessageAgain(const std::string& item, const std::string& textId, bool showName) {
    if (!m_popups) return false;
    cGraphics* shown = m_inventory->FindSlotGraphic(item);
    if (!shown) return false;
    cGraphics* picture = m_inventory->GetVideoIcon(shown);
    if (!picture) picture = m_inventory->GetIcon(shown);
    if (picture) picture->SetVisible(true, 0.0f);
    m_popups->ClearQueue();
    m_popups->ClearCurrent();
    return m_popups->Show(picture, textId, showName, cMessagePopups::kItemStyle);
}
