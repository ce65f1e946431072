// The action executor: the run loop and its answer, target resolution,
// named callbacks, the deferred queue and its replay, and the kinds that steer
// the game as a whole.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "app/application.h"
#include "desktop/desktop.h"
#include "game/game_state_table.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "script/action_record.h"

namespace {

using hoe_test::ActionTest;

// A screen with named callbacks that record their calls: "Both" is
// registered as a static and as a bound callback, "StaticOnly" and
// "BoundOnly" once each, and the screen's own "<name>Only" as bound.
std::vector<std::string>* g_calls = nullptr;

// Callbacks, PreInit and Reset each append one line to the shared list, so a test can check which
// one ran, in what order and with which event and target by comparing strings.
class cCallbackState : public cGameState {
public:
    cCallbackState(int id, std::string name) : m_id(id), m_name(std::move(name)) {
        // The static entries carry neither the screen's name nor the callback argument, which is
        // how the log tells them from bound ones.
        RegisterStaticCallback("Both", [](int event, cObject* target) { return Record("static Both", event, target); });
        RegisterStaticCallback("StaticOnly",
                               [](int event, cObject* target) { return Record("static StaticOnly", event, target); });
        // The same name as a static callback above, so the log shows which of the two wins when
        // both exist.
        RegisterBoundCallback("Both", &cCallbackState::Bound);
        RegisterBoundCallback("BoundOnly", &cCallbackState::Bound);
        // The name depends on the screen: "shop" registers "shopOnly", which the play screen does
        // not know. m_name is already set, since the initialiser list runs before this body.
        RegisterBoundCallback(m_name + "Only", &cCallbackState::Bound);
    }
    int GetId() const override { return m_id; }
    const char* GetName() const override { return m_name.c_str(); }
    // The pending id is written into the entry so that a test can tell whether the screen was
    // prepared before or after the switch to it was requested.
    void PreInit() override {
        // The pending id is not yet set when the screen is prepared.
        g_calls->push_back("preinit " + m_name + " pending " + std::to_string(g_Application->GetPendingState()));
    }
    void Reset() override { g_calls->push_back("reset " + m_name); }

private:
    // A null target is logged as "-". The answer is true in every case, so a list that ends with
    // false did not end because of a callback.
    static bool Record(const std::string& what, int event, cObject* target) {
        g_calls->push_back(what + " " + std::to_string(event) + " " + (target ? target->GetName() : "-"));
        return true;
    }
    // The screen's name comes first because play and shop share this method; "shop bound x 6 knob"
    // means the shop's instance ran with argument x, event 6 and the knob as target.
    bool Bound(int event, cObject* target) {
        return Record(m_name + " bound " + GetCallbackArgument(), event, target);
    }
    int m_id;
    std::string m_name;
};

// Puts two recording screens into the state table and enters a small hall. The log is a member of
// the fixture, reached by the screens through g_calls, so each test starts with its own list.
class ExecutorTest : public ActionTest {
protected:
    ExecutorTest() {
        // Set before the screens are installed and the hall is entered, because PreInit and Reset
        // write through this pointer without checking it.
        g_calls = &calls;
        Install(new cCallbackState(GAME_STATE_PLAY, "play"));
        Install(new cCallbackState(GAME_STATE_SHOP, "shop"));
        // The order door, lamp, vase, box is what the reordering tests start from. The knob, lid
        // and base are nested to give the parent and subtree cases something to reach.
        EnterHall(R"(<object name="door"><object name="knob"/></object>
                     <object name="lamp"/><object name="vase"/>
                     <object name="box"><object name="lid"/><object name="base"/></object>)");
        // Whatever the setup logged is dropped, so the tests can compare the whole list exactly.
        calls.clear();
        actions->calls.clear();
    }
    // The list is destroyed right after this body, so the pointer is cleared before it would
    // dangle.
    ~ExecutorTest() override { g_calls = nullptr; }
    // The table slot holds a raw pointer that is deleted on replacement, so the state must come
    // from new. The slot is chosen by the state's own id.
    static void Install(cGameState* state) {
        delete g_GameStates[state->GetId()];
        g_GameStates[state->GetId()] = state;
    }
    // Direct children only, in list order: the front is the bottom and the back is the top, as the
    // move tests show. The parent must exist, since the result of Find is used unchecked.
    std::vector<std::string> Children(const std::string& parent) {
        std::vector<std::string> names;
        for (const cObject* child : Find(parent)->GetChildren()) names.push_back(child->GetName());
        return names;
    }
    std::vector<std::string> calls;
};

// Tells apart what ends a list with false, which also suppresses the handler's if blocks, from
// what merely skips one record and lets the rest run.
TEST_F(ExecutorTest, TheListsAnswer) {
    cObject* door = Find("door");
    // The last field is the exact set of flags among a, b and c that must be up after the run, so
    // a flag raised too many fails as well as one missing.
    struct Case {
        const char* what;
        const char* actions;
        bool answer;
        std::vector<std::string> set;
    } cases[] = {
        {"an empty list", "", true, {}},
        {"a leading Break skips the blocks", R"(<action type="Break"/><action type="SetFlag" flag="a"/>
             <if condition="yes"><action type="SetFlag" flag="b"/></if>)",
         false, {}},
        {"a record without kind stops the list", R"(<action type="SetFlag" flag="a"/><action object="door"/>
             <action type="SetFlag" flag="b"/><if condition="yes"><action type="SetFlag" flag="c"/></if>)",
         false, {"a"}},
        {"an unresolved target is skipped", R"(<action type="ShowObject" object="nowhere" value="false"/>
             <action type="SetFlag" flag="a"/><if condition="yes"><action type="SetFlag" flag="c"/></if>)",
         true, {"a", "c"}},
        {"UnloadObject does nothing", R"(<action type="UnloadObject" object="door"/><action type="SetFlag" flag="a"/>)",
         true, {"a"}},
        {"an empty flag name is skipped", R"(<action type="SetFlag"/><action type="SetFlag" flag="b"/>)", true, {"b"}},
    };
    // All cases share one controller, so flags left by the previous case are lowered first. "yes"
    // is raised each time so that a missing flag from an if block can only mean the block was not
    // run.
    for (const Case& c : cases) {
        for (const char* f : {"a", "b", "c"}) controller->SetFlag(f, false);
        controller->SetFlag("yes", true);
        EXPECT_EQ(Run(door, c.actions), c.answer) << c.what;
        EXPECT_EQ(SetFlags({"a", "b", "c"}), c.set) << c.what;
        // Checks two cases at once: an unresolved object name does not fall back to the sender and
        // hide the door, and UnloadObject leaves it in place.
        EXPECT_TRUE(Find("door")->IsVisible()) << c.what;
    }
    // A null sender is allowed, and an empty list answers true without needing one.
    EXPECT_TRUE(controller->ExecuteActions({}, nullptr, EventKind::None));
}

