// Scene objects: the object element, templates and substitution values, index
// placement, the factory table, handlers, searches and name resolution.
#include <gtest/gtest.h>

#include "engine/scene/object_test_util.h"
#include "scene/object_factory.h"

namespace {

using hoe_test::ChildNames;
using hoe_test::Handlers;
using hoe_test::ObjectTest;

// Adds nothing to the base fixture: the tests below get Load, the host double and the temporary
// folder from ObjectTest, and the class only gives them a suite name.
class ObjectLoad : public ObjectTest {};

// --- Index placement ---

TEST_F(ObjectLoad, IndexPlacement) {
    // One row holds the XML between the object tags and the child names expected from the front of
    // the list to its back.
    struct Case {
        const char* children;
        std::vector<std::string> expected;
    };
    // The expected orders are those of appending the children as written and then moving each one
    // with an index to its place, in load order. For a(2), b(0), c, d the list a b c d becomes b c
    // a d when a goes to 2, and b at 0 is already in place. An index is thus a position among all
    // siblings, not among those loaded so far. Negative indexes leave the written order alone.
    const Case cases[] = {
        {"<object name='one'/><object name='two' index='0'/><object name='three'/>", {"two", "one", "three"}},
        {"<object name='one'/><object name='two'/><object name='first' index='1'/><object name='second' index='1'/>",
         {"one", "second", "first", "two"}},
        // Far past the end lands at the end; equal indexes put the last loaded first.
        {"<object name='a' index='99'/><object name='b'/><object name='c' index='2147483647'/>", {"b", "a", "c"}},
        {"<object name='a' index='2'/><object name='b' index='0'/><object name='c'/><object name='d'/>",
         {"b", "c", "a", "d"}},
        {"<object name='a' index='-5'/><object name='b' index='-1'/>", {"a", "b"}},
    };
    for (const Case& c : cases) {
        auto object = Load(std::string("<object>") + c.children + "</object>");
        EXPECT_EQ(ChildNames(*object), c.expected) << c.children;
    }
    // Inversion reverses the finished order and not the order of loading: index 0 first gives two,
    // one, three, which then reads three, one, two. Reversing before the placement would have left
    // two at the front.
    auto inverted = Load(
        "<object children_inversion='true'><object name='one'/><object name='two' index='0'/>"
        "<object name='three'/></object>");
    EXPECT_EQ(ChildNames(*inverted), (std::vector<std::string>{"three", "one", "two"}));

    // Graphics follow the same index rule in a list of their own, so g2 goes before g1 while g3
    // stays last and is only counted.
    auto graphics = Load("<object><graphics name='g1'/><graphics name='g2' index='0'/><graphics name='g3'/></object>");
    ASSERT_EQ(graphics->GetGraphics().size(), 3u);
    EXPECT_EQ(graphics->GetGraphicsAt(0)->GetName(), "g2");
    EXPECT_EQ(graphics->GetGraphicsAt(1)->GetName(), "g1");
}

// --- Substitution values and templates ---

TEST_F(ObjectLoad, UserDataSubstitutesAndNestedPairsHideOuterOnes) {
    // The user_data attribute gives the value for "@" and also reaches the name of the element
    // that carries it. The cases below it are a nested attribute, a child with no values of its
    // own, and a child with explicit f/val pairs.
    auto object = Load(
        "<object user_data='door' name='@_obj'>"
        "  <graphics source='@.png'/>"
        "  <object name='inner' user_data='key'><graphics source='@.png'/></object>"
        "  <object name='plain'><graphics source='@.png'/></object>"
        "  <object name='pairs'><user_data f='$WHAT' val='lamp'/><user_data f='$EXT' val='.jpg'/>"
        "    <graphics source='$WHAT$EXT'/><graphics source='@.png'/></object>"
        "</object>");
    // "@_obj" becomes "door_obj", so the table has to be filled before the element's own
    // attributes are read.
    EXPECT_EQ(object->GetName(), "door_obj");
    EXPECT_EQ(object->GetGraphicsAt(0)->GetSource(), "door.png");
    // The nested attribute replaces "door" by "key" for its own subtree only. The next child,
    // loaded after it, reads "door" again, so the outer value has to come back when the nested
    // element ends.
    EXPECT_EQ(object->FindChild("inner", false)->GetGraphicsAt(0)->GetSource(), "key.png");
    EXPECT_EQ(object->FindChild("plain", false)->GetGraphicsAt(0)->GetSource(), "door.png");
    // Both pairs are applied to one string: $WHAT$EXT turns into "lamp" followed by ".jpg".
    const cObject* pairs = object->FindChild("pairs", false);
    EXPECT_EQ(pairs->GetGraphicsAt(0)->GetSource(), "lamp.jpg");
    // Its own pairs replace the outer table: "@" is no longer known there.
    EXPECT_EQ(pairs->GetGraphicsAt(1)->GetSource(), "@.png");
    // The table is restored after the element.
    EXPECT_TRUE(XmlGetUserDataTable().empty());
}

TEST_F(ObjectLoad, TemplateReadsFirstFromItsOwnFolderAndTheElementWins) {
    // The template sets a name and a hint priority that the element also sets, and a visibility
    // and a cursor that it does not. That separates what is overridden from what is kept.
    dir.Write("kit/door.xml",
              "<root><object name='from_template' visible='false' cursor='hand' hint_priority='7'>"
              "  <graphics name='picture' source='door.png'/>"
              "  <object name='template_child'/>"
              "  <event type='OnMouseClick'><action type='SetFlag' flag='template'/></event>"
              "</object></root>");
    // Without a name and a hint_priority of its own the element would end up with the template's
    // "from_template" and 7.
    auto object = Load(
        "<object template='kit/door.xml' name='mine' hint_priority='3'>"
        "  <object name='own_child'/>"
        "  <event type='OnMouseClick'><action type='SetFlag' flag='own'/></event>"
        "</object>");
    EXPECT_EQ(object->GetName(), "mine");
    EXPECT_EQ(object->GetHintPriority(), 3);
    EXPECT_FALSE(object->IsVisible());  // the template's, never overridden
    EXPECT_EQ(object->GetCursor(), "hand");
    // The source is written as door.png inside kit/door.xml and comes out as kit/door.png: paths
    // in a template count from the template's folder.
    EXPECT_EQ(object->FindGraphics("picture")->GetSource(), "kit/door.png");
    // Template children precede the element's own because the template is read first. Children are
    // joined and not replaced, unlike plain attributes.
    EXPECT_EQ(ChildNames(*object), (std::vector<std::string>{"template_child", "own_child"}));
    EXPECT_EQ(host.assetFolder, "");  // put back
    // The handlers of both sources run on one click, the template's action first. An element can
    // add to a template's handler but does not take its place.
    object->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_EQ(host.executed, (std::vector<std::string>{"SetFlag:template", "SetFlag:own"}));
}

TEST_F(ObjectLoad, TemplatesThatIncludeThemselvesAreRefused) {
    // self.xml names itself directly, while a.xml and b.xml name each other, so a check against
    // only the file being read at the moment would miss the second loop.
    dir.Write("self.xml", "<root><object name='self' template='self.xml'><object name='c'/></object></root>");
    dir.Write("a.xml", "<root><object template='b.xml'><object name='from_a'/></object></root>");
    dir.Write("b.xml", "<root><object template='a.xml'><object name='from_b'/></object></root>");
    PG50::pfDebugCaptureBegin();
    auto self = Load("<object template='self.xml'/>");
    auto cycle = Load("<object template='a.xml'/>");
    // A template that cannot be read costs a message and not the object: the element keeps its own
    // attributes, here the name.
    auto missing = Load("<object template='nowhere.xml' name='kept'/>");
    const std::string text = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    // One "c" shows that the file was applied once and the inner request for it dropped, while the
    // rest of that element was still read.
    EXPECT_EQ(ChildNames(*self), (std::vector<std::string>{"c"}));
    // a.xml asks for b.xml before its own children are read, and b.xml's request for a.xml is
    // refused. So from_b is added first and from_a after it.
    EXPECT_EQ(ChildNames(*cycle), (std::vector<std::string>{"from_b", "from_a"}));
    EXPECT_NE(text.find("template self.xml is already being loaded"), std::string::npos) << text;
    EXPECT_NE(text.find("template a.xml is already being loaded"), std::string::npos) << text;
    EXPECT_NE(text.find("cannot load template nowhere.xml"), std::string::npos) << text;
    EXPECT_EQ(missing->GetName(), "kept");
}

// Objects in the tree, the object included.
size_t CountObjects(const cObject& object) {
    size_t count = 1;
    for (const cObject* child : object.GetChildren()) count += CountObjects(*child);
    return count;
}

TEST_F(ObjectLoad, TemplatesThatGrowWithEveryLevelAreHeld) {
    // The same file under other spellings is the same template: each
    // spelling refused inside itself still let every order of the others in.
    std::string spellings;
    // The spellings differ in "./" parts, doubled slashes, letter case and a folder that is
    // entered and left again. All ten have to be recognized as grow.xml, which is already open
    // when they are met.
    for (const char* name : {"./grow.xml", "././grow.xml", "GROW.xml", "kit/../grow.xml", ".//grow.xml",
                             "./././grow.xml", "Grow.xml", "kit/./../grow.xml", "./GROW.xml", "grow.XML"})
        spellings += std::string("<object template='") + name + "'/>";
    dir.Write("grow.xml", "<root><object name='grow'>" + spellings + "</object></root>");
    // Distinct files, each using the next twice: two to the 17th objects.
    for (int i = 0; i < 17; ++i) {
        // Each level holds two uses of the next file, so no file includes itself and the check for
        // loops has nothing to refuse. Only a limit on the total can stop this tree.
        const std::string next = "<object template='level" + std::to_string(i + 1) + ".xml'/>";
        dir.Write("level" + std::to_string(i) + ".xml", "<root><object>" + next + next + "</object></root>");
    }
    // Ends the chain with a single object. Unlimited, levels 0 to 17 would make 1 + 2 + 4 and so
    // on up to 131072 leaves, 262143 objects together.
    dir.Write("level17.xml", "<root><object name='leaf'/></root>");

    PG50::pfDebugCaptureBegin();
    auto aliases = Load("<object template='grow.xml'/>");
    // The capture keeps running through the three loads and its text accumulates. Each copy taken
    // therefore holds the messages of all the loads before it as well.
    const std::string aliasText = PG50::pfDebugCaptureText();
    auto tree = Load("<object template='level0.xml'/>");
    const std::string treeText = PG50::pfDebugCaptureText();
    // A load of its own starts again from nothing.
    auto again = Load("<object template='level14.xml'/>");
    const std::string againText = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();

    // The loaded object and its ten children. Each child stays as a bare object although its
    // template was refused.
    EXPECT_EQ(CountObjects(*aliases), 11u);
    EXPECT_NE(aliasText.find("template ./grow.xml is already being loaded"), std::string::npos) << aliasText;
    // The refusals come from the check for loops alone; with the spellings told apart, the limit
    // on objects would have been what ended the load.
    EXPECT_EQ(aliasText.find("in one load"), std::string::npos) << aliasText;
    // The 50000 objects the templates may make, and one more for the element that started the
    // load.
    EXPECT_EQ(CountObjects(*tree), 50001u);
    EXPECT_NE(treeText.find("templates make more than 50000 objects in one load"), std::string::npos);
    // level14 to level17 give 1 + 2 + 4 + 8 objects. The count would fall short if the total used
    // up by the previous load were still in force.
    EXPECT_EQ(CountObjects(*again), 15u);
    // Equal lengths mean that the third load added no message to the accumulated text. The part
    // after treeText is what gets printed if it did.
    EXPECT_EQ(againText.size(), treeText.size()) << againText.substr(treeText.size());
}

// --- Attributes, settings and the area ---

TEST_F(ObjectLoad, AttributesSettingsAndArea) {
    // Most values are given as attributes, and the settings element then repeats some of them with
    // other values. The result shows that settings are applied after the attributes and win where
    // they hold a usable value.
    auto object = Load(
        "<object name='o' visible='false' enabled='false' modal='true' pickable='true' tool='true'"
        " pickable_group='keys' cursor='hand' hint_priority='5' clip_by_bbox='true' use_render_target='true'"
        " tracking_mouse_by_self='true' saving_enabled='false' gears_sound='false' ignore_in_bbox='true'"
        " hint_scroller_up='u' hint_scroller_right='r'>"
        "  <hint_offset x='3' y='4'/>"
        "  <settings><visible>true</visible><cursor>gears</cursor><hint_priority>9</hint_priority>"
        "    <pickable></pickable><tool>maybe</tool></settings>"
        "  <area x='10' y='20' w='30' h='40' relative='true'/>"
        "</object>");
    EXPECT_TRUE(object->IsVisible());
    // The attribute visible='false' has set the opacity to zero. The later "true" in settings
    // changes the flag alone, so the two can disagree after loading.
    EXPECT_EQ(object->GetOpacity(), 0.0f);  // the settings' visibility leaves the opacity
    EXPECT_FALSE(object->IsEnabled());
    EXPECT_TRUE(object->IsModal());
    EXPECT_TRUE(object->IsPickable());  // an empty element leaves the field
    EXPECT_TRUE(object->IsTool());      // so does a word that is no boolean
    EXPECT_EQ(object->GetPickableGroup(), "keys");
    EXPECT_EQ(object->GetCursor(), "gears");
    EXPECT_EQ(object->GetHintPriority(), 9);
    EXPECT_TRUE(object->IsClipByBounds());
    EXPECT_TRUE(object->UsesRenderTarget());
    EXPECT_TRUE(object->TracksPointer());
    EXPECT_FALSE(object->IsSavingEnabled());
    EXPECT_FALSE(object->HasGearsSound());
    EXPECT_TRUE(object->IsIgnoredInBounds());
    EXPECT_EQ(object->GetHintOffset(), PG50::TVec2(3, 4));
    // Scrollers are read by direction number: 0 is the one set by hint_scroller_up and 3 the one
    // set by hint_scroller_right. A number outside the directions, such as 7, gives an empty
    // string.
    EXPECT_EQ(object->GetHintScroller(0), "u");
    EXPECT_EQ(object->GetHintScroller(3), "r");
    EXPECT_EQ(object->GetHintScroller(7), "");
    // The XML gives a corner and a size, but the rectangle stores two corners: 10 + 30 = 40 and 20
    // + 40 = 60.
    EXPECT_EQ(object->GetArea(), PG50::TRect(10, 20, 40, 60));
    EXPECT_TRUE(object->IsAreaRelative());

    // Huge areas saturate instead of overflowing.
    auto huge = Load("<object><area x='2000000000' y='-2000000000' w='2000000000' h='-2000000000'/></object>");
    // The sums are 4000000000 and -4000000000, both outside 32 bits. The far corner is clamped to
    // the limits, while x and y keep their values.
    EXPECT_EQ(huge->GetArea(), PG50::TRect(2000000000, -2000000000, INT32_MAX, INT32_MIN));
}

TEST_F(ObjectLoad, BoundingRectangles) {
    // With no area and no children there is nothing to enclose, and the answer is the default
    // rectangle.
    auto empty = Load("<object/>");
    EXPECT_EQ(empty->GetBoundingRect(), PG50::TRect());
    // Only hidden things inside: as empty, not inverted.
    auto nothingShown = Load("<object><object name='h' visible='false'><area x='5' y='5' w='5' h='5'/></object></object>");
    EXPECT_EQ(nothingShown->GetBoundingRect(true), PG50::TRect());
    // Only "c" may widen the box. Counting "hidden" would push the far corner out to 505, and
    // counting "skipped" would pull the near one to -50 and 0.
    auto area = Load(
        "<object><area x='10' y='20' w='30' h='40'/>"
        "<object name='c'><area x='100' y='100' w='5' h='5'/></object>"
        "<object name='hidden' visible='false'><area x='500' y='500' w='5' h='5'/></object>"
        "<object name='skipped' ignore_in_bbox='true'><area x='-50' y='0' w='5' h='5'/></object></object>");
    EXPECT_EQ(area->GetBoundingRect(false), PG50::TRect(10, 20, 40, 60));
    // The first rectangle computed stays until the cache is cleared.
    EXPECT_EQ(area->GetBoundingRect(true), PG50::TRect(10, 20, 40, 60));
    // After the clearing, the box spans the object's own near corner 10, 20 and the far corner of
    // "c", 100 + 5 = 105 on both axes.
    area->InvalidateBounds();
    EXPECT_EQ(area->GetBoundingRect(false), PG50::TRect(10, 20, 105, 105));
}

// --- The factory ---

class cStandInButton : public cObject {
public:
    // The class code is what the factory tests compare and what copying uses to choose the kind,
    // so a kind has to set it when it is constructed.
    cStandInButton() { SetClassCode(kClassButton); }
};
class cStandInPager : public cObject {
public:
    // A second kind with another code lets the tests tell the right factory from just any
    // registered one.
    cStandInPager() { SetClassCode(kClassPager); }
};

// Registers two kinds before each test and takes them back afterwards. The test bodies can then
// rely on "button" and "pager" while the other words of the table have no factory.
class ObjectFactory : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // The cast gives the lambda the return type cObject*. The assertion is fatal, so a refused
        // registration skips the test body, which would otherwise fail in confusing ways; TearDown
        // still runs.
        ASSERT_TRUE(RegisterObjectKind("button", [] { return static_cast<cObject*>(new cStandInButton()); }));
        ASSERT_TRUE(RegisterObjectKind("pager", [] { return static_cast<cObject*>(new cStandInPager()); }));
    }
    void TearDown() override {
        // The table is reached through free functions and is not part of the fixture, so the
        // entries are given null again to keep these kinds out of later tests.
        RegisterObjectKind("button", nullptr);
        RegisterObjectKind("pager", nullptr);
        ObjectTest::TearDown();
    }
};

