// Reading "OnMouseClick" and "OnUseItem" handlers without running them: hint
// targets and their order, item-use candidates, window openers, and the
// searches by what handlers name.
#include "game/handler_queries.h"

#include <gtest/gtest.h>

#include "action_fixture.h"
#include "scene/object.h"
#include "scene/object_factory.h"

namespace {

using hoe_test::ActionTest;

// Stands for the "close" object of kHall's window, whose type is "button". The class code is set
// in the constructor, so the object has it as soon as the factory returns it.
class cCloseButton : public cObject {
public:
    cCloseButton() { SetClassCode(kClassButton); }
};

// Objects are named after what their handlers do.
const char* kHall = R"(
  <object name="priority" hint_priority="150"><event type="OnMouseClick"><action type="PlaySound"/></event></object>
  <object name="zero" hint_priority="0">
    <event type="OnMouseClick"><action type="AddToInventory" item="coin"/></event>
    <object name="zero_child"><event type="OnMouseClick"><action type="AddToInventory" item="coin"/></event></object>
  </object>
  <object name="giver"><event type="OnMouseClick"><action type="AddToInventory" item="inv_key"/></event>
    <object name="under_giver"><event type="OnMouseClick"><action type="EnableObject" object="x"/></event></object>
  </object>
  <object name="opener"><event type="OnMouseClick"><action type="ShowObject" object="window"/></event></object>
  <object name="lock">
    <event type="OnMouseClick"><action type="ShowObject" object="window"/></event>
    <event type="OnUseItem"><if condition="inv_key"><action type="AddToInventory" item="gem"/></if></event>
  </object>
  <object name="sound"><event type="OnMouseClick"><action type="PlaySound" sound_id="s"/></event></object>
  <object name="shows_with_use">
    <event type="OnMouseClick"><action type="ShowObject" object="x"/></event>
    <event type="OnUseItem"><if condition="inv_rope"><action type="ShowObject" object="y"/></if></event>
  </object>
  <object name="branch"><event type="OnMouseClick">
    <if condition="not x"><action type="RemoveFromInventory" item="coin"/></if></event></object>
  <object name="hidden" visible="false"><event type="OnMouseClick"><action type="AddToInventory" item="h"/></event>
    <object name="in_hidden"><event type="OnMouseClick"><action type="AddToInventory" item="h"/></event></object>
  </object>
  <object name="window" modal="true" visible="false"><object name="close" type="button"/>
    <event type="OnMouseClick"><action type="AddToInventory" item="w"/></event></object>
)";

class HandlerQueryTest : public ActionTest {
protected:
    // The kind is registered before the hall is entered, since kHall already names it. Of the
    // items the hall's handlers ask for, the controller starts with inv_key alone, so "lock" can
    // be used from the start and "shows_with_use", which needs inv_rope, cannot.
    HandlerQueryTest() {
        EXPECT_TRUE(RegisterObjectKind("button", [] { return static_cast<cObject*>(new cCloseButton()); }));
        EnterHall(kHall);
        controller->wholeItems = {"inv_key"};
    }
    // The registration is not tied to the fixture's lifetime, so the name is registered again with
    // a null factory when a test ends.
    ~HandlerQueryTest() override { RegisterObjectKind("button", nullptr); }

    // Joins name and hint state, as in "giver:1", so one comparison checks both the order of the
    // list and what the search wrote on the objects. The state is read at the time of the call:
    // the same object can print differently after a sort.
    static std::vector<std::string> Names(const std::vector<cObject*>& objects) {
        std::vector<std::string> names;
        for (const cObject* object : objects) {
            names.push_back(object->GetName() + ":" + std::to_string(object->GetHintState()));
        }
        return names;
    }
};

