// The play screens' scene update and overlays: the GUI tree and its windows,
// the in-game menu holding everything still, item flights landing in the
// inventory while the panel is held open, diary flights.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "scene/animator.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

using hoe_test::FrameTest;

std::vector<std::string> g_updates;

void LogUpdate(cObject* object, float dt) {
    g_updates.push_back(object->GetName() + (dt == 0.0f ? " 0" : " step"));
}
using hoe_test::Handlers;

class OverlayTest : public FrameTest {
protected:
    OverlayTest() {
        dir.Write("flight.xml", "<root duration='0.1'/>");
        dir.Write("gui.xml", "<root><object name='gui'>" + Handlers({"OnMouseEnter", "OnMouseLeave"}) +
                                 "<object name='panel'>" +
                                 Handlers({"OnMouseEnter", "OnMouseLeave", "OnEnabled", "OnDisabled"}) +
                                 "</object><object name='held'><object name='key'><transform><scale x='0.5' "
                                 "y='0.5'/></transform></object><object name='coin'/></object><object "
                                 "name='abilities_panel'/></object></root>");
        dir.Write("menu.xml", "<root><object name='menu' visible='false'>" + Handlers({"OnShow"}) + "</object></root>");
        UseGameFile("gui='gui.xml' inventory_objects='held' ingame_menu='menu.xml'");
        EnterRoom(Handlers({"OnTimer"}));
        controller->SetFlag("$gui_panel_can_hide", true);
        panel = controller->FindGuiObject("panel");
        controller->runs.clear();
    }

    // A flight of an object of that name (owned by the flight).
    cAnimator* Fly(const std::string& name) {
        auto flight = std::make_unique<cAnimator>();
        flight->Load("flight.xml");
        cObject* object = new cObject();
        object->SetName(name);
        flight->SetTargetObject(object, false);
        flight->AddPositionPoint(PG50::TVec2(0.0f, 0.0f));
        flight->AddPositionPoint(PG50::TVec2(100.0f, 0.0f));
        cAnimator* raw = flight.get();
        controller->GetItemFlights().push_back(std::move(flight));
        return raw;
    }

    cObject* panel = nullptr;
};

TEST_F(OverlayTest, ThePanelStaysOutUntilTheLastOfTwoFlightsHasLanded) {
    Fly("key");
    controller->UpdateScene(0.02f);
    EXPECT_FALSE(panel->IsEnabled());
    EXPECT_TRUE(panel->IsPointerOver());
    EXPECT_EQ(Events(panel), (std::vector<int32_t>{EventKind::OnMouseEnter, EventKind::OnDisabled}));
    for (int i = 0; i < 3; ++i) controller->UpdateScene(0.02f);
    Fly("coin");
    for (int i = 0; i < 3; ++i) controller->UpdateScene(0.02f);

    // The key's flight has landed: its object in the inventory is back to
    // scale 1 and hidden; the coin still flies and the panel stays out.
    ASSERT_EQ(controller->GetFinishedItemFlights().size(), 1u);
    cObject* key = controller->GetInventoryObjects()->FindChild("key", false);
    EXPECT_EQ(key->GetScale(), PG50::TVec2(1.0f, 1.0f));
    EXPECT_FALSE(key->IsVisible());
    EXPECT_TRUE(controller->GetInventoryObjects()->FindChild("coin", false)->IsVisible());
    EXPECT_FALSE(panel->IsEnabled());

    controller->runs.clear();
    for (int i = 0; i < 4; ++i) controller->UpdateScene(0.02f);
    EXPECT_TRUE(controller->GetItemFlights().empty());
    EXPECT_EQ(controller->GetFinishedItemFlights().size(), 2u) << "landed flights stay the controller's";
    EXPECT_TRUE(panel->IsEnabled());
    // Entered again in every frame the coin still flew, let go as it lands.
    std::vector<int32_t> events = Events(panel);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(events.end() - 2, events.end()),
              (std::vector<int32_t>{EventKind::OnEnabled, EventKind::OnMouseLeave}));
    for (size_t i = 0; i + 2 < events.size(); ++i) EXPECT_EQ(events[i], EventKind::OnMouseEnter);
    EXPECT_FALSE(controller->GetInventoryObjects()->FindChild("coin", false)->IsVisible());
}

TEST_F(OverlayTest, AHiddenObjectSceneKeepsThePanelOut) {
    app->SetPendingState(GAME_STATE_HOG);
    app->ApplyPendingState();
    Fly("key");
    for (int i = 0; i < 10; ++i) controller->UpdateScene(0.02f);
    EXPECT_TRUE(controller->GetItemFlights().empty());
    EXPECT_FALSE(panel->IsEnabled());
}

TEST_F(OverlayTest, NothingHoldsThePanelWhenItMayNotHide) {
    controller->SetFlag("$gui_panel_can_hide", false);
    Fly("key");
    controller->UpdateScene(0.02f);
    EXPECT_TRUE(panel->IsEnabled());
    EXPECT_TRUE(Events(panel).empty());
}

