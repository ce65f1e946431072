// The map: markers told about visits and locks, objective marks and the
// player's marker when the map opens, and the locks saved.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "core/save_archive.h"
#include "game/game_state_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

using hoe_test::ControllerTest;
using hoe_test::cTestController;

// A marker with its objective mark (hidden) and a child that follows it,
// logging its messages and map events.
std::string MarkerXml(const std::string& id) {
    // The id is spliced in by closing the raw string's surroundings, so it must not hold a quote.
    // The flags m, f, d and s are never read by these tests, which watch the events through
    // onExecute instead.
    return "<object name='" + id + R"('><graphics name='hint' visible='false'/>
        <event type='OnMessage'><action type='SetFlag' flag='m'/></event>
        <event type='OnFail'><action type='SetFlag' flag='f'/></event>
        <event type='OnDrop'><action type='SetFlag' flag='d'/></event>
        <event type='OnSuccess'><action type='SetFlag' flag='s'/></event>
        <object name='label'><graphics name='hint' visible='false'/></object></object>)";
}

// Each test starts with the configuration loaded and the four locations known but none entered, so
// a test has to load or enter what it needs before it asks the map about it.
class MapTest : public ControllerTest {
protected:
    // The files are written first because LoadConfiguration, run at the end, reads them. Checks in
    // here have to be EXPECT ones, as an ASSERT returns from its function and cannot be used in a
    // constructor.
    MapTest() {
        // There are markers for hall, garden and scene but none for closeup. The tests of a lock
        // without a marker and of the player standing in a close-up both rely on that gap.
        dir.Write("gui.xml", "<root><object name='gui'><object name='map' visible='false'>" + MarkerXml("hall") +
                                 MarkerXml("garden") + MarkerXml("scene") +
                                 R"(<event type='OnMessage'><action type='SetFlag' flag='map'/></event></object>
            <object name='map_btn'><event type='OnMessage'><action type='SetFlag' flag='b'/></event></object>
            </object></root>)");
        dir.Write("game.xml", R"(<root><game_controller gui="gui.xml" locations="locations.xml"/></root>)");
        // The hall links to the hidden-object scene and holds the close-up's
        // exit; the garden links back to the hall only.
        WriteLocation("hall", R"(<object name="scene"><event type="OnMouseClick"/></object>
                                 <object name="closeup"><event type="OnMouseClick"/></object>)");
        WriteLocation("garden", R"(<object name="hall"><event type="OnMouseClick"/></object>)");
        WriteLocation("scene");
        WriteLocation("closeup");
        // The hog state of scene is what turns the hall's link into an objective; the garden's
        // link leads to a play location and so gives none.
        dir.Write("locations.xml", R"(<root>
            <location id="hall" source="hall.xml" game_state="play"/>
            <location id="garden" source="garden.xml" game_state="play"/>
            <location id="scene" source="scene.xml" game_state="hog"/>
            <location id="closeup" source="closeup.xml" game_state="play" is_zoom="true"/></root>)");
        // The raw pointer is taken before the move, which leaves the unique_ptr empty. From then
        // on the app owns the controller and the fixture only borrows it.
        auto owned = std::make_unique<cTestController>("game.xml");
        controller = owned.get();
        app->SetGameController(std::move(owned));
        EXPECT_TRUE(controller->LoadConfiguration());
        map = controller->FindGuiObject("map");
    }

    cObject* Marker(const std::string& id) const { return map->FindChild(id, false); }
    // True needs both the marker's own mark and the one on its label, which shows that the child
    // follows. False says only that at least one of the two is hidden.
    bool MarkShown(const std::string& id) const {
        return Marker(id)->FindGraphics("hint")->IsVisible() &&
               Marker(id)->FindChild("label", false)->FindGraphics("hint")->IsVisible();
    }
    cObject* map = nullptr;
};

TEST_F(MapTest, AVisitUnlocksAndPulsesTheMarker) {
    std::vector<std::string> seen;
    // The flag is sampled while the message is being handled, since it is down again by the time
    // Enter returns.
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender == Marker("hall") && event == EventKind::OnMessage)
            seen.push_back(controller->GetFlag("$unlock_location") ? "unlock" : "other");
    };
    // The lock is set straight on the location and not through LockLocationOnMap, so the log holds
    // only what the visit itself sends.
    controller->FindLocation("hall")->locked = true;
    Enter("hall");
    EXPECT_EQ(seen, (std::vector<std::string>{"unlock"}));
    EXPECT_FALSE(controller->FindLocation("hall")->locked);
    EXPECT_FALSE(controller->GetFlag("$unlock_location")) << "a pulse";
}

