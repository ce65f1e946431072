/*
 * Checks how condition text is split into terms and evaluated, and how an if/elif/else block picks
 * the branch to run or to collect. Conditions read flags, variables, objects, the location and the
 * screen state, so a test first sets that state up and then evaluates a text or runs a block. The
 * parsing tests inspect the terms themselves, while the later ones judge by truth values or by the
 * flags that the branches raised. The block tests build on the condition fixture and so share its
 * controller and helpers.
 */
#include "script/conditional_block.h"

#include <gtest/gtest.h>

#include "core/xml_document.h"
#include "engine/app/app_doubles.h"
#include "engine/game/controller_fixture.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "script/event.h"
#include "support/test_util.h"

namespace {

using hoe_test::cTestController;

// An object tree read from a document's "root/object", as object files are.
cObject* LoadObjectFromText(const std::string& xml) {
    // The document ends with this function, so the returned tree has to stand without it. The
    // caller owns the tree.
    cXmlDocument document(cXmlDocument::FromMemory{}, xml);
    return CreateObjectFromXml(document);
}

class ConditionTest : public ::testing::Test {
protected:
    // Parses into a new block on each call, so no terms carry over. With a null sender, object
    // terms are resolved from the top object instead.
    bool Eval(const std::string& text, cObject* sender = nullptr) {
        cConditionalBlock block;
        block.ParseCondition(text);
        return block.EvaluateCondition(sender);
    }
    // Changes the listed flags and leaves the others as they were, so a second call in one test
    // adds to the first.
    void Flags(std::initializer_list<std::pair<const char*, bool>> flags) {
        for (const auto& [name, value] : flags) controller.SetFlag(name, value);
    }