TEST_F(HandlerQueryTest, HintTargetsAndTheirOrder) {
    cObject* hall = Find("hall");
    std::vector<cObject*> targets;
    CollectHintTargets(hall, hall, targets, false, false);
    // A priority target goes first; priority 0 is never a target but its
    // children are searched; a window opener counts only for a usable item;
    // a sound alone is nothing; a show with an "OnUseItem" handler counts only
    // through the item; a branch that takes counts as a branch.
    EXPECT_EQ(Names(targets), (std::vector<std::string>{"priority:4", "zero_child:1", "giver:1", "lock:0", "branch:0"}));

    // The giver's key opens the lock: the giver sorts after the click targets,
    // before the priority target, each state keeping its order.
    SortHintTargets(targets);
    // The states now ascend: 0, 0, 1, 3, 4. "giver" went from 1 to 3 because its inv_key is what
    // "lock" takes, and "lock" stays ahead of "branch" as it was collected.
    EXPECT_EQ(Names(targets), (std::vector<std::string>{"lock:0", "branch:0", "zero_child:1", "giver:3", "priority:4"}));

    // Descending below a hit, and into hidden subtrees from the top.
    targets.clear();
    // "under_giver" appears although its parent is a target already. "hidden" follows "branch" in
    // the markup, so "branch" being last shows that an invisible object below the start is still
    // passed over, even with the last flag true.
    CollectHintTargets(hall, hall, targets, true, true);
    EXPECT_EQ(Names(targets).back(), "branch:0");
    EXPECT_NE(std::find(targets.begin(), targets.end(), Find("under_giver")), targets.end());
    targets.clear();
    // The last flag matters when the start object is itself invisible: with true its children are
    // searched, with false the search ends at once and the list stays empty.
    CollectHintTargets(hall, Find("hidden"), targets, false, true);
    EXPECT_EQ(Names(targets), (std::vector<std::string>{"in_hidden:1"})) << "hidden itself is no target";
    targets.clear();
    CollectHintTargets(hall, Find("hidden"), targets, false, false);
    EXPECT_TRUE(targets.empty());

    // Plain objects: a priority target stays where it was met, and the
    // search goes on below every target.
    Find("sound")->SetHintPriority(200);
    targets.clear();
    CollectPlainHintTargets(hall, hall, targets, false);
    EXPECT_EQ(Names(targets), (std::vector<std::string>{"priority:4", "zero_child:1", "giver:1", "under_giver:1",
                                                        "lock:0", "sound:4", "branch:0"}));
    targets.clear();
    // The same search as at the top, now with two priority targets. "sound" is met after
    // "priority" and has the higher value, 200 against 150, and it comes first.
    CollectHintTargets(hall, hall, targets, false, false);
    EXPECT_EQ(Names(targets).front(), "sound:4") << "the front for the hint search";
}

TEST_F(HandlerQueryTest, ItemFlagsAreRestored) {
    Attach(Find("sound"), R"(<if condition="inv_note"><action type="SetFlag" flag="f"/></if>
        <if condition="inv_gem"><action type="StartTimer"/></if>
        <if condition="inv_rope"><if condition="inv_hook"><action type="EnableObject" object="x"/></if></if>)",
           EventKind::OnUseItem);
    // One flag is true beforehand, so that putting flags back can be told from merely clearing
    // them.
    controller->SetFlag("inv_gem", true);
    std::vector<std::string> names;
    CollectUsableItemNames(Find("sound"), names, true);
    EXPECT_EQ(names, (std::vector<std::string>{"inv_note", "inv_gem", "inv_rope", "inv_hook"}));
    names.clear();
    // With false, an item needs a block that does something worthwhile. inv_note merely sets a
    // flag, and inv_rope's block holds nothing but the nested one, so inv_gem and inv_hook remain.
    CollectUsableItemNames(Find("sound"), names, false);
    EXPECT_EQ(names, (std::vector<std::string>{"inv_gem", "inv_hook"})) << "a flag alone is not worth an item";

    // Each flag has its former value back; one that did not exist is false.
    EXPECT_TRUE(controller->GetFlag("inv_gem"));
    for (const char* flag : {"inv_note", "inv_rope", "inv_hook"}) EXPECT_FALSE(controller->GetFlag(flag)) << flag;
    // "f" is what the inv_note block would set. It is still false, so the block was read and not
    // run.
    EXPECT_FALSE(controller->GetFlag("f"));

    EXPECT_EQ(FindItemUseTarget(Find("hall"), "inv_key"), Find("lock"));
    EXPECT_FALSE(controller->GetFlag("inv_key"));
    // "sound" comes earlier and names inv_rope too, but its action there also sits behind
    // inv_hook, so the rope alone does not make it a target.
    EXPECT_EQ(FindItemUseTarget(Find("hall"), "inv_rope"), Find("shows_with_use"));
}

TEST_F(HandlerQueryTest, UsableItemsAndItemUseTargets) {
    std::string item;
    EXPECT_TRUE(FindUsableInventoryItem(Find("lock"), &item));
    EXPECT_EQ(item, "inv_key");
    // The item's name is optional: a null pointer asks for the yes or no alone. inv_rope is
    // neither a whole item nor in a slot yet.
    EXPECT_FALSE(FindUsableInventoryItem(Find("shows_with_use"), nullptr));
    actions->slotItems = {"inv_rope"};
    EXPECT_TRUE(FindUsableInventoryItem(Find("shows_with_use"), &item)) << "shown by an inventory slot";
    EXPECT_EQ(item, "inv_rope");

    // A negated term, a disabled object or a hidden subtree gives no target.
    Attach(Find("sound"), R"(<if condition="not inv_bell"><action type="AddToInventory" item="b"/></if>)",
           EventKind::OnUseItem);
    EXPECT_EQ(FindItemUseTarget(Find("hall"), "inv_bell"), nullptr);
    Find("lock")->SetEnabled(false, false);
    EXPECT_EQ(FindItemUseTarget(Find("hall"), "inv_key"), nullptr);
    Find("lock")->SetEnabled(true, false);
    Attach(Find("in_hidden"), R"(<if condition="inv_cup"><action type="AddToInventory" item="c"/></if>)",
           EventKind::OnUseItem);
    // The same handler is looked for from two starts. From the hall, the invisible "hidden" stops
    // the search above "in_hidden"; started at "hidden", the search goes on to its child.
    EXPECT_EQ(FindItemUseTarget(Find("hall"), "inv_cup"), nullptr);
    EXPECT_EQ(FindItemUseTarget(Find("hidden"), "inv_cup"), Find("in_hidden")) << "the start object itself counts";
}