TEST_F(ObjectFactory, RegisteredKindsComeFromTheirWordsAndCodes) {
    // A word the table does not know is refused with false.
    EXPECT_FALSE(RegisterObjectKind("widget", nullptr));
    // The row owns the created object, since the factory functions return a plain pointer that the
    // caller has to delete.
    struct Case {
        std::unique_ptr<cObject> object;
        int32_t code;
    };
    // Words are compared with their case, so "Button" is not "button". Unknown, empty and
    // unregistered words, and codes outside the table such as 18 and -1, fall back to a plain
    // object and not to null.
    Case cases[] = {
        {std::unique_ptr<cObject>(CreateObjectByType("button")), kClassButton},
        {std::unique_ptr<cObject>(CreateObjectByType("pager")), kClassPager},
        {std::unique_ptr<cObject>(CreateObjectByType("Button")), kClassObject},
        {std::unique_ptr<cObject>(CreateObjectByType("slider")), kClassObject},  // not registered
        {std::unique_ptr<cObject>(CreateObjectByType("simple")), kClassObject},
        {std::unique_ptr<cObject>(CreateObjectByType("")), kClassObject},
        {std::unique_ptr<cObject>(CreateObjectByType("panel")), kClassObject},
        {std::unique_ptr<cObject>(CreateObjectByClassCode(1)), kClassButton},
        {std::unique_ptr<cObject>(CreateObjectByClassCode(17)), kClassPager},
        {std::unique_ptr<cObject>(CreateObjectByClassCode(0)), kClassObject},
        {std::unique_ptr<cObject>(CreateObjectByClassCode(18)), kClassObject},
        {std::unique_ptr<cObject>(CreateObjectByClassCode(-1)), kClassObject},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Has to be fatal, because the next line reads through the pointer.
        ASSERT_TRUE(cases[i].object) << i;
        EXPECT_EQ(cases[i].object->GetClassCode(), cases[i].code) << i;
    }
    // The code alone could be set on any object; the cast proves that the registered function made
    // this one.
    EXPECT_TRUE(dynamic_cast<cStandInButton*>(cases[0].object.get()));

    // The same fallback holds while loading: an element with an unknown type still becomes an
    // object and keeps its name.
    auto tree = Load("<object><object type='button' name='b'/><object type='nonsense' name='n'/></object>");
    EXPECT_TRUE(dynamic_cast<cStandInButton*>(tree->FindChild("b", false)));
    EXPECT_EQ(tree->FindChild("n", false)->GetClassCode(), kClassObject);
}

