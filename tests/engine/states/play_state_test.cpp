// The location play screen: the controller's frame in its order, the pause
// that stills the location alone, the draw with the location-pass mark, and
// its named callbacks.
#include "states/play_state.h"

#include <set>

#include "core/xml_document.h"
#include "game/game_state_table.h"
#include "objects/slider.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "screen_fixture.h"

namespace hoe_test {
namespace {

using Calls = std::vector<std::string>;

class PlayState : public ScreenTest {
protected:
    void SetUp() override {
        EnterFirst({{"hall", "play", "<object name='hall'/>"}});
        play = g_GameStates[GAME_STATE_PLAY];
        ASSERT_EQ(app->GetCurrentState(), play);
    }
    cGameState* play = nullptr;
};

TEST_F(PlayState, PauseStillsTheLocationAloneAndCountsWithoutFloor) {
    Frame();
    EXPECT_EQ(Take(), (Calls{"scene", "location in", "update"}));
    EXPECT_FALSE(controller->IsInLocationUpdate());

    cGameState::PauseGame(play, true);
    cGameState::PauseGame(play, true);
    cGameState::PauseGame(play, false);
    EXPECT_EQ(play->GetPauseCount(), 1);
    Frame();
    EXPECT_EQ(Take(), (Calls{"scene", "update"})) << "the interface, clicks and queued actions still run";

    cGameState::PauseGame(play, false);
    Frame();
    EXPECT_EQ(Take(), (Calls{"scene", "location in", "update"}));
    // Below zero is not paused either.
    cGameState::PauseGame(play, false);
    EXPECT_EQ(play->GetPauseCount(), -1);
    Frame();
    EXPECT_EQ(Take(), (Calls{"scene", "location in", "update"}));
}

bool g_coverWhileDrawn = false;
int g_rootDraws = 0;

TEST_F(PlayState, DrawsTheLocationUnderThePassMarkThenTheOverlays) {
    cObject* root = controller->GetCurrentLocationRoot();
    g_rootDraws = 0;
    root->SetDrawCallback([](cObject*) {
        ++g_rootDraws;
        g_coverWhileDrawn = cGraphics::IsCoverMode();
    });
    play->Draw();
    EXPECT_EQ(g_rootDraws, 1);
    EXPECT_TRUE(g_coverWhileDrawn);
    EXPECT_FALSE(cGraphics::IsCoverMode());
    EXPECT_EQ(Take(), (Calls{"draw"}));

    // A play screen never entered has no controller to draw.
    cPlayState standalone;
    standalone.Draw();
    EXPECT_TRUE(Take().empty());
}

TEST_F(PlayState, EntersAndLeavesOnceAndRegistersItsCallbacks) {
    EXPECT_TRUE(play->IsActive());
    EXPECT_EQ(play->GetController(), controller);
    play->OnEnter();
    EXPECT_TRUE(play->IsActive());
    play->OnLeave();
    play->OnLeave();
    EXPECT_FALSE(play->IsActive());

    Calls names;
    std::set<std::string> common;
    for (const stCommonCallback& entry : GetCommonCallbacks()) common.insert(entry.name);
    for (const auto& entry : play->GetStaticCallbacks())
        if (!common.count(entry.first)) names.push_back(entry.first);
    EXPECT_EQ(names, (Calls{"ExitGame", "GetItemFromInventory", "ResetSlider", "ScrollInventoryLeft",
                            "ScrollInventoryRight", "ShowHint"}));
    // The aids' callbacks answer, doing nothing yet.
    for (const char* name : {"GetItemFromInventory", "ScrollInventoryLeft", "ShowHint", "ResetSlider"})
        EXPECT_TRUE(play->CallStaticCallback(name, 43, nullptr, nullptr)) << name;

    // Outside a run the platform only says that it has no run to end.
    PG50::pfDebugCaptureBegin();
    EXPECT_TRUE(play->CallStaticCallback("ExitGame", 43, nullptr, nullptr));
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("TPlatform::Exit(0)"), std::string::npos) << debug;
}

TEST_F(PlayState, LetsGoOfAControllerThatGoesAndTakesTheNextOneOnEntry) {
    // A screen outside the table (a held minigame, say) lets go as well.
    cPlayState held;
    held.OnEnter();
    ASSERT_EQ(held.GetController(), controller);

    auto owned = std::make_unique<cScreenController>();
    cScreenController* next = owned.get();
    app->SetGameController(std::move(owned));  // the old controller is deleted here
    controller = next;
    EXPECT_EQ(play->GetController(), nullptr);
    EXPECT_EQ(held.GetController(), nullptr);
    EXPECT_TRUE(play->IsActive());
    // Still current: the frame and the draw do nothing rather than reach the deleted controller.
    Frame();
    play->Draw();
    EXPECT_TRUE(Take().empty());

    play->OnLeave();
    play->OnEnter();
    EXPECT_EQ(play->GetController(), next);
    Frame();
    EXPECT_EQ(Take(), (Calls{"scene", "location in", "update"}));
}

// "ResetSlider" sends its target slider back to 0, eased, its percent text
// following; any other target is left alone.
TEST_F(PlayState, ResetSliderEasesTheSliderBackToZero) {
    std::unique_ptr<cObject> object(CreateObjectByType("slider"));
    cXmlDocument doc(cXmlDocument::FromMemory{},
                     "<object type='slider' name='s' start_position='80'>"
                     "<graphics><source_rect x='0' y='0' w='120' h='20'/></graphics>"
                     "<graphics><source_rect x='0' y='0' w='120' h='20'/></graphics>"
                     "<graphics><source_rect x='0' y='0' w='120' h='20'/></graphics>"
                     "<graphics><source_rect x='0' y='0' w='20' h='20'/></graphics>"
                     "<percent_indicator name='pct' format='%d%%'/>"
                     "<object name='pct'><graphics name='text' type='text' size='12' width='60' height='20'/></object>"
                     "</object>");
    object->LoadFromXml(&doc, XmlFindNode(doc.GetDocument(), "object")->ToElement());
    auto* slider = dynamic_cast<GUI::cSlider*>(object.get());
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->GetPercent(), 80);

    EXPECT_TRUE(play->CallStaticCallback("ResetSlider", 43, slider, nullptr));
    EXPECT_EQ(slider->GetTargetPercent(), 0);
    EXPECT_EQ(slider->GetPercent(), 80) << "eased, not at once";
    for (int i = 0; i < 50; ++i) slider->Update(0.02f);
    EXPECT_EQ(slider->GetPercent(), 0);
    EXPECT_EQ(std::string(object->FindChild("pct", false)->FindGraphics("text")->GetShownText()), "0%");

    cObject plain;
    EXPECT_TRUE(play->CallStaticCallback("ResetSlider", 43, &plain, nullptr));
}

}  // namespace
}  // namespace hoe_test
