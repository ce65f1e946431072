// cMainMenuState: the player profiles. Slots show the profiles in the
// database's order; the commands create, select and delete profiles through
// the profile store and keep each profile's flags with it.
#include <algorithm>

#include "core/app_services.h"
#include "core/profile_store.h"
#include "game/game_controller.h"
#include "objects/editbox.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "pg50/prefs_db.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/main_menu_state.h"

namespace {

cProfileStore* Store() {
    return GetAppProfileStore();
}

PG50::TPrefsDB* Database() {
    cProfileStore* store = Store();
    return store ? store->GetDatabase() : nullptr;
}

int ProfileCount() {
    const PG50::TPrefsDB* database = Database();
    return database ? database->GetNumUsers() : 0;
}

std::string SlotText(const cObject* slot) {
    if (!slot || slot->GetClassCode() != kClassStaticText) return std::string();
    const PG50::TTextGraphic* text = static_cast<const GUI::cStaticText*>(slot)->GetTextGraphic();
    return text ? std::string(text->GetText()) : std::string();
}

}  // namespace

void cMainMenuState::Play(bool ce) {
    m_menuTime = 0.0f;
    // A game played with no profile current saves nowhere, and all of it is
    // gone at the next start (the new-player dialog closed without a name):
    // the dialog asks for the player's name first.
    const PG50::TPrefsDB* database = Database();
    if (m_newPlayerDialog && database && database->GetCurrentUser() < 0) {
        PG50::pfWriteDbg("cMainMenuState::Play: no profile is current to save the game in; the new-player dialog "
                         "opens instead");
        m_newPlayerDialog->SetVisible(true, 0.2f, false);
        return;
    }
    if (cGameController* controller = Controller()) controller->ContinueGame(ce);
}

void cMainMenuState::RefreshSlots() {
    cProfileStore* store = Store();
    cGameController* controller = Controller();
    if (!store || !controller) return;
    const int count = ProfileCount();
    const std::string current = store->GetCurrentUserName();
    // Index by index: the slots' handlers may change the list under us.
    for (size_t i = 0; i < m_slots.size(); ++i) {
        cObject* slot = m_slots[i];
        if (int(i) >= count) {
            slot->SetVisible(false, 0.0f, false);
            continue;
        }
        slot->SetVisible(true, 0.0f, false);
        const std::string name = store->GetUserName(int(i));
        GUI::cStaticText::SetText(name, slot, false);
        const bool marked = m_selectedSlot ? slot == m_selectedSlot : name == current;
        if (marked) controller->SendMessageWithFlag(slot, "$slot_selected", false);
        if (i < m_slots.size() && m_slots[i] == slot) {
            if (cGraphics* selection = slot->FindGraphics("selection")) selection->SetVisible(marked, 0.1f);
        }
    }
    ShowCurrentProfileName();
}

void cMainMenuState::ShowCurrentProfileName() {
    cObject* root = LocationRoot();
    cObject* open = root ? root->FindChild("profiles_open", true) : nullptr;
    const cProfileStore* store = Store();
    if (!open || !store) return;
    const std::string name = store->GetCurrentUserName();
    for (cGraphics* graphics : open->GetGraphics())
        if (graphics->GetName() == "player_name") graphics->SetText(name, false, false);
}

void cMainMenuState::EnableProfilesButton(const char* name, bool enabled) {
    cObject* button = m_profilesDialog ? m_profilesDialog->FindChild(name, true) : nullptr;
    if (button) button->SetEnabled(enabled, false);
}

void cMainMenuState::OpenProfilesDialog() {
    m_selectedSlot = nullptr;
    m_lastValidatedName.clear();
    RefreshSlots();
    const int count = ProfileCount();
    EnableProfilesButton("delete_btn", count > 1);
    EnableProfilesButton("new_btn", size_t(count) < m_slots.size());
}

void cMainMenuState::ClickOnProfileSlot(cObject* slot) {
    m_selectedSlot = slot;
    RefreshSlots();
}

bool cMainMenuState::ValidatePlayerName() {
    const std::string text = TypedName();
    const cProfileStore* store = Store();
    const bool free = store ? store->IsUserNameAvailable(text) : !text.empty();
    if (cGameController* controller = Controller()) {
        controller->SetFlag("$dublicate_player_name", !text.empty() && !free);
        controller->SetFlag("$invalid_player_name", !free);
    }
    if (m_newPlayerDialog && !m_checkingName) {
        m_checkingName = true;
        m_newPlayerDialog->FireEvent(EventKind::OnMessage, true);
        m_checkingName = false;
    }
    return free;
}