// A callback can be named through CallFunction or by using its name as the action type. The object
// attribute changes the target, and without it the sender is passed.
TEST_F(ExecutorTest, NamedCallbacksStaticFirstThenBound) {
    cObject* door = Find("door");
    // Four records, four log lines: the knob replaces the door in the first, "42" reaches the
    // bound callback as its argument, and state="shop" looks the name up on another screen.
    EXPECT_TRUE(Run(door, R"(<action type="CallFunction" function="Both" object="knob"/>
                             <action type="BoundOnly" arguments="42"/><action type="StaticOnly"/>
                             <action type="Both" state="shop"/>)"));
    // "Both" leaves a single line each time, so the static callback replaces the bound one instead
    // of running ahead of it.
    EXPECT_EQ(calls, (std::vector<std::string>{"static Both 6 knob", "play bound 42 6 door", "static StaticOnly 6 door",
                                               "static Both 6 door"}));

    // Unknown names, and unknown screens, end the list with false.
    controller->SetFlag("yes", true);
    // The second list names a callback the current screen does have, so its failure shows that an
    // unknown screen is not replaced by the current one.
    for (const char* actions : {R"(<action type="Nobody"/><action type="SetFlag" flag="a"/>)",
                                R"(<action type="Both" state="nowhere"/><action type="SetFlag" flag="a"/>)"}) {
        calls.clear();
        // Flag a would come from the rest of the list and flag b from the if block; neither may be
        // set, because the false answer stops both.
        EXPECT_FALSE(Run(door, std::string(actions) + R"(<if condition="yes"><action type="SetFlag" flag="b"/></if>)"))
            << actions;
        EXPECT_TRUE(SetFlags({"a", "b"}).empty()) << actions;
        EXPECT_TRUE(calls.empty());
    }
    // An empty name, or a target that resolves to nothing, skips the record.
    EXPECT_TRUE(Run(door, R"(<action type="CallFunction"/><action type="Both" object="nowhere"/>)"));
    EXPECT_TRUE(calls.empty());
}

// With no screen pending, an unknown name ends the list with false. With one pending, the call is
// queued and the answer is true, since the next screen may know the name.
TEST_F(ExecutorTest, AnUnknownCallbackWaitsForAPendingScreen) {
    cObject* door = Find("door");
    // The hall's screen does not know "shopOnly"; the shop comes next.
    app->SetPendingState(GAME_STATE_SHOP);
    controller->SetFlag("yes", true);
    EXPECT_TRUE(Run(door, R"(<action type="shopOnly" object="knob" arguments="x"/><action type="SetFlag" flag="a"/>
                             <if condition="yes"><action type="SetFlag" flag="b"/></if>)"))
        << "the call waits; the handler's blocks still run";
    EXPECT_EQ(SetFlags({"a", "b"}), (std::vector<std::string>{"b"})) << "the rest of the list is dropped";
    // Only the callback itself is queued; the SetFlag after it is neither run nor kept for later.
    ASSERT_EQ(controller->GetQueuedActions().size(), 1u);
    EXPECT_TRUE(calls.empty());

    // Still pending at the next replay: it waits again, for the replay after.
    controller->RunQueuedActions();
    EXPECT_EQ(controller->GetQueuedActions().size(), 1u) << "an entry queued during the replay survives it";

    // The screen switches; the call reaches the screen now current, for the
    // target it was queued for.
    app->ApplyPendingState();
    ASSERT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_SHOP);
    controller->RunQueuedActions();
    // The name is looked up again at the replay, now on the shop. The argument, event and target
    // are those of the original call, although the click is long over.
    EXPECT_EQ(calls, (std::vector<std::string>{"shop bound x 6 knob"}));
    EXPECT_TRUE(controller->GetQueuedActions().empty());
}

// A move asked for by a handler is queued and carried out by RunQueuedActions, so the order of the
// children stays the same while the handler runs.
TEST_F(ExecutorTest, DeferredReorderingActsAtTheNextReplay) {
    cObject* door = Find("door");
    const std::string onTop = R"(<action type="MoveObjectOnTop" object="door"/>)";
    ASSERT_TRUE(Run(door, onTop));
    EXPECT_EQ(Children("hall"), (std::vector<std::string>{"door", "lamp", "vase", "box"})) << "not during the click";
    controller->RunQueuedActions();
    EXPECT_EQ(Children("hall"), (std::vector<std::string>{"lamp", "vase", "box", "door"}));

    // The same handler again: deferred again.
    const std::shared_ptr<cEvent> handler = handlers.back();
    // The door is already on top from the first replay. Raising the lamp first makes the second
    // move visible; otherwise the last check would pass even if nothing happened.
    Find("lamp")->GetParent()->MoveChildToTop(Find("lamp"));
    handler->Run(door);
    EXPECT_EQ(Children("hall").back(), "lamp");
    controller->RunQueuedActions();
    EXPECT_EQ(Children("hall").back(), "door");

    // deffered="false" acts at once the first time, and is deferred after.
    ASSERT_TRUE(Run(door, R"(<action type="MoveObjectOnBottom" object="box" deffered="false"/>)"));
    // The order before this run was vase, box, lamp, door, and no replay has taken place since, so
    // the box can only be in front because the move acted at once.
    EXPECT_EQ(Children("hall").front(), "box");
    // Raised to the other end, so that the second run shows clearly whether it moves the box now
    // or only at the replay.
    Find("hall")->MoveChildToTop(Find("box"));
    handlers.back()->Run(door);
    EXPECT_EQ(Children("hall").back(), "box") << "deferred on the second run";
    controller->RunQueuedActions();
    EXPECT_EQ(Children("hall").front(), "box");

    // A root has no parent: nothing moves.
    cObject* hall = Find("hall");
    // The record names no object, so it acts on its sender, the hall itself.
    ASSERT_TRUE(Run(hall, R"(<action type="MoveObjectOnBottom"/>)"));
    controller->RunQueuedActions();
    EXPECT_EQ(controller->GetCurrentLocationRoot(), hall);
}

// An entry stores the object it resolved to, not the name. Here "$parent" is resolved once, with
// the knob as sender, and the replay moves that same door.
TEST_F(ExecutorTest, ReplayKeepsTheTargetResolvedFromTheOriginalSender) {
    // "$parent" of the knob is the door; resolved again from the door it would
    // name the hall, which cannot move.
    ASSERT_TRUE(Run(Find("knob"), R"(<action type="MoveObjectOnBottom" object="$parent"/>)"));
    // The door starts out first in the hall, so without this line the check below would pass even
    // if the replay did nothing.
    Find("hall")->MoveChildToTop(Find("door"));
    controller->RunQueuedActions();
    EXPECT_EQ(Children("hall").front(), "door");
}

// An entry depends on the object it would move and on the handler that owns its record; losing
// either one must remove it from the queue.
TEST_F(ExecutorTest, QueuedEntriesOfDestroyedObjectsAreDropped) {
    // The lamp's handler moves the vase; the lamp, and the handler holding the
    // record with it, go before the replay.
    cObject* lamp = Find("lamp");
    Attach(lamp, R"(<action type="MoveObjectOnTop" object="vase"/>)");
    lamp->FireEvent(EventKind::OnMouseClick, false);
    ASSERT_EQ(controller->GetQueuedActions().size(), 1u);
    // The vase, which is the entry's target, stays alive here, so only the loss of the lamp and
    // its handler can empty the queue.
    DestroyObject(lamp);
    EXPECT_TRUE(controller->GetQueuedActions().empty()) << "the record's owner is gone";

    // A reload deletes the tree whose objects the entries name.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="MoveObjectOnTop" object="knob"/>
                                      <action type="MoveObjectOnTop" object="vase"/>)"));
    ASSERT_EQ(controller->GetQueuedActions().size(), 2u);
    controller->ReloadLocation("hall");
    EXPECT_TRUE(controller->GetQueuedActions().empty());
    // A replay after the reload must find nothing to do; an entry kept by mistake would point at
    // deleted objects.
    controller->RunQueuedActions();
}

