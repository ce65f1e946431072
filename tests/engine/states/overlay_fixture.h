// The achievements, collections and shop screens' tests: a game file with
// the three screens' settings, an interface holding their messages and the
// collections screen, own files for the achievements and shop screens, and
// the hall as the location the play screen shows under them.
#pragma once

#include <memory>
#include <string>

#include "core/save_archive.h"

#include "game/game_state_table.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "screen_fixture.h"
#include "states/achievements_state.h"
#include "states/collections_state.h"
#include "states/shop_state.h"

namespace hoe_test {

// The interface: it counts the collections' signals in variables; the
// messages and the collections screen (after a "tooltip" of its own).
inline const char* const kOverlayGui = R"(<root><object name="interface">
  <event type="OnMessage">
    <if condition="$page_collected"><action type="SetVar" expr="pages += 1"/></if>
    <if condition="$all_pages_collected"><action type="SetVar" expr="groups += 1"/></if>
  </event>
  <object name="tooltip" visible="false"/>
  <object name="award_message" visible="false">
    <graphics name="text" type="text" size="20" width="300" height="30"/>
    <graphics name="door_award"/><graphics name="explorer"/>
  </object>
  <object name="collections_message" visible="false">
    <graphics name="text" type="text" size="20" width="300" height="30"/>
    <graphics name="piece_1"/><graphics name="piece_2"/><graphics name="piece_3"/>
  </object>
  <object name="shop_money_message" visible="false">
    <object type="text" name="shop_money_count">
      <transform><position x="900" y="20"/></transform>
      <area x="0" y="0" w="100" h="40" relative="true"/>
      <text size="20" width="100" height="40"/>
    </object>
  </object>
  <object name="collections_screen" visible="false">
    <object name="map">
      <event type="OnSuccess"><action type="SetVar" expr="map_success += 1"/></event>
    </object>
    <object name="keys"/>
    <object name="piece_1" visible="false"/>
    <object name="piece_2" visible="false"/>
    <object name="piece_3" visible="false"/>
    <object name="tooltip" visible="false">
      <area x="0" y="0" w="200" h="40" relative="true"/>
      <graphics name="text" type="text" size="16" width="200" height="20"/>
      <graphics name="count" type="text" size="16" width="200" height="20" visible="false"/>
    </object>
  </object>
</object></root>)";

// Holds objects for three of the five awards in kOverlayGame: "below" and "no_value" have none, so
// an award without a place on the screen is covered as well. Under door_award the name "unlocked"
// is used twice, for a graphic of its own and for an object nested in "badge". Explorer has a
// fixed area, 60 by 60 at (100, 200).
inline const char* const kAchievementsScreen = R"(<root><object name="achievements_screen" visible="false">
  <object name="door_award">
    <graphics name="unlocked" visible="false"/>
    <object name="badge"><object name="unlocked" visible="false"/></object>
  </object>
  <object name="explorer"><area x="100" y="200" w="60" h="60"/><graphics name="unlocked" visible="false"/></object>
  <object name="no_target"><graphics name="unlocked" visible="false"/></object>
  <object name="tooltip" visible="false">
    <area x="0" y="0" w="200" h="40" relative="true"/>
    <graphics name="text" type="text" size="16" width="200" height="20"/>
    <graphics name="count" type="text" size="16" width="200" height="20" visible="false"/>
  </object>
</object></root>)";

// Each item counts what it hears in variables named after it.
inline std::string ShopItem(const std::string& name, int x) {
    // The name goes unescaped into both the XML and the expressions, so it must also be fit to
    // start a variable name: "lamp" gives lamp_bought, lamp_failed and lamp_restored. The
    // attributes are in single quotes, so a name holding one would break the element. The size
    // matters to the tooltip test: at x = 100 the item's centre is x = 140 and its top is y = 300.
    return "<object name='" + name + "'><area x='" + std::to_string(x) +
           "' y='300' w='80' h='60'/>"
           "<event type='OnSuccess'><action type='SetVar' expr='" +
           name + "_bought += 1'/></event><event type='OnFail'><action type='SetVar' expr='" + name +
           "_failed += 1'/></event><event type='OnRestored'><action type='SetVar' expr='" + name +
           "_restored += 1'/></event></object>";
}

// A std::string, unlike the other texts, because ShopItem builds part of it at run time. Both
// items are direct children of the screen, and there is one object "lamp" although the settings
// sell two items of that name. The tooltip's 60 by 20 area is what the expected tooltip position
// is worked out from.
inline const std::string kShopScreen = R"(<root><object name="shop_screen" visible="false">
  <object type="text" name="shop_money_count"><text size="20" width="100" height="40"/></object>
  <object name="tooltip" visible="false">
    <area x="0" y="0" w="60" h="20" relative="true"/>
    <graphics name="count" type="text" size="12" width="60" height="20" visible="false"/>
  </object>
  <object name="achievement_items"><object name="door_award"><graphics name="unlocked" visible="false"/></object></object>
)" + ShopItem("lamp", 100) + ShopItem("rug", 300) +
                                       "</object></root>";

// The order of the shop's items gives their indices in the tests: 0 is the lamp at 10, 1 the lamp
// at 20, 2 the rug at 5. The awards include a value of zero, a negative one and a missing one.
// Group "map" has three pieces, the third with value 2, while "keys" has a single member and no
// object named key_1 on the collections screen.
inline const char* const kOverlayGame = R"(<root>
  <game_controller gui="gui.xml" default_fade_time="0.5"/>
  <achievements object="screens/achievements.xml">
    <award name="door_award" value="1"/>
    <award name="explorer" value="3"/>
    <award name="no_target" value="0"/>
    <award name="below" value="-1"/>
    <award name="no_value"/>
  </achievements>
  <collections object="collections_screen">
    <collection name="piece_1" group="map" value="1"/>
    <collection name="piece_2" group="map" value="1"/>
    <collection name="piece_3" group="map" value="2"/>
    <collection name="key_1" group="keys" value="1"/>
  </collections>
  <shop object="screens/shop.xml" drop_effect="screens/drop.xml">
    <item name="lamp" price="10"/>
    <item name="lamp" price="20"/>
    <item name="rug" price="5"/>
  </shop>