TEST_F(OverlayTest, TheInGameMenuHoldsEverythingStill) {
    cAnimator* flight = Fly("key");
    cObject* menu = controller->GetInGameMenu();
    ASSERT_NE(menu, nullptr);
    menu->SetVisible(true, 0.0f, false);
    cGameState* state = app->GetCurrentState();
    // The first frame under the menu takes note of the display options.
    controller->UpdateScene(0.02f);
    controller->GetGuiRoot()->SetUpdateCallback(LogUpdate);
    controller->GetCurrentLocationRoot()->SetUpdateCallback(LogUpdate);
    g_updates.clear();
    for (int i = 0; i < 20; ++i) controller->UpdateScene(0.02f);
    EXPECT_EQ(flight->GetTime(), 0.0f) << "the flight waits";
    EXPECT_TRUE(g_updates.empty()) << "nor does the GUI move";
    EXPECT_EQ(state->GetPauseCount(), 1) << "raised once, not per frame";
    EXPECT_FALSE(panel->IsPointerOver());

    // A changed display option under the menu places the GUI and the
    // location again, once, with no time passing.
    cProfileStore& profiles = app->GetProfileStore();
    const bool fullscreen = profiles.IsFullscreenMode();
    profiles.SetFullscreenMode(!fullscreen);
    controller->UpdateScene(0.02f);
    controller->UpdateScene(0.02f);
    profiles.SetFullscreenMode(fullscreen);
    EXPECT_EQ(g_updates, (std::vector<std::string>{"gui 0", "room 0"}));

    menu->SetVisible(false, 0.0f, false);
    state->SetPauseCount(0);
    controller->UpdateScene(0.02f);
    EXPECT_GT(flight->GetTime(), 0.0f);
}

// A page over the game (the abilities panel here) hides the aids' drawings,
// but not the in-game menu opened over it: unseen, the menu took every click
// and the game looked frozen.
TEST_F(OverlayTest, TheInGameMenuDrawsOverACoveringPage) {
    cObject* abilities = controller->GetGuiRoot()->FindChild("abilities_panel", true);
    cObject* menu = controller->GetInGameMenu();
    ASSERT_TRUE(abilities && menu);
    abilities->SetVisible(true, 0.0f, false);
    menu->SetVisible(true, 0.0f, false);
    static int draws;
    draws = 0;
    menu->SetDrawCallback([](cObject*) { ++draws; });
    controller->Draw(true);
    EXPECT_EQ(draws, 1);
}

// Gone, the menu gives back the pause it took, also to a screen left while it
// closed (its Main menu); a pause its scripts lifted already is not lifted
// again, and one the screen had before the menu stays.
TEST_F(OverlayTest, TheInGameMenuGivesItsPauseBackWhenItCloses) {
    cObject* menu = controller->GetInGameMenu();
    ASSERT_NE(menu, nullptr);
    cGameState* state = app->GetCurrentState();
    auto openAndClose = [&](int pausedUnder) {
        menu->SetVisible(true, 0.0f, false);
        controller->UpdateScene(0.02f);
        controller->UpdateScene(0.02f);
        EXPECT_EQ(state->GetPauseCount(), pausedUnder);
        menu->SetVisible(false, 0.0f, false);
    };

    openAndClose(1);
    controller->UpdateScene(0.02f);
    EXPECT_EQ(state->GetPauseCount(), 0) << "resumed";

    openAndClose(1);
    cGameState::PauseGame(state, false);
    controller->UpdateScene(0.02f);
    EXPECT_EQ(state->GetPauseCount(), 0) << "lifted once";

    cGameState::PauseGame(state, true);
    openAndClose(1);
    controller->UpdateScene(0.02f);
    EXPECT_EQ(state->GetPauseCount(), 1) << "the screen's own pause";
    cGameState::PauseGame(state, false);

    openAndClose(1);
    app->SetPendingState(GAME_STATE_HOG);
    app->ApplyPendingState();
    controller->UpdateScene(0.02f);
    EXPECT_EQ(state->GetPauseCount(), 0) << "the screen left";
    EXPECT_EQ(app->GetCurrentState()->GetPauseCount(), 0);
}

TEST_F(OverlayTest, AGuiWindowOnTopUpdatesAloneAndTheRestInTheBackground) {
    cObject* gui = controller->GetGuiRoot();
    cObject* window = new cObject();
    window->SetName("window");
    window->SetModal(true);
    gui->AddChild(window);
    controller->PushModal(window);
    cObject* room = controller->GetCurrentLocationRoot();
    room->SetTimer(1.0f, 0.01f, 0.0f);
    Frames(5);
    EXPECT_FLOAT_EQ(room->GetTimerRemaining(), 1.0f) << "the location stands still behind an interface window";
    controller->RemoveModal(window, false);
    Frames(5);
    EXPECT_LT(room->GetTimerRemaining(), 1.0f);
}

TEST_F(OverlayTest, DiaryFlightsAreDeletedWhenTheyEnd) {
    auto* flight = new cAnimator();
    flight->Load("flight.xml");
    controller->GetDiaryFlights().push_back(flight);
    for (int i = 0; i < 3; ++i) controller->UpdateScene(0.02f);
    EXPECT_EQ(controller->GetDiaryFlights().size(), 1u);
    for (int i = 0; i < 5; ++i) controller->UpdateScene(0.02f);
    EXPECT_TRUE(controller->GetDiaryFlights().empty());
}

TEST_F(OverlayTest, TheGameResetEndsTheRunningFlights) {
    Fly("key");
    Fly("coin");
    app->SetPendingState(GAME_STATE_MAIN_MENU);
    app->ApplyPendingState();
    controller->ResetGame(true);
    EXPECT_TRUE(controller->GetItemFlights().empty());
    EXPECT_EQ(controller->GetFinishedItemFlights().size(), 2u);
}

}  // namespace
