// The demo's game file and location list, played through the application's
// frame: the hall's door fades into the garden and back, the hall's side
// slides into the study and back, each by its own script; the hall's scripts
// count, signal and reorder, and the interface calls the play screen.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "game/cutscene.h"
#include "game/cutscene_host.h"
#include "game/game_state_table.h"
#include "gl/recording_device.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/action_record.h"
#include "script/conditional_block.h"
#include "script/event.h"

namespace {

using hoe_test::ControllerTest;

// The play screen, with the named callback the demo's hint button calls.
int g_hintRequests = 0;
class cPlayWithHint : public cGameState {
public:
    cPlayWithHint() {
        RegisterStaticCallback("ShowHint", [](int, cObject*) {
            ++g_hintRequests;
            return true;
        });
    }
    int GetId() const override { return GAME_STATE_PLAY; }
    const char* GetName() const override { return "play"; }
};
using hoe_test::cTestController;

class DemoGame : public ControllerTest {
protected:
    DemoGame() : demo(std::string(HOE_SOURCE_DIR) + "/demo") {
        PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
        auto owned = std::make_unique<cTestController>(app->GetConfig().gameFile);
        controller = owned.get();
        app->SetGameController(std::move(owned));
    }
    ~DemoGame() override { PG50::TRenderer::DestroyInstance(); }

    // The player clicks the object of the current location; the move it
    // requests is recorded.
    void Click(const std::string& name) {
        cObject* object = controller->GetCurrentLocationRoot()->FindChild(name, true);
        ASSERT_NE(object, nullptr) << name;
        object->FireEvent(EventKind::OnMouseClick, false);
        if (const cLocationRecord* target = controller->GetMoveTarget()) moves.push_back(target->id);
    }

    hoe_test::ScopedChdir demo;
    std::vector<std::string> moves;
};

TEST_F(DemoGame, FadeIntoTheGardenAndSlideIntoTheStudy) {
    PG50::pfDebugCaptureBegin();
    ASSERT_TRUE(controller->LoadConfiguration());
    std::vector<std::string> ids;
    for (const auto& entry : controller->GetLocations()) ids.push_back(entry.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"cellar", "cellar_board", "chains", "chess", "court", "credits",
                                             "crest", "cupboard", "dusty_mirror", "fifteen", "garden", "hall",
                                             "hocollector", "lever_box", "main_menu", "mgcollector", "moons", "pantry",
                                             "study", "tower", "workshop"}));
    EXPECT_EQ(controller->GetLocationStateType("pantry"), GAME_STATE_HOG_PAIRS);
    EXPECT_EQ(controller->GetLocationStateType("main_menu"), GAME_STATE_MAIN_MENU);
    EXPECT_EQ(controller->GetLocationStateType("cellar"), GAME_STATE_HOG);
    EXPECT_EQ(controller->GetLocationStateType("workshop"), GAME_STATE_HOG_BY_FORM);
    EXPECT_EQ(controller->GetLocationStateType("cupboard"), GAME_STATE_MINIGAME_TILES_SHIFT);
    EXPECT_EQ(controller->GetLocationStateType("dusty_mirror"), GAME_STATE_MINIGAME_ERASING);
    for (const char* id : {"garden", "hall", "study"}) {
        EXPECT_EQ(controller->GetLocationStateType(id), GAME_STATE_PLAY) << id;
        controller->LoadLocationById(id);
        ASSERT_NE(Root(id), nullptr) << id;
    }
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(debug.find("duplicated"), std::string::npos) << debug;
    EXPECT_EQ(debug.find("cannot load"), std::string::npos) << debug;
    ASSERT_NE(controller->FindGuiObject("map"), nullptr);

    // The first move, to the start location, completes on the next frame.
    controller->GoToLocation(controller->GetStartLocation(), controller->GetDefaultLocationFadeTime(),
                             controller->GetDefaultLocationAppearTime(), 0);
    Frame();
    ASSERT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(app->GetCurrentState(), g_GameStates[GAME_STATE_PLAY]);
    EXPECT_TRUE(controller->FindLocation("hall")->started);

    // The door, unlocked by the key, fades out over its 0.5 s and completes
    // one frame after.
    controller->SetFlag("door_opened", true);
    Click("garden");
    ASSERT_EQ(moves, (std::vector<std::string>{"garden"}));
    EXPECT_FLOAT_EQ(controller->GetFadeTime(), 0.5f);
    EXPECT_EQ(Settle(0.02f), 26);
    EXPECT_EQ(controller->GetCurrentLocationId(), "garden");
    controller->DrawLocationTransition();

    // The way back fades with the game file's default time.
    Click("way_back");
    EXPECT_FLOAT_EQ(controller->GetFadeTime(), 0.5f);
    Settle(0.02f);
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(controller->GetPreviousLocation(), "garden");

    // The study, through the hall's left edge, slides in from the left over
    // its appear time.
    Click("study");
    EXPECT_EQ(controller->GetTransitionDirection(), ScrollDirection::Right);
    EXPECT_EQ(Settle(0.02f), 2) << "a slide leaves at once";
    ASSERT_EQ(controller->GetCurrentLocationId(), "study");
    cObject* study = Root("study");
    const PG50::TVec2 offset = GetTransitionOffset(ScrollDirection::Right);
    EXPECT_LT(offset.x, 0.0f);
    EXPECT_EQ(study->GetPosition().x, offset.x);
    float previous = offset.x;
    for (int frame = 0; frame < 40 && controller->GetTransitionDirection() != 0; ++frame) {
        Frame(0.02f);
        controller->DrawLocationTransition();
        EXPECT_GE(study->GetPosition().x, previous) << "frame " << frame;
        previous = study->GetPosition().x;
    }
    EXPECT_EQ(controller->GetTransitionDirection(), 0) << "the 0.6 s slide is over";
    EXPECT_EQ(study->GetPosition().x, 0.0f);

    // And back through the study's right edge, the hall coming from the right.
    Click("hall");
    EXPECT_EQ(controller->GetTransitionDirection(), ScrollDirection::Left);
    Settle(0.02f);
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(moves, (std::vector<std::string>{"garden", "hall", "study", "hall"}));

    std::vector<std::string> recent;
    for (const cLocationRecord* record : controller->GetRecentlyVisited()) recent.push_back(record->id);
    EXPECT_EQ(recent, (std::vector<std::string>{"garden", "study", "hall"}));
    for (const char* id : {"garden", "hall", "study"}) EXPECT_TRUE(controller->FindLocation(id)->started) << id;
}