</root>)";

// Set up in two stages: the constructor writes the files and SetUp reads them. A derived fixture
// that overrides SetUp has to call this one first, since the pointers below are null until then.
class OverlayTest : public ScreenTest {
protected:
    // ScreenTest has already made the directory and written the game file when this body runs. The
    // files here must exist before SetUp calls LoadConfiguration, because the settings refer to
    // them by path. A test may pass settings of its own and still gets the same interface and
    // screens.
    explicit OverlayTest(const std::string& game = kOverlayGame) : ScreenTest(game) {
        dir.Write("gui.xml", kOverlayGui);
        dir.Write("screens/achievements.xml", kAchievementsScreen);
        dir.Write("screens/shop.xml", kShopScreen);
        dir.Write("screens/drop.xml", "<root duration='0.5'/>");
        // Only "map" and "door_award" get a string, so a test can compare an id that has a text
        // with one that has none here.
        PG50::TPlatform::GetStringTable()->LoadFromText(
            "<strings><string id='map' text='Map pieces: %s'/><string id='door_award' text='The door opens'/>"
            "</strings>");
    }
    void SetUp() override {
        // The output is kept for tests that check what the load reports. The capture ends before
        // the assertion, because a failing ASSERT returns from SetUp at once and would leave the
        // capture running.
        PG50::pfDebugCaptureBegin();
        const bool loaded = controller->LoadConfiguration();
        loadOutput = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        ASSERT_TRUE(loaded) << loadOutput;
        // The coin covers (10, 10) to (30, 30), so its centre is (20, 20), the point where the
        // shop's drop effect is expected to start.
        EnterFirst({{"hall", "play", "<object name='hall'><object name='coin'><area x='10' y='10' w='20' h='20'/>"
                                     "</object></object>"}});
        // The table holds plain game states. A slot that is empty or holds another type gives null
        // here, and the assertion below stops the test before a pointer is used.
        awards = dynamic_cast<cAchievementsState*>(g_GameStates[GAME_STATE_ACHIEVEMENTS]);
        collections = dynamic_cast<cCollectionsState*>(g_GameStates[GAME_STATE_COLLECTIONS]);
        shop = dynamic_cast<cShopState*>(g_GameStates[GAME_STATE_SHOP]);
        ASSERT_TRUE(awards && collections && shop);
        gui = controller->GetGuiRoot();
        ASSERT_NE(gui, nullptr);
    }

    // Usable only after SetUp has filled in gui.
    cObject* Gui(const std::string& name) { return gui->FindChild(name, true); }
    // Asks for the root at each call, so it follows a change of location. There must be a current
    // location, since the root is used without a null check.
    cObject* Hall(const std::string& name) { return controller->GetCurrentLocationRoot()->FindChild(name, true); }
    static std::string ShownText(cObject* owner, const std::string& graphic) {
        cGraphics* g = owner ? owner->FindGraphics(graphic) : nullptr;
        return g ? std::string(g->GetShownText()) : "<none>";
    }
    static std::string WidgetText(cObject* widget) {
        auto* text = dynamic_cast<GUI::cStaticText*>(widget);
        return text && text->GetTextGraphic() ? std::string(text->GetTextGraphic()->GetText()) : "<none>";
    }
    // A record as the profile gives it back: written under its name, read.
    static std::unique_ptr<cSaveArchive> Reread(cSaveArchive& written, const std::string& name) {
        // The same name has to be used for writing and reading. A failure on either side gives
        // null, so callers assert the result before they use it.
        const uint8_t* data = nullptr;
        size_t size = 0;
        auto read = std::make_unique<cSaveArchive>();
        if (!written.Serialize(name, data, size) || !read->Deserialize(data, size, name)) return nullptr;
        return read;
    }
    // A record of these JSON members ("\"a\":1,\"b\":true").
    static std::unique_ptr<cSaveArchive> Record(const std::string& name, const std::string& members) {
        // The members are pasted in as they are, which allows records a save would not produce,
        // such as an unknown name or a number where a flag belongs. Text that does not parse gives
        // null.
        auto read = std::make_unique<cSaveArchive>();
        if (!read->ParseText(name, "{\"" + name + "\":{" + members + "}}")) return nullptr;
        return read;
    }
    // Frames until the current state is the given one (at most the limit).
    bool FramesUntil(int stateId, int limit = 100) {
        // The check comes before the frame, so a state that is already current costs no frame. The
        // current state may be null, hence the guard.
        for (int i = 0; i < limit; ++i) {
            if (app->GetCurrentState() && app->GetCurrentState()->GetId() == stateId) return true;
            Frame();
        }
        // Looks once more after the last frame: with the limit of 100 there are up to 100 frames,
        // 2 seconds at the default step, and 101 checks.
        return app->GetCurrentState() && app->GetCurrentState()->GetId() == stateId;
    }

    // The debug output of the configuration's load.
    std::string loadOutput;
    // Borrowed, not owned: the state table keeps the states, and ScreenTest's destructor destroys
    // them.
    cAchievementsState* awards = nullptr;
    cCollectionsState* collections = nullptr;
    cShopState* shop = nullptr;
    cObject* gui = nullptr;
};

}  // namespace hoe_test
