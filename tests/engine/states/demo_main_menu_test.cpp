// The demo's main menu (demo/assets/locations/main_menu.xml): the first start
// asks for a name, the player types one and confirms it, and Play leads into
// the start location, played by the location screen.
#include <cmath>

#include "game/game_state_table.h"
#include "media/music_player.h"
#include "media/playlist.h"
#include "objects/editbox.h"
#include "pg50/debug.h"
#include "pg50/event.h"
#include "pg50/prefs_db.h"
#include "pg50/window_manager.h"
#include "scene/object.h"
#include "screen_fixture.h"
#include "script/event.h"
#include "states/main_menu_state.h"

namespace hoe_test {
namespace {

// The logging controller with the real continue: a fresh profile's game
// starts at the start location.
class cFreshGameController : public cScreenController {
public:
    using cScreenController::cScreenController;
    void ContinueGame(bool ce) override {
        cScreenController::ContinueGame(ce);
        cGameController::ContinueGame(ce);
    }
};

class DemoMainMenu : public ScreenTest {
protected:
    DemoMainMenu() : demo(std::string(HOE_SOURCE_DIR) + "/demo") {
        auto owned = std::make_unique<cFreshGameController>(app->GetConfig().gameFile);
        controller = owned.get();
        app->SetGameController(std::move(owned));
    }
    int Settle() {
        int frames = 0;
        for (; controller->GetMoveTarget() && frames < 200; ++frames) Frame();
        return frames;
    }
    cObject* Find(const std::string& name) {
        cObject* root = controller->GetCurrentLocationRoot();
        return root ? root->FindChild(name, true) : nullptr;
    }

    ScopedChdir demo;
};

TEST_F(DemoMainMenu, ANewPlayerTypesANameAndPlays) {
    PG50::pfDebugCaptureBegin();
    ASSERT_TRUE(controller->LoadConfiguration());
    // A music player given no playlist names starts no music of its own, so
    // a playlist can come only from the menu's script. Without a sound
    // manager a playlist keeps just its file and settings.
    app->SetMusicPlayer(std::make_unique<cMusicPlayer>());
    EXPECT_EQ(controller->GetLocationStateType("main_menu"), GAME_STATE_MAIN_MENU);
    controller->GoToLocation("main_menu", 0.0f, 0.3f, 0);
    Settle();
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(debug.find("cannot"), std::string::npos) << debug;
    EXPECT_EQ(debug.find("cMainMenuState"), std::string::npos) << debug;

    auto* menu = dynamic_cast<cMainMenuState*>(app->GetCurrentState());
    ASSERT_NE(menu, nullptr);
    // The menu starts the demo's playlist, looping.
    const cPlaylist* music = app->GetMusicPlayer()->GetCurrentPlaylist();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetFile(), "music/demo.xml");
    EXPECT_TRUE(music->GetLoop());
    EXPECT_EQ(menu->GetLayers().size(), 2u);
    input->pointer = PG50::TPoint(512, 384);
    Frame();
    EXPECT_EQ(Find("near")->GetPosition(), PG50::TVec2(760, 180));

    // The first start opens the dialog with its name box.
    cObject* dialog = Find("new_player_dlg");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(controller->GetFlag("$new_player_dlg"));
    EXPECT_TRUE(dialog->IsVisible());
    ASSERT_EQ(menu->GetNameBox(), Find("player_name"));
    EXPECT_TRUE(menu->GetNameBox()->IsVisible());

    // OK with nothing typed makes nothing.
    Find("ok")->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_EQ(app->GetProfileStore().GetDatabase()->GetNumUsers(), 0);
    EXPECT_TRUE(dialog->IsVisible());

    PG50::TEvent typed;
    typed.type = PG50::TEvent::kTextInput;
    typed.text = "Ada";
    PG50::TWindowManager::GetInstance()->HandleEvent(typed);
    Frame();
    EXPECT_EQ(menu->GetNameBox()->GetText(), "Ada");
    Find("ok")->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_EQ(app->GetProfileStore().GetCurrentUserName(), "Ada");
    EXPECT_TRUE(controller->GetFlag("$player_exist"));
    EXPECT_FALSE(dialog->IsVisible());

    // Play: into the hall, on the location screen.
    Find("play_btn")->FireEvent(EventKind::OnMouseClick, false);
    Settle();
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(app->GetCurrentState(), g_GameStates[GAME_STATE_PLAY]);
    EXPECT_FALSE(menu->IsActive());
    ASSERT_EQ(app->GetMusicPlayer()->GetCurrentPlaylist(), music) << "the music goes on into the game";
    Take();
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"scene", "location in", "update"}));
}

}  // namespace
}  // namespace hoe_test
