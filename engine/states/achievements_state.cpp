/*
 * Keeps the game's award counters and runs the screen, message and tooltip that show them.
 * LoadSettings fills m_awards and finds the screen, and must come before Load, which reads counts
 * only into awards already listed. IncAwardValue raises a counter and, when the target is reached,
 * passes the award to ShowAwardMessage; if the message is busy, its index waits in m_messageQueue
 * until HideAwardMessage takes it out. ShowAchievements opens the screen, OnEnter marks the
 * unlocked awards, and Update returns to the opener once the screen is hidden. m_ownsScreen
 * decides who deletes the screen, and a screen without a parent is updated and drawn here.
 */
#include "states/achievements_state.h"

#include <algorithm>
#include <cstdint>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// The plain callbacks act on the screen that is current, else on the table's.
cAchievementsState* Achievements() {
    if (auto* current = dynamic_cast<cAchievementsState*>(GetAppCurrentState())) return current;
    return dynamic_cast<cAchievementsState*>(g_GameStates[GAME_STATE_ACHIEVEMENTS]);
}

bool CmdShowAwardTooltip(int, cObject* target) {
    if (cAchievementsState* state = Achievements()) state->ShowAwardTooltip(target);
    return true;
}

bool CmdHideAwardTooltip(int, cObject*) {
    if (cAchievementsState* state = Achievements()) state->HideAwardTooltip();
    return true;
}

// The count must be above 0 as well, so an award whose target stayed 0 is not shown as unlocked: 0
// >= 0 alone would pass.
bool IsUnlocked(const cAchievementsState::stAward& award) {
    return award.count > 0 && award.count >= award.target;
}

}  // namespace

cAchievementsState::cAchievementsState() {
    m_awards.reserve(32);
    m_messageQueue.reserve(2);
    RegisterStaticCallback("ShowAwardTooltip", CmdShowAwardTooltip);
    RegisterStaticCallback("HideAwardTooltip", CmdHideAwardTooltip);
    RegisterBoundCallback("SendPreInitToPrevState", &cAchievementsState::CmdSendPreInitToPrevState);
}

cAchievementsState::~cAchievementsState() {
    DropScreen();
}

// --- Opening and closing ---

void cAchievementsState::ShowAchievements() {
    // Only a screen of its own is drawn apart from the game, so only then is
    // the game saved before it.
    if (!Open(m_ownsScreen && m_screen)) return;
    cGameController* controller = Controller();
    // Only a modal screen without a parent goes on the stack; OnLeave and Update test the same two
    // conditions before taking it off.
    if (controller && m_screen && m_screen->IsModal() && !m_screen->GetParent()) controller->PushModal(m_screen);
}

void cAchievementsState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
    if (!m_screen) return;
    RefreshUnlocked(m_screen);
    const cGameController* controller = Controller();
    m_screen->SetVisible(true, controller ? controller->GetDefaultFadeTime() : 0.0f, false);
}

void cAchievementsState::OnLeave() {
    cGameController* controller = Controller();
    // Runs even when the state is not active, so a modal screen cannot stay on the stack after
    // leaving.
    if (m_screen && m_screen->IsModal() && !m_screen->GetParent()) {
        if (controller) controller->RemoveModal(m_screen, true);
        ShowAtOnce(m_screen, false);
    }
    if (!m_active) return;
    if (m_screen) {
        ShowAtOnce(m_screen, false);
        m_screen->UnloadResources();
    }
    // Also without a screen: the state never stays in the history.
    Deactivate();
}

void cAchievementsState::Update(float dt) {
    if (m_pauseCount > 0) return;
    if (!m_screen) {
        ReturnToOpener();
        return;
    }
    cGameController* controller = Controller();
    // A screen without a parent hangs in no other tree, so it is updated here, and the controller
    // after it.
    if (!m_screen->GetParent()) {
        m_screen->Update(dt);
        if (controller) controller->Update(dt);
    } else if (cGameState* below = GetReturnState()) {
        // An interface object: the state below runs the interface, and the
        // game with it.
        below->Update(dt);
    }
    // The updates above can run code that drops the screen, so the member is read again before
    // use.
    if (!m_screen) return;
    const cObject* parent = m_screen->GetParent();
    // Being invisible is not enough to close: at opacity 0.4, or with a controller still attached,
    // the state waits so a fade-out can finish. A hidden parent ends the wait at once.
    if (!m_screen->IsVisible() &&
        ((!(m_screen->GetOpacity() > 0.0f) && !m_screen->GetController()) || (parent && !parent->IsVisible()))) {
        if (m_screen->IsModal() && !parent && controller) controller->RemoveModal(m_screen, true);
        ReturnToOpener();
    }
}