    // Declared before the controller, so it is constructed first and destroyed last.
    hoe_test::TempWorkDir dir;
    cTestController controller;
};

TEST_F(ConditionTest, ParsesWordsIntoTerms) {
    struct Term {
        // As the rows below show: 0 is a flag, 1 an object, 2 an object's graphic, 3 an inventory
        // item, 4 "=", 5 ">", 6 ">=" and 7 "<".
        int32_t type;
        // How the term joins the one before it: 1 for "and", 2 for "or", 0 where no connector came
        // before.
        int32_t connector;
        bool negated;
        const char* name;
        const char* text;
        // The right side of a comparison lands here if it is a whole number and in text otherwise:
        // "score >= 10" gives 10 and an empty text, "score < limit" gives 0 and "limit".
        int32_t number;
    };
    // A connector or "not" with nothing after it yields no term. A suffix that is not recognised
    // is cut off and leaves a flag term, so "door.opened" asks for the flag "door". In "a.b = 3"
    // the first word is therefore already a complete term, "=" is consumed as the word after it,
    // and "3" starts a new flag term without a connector.
    struct Case {
        const char* condition;
        std::vector<Term> terms;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a", {{0, 0, false, "a", "", 0}}},
        {"not a and b", {{0, 0, true, "a", "", 0}, {0, 1, false, "b", "", 0}}},
        // Two words without a connector: the second is consumed as one.
        {"a b", {{0, 0, false, "a", "", 0}}},
        {"a   or   not  b", {{0, 0, false, "a", "", 0}, {0, 2, true, "b", "", 0}}},
        {"a and", {{0, 0, false, "a", "", 0}}},
        {"a and not", {{0, 0, false, "a", "", 0}}},
        {"not", {}},
        {"door.visible", {{1, 0, false, "door", "", 0}}},
        {"door#handle.enabled", {{2, 0, false, "door#handle", "", 0}}},
        {"door.opened", {{0, 0, false, "door", "", 0}}},
        {"inv.key or inventory.key", {{3, 0, false, "key", "", 0}, {3, 2, false, "key", "", 0}}},
        {"score >= 10", {{6, 0, false, "score", "", 10}}},
        {"score < limit", {{7, 0, false, "score", "limit", 0}}},
        {"score = -5", {{4, 0, false, "score", "", -5}}},
        {"score > +", {{5, 0, false, "score", "+", 0}}},
        {"score =", {{4, 0, false, "score", "", 0}}},
        {"a.b = 3", {{0, 0, false, "a", "", 0}, {0, 0, false, "3", "", 0}}},
        // Unbalanced parentheses stay inside the words.
        {"(a and b", {{0, 0, false, "(a", "", 0}, {0, 1, false, "b", "", 0}}},
        {"a) or (b", {{0, 0, false, "a)", "", 0}, {0, 2, false, "(b", "", 0}}},
    };
    for (const Case& c : cases) {
        cConditionalBlock block;
        block.ParseCondition(c.condition);
        const auto& terms = block.GetTerms();
        // Stops the test on a wrong count, because the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(terms.size(), c.terms.size()) << c.condition;
        for (size_t i = 0; i < terms.size(); ++i) {
            const Term& want = c.terms[i];
            EXPECT_EQ(terms[i].type, want.type) << c.condition << " #" << i;
            EXPECT_EQ(terms[i].connector, want.connector) << c.condition << " #" << i;
            EXPECT_EQ(terms[i].negated, want.negated) << c.condition << " #" << i;
            EXPECT_EQ(terms[i].name, want.name) << c.condition << " #" << i;
            EXPECT_EQ(terms[i].text, want.text) << c.condition << " #" << i;
            EXPECT_EQ(terms[i].number, want.number) << c.condition << " #" << i;
        }
    }
}

// A parenthesised part becomes a single term that holds its contents in group. Here the top level
// has two terms: the first holds "a" and a nested group of "b" and "c", the second holds only "d".
// The "not" belongs to the bracket term and not to "d".
TEST_F(ConditionTest, GroupsAreNumberedByTheirOpeningParenthesis) {
    cConditionalBlock block;
    block.ParseCondition("(a or (b and c)) and not (d)");
    const auto& terms = block.GetTerms();
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0].name, "$BRACKETS");
    ASSERT_EQ(terms[0].group.size(), 2u);
    EXPECT_EQ(terms[0].group[1].name, "$BRACKETS");
    EXPECT_EQ(terms[0].group[1].group.size(), 2u);
    EXPECT_TRUE(terms[1].negated);
    ASSERT_EQ(terms[1].group.size(), 1u);
    EXPECT_EQ(terms[1].group[0].name, "d");
}

// Each connector applies to the result so far. With only "a" raised, "a or b and c" is (true or
// false) and false, which is false; if "and" bound tighter it would be true. A "not" covers just
// the term or group that follows it, and an empty group counts as false.
TEST_F(ConditionTest, EvaluatesLeftToRightWithoutPrecedence) {
    Flags({{"a", true}, {"b", false}, {"c", false}});
    struct Case {
        const char* condition;
        bool expected;
    } cases[] = {
        {"a or b and c", false},
        {"a or (b and c)", true},
        {"(a or b) and c", false},
        {"not a and b", false},
        {"not b and a", true},
        {"not (b or c)", true},
        {"a b", true},
        {"b a", false},
        {"c a", false},
        {"b or a", true},
        {"a c", true},
        {"(a and b", false},  // the flag "(a"
        {"()", false},
        {"a and ()", false},
        {"", false},
        {"missing", false},
        {"door.opened", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.condition), c.expected) << c.condition;
    // Has to come after the table, whose rows expect both flags to be down. The first flag's name
    // really contains the parenthesis.
    Flags({{"(a", true}, {"door", true}});
    EXPECT_TRUE(Eval("(a and a"));
    EXPECT_TRUE(Eval("door.opened"));
}

