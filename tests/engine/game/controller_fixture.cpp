/*
 * Supplies a game controller that writes down what it is asked to do, and a fixture that drives it
 * through an application in a temporary folder. The controller's overrides add to plain lists that
 * tests read back; some pass the call on to the real controller and others just keep the value. A
 * location travels through files: it is written, named in a list, loaded, requested as a move and
 * then reached by running frames until no move is pending. The application owns the controller and
 * the fixture keeps a bare pointer, valid until the fixture's destructor removes it.
 */
#include "controller_fixture.h"

#include <cstdio>

#include "game/game_state_table.h"
#include "media/media_services.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "script/action_record.h"
#include "support/test_util.h"

namespace hoe_test {

namespace {

// The %g format drops trailing zeros, so 60.0f is logged as "60" and 0.5f as "0.5", which is the
// form that expected strings must use.
std::string FormatFloat(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(value));
    return buf;
}

}  // namespace

cTestController::cTestController(const std::string& gameFile, const std::string& advancedFile)
    : cGameController(gameFile, advancedFile) {
    SetGameController(this);
}

bool cTestController::ExecuteActions(const std::vector<cActionRecord*>& actions, cObject* sender, int32_t event) {
    // Recorded before the list runs, so a list started by one of these actions appears after the
    // list that started it.
    runs.push_back({sender, event});
    if (onExecute) onExecute(sender, event);
    return cGameController::ExecuteActions(actions, sender, event);
}

void cTestController::UpdateInventorySlots() {
    aidCalls.push_back("UpdateInventorySlots");
    cGameController::UpdateInventorySlots();
}

void cTestController::RebuildInventoryItemViews() {
    aidCalls.push_back("RebuildInventoryItemViews");
    cGameController::RebuildInventoryItemViews();
}

void cTestController::RefreshModifyMarks() {
    aidCalls.push_back("RefreshModifyMarks");
    cGameController::RefreshModifyMarks();
}

// The real controller is not told; GetHintTime returns the value kept here.
void cTestController::SetHintTime(float seconds) {
    hintTime = seconds;
    aidCalls.push_back("SetHintTime " + FormatFloat(seconds));
}

void cTestController::SetHintEnabled(bool enabled) {
    aidCalls.push_back(std::string("SetHintEnabled ") + (enabled ? "1" : "0"));
}

void cTestController::SetClickPenaltyDelay(float seconds) {
    clickDelay = seconds;
    aidCalls.push_back("SetClickPenaltyDelay " + FormatFloat(seconds));
}

void cTestController::SetGlintsPeriod(float seconds) {
    cGameController::SetGlintsPeriod(seconds);
    aidCalls.push_back("SetGlintsPeriod " + FormatFloat(seconds));
}

void cTestController::SetGlintsMode(bool on) {
    cGameController::SetGlintsMode(on);
    aidCalls.push_back(std::string("SetGlintsMode ") + (on ? "1" : "0"));
}

// Adds one entry to both lists per call, so the same index describes the same save. Without
// realSave it reports success and writes nothing.
bool cTestController::SaveGame() {
    const cLocationRecord* target = GetMoveTarget();
    saves.push_back(target ? target->id : std::string());
    const cSoundManager* sound = GetAppSoundManager();
    savesKeepingSounds.push_back(sound && sound->IsSavingSounds());
    return realSave ? cGameController::SaveGame() : true;
}

cRecordingState::cRecordingState(int id, std::string name, CallLog& log, bool canSave, bool canBeLocation)
    : m_id(id), m_name(std::move(name)), m_log(log), m_canSave(canSave), m_canBeLocation(canBeLocation) {}

void cRecordingState::Reset() {
    m_log.push_back("reset " + m_name);
    cGameState::Reset();
}

ControllerTest::ControllerTest() {
    PG50::pfDebugSetQuiet(true);
    // Fills the state table before the controller is built and the application is made active.
    CreateAllGameStates();
    auto owned = std::make_unique<cTestController>();
    controller = owned.get();
    app->SetGameController(std::move(owned));
    app->SetActive(true);
}

ControllerTest::~ControllerTest() {
    app->SetGameController(nullptr);
    PG50::pfDebugSetQuiet(false);
}

// The table owns its screens, so the one being replaced is deleted first. The returned reference
// lasts as long as the table keeps this entry.
cRecordingState& ControllerTest::Record(int id, const char* name, bool canSave, bool canBeLocation) {
    auto* state = new cRecordingState(id, name, log, canSave, canBeLocation);
    delete g_GameStates[id];
    g_GameStates[id] = state;
    return *state;
}

void ControllerTest::Step(float dt) {
    // While the fade is still running nothing else happens; the three calls below belong to the
    // step that ends it, in this order.
    if (!controller->AdvanceLocationFade(dt)) return;
    controller->ProcessLocationChange();
    app->ApplyPendingState();
    controller->StartCurrentLocation();
}

// Returning the limit usually means that the move never finished; at the defaults that is 200
// frames of 0.02 s, or 4 s.
int ControllerTest::Settle(float dt, int limit) {
    int frames = 0;
    while (controller->GetMoveTarget() && frames < limit) {
        Frame(dt);
        ++frames;
    }
    return frames;
}

void ControllerTest::WriteLocation(const std::string& id, const std::string& inner, const std::string& attributes) {
    dir.Write(id + ".xml", "<root><object " + attributes + ">" + inner + "</object></root>");
}

void ControllerTest::LoadList(const std::string& entries, const std::string& rootAttributes) {
    dir.Write("locations.xml", "<root " + rootAttributes + ">" + entries + "</root>");
    controller->LoadLocationList("locations.xml", false);
}

void ControllerTest::Enter(const std::string& id) {
    controller->GoToLocation(id, 0.1f, 0.1f, 0);
    Settle();
}

std::vector<int32_t> ControllerTest::Events(const cObject* object) const {
    std::vector<int32_t> events;
    for (const auto& run : controller->runs)
        if (run.sender == object) events.push_back(run.event);
    return events;
}

void EnterLocations(cGameController& controller, const std::vector<std::pair<std::string, std::string>>& locations) {
    std::string list = "<root>";
    for (const auto& [id, object] : locations) {
        WriteFile(id + ".xml", "<root>" + object + "</root>");
        list += "<location id='" + id + "' source='" + id + ".xml'/>";
    }
    WriteFile("test_locations.xml", list + "</root>");
    controller.LoadLocationList("test_locations.xml", false);
    // The empty list has still been loaded, but there is no first entry to move to.
    if (locations.empty()) return;
    controller.GoToLocation(locations.front().first, 0.0f, 0.0f, 0);
    // With a fade of 0 one small step completes the move. Unlike Step, this neither applies a
    // pending state nor starts the location.
    if (controller.AdvanceLocationFade(0.01f)) controller.ProcessLocationChange();
}

}  // namespace hoe_test