TEST_F(HandlerQueryTest, WindowOpeners) {
    cObject* hall = Find("hall");
    cObject* window = nullptr;
    EXPECT_TRUE(FindOpenedModalObject(hall, Find("opener")->GetHandler(EventKind::OnMouseClick)->GetActions().Items(),
                                      &window));
    EXPECT_EQ(window, Find("window"));
    // Without a root there is nowhere to look the window up, so the same actions that succeeded
    // above now give false.
    EXPECT_FALSE(FindOpenedModalObject(nullptr, Find("opener")->GetHandler(EventKind::OnMouseClick)->GetActions().Items(),
                                       nullptr));
    EXPECT_FALSE(FindOpenedModalObject(
        hall, Find("shows_with_use")->GetHandler(EventKind::OnMouseClick)->GetActions().Items(), nullptr))
        << "not modal";

    std::vector<cObject*> openers;
    std::vector<cObject*> windows;
    // The two lists run in parallel: openers[i] shows windows[i]. "opener" and "lock" show the
    // same window, so it is listed twice and must not be merged into one entry.
    CollectModalOpeners(hall, hall, openers, windows, false);
    EXPECT_EQ(openers, (std::vector<cObject*>{Find("opener"), Find("lock")}));
    EXPECT_EQ(windows, (std::vector<cObject*>{Find("window"), Find("window")}));
}

TEST_F(HandlerQueryTest, SearchesByWhatHandlersName) {
    // The handler is attached for OnTimer, so the answers below that name "sound" also show that
    // these searches read more than clicks.
    Attach(Find("sound"), R"(<action type="ShowObject" object="a" value="false"/>
        <if condition="x"><if condition="y"><action type="ShowObject" object="a"/></if>
          <else><action type="AddToInventory" item="ring"/></else></if>
        <action type="EnableObject" object="e" value="false"/>)",
           EventKind::OnTimer);
    cObject* hall = Find("hall");
    EXPECT_EQ(FindObjectShowingName(hall, "a"), nullptr) << "value false, and a nested block, do not count";
    // "lock" shows the window as well; the first object in markup order is the answer.
    EXPECT_EQ(FindObjectShowingName(hall, "window"), Find("opener"));
    EXPECT_EQ(FindObjectEnablingName(hall, "e"), Find("sound")) << "whatever the value";
    EXPECT_EQ(FindObjectGivingItem(hall, "ring"), Find("sound")) << "a top-level block's else";
    EXPECT_EQ(FindObjectGivingItem(hall, "coin"), Find("zero")) << "an object before its children";
    Attach(Find("branch"), R"(<action type="AddToInventory" item="cheat"/>)", EventKind::OnCheat);
    EXPECT_EQ(FindObjectGivingItem(hall, "cheat"), nullptr) << "\"OnCheat\" is not read";

    EXPECT_EQ(GetActionTargetText(Find("giver"), false), "inv_key");
    // With true a given item is passed over. This handler has nothing else, so there is no answer;
    // in the next one the cursor action behind the item "k" supplies it.
    EXPECT_EQ(GetActionTargetText(Find("giver"), true), std::nullopt);
    Attach(Find("giver"), R"(<action type="AddToInventory" item="k"/><action type="SetObjectOnCursor"/>)");
    EXPECT_EQ(GetActionTargetText(Find("giver"), true), "giver") << "an empty path is the object itself";
    Attach(Find("giver"), R"(<action type="PlaySound"/><if condition="not z">
        <action type="SetObjectOnCursor" object="lid"/></if>)");
    // PlaySound supplies no text, so the search goes on into the conditional block. The text comes
    // from the handler attached last, not from the inv_key or "k" of the earlier ones.
    EXPECT_EQ(GetActionTargetText(Find("giver"), false), "lid");
    // The click handler just plays a sound. The timer handler attached above names a ring and
    // several objects, yet none of them is answered.
    EXPECT_EQ(GetActionTargetText(Find("sound"), false), std::nullopt);
}

}  // namespace
