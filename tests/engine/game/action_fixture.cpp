/*
 * Records what script actions ask of the game controller, and lets tests run such actions on
 * objects of a small location. The overrides turn their arguments into one line of text and append
 * it to calls, so a test compares strings in call order. Four overrides for text widgets also pass
 * the call on to cGameController, so real widgets change; slider, spinner and diary calls answer
 * from fields the test sets beforehand. The fixture part installs this controller, writes and
 * enters the hall, then parses action XML into handlers and runs them. MakeController has to come
 * first, because EnterHall, Find and SetFlags go through the pointer it sets.
 */
#include "action_fixture.h"

#include <cstdio>

#include "core/xml_document.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace hoe_test {

namespace {

// Integers come through here as doubles, which hold an int32_t exactly, but %g keeps six
// significant digits: 42 gives "42", 0.5 gives "0.5", 1234567 gives "1.23457e+06". Expected
// strings have to follow that form. The longest results stay well under 32 characters.
std::string Num(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}
std::string Flag(bool value) {
    return value ? "1" : "0";
}
// A null object becomes "-", so the line keeps its number of fields and a missing sender shows up
// in the comparison.
std::string Name(const cObject* object) {
    return object ? object->GetName() : "-";
}
// The comma has no space after it, so a vector stays one field in the space-separated line: (1, 2)
// gives "1,2".
std::string Vec(const PG50::TVec2& v) {
    return Num(v.x) + "," + Num(v.y);
}

}  // namespace

