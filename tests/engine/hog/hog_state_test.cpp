// The word-list scene: settings and panels at entry, the list and its slots,
// the refill after a stroke, picking and tools, completion with its flags
// and awards, the hint, saving, leaving and bad data.
#include "hog/hog_state.h"

#include <algorithm>

#include "aids/hint.h"
#include "aids/inventory.h"
#include "core/save_archive.h"
#include "game/state_services.h"
#include "hog_fixture.h"
#include "media/music_player.h"
#include "objects/static_text.h"
#include "pg50/platform.h"
#include "pg50/text_graphic.h"
#include "scene/animator.h"
#include "script/event.h"
#include "states/gallery_states.h"

namespace hoe_test {
namespace {

const char* const kSettings =
    "stroke_duration='0.5'>"
    "<visible_text_color r='255' g='0' b='0' a='255'/><invisible_text_color r='0' g='0' b='255' a='255'/>"
    "<picked_text_color r='0' g='255' b='0' a='255'/><picked_tool_text_color r='255' g='255' b='0' a='255'/>"
    "<visible_text_shadow r='0' g='0' b='0' a='255' x='2' y='1'/>"
    "<stroke_texture source='missing.png'/><stroke_texture source='stroke.png'/>"
    "<pick_effect effect='fly.xml' effect_fly='true'/>"
    "<loc_pantry use_unique_text_place='true'/>"
    "<loc_quick><pick_effect effect=''/></loc_quick>"
    "<loc_plain awards_enabled='false'><pick_effect effect=''/></loc_plain>"
    "<loc_flat stroke_duration='0'><pick_effect effect='nothing.xml'/></loc_flat>"
    "<loc_gallery awards_enabled='false' saving_enabled='false'><pick_effect effect=''/></loc_gallery>";

class HogScene : public HogTest {
protected:
    HogScene() : HogTest(kSettings) {}

    PG50::TColor SlotColour(size_t index) const {
        auto* text = dynamic_cast<GUI::cStaticText*>(state->GetTextSlots()[index]);
        return text->GetTextGraphic()->GetColor();
    }
    std::vector<std::string> ListKeys() const {
        std::vector<std::string> keys;
        for (const stHoGroup* entry : state->GetList()) keys.push_back(entry->key);
        return keys;
    }
};

bool SameColour(const PG50::TColor& a, const PG50::TColor& b) {
    return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f &&
           std::abs(a.a - b.a) < 0.01f;
}

TEST_F(HogScene, EntryReadsSettingsBindsPanelsAndSlots) {
    EnterScene("kitchen", Pickable("key"));
    EXPECT_EQ(state->GetStrokeDuration(), 0.5f);
    EXPECT_EQ(state->GetStrokeTextureCount(), 1u) << "the texture that does not load is skipped";
    EXPECT_EQ(state->GetPickEffect(), "fly.xml");
    EXPECT_TRUE(SameColour(state->GetVisibleStyle().color, {1, 0, 0, 1}));
    EXPECT_EQ(state->GetVisibleStyle().shadowOffset, PG50::TVec2(2, 1));
    EXPECT_EQ(state->GetListPanel(), Gui("ho_list"));
    EXPECT_EQ(state->GetInventoryPanel(), Gui("inventory"));
    ASSERT_EQ(state->GetTextSlots().size(), 3u) << "only the text children are slots";
    EXPECT_TRUE(Gui("ho_list")->IsVisible());
    EXPECT_FALSE(Gui("inventory")->IsVisible());
    EXPECT_FALSE(Gui("panel")->IsEnabled());
    const int off = Var("panel_off"), on = Var("panel_on"), hidden = Var("m3_hide");

    state->OnLeave();
    EXPECT_FALSE(Gui("ho_list")->IsVisible());
    EXPECT_TRUE(Gui("inventory")->IsVisible());
    EXPECT_TRUE(Gui("panel")->IsEnabled());
    EXPECT_EQ(Var("panel_on"), on + 1);
    EXPECT_EQ(Var("m3_hide"), hidden + 1);
    state->OnEnter();
    EXPECT_EQ(Var("panel_off"), off + 1);
}

TEST_F(HogScene, GroupsMakeEntriesAndTheCountShowsInTheText) {
    EnterScene("kitchen", Pickable("c1", "coin") + Pickable("c2", "coin") + Pickable("c3", "coin") +
                              Pickable("key") + Pickable("vase") + Pickable("cup", "unique_cup"));
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"coin", "key", "vase"})) << "the unique group is never listed";
    EXPECT_EQ(state->GetTotal(), 6);
    EXPECT_EQ(SlotText(0), "coin_03");
    EXPECT_EQ(SlotText(1), "key");
    EXPECT_EQ(SlotText(2), "vase");
    EXPECT_TRUE(Gui("ho_objects_cnt")->IsVisible()) << "six objects left, three slots";

    Click("c2");
    EXPECT_TRUE(Obj("c2")->IsPicked());
    EXPECT_FALSE(Obj("c2")->IsVisible());
    EXPECT_EQ(SlotText(0), "coin_03") << "the text changes when the object reaches its slot";
    Frames(1.2f);
    EXPECT_EQ(SlotText(0), "coin_02");
    Click("c2");
    EXPECT_EQ(state->GetFound(), 1) << "a found object is not counted twice";
    Click("c1");
    Click("c3");
    Frames(1.2f);
    EXPECT_EQ(SlotText(0), "coin_00");
    EXPECT_TRUE(SameColour(SlotColour(0), {0, 1, 0, 1}));
    EXPECT_FALSE(Gui("ho_objects_cnt")->IsVisible()) << "three left, three slots";
}

