/*
 * Sets up a whole small game for hint tests by writing its files and running them through a real
 * controller. The constructor prepares the renderer, pictures and XML shared by all tests;
 * Configure or ConfigureLocations then adds the game file, swaps in a new controller and enters a
 * location. One of the two has to run before the controller is used. The XML counts events and
 * signals in script variables, so a test reads what happened from the controller's variables.
 * Names in the XML files refer to one another, so renaming an object means following it through
 * all of them.
 */
#include "hint_fixture.h"

#include <memory>
#include <vector>

#include "aids/inventory.h"
#include "gl/recording_device.h"
#include "objects/widget_kinds.h"
#include "pg50/renderer.h"
#include "support/png_writer.h"

namespace hoe_test {

// For receiver "button" and signal "hint_start" this tests the condition $hint_start and adds 1 to
// button_hint_start. Signals are given without the "$", and the strings go into single-quoted
// attributes unescaped, so they must not contain quotes.
std::string HintCounters(const std::string& receiver, std::initializer_list<const char*> signals) {
    std::string xml = "<event type='OnMessage'>";
    for (const char* signal : signals) {
        xml += std::string("<if condition='$") + signal + "'><action type='SetVar' expr='" + receiver + "_" + signal +
               " += 1'/></if>";
    }
    return xml + "</event>";
}

std::string CountEvent(const char* event, const std::string& variable) {
    return std::string("<event type='") + event + "'><action type='SetVar' expr='" + variable + " += 1'/></event>";
}

namespace {

// One operand is widened to size_t before multiplying, so the pixel count is not worked out in 32
// bits.
void Picture(const std::string& path, uint32_t w, uint32_t h) {
    WritePng(path, w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF40C080u));
}

// Five hidden graphics, s0 to s4, all sharing one picture, so a test tells the stages apart by
// name and visibility.
std::string Stages() {
    std::string xml;
    for (int i = 0; i < 5; ++i) xml += "<graphics name='s" + std::to_string(i) + "' source='stage.png' visible='false'/>";
    return xml;
}

}  // namespace

HintTest::HintTest() {
    // Widget kinds are registered before any tree is read, because the interface below contains an
    // object of type "cooldown".
    GUI::RegisterWidgetKinds();
    PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
    Picture("cell.png", 64, 64);
    Picture("wide.png", 40, 20);
    Picture("tall.png", 20, 40);
    Picture("stage.png", 16, 16);
    // Cells are 64 wide at a stride of 80, which leaves a gap of 16. The "inv_slots" area in
    // gui.xml is 240 wide, exactly three strides.
    dir.Write("slots.xml",
              "<root><slot_template><object name='slot_%d'><area x='0' y='0' w='64' h='64' relative='true'/>"
              "<graphics name='cell' source='cell.png'/></object></slot_template>"
              "<geometry slot_stride='80' slot_offset_x='0' slot_offset_y='0' touch_distance='10'/>"
              "<scroll_speed d='2' c='10' max='100'/></root>");
    // "lamp" and "oil" share the group "lights", the name of the group object inside the making
    // items of the game file. The container "maker_holder" is an object of gui.xml.
    dir.Write("items.xml",
              "<root><makingitems container='maker_holder'/>"
              "<item name='inv_key' source='wide.png'/><item name='inv_rope' source='wide.png'/>"
              "<item name='lamp' source='wide.png' group='lights'/><item name='oil' source='wide.png' group='lights'/>"
              "</root>");
    dir.Write("fx.xml",
              "<root><object name='fx'>"
              "<object name='target'>" +
                  CountEvent("OnStart", "ring_start") + CountEvent("OnEffectEnd", "ring_end") +
                  "</object><object name='tool'><graphics name='beam' source='tall.png'/>" +
                  CountEvent("OnStart", "tool_start") + "</object></object></root>");
    // The hint button ends at 944 + 80 = 1024 and 688 + 80 = 768, the bottom right corner of the
    // screen the recording device was made for.
    dir.Write("gui.xml",
              "<root><object name='gui'>"
              "<object type='cooldown' name='hint'><area x='944' y='688' w='80' h='80'/>" +
                  HintCounters("button", {"hint_start", "hint_clicked", "hint_failed", "hint_refill", "hint_enabled",
                                          "hint_disabled"}) +
                  "</object><object name='restore'>" + Stages() + HintCounters("anim", {"hint_refill", "hint_start"}) +
                  "</object><object name='restore2'>" + Stages() +
                  HintCounters("anim2", {"hint_refill", "hint_start"}) +
                  "</object><object name='panel'>" + CountEvent("OnEnabled", "panel_on") +
                  CountEvent("OnDisabled", "panel_off") + CountEvent("OnMouseEnter", "panel_enter") +
                  "</object><object name='maker_holder'/>"
                  "<object name='inventory'>"
                  "<object name='inv_slots'><area x='100' y='700' w='240' h='64'/></object>"
                  "<object name='inv_left'/><object name='inv_right'/></object>"
                  "<object name='pager' visible='false'><area x='10' y='10' w='20' h='20'/></object>"
                  "<object name='hint_teleport_window' visible='false'>" +
                  "<event type='OnShow'><if condition='$far'><action type='SetVar' expr='window_far += 1'/></if>"
                  "</event>"
                  "<object name='location_name'><graphics name='text' type='text' size='12' width='200' "
                  "height='20'/></object>"
                  "<object name='loc_container'><object name='far'/><object name='near'/><object name='room'/>"
                  "</object></object>"
                  "</object></root>");
}

