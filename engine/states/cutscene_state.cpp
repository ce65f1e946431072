/*
 * Runs the screen that plays a cutscene and then returns to the screen it came from. Start creates
 * the player, locks input, picks the return screen and asks for the switch; Update advances the
 * player and calls Finish once its time is over. Finish restores input, sound and glints, fires
 * the end event and switches, unless a cutscene was started while this screen was current. Players
 * are dropped through DropPlayer, because one may be replaced while its own call is running.
 */
#include "states/cutscene_state.h"

#include <algorithm>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/cutscene.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "media/media_services.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/play_state.h"

namespace {

cGameController* Controller() {
    return GetAppGameController();
}

cObject* LocationRoot() {
    cGameController* controller = Controller();
    return controller ? controller->GetCurrentLocationRoot() : nullptr;
}

void PauseMusicAndAmbience(bool paused) {
    cSoundManager* sound = GetAppSoundManager();
    if (!sound) return;
    sound->PauseGroup(paused, "music", false);
    sound->PauseGroup(paused, "ambient", false);
}

// The return screens a saved cutscene does not come back to: the main menu,
// the cutscene itself, the start-up screens, galleries, match-three, shop,
// credits and loading.
bool IsUnsavedReturnState(int id) {
    // A range test: it is right only while the enum keeps those screens, and no others, between
    // these two ids.
    return id >= GAME_STATE_MAIN_MENU && id <= GAME_STATE_LOADING;
}

}  // namespace

cCutsceneState::cCutsceneState() = default;

cCutsceneState::~cCutsceneState() = default;

// Counts nested calls so that a player dropped during its own call is not destroyed under it. At
// depth 2 the inner return leaves 1 and m_retired stays; only the outermost return reaches 0 and
// frees the parked players.
template <class F>
void cCutsceneState::CallPlayer(F&& call) {
    ++m_playerCalls;
    call();
    if (--m_playerCalls == 0) m_retired.clear();
}

// Either way m_player is empty afterwards, so the caller can set a new one even in the middle of a
// call.
void cCutsceneState::DropPlayer() {
    if (!m_player) return;
    if (m_playerCalls > 0) {
        m_retired.push_back(std::move(m_player));
    } else {
        m_player.reset();
    }
}

void cCutsceneState::LockInput() {
    if (cGameController* controller = Controller()) controller->AllowInput(false, true, 0.0f);
}

void cCutsceneState::UnlockInput() {
    if (cGameController* controller = Controller()) controller->AllowInput(true, true, 0.0f);
}

void cCutsceneState::RestoreInputSoundAndGlints() {
    UnlockInput();
    if (cGameController* controller = Controller()) controller->SetGlintsMode(controller->GetModeGlintsSwitch());
    // Resumed whether or not this cutscene paused them.
    PauseMusicAndAmbience(false);
}

// --- Starting and ending ---

void cCutsceneState::Start(const std::string& source) {
    DropPlayer();
    m_player = std::make_unique<cCutscene>(source, m_template.get());
    m_renderGui = m_player->IsRenderGui();
    const bool pauseMusic = m_player->IsPauseMusic();

    cGameController* controller = Controller();
    if (controller) {
        controller->SetPointedObject(nullptr);
        controller->AllowInput(false, true, 0.0f);
        controller->SetGlintsMode(false);
    }
    if (pauseMusic) PauseMusicAndAmbience(true);
    // The handlers may start another cutscene or switch screens; what
    // follows reads the screens afresh.
    if (cObject* root = LocationRoot()) root->FireEvent(EventKind::OnCutsceneStart, true);

    // Already on this screen, no switch is needed; the flag tells Finish to stay instead of
    // returning.
    if (GetAppCurrentState() == this) {
        m_chained = true;
    } else {
        const int pending = GetAppPendingState();
        // A second start before the first was entered replaces it and keeps
        // its return screen; the first one's is not this screen.
        if (pending != GAME_STATE_CUTSCENE) {
            const cGameState* current = GetAppCurrentState();
            // A switch already asked for outranks the current screen: the cutscene returns to the
            // pending screen, whose request is replaced below.
            m_returnStateId = pending != GAME_STATE_NONE ? pending : (current ? current->GetId() : GAME_STATE_NONE);
        }
        SetAppPendingState(GAME_STATE_CUTSCENE);
    }
    // The save waits for the next Update. A chained cutscene asks for none of its own, nor does
    // one that returns to the main menu.
    if (m_returnStateId != GAME_STATE_MAIN_MENU && !m_chained) m_savePending = true;
}