TEST_F(HogScene, UniqueEntryTakesTheLastSlotOnlyInItsMode) {
    EnterScene("pantry", Pickable("c1", "coin") + Pickable("c2", "coin") + Pickable("key") + Pickable("vase") +
                             Pickable("cup", "unique_cup"));
    EXPECT_EQ(SlotText(0), "coin_02");
    EXPECT_EQ(SlotText(1), "key");
    EXPECT_EQ(SlotText(2), "") << "the last slot is kept for the unique object";
    // The entry beyond the shown slots waits for one, and gets it.
    Click("key");
    Frames(2.0f);
    EXPECT_EQ(SlotText(1), "vase");

    EXPECT_TRUE(state->CallStaticCallback("ShowOnlyUnique", EventKind::None, nullptr, nullptr));
    EXPECT_TRUE(controller->GetFlag("pantryshow_only_unique"));
    EXPECT_EQ(SlotText(0), "");
    EXPECT_EQ(SlotText(1), "");
    EXPECT_EQ(SlotText(2), "unique_cup");
}

// With the last slot kept for the cup, the list has two slots: c and d wait.
// c is found while it waits; the counter runs while more objects are left
// than the list can name; a freed slot takes d; the cup's own stroke in the
// last slot hands nothing of the list on.
TEST_F(HogScene, WithTheUniquePlaceTheListHasTheSlotsBeforeTheLast) {
    EnterScene("pantry", Pickable("a") + Pickable("b") + Pickable("c") + Pickable("d") +
                             Pickable("cup", "unique_cup"));
    auto counter = [&]() -> std::string {
        cObject* shown = Gui("ho_objects_cnt");
        if (!shown->IsVisible()) return "";
        return std::string(dynamic_cast<GUI::cStaticText*>(shown)->GetTextGraphic()->GetText());
    };
    auto slots = [&]() { return std::vector<std::string>{SlotText(0), SlotText(1), SlotText(2)}; };
    EXPECT_EQ(slots(), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(counter(), "5");

    Click("c");
    Frames(2.0f);
    EXPECT_TRUE(state->GetStrokes().empty()) << "a waiting entry's find strikes no slot";
    EXPECT_EQ(slots(), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(counter(), "4");
    Click("b");
    Frame();
    EXPECT_EQ(counter(), "3") << "a, d and the cup are left for two named slots";
    Frames(2.0f);
    EXPECT_EQ(slots(), (std::vector<std::string>{"a", "d", ""})) << "the last waiting entry takes the freed slot";
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"a", "d", "c"}));

    // The cup found while c, found, still waits behind the named slots.
    EXPECT_TRUE(state->CallStaticCallback("ShowOnlyUnique", EventKind::None, nullptr, nullptr));
    Click("cup");
    Frames(2.0f);
    EXPECT_EQ(slots(), (std::vector<std::string>{"", "", "unique_cup"}));
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"a", "d", "c"})) << "the cup's slot takes no listed entry";
    EXPECT_EQ(counter(), "");
}

TEST_F(HogScene, UniqueModeAnnouncesTheLastObjectOncePerScene) {
    const std::string objects = Pickable("key") + Pickable("cup", "unique_cup") +
                                "<event type='OnMessage'><if condition='$only_unique'>"
                                "<action type='SetVar' expr='only_unique += 1'/></if></event>";
    EnterScene("pantry", objects);
    state->CallStaticCallback("ShowOnlyUnique", EventKind::None, nullptr, nullptr);
    Click("key");
    Frames(1.2f);
    EXPECT_EQ(Var("only_unique"), 1);
    state->OnLeave();
    state->OnEnter();
    Frame();
    EXPECT_EQ(Var("only_unique"), 1) << "once per scene";
    // A new game forgets the marks.
    state->Reset();
    state->OnEnter();
    state->CallStaticCallback("ShowOnlyUnique", EventKind::None, nullptr, nullptr);
    Frame();
    EXPECT_EQ(Var("only_unique"), 2);
}