TEST_F(ConditionTest, ComparesVariables) {
    controller.SetVar("score", 10, 0);
    controller.SetVar("limit", 12, 0);
    controller.SetVar("7", 100, 0);
    // Each side is looked up as a variable first, then read as a number, and is 0 if it is
    // neither. So "5 = 5" compares literals, "x7 = 0" holds because "x7" is unknown, and in the
    // last row 10 >= 12 fails but 10 = 10 rescues the "or".
    struct Case {
        const char* condition;
        bool expected;
    } cases[] = {
        {"score >= 10", true},     {"score > 10", false},
        {"score < limit", true},   {"score >= limit", false},
        {"score <= 10", true},     {"score = 10", true},
        {"5 = 5", true},           {"-3 < 2", true},
        {"nothing >= none", true},  // missing variables are 0 on both sides
        {"nothing = 0", true},     {"score = nothing", false},
        {"7 = 100", true},  // a variable named "7" wins
        {"x7 = 0", true},          {"score >= limit or score = 10", true},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.condition), c.expected) << c.condition;
}

TEST_F(ConditionTest, CurrentLocationAndState) {
    hoe_test::EnterLocations(controller, {{"hall", "<object/>"}});
    struct Case {
        const char* condition;
        bool expected;
    } cases[] = {
        {"$current_location = hall", true},    {"hall = $current_location", true},
        {"$current_location = cellar", false}, {"not $current_location = cellar", true},
        {"$current_state = play", false},  // no current screen
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.condition), c.expected) << c.condition;

    // Created only now, because the table's last row needs there to be no current screen.
    hoe_test::cScopedApplication app;
    hoe_test::CallLog log;
    app.AddState(GAME_STATE_PLAY, "play", log);
    app->SetPendingState(GAME_STATE_PLAY);
    // The pending state becomes the current one here; without this step the conditions below would
    // still find no "play" screen.
    app->ApplyPendingState();
    EXPECT_TRUE(Eval("$current_state = play"));
    EXPECT_TRUE(Eval("play = $current_state"));
    EXPECT_FALSE(Eval("$current_state = hog"));
}

