/*
 * Checks how a game state finds and runs callbacks by name, from one map of static functions and
 * another of callbacks bound to an object. The callbacks append what they received to a shared
 * log, which the tests compare with what was passed in. The argument text is not a parameter: the
 * state holds it while the call runs, so a callback has to ask a state for it. Static callbacks
 * have no object of their own and read it through a global pointer, which a test sets before
 * calling them. The later tests cover who deletes a callback when it is replaced, mirrored into
 * another state or cleared while running.
 */
#include "game/local_callback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/game_state.h"

namespace {

// What the callbacks saw, in call order.
struct Call {
    std::string who;
    int eventKind;
    cObject* target;
    // Copied during the call, because the state's own argument is empty again once the call
    // returns.
    std::string argument;
};
std::vector<Call> g_calls;
cGameState* g_caller = nullptr;  // the state a static callback reads its argument from

// Not null, so a target lost on the way to the callback would show.
cObject* const kTarget = reinterpret_cast<cObject*>(0x1000);  // never dereferenced

bool StaticA(int eventKind, cObject* target) {
    g_calls.push_back({"A", eventKind, target, g_caller ? g_caller->GetCallbackArgument() : ""});
    return false;  // the dispatcher ignores it
}
bool StaticB(int eventKind, cObject* target) {
    g_calls.push_back({"B", eventKind, target, g_caller ? g_caller->GetCallbackArgument() : ""});
    return true;
}
// Calls a name the state does not know, from inside a call.
bool StaticNested(int eventKind, cObject* target) {
    // Needs g_caller to be set. The argument is logged after this inner call, so a failed lookup
    // that overwrote or cleared the outer text would be noticed.
    const bool found = g_caller->CallStaticCallback("missing", 0, nullptr, "other");
    g_calls.push_back({found ? "found" : "not found", eventKind, target, g_caller->GetCallbackArgument()});
    return true;
}

// Counts destructions of callback objects.
int g_destroyed = 0;
// Makes ownership visible: the counter tells when a registered object is deleted, and how many
// times.
class cCountedCallback : public cLocalCallback {
public:
    bool Invoke(int, cObject*) override { return true; }
    ~cCountedCallback() override { ++g_destroyed; }
};

class cScreen : public cGameState {
public:
    // Registers three names in each map. "Same" is in both on purpose, to show which map wins, and
    // the later size checks build on these counts.
    explicit cScreen(std::string label) : m_label(std::move(label)) {
        RegisterStaticCallback("A", StaticA);
        RegisterStaticCallback("Same", StaticA);
        RegisterStaticCallback("Nested", StaticNested);
        RegisterBoundCallback("Member", &cScreen::OnMember);
        RegisterBoundCallback("Same", &cScreen::OnMember);
        RegisterBoundCallback("Clear", &cScreen::OnClear);
    }
    int GetId() const override { return GAME_STATE_MINIGAME_MOONS; }
    const char* GetName() const override { return "minigame_moons"; }

    using cGameState::MirrorCallbacks;
    using cGameState::RegisterBoundCallback;
    using cGameState::RegisterStaticCallback;

    bool OnMember(int eventKind, cObject* target) {
        // Logs the label of the object it runs on and reads that object's own argument, so a call
        // that reached the wrong screen shows in both.
        g_calls.push_back({m_label, eventKind, target, GetCallbackArgument()});
        return false;
    }
    // Empties its own maps while it runs.
    bool OnClear(int eventKind, cObject* target) {
        // Removes the very entry that is running. The label and the argument are read after it, so
        // both the callback and the held text have to outlive the clearing until the call returns.
        ClearCallbacks();
        g_calls.push_back({m_label + " cleared", eventKind, target, GetCallbackArgument()});
        return true;
    }

private:
    std::string m_label;
};

// Copies the callbacks of another state, as the custom-minigame host does.
class cMirror : public cGameState {
public:
    int GetId() const override { return GAME_STATE_CUSTOM_MG; }
    const char* GetName() const override { return "custom_mg_state"; }
    using cGameState::ClearCallbacks;
    using cGameState::MirrorCallbacks;
};

class NamedCallbacks : public testing::Test {
protected:
    // The globals outlive a test. Without the reset, g_caller would still point to a screen
    // destroyed at the end of the previous one.
    void SetUp() override {
        g_calls.clear();
        g_destroyed = 0;
        g_caller = nullptr;
    }
};

TEST_F(NamedCallbacks, FoundNamesRunWithArgumentHeldDuringTheCall) {
    cScreen screen("screen");
    g_caller = &screen;
    struct Case {
        const char* name;
        // Picks the map to search; a name known to the other map counts as missing.
        bool bound;
        const char* argument;
        bool found;
        const char* who;  // nullptr: nothing ran
        const char* seen;
    } cases[] = {
        {"A", false, "1,2", true, "A", "1,2"},       {"A", false, nullptr, true, "A", ""},
        {"Member", true, "x", true, "screen", "x"},  {"Member", true, nullptr, true, "screen", ""},
        {"missing", false, "x", false, nullptr, ""}, {"missing", true, "x", false, nullptr, ""},
        {"a", false, "x", false, nullptr, ""},       // case matters
        {"Member", false, "x", false, nullptr, ""},  // the maps are separate
        {"A", true, "x", false, nullptr, ""},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        const bool found = c.bound ? screen.CallBoundCallback(c.name, 7, kTarget, c.argument)
                                   : screen.CallStaticCallback(c.name, 7, kTarget, c.argument);
        // Found answers true although both callbacks above answer false.
        EXPECT_EQ(found, c.found) << c.name;
        // Holds for unknown names too. For "A" with "1,2" the callback sees "1,2" and the state is
        // back to an empty text here; a null argument is seen as an empty text.
        EXPECT_EQ(screen.GetCallbackArgument(), "") << c.name;
        if (!c.who) {
            EXPECT_TRUE(g_calls.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(g_calls.size(), 1u) << c.name;
        EXPECT_EQ(g_calls[0].who, c.who);
        EXPECT_EQ(g_calls[0].eventKind, 7);
        EXPECT_EQ(g_calls[0].target, kTarget);
        EXPECT_EQ(g_calls[0].argument, c.seen) << c.name;
    }
}

TEST_F(NamedCallbacks, UnknownNameInsideACallChangesNothing) {
    cScreen screen("screen");
    g_caller = &screen;
    // "outer" is held, the inner call for "missing" fails with "other", and the callback still
    // reads "outer" afterwards.
    EXPECT_TRUE(screen.CallStaticCallback("Nested", 3, nullptr, "outer"));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].who, "not found");
    EXPECT_EQ(g_calls[0].argument, "outer");
    EXPECT_EQ(screen.GetCallbackArgument(), "");
}

TEST_F(NamedCallbacks, StaticIsTriedBeforeBound) {
    cScreen screen("screen");
    g_caller = &screen;
    // The "CallFunction" order: the bound map only when the static one lacks the name.
    auto dispatch = [&](const char* name) {
        // The first call answers whether the name was found, not what the callback returned.
        // StaticA returns false, yet "Same" does not go on to the bound map, so two dispatches log
        // two calls.
        return screen.CallStaticCallback(name, 0, nullptr, nullptr) ||
               screen.CallBoundCallback(name, 0, nullptr, nullptr);
    };
    EXPECT_TRUE(dispatch("Same"));
    EXPECT_TRUE(dispatch("Member"));
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].who, "A");
    EXPECT_EQ(g_calls[1].who, "screen");
}