TEST_F(ObjectFactory, ModalCloseButtonIsTheFirstButtonNamedCloseBreadthFirst) {
    // Each other candidate fails for one reason. deep_close comes first in the text but lies a
    // level lower, "close" is no button, and "ok" has no "close" in its name.
    auto modal = Load(
        "<object modal='true'>"
        "  <object name='panel'><object type='button' name='deep_close'/></object>"
        "  <object name='close'/>"
        "  <object type='button' name='ok'/>"
        "  <object type='button' name='btn_close'/>"
        "</object>");
    ASSERT_TRUE(modal->GetCloseButton());
    EXPECT_EQ(modal->GetCloseButton()->GetName(), "btn_close");
    // The object is not modal, so its button is not taken up even though the name fits. The
    // temporary tree lives until the end of this statement, long enough for the pointer to be
    // tested.
    EXPECT_FALSE(Load("<object><object type='button' name='close'/></object>")->GetCloseButton());
}

TEST_F(ObjectFactory, CopyMakesKindsByCodeAndSharesHandlers) {
    auto source = Load(
        "<object name='src' cursor='hand'><area x='1' y='2' w='3' h='4'/><graphics name='g'/>"
        "<object type='button' name='b'/>" +
        Handlers({"OnShow"}) + "</object>");
    // The target is a bare object, so whatever the checks below find in it came through CopyFrom.
    cObject copy;
    copy.CopyFrom(*source);
    EXPECT_EQ(copy.GetName(), "src");
    EXPECT_EQ(copy.GetCursor(), "hand");
    EXPECT_EQ(copy.GetArea(), PG50::TRect(1, 2, 4, 6));
    ASSERT_EQ(copy.GetGraphics().size(), 1u);
    // Graphics are duplicated and bound to the new owner, while the handler further down is the
    // same one in both objects. A change made to that shared handler would show in each of them.
    EXPECT_NE(copy.GetGraphicsAt(0), source->GetGraphicsAt(0));
    EXPECT_EQ(copy.GetGraphicsAt(0)->GetOwner(), &copy);
    EXPECT_TRUE(dynamic_cast<cStandInButton*>(copy.FindChild("b", false)));
    EXPECT_EQ(copy.GetHandler(EventKind::OnShow), source->GetHandler(EventKind::OnShow));
    // Copying an ancestor into its descendant is refused.
    source->FindChild("b", false)->CopyFrom(*source);
    EXPECT_TRUE(source->FindChild("b", false)->GetChildren().empty());
}

