// The extras' screens: the hidden-object and minigame galleries with their
// replay scenes and flag pairs, and the credits' built and laid-out column.
#include <algorithm>

#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "screen_fixture.h"
#include "states/credits_state.h"
#include "states/gallery_states.h"
#include "support/png_writer.h"

namespace hoe_test {
namespace {

// --- Galleries ---

constexpr const char* kGallery = R"(<object name="gallery">
  <object name="hocollector_buttons"><object name="ho_hall"/><object name="ho_garden"/></object>
  <object name="mgcollector_buttons"><object name="mg_tiles"/></object>
  <object name="templates"/>
</object>)";

// Each child of the root bears the name of a gallery button and holds the scene that button
// replays. The hall's OnStart sets a flag, so a test can tell on which flag pair the scene ran.
// The garden has no handlers, so replacing the hall with it shows only in the tree.
constexpr const char* kReplays = R"(<root>
  <ho_hall><event type="OnStart"><action type="SetFlag" flag="ho_hall_done" value="true"/></event></ho_hall>
  <ho_garden/>
</root>)";

// Enters the hidden-object gallery as the first state, with one of its two cards already won. The
// replay files lie on the disk because a launch reads them at that moment; one test removes such a
// file between two launches.
class Galleries : public ScreenTest {
protected:
    void SetUp() override {
        dir.Write("gui/ho_screen.xml", kReplays);
        dir.Write("gui/minigame_screen.xml", "<root><mg_tiles/></root>");
        // A card's button is enabled by a main-game flag of the button's own name. The flag must
        // be set before the gallery is entered, because the buttons take their state on entry.
        // ho_garden gets no flag and so stays disabled.
        controller->SetFlag("ho_hall", true);
        EnterFirst({{"gallery", "hocollector", kGallery}});
        ho = dynamic_cast<cHOCollector*>(g_GameStates[GAME_STATE_HO_COLLECTOR]);
        ASSERT_NE(ho, nullptr);
        ASSERT_EQ(app->GetCurrentState(), ho);
    }
    cObject* Find(const char* name) { return controller->GetCurrentLocationRoot()->FindChild(name, true); }
    // Goes through the bound callback, with the button passed as the object, since the button's
    // name picks the scene. The assertion proves only that the state knew the callback. In a
    // helper it also ends only the helper, so the calling test runs on after a failure.
    void Launch(cGameState* state, const char* callback, const char* button) {
        ASSERT_TRUE(state->CallBoundCallback(callback, 43, Find(button), nullptr));
    }
    // A state asked for is only pending until a frame runs, so the checks after a switch need the
    // Frame here.
    void Switch(int id) {
        app->SetPendingState(id);
        Frame();
    }

    cHOCollector* ho = nullptr;
};

// Follows a replay from its launch to the return to the gallery and watches both flag pairs on the
// way.
TEST_F(Galleries, ReplayRunsOnEmptiedFlagsAndTheMainGameIsUntouched) {
    EXPECT_TRUE(Find("ho_hall")->IsEnabled());
    EXPECT_FALSE(Find("ho_garden")->IsEnabled());
    EXPECT_FALSE(ho->CanSave());

    controller->SetUseSecondPair(true);
    // Written while the second pair is in use, so the launch has something to clear. Without this
    // line the check for an empty replay pair would pass by itself.
    controller->SetFlag("left_over", true);
    Launch(ho, "LaunchHO", "ho_hall");
    EXPECT_TRUE(controller->IsUsingSecondPair());
    EXPECT_TRUE(controller->GetFlag("ho_hall_done")) << "OnStart ran on the replay pair";
    EXPECT_FALSE(controller->GetFlag("left_over")) << "the replay pair starts empty";
    ASSERT_EQ(Find("templates")->GetChildren().size(), 1u);
    // The replay scene hangs in the gallery's own tree, so saving is switched off on it to keep
    // its state out of the player's records.
    EXPECT_FALSE(Find("templates")->ChildAt(0)->IsSavingEnabled());

    // A second launch replaces the first scene.
    Launch(ho, "LaunchHO", "ho_garden");
    ASSERT_EQ(Find("templates")->GetChildren().size(), 1u);
    // The one child must also be the scene the gallery points to. A count of one alone would pass
    // if the launch had kept the hall's scene.
    EXPECT_EQ(Find("templates")->ChildAt(0), ho->GetReplayScene());

    // Back in the gallery: main flags, buttons from them, the scene gone.
    Switch(GAME_STATE_PLAY);
    // The gallery does its clearing up when it is entered, so the test has to leave it for another
    // state first and then come back.
    Switch(GAME_STATE_HO_COLLECTOR);
    EXPECT_FALSE(controller->IsUsingSecondPair());
    // The replay set this flag on the second pair only. Reading false here, on the main pair,
    // shows that nothing was carried over.
    EXPECT_FALSE(controller->GetFlag("ho_hall_done"));
    EXPECT_TRUE(Find("ho_hall")->IsEnabled());
    EXPECT_TRUE(Find("templates")->GetChildren().empty());
    // The scene left the tree with the return, so the gallery's pointer must be cleared too, or it
    // would point at an object that is gone.
    EXPECT_EQ(ho->GetReplayScene(), nullptr);

    // Launches are the gallery's own.
    EXPECT_FALSE(g_GameStates[GAME_STATE_PLAY]->CallBoundCallback("LaunchHO", 43, Find("ho_hall"), nullptr));
}