// The replay has to notice entries removed while it is running. One that worked through a plain
// copy of the queue would still reach the deleted vase.
TEST_F(ExecutorTest, AnEntryDroppedDuringTheReplayIsNotRun) {
    // The first entry fires the lamp's click, which destroys the vase that the
    // second entry would move.
    cObject* lamp = Find("lamp");
    // The action list can be empty: the lamp only needs a handler for its click, so that the hook
    // below is reached.
    Attach(lamp, "");
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender == lamp && event == EventKind::OnMouseClick) DestroyObject(Find("vase"));
    };
    // Both entries are put in the queue directly, to fix their order. Record is the fixture's
    // helper here, turning XML into an action record; it is not the screen's logging function.
    controller->QueueAction(lamp, EventKind::OnMouseClick, Record(R"(<action type="SendEvent" event="OnMouseClick"/>)"));
    controller->QueueAction(Find("vase"), EventKind::OnMouseClick, Record(R"(<action type="MoveObjectOnTop"/>)"));
    controller->RunQueuedActions();
    EXPECT_EQ(Find("vase"), nullptr);
    // The box was last from the start, and a vase moved to the top would have taken its place.
    EXPECT_EQ(Children("hall").back(), "box");
    EXPECT_TRUE(controller->GetQueuedActions().empty());
}

