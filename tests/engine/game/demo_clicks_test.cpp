// The demo played by clicks through the play screen's frame: pointer and
// key events go through the input manager, the controller dispatches them to
// the scene's objects, and the executor runs the scripts' moves, flags and
// windows.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "aids/inventory.h"
#include "game/game_controller.h"
#include "gl/recording_device.h"
#include "pg50/event.h"
#include "pg50/renderer.h"
#include "scene/object.h"

namespace {

using hoe_test::FrameTest;

class DemoClicks : public FrameTest {
protected:
    DemoClicks() : demo(std::string(HOE_SOURCE_DIR) + "/demo") {
        PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
        auto owned = std::make_unique<hoe_test::cTestController>(app->GetConfig().gameFile);
        controller = owned.get();
        app->SetGameController(std::move(owned));
    }
    ~DemoClicks() override {
        app->SetGameController(nullptr);
        PG50::TRenderer::DestroyInstance();
    }

    // Frames until the move is over and the new location has faded in.
    void Arrive() {
        Settle();
        Frames(40);
    }

    hoe_test::ScopedChdir demo;
};

TEST_F(DemoClicks, ThroughTheDoorIntoTheGardenBackAndIntoTheStudy) {
    ASSERT_TRUE(controller->LoadConfiguration());
    controller->GoToLocation(controller->GetStartLocation(), 0.0f, 0.0f, 0);
    Arrive();
    ASSERT_EQ(controller->GetCurrentLocationId(), "hall");

    // The door, with the key taken into the bar and put on the pointer (this
    // play screen has no inventory callbacks): its flag, then the fade into
    // the garden.
    ClickAt(880, 650);
    controller->SelectItem(controller->GetInventory().FindDefinition("inv_key")->item, true);
    ClickAt(700, 420);
    EXPECT_EQ(play->clicks.back(), "0 garden");
    EXPECT_TRUE(controller->GetFlag("door_opened"));
    Arrive();
    ASSERT_EQ(controller->GetCurrentLocationId(), "garden");

    // The way back shows itself on entry; along the left edge.
    ClickAt(30, 400);
    EXPECT_EQ(play->clicks.back(), "0 way_back");
    Arrive();
    ASSERT_EQ(controller->GetCurrentLocationId(), "hall");

    // The study slides in from the left side.
    ClickAt(30, 400);
    Arrive();
    ASSERT_EQ(controller->GetCurrentLocationId(), "study");
    cObject* note = controller->GetCurrentLocationRoot()->FindChild("note", false);
    ASSERT_NE(note, nullptr);

    // The desk opens the note; while it is open, the way out is not there.
    ClickAt(500, 660);
    ASSERT_TRUE(note->IsVisible());
    EXPECT_EQ(controller->GetTopObject(), note);
    ClickAt(980, 400);
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);
    EXPECT_EQ(play->clicks.back(), "0 nothing");

    // Enter reads it ("ok_btn"), and it goes.
    KeyDown(PG50::TEvent::kEnter);
    Frame();
    KeyUp(PG50::TEvent::kEnter);
    Frames(2);
    EXPECT_TRUE(controller->GetFlag("note_read"));
    EXPECT_FALSE(note->IsVisible());
    EXPECT_TRUE(controller->GetModalStack().empty());

    ClickAt(980, 400);
    Arrive();
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(play->clicks.back(), "0 hall");
}

}  // namespace