TEST_F(HogScene, StrokeAfterTheFlightThenTheLastWaitingEntryTakesTheSlot) {
    EnterScene("kitchen", Pickable("a") + Pickable("b") + Pickable("c") + Pickable("d") + Pickable("e"));
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    Click("a");
    ASSERT_EQ(state->GetFlights().size(), 1u);
    ASSERT_EQ(state->GetStrokes().size(), 1u);
    EXPECT_FLOAT_EQ(state->GetStrokes()[0].time, -1.0f) << "the stroke waits for the flight";

    Frames(1.0f);
    EXPECT_EQ(state->GetStrokes()[0].visibleWidth, 0);
    Frames(0.24f);
    EXPECT_TRUE(state->GetFlights().empty());
    ASSERT_EQ(state->GetStrokes().size(), 1u) << "the flight's end does not strike the slot again";
    EXPECT_NEAR(state->GetStrokes()[0].visibleWidth, 19, 1) << "revealed left to right";
    Frames(0.28f);
    EXPECT_EQ(state->GetStrokes()[0].visibleWidth, 40);
    Frames(0.36f);
    EXPECT_EQ(SlotText(0), "a");
    Frames(0.08f);
    EXPECT_EQ(SlotText(0), "e") << "the last waiting entry, 1.9 s after the pick";
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"e", "b", "c", "d"}));
    EXPECT_TRUE(state->GetStrokes().empty());
}

TEST_F(HogScene, AWaitingEntryFoundEarlyIsStruckInItsSlotAndHandsItOn) {
    // a, b and c are shown; d, the coins and e wait. The coins and e are
    // found while they wait.
    EnterScene("quick", Pickable("a") + Pickable("b") + Pickable("c") + Pickable("d") + Pickable("c1", "coin") +
                            Pickable("c2", "coin") + Pickable("e"));
    for (const char* name : {"e", "c1", "c2", "a"}) Click(name);
    cObject* slot = state->GetTextSlots()[0];
    auto strokeWidth = [&]() {
        for (const auto& stroke : state->GetStrokes()) {
            if (stroke.slot == slot) return stroke.visibleWidth;
        }
        return -1;
    };
    const struct {
        float seconds;
        const char* text;
        int strokeWidth;
    } steps[] = {{1.0f, "e", 40}, {0.5f, "coin_00", 40}, {0.5f, "d", -1}};
    for (const auto& step : steps) {
        Frames(step.seconds);
        EXPECT_EQ(SlotText(0), step.text);
        EXPECT_EQ(strokeWidth(), step.strokeWidth) << step.text;
    }
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"d", "b", "c"}));
}

TEST_F(HogScene, ZeroStrokeDurationOrAMissingEffectStillRefill) {
    // "flat": no stroke duration, and a pick effect file that is not there.
    EnterScene("flat", Pickable("a") + Pickable("b") + Pickable("c") + Pickable("d"));
    Click("a");
    ASSERT_EQ(state->GetFlights().size(), 1u);
    Frame();
    EXPECT_TRUE(state->GetFlights().empty()) << "a flight without its file ends at once";
    ASSERT_EQ(state->GetStrokes().size(), 1u);
    Frames(0.5f);
    EXPECT_EQ(SlotText(0), "d");
}

TEST_F(HogScene, ReentryDropsFoundEntriesFromTheFrontUntilTheListFits) {
    EnterScene("quick", Pickable("a") + Pickable("b") + Pickable("c") + Pickable("d") + Pickable("e"));
    Obj("a")->SetPicked(true);
    Obj("b")->SetPicked(true);
    state->OnLeave();
    state->OnEnter();
    EXPECT_EQ(state->GetFound(), 2);
    EXPECT_EQ(ListKeys(), (std::vector<std::string>{"e", "d", "c"}));
    EXPECT_EQ(SlotText(0), "e");
}

TEST_F(HogScene, SlotColoursFollowWhatThePlayerCanDo) {
    EnterScene("quick", Pickable("shown") + Pickable("hidden", "", "visible='false'") +
                            Pickable("off", "", "enabled='false'") + GaffAndShelf());
    const PG50::TColor visible{1, 0, 0, 1}, invisible{0, 0, 1, 1}, picked{0, 1, 0, 1}, tool{1, 1, 0, 1};
    ASSERT_EQ(ListKeys(), (std::vector<std::string>{"shown", "hidden", "off", "gaff"}));
    EXPECT_TRUE(SameColour(SlotColour(0), visible));
    EXPECT_TRUE(SameColour(SlotColour(1), invisible));
    EXPECT_TRUE(SameColour(SlotColour(2), invisible));
    EXPECT_EQ(dynamic_cast<GUI::cStaticText*>(state->GetTextSlots()[0])->GetShadowOffset(), PG50::TVec2(2, 1));
    Click("shown");
    EXPECT_TRUE(SameColour(SlotColour(0), picked));
    // The gaff waits; a found slot hands it over after its stroke.
    Frames(1.0f);
    ASSERT_EQ(SlotText(0), "gaff");
    Click("gaff");
    Frame();
    EXPECT_TRUE(SameColour(SlotColour(0), tool)) << "its tool is on the pointer";
}