// The hall's trapdoor to the cellar stays out of sight (and out of the
// hint's way) until the study's box is open.
TEST_F(DemoGame, TheCellarsTrapdoorShowsOnceTheBoxIsOpen) {
    ASSERT_TRUE(controller->LoadConfiguration());
    controller->GoToLocation("hall", 0.0f, 0.0f, 0);
    Frame();
    ASSERT_EQ(controller->GetCurrentLocationId(), "hall");
    cObject* trapdoor = Root("hall")->FindChild("cellar", false);
    ASSERT_NE(trapdoor, nullptr);
    EXPECT_FALSE(trapdoor->IsVisible());
    Root("hall")->FireEvent(EventKind::OnEnterLocation, true);
    EXPECT_FALSE(trapdoor->IsVisible());
    controller->SetFlag("box_opened", true);
    Root("hall")->FireEvent(EventKind::OnEnterLocation, true);
    EXPECT_TRUE(trapdoor->IsVisible());
    Click("cellar");
    EXPECT_EQ(moves, (std::vector<std::string>{"cellar"}));
}

// The ending's music box in the hall: it comes out only once every flag of
// the ending's condition is set (its one list, which the hall's "ending_due"
// looks at), is then the hint's answer over the finished cellar's trapdoor,
// and drops out of the hint once the ending has been seen.
TEST_F(DemoGame, TheMusicBoxComesOutOnceEverythingIsDoneAndIsHinted) {
    ASSERT_TRUE(controller->LoadConfiguration());
    controller->GoToLocation("hall", 0.0f, 0.0f, 0);
    Frame();
    ASSERT_EQ(controller->GetCurrentLocationId(), "hall");
    cObject* hall = Root("hall");
    cObject* box = hall->FindChild("music_box", false);
    ASSERT_NE(box, nullptr);
    cObject* due = hall->FindChild("ending_due", false);
    ASSERT_NE(due, nullptr);
    const cEvent* entry = due->GetHandler(EventKind::OnTimerEnd);
    ASSERT_TRUE(entry && !entry->GetBlocks().empty());
    std::vector<std::string> flags;
    for (const stConditionTerm& term : entry->GetBlocks().front()->GetTerms()) {
        EXPECT_FALSE(term.negated) << term.name;
        flags.push_back(term.name);
    }
    ASSERT_GE(flags.size(), 10u);
    hall->FindChild("key", false)->SetVisible(false, 0.0f, false);
    // The game builds every location; the trapdoor's link needs its cellar.
    controller->LoadLocationById("cellar");
    ASSERT_NE(Root("cellar"), nullptr);

    for (size_t missing = 0; missing < flags.size(); ++missing) {
        for (size_t i = 0; i < flags.size(); ++i) controller->SetFlag(flags[i], i != missing);
        due->FireEvent(EventKind::OnTimerEnd, false);
        EXPECT_FALSE(box->IsVisible()) << flags[missing] << " is not set";
    }
    controller->SetFlag(flags.back(), true);
    due->FireEvent(EventKind::OnTimerEnd, false);
    ASSERT_TRUE(box->IsVisible());
    hall->FireEvent(EventKind::OnEnterLocation, true);
    EXPECT_TRUE(hall->FindChild("cellar", false)->IsVisible());
    EXPECT_EQ(controller->FindHintTarget(), box);

    controller->SetFlag("demo_complete", true);
    hall->FireEvent(EventKind::OnEnterLocation, true);
    EXPECT_TRUE(box->IsVisible()) << "kept for another listen";
    EXPECT_NE(controller->FindHintTarget(), box);
}