// --- Handlers and searches ---

TEST_F(ObjectLoad, HandlersOfOneKindRunAsOneAndUnknownOnesAreDropped) {
    PG50::pfDebugCaptureBegin();
    // The misspelled type stands between two good ones, which shows that dropping it neither stops
    // the loading nor disturbs the order of the actions around it.
    auto object = Load(
        "<object name='o'>"
        "  <event type='OnMouseClick'><action type='SetFlag' flag='first'/></event>"
        "  <event type='OnMouseClik'><action type='SetFlag' flag='typo'/></event>"
        "  <event type='OnMouseClick'><action type='SetFlag' flag='second'/></event>"
        "</object>");
    const std::string text = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(text.find("unknown event \"OnMouseClik\""), std::string::npos) << text;
    object->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_EQ(host.executed, (std::vector<std::string>{"SetFlag:first", "SetFlag:second"}));
    // One call with two actions: the second element was joined to the first handler when it was
    // loaded, and the event does not run two handlers in turn.
    EXPECT_EQ(host.executeCalls, 1);
    // Kinds are also accepted as plain numbers, and one without a handler, negative ones included,
    // gives null.
    EXPECT_FALSE(object->GetHandler(43));
    EXPECT_FALSE(object->GetHandler(-1));
}

TEST_F(ObjectLoad, ClickItemNameAndClickActions) {
    // The item name sits in the else branch of a condition, behind two other actions, so the
    // search has to go into nested branches to find "key".
    auto object = Load(
        "<object><event type='OnMouseClick'><action type='SetFlag' flag='f'/>"
        "<if condition='x'><action type='ShowObject'/><else><action type='AddToInventory' item='key'/></else></if>"
        "</event></object>");
    ASSERT_TRUE(object->GetClickItemName());
    EXPECT_EQ(*object->GetClickItemName(), "key");
    cObject bare;
    // Null and not an empty name tells the caller that no such action exists. It has to be checked
    // before it is dereferenced.
    EXPECT_FALSE(bare.GetClickItemName());
    auto action = std::make_unique<cActionRecord>();
    action->kind = ActionKind::SetFlag;
    action->texts[0] = "made";
    // The object takes over the action, and the pointer is empty afterwards. The object had no
    // click handler before, so adding the action has to provide one.
    bare.AddClickAction(std::move(action));
    bare.FireEvent(EventKind::OnMouseClick, false);
    EXPECT_EQ(host.executed, (std::vector<std::string>{"SetFlag:made"}));
}

