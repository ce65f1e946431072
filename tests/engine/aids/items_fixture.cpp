/*
 * Writes a small game to disk, gives it a recording renderer and loads it, so that the inventory
 * bar can be tested through a real controller. The constructor makes the renderer, the pictures
 * and the XML files; Configure then writes the game file that names them and loads a new
 * controller from it. A test may overwrite items.xml or slots.xml between the two. The lookups at
 * the end read the current controller's bar, so they need Configure first.
 */
#include "items_fixture.h"

#include <vector>

#include "gl/recording_device.h"
#include "objects/widget_kinds.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "support/png_writer.h"

namespace hoe_test {

// Writes the archive out and reads the bytes into a new one under the same name. Null when either
// step fails.
std::unique_ptr<cSaveArchive> Stored(cSaveArchive& written) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    auto stored = std::make_unique<cSaveArchive>();
    if (!written.Serialize("record", data, size) || !stored->Deserialize(data, size, "record")) return nullptr;
    return stored;
}

// Gives each signal an "if" of its own: "appear" becomes the condition '$appear' with the
// expression 'appear += 1', so one handler counts several signals independently.
std::string SignalCounters(std::initializer_list<const char*> signals) {
    std::string xml = "<event type='OnMessage'>";
    for (const char* signal : signals) {
        xml += std::string("<if condition='$") + signal + "'><action type='SetVar' expr='" + signal +
               " += 1'/></if>";
    }
    return xml + "</event>";
}

namespace {

// Fills the picture with one colour, as only its size matters here. The width is widened to size_t
// before the product is taken.
void Picture(const std::string& path, uint32_t w, uint32_t h) {
    WritePng(path, w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF8040C0u));
}

}  // namespace

ItemsTest::ItemsTest() {
    GUI::RegisterWidgetKinds();
    PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
    // The shapes differ on purpose: in a 64 px slot, wide.png is limited by its width and tall.png
    // by its height, both at 64 / 40 = 1.6.
    Picture("wide.png", 40, 20);
    Picture("tall.png", 20, 40);
    Picture("cell.png", 64, 64);
    dir.Write("flight.xml", "<root duration='0.1'/>");
    // The slot's index replaces %d, giving slot_0, slot_1. With the window's left at 100, the
    // first slot stands at 100 + 5 = 105 and the third at 100 + 2 x 80 + 5 = 265. A slot 50 px
    // left of its place would move at 10 + 2 x 50 = 110 per second, which the max cuts to 100.
    dir.Write("slots.xml",
              "<root><slot_template><object name='slot_%d'><area x='0' y='0' w='64' h='64' relative='true'/>"
              "<graphics name='cell' source='cell.png'/>"
              "<graphics name='count' type='text' size='12' width='40' height='16'/>"
              "<graphics name='lock' source='cell.png' visible='false'/>"
              "<graphics name='modify' source='cell.png' visible='false'/>"
              "<graphics name='modify_active' source='cell.png' visible='false'/>" +
                  SignalCounters({"put_to_slot", "put_to_slot_instantly", "taken_from_slot",
                                  "taken_from_slot_instantly", "appear", "disappear", "hide_modify_active",
                                  "show_modify_active"}) +
                  "</object></slot_template>"
                  "<geometry slot_stride='80' slot_offset_x='5' slot_offset_y='2' touch_distance='10'/>"
                  "<scroll_speed d='2' c='10' max='100'/></root>");
    // The order and the oddities are test cases: an icon ahead of its item, a second wand, a
    // split_available that is no boolean, two items that are each other's parent, an icon without
    // an item, and missing.png, which is never written.
    dir.Write("items.xml",
              "<root><makingitems container='maker_holder'/>"
              "<icon name='gem' source='tall.png'/>"
              "<item name='wand' source='wide.png' max_count='3' offset_x='4' offset_y='6'/>"
              "<item name='wand' source='tall.png' max_count='7'/>"
              "<item name='coin' source='wide.png' max_count='5' split_available='false'/>"
              "<item name='gem' source='wide.png' split_available='yes'/>"
              "<item name='lamp' source='wide.png' group='lights'/>"
              "<item name='oil' source='wide.png' group='lights'/>"
              "<item name='hammer' source='wide.png' group='tools'/>"
              "<item name='wick' source='tall.png' parent_item='lamp'/>"
              "<icon name='wick' source='tall.png'/>"
              "<item name='subway_map' source='tall.png'/>"
              "<item name='loop_a' source='wide.png' parent_item='loop_b'/>"
              "<item name='loop_b' source='wide.png' parent_item='loop_a'/>"
              "<item name='blank' source='missing.png'/>"
              "<video_icon name='gem' source='wide.png'/>"
              "<video_icon name='wand' source='wide.png'/>"
              "<icon name='stray' source='wide.png'/></root>");
    // inv_slots is 240 px wide, room for three slots at the stride of 80, so a fourth item makes
    // the bar scroll. The coin's pivot (20, 10) is the middle of its 40 x 20 picture.
    dir.Write("gui.xml",
              "<root><object name='gui'>" + SignalCounters({"invitem_fly", "to_inventory", "inv_item_locked"}) +
                  "<object type='message' name='message'/>"
                  "<object name='maker_holder'/>"
                  "<object name='inventory'>"
                  "<object name='inv_slots'><area x='100' y='700' w='240' h='64'/></object>"
                  "<object name='inv_left'>" +
                  Handlers({"OnEnabled", "OnDisabled"}) +
                  "</object><object name='inv_right'>" + Handlers({"OnEnabled", "OnDisabled"}) +
                  "</object></object>"
                  "<object name='panel'>" +
                  Handlers({"OnEnabled", "OnDisabled"}) +
                  "</object>"
                  "<object name='held'><object name='coin' visible='false'><transform><pivot x='20' y='10'/>"
                  "</transform><graphics name='picture' source='wide.png'/></object></object>"
                  "<object name='helper'><graphics name='gem' source='wide.png'/></object>"
                  "<object name='clues'><object name='clue'><graphics name='oil' source='wide.png'/></object>"
                  "</object><object name='pager'/>"
                  "<object type='frame' name='tooltip' visible='false'><object type='text' name='label'>"
                  "<text width='120' height='20' size='12'/></object></object>"
                  "</object></root>");
}