TEST_F(HogScene, ToolsRideThePointerFlyHomeOrCountWhenUsed) {
    EnterScene("quick", GaffAndShelf() + Pickable("key"));
    input->pointer = PG50::TPoint(410, 305);
    Click("gaff");
    const cHeldTools& tools = state->GetHeldTools();
    ASSERT_TRUE(tools.IsHolding());
    EXPECT_FALSE(Obj("gaff")->IsVisible());
    EXPECT_TRUE(Obj("gaff_on_cursor")->IsVisible());
    EXPECT_EQ(state->GetFound(), 0) << "a tool counts only once used";
    Frames(1.0f / 16, 1.0f / 32);
    EXPECT_EQ(Obj("gaff_on_cursor")->GetPosition(), PG50::TVec2(250, 175)) << "half way after 1/16 s";
    Frames(1.0f / 16, 1.0f / 32);
    EXPECT_EQ(Obj("gaff_on_cursor")->GetPosition(), PG50::TVec2(400, 300)) << "the pivot on the pointer";
    EXPECT_TRUE(controller->GetFlag("hog_locked"));
    // The tool's item is on the pointer too; the scene's picture of it is
    // the one drawn there.
    ASSERT_NE(controller->GetSelectedItem(), nullptr);
    state->Draw();
    EXPECT_FALSE(controller->itemOnPointer);

    // A use that does not take the item: "OnFail", the item goes, the tool
    // flies home.
    ASSERT_NE(controller->GetInventory().FindSlotGraphic("gaff"), nullptr);
    state->OnClick(0, Obj("key"));
    EXPECT_EQ(Var("gaff_fail"), 1);
    EXPECT_EQ(controller->GetInventory().FindSlotGraphic("gaff"), nullptr);
    EXPECT_FALSE(tools.IsHolding());
    ASSERT_EQ(tools.GetFlying().size(), 1u);
    Frames(0.5f);
    EXPECT_TRUE(tools.GetFlying().empty());
    EXPECT_TRUE(Obj("gaff")->IsVisible());
    const PG50::TVec2 landed = Obj("gaff_on_cursor")->GetPosition() - PG50::TVec2(100, 50);
    EXPECT_LT(std::sqrt(landed.x * landed.x + landed.y * landed.y), 5.0f);
    Frame();
    EXPECT_FALSE(controller->GetFlag("hog_locked"));

    // A right click puts it back.
    Click("gaff");
    state->OnClick(1, nullptr);
    EXPECT_FALSE(tools.IsHolding());
    EXPECT_EQ(tools.GetFlying().size(), 1u);
    EXPECT_EQ(Var("gaff_fail"), 1);
    Frames(0.5f);
    // An item on the pointer that no tool carries is the controller's to draw.
    controller->SelectItem(controller->GetInventory().AddItem("gaff", 1, false), false);
    ASSERT_NE(controller->GetSelectedItem(), nullptr);
    state->Draw();
    EXPECT_TRUE(controller->itemOnPointer);
    controller->RemoveFromInventory("gaff", false);
    ASSERT_EQ(controller->GetSelectedItem(), nullptr);

    // A use that takes the item finds the tool.
    Click("gaff");
    Click("shelf");
    state->OnClick(0, Obj("shelf"));
    EXPECT_TRUE(Obj("gaff")->IsPicked());
    EXPECT_EQ(state->GetFound(), 1);
    EXPECT_FALSE(tools.IsBusy());
}

// The in-game menu (which pauses the scene) or a window of the interface
// opened with a tool on the pointer: the click that opens it lets the tool
// go, and its flight home hung frozen in mid-air until the window closed.
TEST_F(HogScene, AToolFlyingHomeLandsAtOnceWhileTheSceneStandsStill) {
    for (const bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "the menu's pause" : "a window of the interface");
        EnterScene("quick", GaffAndShelf() + Pickable("key"));
        input->pointer = PG50::TPoint(410, 305);
        Click("gaff");
        Frames(0.2f);
        state->OnClick(0, Obj("key"));
        const cHeldTools& tools = state->GetHeldTools();
        ASSERT_EQ(tools.GetFlying().size(), 1u);
        if (menu) {
            cGameState::PauseGame(state, true);
        } else {
            controller->PushModal(Gui("panel"));
        }
        Frame();
        EXPECT_TRUE(tools.GetFlying().empty());
        EXPECT_TRUE(Obj("gaff")->IsVisible());
        EXPECT_FALSE(Obj("gaff_on_cursor")->IsVisible());
        EXPECT_EQ(Obj("gaff_on_cursor")->GetPosition(), PG50::TVec2(100, 50)) << "back where it was taken";
        if (menu) {
            cGameState::PauseGame(state, false);
        } else {
            controller->RemoveModal(Gui("panel"), false);
        }
    }
}