TEST_F(ObjectLoad, FindGraphicsByNameAndNumber) {
    // The last graphic carries a name that looks like a number, yet "#2" still reaches it by its
    // position.
    auto object = Load("<object><graphics name='a'/><graphics name='b'/><graphics name='#1'/></object>");
    EXPECT_EQ(object->FindGraphics("#0"), object->GetGraphicsAt(0));
    EXPECT_EQ(object->FindGraphics("#2"), object->GetGraphicsAt(2));
    EXPECT_EQ(object->FindGraphics("b"), object->GetGraphicsAt(1));
    // A number counts only if digits fill everything after the "#": signs, blanks and trailing
    // letters are refused. So are 7, beyond the three graphics, and 99999999999, which does not
    // fit 32 bits.
    for (const char* none : {"#7", "#x", "#", "#-1", "#1x", "# 1", "#99999999999", "c"}) {
        EXPECT_EQ(object->FindGraphics(none), nullptr) << none;
    }
}

TEST_F(ObjectLoad, SearchesAndTreeOperations) {
    auto root = Load(
        "<object name='root'><object name='a'><object name='deep'/></object><object name='b'>"
        "<object name='deep'/></object><object name=''/></object>");
    cObject* a = root->FindChild("a", false);
    // Both branches hold a "deep". The recursive search returns the one below "a", the earlier
    // sibling, and the flag false limits a search to direct children.
    EXPECT_EQ(root->FindChild("deep", true), a->FindChild("deep", false));  // pre-order
    EXPECT_EQ(root->FindChild("deep", false), nullptr);
    // An empty name is compared like any other and finds the child whose name is empty.
    EXPECT_EQ(root->FindChild("", false), root->GetChildAt(2));
    EXPECT_EQ(root->GetChildAt(3), nullptr);
    EXPECT_EQ(root->GetChildAt(-1), nullptr);

    cObject* b = root->FindChild("b", false);
    // The top is the end of the child list and the bottom its front, so moving changes the order
    // and leaves the parent as it is.
    root->MoveChildToTop(a);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"b", "", "a"}));
    root->MoveChildToBottom(a);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a", "b", ""}));
    // Adding an ancestor below its descendant would make a loop: refused.
    a->AddChild(root.get());
    EXPECT_EQ(root->GetParent(), nullptr);
    a->AddChild(b);  // moves it
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_TRUE(b->IsDescendantOf(root.get()));
    // An object does not count as its own descendant, so a caller that wants to include it has to
    // compare separately.
    EXPECT_FALSE(root->IsDescendantOf(root.get()));
    EXPECT_EQ(b->GetRoot(), root.get());
    // The child still belongs to "a" here, the object it is put in front of; the call takes it out
    // of there and then places it in the root's list.
    EXPECT_TRUE(root->InsertChildBefore(b, a));
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"b", "a", ""}));
    EXPECT_FALSE(root->InsertChildBefore(nullptr, a));
    // A child deleted directly leaves its parent's list.
    delete b;
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a", ""}));
}