ItemsTest::~ItemsTest() {
    // The controller goes first; left to the base class, it would outlive the renderer.
    app->SetGameController(nullptr);
    PG50::TRenderer::DestroyInstance();
}

void ItemsTest::Configure(const std::string& roomObjects, const std::string& gameElements) {
    // The controller's attributes refer to objects of gui.xml by name, and the maker's "lights"
    // and "tools" match the groups in items.xml; renaming one side breaks the link.
    dir.Write("game.xml",
              "<root><game_controller gui='gui.xml' inventory='items.xml' inventory_slots='slots.xml' "
              "inventory_objects='held' tool_cursor='tool' default_fade_time='0' inventory_helper_slot='helper' "
              "inventory_pager_slot='pager' inventory_clues_container='clues'>"
              "<drop_effect droped_effect_filename='flight.xml'/></game_controller>"
              "<makingitems name='maker' visible='false'><object name='lights' saving_enabled='false'>"
              "<object name='socket' hint_priority='50'><event type='OnMouseClick'>"
              "<action type='ShowObject' object='x' value='true'/></event></object></object>"
              "<object name='tools' saving_enabled='false'/></makingitems>" +
                  gameElements + "</root>");
    // The old controller is released before the new one is built, so a test can configure again
    // without two existing at once.
    app->SetGameController(nullptr);
    auto owned = std::make_unique<cTestController>("game.xml");
    // Taken before the move empties the pointer. The app owns the controller, so this one is valid
    // until the next SetGameController.
    controller = owned.get();
    app->SetGameController(std::move(owned));
    controller->LoadConfiguration();
    EnterRoom(roomObjects);
}

// The item's own picture, even where the slot shows a separate icon, as for "gem". Null for an
// unknown name.
cGraphics* ItemsTest::Item(const std::string& name) {
    stItemDefinition* definition = Bar().FindDefinition(name);
    return definition ? definition->item : nullptr;
}

// Only for names the loaded items file defines; Item copes with unknown ones.
stItemDefinition& ItemsTest::Definition(const std::string& name) {
    return *Bar().FindDefinition(name);
}

// Null past the last slot, and also for an entry whose slot object was destroyed while its item is
// still held.
cObject* ItemsTest::Slot(size_t index) {
    const auto& slots = Bar().GetSlots();
    return index < slots.size() ? slots[index] : nullptr;
}

// A missing slot, a missing counter and a hidden counter all give "", so an empty result alone
// does not show that the slot exists.
std::string ItemsTest::Counter(size_t index) {
    cObject* slot = Slot(index);
    cGraphics* counter = slot ? slot->FindGraphics("count") : nullptr;
    if (!counter || !counter->IsVisible()) return std::string();
    return std::string(counter->GetRawText());
}

}  // namespace hoe_test
