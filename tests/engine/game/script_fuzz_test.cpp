// Mutated handler and condition texts must load, run and collect without a
// crash or a sanitizer report. Deterministic: a fixed seed and a fixed number
// of rounds.
#include <gtest/gtest.h>

#include <random>

#include "controller_fixture.h"
#include "core/xml_document.h"
#include "game/handler_queries.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "script/event.h"
#include "support/fuzz_util.h"
#include "support/test_util.h"

namespace {

using hoe_test::cTestController;
using PG50::TiXmlElement;

// Feeds damaged copies of a few handler documents and condition strings to the script loader, the
// condition parser and the runner; surviving them is nearly the whole check. Texts that still
// parse as XML give up their event elements into slots, whose handlers run against a sender object
// and are then lent to that object for the query functions. A second test hands mutated strings
// straight to a condition block. Within a test the controller lives through all rounds, so flags
// and variables set by one round can steer later ones.
const char* kCorpus[] = {
    R"(<object name="door">
  <event type="OnMouseClick">
    <action type="SetVar" expr="score += 2"/>
    <action type="ShowMessage" text="hello" duration="0"/>
    <if condition="a or (b and not c) and score >= limit">
      <action type="SetFlag" flag="x"/>
      <if condition="door#handle.visible"><action type="CallFunction" function="f"/></if>
      <elif condition="inv.key"><action type="SetFlag" flag="y"/><else><action type="Break"/></else></elif>
      <elif condition="$current_location = hall"><action type="PlaySound" sound_id="s"/></elif>
      <else><action type="SetFlag" flag="z" value="false"/></else>
    </if>
  </event>
  <event type="OnShow"><action type="GotoLocation" location="hall" scroll="left"/></event>
  <event type="OnShow"><if condition="((a) or (b)) and $input.enabled"><action type="StartTransform" source="t.xml"/></if></event>
</object>)",
    R"(<object><event type="OnUseItem"><if condition="inv_key"><action type="AddToInventory" item="gem"/></if>
  <if condition="not inv_key or #glow.enabled"><action type="SetShadowParams" r="12"/></if></event></object>)",
    R"(<object><event type="OnTimer"><action type="SetVar" expr="n random 0"/>
  <if condition="$current_state = play and n &lt; 3"><action type="unknown_callback" arguments="1"/></if></event></object>)",
};

// Operators, prefixes and unbalanced tags aim the damage at the grammar of both the XML and the
// condition parser. The last entry is a two-byte UTF-8 sequence, so non-ASCII input turns up too.
const char* kTokens[] = {"(",         ")",         " and ",
                         " or ",      " not ",     "#",
                         ".",         "$BRACKETS", " = ",
                         " >= ",      "inv.",      "visible",
                         "\"",        "'",         "<if condition=\"a\">",
                         "</if>",     "<elif>",    "</elif>",
                         "<else>",    "</else>",   "<action type=\"SetVar\" expr=\"",
                         "<action/>", "<",         ">",
                         "/>",        "&amp;",     "\xC3\xA9"};

std::string Mutate(std::string text, std::mt19937& rng) {
    return hoe_test::MutateText(std::move(text), rng, kTokens, 4, 32);
}

// Loads every `event` element in the tree, as the object loader would.
void LoadEvents(cXmlDocument& doc, const TiXmlElement* element, cEventSlots& slots) {
    // An event is handed over whole and not searched for further events; any other element is
    // descended into. The name of the starting element is not tested, so a root that is itself an
    // event contributes only what lies below it.
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() == "event") {
            AttachEventHandler(slots, LoadEventHandler(&doc, child));
        } else {
            LoadEvents(doc, child, slots);
        }
    }
}

class ScriptFuzz : public ::testing::Test {
protected:
    ScriptFuzz() {
        PG50::pfDebugSetQuiet(true);
        hoe_test::EnterLocations(controller, {{"hall", R"(<object><object name="door">
            <graphics name="handle"/></object></object>)"}});
        // The names match those in the corpus: the hall has a door with a handle graphic, the
        // sender a glow graphic, and the item key, the flag a and the variable limit exist, so
        // unmutated conditions find something to read.
        cXmlDocument doc(cXmlDocument::FromMemory{},
                         R"(<root><object name="door"><graphics name="glow"/></object></root>)");
        sender.reset(CreateObjectFromXml(doc));
        controller.wholeItems = {"key"};
        controller.SetFlag("a", true);
        controller.SetVar("limit", 3, 0);
    }
    ~ScriptFuzz() override { PG50::pfDebugSetQuiet(false); }

    hoe_test::TempWorkDir dir;
    cTestController controller;
    // Declared last and so destroyed first, while the controller and the work directory still
    // exist.
    std::unique_ptr<cObject> sender;
};

TEST_F(ScriptFuzz, MutatedHandlersLoadRunAndCollect) {
    std::mt19937 rng(20240611u);
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
        const std::string text = Mutate(kCorpus[size_t(round) % std::size(kCorpus)], rng);
        cXmlDocument doc(cXmlDocument::FromMemory{}, text);
        if (!doc.IsLoaded()) continue;
        ++loaded;
        cEventSlots slots;
        LoadEvents(doc, doc.GetDocument()->RootElement(), slots);
        for (const auto& handler : slots) {
            if (!handler) continue;
            // Three texts against two flag values: each text meets both, such as the first one
            // with true in round 0 and false in round 3.
            controller.SetFlag("b", round % 2 == 0);
            handler->Run(sender.get());
            for (const auto& block : handler->GetBlocks()) {
                block->CollectActions(nullptr);
                block->CollectActions(sender.get());
            }
        }
        // The handler queries read the same handlers on an object.
        sender->GetHandlers() = slots;
        std::vector<cObject*> targets;
        CollectHintTargets(sender.get(), sender.get(), targets, round % 2 == 0, true);
        CollectPlainHintTargets(sender.get(), sender.get(), targets, true);
        SortHintTargets(targets);
        std::vector<std::string> names;
        CollectUsableItemNames(sender.get(), names, round % 3 == 0);
        FindItemUseTarget(sender.get(), "inv_key");
        GetActionTargetText(sender.get(), round % 2 == 0);
        FindObjectShowingName(sender.get(), "x");
        sender->GetHandlers() = cEventSlots();
        controller.RunQueuedActions();
        // Entries still waiting point into this round's handlers.
        controller.GetQueuedActions().clear();
    }
    // Without this floor the test could pass while nearly every round was skipped as malformed
    // XML.
    EXPECT_GT(loaded, 100) << "the mutations should leave many documents well-formed";
}

TEST_F(ScriptFuzz, MutatedConditionsParseAndEvaluate) {
    const char* seeds[] = {"a or (b and not c) and score >= limit", "((a) or (b)) and not (c or (d and e))",
                           "door#handle.visible or inv.key and $current_location = hall",
                           "not $input.enabled or 5 = 5 and x < -3"};
    std::mt19937 rng(7u);
    for (int round = 0; round < 5000; ++round) {
        const std::string text = Mutate(seeds[size_t(round) % std::size(seeds)], rng);
        cConditionalBlock block;
        block.ParseCondition(text);
        // Evaluation follows whatever the parse made of the text. Odd rounds pass the sender, even
        // ones null; with four seeds, the second and fourth always get the sender, so adding a
        // seed changes the pairing.
        block.EvaluateCondition(round % 2 ? sender.get() : nullptr);
    }
}

}  // namespace