TEST_F(HogScene, CompletionOnceAfterTheFlightsWithFlagsEventAndAwards) {
    EnterScene("kitchen", Pickable("a") + Pickable("b") + "<object name='dialog' modal='true' visible='false'/>");
    Click("a");
    Click("b");
    EXPECT_TRUE(state->IsComplete());
    Frame();
    EXPECT_TRUE(controller->GetFlag("hog_locked")) << "the flights still run";
    EXPECT_FALSE(controller->GetFlag("complete_kitchen"));
    Frames(1.1f);
    EXPECT_TRUE(controller->GetFlag("complete_kitchen"));
    EXPECT_FALSE(controller->GetFlag("hog_locked"));
    EXPECT_EQ(Var("completes"), 1);
    EXPECT_EQ(TakeAwards(), (std::vector<std::string>{"award_ho_without_hint_1", "award_ho_without_hint_2",
                                                      "award_ho_without_hint_3", "award_ho_without_hint_4",
                                                      "award_ho_without_hint_5"}))
        << "no misclick awards in normal mode";
    Frames(0.2f);
    EXPECT_EQ(Var("completes"), 1);
    EXPECT_TRUE(TakeAwards().empty());

    // Entered again complete: completes again, its flag and event with it;
    // its awards were counted, in advanced mode too, and a continued game
    // (its flags read back) does not count them again.
    controller->SetFlag("advanced_mode", true);
    controller->GetMisclickList().push_back("elsewhere");
    auto reenter = [&] {
        controller->SetFlag("complete_kitchen", false);
        state->OnLeave();
        state->OnEnter();
        EXPECT_TRUE(state->IsComplete());
        Frame();
        EXPECT_TRUE(controller->GetFlag("complete_kitchen"));
    };
    reenter();
    EXPECT_EQ(Var("completes"), 2);
    EXPECT_TRUE(TakeAwards().empty());
    const auto saved = controller->GetMainFlags();
    controller->ResetGameFlags();
    for (const auto& [name, value] : saved) controller->SetFlag(name, value);
    reenter();
    EXPECT_EQ(Var("completes"), 3);
    EXPECT_TRUE(TakeAwards().empty());

    // In a new game they count again: in advanced mode with the misclick
    // awards, without the hint ones once the hint was used here; and none
    // once the penalty struck here.
    controller->GetHint().Refill();
    Obj("dialog")->SetVisible(true, 0.0f, false);
    EXPECT_TRUE(cHogState::CmdShowHint(EventKind::None, nullptr));
    Obj("dialog")->SetVisible(false, 0.0f, false);
    controller->ResetGameFlags();
    controller->SetFlag("advanced_mode", true);
    reenter();
    EXPECT_EQ(TakeAwards(), (std::vector<std::string>{"award_ho_without_missclick", "award_ho_without_missclick_2",
                                                      "award_ho_without_missclick_3",
                                                      "award_ho_without_missclick_4"}));
    controller->GetMisclickList().push_back("kitchen");
    controller->ResetGameFlags();
    controller->SetFlag("advanced_mode", true);
    reenter();
    EXPECT_TRUE(TakeAwards().empty());
}

TEST_F(HogScene, ContinuedStraightIntoTheSceneItsAwardsAreJudged) {
    // A game saved in the scene and continued from the main menu: the menu
    // leaves the history as it goes, so no screen lies behind the scene.
    EnterScene("kitchen", Pickable("a"));
    app->RemoveFromStateHistory(GAME_STATE_PLAY);
    ASSERT_TRUE(app->GetStateHistory().empty());
    Click("a");
    Frames(1.1f);
    EXPECT_TRUE(controller->GetFlag("complete_kitchen"));
    EXPECT_EQ(Var("completes"), 1);
    EXPECT_TRUE(controller->GetFlag("ho_awarded_kitchen"));
    EXPECT_EQ(TakeAwards().size(), 5u) << "the without-hint awards";
}

TEST_F(HogScene, FromTheGalleryNoFlagEventOrAwardAndTheGalleryReturns) {
    EnterScene("gallery", Pickable("a"));
    EXPECT_FALSE(state->CanSave()) << "saving_enabled off";
    app->SetPendingState(GAME_STATE_HO_COLLECTOR);
    app->ApplyPendingState();
    app->SetPendingState(GAME_STATE_HOG);
    app->ApplyPendingState();
    ASSERT_EQ(app->GetCurrentState(), state);
    Click("a");
    Frame();
    EXPECT_FALSE(controller->GetFlag("complete_gallery"));
    EXPECT_EQ(Var("completes"), 0);
    EXPECT_TRUE(TakeAwards().empty());
    EXPECT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_HO_COLLECTOR);
}