// A message is a flag raised around the target's "OnMessage" handlers. The lid tells which message
// arrived by testing that flag in a condition.
TEST_F(ExecutorTest, MessagesAndEvents) {
    Attach(Find("lid"), R"(<if condition="$opened"><action type="SetFlag" flag="lid_saw"/></if>)", EventKind::OnMessage);
    Attach(Find("lid"), R"(<action type="SetFlag" flag="lid_reset"/>)", EventKind::OnReset);

    // The flag is up only while "OnMessage" runs, through the subtree when
    // recurent (the default).
    controller->SetFlag("$opened", true);
    // The flag was already up before the message. It is down afterwards, so sending lowers it and
    // does not restore its earlier value.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="SendMessage" object="box" message="$opened"/>)"));
    EXPECT_TRUE(controller->GetFlag("lid_saw"));
    EXPECT_FALSE(controller->GetFlag("$opened"));

    controller->SetFlag("lid_saw", false);
    ASSERT_TRUE(Run(Find("door"), R"(<action type="SendMessage" object="box" message="$opened" recurent="false"/>)"));
    EXPECT_FALSE(controller->GetFlag("lid_saw")) << "the box alone";
    controller->SetFlag("$kept", true);
    ASSERT_TRUE(Run(Find("door"), R"(<action type="SendMessage" object="nowhere" message="$kept"/>)"));
    EXPECT_TRUE(controller->GetFlag("$kept")) << "no target: the flag is not touched";

    // "SendEvent" fires an event by its exact name, on the subtree when
    // recurent; other names do nothing.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="SendEvent" object="box" event="onreset" recurent="true"/>
                                     <action type="SendEvent" object="box" event="OnNothing" recurent="true"/>
                                     <action type="SendEvent" object="box" event="OnReset"/>)"));
    // None of the three reaches the lid: "onreset" differs in case, "OnNothing" is no event, and
    // the last one stops at the box, because recurent is off by default here, unlike for
    // SendMessage.
    EXPECT_FALSE(controller->GetFlag("lid_reset"));
    ASSERT_TRUE(Run(Find("door"), R"(<action type="SendEvent" object="box" event="OnReset" recurent="true"/>)"));
    EXPECT_TRUE(controller->GetFlag("lid_reset"));
}