TEST_F(ObjectLoad, ResolveObject) {
    // The child that is literally named "$parent" is there to show what happens when the special
    // word has no parent to give.
    auto location = Load("<object name='hall'><object name='door'/><object name='$parent'/></object>");
    auto gui = Load("<object name='gui'><object name='button'><object name='label'/></object></object>");
    auto garden = Load("<object name='garden'><object name='gate'/></object>");
    auto dialog = Load("<object name='dialog'><object name='ok'/></object>");
    cObject* door = location->FindChild("door", false);
    cObject* button = gui->FindChild("button", false);
    cObject* label = gui->FindChild("label", true);
    auto carried = Load("<object name='key'/>");
    // The host only borrows these pointers; the trees stay owned by the locals of this test.
    host.guiObjects["menu"] = label;
    host.locationRoots["garden"] = garden.get();

    // The cast picks the overload for C strings, and null gives null, while an empty string means
    // the object itself.
    EXPECT_EQ(button->ResolveObject(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(button->ResolveObject(""), button);
    EXPECT_EQ(button->ResolveObject("button"), button);
    EXPECT_EQ(button->ResolveObject("$parent"), gui.get());
    EXPECT_EQ(button->ResolveObject("label"), label);
    EXPECT_EQ(button->ResolveObject("door"), nullptr);  // no top object, no location
    EXPECT_EQ(button->ResolveObject("$used_object"), nullptr);
    host.cursorObject = carried.get();
    EXPECT_EQ(button->ResolveObject("$used_object"), carried.get());

    // The location on top: searched after the own subtree, before the own root.
    host.location = host.top = location.get();
    EXPECT_EQ(button->ResolveObject("door"), door);
    EXPECT_EQ(button->ResolveObject("hall"), location.get());
    // A root's "$parent" goes on and finds an object of that name.
    EXPECT_EQ(location->ResolveObject("$parent"), location->FindChild("$parent", false));
    // A modal on top hides the location, except for the modal itself.
    host.top = dialog.get();
    EXPECT_EQ(button->ResolveObject("door"), nullptr);
    EXPECT_EQ(button->ResolveObject("ok"), dialog->FindChild("ok", false));
    EXPECT_EQ(dialog->ResolveObject("door"), door);
    // "label" is in none of the trees searched from the door. "menu" is found because the host has
    // that word registered for the same object.
    EXPECT_EQ(door->ResolveObject("label"), nullptr);
    EXPECT_EQ(door->ResolveObject("menu"), label);
    // "location:object", which marks the location changed.
    EXPECT_EQ(door->ResolveObject("garden:gate"), garden->FindChild("gate", false));
    EXPECT_EQ(door->ResolveObject("garden:nothing"), nullptr);
    EXPECT_EQ(door->ResolveObject("cellar:gate"), nullptr);
    // Two entries for three lookups: the location is marked as soon as it is found, even if the
    // object in it is not, and the unknown "cellar" marks nothing.
    EXPECT_EQ(host.changedLocations, (std::vector<std::string>{"garden", "garden"}));
}

TEST_F(ObjectLoad, DuplicateNamesAreReported) {
    // The report prints this folder, so it is set to something recognizable.
    host.assetFolder = "levels/hall/";
    auto root = Load(
        "<object name='hall'><object name='door'/><object name='$panel'><object name='door'/></object>"
        "<object name='box'><object name='door'/><object name=''/><object name=''/></object></object>");
    // Begins after loading, because the check compares the whole text and a message from the load
    // would break it.
    PG50::pfDebugCaptureBegin();
    root->ReportDuplicateNames();
    const std::string text = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    // Three doors and two empty names give a single line: the name is reported once, and empty
    // names do not count as duplicates.
    EXPECT_EQ(text, "There is the duplicated object door in levels/hall/\n");
}

}  // namespace