TEST_F(MapTest, LockingNeedsTheMapAndTheMarker) {
    std::vector<std::string> seen;
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (event != EventKind::OnMessage) return;
        // Locking and unlocking send the marker the same OnMessage; $lock_location, read during
        // the call, is all that tells them apart.
        if (sender == Marker("garden")) seen.push_back(controller->GetFlag("$lock_location") ? "lock" : "unlock");
    };
    controller->LockLocationOnMap("garden", true);
    EXPECT_TRUE(controller->FindLocation("garden")->locked);
    controller->LockLocationOnMap("garden", false);
    EXPECT_FALSE(controller->FindLocation("garden")->locked);
    EXPECT_EQ(seen, (std::vector<std::string>{"lock", "unlock"}));
    controller->LockLocationOnMap("closeup", true);
    EXPECT_FALSE(controller->FindLocation("closeup")->locked) << "no marker: the flag stays";

    cSaveArchive written;
    // The garden is locked for the save and unlocked again before the load, so the lock found
    // afterwards can only come from the archive.
    controller->LockLocationOnMap("garden", true);
    controller->SaveMapData(written);
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(written.Serialize("map_data", data, size));
    cSaveArchive saved;
    ASSERT_TRUE(saved.Deserialize(data, size, "map_data"));
    controller->LockLocationOnMap("garden", false);
    // This drops the messages of the lock and unlock made for the save. What remains to be logged
    // is the one the load sends, which shows that loading tells the marker too and does not just
    // set the field.
    seen.clear();
    controller->LoadMapData(saved);
    EXPECT_TRUE(controller->FindLocation("garden")->locked);
    EXPECT_FALSE(controller->FindLocation("hall")->locked);
    EXPECT_EQ(seen, (std::vector<std::string>{"lock"}));
}

TEST_F(MapTest, ResetMapPulsesTheMapAndItsButton) {
    std::vector<std::string> seen;
    // Any event counts here, as long as the flag is up while it runs. Only the first and last
    // senders are checked, so the order within the map's subtree is left open.
    controller->onExecute = [&](cObject* sender, int32_t) {
        if (controller->GetFlag("$reset_map")) seen.push_back(sender->GetName());
    };
    controller->ResetMap();
    // The map and its whole subtree first, then the button.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "map");
    EXPECT_EQ(seen.back(), "map_btn");
    EXPECT_FALSE(controller->GetFlag("$reset_map"));
}

TEST_F(MapTest, ObjectivesAndThePlayersMarker) {
    // Loading without entering makes scene a valid link target while its started field stays
    // false, which the last check of this test needs.
    controller->LoadLocationById("scene");  // links lead to loaded locations
    Enter("garden");
    Enter("hall");
    Enter("closeup");
    std::vector<std::string> hall, garden;
    // OnMessage is left out so that only the map's own events are compared. In these tests OnFail
    // reaches the marker where the player is, OnDrop a marker elsewhere, and OnSuccess follows
    // when the objective mark is shown.
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (event == EventKind::OnMessage) return;
        std::string text = GetEventName(event);
        if (controller->GetFlag("$you_here")) text += " here";
        if (sender == Marker("hall")) hall.push_back(text);
        if (sender == Marker("garden")) garden.push_back(text);
    };
    controller->ShowMap();
    // The hall links to a hidden-object scene: an objective. The close-up
    // has no marker, and the hall holds its exit: the hall is "here".
    EXPECT_TRUE(MarkShown("hall"));
    EXPECT_EQ(hall, (std::vector<std::string>{"OnFail here", "OnSuccess here"})) << "cleared after both";
    EXPECT_FALSE(MarkShown("garden"));
    EXPECT_EQ(garden, (std::vector<std::string>{"OnDrop"}));
    EXPECT_FALSE(controller->GetFlag("$you_here"));

    // In expert mode every mark is hidden.
    hall.clear();
    controller->SetFlag("expert_mode", true);
    // Only the objective part goes away: OnFail with the flag still marks the player's place, but
    // no OnSuccess follows it.
    controller->ShowMap();
    EXPECT_FALSE(MarkShown("hall"));
    EXPECT_EQ(hall, (std::vector<std::string>{"OnFail here"}));

    // A locked location, or one not started, keeps what its marker showed.
    controller->SetFlag("expert_mode", false);
    // The mark has to be showing before the lock. Expert mode would hide it on the next ShowMap,
    // so a mark still visible after that proves the locked marker was skipped.
    controller->ShowMap();
    ASSERT_TRUE(MarkShown("hall"));
    controller->FindLocation("hall")->locked = true;
    controller->SetFlag("expert_mode", true);
    hall.clear();
    controller->ShowMap();
    EXPECT_TRUE(MarkShown("hall"));
    EXPECT_TRUE(hall.empty());
    EXPECT_FALSE(controller->FindLocation("scene")->started) << "loaded, never visited: its marker is left alone";
}

TEST_F(MapTest, TheCurrentLocationsOwnMarkerIsHere) {
    // With the hall loaded, the garden's link has a usable target, so the missing OnSuccess is due
    // to the hall's ordinary state and not to an unloaded location.
    controller->LoadLocationById("hall");
    Enter("garden");
    std::vector<std::string> garden;
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender == Marker("garden") && event != EventKind::OnMessage)
            garden.push_back(std::string(GetEventName(event)) + (controller->GetFlag("$you_here") ? " here" : ""));
    };
    controller->ShowMap();
    EXPECT_EQ(garden, (std::vector<std::string>{"OnFail here"})) << "an exit to an ordinary location is no objective";
}

}  // namespace