TEST_F(Galleries, TheMenuEndsAGalleryVisit) {
    // A card looked at, then back to the menu and on into the game: the game
    // plays on its own flags, and a scene in it is no gallery replay.
    // The replay may have led into the game's own locations, unsaved: the
    // game is read back from its save.
    Launch(ho, "LaunchHO", "ho_hall");
    ASSERT_TRUE(controller->IsUsingSecondPair());
    // Drops the calls recorded up to now, so the next Take holds only what the switch to the menu
    // caused.
    Take();
    Switch(GAME_STATE_MAIN_MENU);
    EXPECT_FALSE(controller->IsUsingSecondPair());
    const std::vector<std::string> calls = Take();
    const auto loaded = std::find(calls.begin(), calls.end(), "LoadSavedData");
    ASSERT_NE(loaded, calls.end());
    // The search starts at LoadSavedData and not at the beginning of the list, so it passes only
    // if the flags are read after the saved data.
    EXPECT_NE(std::find(loaded, calls.end(), "LoadFlags"), calls.end());
    // With no replay running, the menu reads nothing back.
    Switch(GAME_STATE_HO_COLLECTOR);
    Take();
    Switch(GAME_STATE_MAIN_MENU);
    const std::vector<std::string> again = Take();
    EXPECT_EQ(std::find(again.begin(), again.end(), "LoadSavedData"), again.end());
    Switch(GAME_STATE_HOG);
    const std::vector<cGameState*>* history = GetAppStateHistory();
    ASSERT_NE(history, nullptr);
    // With the gallery still in the history, a scene played in the main game could be taken for
    // one opened from the gallery.
    for (const cGameState* state : *history) EXPECT_NE(state->GetId(), GAME_STATE_HO_COLLECTOR);
}

// Differs from the visit above in that the flags are back on the main pair before the menu is
// reached. The flag pair in use therefore can't be the sign by which the menu decides to read the
// game back.
TEST_F(Galleries, TheMenuReadsTheGameBackAfterAReplayThatIsOver) {
    // The replay played in the game's own scene and came back: the gallery
    // is on the main flags again, but the scene's tree is the replay's.
    Launch(ho, "LaunchHO", "ho_hall");
    Switch(GAME_STATE_HOG);
    Switch(GAME_STATE_HO_COLLECTOR);
    ASSERT_FALSE(controller->IsUsingSecondPair());
    Take();
    Switch(GAME_STATE_MAIN_MENU);
    const std::vector<std::string> calls = Take();
    const auto loaded = std::find(calls.begin(), calls.end(), "LoadSavedData");
    ASSERT_NE(loaded, calls.end());
    EXPECT_NE(std::find(loaded, calls.end(), "LoadFlags"), calls.end());
}

