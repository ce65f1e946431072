/*
 * Checks the mapping between event names and numbers, the loading of event elements into an
 * object's slots, and the running of the loaded handlers. A handler is read from XML and attached
 * to the slot of its kind, where elements of the same kind are joined, and then runs its actions
 * before its blocks. Actions raise flags in the controller and conditions read them there, so the
 * tests that run handlers create a controller first and judge by its flags.
 */
#include "script/event.h"

#include <gtest/gtest.h>

#include "core/xml_document.h"
#include "engine/game/controller_fixture.h"

namespace {

using hoe_test::cTestController;
using PG50::TiXmlElement;

// Loads every `event` child of the document's root into one object's slots.
void LoadSlots(const std::string& xml, cEventSlots& slots) {
    cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
    // A failure returns from this helper only; the calling test goes on with empty slots.
    ASSERT_TRUE(doc.IsLoaded()) << xml;
    for (const TiXmlElement* e = doc.GetDocument()->RootElement()->FirstChildElement("event"); e;
         e = e->NextSiblingElement("event")) {
        AttachEventHandler(slots, LoadEventHandler(&doc, e));
    }
}

TEST(EventNames, NumberTheTableExactly) {
    // The literal numbers pin places in the table. The round trip further down would not notice
    // names that moved together with their numbers.
    EXPECT_EQ(FindEventByName("OnStart"), 0);
    EXPECT_EQ(FindEventByName("OnShow"), EventKind::OnShow);
    EXPECT_EQ(FindEventByName("OnMessage"), 22);
    EXPECT_EQ(FindEventByName("OnCheat"), 42);
    // The match is exact: neither letter case nor surrounding blanks are forgiven.
    for (const char* name : {"onshow", " OnShow", "OnShow ", "", "OnNothing"}) {
        EXPECT_EQ(FindEventByName(name), EventKind::None) << '"' << name << '"';
    }
    // Also shows that the names are distinct, since two kinds sharing one name could not both get
    // their own number back.
    for (int32_t kind = 0; kind < kEventCount; ++kind) EXPECT_EQ(FindEventByName(GetEventName(kind)), kind);
    // An unknown kind gives an empty string and not a null pointer, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(GetEventName(EventKind::None), "");
    EXPECT_STREQ(GetEventName(-1), "");
}

TEST(EventHandler, UnrecognisedOrMissingTypeDropsTheWholeElement) {
    for (const char* xml : {R"(<o><event type="onshow"><action type="SetFlag" flag="x"/></event></o>)",
                            R"(<o><event type=" OnShow"><action type="SetFlag" flag="x"/></event></o>)",
                            R"(<o><event><action type="SetFlag" flag="x"/></event></o>)"}) {
        cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
        const TiXmlElement* e = doc.GetDocument()->RootElement()->FirstChildElement("event");
        cEvent handler;
        EXPECT_FALSE(handler.Load(&doc, e)) << xml;
        EXPECT_EQ(handler.GetKind(), EventKind::None);
        EXPECT_TRUE(handler.GetActions().Empty()) << "children of a dropped handler are not read";

        // The same elements again by way of the slots: a dropped handler must not occupy any of
        // them.
        cEventSlots slots;
        LoadSlots(xml, slots);
        for (const auto& slot : slots) EXPECT_EQ(slot, nullptr) << xml;
    }
}

TEST(EventHandler, ElementsOfOneTypeRunAsOneHandler) {
    cTestController controller;
    cEventSlots slots;
    // Each block tests what must have run before it: every element's actions
    // first, then the blocks in document order.
    LoadSlots(R"(<object>
        <event type="OnShow">
          <action type="SetFlag" flag="A1"/>
          <if condition="A1 and A2 and not B2"><action type="SetFlag" flag="B1"/></if>
        </event>
        <event type="OnHide"><action type="SetFlag" flag="H"/></event>
        <event type="OnShow">
          <if condition="B1"><action type="SetFlag" flag="B2"/></if>
          <action type="SetFlag" flag="A2"/>
        </event>
      </object>)",
              slots);
    ASSERT_NE(slots[EventKind::OnShow], nullptr);
    ASSERT_NE(slots[EventKind::OnHide], nullptr);
    EXPECT_EQ(slots[EventKind::OnShow]->GetActions().Size(), 2u);
    EXPECT_EQ(slots[EventKind::OnShow]->GetBlocks().size(), 2u);