TEST_F(DemoGame, HallScriptsCountSignalReorderAndCallThePlayScreen) {
    delete g_GameStates[GAME_STATE_PLAY];
    g_GameStates[GAME_STATE_PLAY] = new cPlayWithHint();
    ASSERT_TRUE(controller->LoadConfiguration());
    controller->GoToLocation("hall", 0.1f, 0.1f, 0);
    Settle();
    ASSERT_EQ(controller->GetCurrentLocationId(), "hall");
    cObject* hall = Root("hall");
    cObject* hint = hall->FindChild("hint_text", false);
    cGraphics* sign = hall->FindChild("sign", false)->FindGraphics("title");
    ASSERT_FALSE(hint->IsVisible());
    const PG50::TColor plain = sign->GetColor();

    // Taking the key counts it and tells the hall: the sign lights up and the
    // hint types itself out; the message's flag is down again afterwards.
    Click("key");
    EXPECT_FALSE(hall->FindChild("key", false)->IsVisible());
    EXPECT_EQ(controller->GetVar("items_found"), 1);
    EXPECT_FALSE(controller->GetFlag("$key_found"));
    EXPECT_TRUE(hint->IsVisible());
    EXPECT_NE(sign->GetColor(), plain);
    EXPECT_NEAR(sign->GetColor().b, 128.0f / 255.0f, 1e-4);

    // A second key would not bring the hint back.
    hint->SetVisible(false, 0.0f, false);
    Click("key");
    EXPECT_EQ(controller->GetVar("items_found"), 2);
    EXPECT_FALSE(hint->IsVisible());

    // The candle comes to the front at the next replay, not during its click.
    Click("candle");
    EXPECT_NE(hall->GetChildren().back()->GetName(), "candle");
    controller->RunQueuedActions();
    EXPECT_EQ(hall->GetChildren().back()->GetName(), "candle");

    // The interface's hint button calls the play screen's "ShowHint".
    g_hintRequests = 0;
    controller->FindGuiObject("hint")->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_EQ(g_hintRequests, 1);
}

// The garden's sundial starts the gardener's cutscene over the game's
// template, once; the study's shelf reads a voice line out.
TEST_F(DemoGame, TheSundialsCutsceneAndTheShelfsVoiceLine) {
    ASSERT_TRUE(controller->LoadConfiguration());
    controller->GoToLocation("garden", 0.1f, 0.1f, 0);
    Settle();
    ASSERT_EQ(controller->GetCurrentLocationId(), "garden");
    Click("sundial");
    cCutsceneHost* host = GetCutsceneHost();
    const cCutscene* player = host->GetCutscene();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_CUTSCENE);
    EXPECT_EQ(player->GetBarHeight(), 80);
    ASSERT_NE(player->GetSkipObject(), nullptr);
    ASSERT_NE(player->GetSkipAllObject(), nullptr);
    EXPECT_NE(player->GetBackObject(), nullptr);
    // Next and Skip answer the pointer over their own pictures only, their
    // labels left out: a click on Next, or elsewhere in the bar, steps.
    EXPECT_EQ(player->GetSkipObject()->GetBoundingRect(), PG50::TRect(680, 18, 840, 62));
    EXPECT_EQ(player->GetSkipAllObject()->GetBoundingRect(), PG50::TRect(852, 18, 1012, 62));
    EXPECT_FALSE(player->IsNeedClick()) << "the garden's subtitles change by themselves";
    ASSERT_EQ(player->GetSubtitles().size(), 3u);
    EXPECT_TRUE(player->HasVoiceOver());
    EXPECT_EQ(player->GetDrivenObject(), "mill");

    // Its end marks the intro as seen; the dial is quiet from then on.
    app->SetPendingState(GAME_STATE_PLAY);
    host->RestoreAfterCutscene();
    EXPECT_TRUE(controller->GetFlag("garden_intro_seen"));
    Click("sundial");
    EXPECT_EQ(host->GetCutscene(), player);

    controller->GoToLocation("study", 0.1f, 0.1f, 0);
    Settle();
    ASSERT_EQ(controller->GetCurrentLocationId(), "study");
    Click("shelf");
    const auto* line = dynamic_cast<const cCutscene*>(Root("study")->FindChild("shelf", true)->GetVoiceOverCutscene());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetSubtitles().front().voice, "vo_study");
}

}  // namespace
