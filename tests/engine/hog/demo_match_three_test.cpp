// The demo's cellar board, built in-process from the demo's own data with a
// seeded random sequence and played to its win by clicks on chips: each
// click runs the chip's own "ClickOnChip", its removal fades the chip and asks
// for "DeleteChip".
#include <gtest/gtest.h>

#include "engine/game/controller_fixture.h"
#include "script/event.h"
#include "gl/recording_device.h"
#include "hog/match_three_state.h"
#include "pg50/random.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "game/game_state_table.h"

namespace {

using hoe_test::ControllerTest;
using hoe_test::cTestController;

class DemoMatchThree : public ControllerTest {
protected:
    DemoMatchThree() : demo(std::string(HOE_SOURCE_DIR) + "/demo") {
        PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
        auto owned = std::make_unique<cTestController>(app->GetConfig().gameFile);
        controller = owned.get();
        app->SetGameController(std::move(owned));
    }
    ~DemoMatchThree() override {
        app->SetGameController(nullptr);
        cGraphics::ResetCoverState();
        PG50::TRenderer::DestroyInstance();
    }

    // Frames until the board rests or is won (a won board goes back to its
    // scene and stops); false at the limit.
    bool Rest(cMatchThreeState& screen) {
        for (int i = 0; i < 600; ++i) {
            Frame();
            if (screen.IsAtRest() || screen.IsFinished()) return true;
        }
        return false;
    }

    hoe_test::ScopedChdir demo;
};

TEST_F(DemoMatchThree, TheCellarBoardIsPlayedToAWinByClicksOnChips) {
    ASSERT_TRUE(controller->LoadConfiguration());
    auto* screen = dynamic_cast<cMatchThreeState*>(g_GameStates[GAME_STATE_MATCH_THREE]);
    ASSERT_NE(screen, nullptr);
    const cMatchThreeLevel* level = screen->FindLevel("cellar");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->width, 7);
    EXPECT_EQ(level->height, 7);
    EXPECT_EQ(level->dirtTotal, 5);
    EXPECT_EQ(level->fromLocation, "cellar");
    EXPECT_EQ(screen->ChipElementCount(), 4);
    EXPECT_EQ(screen->ItemElementCount(), 1);

    controller->GoToLocation("cellar_board", 0.0f, 0.0f, 0);
    Settle();
    ASSERT_EQ(app->GetCurrentState(), screen);
    PG50::TRandom::Seed(0);
    // Entering has built the board once; this build starts from the seed.
    screen->SetEntered(false);
    screen->BuildBoard("cellar_board");
    ASSERT_EQ(screen->GetCurrentLevel(), level);
    cObject* counter = controller->GetCurrentLocationRoot()->FindChild("frozen_counter", false);
    EXPECT_EQ(counter->FindGraphics("counter")->GetShownText(), "05 / 05");

    int moves = 0;
    for (; moves < 60 && !screen->IsFinished(); ++moves) {
        ASSERT_TRUE(Rest(*screen)) << "move " << moves;
        if (screen->IsFinished()) break;
        stMatchThreeMove move;
        ASSERT_TRUE(screen->GetGrid().FindMove(move)) << "a board at rest offers a move";
        const int width = screen->GetGrid().Width();
        cObject* source = screen->GetChipAt(move.source / width, move.source % width);
        cObject* target = screen->GetChipAt(move.target / width, move.target % width);
        source->FireEvent(EventKind::OnMouseClick, false);
        target->FireEvent(EventKind::OnMouseClick, false);
        EXPECT_NE(screen->GetSwapDirection(), PG50::TPoint(0, 0)) << "move " << moves;
    }
    EXPECT_TRUE(screen->IsFinished()) << moves << " moves";
    EXPECT_TRUE(controller->GetFlag("cellar_board_won"));
    EXPECT_GE(screen->GetGoalCounters()[0], 5);
    EXPECT_GE(screen->GetGoalCounters()[1], 5);
}

}  // namespace