void cAchievementsState::Draw() {
    if (cGameState* below = GetReturnState()) below->Draw();
    if (m_screen && !m_screen->GetParent()) m_screen->Draw();
}

bool cAchievementsState::CmdSendPreInitToPrevState(int, cObject*) {
    if (cGameState* below = GetReturnState()) below->PreInit();
    return true;
}

// --- Award counters ---

cAchievementsState::stAward* cAchievementsState::FindAward(const std::string& name) {
    // The result points into m_awards and is valid only until LoadSettings or Reset changes the
    // vector.
    auto it = std::find_if(m_awards.begin(), m_awards.end(), [&](const stAward& a) { return a.name == name; });
    return it == m_awards.end() ? nullptr : &*it;
}

void cAchievementsState::IncAwardValue(const std::string& name, int32_t amount, bool showMessage) {
    stAward* award = FindAward(name);
    // An award at its target takes no further amounts, negative ones included, so it is announced
    // only once. A target of 0 is met from the start, so such an award never counts.
    if (!award || award->count >= award->target) return;
    // Widened, so no amount can wrap the count past either end.
    const int64_t count = int64_t(award->count) + amount;
    if (count < award->target) {
        // Only the lower end needs a clamp, as the count is below an int32_t target here. A
        // negative amount lowers the count: 8 with -3 gives 5.
        award->count = int32_t(std::max<int64_t>(count, INT32_MIN));
        return;
    }
    // The excess is cut off: 8 plus 5 with a target of 10 is stored as 10.
    award->count = award->target;
    if (showMessage) ShowAwardMessage(*award);
}

void cAchievementsState::ShowAwardMessage(const stAward& award) {
    // The index comes from the element's address, so the argument must be a reference into
    // m_awards, not a copy.
    const size_t index = size_t(&award - m_awards.data());
    if (index >= m_awards.size()) return;
    cObject* message = FindInGuiRoot(Controller(), "award_message");
    if (!message) return;
    if (message->IsVisible() || message->GetController()) {
        m_messageQueue.push_back(index);
        return;
    }
    message->SetVisible(true, 0.0f, false);
    if (cGraphics* text = message->FindGraphics("text")) text->SetText(award.name, true, true);
    // Each award's picture carries the award's name; all the others are hidden so that none is
    // left from an earlier message.
    for (const stAward& other : m_awards) {
        if (cGraphics* picture = message->FindGraphics(other.name)) picture->SetVisible(&other == &award, 0.0f);
    }
}

void cAchievementsState::HideAwardMessage() {
    if (m_messageQueue.empty()) return;
    const size_t next = m_messageQueue.front();
    // Taken off before the call, because ShowAwardMessage appends the index again if the message
    // is still visible or moving.
    m_messageQueue.erase(m_messageQueue.begin());
    if (next < m_awards.size()) ShowAwardMessage(m_awards[next]);
}

void cAchievementsState::RefreshUnlocked(cObject* root) {
    if (!root) return;
    for (const stAward& award : m_awards) {
        cObject* object = root->FindChild(award.name, true);
        if (!object) continue;
        const bool unlocked = IsUnlocked(award);
        // Set both ways, so a mark shown earlier disappears when the award no longer counts as
        // unlocked.
        if (cGraphics* mark = object->FindGraphics("unlocked")) mark->SetVisible(unlocked, 0.0f);
        if (cObject* mark = object->FindChild("unlocked", true)) mark->SetVisible(unlocked, 0.0f, false);
    }
}

// --- The tooltip ---