void cCutsceneState::Finish() {
    // The old player goes before the end event is fired, since a handler may call Start, and a
    // drop after it would take the new player.
    DropPlayer();
    RestoreAfterCutscene();
    if (m_chained) {
        // The cutscene that replaced this one plays on (or, without one, the
        // next update goes to "play").
        m_chained = false;
        return;
    }
    // Without a valid return screen nothing is requested here; the player is gone, so the next
    // Update asks for "play".
    if (IsGameStateId(m_returnStateId)) SetAppPendingState(m_returnStateId);
    m_returnStateId = GAME_STATE_NONE;
}

void cCutsceneState::RestoreAfterCutscene() {
    // Restored before the event: a handler that starts the next cutscene locks input and may pause
    // the music again, and restoring afterwards would undo that.
    RestoreInputSoundAndGlints();
    if (cObject* root = LocationRoot()) root->FireEvent(EventKind::OnCutsceneEnd, true);
    cGameController* controller = Controller();
    if (controller && controller->GetMoveTarget()) controller->SetUnloadOnLeave(true);
}

// --- Life cycle ---

void cCutsceneState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
    if (!m_controller) return;
    if (cObject* object = m_controller->GetCutsceneObject()) object->LoadResources();
    m_controller->SetPointedObject(nullptr);
    // Start locks input as well, but a cutscene brought back by Load has not gone through Start.
    LockInput();
}

void cCutsceneState::OnLeave() {
    if (!m_active) return;
    cGameState::OnLeave();
    if (m_player) {
        // Left by another switch: nothing else would give input, sound and
        // glints back. No "OnCutsceneEnd": the cutscene did not end.
        DropPlayer();
        RestoreInputSoundAndGlints();
    }
    if (m_controller) {
        if (cObject* object = m_controller->GetCutsceneObject()) object->UnloadResources();
    }
    m_returnStateId = GAME_STATE_NONE;
    m_chained = false;
    m_savePending = false;
    RemoveFromStateHistory(GAME_STATE_CUTSCENE);
}

const cCutsceneState::stAhead& cCutsceneState::CollectAhead(const std::string& source) const {
    // Read once per file and template: every entry of a location asks again.
    auto found = m_ahead.find(source);
    // The key is the source alone, so whoever changes the template has to empty m_ahead, as
    // LoadSettings and Reset do.
    if (found == m_ahead.end()) {
        stAhead ahead;
        cCutscene::CollectPictures(source, m_template.get(), ahead.pictures, &ahead.voices);
        found = m_ahead.emplace(source, std::move(ahead)).first;
    }
    return found->second;
}

void cCutsceneState::CollectPictures(const std::string& source, std::vector<std::string>& files) const {
    const std::vector<std::string>& pictures = CollectAhead(source).pictures;
    files.insert(files.end(), pictures.begin(), pictures.end());
}

void cCutsceneState::CollectVoices(const std::string& source, std::vector<std::string>& ids) const {
    const std::vector<std::string>& voices = CollectAhead(source).voices;
    ids.insert(ids.end(), voices.begin(), voices.end());
}

void cCutsceneState::LoadSettings() {
    // The flag is set before the game file is looked at, so a failed read is not tried again on
    // the next call.
    if (m_entered) return;
    // Read once per game: the entered flag stands for it until a reset.
    m_entered = true;
    cGameController* controller = Controller();
    const cXmlDocument* game = controller ? controller->GetGameFile() : nullptr;
    if (!game || !game->IsLoaded()) return;
    std::string path;
    XmlGetString(XmlFindNode(game->GetDocument(), std::string("root/") + GetName()), "template", path);
    if (path.empty()) return;
    m_ahead.clear();
    m_template = std::make_unique<cXmlDocument>(path);
    if (!m_template->IsLoaded()) PG50::pfWriteDbg("Cutscene: the template %s cannot be read", path.c_str());
}

