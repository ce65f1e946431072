// The achievements screen: award counters and their message queue, the
// unlocked marks, the tooltip, opening over a state and going back to it
// (for all three overlays), its two kinds of screen object, and the actions
// that reach the three screens' counters.
#include "states/achievements_state.h"

#include <algorithm>
#include <functional>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "overlay_fixture.h"
#include "script/event.h"

namespace hoe_test {
namespace {

using Calls = std::vector<std::string>;

class Achievements : public OverlayTest {
protected:
    using OverlayTest::OverlayTest;
    int32_t Count(const std::string& name) { return awards->FindAward(name)->count; }
    bool Shown(cObject* owner, const std::string& graphic) { return owner->FindGraphics(graphic)->IsVisible(); }
};

TEST_F(Achievements, CountsStopAtTheirTargetAndAnnounceOnce) {
    cObject* message = Gui("award_message");
    awards->IncAwardValue("explorer", 2, true);
    EXPECT_EQ(Count("explorer"), 2);
    EXPECT_FALSE(message->IsVisible());
    awards->IncAwardValue("explorer", 2, true);
    EXPECT_EQ(Count("explorer"), 3) << "never above the target";
    ASSERT_TRUE(message->IsVisible());
    EXPECT_TRUE(Shown(message, "explorer"));
    EXPECT_FALSE(Shown(message, "door_award"));
    EXPECT_EQ(ShownText(message, "text"), "explorer") << "an id the table lacks shows itself";

    // Complete for good: raised either way, it neither changes nor speaks.
    message->SetVisible(false, 0.0f, false);
    awards->IncAwardValue("explorer", 5, true);
    awards->IncAwardValue("explorer", -5, true);
    EXPECT_EQ(Count("explorer"), 3);
    EXPECT_FALSE(message->IsVisible());
    EXPECT_TRUE(awards->GetMessageQueue().empty());

    // A target of 0 or less is complete from the start and never announced;
    // a missing "value" is such a target, and says so.
    for (const char* name : {"no_target", "below", "no_value"}) {
        awards->IncAwardValue(name, 1, true);
        EXPECT_EQ(Count(name), 0) << name;
    }
    EXPECT_EQ(awards->FindAward("no_value")->target, 0);
    EXPECT_NE(loadOutput.find("award \"no_value\" has no value"), std::string::npos) << loadOutput;
    EXPECT_FALSE(message->IsVisible());
    awards->IncAwardValue("nobody", 1, true);

    // Without the message the count still completes.
    awards->IncAwardValue("door_award", 1, false);
    EXPECT_EQ(Count("door_award"), 1);
    EXPECT_FALSE(message->IsVisible());
}

TEST_F(Achievements, ASecondCompletionWaitsForTheMessage) {
    cObject* message = Gui("award_message");
    awards->IncAwardValue("door_award", 1, true);
    awards->IncAwardValue("explorer", 3, true);
    EXPECT_TRUE(Shown(message, "door_award"));
    EXPECT_EQ(ShownText(message, "text"), "The door opens");
    ASSERT_EQ(awards->GetMessageQueue().size(), 1u);

    // Still showing: the award goes back to the end of the queue.
    awards->HideAwardMessage();
    EXPECT_EQ(awards->GetMessageQueue().size(), 1u);
    EXPECT_TRUE(Shown(message, "door_award"));

    message->SetVisible(false, 0.0f, false);
    awards->HideAwardMessage();
    EXPECT_TRUE(message->IsVisible());
    EXPECT_TRUE(Shown(message, "explorer"));
    EXPECT_FALSE(Shown(message, "door_award"));
    EXPECT_TRUE(awards->GetMessageQueue().empty());
    awards->HideAwardMessage();  // nothing waits: nothing happens
    EXPECT_TRUE(Shown(message, "explorer"));
}

TEST_F(Achievements, WithoutAMessageAwardsCompleteSilently) {
    DestroyObject(Gui("award_message"));
    awards->IncAwardValue("door_award", 1, true);
    awards->IncAwardValue("explorer", 3, true);
    EXPECT_EQ(Count("explorer"), 3);
    EXPECT_TRUE(awards->GetMessageQueue().empty());
}

TEST_F(Achievements, EnteringMarksTheUnlockedAwards) {
    awards->IncAwardValue("door_award", 1, false);
    awards->IncAwardValue("explorer", 2, false);
    awards->ShowAchievements();
    ASSERT_TRUE(FramesUntil(GAME_STATE_ACHIEVEMENTS));
    cObject* screen = awards->GetScreen();
    cObject* door = screen->FindChild("door_award", true);
    EXPECT_TRUE(Shown(door, "unlocked"));
    EXPECT_TRUE(door->FindChild("unlocked", true)->IsVisible()) << "a deeper mark too";
    EXPECT_FALSE(Shown(screen->FindChild("explorer", true), "unlocked")) << "2 of 3";
    EXPECT_FALSE(Shown(screen->FindChild("no_target", true), "unlocked")) << "complete, but nothing was won";
}

TEST_F(Achievements, TheTooltipStandsOverTheAwardInsideTheScreen) {
    cObject* tooltip = awards->GetTooltip();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_TRUE(tooltip->IsPointerTransparent()) << "it never takes the pointer from its award";
    cObject* explorer = awards->GetScreen()->FindChild("explorer", true);
    awards->IncAwardValue("explorer", 2, false);

    struct stCase {
        int x, y;
        float tipX, tipY;
    } cases[] = {
        {100, 200, 30.0f, 160.0f},   // centred above
        {0, 200, 0.0f, 160.0f},      // kept in on the left
        {1000, 200, 824.0f, 160.0f}, // and on the right
        {100, 10, 30.0f, 70.0f},     // no room above: below
    };
    for (const stCase& c : cases) {
        explorer->SetArea(PG50::TRect(c.x, c.y, c.x + 60, c.y + 60), false);
        awards->ShowAwardTooltip(explorer);
        EXPECT_TRUE(tooltip->IsVisible());
        EXPECT_EQ(tooltip->GetPosition().x, c.tipX) << c.x << "," << c.y;
        EXPECT_EQ(tooltip->GetPosition().y, c.tipY) << c.x << "," << c.y;
    }
    EXPECT_EQ(ShownText(tooltip, "text"), "explorer_tooltip");
    EXPECT_TRUE(Shown(tooltip, "count"));
    EXPECT_EQ(ShownText(tooltip, "count"), "2 / 3");

    // A single step shows no count; the hide is at once.
    awards->ShowAwardTooltip(awards->GetScreen()->FindChild("door_award", true));
    EXPECT_FALSE(Shown(tooltip, "count"));
    awards->HideAwardTooltip();
    EXPECT_FALSE(tooltip->IsVisible());
    EXPECT_EQ(tooltip->GetOpacity(), 0.0f);
}

// Each overlay, opened from the play screen, goes back to exactly it once
// its object is hidden, leaves nothing of itself in the history, and ignores
// being opened again while it is current. At shut-down it hands back to the
// play screen, which saves.
TEST_F(Achievements, EveryOverlayGoesBackToItsOpener) {
    cGameState* play = g_GameStates[GAME_STATE_PLAY];
    struct stCase {
        int id;
        std::function<void()> open;
        std::function<cObject*()> screen;
    } cases[] = {
        {GAME_STATE_ACHIEVEMENTS, [&] { awards->ShowAchievements(); }, [&] { return awards->GetScreen(); }},
        {GAME_STATE_COLLECTIONS, [&] { collections->ShowCollections(); }, [&] { return collections->GetScreen(); }},
        {GAME_STATE_SHOP, [&] { shop->ShowShop(); }, [&] { return shop->GetScreen(); }},
    };
    const auto inHistory = [&](int id) {
        const auto& history = app->GetStateHistory();
        return std::any_of(history.begin(), history.end(), [id](cGameState* s) { return s->GetId() == id; });
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(app->GetCurrentState(), play);
        controller->saves.clear();
        c.open();
        EXPECT_EQ(controller->saves.size(), 1u) << "the game is saved before the screen opens";
        ASSERT_TRUE(FramesUntil(c.id));
        auto* overlay = dynamic_cast<cOverlayState*>(app->GetCurrentState());
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->GetReturnStateId(), GAME_STATE_PLAY);
        EXPECT_TRUE(c.screen()->IsVisible());

        c.open();
        EXPECT_EQ(app->GetPendingState(), GAME_STATE_NONE);
        EXPECT_EQ(overlay->GetReturnStateId(), GAME_STATE_PLAY);

        c.screen()->SetVisible(false, 0.2f, false);
        ASSERT_TRUE(FramesUntil(GAME_STATE_PLAY));
        EXPECT_FALSE(inHistory(c.id));
        EXPECT_EQ(overlay->GetReturnStateId(), GAME_STATE_NONE);

        // Shut-down with the overlay open: it closes and the opener comes
        // back, so the game is saved from there.
        c.open();
        ASSERT_TRUE(FramesUntil(c.id));
        EXPECT_TRUE(overlay->IsOverlay());
        EXPECT_FALSE(overlay->CanSave());
        overlay->CloseOverlay();
        app->ApplyPendingState();
        EXPECT_EQ(app->GetCurrentState(), play);
        EXPECT_FALSE(inHistory(c.id));
    }
}

TEST_F(Achievements, AScreenOfItsOwnRunsAloneOverTheStateBelow) {
    awards->ShowAchievements();
    ASSERT_TRUE(FramesUntil(GAME_STATE_ACHIEVEMENTS));
    EXPECT_EQ(controller->GetModalStack().size(), 0u) << "not modal: nothing pushed";
    Take();
    Frame();
    EXPECT_EQ(Take(), (Calls{"update"})) << "the game's frame only; the location stands still";
    app->GetCurrentState()->Draw();
    EXPECT_EQ(Take(), (Calls{"draw"})) << "the play screen under it";
}

std::string GuiChildGame() {
    std::string game = kOverlayGame;
    const std::string own = R"(<achievements object="screens/achievements.xml">)";
    game.replace(game.find(own), own.size(), R"(<achievements gui_child="award_panel">)");
    return game;
}

class AchievementsInTheInterface : public Achievements {
protected:
    AchievementsInTheInterface() : Achievements(GuiChildGame()) {
        std::string gui = kOverlayGui;
        const std::string anchor = R"(<object name="collections_screen")";
        gui.insert(gui.find(anchor), R"(<object name="award_panel" visible="false"/>)");
        dir.Write("gui.xml", gui);
    }
};

TEST_F(AchievementsInTheInterface, TheStateBelowKeepsRunning) {
    ASSERT_EQ(awards->GetScreen(), Gui("award_panel"));
    EXPECT_FALSE(awards->OwnsScreen());
    awards->ShowAchievements();
    EXPECT_TRUE(controller->saves.empty()) << "the game stays on screen: no save";
    ASSERT_TRUE(FramesUntil(GAME_STATE_ACHIEVEMENTS));
    Take();
    Frame();
    EXPECT_EQ(Take(), (Calls{"scene", "location in", "update"})) << "the play screen's own frame";
    awards->GetScreen()->SetVisible(false, 0.0f, false);
    ASSERT_TRUE(FramesUntil(GAME_STATE_PLAY));
}

TEST_F(Achievements, RecordsKeepCountsAsStored) {
    awards->IncAwardValue("explorer", 2, false);
    awards->IncAwardValue("door_award", 1, false);
    cSaveArchive written;
    awards->Save(written);
    auto saved = Reread(written, "game_awards");
    ASSERT_TRUE(saved);
    int32_t value = 0;
    ASSERT_TRUE(saved->GetInt("explorer", value));
    EXPECT_EQ(value, 2);

    awards->Reset();
    awards->LoadSettings();
    EXPECT_EQ(Count("explorer"), 0);
    awards->Load(*saved);
    EXPECT_EQ(Count("explorer"), 2);
    EXPECT_EQ(Count("door_award"), 1);

    // Above its target as stored; missing or mistyped members keep the count;
    // names of no award are passed over.
    auto edited = Record("game_awards", R"("explorer":7,"door_award":"one","ghost":4)");
    ASSERT_TRUE(edited);
    awards->Load(*edited);
    EXPECT_EQ(Count("explorer"), 7);
    EXPECT_EQ(Count("door_award"), 1);
    EXPECT_EQ(awards->FindAward("ghost"), nullptr);
}

// The actions and the controller's award calls reach the three screens.
TEST_F(Achievements, ActionsReachTheCounters) {
    cObject* coin = Hall("coin");
    const std::string script = R"(<object name="giver"><event type="OnMouseClick">
        <action type="IncMoneyValue"/>
        <action type="IncMoneyValue" value="-3"/>
        <action type="IncAwardValue" award="explorer" value="2"/>
        <action type="IncAwardValue" award="door_award" show_message="false"/>
        <action type="IncCollectionValue" collection="key_1" drop_sender="false"/>
      </event></object>)";
    cXmlDocument document(cXmlDocument::FromMemory{}, "<root>" + script + "</root>");
    coin->LoadChildObject(&document, XmlFindNode(document.GetDocument(), "root/object")->ToElement());
    cObject* giver = coin->FindChild("giver", false);
    ASSERT_NE(giver, nullptr);
    giver->FireEvent(EventKind::OnMouseClick, false);

    EXPECT_EQ(shop->GetMoney(), -2) << "1 by default, then 3 spent";
    EXPECT_EQ(Count("explorer"), 2);
    EXPECT_EQ(Count("door_award"), 1);
    EXPECT_FALSE(Gui("award_message")->IsVisible());
    EXPECT_EQ(collections->FindCollectionItem("key_1")->count, 1);
    EXPECT_EQ(controller->GetVar("groups"), 1) << "the one key completes its group";

    // The menu's and the diary's award: one step with the message.
    controller->cGameController::RaiseAward("explorer");
    EXPECT_EQ(Count("explorer"), 3);
    EXPECT_TRUE(Gui("award_message")->IsVisible());
}

}  // namespace
}  // namespace hoe_test