bool cMainMenuState::ProfileNew() {
    // An empty name or one already taken would give profiles the menu cannot
    // tell apart: refused, with the dialog's flags saying why. An accepted
    // name sends no message: the dialog may be calling from its own.
    cProfileStore* store = Store();
    cGameController* controller = Controller();
    const std::string name = TypedName();
    if (!(store ? store->IsUserNameAvailable(name) : !name.empty())) {
        ValidatePlayerName();
        PG50::pfWriteDbg("cMainMenuState::ProfileNew: the name \"%s\" is empty or taken; no profile made",
                         name.c_str());
        return false;
    }
    if (!store || !controller) return false;
    // The profile's creation writes the whole database at once, these flags
    // with it; a save of its own here would only hold the creation up.
    if (store->IsValid()) controller->SaveFlags();
    if (!store->CreateUser(name)) return false;
    ApplyOptions();
    if (ProfileCount() > 1) {
        controller->ResetGame(false);
    } else {
        // The first player is the one who waited at the name prompt: the
        // menu's award won there is theirs, kept with the save below.
        controller->WriteAwardsRecord();
    }

    controller->SetFlag("$player_exist", true);
    m_selectedSlot = nullptr;
    RefreshSlots();
    if (size_t(ProfileCount()) >= m_slots.size()) EnableProfilesButton("new_btn", false);
    EnableProfilesButton("delete_btn", true);
    if (m_profilesDialog) m_profilesDialog->SetVisible(false, 0.0f, false);
    store->Save();
    return true;
}

// The profile a slot stands for: slots show the profiles in order, so a
// shown slot names its profile by position even when two share a name (a
// database from before names were checked). A slot of unknown place is
// looked up by its text.
static int ProfileOfSlot(const std::vector<cObject*>& slots, cObject* slot) {
    const auto it = std::find(slots.begin(), slots.end(), slot);
    const int position = int(it - slots.begin());
    if (it != slots.end() && position < ProfileCount()) return position;
    const cProfileStore* store = Store();
    return store ? store->FindUser(SlotText(slot)) : -1;
}

void cMainMenuState::ProfileSelect() {
    if (!m_selectedSlot || m_selectedSlot->GetClassCode() != kClassStaticText) return;
    cProfileStore* store = Store();
    PG50::TPrefsDB* database = Database();
    cGameController* controller = Controller();
    if (!store || !controller) return;
    const int index = ProfileOfSlot(m_slots, m_selectedSlot);
    const bool differs = database ? index != database->GetCurrentUser() : true;
    if (!differs) return;
    if (store->IsValid()) {
        controller->SaveFlags();  // the profile left keeps its flags
        store->Save();
    }
    if (index < 0 || !database || !database->SetCurrentUser(index)) return;
    ApplyOptions();
    ReadGameBack(*controller);
    ShowCurrentProfileName();
    store->Save();
}

void cMainMenuState::ReadGameBack(cGameController& controller) {
    controller.ResetGame(true);
    controller.LoadSavedData();
    if (const cProfileStore* store = Store(); store && store->IsValid()) controller.LoadFlags();
}

void cMainMenuState::ProfileDelete() {
    cProfileStore* store = Store();
    PG50::TPrefsDB* database = Database();
    cGameController* controller = Controller();
    if (!store || !database || !controller) return;
    const int index = m_selectedSlot ? ProfileOfSlot(m_slots, m_selectedSlot) : database->GetCurrentUser();
    if (index < 0 || index >= database->GetNumUsers()) return;
    const bool wasCurrent = index == database->GetCurrentUser();

    store->Save();
    database->DeleteUser(index);
    if (m_selectedSlot) m_selectedSlot->FireEvent(EventKind::OnSuccess, false);
    if (wasCurrent) {
        // The one that took its place, or the one before when it was last.
        database->SetCurrentUser(std::min(index, database->GetNumUsers() - 1));
        ApplyOptions();
        ReadGameBack(*controller);
    }
    // Otherwise the current profile kept its place in the database's count.

    m_selectedSlot = nullptr;
    RefreshSlots();
    if (ProfileCount() <= 1) EnableProfilesButton("delete_btn", false);
    EnableProfilesButton("new_btn", true);
    store->Save();
}
