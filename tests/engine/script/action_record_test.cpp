/*
 * Checks how an action element in XML becomes a cActionRecord. The type attribute selects a row in
 * the table of kinds, and that row says which attributes go into which text, int, float or flag
 * slot and what a missing one defaults to. Some kinds add steps of their own, such as splitting an
 * expression, computing a duration or preloading a file. Parsing also draws on shared state,
 * namely the current controller, the string table and the user data in scope, so tests set these
 * up before they parse.
 */
#include "script/action_record.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <set>

#include "core/xml_document.h"
#include "engine/game/controller_fixture.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/controller_library.h"

namespace {

using hoe_test::cTestController;

// The document is destroyed on return, so the record must hold its own copies of the texts. The
// kind is preset, so an element without a type reads as None whether or not ParseAction writes the
// field.
cActionRecord Parse(const std::string& xml) {
    cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
    EXPECT_TRUE(doc.IsLoaded()) << xml;
    cActionRecord record;
    record.kind = ActionKind::None;
    ParseAction(doc.GetDocument()->RootElement(), record);
    return record;
}

// The slot lookup works at compile time, so code can name an attribute instead of a bare index,
// and a changed table breaks the build here. Indexes count separately for each slot type, and -1
// means that the kind has no such attribute.
constexpr int kShowObjectValue = ActionParamSlot(ActionKind::ShowObject, "value");
static_assert(kShowObjectValue == 0);
static_assert(ActionParamSlot(ActionKind::AddToHOPanel, "drop_src") == 4);
static_assert(ActionParamSlot(ActionKind::SetShadowParams, "a") == 5);
static_assert(ActionParamSlot(ActionKind::Break, "value") == -1);

TEST(ActionKinds, TableNamesEveryKindOnce) {
    std::set<std::string> names;
    // Going from number to name and back must give the same number, and a name used twice fails at
    // the insert.
    for (int32_t kind = 0; kind < kActionKindCount; ++kind) {
        const char* type = GetActionTypeName(kind);
        EXPECT_TRUE(names.insert(type).second) << type;
        EXPECT_EQ(FindActionKind(type), kind) << type;
        const stActionKindInfo& info = kActionKinds[size_t(kind)];
        for (int i = 0; i < info.paramCount; ++i) {
            // An index at or beyond the limit of its slot type would make the parser write outside
            // the record's array.
            const stActionParam& p = info.params[size_t(i)];
            const int limit = p.slot == eActionSlot::Text    ? cActionRecord::kTextSlots
                              : p.slot == eActionSlot::Int   ? cActionRecord::kIntSlots
                              : p.slot == eActionSlot::Float ? cActionRecord::kFloatSlots
                                                             : cActionRecord::kBoolSlots;
            EXPECT_LT(p.index, limit) << type << " " << p.attribute;
        }
    }
    EXPECT_EQ(names.size(), 102u);
    EXPECT_EQ(FindActionKind("ShowObject"), 0);
    // Fixed numbers at the start, inside and at the end of the table catch a row that was
    // inserted, removed or moved.
    EXPECT_EQ(FindActionKind("SetVar"), 71);
    EXPECT_EQ(FindActionKind("CompleteSurvey"), 101);
    EXPECT_EQ(FindActionKind("showobject"), ActionKind::None);
    EXPECT_STREQ(GetActionTypeName(ActionKind::None), "");
}

TEST(ParseAction, TypeObjectAndDeffered) {
    // No type: kind 102, and not even "object" is read.
    cActionRecord none = Parse(R"(<action object="door" deffered="false"/>)");
    EXPECT_EQ(none.kind, ActionKind::None);
    EXPECT_EQ(none.object, "");

    // A type in another case calls the callback of that name.
    cActionRecord call =
        Parse(R"(<action type="showobject" object="door" arguments="1 2" state="play" function="f"/>)");
    // Matching is case-sensitive, so "showobject" is no known kind and is kept as a callback name
    // in the first text. The arguments and the state follow it; the "function" attribute is not
    // read.
    EXPECT_EQ(call.kind, ActionKind::CallFunction);
    EXPECT_EQ(call.texts[0], "showobject");
    EXPECT_EQ(call.texts[1], "1 2");
    EXPECT_EQ(call.texts[2], "play");
    EXPECT_EQ(call.object, "door");

    // The switch is on unless its value is exactly "false" or "0", so "False" leaves it on. The
    // attribute is looked up under the spelling "deffered", and the usual spelling has no effect.
    struct Case {
        const char* attribute;
        bool expected;
    } deffered[] = {{"", true},
                    {R"(deffered="false")", false},
                    {R"(deffered="0")", false},
                    {R"(deffered="1")", true},
                    {R"(deffered="False")", true},
                    {R"(deferred="false")", true}};
    for (const Case& c : deffered) {
        const cActionRecord r = Parse(std::string(R"(<action type="MoveObjectOnTop" )") + c.attribute + "/>");
        EXPECT_EQ(r.deffered, c.expected) << c.attribute;
    }
}

TEST(ParseAction, TextLimitAndUnknownTypeCut) {
    const std::string text510(510, 'x');
    const std::string text511(511, 'x');
    // The limit is 510 bytes. One byte more and the value is dropped whole, not shortened, and the
    // same goes for the object.
    EXPECT_EQ(Parse(R"(<action type="SetFlag" flag=")" + text510 + R"("/>)").texts[0], text510);
    EXPECT_EQ(Parse(R"(<action type="SetFlag" flag=")" + text511 + R"("/>)").texts[0], "");
    EXPECT_EQ(Parse(R"(<action type="SetFlag" object=")" + text511 + R"("/>)").object, "");

    const std::string longType(700, 'F');
    // An unknown type follows another rule: it is cut to its first 511 characters and not dropped.
    const cActionRecord call = Parse(R"(<action type=")" + longType + R"("/>)");
    EXPECT_EQ(call.kind, ActionKind::CallFunction);
    EXPECT_EQ(call.texts[0], std::string(511, 'F'));
}

TEST(ParseAction, TextsPassThroughUserData) {
    // The table applies while this scope object lives, so it has to exist before Parse runs. The
    // key is replaced inside a longer text as well, which turns "@_2" into "hall_2".
    cXmlUserDataScope scope(XmlUserDataTable{{"@", "hall"}});
    const cActionRecord r = Parse(R"(<action type="GotoLocation" location="@_2" object="@"/>)");
    EXPECT_EQ(r.texts[0], "hall_2");
    EXPECT_EQ(r.object, "hall");
}

TEST(ParseAction, TableDefaultsAndConversions) {
    const cActionRecord timer = Parse(R"(<action type="StartTimer"/>)");
    EXPECT_FLOAT_EQ(timer.floats[0], 1.0f);
    EXPECT_EQ(timer.floats[1], FLT_MAX);
    EXPECT_FLOAT_EQ(timer.floats[2], 0.0f);

    // Slots without an attribute take the defaults of their table row; only the item and the
    // malformed switch are given here.
    const cActionRecord item = Parse(R"(<action type="AddToInventory" item="key" show_name="maybe"/>)");
    EXPECT_EQ(item.texts[0], "key");
    EXPECT_EQ(item.ints[0], 1);
    EXPECT_TRUE(item.flags[0]);
    EXPECT_FALSE(item.flags[1]) << "a malformed switch keeps its default";
    EXPECT_TRUE(item.flags[2]);

    EXPECT_EQ(Parse(R"(<action type="SetMusicVolume"/>)").ints[0], -1);
    EXPECT_EQ(Parse(R"(<action type="SetHintPriority" hint_priority="7"/>)").ints[0], 7);
    EXPECT_TRUE(Parse(R"(<action type="SendMessage"/>)").flags[0]) << "SendMessage is recursive by default";

    // SetShadowParams divides by 255: a missing "a" gives 1/255.
    const cActionRecord shadow = Parse(R"(<action type="SetShadowParams" r="51" x="3"/>)");
    EXPECT_FLOAT_EQ(shadow.floats[0], 3.0f);
    // 51 / 255 is 0.2. The default of "a" is 1 before the division, so it comes out as 1/255 and
    // not as full opacity.
    EXPECT_FLOAT_EQ(shadow.floats[2], 0.2f);
    EXPECT_FLOAT_EQ(shadow.floats[5], 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(Parse(R"(<action type="SetShadowParams" a="255"/>)").floats[5], 1.0f);
    // SetColor multiplies by 1/255: the defaults come out as (nearly) 1.
    const cActionRecord color = Parse(R"(<action type="SetColor" g="0"/>)");
    EXPECT_FLOAT_EQ(color.floats[0], 1.0f);
    EXPECT_FLOAT_EQ(color.floats[1], 0.0f);

    // These attributes turn a word into a number, and the match is case-sensitive: "Left" gives 0,
    // just like an empty or missing attribute.
    struct Word {
        const char* attribute;
        int32_t expected;
    };
    for (const Word& w :
         {Word{R"(scroll="left")", ScrollDirection::Left}, Word{R"(scroll="right")", 2}, Word{R"(scroll="up")", 3},
          Word{R"(scroll="down")", 4}, Word{R"(scroll="Left")", 0}, Word{R"(scroll="")", 0}, Word{"", 0}}) {
        EXPECT_EQ(Parse(std::string(R"(<action type="GotoLocation" )") + w.attribute + "/>").ints[0], w.expected)
            << w.attribute;
    }
    for (const Word& w : {Word{R"(prop_type="pivot")", TransformProperty::Pivot}, Word{R"(prop_type="opacity")", 4},
                          Word{R"(prop_type="Scale")", 5}, Word{"", TransformProperty::None}}) {
        EXPECT_EQ(Parse(std::string(R"(<action type="SetTransform" )") + w.attribute + "/>").ints[0], w.expected)
            << w.attribute;
    }
}

TEST(ParseAction, ControllerDefaultsAtParseTime) {
    // No controller: its initial values.
    EXPECT_FLOAT_EQ(Parse(R"(<action type="ShowObject"/>)").floats[0], 0.0f);
    const cActionRecord go = Parse(R"(<action type="GotoLocation" location="hall"/>)");
    EXPECT_FLOAT_EQ(go.floats[0], 0.3f);
    EXPECT_FLOAT_EQ(go.floats[1], 0.3f);

    // Parse is not given this controller, so constructing it must be enough for the parser to find
    // it. The defaults are copied into the record while parsing, which is why the setters come
    // first.
    cTestController controller;
    controller.SetDefaultFadeTime(1.5f);
    controller.SetDefaultLocationFadeTime(2.0f);
    controller.SetDefaultLocationAppearTime(3.0f);
    EXPECT_FLOAT_EQ(Parse(R"(<action type="ShowObject"/>)").floats[0], 1.5f);
    // An attribute that is present wins over the controller's default.
    EXPECT_FLOAT_EQ(Parse(R"(<action type="ShowObject" fade_time="0.25"/>)").floats[0], 0.25f);
    const cActionRecord go2 = Parse(R"(<action type="GotoLocation"/>)");
    EXPECT_FLOAT_EQ(go2.floats[0], 2.0f);
    EXPECT_FLOAT_EQ(go2.floats[1], 3.0f);
    EXPECT_FLOAT_EQ(Parse(R"(<action type="ShowGraphics"/>)").floats[0], 0.0f) << "ShowGraphics has its own default";
}

TEST(ParseAction, SetVarExpression) {
    // An expression needs exactly three parts separated by spaces: variable, operator, operand. "s
    // +=2" has two and "s = 1 2" has four, so both leave the record empty. An unknown operator
    // such as "foo" counts as Set. An operand of digits and signs becomes the constant, anything
    // else the name of another variable. Conversion stops at the first character that does not
    // fit, so "5-3" gives 5 and "+-5" gives 0, and values too large are held at the int32 limits.
    struct Case {
        const char* expr;
        const char* variable;
        int32_t op;
        int32_t constant;
        const char* operand;
    } cases[] = {
        {"s += 2", "s", VarOperation::Add, 2, ""},
        {"s += other", "s", VarOperation::Add, 0, "other"},
        {"s +=2", "", 0, 0, ""},
        {"s += -3", "s", VarOperation::Add, -3, ""},
        {"s foo 1", "s", VarOperation::Set, 1, ""},
        {"  s   %=   4  ", "s", VarOperation::Remainder, 4, ""},
        {"s random 6", "s", VarOperation::Random, 6, ""},
        {"s = +-5", "s", VarOperation::Set, 0, ""},
        {"s = 5-3", "s", VarOperation::Set, 5, ""},
        {"s = 99999999999", "s", VarOperation::Set, 2147483647, ""},
        {"s = -99999999999", "s", VarOperation::Set, -2147483647 - 1, ""},
        {"s = 5x", "s", VarOperation::Set, 0, "5x"},
        {"s = 1 2", "", 0, 0, ""},
        {"", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        // A stray "object" never stands in for the variable name.
        const cActionRecord r = Parse(std::string(R"(<action type="SetVar" object="door" expr=")") + c.expr + R"("/>)");
        EXPECT_EQ(r.kind, ActionKind::SetVar);
        // The variable name travels in the object field, so the "object" attribute must not fill
        // it, even when the expression is rejected.
        EXPECT_EQ(r.object, c.variable) << c.expr;
        EXPECT_EQ(r.ints[0], c.op) << c.expr;
        EXPECT_EQ(r.ints[1], c.constant) << c.expr;
        EXPECT_EQ(r.texts[0], c.operand) << c.expr;
    }
    EXPECT_EQ(Parse(R"(<action type="SetVar" object="door"/>)").object, "");
}

TEST(ParseAction, ShowMessageDurationCountsCharacters) {
    // The parser looks texts up by id to measure them, so the table has to be loaded before the
    // first Parse.
    PG50::TPlatform::GetStringTable()->LoadFromText(
        "<strings><string id='hello' text='Hello'/><string id='ru' "
        "text='\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82'/>"
        "<string id='twenty' text='abcdefghijklmnopqrst'/></strings>");
    // Without a duration the message gets a quarter of a second per character: 5 give 1.25, 20
    // give 5. A negative duration counts as missing, and an unknown id is measured by its
    // five-character placeholder.
    struct Case {
        const char* attributes;
        float duration;
    } cases[] = {
        {R"(text="hello")", 1.25f},
        {R"(text="ru")", 1.5f},  // six code points in twelve bytes
        {R"(text="twenty")", 5.0f},
        {R"(text="missing")", 1.25f},  // "#####"
        {R"(text="hello" duration="-1")", 1.25f},
        {R"(text="hello" duration="3")", 3.0f},
    };
    for (const Case& c : cases) {
        const cActionRecord r = Parse(std::string(R"(<action type="ShowMessage" )") + c.attributes + "/>");
        EXPECT_FLOAT_EQ(r.floats[0], c.duration) << c.attributes;
    }
}

TEST(ParseAction, StartTransformCompletesAndPreloadsItsSource) {
    // The checks below ask what is cached, so files loaded by other tests must be gone first.
    ResetControllerLibraryForTests();
    cTestController controller;
    controller.SetAssetFolder("locations/hall/");
    // A bare file name gets the controller's asset folder in front and is put in lower case. A
    // source that already has a folder, as in the next check, is only put in lower case and keeps
    // its backslash.
    EXPECT_EQ(Parse(R"(<action type="StartTransform" source="Walk.xml" speed="2"/>)").texts[1],
              "locations/hall/walk.xml");
    EXPECT_EQ(Parse(R"(<action type="StartTransform" source="FX\walk.xml"/>)").texts[1], "fx\\walk.xml");
    Parse(R"(<action type="StartTransform" graphics="g"/>)");
    // Parsing alone has filled the cache; no action was run. The action without a source must not
    // add an entry under an empty name.
    EXPECT_TRUE(IsControllerFileCached("locations/hall/walk.xml"));
    EXPECT_TRUE(IsControllerFileCached("fx\\walk.xml"));
    EXPECT_FALSE(IsControllerFileCached(""));
    ResetControllerLibraryForTests();
}

TEST(ParseAction, ObjectFieldKinds) {
    // The object field is not filled from "object" for every kind: here it comes from "state", and
    // for CreateMinigame from "name". A missing source attribute leaves it empty, even if "object"
    // is there.
    const cActionRecord reset = Parse(R"(<action type="ResetGameState" object="door"/>)");
    EXPECT_EQ(reset.object, "") << "no state clears the object field";
    EXPECT_EQ(Parse(R"(<action type="ResetGameState" object="door" state="hog"/>)").object, "hog");
    const cActionRecord mg = Parse(R"(<action type="CreateMinigame" template="t.xml" name="mg1" object="x"/>)");
    EXPECT_EQ(mg.object, "mg1");
    EXPECT_EQ(mg.texts[0], "t.xml");
    const cActionRecord tip = Parse(R"(<action type="SetObjectTooltip" object="sign"/>)");
    EXPECT_EQ(tip.object, "sign");
    // For this kind the object name also ends up in the first text slot.
    EXPECT_EQ(tip.texts[0], "sign");
}

TEST(IsNumber, AcceptsOnlyDigitsAndSigns) {
    // The test looks at single characters, not at the form of the number, so "5-3" and "--" pass,
    // and an empty text passes because nothing in it fails. Spaces, points and letters are
    // refused.
    for (const char* yes : {"", "0", "-3", "+-5", "5-3", "--"}) EXPECT_TRUE(IsNumber(yes)) << yes;
    for (const char* no : {"5x", " 5", "5.0", "x"}) EXPECT_FALSE(IsNumber(no)) << no;
}

}  // namespace