// Handlers that trigger themselves, directly or through one another, run 64
// deep (the door's handler the first) and are cut there with a debug line;
// one that triggers itself twice is cut as soon, not run twice as often at
// every level. The next run nests as deep again.
TEST_F(ExecutorTest, HandlersThatTriggerThemselvesAreCut) {
    // The two middle strings are the "OnMessage" lists of the lid and the base. The number is how
    // often the counting line, which is always in the lid's list, runs in one round.
    struct Case {
        const char* what;
        const char* lid;
        const char* base;
        int32_t runs;
    };
    // The door's handler takes level 1 of 64, which leaves 63 for a lid that calls itself. When
    // lid and base alternate, the lid has the even levels 2 to 64, which makes 32 runs, and the
    // base has the other 31.
    const Case cases[] = {
        {"a message to itself", R"(<action type="SetVar" expr="runs += 1"/>
                                  <action type="SendMessage" object="lid" message="$again"/>)", "", 63},
        {"two messages to itself", R"(<action type="SetVar" expr="runs += 1"/>
                                     <action type="SendMessage" object="lid" message="$again"/>
                                     <action type="SendMessage" object="lid" message="$again"/>)", "", 63},
        {"its parent's subtree", R"(<action type="SetVar" expr="runs += 1"/>
                                   <action type="SendMessage" object="box" message="$again"/>)", "", 63},
        {"each other", R"(<action type="SetVar" expr="runs += 1"/>
                         <action type="SendMessage" object="base" message="$again" recurent="false"/>)",
         R"(<action type="SendMessage" object="lid" message="$again" recurent="false"/>)", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Attach(Find("lid"), c.lid, EventKind::OnMessage);
        Attach(Find("base"), c.base, EventKind::OnMessage);
        // The second round reaches the same count only if the depth is back where it started after
        // the cut.
        for (int round = 0; round < 2; ++round) {
            // The handlers add to the variable, so without this reset the second round of a 63
            // case would end at 126.
            controller->SetVar("runs", 0, VarOperation::Set);
            // The capture covers one run only, so the message found below belongs to this round
            // and not to an earlier one.
            PG50::pfDebugCaptureBegin();
            EXPECT_TRUE(Run(Find("door"), R"(<action type="SendMessage" object="lid" message="$again"/>
                                             <action type="SetFlag" flag="door_done"/>)"));
            const std::string debug = PG50::pfDebugCaptureText();
            PG50::pfDebugCaptureEnd();
            EXPECT_NE(debug.find("handlers triggered one another more than 64 deep"), std::string::npos) << debug;
            EXPECT_EQ(controller->GetVar("runs"), c.runs);
            EXPECT_TRUE(controller->GetFlag("door_done")) << "the first handler goes on";
            controller->SetFlag("door_done", false);
        }
    }
}

// The screen changes are only requested here, never applied, so play stays the current screen
// throughout and the later steps can rely on it.
TEST_F(ExecutorTest, ScreensAndTheGame) {
    cObject* door = Find("door");
    // "SetGameState" prepares the screen, then makes it pending.
    ASSERT_TRUE(Run(door, R"(<action type="SetGameState" state="shop"/><action type="SetGameState" state="Shop"/>)"));
    // One entry for two actions: screen names are matched with their case, so "Shop" finds nothing
    // and is skipped without ending the list.
    EXPECT_EQ(calls, (std::vector<std::string>{"preinit shop pending 24"}));
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_SHOP);
    // Cleared so that the later checks see only what their own action made pending; the value left
    // here would otherwise carry over.
    app->SetPendingState(GAME_STATE_NONE);

    calls.clear();
    ASSERT_TRUE(Run(door, R"(<action type="ResetGameState" state="shop"/><action type="ResetGameState" object="shop"/>)"));
    EXPECT_EQ(calls, (std::vector<std::string>{"reset shop"})) << "the state comes from \"state\" alone";

    cGameState* play = app->GetCurrentState();
    // Pauses are counted, not switched: two raise the count to 2 and pause="false" takes one off,
    // leaving 1. Without the attribute the action pauses.
    ASSERT_TRUE(Run(door, R"(<action type="PauseGame"/><action type="PauseGame"/><action type="PauseGame" pause="false"/>)"));
    EXPECT_EQ(play->GetPauseCount(), 1);

    ASSERT_TRUE(Run(door, R"(<action type="PopGameState"/>)"));
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_PLAY) << "an empty history returns to play";
    app->SetPendingState(GAME_STATE_NONE);

    ASSERT_TRUE(Run(door, R"(<action type="CreateMinigame" name="moons" template="mg.xml"/>)"));
    // The minigame's name and template are handed over in that order, and the custom minigame
    // screen becomes pending as part of the same action.
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"SelectCustomMinigame moons mg.xml"}));
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_CUSTOM_MG);
    app->SetPendingState(GAME_STATE_NONE);
}

