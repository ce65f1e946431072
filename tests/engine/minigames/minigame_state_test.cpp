// The minigame screen base: settings and skip widgets on the first entry,
// the skip's recharge by difficulty and its frames, the panel, completion
// once with its events and flags, the commands, saving.
#include "minigames/minigame_state.h"

#include <climits>

#include "aids/goals_list.h"
#include "core/save_archive.h"
#include "game/location_record.h"
#include "game/state_services.h"
#include "minigame_fixture.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "script/event.h"
#include "states/achievements_state.h"

namespace hoe_test {
namespace {

// A closing delimiter adds no number, so " 1, 2,-1," gives three, while nothing between two
// delimiters counts as 0. Numbers too large for 32 bits stop at the limit and do not wrap.
TEST(ParseNumberList, BlanksOutDelimitersSplitDigitlessPiecesAreZero) {
    const struct {
        const char* text;
        std::vector<int32_t> numbers;
    } cases[] = {
        {" 1, 2,-1,", {1, 2, -1}},
        {"a,3", {0, 3}},
        {"", {}},
        {"1,,2", {1, 0, 2}},
        {"99999999999,-99999999999", {INT32_MAX, INT32_MIN}},
        {"7", {7}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseNumberList(c.text, ','), c.numbers) << '"' << c.text << '"';
}

// Settings are found by the element named after the minigame, which is how one text serves all
// these tests: each element changes one or two things, and a name without an element, such as
// other, shows the defaults. The completion test looks up the four awards by name.
const char* const kSettings =
    "<default_minigame skip_time='12'/>"
    "<minigame_tiles_shift skip_time='30' additional_skip_name='extra_skip'/>"
    "<quiet show_mg_skip='false'/><no_panel show_mg_panel='false' show_mg_reset='false'/>"
    "<lost skip_button_name='nowhere'/><plain_skip skip_button_name='hint'/>"
    "<unsaved saving_enabled='false'/>"
    "<achievements>"
    "<award name='award_mg_before_skip_1' value='100'/><award name='award_mg_before_skip_5' value='100'/>"
    "<award name='award_mg_without_skipping_1' value='100'/><award name='award_mg_without_skipping_5' value='100'/>"
    "</achievements>";

// Tests the shared base through the tiles-shift screen, whose location needs nothing but the skip
// objects. Tests of other settings build a cMinigameState of their own with another name and call
// it directly.
class MinigameBase : public MinigameTest {
protected:
    MinigameBase() : MinigameTest(kSettings) {}
    void SetUp() override {
        // The board supplies extra_skip, the additional skip named in the settings, and skip_btn,
        // the target that marks a completion as a skip. The hall is an ordinary play location to
        // leave for.
        EnterFirst({{"board", "minigame_tiles_shift",
                     CountingRoot("board", "minigame_tiles_shift",
                                  "<object type='cooldown' name='extra_skip'/><object name='skip_btn'/>")},
                    {"hall", "play", "<object name='hall'/>"}});
        state = static_cast<cMinigameState*>(g_GameStates[GAME_STATE_MINIGAME_TILES_SHIFT]);
        ASSERT_EQ(app->GetCurrentState(), state);
    }
    // Goes to whatever screen is current, so once the hall is entered these commands reach the
    // play screen and not the minigame.
    bool Call(const char* name, cObject* target = nullptr) {
        return app->GetCurrentState()->CallStaticCallback(name, EventKind::None, target, nullptr);
    }
    cObject* Board(const std::string& name) const {
        return controller->GetCurrentLocationRoot()->FindChild(name, true);
    }
    cMinigameState* state = nullptr;
};

TEST_F(MinigameBase, FirstEntryReadsSettingsAndFindsTheSkipWidgets) {
    // The minigame's own 30 wins over the 12 of default_minigame.
    EXPECT_EQ(state->GetSkipTime(), 30.0f);
    EXPECT_EQ(state->GetSkipButton(), Gui("minigame_skip"));
    // The additional skip is an object of the location, while the button and both frame sets
    // belong to the interface.
    EXPECT_EQ(state->GetAdditionalSkip(), Board("extra_skip"));
    EXPECT_EQ(state->GetSkipFramesA(), Gui("frames_a"));
    EXPECT_EQ(state->GetSkipFramesB(), Gui("frames_b"));

    // Entering an active state does nothing; leaving and coming back keeps
    // the widgets, the settings and the timer.
    Call("StartMinigame");
    // A started puzzle charges its skip as time passes, which gives a timer that a second entry
    // could wrongly clear.
    Frame(0.5f);
    const float timer = state->GetSkipTimer();
    EXPECT_GT(timer, 0.0f);
    state->OnEnter();
    state->OnLeave();
    EXPECT_FALSE(Gui("minigame_skip")->IsVisible());
    state->OnEnter();
    EXPECT_TRUE(Gui("minigame_skip")->IsVisible()) << "a started puzzle shows its panel again";
    EXPECT_EQ(state->GetSkipTimer(), timer);
    EXPECT_EQ(state->GetSkipButton(), Gui("minigame_skip"));
    EXPECT_EQ(state->GetSkipTime(), 30.0f);
}

TEST_F(MinigameBase, SkipWidgetsThatAreMissingOrNoCooldowns) {
    // One capture spans both screens, because the first must report its missing button and the
    // second must stay silent.
    PG50::pfDebugCaptureBegin();
    cMinigameState lost("lost");
    lost.OnEnter();
    EXPECT_EQ(lost.GetSkipButton(), nullptr);
    // The name hint does lead to an object, but not to a cooldown, so the button stays null with
    // no message.
    cMinigameState plain("plain_skip");
    plain.OnEnter();
    const std::string text = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(text.find("Skip button is missing in lost minigame state"), std::string::npos) << text;
    EXPECT_EQ(plain.GetSkipButton(), nullptr) << "a plain object is no skip button";
    EXPECT_EQ(text.find("plain_skip minigame state"), std::string::npos) << "found, so nothing is said";
    // The empty additional name finds the first unnamed descendant, which is
    // no cooldown here.
    EXPECT_EQ(plain.GetAdditionalSkip(), nullptr);
}

TEST_F(MinigameBase, SkipTimeFromTheElementTheDefaultOrTheCustomMode) {
    cMinigameState other("other");
    // The time can be read without entering the screen.
    other.RefreshSkipTime();
    EXPECT_EQ(other.GetSkipTime(), 12.0f) << "root/default_minigame";

    // The timer keeps its seconds, clamped to the new time.
    state->SetSkipTimer(20.0f);
    controller->SetFlag("custom_mode", true);
    controller->GetGameplaySettings().skipRechargeTime = 45.0f;
    // Custom mode puts its 45 in place of the element's 30. The timer at 20 is below both, so it
    // is untouched.
    state->RefreshSkipTime();
    EXPECT_EQ(state->GetSkipTime(), 45.0f);
    EXPECT_EQ(state->GetSkipTimer(), 20.0f);
    // A change of difficulty refreshes every minigame screen.
    controller->GetGameplaySettings().skipRechargeTime = 10.0f;
    // Now the new time is 10, less than the 20 on the timer, so the timer comes down with it.
    Call("ChangeDifficulty");
    EXPECT_EQ(state->GetSkipTime(), 10.0f);
    EXPECT_EQ(state->GetSkipTimer(), 10.0f);
}

TEST_F(MinigameBase, TheSkipRechargesByMode) {
    // Outside custom mode expert alone decides, whatever skipOn says, as the second case shows. In
    // custom mode skipOn decides, even with expert set, as in the last.
    const struct {
        bool expert, custom, skipOn, recharges;
    } cases[] = {
        {false, false, true, true},  {true, false, true, false},  {false, true, true, true},
        {false, true, false, false}, {true, true, true, true},
    };
    Call("StartMinigame");
    auto* skip = state->GetSkipButton();
    ASSERT_NE(skip, nullptr);
    for (const auto& c : cases) {
        controller->SetFlag("expert_mode", c.expert);
        controller->SetFlag("custom_mode", c.custom);
        controller->GetGameplaySettings().skipOn = c.skipOn;
        // The same 30 as in the settings, so the time is equal in each mode and the cases differ
        // in nothing but whether the skip charges.
        controller->GetGameplaySettings().skipRechargeTime = 30.0f;
        state->RefreshSkipTime();
        // Starting at 3 tells the outcomes apart. Charging adds the 3 seconds and gives 6, and 6
        // of 30 is the target 0.2; a skip that does not charge drops to 0 and does not merely stay
        // at 3.
        state->SetSkipTimer(3.0f);
        EXPECT_EQ(state->DoesSkipRecharge(), c.recharges) << c.expert << c.custom << c.skipOn;
        state->Update(3.0f);
        EXPECT_FLOAT_EQ(state->GetSkipTimer(), c.recharges ? 6.0f : 0.0f);
        EXPECT_FLOAT_EQ(skip->GetTarget(), c.recharges ? 0.2f : 0.0f);
        EXPECT_FLOAT_EQ(state->GetAdditionalSkip()->GetTarget(), skip->GetTarget());
    }
    // Full at the skip time, and no further.
    controller->SetFlag("expert_mode", false);
    controller->SetFlag("custom_mode", false);
    state->RefreshSkipTime();
    // The timer stood at 6 after the last case, so 100 seconds would take it far past 30 if it
    // were not held there.
    state->Update(100.0f);
    EXPECT_EQ(state->GetSkipTimer(), 30.0f);
    EXPECT_EQ(skip->GetTarget(), 1.0f);
}

TEST_F(MinigameBase, RechargeFramesLightUpToTheTimer) {
    cObject* a = state->GetSkipFramesA();
    cObject* b = state->GetSkipFramesB();
    // One digit for each graphics in order, so "0001" is the last frame alone.
    auto visible = [](cObject* frames) {
        std::string seen;
        for (cGraphics* g : frames->GetGraphics()) seen += g->IsVisible() ? '1' : '0';
        return seen;
    };
    // The expert case has 12 of 30 seconds, yet it looks like the full skip: where the skip does
    // not charge, the timer does not choose the frame.
    const struct {
        float timer;
        bool expert, onlyCurrent;
        const char* seen;
    } cases[] = {
        {0.0f, false, false, "1000"},  {0.0f, false, true, "1000"},  {9.0f, false, false, "1111"},
        {9.0f, false, true, "1100"},   {30.0f, false, false, "1111"}, {30.0f, false, true, "0001"},
        {12.0f, true, true, "0001"},
    };
    for (const auto& c : cases) {
        // All frames start visible, so a 0 in the result is a frame this call has put out and not
        // one left dark by the case before.
        for (cObject* frames : {a, b})
            for (cGraphics* g : frames->GetGraphics()) g->SetVisible(true, 0.0f);
        controller->SetFlag("expert_mode", c.expert);
        state->RefreshSkipTime();
        state->SetSkipTimer(c.timer);
        state->UpdateRechargeFrames(false, c.onlyCurrent);
        EXPECT_EQ(visible(a), c.seen) << c.timer << c.expert << c.onlyCurrent;
        EXPECT_EQ(visible(b), c.seen);
    }
    // The frame step of a started puzzle follows the hint's settings (only
    // the current frame, by default).
    for (cGraphics* g : a->GetGraphics()) g->SetVisible(true, 0.0f);
    controller->SetFlag("expert_mode", false);
    Call("StartMinigame");
    state->SetSkipTimer(9.0f);
    // A step of no time keeps the timer at 9, so the result can be compared with the table's case
    // for 9 seconds and the current frame only.
    state->Update(0.0f);
    EXPECT_EQ(visible(a), "1100");
}

TEST_F(MinigameBase, TheHintSearchSeesAPuzzleInPlay) {
    const cLocationRecord* board = controller->FindLocation("board");
    ASSERT_NE(board, nullptr);
    // Merely being in a location with a minigame is no hint; the search counts the puzzle from its
    // start until it is complete.
    EXPECT_FALSE(controller->HasHintInLocation(*board));
    Call("StartMinigame");
    EXPECT_TRUE(controller->HasHintInLocation(*board));
    Call("CompleteMinigame");
    EXPECT_FALSE(controller->HasHintInLocation(*board));
}

TEST_F(MinigameBase, CompletionOnceWithItsEventsAndFlag) {
    // The skip time is 30, so 10 is before the recharge and 30 is after it. The two award families
    // are independent: using the skip at 10 still earns the first.
    const struct {
        const char* target;
        float timer;
        int skipped;
        // Each family's award: before the skip had recharged (the timer
        // alone decides), and without the skip.
        int beforeSkip, withoutSkipping;
    } cases[] = {{nullptr, 10.0f, 0, 1, 1},
                 {nullptr, 30.0f, 0, 0, 1},
                 {"skip_btn", 10.0f, 1, 1, 0},
                 {"skip_btn", 30.0f, 1, 0, 0}};
    auto* awards = dynamic_cast<cAchievementsState*>(g_GameStates[GAME_STATE_ACHIEVEMENTS]);
    ASSERT_NE(awards, nullptr);
    ASSERT_NE(awards->FindAward("award_mg_before_skip_5"), nullptr);
    // Reads through the award without a check, so an award missing from the settings must be
    // caught by an assertion beforehand.
    auto count = [&](const char* award) { return awards->FindAward(award)->count; };
    for (const auto& c : cases) {
        // Award counts are not cleared between cases, so each case compares against what it found.
        const int before[] = {count("award_mg_before_skip_1"), count("award_mg_before_skip_5"),
                              count("award_mg_without_skipping_1"), count("award_mg_without_skipping_5")};
        // Completion is final, so the screen has to be reset before it can be completed again. Its
        // flag and the counters live in the controller and are cleared one by one.
        state->Reset();
        controller->SetFlag("minigame_tiles_shift_complete", false);
        controller->SetVar("completes", 0, 0);
        controller->SetVar("skipped", 0, 0);
        controller->SetVar("named", 0, 0);
        // The reset leaves the screen inactive though still current, so it is entered by hand.
        app->GetCurrentState()->OnEnter();
        ASSERT_TRUE(state->IsActive());
        Call("StartMinigame");
        ASSERT_TRUE(state->IsStarted());
        EXPECT_TRUE(Gui("minigame_skip")->IsVisible());
        EXPECT_FALSE(Gui("hint")->IsVisible()) << "the skip replaces the hint";
        state->SetSkipTimer(c.timer);
        // Charged, as its cooldown leaves it when full.
        state->GetSkipButton()->SetEnabled(true, false);
        // Cleared after the button is enabled, so it counts what completion does and nothing from
        // the setup.
        controller->SetVar("skip_disabled", 0, 0);
        // The target is the sole difference between solving and skipping: none for a solved
        // puzzle, the skip button for a skip.
        Call("CompleteMinigame", c.target ? Board(c.target) : nullptr);
        EXPECT_TRUE(state->IsComplete());
        EXPECT_FALSE(state->IsStarted());
        EXPECT_EQ(Var("completes"), 1);
        EXPECT_EQ(Var("named"), 1);
        EXPECT_EQ(Var("skipped"), c.skipped) << "$minigame_skipped is up for the skip only";
        // The counter above shows the flag was up while the events ran; here it must be down
        // again, or the next solved puzzle would pass for a skipped one.
        EXPECT_FALSE(controller->GetFlag("$minigame_skipped"));
        EXPECT_TRUE(controller->GetFlag("minigame_tiles_shift_complete"));
        EXPECT_FALSE(Gui("minigame_skip")->IsVisible());
        EXPECT_TRUE(Gui("hint")->IsVisible());
        EXPECT_FALSE(state->GetSkipButton()->IsEnabled());
        EXPECT_EQ(Var("skip_disabled"), 1) << "the skip hears it once";

        // Complete is final: no second completion, no restart.
        Call("CompleteMinigame");
        Call("StartMinigame");
        EXPECT_EQ(Var("completes"), 1);
        EXPECT_FALSE(state->IsStarted());
        // Read after the second CompleteMinigame, so an award given twice would show as a
        // difference of 2.
        EXPECT_EQ(count("award_mg_before_skip_1") - before[0], c.beforeSkip) << c.timer;
        EXPECT_EQ(count("award_mg_before_skip_5") - before[1], c.beforeSkip) << c.timer;
        EXPECT_EQ(count("award_mg_without_skipping_1") - before[2], c.withoutSkipping) << c.timer;
        EXPECT_EQ(count("award_mg_without_skipping_5") - before[3], c.withoutSkipping) << c.timer;
    }
}

TEST_F(MinigameBase, ResetPulsesWhileStartedAndCommandsNeedAMinigame) {
    Call("ResetMinigame");
    EXPECT_EQ(Var("resets"), 0) << "not started";
    Call("StartMinigame");
    state->SetSkipTimer(5.0f);
    Call("ResetMinigame");
    EXPECT_EQ(Var("resets"), 1);
    // A puzzle reset does not cost the player the charge gathered so far.
    EXPECT_EQ(state->GetSkipTimer(), 5.0f);

    // Under another screen the minigame commands do nothing.
    state->Reset();
    controller->GoToLocation("hall", 0.0f, 0.0f, 0);
    // The move takes some frames. Ten is a bound that keeps a stuck move from hanging the test,
    // and the assertion below catches that case.
    for (int i = 0; i < 10 && controller->GetMoveTarget(); ++i) Frame();
    ASSERT_EQ(CurrentId(), GAME_STATE_PLAY);
    for (const char* command : {"StartMinigame", "CompleteMinigame", "ShowMinigameGUI"})
        state->CallStaticCallback(command, EventKind::None, nullptr, nullptr);
    EXPECT_FALSE(state->IsStarted());
    EXPECT_FALSE(state->IsComplete());
    EXPECT_FALSE(Gui("minigame_skip")->IsVisible());
}

TEST_F(MinigameBase, PanelFollowsItsSettings) {
    ASSERT_EQ(cGoalsList::GetInstance().GetPanel(), Gui("goals"));
    // Showing the panel swaps the hint and goals for the skip, help and reset. Quiet has no skip,
    // so its hint stays up; no_panel loses help and reset but keeps the skip. With the panel down,
    // the goals come back only if the list has one.
    const struct {
        const char* name;
        bool show;
        bool hasGoal;
        const char* seen;  // hint, skip, help, reset, goals
    } cases[] = {
        {"other", true, true, "01110"},    {"other", false, true, "10001"},  {"other", false, false, "10000"},
        {"quiet", true, false, "10110"},   {"quiet", false, true, "10001"},  {"no_panel", true, true, "01000"},
    };
    for (const auto& c : cases) {
        cGoalsList::GetInstance().Clear();
        if (c.hasGoal) cGoalsList::GetInstance().Add("find_key", false);
        // Set to the opposite of what a list with a goal should end with: up before the panel
        // shows and hides it, down before the panel goes and brings it back.
        Gui("goals")->SetVisible(c.show, 0.0f, false);
        cMinigameState minigame(c.name);
        minigame.OnEnter();
        minigame.ShowMinigameGUI(c.show);
        std::string seen;
        for (const char* name : {"hint", "minigame_skip", "help", "minigame_reset", "goals"})
            seen += Gui(name)->IsVisible() ? '1' : '0';
        EXPECT_EQ(seen, c.seen) << c.name << ' ' << c.show << ' ' << c.hasGoal;
        // Left before the next case, so two of these screens are never active at once on the same
        // widgets.
        minigame.OnLeave();
    }
    // A game reset of a minigame off screen leaves the empty list's panel be.
    cGoalsList::GetInstance().Clear();
    Gui("goals")->SetVisible(true, 0.0f, false);
    cMinigameState idle("other");
    // This one was never entered, so its reset must not touch the interface. The list is empty,
    // and hiding the panel for that would be the sign that it did.
    idle.Reset();
    EXPECT_TRUE(Gui("goals")->IsVisible());
}

TEST_F(MinigameBase, ShowHintIsThePlayScreensUnlessTheSkipIsUp) {
    // The variable hints counts the ordinary hint being used, so a count that stays put shows the
    // command was held back.
    Call("ShowHint");
    EXPECT_EQ(Var("hints"), 1) << "not started: the ordinary hint";
    Call("StartMinigame");
    Call("ShowHint");
    EXPECT_EQ(Var("hints"), 1) << "the skip stands in for the hint";
    Call("CompleteMinigame");
    Call("ShowHint");
    EXPECT_EQ(Var("hints"), 2) << "complete: the ordinary hint again";
}

TEST_F(MinigameBase, SavesItsFlagsUnlessUnderTheGallery) {
    Call("StartMinigame");
    cSaveArchive parent;
    cSaveArchive record;
    record.SetCurrentObject(parent, parent.PutNewObject("r"));
    state->Save(record);
    // Clears the started flag, so its return can come from nothing but the record.
    state->Reset();
    EXPECT_FALSE(state->IsStarted());
    state->Load(record);
    EXPECT_TRUE(state->IsStarted());
    EXPECT_FALSE(state->IsComplete());

    EXPECT_TRUE(state->CanSave());
    cMinigameState unsaved("unsaved");
    unsaved.OnEnter();
    EXPECT_FALSE(unsaved.CanSave());
    // The state changes during the next frame, so each request needs one. The way back enters the
    // minigame from the gallery, and that alone turns saving off, as the same screen could save a
    // moment earlier.
    SetAppPendingState(GAME_STATE_MG_COLLECTOR);
    Frame();
    SetAppPendingState(GAME_STATE_MINIGAME_TILES_SHIFT);
    Frame();
    ASSERT_EQ(app->GetCurrentState(), state);
    EXPECT_FALSE(state->CanSave()) << "never saved under the minigame gallery";
}

}  // namespace
}  // namespace hoe_test