// The base version is not called here, nor in the other overrides that just log, so the action has
// no effect beyond the recorded line.
void cActionController::RunScript(const std::string& script) {
    Log("RunScript " + script);
}
void cActionController::StartCutscene(const std::string& fileName) {
    Log("StartCutscene " + fileName);
}
void cActionController::SelectCustomMinigame(const std::string& name, const std::string& templateName) {
    Log("SelectCustomMinigame " + name + " " + templateName);
}
void cActionController::IncAwardValue(const std::string& award, int32_t value, bool showMessage) {
    Log("IncAwardValue " + award + " " + Num(value) + " " + Flag(showMessage));
}
void cActionController::RaiseAward(const std::string& award) {
    Log("RaiseAward " + award);
}
void cActionController::IncCollectionValue(const std::string& collection, int32_t value, bool notify) {
    Log("IncCollectionValue " + collection + " " + Num(value) + " " + Flag(notify));
}
void cActionController::AddMoney(int32_t value, cObject* sender) {
    Log("AddMoney " + Num(value) + " " + Name(sender));
}
void cActionController::IncM3LinkValue() {
    Log("IncM3LinkValue");
}
// The answer is a fixed success, so an action that looks at the result takes its success path.
bool cActionController::SaveFlags() {
    Log("SaveFlags");
    return true;
}
void cActionController::ShowMessage(const std::string& textId, float duration, const std::string& messageName,
                                    bool alsoInLocation) {
    Log("ShowMessage " + textId + " " + Num(duration) + " " + messageName + " " + Flag(alsoInLocation));
}
void cActionController::UnlockVideo(const std::string& video) {
    Log("UnlockVideo " + video);
}
void cActionController::SyncCursorObjectWithTarget(cObject* object, float scale) {
    Log("SyncCursorObjectWithTarget " + Name(object) + " " + Num(scale));
}
void cActionController::EnableAbility(const std::string& name) {
    Log("EnableAbility " + name);
}
// An empty string argument still gets its separators, so an empty notifyMessage leaves two spaces
// in a row: item "key", count 1, autoTake set and no sender give "TakeToInventory key 1  1 0 -".
void cActionController::TakeToInventory(const std::string& item, int32_t count, const std::string& notifyMessage,
                                        bool autoTake, bool showName, cObject* sender) {
    Log("TakeToInventory " + item + " " + Num(count) + " " + notifyMessage + " " + Flag(autoTake) + " " +
        Flag(showName) + " " + Name(sender));
}
void cActionController::RemoveFromInventory(const std::string& item, bool keepInstance) {
    Log("RemoveFromInventory " + item + " " + Flag(keepInstance));
}
void cActionController::DropAbility() {
    Log("DropAbility");
}
void cActionController::AddToHOPanel(const std::string& panel, const std::string& slot, const std::string& targetObject,
                                     const std::string& targetGraphic, const std::string& dropSource) {
    Log("AddToHOPanel " + panel + " " + slot + " " + targetObject + " " + targetGraphic + " " + dropSource);
}
void cActionController::ShowTutorialMessage(const std::string& text, const std::string& actionText,
                                            const std::string& target, bool highlighted, bool clickAnywhere,
                                            const PG50::TVec2& position, const PG50::TVec2& arrowPosition,
                                            float arrowAngle) {
    Log("ShowTutorialMessage " + text + " " + actionText + " " + target + " " + Flag(highlighted) + " " +
        Flag(clickAnywhere) + " " + Vec(position) + " " + Vec(arrowPosition) + " " + Num(arrowAngle));
}
void cActionController::HideTutorialMessage() {
    Log("HideTutorialMessage");
}
void cActionController::AddTutorialTarget(const std::string& target, const PG50::TVec2& arrowPosition,
                                          float arrowAngle) {
    Log("AddTutorialTarget " + target + " " + Vec(arrowPosition) + " " + Num(arrowAngle));
}
void cActionController::RestoreCurrentTutorialMessage() {
    Log("RestoreCurrentTutorialMessage");
}
void cActionController::AddGoal(const std::string& goal, bool notify) {
    Log("AddGoal " + goal + " " + Flag(notify));
}
void cActionController::RemoveGoal(const std::string& goal) {
    Log("RemoveGoal " + goal);
}
void cActionController::ClearGoals() {
    Log("ClearGoals");
}
void cActionController::AddTask(const std::string& task, bool completed) {
    Log("AddTask " + task + " " + Flag(completed));
}
void cActionController::CompleteTask(const std::string& task, bool notify) {
    Log("CompleteTask " + task + " " + Flag(notify));
}
void cActionController::ClearTasks() {
    Log("ClearTasks");
}
// The call is recorded whatever the answer. The answer is diaryUnlocks, false unless the test sets
// it, and DiaryUnlockNarrative shares it, so one field switches both.
bool cActionController::DiaryUnlockPage(const std::string& diary, const std::string& page) {
    Log("DiaryUnlockPage " + diary + " " + page);
    return diaryUnlocks;
}
bool cActionController::DiaryUnlockNarrative(const std::string& diary, const std::string& narrative) {
    Log("DiaryUnlockNarrative " + diary + " " + narrative);
    return diaryUnlocks;
}
void cActionController::MoveDiaryPage(const std::string& diary, int32_t step) {
    Log("MoveDiaryPage " + diary + " " + Num(step));
}
void cActionController::TurnDiaryToPage(const std::string& diary, int32_t index) {
    Log("TurnDiaryToPage " + diary + " " + Num(index));
}
void cActionController::ClearAllDiaries() {
    Log("ClearAllDiaries");
}
void cActionController::MoveVideoCollectorPage(int32_t step) {
    Log("MoveVideoCollectorPage " + Num(step));
}
void cActionController::SetVideoCollectorPage(int32_t index) {
    Log("SetVideoCollectorPage " + Num(index));
}
void cActionController::ClearVideoCollector() {
    Log("ClearVideoCollector");
}
// Logs first and then runs the real implementation, so a test can check either the recorded line
// or the changed widget. The colour, shadow and edit box overrides below work the same way.
void cActionController::SetStaticText(cObject* text, const std::string& value, bool lookUp) {
    Log("SetStaticText " + Name(text) + " " + value + " " + Flag(lookUp));
    cGameController::SetStaticText(text, value, lookUp);
}
// The four channels form one field, in the order r, g, b, a, as in "1,0,0,0.5".
void cActionController::SetStaticTextColor(cObject* text, const PG50::TColor& colour) {
    Log("SetStaticTextColor " + Name(text) + " " + Num(colour.r) + "," + Num(colour.g) + "," + Num(colour.b) + "," +
        Num(colour.a));
    cGameController::SetStaticTextColor(text, colour);
}
// The line holds just the alpha of the colour, while the base receives the whole colour. A test
// that cares about the shadow's r, g or b has to look at the widget.
void cActionController::SetStaticTextShadow(cObject* text, const PG50::TColor& colour, const PG50::TVec2& offset) {
    Log("SetStaticTextShadow " + Name(text) + " " + Num(colour.a) + " " + Vec(offset));
    cGameController::SetStaticTextShadow(text, colour, offset);
}
void cActionController::SetEditboxText(cObject* editbox, const std::string& value) {
    Log("SetEditboxText " + Name(editbox) + " " + value);
    cGameController::SetEditboxText(editbox, value);
}
// value is written only when sliderKnown is set; otherwise the caller's variable keeps what it
// held and the result is false. A test therefore sets both sliderKnown and sliderValue before
// running the action.
bool cActionController::GetSliderValue(cObject* slider, int32_t& value) {
    Log("GetSliderValue " + Name(slider));
    if (sliderKnown) value = sliderValue;
    return sliderKnown;
}
void cActionController::SetSliderValue(cObject* slider, int32_t value, bool atOnce) {
    Log("SetSliderValue " + Name(slider) + " " + Num(value) + " " + Flag(atOnce));
}
// Same contract as GetSliderValue: angle stays untouched when the answer is false.
bool cActionController::GetSpinnerAngle(cObject* spinner, float& angle) {
    Log("GetSpinnerAngle " + Name(spinner));
    if (spinnerKnown) angle = spinnerAngle;
    return spinnerKnown;
}
void cActionController::HandlePagerCommand(cObject* pager, const std::string& text, const std::string& senderText) {
    Log("HandlePagerCommand " + Name(pager) + " " + text + " " + senderText);
}
void cActionController::SetRoutePosition(cObject* route, float value, bool append) {
    Log("SetRoutePosition " + Name(route) + " " + Num(value) + " " + Flag(append));
}
// graphics is dereferenced directly, so it must not be null, unlike the object arguments, which
// Name turns into "-".
void cActionController::SetParticleAirVector(cGraphics* graphics, float x, float y, float z) {
    Log("SetParticleAirVector " + graphics->GetName() + " " + Num(x) + "," + Num(y) + "," + Num(z));
}
void cActionController::CancelHint() {
    Log("CancelHint");
}