TEST_F(HogScene, FromTheGalleryLocationTheSceneLeadsBackThere) {
    // The gallery's card sends the player into the scene's own location: the
    // finished scene is left for the gallery's location, not hidden under
    // the gallery's screen, which would draw nothing but the hidden scene.
    EnterFirst({{"gallery_room", "hocollector", "<object name='gallery_room'/>"},
                {"gallery", "hog",
                 "<object name='gallery'><event type='OnComplete'><action type='SetVar' expr='completes += 1'/>"
                 "</event>" +
                     Pickable("a") + "</object>"}});
    Frame();
    ASSERT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_HO_COLLECTOR);
    controller->GoToLocation("gallery", 0.0f, 0.0f, 0);
    for (int i = 0; i < 10 && controller->GetCurrentLocationId() != "gallery"; ++i) Frame();
    Frame();
    ASSERT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_HOG);
    Click("a");
    Frames(1.2f);
    EXPECT_EQ(controller->GetCurrentLocationId(), "gallery_room");
    EXPECT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_HO_COLLECTOR);
    EXPECT_TRUE(controller->GetCurrentLocationRoot()->IsVisible());
    EXPECT_FALSE(controller->GetFlag("complete_gallery"));
    EXPECT_EQ(Var("completes"), 0);
}

TEST_F(HogScene, AReplayThatVisitedTheBoardStillEndsInTheGallery) {
    // The replay's scene, then the match-three board's location and back:
    // the screen left last is the board's, and so is the location left last.
    EnterFirst({{"gallery_room", "hocollector", "<object name='gallery_room'/>"},
                {"board", "matchthree", "<object name='board'/>"},
                {"gallery", "hog",
                 "<object name='gallery'><event type='OnComplete'><action type='SetVar' expr='completes += 1'/>"
                 "</event>" +
                     Pickable("a") + "</object>"}});
    Frame();
    auto* collector = dynamic_cast<cHOCollector*>(app->GetCurrentState());
    ASSERT_NE(collector, nullptr);
    collector->LaunchHO(EventKind::None, nullptr);
    ASSERT_TRUE(controller->IsUsingSecondPair());
    auto moveTo = [&](const char* id) {
        controller->GoToLocation(id, 0.0f, 0.0f, 0);
        for (int i = 0; i < 10 && controller->GetCurrentLocationId() != id; ++i) Frame();
        Frame();
    };
    moveTo("gallery");
    moveTo("board");
    ASSERT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_MATCH_THREE);
    moveTo("gallery");
    ASSERT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_HOG);
    EXPECT_FALSE(app->GetCurrentState()->CanSave());
    Click("a");
    Frames(1.2f);
    EXPECT_EQ(controller->GetCurrentLocationId(), "gallery_room");
    EXPECT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_HO_COLLECTOR);
    EXPECT_FALSE(controller->IsUsingSecondPair()) << "the game's own flags again";
    EXPECT_EQ(Var("completes"), 0);
    EXPECT_FALSE(controller->GetFlag("complete_gallery"));
    controller->SetUseSecondPair(true);
    EXPECT_FALSE(controller->GetFlag("complete_gallery")) << "nor on the replay's flags";
}

TEST_F(HogScene, AwardsOffStillCompletesAndNoSavingUnderTheGallery) {
    EnterScene("plain", Pickable("a"));
    EXPECT_TRUE(state->CanSave());
    Click("a");
    Frame();
    EXPECT_TRUE(controller->GetFlag("complete_plain"));
    EXPECT_TRUE(TakeAwards().empty()) << "awards_enabled off";
    app->SetPendingState(GAME_STATE_HO_COLLECTOR);
    app->ApplyPendingState();
    app->SetPendingState(GAME_STATE_HOG);
    app->ApplyPendingState();
    EXPECT_FALSE(state->CanSave());
}

