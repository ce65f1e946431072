// The misclick penalty: which clicks count, when a penalty starts, what it
// hides and shows while it runs, how it ends, and where it is noted.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "aids/multi_click.h"
#include "engine/game/frame_fixture.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "gl/recording_device.h"
#include "media/input_manager_impl.h"
#include "media/media_services.h"
#include "objects/message.h"
#include "objects/widget_kinds.h"
#include "pg50/renderer.h"
#include "pg50/text_graphic.h"
#include "scene/object.h"

namespace hoe_test {
namespace {

// A hidden-object scene: the play screen's frame under the word-list id.
class cSceneState : public cFramePlayState {
public:
    int GetId() const override { return GAME_STATE_HOG; }
    const char* GetName() const override { return "hog"; }
};

class MultiClickTest : public FrameTest {
protected:
    MultiClickTest() {
        GUI::RegisterWidgetKinds();
        PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
        dir.Write("gui.xml",
                  "<root><object name='gui'>"
                  "<object type='message' name='message'/>"
                  "<object name='gui_panel'><area x='900' y='700' w='100' h='60'/></object>"
                  "</object></root>");
        dir.Write("fx.xml",
                  "<root><object name='penalty_fx'><object name='spark'/><object name='veil'/></object></root>");
    }
    ~MultiClickTest() override {
        app->SetGameController(nullptr);
        PG50::TRenderer::DestroyInstance();
    }

    // A game with these "multiclick" attributes (none: no element), in the
    // room: a bare wall, a lever that answers clicks and a lock that takes
    // items. Counting is switched on as a scene would.
    void Configure(const std::string& multiclick) {
        dir.Write("game.xml", "<root><game_controller gui='gui.xml' default_fade_time='0'>" +
                                  (multiclick.empty() ? std::string() : "<multiclick " + multiclick + "/>") +
                                  "</game_controller></root>");
        app->SetGameController(nullptr);
        auto owned = std::make_unique<cTestController>("game.xml");
        controller = owned.get();
        app->SetGameController(std::move(owned));
        controller->LoadConfiguration();
        EnterRoom(
            "<object name='lever'><area x='100' y='100' w='50' h='50'/>"
            "<event type='OnMouseClick'><action type='SetVar' expr='lever += 1'/></event></object>"
            "<object name='lock'><area x='200' y='100' w='50' h='50'/>"
            "<event type='OnUseItem'><action type='SetVar' expr='lock += 1'/></event></object>");
        controller->SetClickPenaltyEnabled(true);
        // Long enough that the first click only resets the count.
        Frames(60);
    }
    void Standard() { Configure("click_delay='0.5' max_clicks_number='3' effect_duration='2' effect='fx.xml'"); }

