// Running one click handler through the action executor: 18 actions on flags,
// variables and objects named by path, then a conditional block whose branch
// holds 2 more, so 20 actions run per handler.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/xml_document.h"
#include "game/game_controller.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

// Builds a small object tree and an event handler from XML text, then times repeated runs of that
// handler on the door object. The global game controller points to a local one meanwhile, and is
// cleared on both ways out so that no pointer to a dead stack object stays behind. This constant
// is a hand count of the actions in kHandler and scales both reported rates, so the two must
// change together.
constexpr int kActionsRun = 20;

// Seen from the door, knob is a child, lamp, vase and shelf are siblings, and book and cup sit one
// level below the shelf.
const char* kHall = R"(<root><object name="hall">
  <object name="door"><area x="0" y="0" w="64" h="128"/><object name="knob"/></object>
  <object name="lamp"/><object name="vase"/><object name="shelf"><object name="book"/><object name="cup"/></object>
</object></root>)";

// An earlier action sets door_open before the block tests it, so the click count decides: it grows
// by one a run, and 3 >= 3 first holds on the third.
const char* kHandler = R"(<event type="OnMouseClick">
  <action type="SetFlag" flag="door_clicked"/>
  <action type="SetVar" expr="clicks += 1"/>
  <action type="SetVar" expr="score += bonus"/>
  <action type="ShowObject" object="lamp"/>
  <action type="EnableObject" object="vase"/>
  <action type="SetOpacity" object="knob" value="0.8"/>
  <action type="SetHintPriority" object="book" hint_priority="40"/>
  <action type="StartTimer" object="cup" period="0.5" duration="3"/>
  <action type="SetPickable" object="book"/>
  <action type="SetCursor" cursor="hand"/>
  <action type="SetFlag" flag="seen_lamp" value="false"/>
  <action type="SetVar" expr="tries -= 1"/>
  <action type="ShowObject" object="shelf" value="true"/>
  <action type="SetSavingEnabledObject" object="cup"/>
  <action type="SetOpacity" object="lamp" value="1.5"/>
  <action type="StopTimer" object="vase"/>
  <action type="SetFlag" flag="door_open"/>
  <action type="SetVar" expr="visits = 3"/>
  <if condition="door_open and (clicks >= 3 or has_key) and not locked">
    <action type="SetFlag" flag="door_ready"/>
    <action type="SetVar" expr="opened += 1"/>
  </if>
</event>)";

void ExecuteHandler(benchmark::State& state) {
    PG50::pfDebugSetQuiet(true);
    cGameController controller;
    SetGameController(&controller);
    controller.SetVar("bonus", 5, 0);
    cXmlDocument hallDoc(cXmlDocument::FromMemory{}, kHall);
    std::unique_ptr<cObject> hall(CreateObjectFromXml(hallDoc));
    cObject* door = hall->FindChild("door", false);
    cXmlDocument handlerDoc(cXmlDocument::FromMemory{}, kHandler);
    std::shared_ptr<cEvent> handler = LoadEventHandler(&handlerDoc, handlerDoc.GetDocument()->RootElement());
    if (!door || !handler) {
        SetGameController(nullptr);
        state.SkipWithError("the fixture did not load");
        return;
    }
    // From the third click on, the block's branch runs.
    for (int i = 0; i < 3; ++i) handler->Run(door);
    for (auto _ : state) {
        benchmark::DoNotOptimize(handler->Run(door));
    }
    // Only the block raises opened, so zero means 18 actions ran instead of 20 and the per-action
    // figure would be wrong.
    if (controller.GetVar("opened") == 0) state.SkipWithError("the block did not run");
    state.SetItemsProcessed(int64_t(state.iterations()) * kActionsRun);
    // Inverting actions per second gives time per action: a run of 2 microseconds comes out as 100
    // ns.
    state.counters["ns_per_action"] =
        benchmark::Counter(double(state.iterations()) * kActionsRun,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SetGameController(nullptr);
    PG50::pfDebugSetQuiet(false);
}
BENCHMARK(ExecuteHandler);

}  // namespace