TEST_F(HogScene, HintPointsAtTheListOrLetsThePlayScreenDecide) {
    EnterScene("quick", Pickable("a") + GaffAndShelf() + "<object name='dialog' modal='true' visible='false'/>");
    cHint& hint = controller->GetHint();
    auto ask = [&] { return cHogState::CmdShowHint(EventKind::None, nullptr); };

    hint.SetHintTime(30.0f);
    hint.SetCharge(0.0f);
    EXPECT_TRUE(ask()) << "not charged: nothing";
    EXPECT_EQ(hint.GetTarget(), nullptr);

    hint.Refill();
    EXPECT_FALSE(ask());
    EXPECT_EQ(hint.GetTarget(), Obj("a")) << "never the tool";
    EXPECT_TRUE(state->GetUsedHintRoots().empty()) << "a listed object keeps the award";

    hint.Refill();
    Obj("dialog")->SetVisible(true, 0.0f, false);
    ASSERT_FALSE(controller->GetModalStack().empty());
    EXPECT_TRUE(ask());
    EXPECT_EQ(state->GetUsedHintRoots(), (std::vector<std::string>{"quick"}));
    Obj("dialog")->SetVisible(false, 0.0f, false);

    // Nothing listed to point at but the tool: the scene is marked, and the
    // inventory is left as it was.
    hint.Refill();
    Obj("a")->SetPicked(true);
    EXPECT_TRUE(ask());
    EXPECT_EQ(state->GetUsedHintRoots().size(), 2u);
    EXPECT_EQ(controller->GetInventory().FindItemByName("gaff"), nullptr);
}

// Only the tool is left to find, and the location has a target the play
// screen's hint ranks higher (a way to a side board). The hint rings the
// tool, lying or carried; a carried one is back in its place at once. Only
// with no tool to show does the play screen's hint decide.
TEST_F(HogScene, HintShowsTheToolTheListStillAsksFor) {
    EnterScene("quick", GaffAndShelf() +
                            "<object name='side' hint_priority='101'><event type='OnMouseClick'>"
                            "<action type='SetGameState' state='matchthree'/></event></object>");
    cHint& hint = controller->GetHint();
    for (const bool carried : {false, true}) {
        SCOPED_TRACE(carried ? "carried" : "lying");
        if (carried) {
            Click("gaff");
            Frame();
            ASSERT_TRUE(state->GetHeldTools().IsHolding());
            ASSERT_TRUE(controller->GetFlag("hog_locked"));
        }
        hint.Cancel();
        hint.Refill();
        EXPECT_TRUE(cHogState::CmdShowHint(EventKind::None, nullptr));
        EXPECT_EQ(hint.GetTarget(), Obj("gaff"));
        EXPECT_FALSE(state->GetHeldTools().IsBusy());
        EXPECT_TRUE(Obj("gaff")->IsVisible());
        EXPECT_FALSE(Obj("gaff_on_cursor")->IsVisible());
        EXPECT_EQ(controller->GetInventory().FindItemByName("gaff"), nullptr);
        EXPECT_FALSE(controller->GetFlag("hog_locked"));
    }
    EXPECT_EQ(state->GetUsedHintRoots().size(), 2u);

    Obj("gaff")->SetPicked(true);
    hint.Cancel();
    hint.Refill();
    EXPECT_TRUE(cHogState::CmdShowHint(EventKind::None, nullptr));
    EXPECT_EQ(hint.GetTarget(), Obj("side")) << "nothing on the list left to show";
}

// The list names a, and b and c, which cannot be seen yet; d to g wait for a
// slot. The hint asks for what the list names; only when nothing named can
// be shown does it point at a thing that waits.
TEST_F(HogScene, HintAsksForWhatTheListNames) {
    EnterScene("quick", Pickable("a") + Pickable("b", "", "visible='false'") + Pickable("c", "", "visible='false'") +
                            Pickable("d") + Pickable("e") + Pickable("f") + Pickable("g"));
    ASSERT_EQ(SlotText(0), "a");
    cHint& hint = controller->GetHint();
    for (int i = 0; i < 8; ++i) {
        hint.Refill();
        EXPECT_FALSE(cHogState::CmdShowHint(EventKind::None, nullptr));
        EXPECT_EQ(hint.GetTarget(), Obj("a")) << "ask " << i;
    }
    Click("a");
    hint.Refill();
    EXPECT_FALSE(cHogState::CmdShowHint(EventKind::None, nullptr));
    const std::vector<cObject*> waiting = {Obj("d"), Obj("e"), Obj("f"), Obj("g")};
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), hint.GetTarget()), waiting.end());
}

TEST_F(HogScene, SaveAndLeavePutACarriedToolHome) {
    EnterScene("quick", GaffAndShelf());
    Click("gaff");
    ASSERT_NE(controller->GetInventory().FindItemByName("gaff"), nullptr);
    Frame();
    ASSERT_TRUE(controller->GetFlag("hog_locked"));
    cSaveArchive archive;
    state->Save(archive);
    EXPECT_FALSE(controller->GetFlag("hog_locked")) << "saved with no tool carried";
    EXPECT_TRUE(Obj("gaff")->IsVisible());
    EXPECT_FALSE(Obj("gaff_on_cursor")->IsVisible());
    EXPECT_EQ(controller->GetInventory().FindItemByName("gaff"), nullptr);
    EXPECT_FALSE(state->GetHeldTools().IsBusy());
    state->OnLeave();
    state->OnEnter();
    EXPECT_EQ(state->GetTools().size(), 1u) << "collected anew at each entry";

    Click("gaff");
    Frame();
    ASSERT_TRUE(controller->GetFlag("hog_locked"));
    state->OnClick(1, nullptr);
    state->OnLeave();
    EXPECT_TRUE(Obj("gaff")->IsVisible()) << "a tool flying home lands at once";
    EXPECT_FALSE(state->GetHeldTools().IsBusy());
    EXPECT_FALSE(controller->GetFlag("hog_locked")) << "nothing of the scene is carried outside it";
}