TEST_F(ConditionTest, ObjectAndGraphicTerms) {
    hoe_test::EnterLocations(controller, {{"hall", R"(<object>
          <object name="door"><graphics name="handle" enabled="false"/></object>
          <object name="lamp" visible="false"/>
        </object>)"}});
    // Both trees have a "door" and a "handle" with different settings, so each answer tells which
    // tree was searched. The sender's door is hidden and has no graphic of its own, so
    // "door#handle" falls through to the location's door, whose handle is visible but disabled.
    std::unique_ptr<cObject> sender(LoadObjectFromText(R"(<root><object name="me">
          <graphics name="handle" visible="false"/>
          <object name="door" visible="false"/>
        </object></root>)"));
    ASSERT_NE(sender, nullptr);
    struct Case {
        const char* condition;
        bool expected;
    } cases[] = {
        {"door.visible", false},        // resolved from the sender
        {"door#handle.visible", true},  // resolved from the location's root
        {"door#handle.enabled", false},
        {"#handle.visible", false},  // the sender's own graphic
        {"door#missing.visible", false},
        {"ghost.visible", false},
        {"ghost#handle.visible", false},  // not found: the sender is the base, and has "handle" hidden
        {"me.enabled", true},
        {"#.visible", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.condition, sender.get()), c.expected) << c.condition;

    // Without a sender, the top object (here the location's root) is the base.
    EXPECT_TRUE(Eval("door.visible"));
    EXPECT_FALSE(Eval("lamp.visible"));
    // Visible and enabled are separate: the lamp is hidden and still counts as enabled.
    EXPECT_TRUE(Eval("lamp.enabled"));

    // "$input" asks whether input is allowed, whatever the suffix and the base.
    EXPECT_TRUE(Eval("$input.enabled"));
    EXPECT_TRUE(Eval("$input.visible"));
    controller.AllowInput(false, true, 0.0f);
    EXPECT_FALSE(Eval("$input.enabled"));
}

// No location was entered and no sender is given, so there is nothing to search; the terms must
// answer false instead of failing.
TEST_F(ConditionTest, ObjectTermsWithoutAnyBaseAreFalse) {
    EXPECT_FALSE(Eval("door.visible"));
    EXPECT_FALSE(Eval("door.enabled"));
    EXPECT_FALSE(Eval("door#handle.visible"));
}

TEST_F(ConditionTest, InventoryItems) {
    controller.wholeItems = {"key"};
    EXPECT_TRUE(Eval("inv.key"));
    EXPECT_TRUE(Eval("inventory.key"));
    EXPECT_FALSE(Eval("inv.map"));  // held only in part, or not at all
    // The "not" covers the map alone, so this reads as true and true.
    EXPECT_TRUE(Eval("not inv.map and inv.key"));
}

TEST_F(ConditionTest, DeepNestingStaysBounded) {
    // Has to be undone at the end of the test. The checks between are EXPECTs, which carry on
    // after a failure; a failing ASSERT would return with the output still silenced.
    PG50::pfDebugSetQuiet(true);
    const std::string deep = std::string(100000, '(') + "a" + std::string(100000, ')');
    Flags({{"a", true}});
    // The flag "a" is raised, so the false answer shows that the innermost name was never reached
    // as such.
    EXPECT_FALSE(Eval(deep));  // beyond the nesting limit the rest reads as one flag name
    std::string groups;
    // Many groups side by side stay one level deep, so they do not run into the nesting limit.
    for (int i = 0; i < 20000; ++i) groups += i ? " or (a)" : "(a)";
    EXPECT_TRUE(Eval(groups));
    EXPECT_TRUE(Eval(std::string(20, '(') + "a" + std::string(20, ')')));
    PG50::pfDebugSetQuiet(false);
}

// Judges the spelling and not the range: "99999999999" does not fit 32 bits and still passes. A
// sign needs a digit after it, which is why "score > +" keeps "+" as text.
TEST(IsIntegerText, NeedsAWholeBaseTenNumber) {
    for (const char* yes : {"0", "-5", "+5", "007", "99999999999"}) EXPECT_TRUE(IsIntegerText(yes)) << yes;
    for (const char* no : {"", "+", "-", "5a", " 5", "x", "1.5", "0x10", "+-5"}) {
        EXPECT_FALSE(IsIntegerText(no)) << no;
    }
}

// Blocks: each branch sets a flag named after it, so the flags show which ran.
class BlockTest : public ConditionTest {
protected:
    std::unique_ptr<cConditionalBlock> Load(const std::string& xml) {
        cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
        // An EXPECT because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(doc.IsLoaded()) << xml;
        auto block = std::make_unique<cConditionalBlock>();
        block->Load(&doc, doc.GetDocument()->RootElement());
        return block;
    }
    // Takes the first text of each action, which for SetFlag is the flag's name, so it suits lists
    // of SetFlag actions.
    static std::vector<std::string> Names(const std::vector<cActionRecord*>& actions) {
        std::vector<std::string> names;
        for (const cActionRecord* a : actions) names.push_back(a->texts[0]);
        return names;
    }
    // The branch flags that are set, in the order given, each lowered again.
    std::vector<std::string> Ran(std::initializer_list<const char*> branches) {
        std::vector<std::string> ran;
        for (const char* branch : branches) {
            if (controller.GetFlag(branch)) ran.push_back(branch);
            // Lowering the flag lets the next call report only what ran since this one.
            controller.SetFlag(branch, false);
        }
        return ran;
    }
};

TEST_F(BlockTest, ChoosesTheBranch) {
    // The inner elif's condition always holds, so it would win whenever "c1" is false if it were
    // considered. With only "c2" raised, "elif2" runs instead.
    const char* chain = R"(<if condition="c0">
          <action type="SetFlag" flag="if"/>
          <if condition="n"><action type="SetFlag" flag="nested"/></if>
          <elif condition="c1"><action type="SetFlag" flag="elif1"/>
            <elif condition="always"><action type="SetFlag" flag="inner-elif"/></elif></elif>
          <elif condition="c2"><action type="SetFlag" flag="elif2"/><else><action type="SetFlag" flag="else2"/></else></elif>
          <elif condition="c3"><action type="SetFlag" flag="elif3"/><if condition="always"><action type="SetFlag" flag="nested3"/></if></elif>
          <else><action type="SetFlag" flag="else"/></else>
          <else><action type="SetFlag" flag="second-else"/></else>
        </if>)";
    const auto branches = {"if", "nested", "elif1", "inner-elif", "elif2", "else2", "elif3", "nested3", "else",
                           "second-else"};
    // With only "c3" raised, running stops at the false "c2" elif and takes its else, while
    // collecting moves on to "c3" and includes its nested block. With nothing raised, collecting
    // reaches the outer else and takes the first of the two.
    struct Case {
        std::vector<const char*> flags;
        std::vector<std::string> run;
        std::vector<std::string> collected;
    } cases[] = {
        {{"c0", "n"}, {"if", "nested"}, {"if", "nested"}},
        {{"c0"}, {"if"}, {"if"}},
        {{"c1"}, {"elif1"}, {"elif1"}},  // the elif's own elifs are ignored
        {{"c2"}, {"elif2"}, {"elif2"}},
        // A false elif with an else ends the chain when run; collecting tries the next elif.
        {{"c3"}, {"else2"}, {"elif3", "nested3"}},
        {{}, {"else2"}, {"else"}},
    };
    auto block = Load(chain);
    for (const Case& c : cases) {
        // Flags outlive a pass of the loop, so the previous case's conditions are lowered first.
        for (const char* f : {"c0", "c1", "c2", "c3", "n"}) controller.SetFlag(f, false);
        controller.SetFlag("always", true);
        for (const char* f : c.flags) controller.SetFlag(f, true);
        EXPECT_TRUE(block->Run(nullptr, 6));
        EXPECT_EQ(Ran(branches), c.run) << (c.flags.empty() ? "" : c.flags[0]);
        EXPECT_EQ(Names(block->CollectActions(nullptr)), c.collected) << (c.flags.empty() ? "" : c.flags[0]);
        EXPECT_TRUE(Ran(branches).empty()) << "collecting runs nothing";
    }
}

// A missing condition leaves no terms, which evaluates to false, so the else is chosen. A block
// nested inside that else is not run or collected.
TEST_F(BlockTest, WithoutConditionRunsTheElse) {
    auto block = Load(R"(<if><action type="SetFlag" flag="then"/><else><action type="SetFlag" flag="else"/>
                           <if><action type="SetFlag" flag="ignored"/></if></else></if>)");
    EXPECT_TRUE(block->Run(nullptr, 0));
    EXPECT_EQ(Ran({"then", "else", "ignored"}), (std::vector<std::string>{"else"}));
    EXPECT_EQ(Names(block->CollectActions(nullptr)), (std::vector<std::string>{"else"}));
}

TEST_F(BlockTest, FalseAnswerStopsTheNestedBlocks) {
    Flags({{"go", true}});
    auto block = Load(R"(<if condition="go"><action type="SetFlag" flag="a"/>
                           <if condition="go"><action type="Break"/></if>
                           <if condition="go"><action type="SetFlag" flag="late"/></if></if>)");
    // The block's own action runs first and raises "a". The first nested block then answers false
    // through its Break, which keeps the second from running and becomes the outer answer.
    EXPECT_FALSE(block->Run(nullptr, 0));
    EXPECT_EQ(Ran({"a", "late"}), (std::vector<std::string>{"a"}));
    auto breaks = Load(
        R"(<if condition="go"><action type="Break"/><if condition="go"><action type="SetFlag" flag="b"/></if></if>)");
    // Here the Break is among the block's own actions, so the nested block is not even started.
    EXPECT_FALSE(breaks->Run(nullptr, 0));
    EXPECT_TRUE(Ran({"b"}).empty());
}

}  // namespace