void cCutsceneState::Reset() {
    cGameState::Reset();
    // Dropped before the template, because the player was given a plain pointer to it.
    DropPlayer();
    m_template.reset();
    m_ahead.clear();
    m_returnStateId = GAME_STATE_NONE;
    m_chained = false;
    m_savePending = false;
}

// --- The frame ---

void cCutsceneState::Update(float dt) {
    cGameController* controller = m_controller;
    if (m_savePending) {
        // Sounds playing in the scene are part of this save.
        cSoundManager* sound = GetAppSoundManager();
        const bool wasSaving = sound && sound->IsSavingSounds();
        if (sound) sound->SetSavingSounds(true);
        if (controller) controller->SaveGame();
        if ((sound = GetAppSoundManager())) sound->SetSavingSounds(wasSaving);
        m_savePending = false;
    }
    if (!m_player) {
        UnlockInput();
        SetAppPendingState(GAME_STATE_PLAY);
        return;
    }
    // The call may drop or replace m_player, so it is tested again below before its clock is read.
    CallPlayer([&] {
        cCutscene* player = m_player.get();
        player->Update(dt);
    });
    if (controller) {
        controller->UpdateLocation(dt);
        if (cObject* object = controller->GetCutsceneObject()) object->Update(dt);
    }
    // Strictly past the end: with a duration of 10 the cutscene still runs at a clock of 10 and
    // finishes at 10.02.
    if (m_player && m_player->GetDuration() < m_player->GetClock()) Finish();
}

void cCutsceneState::Draw() {
    cGameController* controller = m_controller;
    if (!controller) return;
    DrawCurrentLocation(controller);
    if (cObject* object = controller->GetCutsceneObject()) object->Draw();
    if (m_renderGui) controller->Draw(true);
    if (m_player) m_player->Draw();
    controller->DrawLocationTransition();
}

// --- The saved game ---

void cCutsceneState::Save(cSaveArchive& archive) {
    // Only the false flag is written then, and Load stops at it without looking for the other
    // keys.
    if (!m_player || IsUnsavedReturnState(m_returnStateId)) {
        archive.PutBool("cutscene", false);
        return;
    }
    archive.PutBool("cutscene", true);
    archive.PutString("cutscene_source", m_player->GetSource());
    archive.PutFloat("cutscene_time", m_player->GetClock());
    archive.PutInt("cutscene_prev_state", m_returnStateId);
}

void cCutsceneState::Load(cSaveArchive& archive) {
    bool running = false;
    archive.GetBool("cutscene", running);
    if (!running) return;
    std::string source;
    archive.GetString("cutscene_source", source);
    int32_t previous = GAME_STATE_NONE;
    // GAME_STATE_NONE is a legal value and passes without a message; another number that is no
    // state is logged and becomes GAME_STATE_NONE.
    if (archive.GetInt("cutscene_prev_state", previous) && !IsGameStateId(previous) && previous != GAME_STATE_NONE) {
        PG50::pfWriteDbg("cCutsceneState::Load: the saved return state %d is no state; none is kept", previous);
        previous = GAME_STATE_NONE;
    }
    m_returnStateId = previous;
    if (source.empty()) return;
    // Over the template, as every start: a continued cutscene keeps the
    // template's bars and buttons.
    DropPlayer();
    m_player = std::make_unique<cCutscene>(source, m_template.get());
    m_renderGui = m_player->IsRenderGui();
    float time = 0.0f;
    archive.GetFloat("cutscene_time", time);
    // The comparison also turns NaN into 0, which clamp alone would let through. A saved -3
    // becomes 0, and a time beyond kLongestTime becomes kLongestTime.
    m_player->SetClock(std::clamp(time >= 0.0f ? time : 0.0f, 0.0f, cCutscene::kLongestTime));
    CallPlayer([&] { m_player->Update(0.01f); });
}

cGameState* NewCutsceneState() {
    return new cCutsceneState();
}
