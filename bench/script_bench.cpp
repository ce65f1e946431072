// Loading a location's event handlers, evaluating conditions, and what a Lua
// script that never ends costs before its budget stops it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/xml_document.h"
#include "game/game_controller.h"
#include "pg50/debug.h"
#include "pg50/script.h"
#include "script/event.h"

namespace {

using PG50::TiXmlElement;

// A location file of about 1 MB: objects with click, show and timer handlers
// that mix plain actions with conditional blocks.
std::string MakeLocation(size_t targetBytes, size_t& actions) {
    // Objects are appended until the text reaches targetBytes. The size is checked only before
    // each object, so the result overshoots by up to one object plus the closing tags. actions
    // receives the number of action elements written, which the callers divide their time by.
    std::string xml = "<root><object name=\"hall\">\n";
    actions = 0;
    for (int i = 0; xml.size() < targetBytes; ++i) {
        const std::string n = std::to_string(i);
        xml += "<object name=\"obj" + n + "\">\n";
        xml += "  <event type=\"OnMouseClick\">\n";
        xml += "    <action type=\"SetFlag\" flag=\"clicked_" + n + "\"/>\n";
        xml += "    <action type=\"SetVar\" expr=\"clicks += 1\"/>\n";
        xml += "    <action type=\"PlaySound\" sound_id=\"click\" delay=\"0.1\"/>\n";
        // The block has all three branches, so the loader meets a nested if, an elif and an else
        // for every object, and a condition that mixes and, or, brackets and a comparison.
        xml += "    <if condition=\"door_open and (has_key or clicks >= 3)\">\n";
        xml += "      <action type=\"ShowObject\" object=\"obj" + n + "/child\" fade_time=\"0.5\"/>\n";
        xml += "      <action type=\"AddToInventory\" item=\"gem" + n + "\" count=\"2\"/>\n";
        xml +=
            "      <elif condition=\"not door_open\"><action type=\"ShowMessage\" text=\"locked\" "
            "duration=\"2\"/></elif>\n";
        xml += "      <else><action type=\"my_callback\" arguments=\"" + n + "\"/></else>\n";
        xml += "    </if>\n";
        xml += "  </event>\n";
        xml +=
            "  <event type=\"OnShow\"><action type=\"StartTransform\" graphics=\"g\" source=\"fx/appear.xml\" "
            "speed=\"2\"/>";
        xml += "<action type=\"SetColor\" graphics=\"g\" r=\"128\" g=\"64\" b=\"32\"/></event>\n";
        xml +=
            "  <event type=\"OnTimer\"><action type=\"GotoLocation\" location=\"cellar\" scroll=\"left\"/></event>\n";
        xml += "</object>\n";
        // Ten per object: seven in the click handler (three plain, two under if, one each under
        // elif and else), two in OnShow and one in OnTimer. Adding or removing an action above
        // must change this number too, or time_per_action comes out wrong.
        actions += 10;
    }
    xml += "</object></root>\n";
    return xml;
}

// Walks the object elements depth first and gives each one a slot entry, parent before children.
// The element passed in gets no entry itself; an object without events, such as "hall", still gets
// an empty one.
void LoadAll(cXmlDocument& doc, const TiXmlElement* element, std::vector<cEventSlots>& objects) {
    for (const TiXmlElement* child = element->FirstChildElement("object"); child;
         child = child->NextSiblingElement("object")) {
        cEventSlots& slots = objects.emplace_back();
        for (const TiXmlElement* e = child->FirstChildElement("event"); e; e = e->NextSiblingElement("event")) {
            AttachEventHandler(slots, LoadEventHandler(&doc, e));
        }
        // The recursion appends to the same vector, which may reallocate and leave the slots
        // reference dangling, so this object's events are attached first and slots is not touched
        // afterwards.
        LoadAll(doc, child, objects);
    }
}

void BM_LoadLocationHandlers(benchmark::State& state) {
    PG50::pfDebugSetQuiet(true);
    size_t actions = 0;
    const std::string xml = MakeLocation(1 << 20, actions);
    // Parsed once outside the loop, so only building the handlers is timed. The document also
    // outlives every handler built from it.
    cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
    for (auto _ : state) {
        // Declared inside the loop, so each pass starts empty and the time includes growing the
        // vector and destroying the handlers.
        std::vector<cEventSlots> objects;
        LoadAll(doc, doc.GetDocument()->RootElement(), objects);
        benchmark::DoNotOptimize(objects.data());
    }
    state.counters["actions"] = double(actions);
    state.counters["bytes"] = double(xml.size());
    // The count is per iteration; the two flags turn it into seconds per action. For example,
    // 10,000 actions in a 5 ms iteration give 0.5 us.
    state.counters["time_per_action"] = benchmark::Counter(
        double(actions), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    PG50::pfDebugSetQuiet(false);
}
BENCHMARK(BM_LoadLocationHandlers)->Unit(benchmark::kMillisecond);

void BM_ParseAndLoadLocationHandlers(benchmark::State& state) {
    PG50::pfDebugSetQuiet(true);
    size_t actions = 0;
    const std::string xml = MakeLocation(1 << 20, actions);
    for (auto _ : state) {
        // Here the parse and the destruction of the document are timed as well, so the gap to
        // BM_LoadLocationHandlers is the cost of the XML. Being declared before objects, the
        // document is destroyed after them.
        cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
        std::vector<cEventSlots> objects;
        LoadAll(doc, doc.GetDocument()->RootElement(), objects);
        benchmark::DoNotOptimize(objects.data());
    }
    state.counters["time_per_action"] = benchmark::Counter(
        double(actions), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    PG50::pfDebugSetQuiet(false);
}
BENCHMARK(BM_ParseAndLoadLocationHandlers)->Unit(benchmark::kMillisecond);

void BM_EvaluateConditions(benchmark::State& state) {
    cGameController controller;
    SetGameController(&controller);
    // A game's worth of flags and variables, so lookups search real maps.
    for (int i = 0; i < 2000; ++i) {
        // Flags whose number divides by 3 are true: flag_300 and flag_1998 hold, while flag_301
        // and flag_1999 do not. Each variable equals its own number, so var_100 > var_99 compares
        // 100 with 99.
        controller.SetFlag("flag_" + std::to_string(i), i % 3 == 0);
        controller.SetVar("var_" + std::to_string(i), i, 0);
    }
    controller.SetFlag("door_open", true);
    controller.SetVar("clicks", 2, 0);
    // With clicks at 2, "clicks >= 3" fails while "clicks < 5" and "clicks = 2" hold. Names such
    // as has_key, missing_flag, score, limit and a to f are not set above, so the mix includes
    // unknown names.
    const char* conditions[] = {
        "door_open",
        "door_open and (has_key or clicks >= 3)",
        "not door_open or flag_300 and flag_301",
        "var_100 > var_99 and clicks < 5",
        "(flag_3 or flag_4) and not (flag_5 and flag_6) or missing_flag",
        "score >= limit",
        "clicks = 2 and flag_1998 or flag_1999",
        "a or b or c or d or e or f",
    };
    std::vector<cConditionalBlock> blocks(std::size(conditions));
    // Parsing is done before the timed loop, which therefore measures evaluation alone.
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i].ParseCondition(conditions[i]);

    constexpr int kEvaluations = 100000;
    for (auto _ : state) {
        int held = 0;
        // Cycles through the eight conditions, 12,500 evaluations of each per iteration. The
        // results are summed so that the compiler cannot drop the calls.
        for (int i = 0; i < kEvaluations; ++i) held += blocks[size_t(i) % blocks.size()].EvaluateCondition(nullptr);
        benchmark::DoNotOptimize(held);
    }
    state.counters["time_per_condition"] = benchmark::Counter(
        double(kEvaluations), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The controller is a local, so the global pointer is cleared before it goes out of scope.
    SetGameController(nullptr);
}
BENCHMARK(BM_EvaluateConditions)->Unit(benchmark::kMillisecond);

// The worst a Lua run can cost: a script that never ends, stopped at the
// instruction budget. 0: a bare loop (one jump an instruction); 1: a loop
// that fills a table with strings, closer to what scripts do; 2: a loop that
// grows one string, stopped at the budget of bytes.
void BM_LuaScriptStoppedAtTheBudget(benchmark::State& state) {
    // The second script reuses keys 1 to 1000, so its table stops growing while replaced strings
    // become garbage. The third builds a new, one byte longer string on every pass, so the bytes
    // copied grow much faster than the loop count.
    const char* scripts[] = {
        "while true do end",
        "local t = {} local n = 0 while true do n = n + 1 t[n % 1000 + 1] = 'item' .. n end",
        "local s = '' while true do s = s .. 'x' end",
    };
    PG50::pfDebugSetQuiet(true);
    PG50::TScript script;
    uint64_t instructions = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(script.DoLuaString(scripts[state.range(0)]));
        // Overwritten on each pass; the counter reports the value read after the last run.
        instructions = script.InstructionsRun();
    }
    PG50::pfDebugSetQuiet(false);
    state.counters["instructions"] = double(instructions);
}
// The arguments index the scripts array directly, both ends included, so the range and the array
// must change together.
BENCHMARK(BM_LuaScriptStoppedAtTheBudget)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