void cAchievementsState::ShowAwardTooltip(cObject* caller) {
    // The caller is matched to its award by object name alone; other objects get no tooltip.
    if (!m_tooltip || !caller || !FindAward(caller->GetName())) return;
    const stAward& award = *FindAward(caller->GetName());
    m_tooltip->SetVisible(true, 0.0f, false);

    const PG50::TRect area = PointedArea(*caller);
    const PG50::TRect tip = BoundsOf(*m_tooltip);
    const float width = float(tip.Width());
    const float height = float(tip.Height());
    const float screenWidth = GameScreenSize().x;
    // Centres the tooltip on the object, then keeps it on screen. With left 100, width 80, pivot 0
    // and a tooltip 200 wide, x is 100 + (80 - 200) * 0.5 = 40.
    float x = float(area.left) + caller->GetPivot().x + (float(area.Width()) - width) * 0.5f;
    if (x < 0.0f) {
        x = 0.0f;
    } else if (x + width > screenWidth) {
        x = screenWidth - width;
    }
    // The tooltip's bottom edge meets the object's top: top 150 and height 60 give 90, while top
    // 40 gives -20 and takes the branch below.
    float y = float(area.top) + caller->GetPivot().y - height;
    // No room above: below the object instead.
    if (y < 0.0f) y = float(area.bottom);
    m_tooltip->SetPosition(PG50::TVec2(x, y));
    m_tooltip->InvalidateTransform();

    if (cGraphics* text = m_tooltip->FindGraphics("text")) text->SetText(award.name + "_tooltip", true, true);
    if (cGraphics* count = m_tooltip->FindGraphics("count")) {
        // A single-step award has no progress worth showing, so its count is hidden.
        if (award.target > 1) {
            count->SetVisible(true, 0.0f);
            count->SetText(CountText(award.count, award.target), false, true);
        } else {
            count->SetVisible(false, 0.0f);
        }
    }
}

void cAchievementsState::HideAwardTooltip() {
    if (m_tooltip) m_tooltip->SetVisible(false, 0.0f, false);
}

// --- Settings, reset and records ---

void cAchievementsState::LoadSettings() {
    // Awards are appended below, so a second pass without a reset would list them twice.
    if (m_entered) return;
    cGameController* controller = Controller();
    const PG50::TiXmlElement* settings = FindSettings();
    if (controller && settings) {
        // Must come before m_ownsScreen changes, since DropScreen reads it to decide whether the
        // old screen is deleted.
        DropScreen();
        std::string file;
        std::string guiChild;
        // A file of its own wins over an interface object. With neither, the screen stays null,
        // the awards still count, and Update goes straight back to the opener.
        if (XmlGetString(settings, "object", file) && !file.empty()) {
            m_ownsScreen = true;
            m_screen = LoadScreenFile(*controller, file);
            m_screenController = controller;
        } else if (XmlGetString(settings, "gui_child", guiChild) && !guiChild.empty()) {
            m_screen = FindInGuiRoot(controller, guiChild);
            m_screenController = controller;
            m_ownsScreen = false;
        }
        m_tooltip = m_screen ? m_screen->FindChild("tooltip", true) : nullptr;
        // A tooltip never takes the pointer from the award it names.
        if (m_tooltip) m_tooltip->SetPointerTransparent(true);

        for (const PG50::TiXmlElement* e = settings->FirstChildElement("award"); e;
             e = e->NextSiblingElement("award")) {
            stAward award;
            XmlGetString(e, "name", award.name);
            if (!XmlGetInt(e, "value", award.target)) {
                PG50::pfWriteDbg("Achievements: award \"%s\" has no value; its target is 0", award.name.c_str());
            }
            m_awards.push_back(std::move(award));
        }
    }
    m_entered = true;
}

void cAchievementsState::Reset() {
    cGameState::Reset();
    m_returnStateId = GAME_STATE_NONE;
    // The queue holds indexes into m_awards, so it is emptied along with them.
    m_messageQueue.clear();
    if (cObject* message = FindInGuiRoot(Controller(), "award_message")) ShowAtOnce(message, false);
    m_awards.clear();
    if (m_ownsScreen) DropScreen();
}

void cAchievementsState::Save(cSaveArchive& archive) {
    for (const stAward& award : m_awards) archive.PutInt(award.name, award.count);
}

void cAchievementsState::Load(cSaveArchive& archive) {
    // Counts are taken as stored, a count above its target included.
    for (stAward& award : m_awards) archive.GetInt(award.name, award.count);
}

void cAchievementsState::DropScreen() {
    cObject* screen = m_screen;
    // The members are cleared before the object is destroyed, so code reached from its destruction
    // finds no screen or tooltip here.
    m_screen = nullptr;
    m_tooltip = nullptr;
    m_screenController = nullptr;
    if (screen && m_ownsScreen) DestroyObject(screen);
}

void cAchievementsState::OnControllerGoing(const cGameController* controller) {
    // Our own screen goes while the controller can still forget its objects
    // (the next game reset loads it again); an interface object goes with the
    // controller's trees.
    if (m_screenController == controller) DropScreen();
    cOverlayState::OnControllerGoing(controller);
}

cGameState* NewAchievementsState() {
    return new cAchievementsState();
}