TEST_F(Galleries, MissingGalleryFileChangesNothingAndResetForgetsTheScene) {
    Launch(ho, "LaunchHO", "ho_hall");
    ASSERT_NE(ho->GetReplayScene(), nullptr);
    // The path is relative to the working directory, as in the launch that reads the file. The
    // hall's scene was already built, so removing the file affects only the next launch.
    std::remove("gui/ho_screen.xml");
    PG50::pfDebugSetQuiet(true);
    // The callback still reports itself as handled when the file is missing. The failure shows
    // only in the tree, where the hall's scene stays as the single child.
    Launch(ho, "LaunchHO", "ho_garden");
    EXPECT_EQ(Find("templates")->GetChildren().size(), 1u);
    ho->Reset();
    EXPECT_EQ(ho->GetReplayScene(), nullptr);
    // Reset drops the pointer to the templates object as well as the one to the scene, since both
    // belong to a location tree that may not outlive the reset.
    EXPECT_EQ(ho->GetTemplates(), nullptr);
}

TEST_F(Galleries, ReturningFromAMinigameReplayResetsThatMinigame) {
    cGameState* mg = g_GameStates[GAME_STATE_MG_COLLECTOR];
    Switch(GAME_STATE_MG_COLLECTOR);
    Launch(mg, "LaunchMinigame", "mg_tiles");
    ASSERT_EQ(Find("templates")->GetChildren().size(), 1u);
    cGameState* puzzle = g_GameStates[GAME_STATE_MINIGAME_MOONS];
    Switch(GAME_STATE_MINIGAME_MOONS);
    // Makes sure the minigame really was entered; otherwise the later check that it is not entered
    // would prove nothing.
    ASSERT_TRUE(puzzle->IsEntered());
    Switch(GAME_STATE_MG_COLLECTOR);
    EXPECT_FALSE(puzzle->IsEntered()) << "reset on return";
    EXPECT_TRUE(Find("templates")->GetChildren().empty());
}

// --- Credits ---

constexpr const char* kDescription = R"(<root>
  <settings>
    <graphics_text type="text" width="200" height="30"/>
    <graphics source="wide.png"/>
    <graphics source="tall.png"/>
    <member_indent value="10"/><first_member_indent value="20"/><section_indent value="5"/>
    <block_indent value="40"/>
  </settings>
  <block name="team">
    <section name="people" non_text="true">
      <member name="ANNA"/><member name="BORIS"/><member name="CLARA"/>
    </section>
    <section name="art" non_text="true">
      <member name="logo" graphics_id="1"/><member name="DAN"/><member name="ghost" graphics_id="9"/>
    </section>
  </block>
  <block name="thanks"><section name="THANKS_TITLE"/></block>
</root>)";

// Builds the credits from a description of two blocks. The expected places come from its settings:
// 20 above a first text member, 10 between members and 5 between sections.
class Credits : public ScreenTest {
protected:
    void SetUp() override {
        // The two pictures differ in width, 40 against 10, so the width of a member's graphic
        // tells which template it was made from.
        WritePng("wide.png", 40, 20, std::vector<uint32_t>(40 * 20, 0xFF00FF00u));
        WritePng("tall.png", 10, 60, std::vector<uint32_t>(10 * 60, 0xFFFF0000u));
        dir.Write("credits_description.xml", kDescription);
        PG50::pfDebugSetQuiet(true);
        // The description is static and the content is built from it on entry, so it has to be
        // read before EnterFirst.
        cCreditsState::LoadDescription("credits_description.xml");
        credits = dynamic_cast<cCreditsState*>(g_GameStates[GAME_STATE_CREDITS]);
        ASSERT_NE(credits, nullptr);
        EnterFirst({{"credits", "credits",
                     "<object name='credits'><object name='credits_content'>"
                     "<graphics source='wide.png'/></object></object>"}});
    }
    // A static description outlives the fixture and would otherwise be found by the next test.
    void TearDown() override { cCreditsState::ClearDescription(); }
    cObject* Find(const std::string& name) { return controller->GetCurrentLocationRoot()->FindChild(name, true); }
    // Text sizes depend on the font, so the tests measure the built objects and don't compare with
    // fixed heights. The lookup is not checked for null; a name passed here must exist.
    float Height(const std::string& name) { return float(Find(name)->GetBoundingRect(true).Height()); }
    float Width(const std::string& name) { return float(Find(name)->GetBoundingRect(true).Width()); }

    cCreditsState* credits = nullptr;
};