TEST_F(NamedCallbacks, RegisteringANameAgainReplacesIt) {
    {
        cScreen screen("screen");
        g_caller = &screen;
        screen.RegisterStaticCallback("A", StaticB);
        screen.RegisterBoundCallback("Counted", std::make_unique<cCountedCallback>());
        screen.RegisterBoundCallback("Counted", std::make_unique<cCountedCallback>());
        EXPECT_EQ(g_destroyed, 1);  // the replaced object, at once
        // Replacing "A" adds no entry: the screen's three names remain, next to the common
        // callbacks that a state starts with.
        EXPECT_EQ(screen.GetStaticCallbacks().size(), 3u + GetCommonCallbacks().size());
        // "Member", "Same" and "Clear" from the constructor, and "Counted" once although it was
        // registered twice.
        EXPECT_EQ(screen.GetBoundCallbacks().size(), 4u);
        EXPECT_TRUE(screen.CallStaticCallback("A", 0, nullptr, nullptr));
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].who, "B");
    }
    EXPECT_EQ(g_destroyed, 2);  // the state deletes what it registered
}

TEST_F(NamedCallbacks, BoundCallbackReachesItsOwnObject) {
    cScreen first("first");
    cScreen second("second");
    // Both screens use the same name, and the second is called first, so a binding shared between
    // them would log the wrong label.
    EXPECT_TRUE(second.CallBoundCallback("Member", 1, nullptr, "for second"));
    EXPECT_TRUE(first.CallBoundCallback("Member", 2, nullptr, "for first"));
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].who, "second");
    EXPECT_EQ(g_calls[0].argument, "for second");
    EXPECT_EQ(g_calls[1].who, "first");
    EXPECT_EQ(g_calls[1].argument, "for first");
}

TEST_F(NamedCallbacks, MirroredMapsShareWithoutOwning) {
    // Held by pointer so that the test decides when it dies. It has to outlive the host, whose
    // copied maps refer to callbacks that the minigame owns.
    auto minigame = std::make_unique<cScreen>("minigame");
    minigame->RegisterBoundCallback("Counted", std::make_unique<cCountedCallback>());
    {
        cMirror host;
        host.MirrorCallbacks(*minigame);
        EXPECT_EQ(host.GetBoundCallbacks(), minigame->GetBoundCallbacks());
        EXPECT_EQ(host.GetStaticCallbacks(), minigame->GetStaticCallbacks());
        // The copy runs the member on the minigame; the host, not the minigame,
        // holds the argument.
        EXPECT_TRUE(host.CallBoundCallback("Member", 4, nullptr, "via host"));
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].who, "minigame");
        EXPECT_EQ(g_calls[0].argument, "");
    }
    EXPECT_EQ(g_destroyed, 0);  // the host deleted none of them
    // Still callable after the host is gone; the single deletion comes with the minigame itself.
    EXPECT_TRUE(minigame->CallBoundCallback("Counted", 0, nullptr, nullptr));
    minigame.reset();
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(NamedCallbacks, CallbackMayEmptyTheMapsItRunsFrom) {
    cScreen screen("screen");
    EXPECT_TRUE(screen.CallBoundCallback("Clear", 0, nullptr, "arg"));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].argument, "arg");
    EXPECT_EQ(screen.GetCallbackArgument(), "");
    // The first call emptied the map, so the same name is now unknown.
    EXPECT_FALSE(screen.CallBoundCallback("Clear", 0, nullptr, "arg"));
}

}  // namespace