    // A click that lasts 0.2 s from the last one: four frames of the click,
    // six more.
    void QuickClick(int x = 500, int y = 400) {
        ClickAt(x, y);
        Frames(6);
    }
    bool Running() { return controller->GetClickPenalty().IsActive(); }
    cObject* Effect() { return controller->GetClickPenalty().GetEffect(); }
};

TEST_F(MultiClickTest, QuickEmptyClicksStartThePenaltyOnlyWithSoundSettings) {
    struct Case {
        const char* settings;
        int startsOn;  // 0: never within eight clicks
    } cases[] = {
        {"", 0},
        {"effect='fx.xml'", 0},
        {"click_delay='0.5' max_clicks_number='3' effect_duration='2'", 4},
        {"click_delay='0.5' max_clicks_number='1' effect_duration='2'", 2},
        {"click_delay='0.1' max_clicks_number='3' effect_duration='2'", 0},
        {"click_delay='0.5' max_clicks_number='0' effect_duration='2'", 0},
        // Nothing would end it: the pointer would stay hidden.
        {"click_delay='0.5' max_clicks_number='3' effect_duration='0'", 0},
        {"click_delay='0.5' max_clicks_number='3' effect_duration='-1'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Configure(c.settings);
        int startedOn = 0;
        for (int click = 1; click <= 8 && !startedOn; ++click) {
            QuickClick();
            if (Running()) startedOn = click;
        }
        EXPECT_EQ(startedOn, c.startsOn);
        EXPECT_TRUE(controller->GetMisclickList().empty()) << "a location screen keeps no list";
    }
}

TEST_F(MultiClickTest, HandledGuiAndPausedClicksNeitherCountNorReset) {
    // A delay that spans the four clicks that do not count.
    Configure("click_delay='1' max_clicks_number='3' effect_duration='2'");
    for (int i = 0; i < 3; ++i) QuickClick();
    ASSERT_EQ(controller->GetClickPenalty().GetClickCount(), 2);

    ClickAt(920, 720);  // the GUI, with no handler
    ClickAt(120, 120);  // the lever's click handler
    ClickAt(220, 120);  // the lock's item handler
    play->SetPauseCount(1);
    ClickAt(500, 400);
    play->SetPauseCount(0);
    EXPECT_FALSE(Running());
    EXPECT_EQ(controller->GetVar("lever"), 1);
    EXPECT_EQ(controller->GetClickPenalty().GetClickCount(), 2);

    // Still within the delay of the last counted click.
    ClickAt(500, 400);
    EXPECT_TRUE(Running());
}

TEST_F(MultiClickTest, APenaltyHidesThePointerBlocksClicksAndEndsByItsTimer) {
    Standard();
    ASSERT_NE(Effect(), nullptr);
    EXPECT_FALSE(Effect()->IsVisible()) << "hidden once loaded";
    for (int i = 0; i < 4; ++i) QuickClick();
    ASSERT_TRUE(Running());

    EXPECT_FALSE(input->cursorVisible);
    EXPECT_TRUE(Effect()->IsVisible());
    EXPECT_FALSE(Effect()->FindChild("spark", false)->IsVisible()) << "system cursors: no spark at the pointer";
    auto* message = dynamic_cast<GUI::cMessage*>(controller->FindGuiObject("message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetDuration(), 5.0f);
    ASSERT_NE(message->GetTextGraphic(), nullptr);
    EXPECT_EQ(message->GetTextGraphic()->GetText(), PG50::str("multiclick_start"));

    // Nothing is pointed: the lever's click goes nowhere.
    play->clicks.clear();
    ClickAt(120, 120);
    EXPECT_EQ(controller->GetVar("lever"), 0);
    EXPECT_EQ(play->clicks, std::vector<std::string>{"0 nothing"});

    Frames(100);  // 2 s in all
    EXPECT_FALSE(Running());
    EXPECT_TRUE(input->cursorVisible);
    EXPECT_FALSE(Effect()->IsVisible());
    ClickAt(120, 120);
    EXPECT_EQ(controller->GetVar("lever"), 1);
}

TEST_F(MultiClickTest, AStoppedPenaltyRestoresAtOnceAndCountingGoesOn) {
    Standard();
    input->SetCursorVisible(false);  // hidden by the game, not the penalty
    for (int i = 0; i < 4; ++i) QuickClick();
    ASSERT_TRUE(Running());
    controller->StopClickPenalty();
    EXPECT_FALSE(Running());
    EXPECT_FALSE(input->cursorVisible) << "the penalty shows only what it hid";
    EXPECT_FALSE(Effect()->IsVisible());

    input->SetCursorVisible(true);
    for (int i = 0; i < 4; ++i) QuickClick();
    EXPECT_TRUE(Running()) << "no leftover timer blocks counting";
    controller->StopClickPenalty();
    EXPECT_TRUE(input->cursorVisible);
}

TEST_F(MultiClickTest, APenaltyInAHiddenObjectSceneIsNotedInItsList) {
    Standard();
    auto* scene = new cSceneState();
    delete g_GameStates[GAME_STATE_HOG];
    g_GameStates[GAME_STATE_HOG] = scene;
    app->SetPendingState(GAME_STATE_HOG);
    app->ApplyPendingState();
    ASSERT_EQ(controller->GetCurrentScreenId(), GAME_STATE_HOG);
    for (int i = 0; i < 4; ++i) QuickClick();
    EXPECT_TRUE(Running());
    EXPECT_EQ(controller->GetMisclickList(), std::vector<std::string>{"room"});
}

TEST_F(MultiClickTest, WithTextureCursorsTheEffectsFirstChildSitsAtThePointer) {
    Standard();
    app->SetCursorManager(std::make_unique<cTextureCursorManager>());
    input = nullptr;
    cInputManager* cursor = GetAppCursorManager();
    cursor->customCursors = true;
    cursor->pointer = PG50::TPoint(300, 250);
    controller->GetClickPenalty().StartPenalty();
    cObject* spark = Effect()->FindChild("spark", false);
    EXPECT_TRUE(spark->IsVisible());
    EXPECT_EQ(spark->GetPosition(), PG50::TVec2(300.0f, 250.0f));
    EXPECT_FALSE(cursor->cursorVisible);
    controller->GetClickPenalty().StopPenalty();
    EXPECT_TRUE(cursor->cursorVisible);
}

}  // namespace
}  // namespace hoe_test
