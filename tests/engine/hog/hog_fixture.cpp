/*
 * Writes a small game into the test's directory (pictures, an effect, the item and slot files, the
 * interface), loads it, and gives the tests helpers to build scene objects, enter a scene, click,
 * run frames and read the outcome. The files must exist before the configuration is loaded, so the
 * constructor does both in that order. EnterScene then sets the state pointer, which SlotText
 * dereferences, so a scene has to be entered first. Script handlers in the built objects and
 * interface count into variables, and tests read those counts back through the controller.
 */
#include "hog_fixture.h"

#include <cmath>
#include <vector>

#include "objects/static_text.h"
#include "pg50/text_graphic.h"
#include "script/event.h"
#include "support/png_writer.h"

namespace hoe_test {

namespace {

std::string TextSlot(const std::string& name) {
    return "<object type='text' name='" + name + "'><text width='100' height='20' size='12'/></object>";
}

}  // namespace

// The hog text is pasted between "<hog " and "</hog>", so it has to carry the ">" that ends the
// start tag, after any attributes and before any children. An empty text leaves the whole element
// out.
HogTest::HogTest(const std::string& hog, const std::string& settings)
    : ScreenTest("<root><game_controller gui='gui.xml' inventory='items.xml' inventory_slots='slots.xml' "
                 "default_fade_time='0'/>" +
                 (hog.empty() ? std::string() : "<hog " + hog + "</hog>") + settings + "</root>") {
    // The pixel count must equal width times height: 20 x 10 gives 200 here, and 40 x 6 gives 240
    // for the stroke.
    WritePng("pic.png", 20, 10, std::vector<uint32_t>(200, 0xFF8040C0u));
    WritePng("stroke.png", 40, 6, std::vector<uint32_t>(240, 0xFF000000u));
    dir.Write("fly.xml", "<root duration='1'/>");
    dir.Write("items.xml", "<root><item name='gaff' source='pic.png'/></root>");
    dir.Write("slots.xml",
              "<root><slot_template><object name='slot_%d'><area x='0' y='0' w='64' h='64' relative='true'/>"
              "<graphics name='cell' source='pic.png'/></object></slot_template>"
              "<geometry slot_stride='80' slot_offset_x='5' slot_offset_y='2' touch_distance='10'/></root>");
    dir.Write("gui.xml",
              "<root><object name='gui'>"
              "<object name='inventory'><object name='inv_slots'><area x='100' y='700' w='240' h='64'/></object>"
              "<object name='inv_left'/><object name='inv_right'/></object>"
              "<object name='panel'><event type='OnDisabled'><action type='SetVar' expr='panel_off += 1'/></event>"
              "<event type='OnEnabled'><action type='SetVar' expr='panel_on += 1'/></event></object>"
              "<object name='ho_list' visible='false'><transform><position x='300' y='700'/></transform>" +
                  TextSlot("ho_list_00") + TextSlot("ho_list_01") + TextSlot("ho_list_02") +
                  "<object name='not_a_slot'/></object>" + TextSlot("ho_objects_cnt") +
                  "<event type='OnMessage'><if condition='$match3_btn_hide'>"
                  "<action type='SetVar' expr='m3_hide += 1'/></if></event>"
                  "</object></root>");
    controller->LoadConfiguration();
}

// An empty group leaves the attribute out altogether instead of writing an empty one. The extra
// attributes land inside the start tag, so they must be attribute text, not child elements.
std::string HogTest::Pickable(const std::string& name, const std::string& group, const std::string& attributes) {
    return "<object name='" + name + "' pickable='true'" + (group.empty() ? "" : " pickable_group='" + group + "'") +
           " hint_priority='10' " + attributes +
           "><graphics name='g' source='pic.png'/>"
           "<event type='OnMouseClick'><action type='CallFunction' function='PickObject'/></event></object>";
}

// The click adds the item to the inventory before it calls PickObject. The cursor object's pivot
// (10, 5) is the middle of the 20 x 10 picture.
std::string HogTest::GaffAndShelf() {
    return "<object name='gaff' pickable='true' tool='true' hint_priority='10'>"
           "<transform><position x='100' y='50'/></transform><graphics name='g' source='pic.png'/>"
           "<event type='OnMouseClick'><action type='AddToInventory' item='gaff'/>"
           "<action type='CallFunction' function='PickObject'/></event>"
           "<event type='OnFail'><action type='SetVar' expr='gaff_fail += 1'/></event></object>"
           "<object name='gaff_on_cursor' visible='false'><transform><position x='100' y='50'/>"
           "<pivot x='10' y='5'/></transform><graphics name='g' source='pic.png'/></object>"
           "<object name='shelf'><event type='OnMouseClick'>"
           "<action type='RemoveFromInventory' item='gaff'/></event></object>";
}

void HogTest::EnterScene(const std::string& id, const std::string& objects) {
    EnterFirst({{id, "hog",
                 "<object name='" + id +
                     "'><event type='OnComplete'><action type='SetVar' expr='completes += 1'/></event>" + objects +
                     "</object>"},
                {"hall", "play", "<object name='hall'/>"}});
    // As in a game, the scene is entered from another screen.
    for (int id : {int(GAME_STATE_PLAY), int(GAME_STATE_HOG)}) {
        // Each pending state is applied before the next is set; setting both first would leave the
        // play screen out of the history.
        app->SetPendingState(id);
        app->ApplyPendingState();
    }
    state = dynamic_cast<cHogState*>(app->GetCurrentState());
    ASSERT_NE(state, nullptr);
    // Drops what entering recorded, so a test sees just the calls its own steps cause.
    controller->calls.clear();
}

void HogTest::Click(const std::string& name) {
    cObject* object = Obj(name);
    ASSERT_NE(object, nullptr) << name;
    object->FireEvent(EventKind::OnMouseClick, false);
}

void HogTest::Frames(float seconds, float step) {
    // Rounds to the nearest whole frame, as a plain cast could lose one to float error: 0.6 s at
    // 0.04 s is 15 frames, and 0.1 s, or 2.5 steps, becomes 3.
    const int count = int(std::lround(seconds / step));
    for (int i = 0; i < count; ++i) Frame(step);
}

cObject* HogTest::Obj(const std::string& name) const {
    cObject* root = controller->GetCurrentLocationRoot();
    return root ? root->FindChild(name, true) : nullptr;
}

cObject* HogTest::Gui(const std::string& name) const {
    return controller->FindGuiObject(name);
}

std::string HogTest::SlotText(size_t index) const {
    const auto& slots = state->GetTextSlots();
    if (index >= slots.size() || !slots[index]->IsVisible()) return std::string();
    auto* text = dynamic_cast<GUI::cStaticText*>(slots[index]);
    // A visible slot without a text graphic gives "?", so it cannot be mistaken for a hidden or
    // absent slot, which gives "".
    return text && text->GetTextGraphic() ? std::string(text->GetTextGraphic()->GetText()) : std::string("?");
}

std::vector<std::string> HogTest::TakeAwards() {
    std::vector<std::string> awards;
    for (const std::string& call : Take()) {
        // The prefix with its space is 11 characters long, so what remains is the award's own
        // text. Other recorded calls are left out.
        if (call.rfind("RaiseAward ", 0) == 0) awards.push_back(call.substr(11));
    }
    return awards;
}

}  // namespace hoe_test