// Gives the test a controller without a game file from the start; a test that needs one calls
// MakeController again.
ActionTest::ActionTest() {
    MakeController(std::string());
}

// The raw pointers are taken before the move, because owned is empty afterwards. actions and
// controller point to the same object, which the app owns. A second call starts over with an empty
// call list and default answers, so pointers kept from the earlier controller must not be used.
void ActionTest::MakeController(const std::string& gameFile) {
    auto owned = std::make_unique<cActionController>(gameFile);
    actions = owned.get();
    controller = actions;
    app->SetGameController(std::move(owned));
}

// The order matters: the location file and the list naming it have to exist before Enter looks up
// "hall". moreEntries is placed after the hall's own entry in the same list.
void ActionTest::EnterHall(const std::string& objects, const std::string& moreEntries) {
    WriteLocation("hall", objects, "name='hall'");
    LoadList("<location id='hall' source='hall.xml' game_state='play'/>" + moreEntries, "start_location='hall'");
    Enter("hall");
    // A failed ASSERT returns from this helper but does not stop the calling test, which goes on
    // unless it checks for the failure itself.
    ASSERT_NE(controller->GetCurrentLocationRoot(), nullptr);
}

// The root is compared by itself before its descendants are searched, so Find("hall") gives the
// hall's root. The result is null when no location is entered.
cObject* ActionTest::Find(const std::string& name) {
    cObject* root = controller->GetCurrentLocationRoot();
    if (!root) return nullptr;
    if (root->GetName() == name) return root;
    return root->FindChild(name, true);
}

// Wraps the actions in one event element, so several sibling actions run as a single handler. The
// result is what the handler's Run returns. The checks are EXPECT because ASSERT needs a void
// function; a handler that fails to load therefore yields false along with the recorded failure.
bool ActionTest::Run(cObject* sender, const std::string& actionsXml, int32_t event) {
    const std::string xml =
        std::string("<event type='") + GetEventName(event) + "'>" + actionsXml + "</event>";
    cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
    EXPECT_TRUE(doc.IsLoaded()) << xml;
    std::shared_ptr<cEvent> handler = LoadEventHandler(&doc, doc.GetDocument()->RootElement());
    EXPECT_NE(handler, nullptr) << xml;
    if (!handler) return false;
    handlers.push_back(handler);
    return handler->Run(sender);
}

// Only installs the handler; nothing runs until the event reaches the object. The event number is
// used directly as an index into the handler table, so it has to be one of the table's events, and
// object must not be null.
void ActionTest::Attach(cObject* object, const std::string& actionsXml, int32_t event) {
    const std::string xml =
        std::string("<event type='") + GetEventName(event) + "'>" + actionsXml + "</event>";
    cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
    ASSERT_TRUE(doc.IsLoaded()) << xml;
    object->GetHandlers()[size_t(event)] = LoadEventHandler(&doc, doc.GetDocument()->RootElement());
}

// When the XML does not load, the test is marked failed and the caller still gets a default record
// rather than null. The returned pointer stays valid as more records are added, since the vector
// moves its unique_ptrs and not the records.
cActionRecord* ActionTest::Record(const std::string& actionXml) {
    cXmlDocument doc(cXmlDocument::FromMemory{}, actionXml);
    EXPECT_TRUE(doc.IsLoaded()) << actionXml;
    auto record = std::make_unique<cActionRecord>();
    if (doc.IsLoaded()) ParseAction(doc.GetDocument()->RootElement(), *record);
    records.push_back(std::move(record));
    return records.back().get();
}

// Reads flags and changes none, despite the name. With a and c set, asking for a, b, c returns a,
// c; a name given twice appears twice.
std::vector<std::string> ActionTest::SetFlags(std::initializer_list<const char*> names) {
    std::vector<std::string> set;
    for (const char* name : names) {
        if (controller->GetFlag(name)) set.push_back(name);
    }
    return set;
}

}  // namespace hoe_test