    // "A1" and "A2" go up first, so the first block finds its condition met and raises "B1", which
    // the second block needs to raise "B2". Run element by element, the first block would miss
    // "A2"; in reverse order, the second would miss "B1".
    EXPECT_TRUE(slots[EventKind::OnShow]->Run(nullptr));
    for (const char* flag : {"A1", "A2", "B1", "B2"}) EXPECT_TRUE(controller.GetFlag(flag)) << flag;
    EXPECT_FALSE(controller.GetFlag("H"));
}

TEST(EventHandler, RunStopsWhereTheExecutorSaysSo) {
    struct Case {
        const char* xml;
        bool answer;
        // The flags expected to be up, in the order in which the loop below asks for them.
        std::vector<std::string> set;
    } cases[] = {
        // A known type without children runs nothing and answers true.
        {R"(<o><event type="OnStart"/></o>)", true, {}},
        // An action without "type" stays in the list as kind 102 and ends the run there.
        {R"(<o><event type="OnStart"><action type="SetFlag" flag="a"/><action object="x"/><action type="SetFlag" flag="b"/>
              <if condition="yes"><action type="SetFlag" flag="c"/></if></event></o>)",
         false,
         {"a"}},
        // A leading Break skips the blocks.
        {R"(<o><event type="OnStart"><action type="Break" object="me"/>
              <if condition="yes"><action type="SetFlag" flag="c"/></if></event></o>)",
         false,
         {}},
        // The first block that answers false ends the handler.
        {R"(<o><event type="OnStart"><if condition="yes"><action type="Break"/></if>
              <if condition="yes"><action type="SetFlag" flag="late"/></if></event></o>)",
         false,
         {}},
        // "else" and "elif" directly under the event are ignored.
        {R"(<o><event type="OnStart"><else><action type="SetFlag" flag="e"/></else>
              <elif condition="yes"><action type="SetFlag" flag="f"/></elif></event></o>)",
         true,
         {}},
    };
    for (const Case& c : cases) {
        // A new controller for each case keeps flags from one case out of the next.
        cTestController controller;
        // Makes the blocks' conditions true, so a flag that stays down means its block was not
        // run, not that its condition failed.
        controller.SetFlag("yes", true);
        cEventSlots slots;
        LoadSlots(c.xml, slots);
        ASSERT_NE(slots[EventKind::OnStart], nullptr) << c.xml;
        EXPECT_EQ(slots[EventKind::OnStart]->Run(nullptr), c.answer) << c.xml;
        std::vector<std::string> set;
        for (const char* flag : {"a", "b", "c", "late", "e", "f"}) {
            if (controller.GetFlag(flag)) set.push_back(flag);
        }
        EXPECT_EQ(set, c.set) << c.xml;
    }
}

TEST(EventHandler, UntypedActionIsKeptAsNoAction) {
    cXmlDocument doc(cXmlDocument::FromMemory{}, R"(<event type="OnMouseClick"><action object="door"/></event>)");
    cEvent handler;
    ASSERT_TRUE(handler.Load(&doc, doc.GetDocument()->RootElement()));
    EXPECT_EQ(handler.GetKind(), EventKind::OnMouseClick);
    // The action has to keep its place in the list, because a run ends when it gets there.
    ASSERT_EQ(handler.GetActions().Size(), 1u);
    EXPECT_EQ(handler.GetActions()[0]->kind, ActionKind::None);
    // Without a type the other attributes are not taken over either, so "door" is not stored.
    EXPECT_EQ(handler.GetActions()[0]->object, "");
}

}  // namespace
