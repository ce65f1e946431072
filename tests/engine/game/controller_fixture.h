// The script language's tests run against the real game controller. Two
// things it reaches are not built yet and are replaced here: the action
// executor logs what it would run (Break and an untyped action end a list,
// as the executor ends it), and the player aids record their calls.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/game_controller.h"

class cObject;

namespace hoe_test {

class cTestController : public cGameController {
public:
    // Installed as the game controller (and, as every controller, the
    // script host) for its lifetime.
    explicit cTestController(const std::string& gameFile = std::string(),
                             const std::string& advancedFile = std::string());

    // Every executed action as "Type:texts[0]", and every list's sender and
    // event; onExecute runs first (a handler's side effects).
    std::vector<std::string> executed;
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
    bool HasWholeInventoryItem(const std::string& name) override { return wholeItems.count(name) != 0; }
    float GetHintTime() override { return hintTime; }
    void SetHintTime(float seconds) override;
    void SetHintEnabled(bool enabled) override;
    float GetClickPenaltyDelay() override { return clickDelay; }
    void SetClickPenaltyDelay(float seconds) override;
    void SetGlintsPeriod(float seconds) override;
    void SetGlintsMode(bool on) override;
    void UpdateInventorySlots() override { aidCalls.push_back("UpdateInventorySlots"); }
    void RebuildInventoryItemViews() override { aidCalls.push_back("RebuildInventoryItemViews"); }
    void RefreshModifyMarks() override { aidCalls.push_back("RefreshModifyMarks"); }
};

// Writes each location's object element as "<id>.xml" and a list naming them
// into the working folder, loads the list and completes a move to the first:
// it is the current location afterwards.
void EnterLocations(cGameController& controller, const std::vector<std::pair<std::string, std::string>>& locations);

}  // namespace hoe_test