// Checks the effects through the controller's own getters, and what each action does when its
// attribute is left out.
TEST_F(ExecutorTest, VariablesFlagsInputAndThePointersItem) {
    cObject* door = Find("door");
    controller->SetVar("limit", 4, VarOperation::Set);
    // The score goes 10, then 10 + 4 = 14, then 14 - 0 = 14, as an unknown variable counts as
    // zero. "other = 1 2" is malformed and skipped, while the actions after it still run.
    ASSERT_TRUE(Run(door, R"(<action type="SetVar" expr="score = 10"/><action type="SetVar" expr="score += limit"/>
                             <action type="SetVar" expr="score -= missing"/><action type="SetVar" expr="other = 1 2"/>
                             <action type="SetFlag" flag="on"/><action type="SetFlag" flag="off" value="false"/>)"));
    EXPECT_EQ(controller->GetVar("score"), 14);
    int32_t other = 0;
    // Asked with FindVar because it tells a variable that was never created from one that holds 0.
    EXPECT_FALSE(controller->FindVar("other", other));
    EXPECT_TRUE(controller->GetFlag("on"));
    EXPECT_FALSE(controller->GetFlag("off"));

    ASSERT_TRUE(Run(door, R"(<action type="AllowInput" allow="false" auto_resume="true" disable_time="5"/>)"));
    EXPECT_FALSE(controller->IsInputAllowed());
    EXPECT_FLOAT_EQ(controller->GetAutoUnlockTime(), 5.0f);
    EXPECT_TRUE(controller->IsAutoResumeInput());
    // Locking the input also cancels the hint. This is checked before the input is allowed again,
    // so the call comes from the lock.
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"CancelHint"}));
    // Leaving out the allow attribute means true.
    ASSERT_TRUE(Run(door, R"(<action type="AllowInput"/>)"));
    EXPECT_TRUE(controller->IsInputAllowed());

    // The starting values are checked first, so that both actions below are known to have changed
    // something.
    EXPECT_FALSE(controller->IsKeepItemOnCursor());
    EXPECT_TRUE(controller->IsShowItemOnCursor());
    ASSERT_TRUE(Run(door, R"(<action type="KeepItemOnCursor"/><action type="ShowItemOnCursor" show="false"/>)"));
    EXPECT_TRUE(controller->IsKeepItemOnCursor());
    EXPECT_FALSE(controller->IsShowItemOnCursor());
}