// A member's place is the one before it plus that one's height plus the member indent. If a line
// were 24 high, ANNA would be at 20, BORIS at 20 + 24 + 10 = 54 and CLARA at 54 + 24 + 10 = 88.
TEST_F(Credits, MembersStackWithTheirIndentsCentredOnTheSection) {
    ASSERT_EQ(app->GetCurrentState(), credits);
    cObject* anna = Find("ANNA_object");
    cObject* boris = Find("BORIS_object");
    cObject* clara = Find("CLARA_object");
    ASSERT_TRUE(anna && boris && clara);
    EXPECT_EQ(anna->GetPosition().y, 20.0f);
    EXPECT_EQ(boris->GetPosition().y, 20.0f + Height("ANNA_object") + 10.0f);
    EXPECT_EQ(clara->GetPosition().y, boris->GetPosition().y + Height("BORIS_object") + 10.0f);
    // With heights of zero the sums above would still agree, so a real height is asked for
    // separately.
    EXPECT_GT(Height("ANNA_object"), 0.0f);
    for (cObject* member : {anna, boris, clara}) {
        // The position is the middle of the section and the pivot the middle of the member itself;
        // only the two together centre the member.
        EXPECT_EQ(member->GetPosition().x, Width("people_object") * 0.5f);
        EXPECT_EQ(member->GetPivot().x, float(member->GetBoundingRect(true).Width()) * 0.5f);
        EXPECT_FALSE(member->IsEnabled());
    }
    // The block's second section comes under the first.
    EXPECT_EQ(Find("art_object")->GetPosition().y, Height("people_object") + Find("people_object")->GetPosition().y + 5.0f);
}

TEST_F(Credits, PictureMembersTakeTheirTemplateAndStartAtTheTop) {
    cObject* logo = Find("logo_object");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetPosition().y, 0.0f) << "a picture first ignores the first member indent";
    ASSERT_EQ(logo->GetGraphics().size(), 1u);
    // The ids count picture templates only, starting at 1. The text template stands first in the
    // settings but takes no number, so 1 gives wide.png with its width of 40.
    EXPECT_EQ(logo->GetGraphics()[0]->GetWidth(), 40) << "graphics_id 1 is the first picture template";
    // A template that does not exist leaves the member without that graphic.
    ASSERT_NE(Find("ghost_object"), nullptr);
    // The id 9 lies past the two picture templates. The member's object is still made, so a wrong
    // id costs the picture and not the rest of the section.
    EXPECT_TRUE(Find("ghost_object")->GetGraphics().empty());
    // A text section holds its text.
    ASSERT_NE(Find("THANKS_TITLE_object"), nullptr);
    // This section lacks the non_text mark, so its own name becomes its text. The raw text is
    // compared, which is the name as given in the description.
    EXPECT_EQ(std::string(Find("THANKS_TITLE_object")->GetGraphics().back()->GetRawText()), "THANKS_TITLE");
}

TEST_F(Credits, ContentIsBuiltOnceAndADescriptionReadTwiceIsNotDoubled) {
    cObject* content = Find("credits_content");
    // One child for each of the two blocks. The picture already in credits_content is a graphic
    // and not a child, so it doesn't count.
    ASSERT_EQ(content->GetChildren().size(), 2u);

    app->SetPendingState(GAME_STATE_PLAY);
    Frame();
    // Reset comes between the two entries because a state that forgot it had built the content
    // would add the blocks again and give four children.
    credits->Reset();
    app->SetPendingState(GAME_STATE_CREDITS);
    Frame();
    EXPECT_EQ(content->GetChildren().size(), 2u);

    cCreditsState::LoadDescription("credits_description.xml");
    // Reading the same file again replaces the lists; appending would give four blocks and two
    // text templates.
    EXPECT_EQ(cCreditsState::GetDescription().blocks.size(), 2u);
    EXPECT_EQ(cCreditsState::GetDescription().textTemplates.size(), 1u);
    cCreditsState::LoadDescription("no-such-credits.xml");
    // A file that can't be read leaves an empty description, not the one read before it.
    EXPECT_TRUE(cCreditsState::GetDescription().blocks.empty());
}

}  // namespace
}  // namespace hoe_test
