// The script language's tests run against the real game controller and its
// executor. The controller records every list it runs (sender and event), and
// the player aids it reaches record their calls.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app_doubles.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "support/test_util.h"

class cObject;

namespace hoe_test {

class cTestController : public cGameController {
public:
    // Installed as the game controller (and, as every controller, the
    // script host) for its lifetime.
    explicit cTestController(const std::string& gameFile = std::string(),
                             const std::string& advancedFile = std::string());

    // Every list's sender and event, in order; onExecute runs before the
    // executor does (a handler's side effects seen by a test).
    struct stRun {
        cObject* sender;
        int32_t event;
    };
    std::vector<stRun> runs;
    std::function<void(cObject*, int32_t)> onExecute;

    // The aids: whole inventory items, and every setter call in order
    // ("SetHintTime 60").
    std::set<std::string> wholeItems;
    float hintTime = 30.0f;
    float clickDelay = 1.0f;
    std::vector<std::string> aidCalls;

    bool ExecuteActions(const std::vector<cActionRecord*>& actions, cObject* sender, int32_t event) override;
    bool HasWholeInventoryItem(const std::string& name) override {
        return wholeItems.count(name) != 0 || cGameController::HasWholeInventoryItem(name);
    }
    // The inventory's item-maker container, as a test sets it (else the
    // inventory's own).
    cObject* itemMaker = nullptr;
    cObject* GetItemMakerObject() override { return itemMaker ? itemMaker : cGameController::GetItemMakerObject(); }
    float GetHintTime() override { return hintTime; }
    void SetHintTime(float seconds) override;
    void SetHintEnabled(bool enabled) override;
    float GetClickPenaltyDelay() override { return clickDelay; }
    void SetClickPenaltyDelay(float seconds) override;
    void SetGlintsPeriod(float seconds) override;
    void SetGlintsMode(bool on) override;
    // Recorded, then done.
    void UpdateInventorySlots() override;
    void RebuildInventoryItemViews() override;
    void RefreshModifyMarks() override;

    // Every save, with the id of the move target it saw ("" for none); with
    // realSave the controller's own save runs as well.
    std::vector<std::string> saves;
    // For each save: whether the sound manager kept sounds in it.
    std::vector<bool> savesKeepingSounds;
    bool realSave = false;
    bool SaveGame() override;
};

// A screen that logs what the controller does to it ("preinit play",
// "location change play", "reset play", "settings play").
class cRecordingState : public cGameState {
public:
    cRecordingState(int id, std::string name, CallLog& log, bool canSave, bool canBeLocation);
    int GetId() const override { return m_id; }
    const char* GetName() const override { return m_name.c_str(); }
    void PreInit() override { m_log.push_back("preinit " + m_name); }
    void OnLocationChange() override { m_log.push_back("location change " + m_name); }
    bool CanBeLocationState() const override { return m_canBeLocation; }
    void LoadSettings() override { m_log.push_back("settings " + m_name); }
    void Reset() override;
    bool CanSave() const override { return m_canSave; }

private:
    int m_id;
    std::string m_name;
    CallLog& m_log;
    bool m_canSave;
    bool m_canBeLocation;
};

// The controller inside an application of the test's own, with the game's
// screens in the state table, in a temporary working folder. Frames run
// through the application's update, as the game runs them.
class ControllerTest : public testing::Test {
protected:
    ControllerTest();
    ~ControllerTest() override;

    // A recording screen in the table at its id, in place of the game's one.
    cRecordingState& Record(int id, const char* name, bool canSave = true, bool canBeLocation = true);
    // One running frame of the application (its step is at most 0.04 s).
    void Frame(float dt = 0.02f) { app->Update(dt); }
    // The frame's location steps alone, with any step: the fade, the move's
    // completion, the switch and the first entry's start.
    void Step(float dt);
    // Frames until no move is pending; the number run (at most the limit).
    int Settle(float dt = 0.02f, int limit = 200);
    // Writes "<id>.xml" holding the object element, named like the id.
    void WriteLocation(const std::string& id, const std::string& inner = std::string(),
                       const std::string& attributes = std::string());
    // Writes "locations.xml" with these "location" elements and loads it.
    void LoadList(const std::string& entries, const std::string& rootAttributes = std::string());
    // A quick move (fade and appear 0.1 s), completed.
    void Enter(const std::string& id);
    // The events whose handlers ran on the object, in order.
    std::vector<int32_t> Events(const cObject* object) const;
    cObject* Root(const std::string& id) { return controller->GetLocationRoot(id); }

    TempWorkDir dir;
    cScopedApplication app;
    cTestController* controller = nullptr;
    CallLog log;
};

// Writes each location's object element as "<id>.xml" and a list naming them
// into the working folder, loads the list and completes a move to the first:
// it is the current location afterwards.
void EnterLocations(cGameController& controller, const std::vector<std::pair<std::string, std::string>>& locations);

}  // namespace hoe_test