HintTest::~HintTest() {
    // The controller goes first, so that its trees are torn down while the renderer still exists.
    app->SetGameController(nullptr);
    PG50::TRenderer::DestroyInstance();
}

namespace {

// The given attributes are added to the same hint element after the fixed ones, so repeating a
// name such as duration would put one attribute in twice.
std::string GameFile(const std::string& hintAttributes) {
    return "<root><game_controller gui='gui.xml' inventory='items.xml' inventory_slots='slots.xml' "
           "inventory_pager_slot='pager' default_fade_time='0'>"
           "<hint duration='4' hint_time='10' hint_fx='fx.xml' hint_restore_anim='restore' "
           "second_hint_restore_anim='restore2' " +
           hintAttributes +
           "/></game_controller>"
           "<makingitems name='maker' visible='false'><object name='lights' saving_enabled='false'>"
           "<object name='socket' hint_priority='50'><area x='500' y='300' w='40' h='40'/>"
           "<event type='OnMouseClick'><action type='ShowObject' object='x' value='true'/></event></object>"
           "</object></makingitems></root>";
}

}  // namespace

void HintTest::Configure(const std::string& roomObjects, const std::string& hintAttributes,
                         const std::string& roomAttributes) {
    dir.Write("game.xml", GameFile(hintAttributes));
    // The old controller is destroyed before the new one is constructed, so the two never exist
    // side by side.
    app->SetGameController(nullptr);
    auto owned = std::make_unique<cTestController>("game.xml");
    // The bare pointer is taken before the move, since owned is empty afterwards. The application
    // owns the controller.
    controller = owned.get();
    app->SetGameController(std::move(owned));
    controller->LoadConfiguration();
    // The room file is written before the list that names it is loaded, and the room is entered
    // only after that.
    WriteLocation("room", roomObjects, "name='room' " + roomAttributes);
    LoadList("<location id='room' source='room.xml' game_state='play'/>");
    Enter("room");
    Frame();
}

void HintTest::ConfigureLocations(const std::string& entries, const std::string& first,
                                  const std::string& hintAttributes) {
    dir.Write("game.xml", GameFile(hintAttributes));
    app->SetGameController(nullptr);
    auto owned = std::make_unique<cTestController>("game.xml");
    controller = owned.get();
    app->SetGameController(std::move(owned));
    controller->LoadConfiguration();
    LoadList(entries);
    // Builds the trees of all listed locations before the first is entered, so the caller must
    // have written their files already. Configure leaves this step out.
    controller->LoadLocationStates(false, true);
    Enter(first);
    Frame();
}

cInventory& HintTest::Bar() {
    return controller->GetInventory();
}

void HintTest::EnterScreen(int32_t id) {
    // A state change takes two steps, and applying it here makes the new screen current without
    // running a frame.
    app->SetPendingState(id);
    app->ApplyPendingState();
}

}  // namespace hoe_test
