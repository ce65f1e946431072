#include "controller_fixture.h"

#include <cstdio>

#include "game/action_record.h"
#include "support/test_util.h"

namespace hoe_test {

namespace {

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
    runs.push_back({sender, event});
    if (onExecute) onExecute(sender, event);
    for (const cActionRecord* record : actions) {
        if (record->kind == ActionKind::Break || record->kind == ActionKind::None) return false;
        executed.push_back(std::string(GetActionTypeName(record->kind)) + ":" + record->texts[0]);
    }
    return true;
}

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

void EnterLocations(cGameController& controller, const std::vector<std::pair<std::string, std::string>>& locations) {
    std::string list = "<root>";
    for (const auto& [id, object] : locations) {
        WriteFile(id + ".xml", "<root>" + object + "</root>");
        list += "<location id='" + id + "' source='" + id + ".xml'/>";
    }
    WriteFile("test_locations.xml", list + "</root>");
    controller.LoadLocationList("test_locations.xml", false);
    if (locations.empty()) return;
    controller.GoToLocation(locations.front().first, 0.0f, 0.0f, 0);
    if (controller.AdvanceLocationFade(0.01f)) controller.ProcessLocationChange();
}

}  // namespace hoe_test
