// The action tests: scripts run through the real executor for objects of a
// location the test writes, with the player aids, screens and widgets the
// actions reach recording each call they receive.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "script/event.h"

namespace hoe_test {

// Every call into a recorded service, as "Name arg arg ..." (numbers
// with %g, objects by name, "-" for none).
class cActionController : public cTestController {
public:
    using cTestController::cTestController;

    std::vector<std::string> calls;
    // What the recorded services answer.
    std::set<std::string> abilities;
    std::set<std::string> slotItems;
    bool diaryUnlocks = false;
    bool sliderKnown = false;
    int32_t sliderValue = 0;
    bool spinnerKnown = false;
    float spinnerAngle = 0.0f;

    bool HasItemInInventorySlots(const std::string& name) override { return slotItems.count(name) != 0; }

protected:
    void RunScript(const std::string& script) override;
    void StartCutscene(const std::string& fileName) override;
    void SelectCustomMinigame(const std::string& name, const std::string& templateName) override;
    void IncAwardValue(const std::string& award, int32_t value, bool showMessage) override;
    void RaiseAward(const std::string& award) override;
    void IncCollectionValue(const std::string& collection, int32_t value, bool notify) override;
    void AddMoney(int32_t value, cObject* sender) override;
    void IncM3LinkValue() override;
    bool SaveFlags() override;
    void ShowMessage(const std::string& textId, float duration, const std::string& messageName,
                     bool alsoInLocation) override;
    void UnlockVideo(const std::string& video) override;
    void SyncCursorObjectWithTarget(cObject* object, float scale) override;
    bool IsAbility(const std::string& name) override { return abilities.count(name) != 0; }
    void EnableAbility(const std::string& name) override;
    void TakeToInventory(const std::string& item, int32_t count, const std::string& notifyMessage, bool autoTake,
                         bool showName, cObject* sender) override;
    void RemoveFromInventory(const std::string& item, bool keepInstance) override;
    void DropAbility() override;
    void AddToHOPanel(const std::string& panel, const std::string& slot, const std::string& targetObject,
                      const std::string& targetGraphic, const std::string& dropSource) override;
    void ShowTutorialMessage(const std::string& text, const std::string& actionText, const std::string& target,
                             bool highlighted, bool clickAnywhere, const PG50::TVec2& position,
                             const PG50::TVec2& arrowPosition, float arrowAngle) override;
    void HideTutorialMessage() override;
    void AddTutorialTarget(const std::string& target, const PG50::TVec2& arrowPosition, float arrowAngle) override;
    void RestoreCurrentTutorialMessage() override;
    void AddGoal(const std::string& goal, bool notify) override;
    void RemoveGoal(const std::string& goal) override;
    void ClearGoals() override;
    void AddTask(const std::string& task, bool completed) override;
    void CompleteTask(const std::string& task, bool notify) override;
    void ClearTasks() override;
    bool DiaryUnlockPage(const std::string& diary, const std::string& page) override;
    bool DiaryUnlockNarrative(const std::string& diary, const std::string& narrative) override;
    void MoveDiaryPage(const std::string& diary, int32_t step) override;
    void TurnDiaryToPage(const std::string& diary, int32_t index) override;
    void ClearAllDiaries() override;
    void MoveVideoCollectorPage(int32_t step) override;
    void SetVideoCollectorPage(int32_t index) override;
    void ClearVideoCollector() override;
    void SetStaticText(cObject* text, const std::string& value, bool lookUp) override;
    void SetStaticTextColor(cObject* text, const PG50::TColor& colour) override;
    void SetStaticTextShadow(cObject* text, const PG50::TColor& colour, const PG50::TVec2& offset) override;
    void SetEditboxText(cObject* editbox, const std::string& value) override;
    bool GetSliderValue(cObject* slider, int32_t& value) override;
    void SetSliderValue(cObject* slider, int32_t value, bool atOnce) override;
    bool GetSpinnerAngle(cObject* spinner, float& angle) override;
    void HandlePagerCommand(cObject* pager, const std::string& text, const std::string& senderText) override;
    void SetRoutePosition(cObject* route, float value, bool append) override;
    void SetParticleAirVector(cGraphics* graphics, float x, float y, float z) override;
    void CancelHint() override;

private:
    void Log(const std::string& call) { calls.push_back(call); }
};

class ActionTest : public ControllerTest {
protected:
    // The controller records the services' calls.
    ActionTest();
    // A new such controller with the game file (not yet configured).
    void MakeController(const std::string& gameFile);

    // Writes the location "hall" holding the objects, lists it (with the
    // others given) and enters it.
    void EnterHall(const std::string& objects, const std::string& moreEntries = std::string());
    // The current location's root or its descendant of that name.
    cObject* Find(const std::string& name);
    // Runs the actions as the sender's handler of the event (the handler is
    // kept for the test's lifetime, since queued entries point into it).
    bool Run(cObject* sender, const std::string& actions, int32_t event = EventKind::OnMouseClick);
    // Gives the object a handler of the event holding the actions (replacing
    // the one it had).
    void Attach(cObject* object, const std::string& actions, int32_t event = EventKind::OnMouseClick);
    // One record parsed from an action element, kept for the test's lifetime.
    cActionRecord* Record(const std::string& actionXml);
    // The flags that are set, of those named, in the order named.
    std::vector<std::string> SetFlags(std::initializer_list<const char*> names);

    cActionController* actions = nullptr;
    std::vector<std::shared_ptr<cEvent>> handlers;
    std::vector<std::unique_ptr<cActionRecord>> records;
};

}  // namespace hoe_test