// The desktop layer records the addresses it is asked to open, so the test reads that record to
// see what was passed on.
TEST_F(ExecutorTest, OpenUrlOnlyWithExternalLinks) {
    cObject* door = Find("door");
    // The record may already hold entries, so the checks count from here and not from zero.
    const size_t before = PG50::desktop::GetRecordedUrls().size();
    // Handed over whole, as one argument: nothing in it reaches a shell.
    const std::string url = "https://example.org/a?b=1&c=$(x);y";
    // The XML reader turns "&amp;" back into "&", which is why the expected string differs from
    // the one written. The second action has no address and is skipped, so the count grows by just
    // one.
    ASSERT_TRUE(Run(door, "<action type='OpenURL' url='" + std::string("https://example.org/a?b=1&amp;c=$(x);y") +
                              "'/><action type='OpenURL'/>"));
    ASSERT_EQ(PG50::desktop::GetRecordedUrls().size(), before + 1);
    EXPECT_EQ(PG50::desktop::GetRecordedUrls().back(), url);

    // With external links off the action is still accepted and the list still answers true; only
    // the opening is left out.
    app->GetInterfaceFlags().externalLinksEnabled = false;
    ASSERT_TRUE(Run(door, R"(<action type="OpenURL" url="https://example.org/"/>)"));
    EXPECT_EQ(PG50::desktop::GetRecordedUrls().size(), before + 1);
}

}  // namespace