TEST_F(HogScene, QuickPicksRaiseTheFastPickingAwards) {
    struct stCase {
        const char* what;
        uint32_t window;
        std::vector<uint32_t> gaps;
        std::vector<std::string> awards;
        int count;
    };
    // The first pick comes long after the clock's zero, so it starts a run.
    const std::vector<stCase> cases = {
        {"50 ms apart resets", cFastPicking::kListedWindowMs, {0, 50, 50, 50}, {}, 0},
        {"600 ms apart",
         cFastPicking::kListedWindowMs,
         {0, 600, 600, 600, 600, 600, 600, 600},
         {"award_ho_fast_picking", "award_ho_fast_picking_2", "award_ho_fast_picking_3", "award_ho_fast_picking_4"},
         1},
        {"unique after 1500 ms", cFastPicking::kUniqueWindowMs, {0, 600, 1500}, {}, 0},
        {"listed after 1500 ms", cFastPicking::kListedWindowMs, {0, 600, 1500}, {"award_ho_fast_picking"}, 2},
    };
    EnterScene("quick", Pickable("a"));
    Take();
    for (const stCase& c : cases) {
        PG50::TPlatform::UseTestClock(true, 10000);
        cFastPicking picking;
        for (uint32_t gap : c.gaps) {
            PG50::TPlatform::AdvanceTestClock(gap);
            picking.Pick(c.window, controller);
        }
        EXPECT_EQ(TakeAwards(), c.awards) << c.what;
        EXPECT_EQ(picking.GetCount(), c.count) << c.what;
    }
    PG50::TPlatform::UseTestClock(false);
}

class HogMusic : public HogTest {
protected:
    HogMusic() : HogTest("stop_playing_music='true'>") {}
};

TEST_F(HogMusic, MusicStaysPausedForLoadingAndPuzzles) {
    auto player = std::make_unique<cMusicPlayer>();
    cMusicPlayer* music = player.get();
    app->SetMusicPlayer(std::move(player));
    EnterScene("quick", Pickable("a"));
    const struct {
        int pending;
        bool paused;
    } cases[] = {{GAME_STATE_LOADING, true}, {GAME_STATE_MINIGAME_FIFTEEN, true}, {GAME_STATE_CUSTOM_MG, true},
                 {GAME_STATE_PLAY, false}, {GAME_STATE_MAIN_MENU, false}};
    for (const auto& c : cases) {
        state->PreInit();
        EXPECT_TRUE(music->IsPaused());
        app->SetPendingState(c.pending);
        state->OnLeave();
        EXPECT_EQ(music->IsPaused(), c.paused) << "leaving to " << c.pending;
        app->SetPendingState(GAME_STATE_NONE);
        state->OnEnter();
    }
}

TEST_F(HogMusic, WithoutStrokeTexturesAStrokeRunsUnseenAndStillRefills) {
    EnterScene("quick", Pickable("a") + Pickable("b") + Pickable("c") + Pickable("d"));
    EXPECT_EQ(state->GetStrokeTextureCount(), 0u);
    Click("a");
    ASSERT_EQ(state->GetStrokes().size(), 1u);
    EXPECT_EQ(state->GetStrokes()[0].visibleWidth, 0);
    Frames(0.6f);
    EXPECT_EQ(SlotText(0), "d");
}

// A game file without "root/hog": no panel is bound, picks still count and
// the scene completes.
class HogBare : public HogTest {
protected:
    HogBare() : HogTest("") {}
};

TEST_F(HogBare, WithoutSettingsOrListPanelPicksCount) {
    EnterScene("quick", Pickable("a") + Pickable("b"));
    EXPECT_EQ(state->GetListPanel(), nullptr);
    EXPECT_TRUE(state->GetTextSlots().empty());
    Click("a");
    EXPECT_EQ(state->GetFound(), 1);
    Frame();
    EXPECT_EQ(dynamic_cast<GUI::cStaticText*>(Gui("ho_objects_cnt"))->GetTextGraphic()->GetText(), "1");
    Click("b");
    Frame();
    EXPECT_TRUE(controller->GetFlag("complete_quick"));
}

}  // namespace
}  // namespace hoe_test
