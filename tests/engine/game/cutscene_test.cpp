// The cutscene player over a running location: its file and template, the
// subtitle list, need-click steps and skips that run the location ahead,
// voice lines, icons and the back plate, and its drawing by phase.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "engine/media/sound_fixture.h"
#include "fmod/fmod_testing.h"
#include "core/xml_document.h"
#include "game/cutscene.h"
#include "gl/recording_device.h"
#include "media/fmod_sound.h"
#include "media/input_manager.h"
#include "media/playing_sound.h"
#include "media/sound_engine.h"
#include "media/sound_manager.h"
#include "pg50/asset_manager.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "support/vorbis_writer.h"

namespace {

using hoe_test::ControllerTest;

// Holds the time steps that the location's root was updated with. It stands outside the fixture
// because the callback that fills it is a lambda without captures.
std::vector<float> g_rootSteps;

// Tests update the player directly and do not run application frames in between, so a step that
// reaches the root's callback was made by the player running the scene ahead.
class CutscenePlayer : public ControllerTest {
protected:
    CutscenePlayer() {
        // The application takes the manager over; the bare pointer lets Step write button and key
        // states into it and lets tests place the pointer.
        auto cursor = std::make_unique<hoe_test::cLoggingCursorManager>(inputLog);
        input = cursor.get();
        app->SetCursorManager(std::move(cursor));
        // The crow counts its clicks in a script variable, which is how a test sees that the
        // player clicked its driven object.
        WriteLocation("yard",
                      "<object name='crow'><event type='OnMouseClick'>"
                      "<action type='SetVar' expr='crow_clicks += 1'/></event></object>",
                      "name='yard'");
        LoadList("<location id='yard' source='yard.xml'/>");
        Enter("yard");
        // Emptied after the move to the yard and before the callback is set, so each test starts
        // with no steps recorded.
        g_rootSteps.clear();
        Root("yard")->SetUpdateCallback([](cObject*, float dt) { g_rootSteps.push_back(dt); });
        // Just these two ids are known; other subtitle texts in the tests fall back to the id
        // itself.
        PG50::TPlatform::GetStringTable()->LoadFromText(
            "<strings><string id='hello' text='Hello'/><string id='bye' text='Bye'/></strings>");
    }
    // The string table belongs to the platform and outlives the fixture, so its entries are
    // removed here.
    ~CutscenePlayer() override { PG50::TPlatform::GetStringTable()->Clear(); }

    // A player of a file whose root has these attributes and children.
    std::unique_ptr<cCutscene> Make(const std::string& attributes, const std::string& children = "",
                                    const cXmlDocument* templateDocument = nullptr) {
        // The same scene.xml is overwritten on each call, so a test that makes several players
        // always gets the text it has just passed.
        dir.Write("scene.xml", "<root " + attributes + ">" + children + "</root>");
        return std::make_unique<cCutscene>("scene.xml", templateDocument);
    }
    // One step of the player with a key or a click in it.
    enum class Input { kNone, kClick, kSpace, kEscape };
    void Step(cCutscene& player, float dt, Input what = Input::kNone) {
        // Everything is set to up first, so a key or click lasts for a single step and does not
        // repeat in the next one.
        input->buttonStates.fill(cInputManager::kUp);
        input->keyStates.fill(cInputManager::kUp);
        // A click is the release of button 0, while the keys below act when they are pressed.
        if (what == Input::kClick) input->buttonStates[0] = cInputManager::kReleased;
        if (what == Input::kSpace) input->keyStates[cInputManager::kSlotSpace] = cInputManager::kPressed;
        if (what == Input::kEscape) input->keyStates[cInputManager::kSlotEscape] = cInputManager::kPressed;
        player.Update(dt);
    }
    // Stops at the first step that reaches or passes the wanted clock. The limit of 1000 steps
    // matters for a waiting player, whose clock stands still: asked for 6 while held at 4.75, it
    // simply runs out of turns.
    void StepUntil(cCutscene& player, float clock, float dt = 0.25f) {
        for (int i = 0; i < 1000 && player.GetClock() < clock; ++i) Step(player, dt);
    }

    hoe_test::CallLog inputLog;
    hoe_test::cLoggingCursorManager* input = nullptr;
};

// --- Reading ---

TEST_F(CutscenePlayer, TheListKeepsStartOrderCutsOverlapsAndBoundsItsTimes) {
    struct Row {
        std::string start;
        std::string length;
        PG50::str text;
    };
    // The list holds start and length pairs as the player settles them. A subtitle of 5 s from 0
    // is cut to 3 by one starting at 3. Without a length it fills the gap to the next start, 4 - 0
    // = 4, or gets 3600 if it is the last. Of two that start at 5, the earlier in the file gets
    // length 0. With need_click the last one runs to the end of the cutscene, 20 - 6 = 14.
    // Negative and nan starts become 0, and a duration of 1e9 becomes 3600.
    struct Case {
        const char* what;
        std::string root;
        std::string subtitles;
        float duration;
        std::vector<std::pair<float, float>> list;
    } cases[] = {
        {"a later start cuts the one before", "duration='20'",
         "<subtitle start_time='0' duration='5'/><subtitle start_time='3' duration='5'/>", 20.0f, {{0, 3}, {3, 5}}},
        {"no length lasts until the next starts", "duration='20'",
         "<subtitle start_time='0' duration='0'/><subtitle start_time='4' duration='-2'/>", 20.0f,
         {{0, 4}, {4, 3600}}},
        {"file order is kept for equal starts", "duration='20'",
         "<subtitle start_time='5' text='b'/><subtitle start_time='1' text='a'/><subtitle start_time='5' text='c'/>",
         20.0f, {{1, 4}, {5, 0}, {5, 3600}}},
        {"need click: the last lasts to the end", "duration='20'",
         "<subtitles need_click='true'><subtitle start_time='2' duration='3'/><subtitle start_time='6'/></subtitles>",
         20.0f, {{2, 3}, {6, 14}}},
        {"times from the file are bounded", "duration='1e9' disappear_time='-5'",
         "<subtitle start_time='-4' duration='99999'/><subtitle start_time='nan' duration='nan'/>", 3600.0f,
         {{0, 0}, {0, 3600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string subtitles = c.subtitles;
        // Searching backwards from position 0 tests for a prefix. The need-click row brings its
        // own enclosing element because it needs an attribute on it; the other rows are wrapped
        // here.
        if (subtitles.rfind("<subtitles", 0) != 0) subtitles = "<subtitles>" + subtitles + "</subtitles>";
        auto player = Make(c.root, subtitles);
        EXPECT_FLOAT_EQ(player->GetDuration(), c.duration);
        std::vector<std::pair<float, float>> list;
        for (const cCutscene::stSubtitle& s : player->GetSubtitles()) list.emplace_back(s.start, s.length);
        EXPECT_EQ(list, c.list);
    }
    // The start and length pairs would look the same if b and c changed places, so the texts are
    // joined to show the order.
    auto ordered = Make("duration='20'",
                        "<subtitles><subtitle start_time='5' text='b'/><subtitle start_time='1' text='a'/>"
                        "<subtitle start_time='5' text='c'/></subtitles>");
    std::string texts;
    for (const cCutscene::stSubtitle& s : ordered->GetSubtitles()) texts += s.text;
    EXPECT_EQ(texts, "abc");
    // The disappear phase cannot start after the end: its time is bounded too.
    EXPECT_FLOAT_EQ(Make("duration='10' disappear_time='-50'")->GetDisappearStart(), 10.0f);
}

TEST_F(CutscenePlayer, TextIdsComeFromTheStringTableAndAnUnknownOneShowsItself) {
    // The capture starts before the player is made because the texts are looked up while the file
    // is being read.
    PG50::pfDebugCaptureBegin();
    auto player = Make("duration='9'", "<subtitles><subtitle text='hello'/><subtitle start_time='1' text='nope'/>"
                                       "</subtitles>");
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    ASSERT_EQ(player->GetSubtitles().size(), 2u);
    EXPECT_EQ(player->GetSubtitles()[0].text, "Hello");
    EXPECT_EQ(player->GetSubtitles()[1].text, "nope");
    // One complaint for the one unknown id; the check after it makes sure that the known id caused
    // none.
    EXPECT_EQ(hoe_test::CountOf(debug, "Cutscene: strings.xml doesn't contain text for subtitle nope"), 1u) << debug;
    EXPECT_EQ(debug.find("subtitle hello"), std::string::npos);
}

TEST_F(CutscenePlayer, PaddingAndAlignmentFlags) {
    // Missing sides are taken from the opposite one: "10,20" gives bottom 10 and right 20, and
    // "1,2,3" gives right 2. A list of five values is not accepted and leaves all four sides at 0.
    struct Padding {
        const char* text;
        std::vector<int> expected;  // top, left, bottom, right
    } paddings[] = {
        {"10", {10, 10, 10, 10}}, {"10,20", {10, 20, 10, 20}},   {"1,2,3", {1, 2, 3, 2}},
        {"1,2,3,4", {1, 2, 3, 4}}, {"1,2,3,4,5", {0, 0, 0, 0}},
    };
    for (const Padding& p : paddings) {
        auto player = Make("", std::string("<subtitles padding='") + p.text + "'/>");
        const uint8_t* padding = player->GetPadding();
        EXPECT_EQ(std::vector<int>(padding, padding + 4), p.expected) << p.text;
    }
    // The value is a sum of bits: 1 for centred and 2 for right, 4 for middle and 8 for bottom,
    // with left and top as 0. Without attributes both directions are centred, 1 + 4 = 5. Giving
    // one attribute drops that default for the other direction too, so halign='center' alone is 1,
    // not 5.
    struct Flags {
        const char* attributes;
        int expected;
    } flags[] = {
        {"", 5},
        {"halign='center'", 1},
        {"halign='right'", 2},
        {"valign='center'", 4},
        {"valign='bottom'", 8},
        {"halign='right' valign='bottom'", 10},
        {"halign='left' valign='top'", 0},
    };
    for (const Flags& f : flags) {
        // The font is named so that the player has a text object, whose flags are then compared
        // with the player's own.
        auto player = Make("", std::string("<subtitles font='sans' ") + f.attributes + "/>");
        EXPECT_EQ(player->GetTextFlags(), f.expected) << f.attributes;
        ASSERT_NE(player->GetFrameworkText(), nullptr);
        EXPECT_EQ(player->GetFrameworkText()->GetFlags(), f.expected) << f.attributes;
    }
}

TEST_F(CutscenePlayer, TheFileReadsOverItsTemplate) {
    dir.Write("template.xml",
              "<root bar_height='60' appear_time='0.5' disappear_time='0.5' pause_music='true'>"
              "<bar_color r='255' g='0' b='0' a='128'/>"
              "<subtitles font='sans' font_size='20' halign='left' padding='4'>"
              "<subtitle start_time='0' text='bye'/><subtitle start_time='1' text='bye'/></subtitles>"
              "<skip_all name='template_skip_all'/><subtitles_back name='back'/></root>");
    // Gives values that the file below leaves out, such as the bar height, and some that it
    // contradicts, such as pause_music, so both outcomes can be seen in one player.
    const cXmlDocument templateDocument("template.xml");
    auto player = Make("duration='8' pause_music='false'",
                       "<subtitles><subtitle start_time='2' text='hello'/></subtitles>"
                       "<skip_all name='own_skip_all'/>",
                       &templateDocument);
    EXPECT_FLOAT_EQ(player->GetDuration(), 8.0f);
    EXPECT_EQ(player->GetBarHeight(), 60);
    // Combines both sources: the file's duration of 8 less the template's disappear time of 0.5.
    EXPECT_FLOAT_EQ(player->GetDisappearStart(), 7.5f);
    EXPECT_EQ(player->GetBarColor(), PG50::TColor32(255, 0, 0, 128));
    EXPECT_FALSE(player->IsPauseMusic());
    // The file's list replaces the template's; its look stays.
    ASSERT_EQ(player->GetSubtitles().size(), 1u);
    EXPECT_EQ(player->GetSubtitles()[0].text, "Hello");
    ASSERT_NE(player->GetFrameworkText(), nullptr);
    // The file has a subtitles element without a font or size, and this does not reset what the
    // template's element said.
    EXPECT_EQ(player->GetFrameworkText()->GetSize(), 20);
    // The template gives halign='left' and no valign, which comes to 0 and not to the centred
    // default.
    EXPECT_EQ(player->GetTextFlags(), 0);
    EXPECT_EQ(player->GetPadding()[0], 4);
    // Objects: the file's replaces the template's; the others stay.
    ASSERT_NE(player->GetSkipAllObject(), nullptr);
    EXPECT_EQ(player->GetSkipAllObject()->GetName(), "own_skip_all");
    ASSERT_NE(player->GetBackObject(), nullptr);
    EXPECT_EQ(player->GetSkipObject(), nullptr) << "the single-step button comes only with need-click";

    // A file that cannot be read leaves the template's look and no time.
    const cCutscene missing("missing.xml", &templateDocument);
    // The template has no duration of its own, hence 0. Its two subtitles stay because no list
    // came to replace them.
    EXPECT_FLOAT_EQ(missing.GetDuration(), 0.0f);
    EXPECT_EQ(missing.GetBarHeight(), 60);
    EXPECT_EQ(missing.GetSubtitles().size(), 2u);
}

// --- Steps and skips ---

constexpr const char* kNeedClick =
    "<subtitles need_click='true'><subtitle start_time='2' duration='3' text='hello'/>"
    "<subtitle start_time='6' text='bye'/></subtitles><skip name='skip'/><skip_all name='skip_all'/>";

// Follows a single player through both kinds of wait: at the end of the first subtitle, 2 + 3 = 5,
// and before the start of the last one at 6.
TEST_F(CutscenePlayer, NeedClickWaitsAtEachChangeAndAStepRunsTheSceneAhead) {
    auto player = Make("duration='12' appear_time='1' disappear_time='1' driven_object='crow'", kNeedClick);
    ASSERT_NE(player->GetSkipObject(), nullptr);
    // The appear phase ignores keys and clicks.
    Step(*player, 0.25f, Input::kSpace);
    // Both steps fall within the 1 s appear phase, so the clock moves by the plain 0.25 each and
    // the root is not run ahead.
    Step(*player, 0.25f, Input::kClick);
    EXPECT_FLOAT_EQ(player->GetClock(), 0.5f);
    EXPECT_TRUE(g_rootSteps.empty());

    // The first subtitle shows, and at its end the clock waits.
    StepUntil(*player, 2.5f);
    ASSERT_NE(player->GetCurrentSubtitle(), nullptr);
    EXPECT_EQ(player->GetCurrentSubtitle()->text, "Hello");
    StepUntil(*player, 6.0f);
    EXPECT_TRUE(player->IsWaiting());
    const float waitingAt = player->GetClock();
    // The next step would bring the clock to 5, where the subtitle ends, so it is held one step
    // short however often the player is updated.
    EXPECT_FLOAT_EQ(waitingAt, 4.75f);
    for (int i = 0; i < 4; ++i) Step(*player, 0.25f);
    EXPECT_FLOAT_EQ(player->GetClock(), waitingAt);

    // Space: to the end of the subtitle, the location run ahead in 0.2 s
    // steps, and the driven object clicked.
    Step(*player, 0.25f, Input::kSpace);
    EXPECT_FLOAT_EQ(player->GetClock(), 5.0f);
    // The gap from 4.75 to 5 is 0.25 s, yet the scene gets two whole steps of 0.2: the number of
    // steps is rounded up, so the scene may run slightly further than the clock.
    EXPECT_EQ(g_rootSteps, (std::vector<float>{0.2f, 0.2f}));
    EXPECT_EQ(controller->GetVar("crow_clicks"), 1);
    EXPECT_FALSE(player->IsWaiting());

    // The last subtitle waits for a last click, anywhere but on skip-all,
    // which brings it in; it then lasts until the bars go.
    StepUntil(*player, 7.0f);
    ASSERT_NE(player->GetCurrentSubtitle(), nullptr);
    EXPECT_EQ(player->GetCurrentSubtitle()->text, "Bye");
    EXPECT_TRUE(player->IsWaiting());
    // Held one step before 6, the start of the last subtitle, which already counts as the current
    // one.
    EXPECT_FLOAT_EQ(player->GetClock(), 5.75f);
    // Removes the two steps of the first skip so that the next comparison sees the second alone.
    g_rootSteps.clear();
    Step(*player, 0.25f, Input::kClick);
    EXPECT_FLOAT_EQ(player->GetClock(), 6.0f);
    EXPECT_EQ(g_rootSteps, (std::vector<float>{0.2f, 0.2f}));
    EXPECT_EQ(controller->GetVar("crow_clicks"), 2);
    // No wait is left, so the clock runs on past the duration of 12 and the subtitle remains
    // current.
    StepUntil(*player, 12.5f);
    EXPECT_GE(player->GetClock(), 12.5f);
    EXPECT_EQ(player->GetCurrentSubtitle()->text, "Bye");
    // Going forward subtitle by subtitle does not count as skipping the cutscene; that flag
    // belongs to skipping everything.
    EXPECT_FALSE(controller->GetFlag("cutscene_has_been_skipped"));
}

TEST_F(CutscenePlayer, EscapeSkipsToTheEndAndMarksTheSkip) {
    // The sound manager is needed because the test reads its engine switch after each skip.
    app->SetSoundManager(std::make_unique<cSoundManager>());
    // Escape is pressed at clock 1.2 and the disappear phase starts at 10 - 1 = 9, so the scene
    // has 7.8 s to catch up, which is 39 steps of 0.2. Without rewind the clock jumps to 11, past
    // the end, and the scene does not run at all.
    struct Case {
        const char* what;
        std::string rewind;
        const char* rootName;
        bool engineOn;
        float clock;
        size_t rootSteps;
        bool flagged;
    } cases[] = {
        {"the scene runs to the disappear start", "true", "yard", true, 9.0f, 39, true},
        {"without rewind it is over at once", "false", "yard", true, 11.0f, 0, true},
        {"in the main menu nothing is marked", "true", "main_menu", true, 9.0f, 39, false},
        {"a sound engine a script switched off stays off", "true", "yard", false, 9.0f, 39, true},
    };
    cObject* root = Root("yard");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lowered for each row, since the row before may have raised it and the main menu row
        // expects it to stay down.
        controller->SetFlag("cutscene_has_been_skipped", false);
        // The name of the location's root is what tells the player that it is running in the main
        // menu.
        root->SetName(c.rootName);
        app->GetSoundManager()->SetEngineEnabled(c.engineOn);
        auto player = Make("duration='10' appear_time='1' disappear_time='1' rewind_scene='" + c.rewind + "'",
                           "<skip_all name='skip_all'/>");
        // Goes beyond the 1 s appear phase, in which keys are ignored.
        StepUntil(*player, 1.2f, 0.2f);
        g_rootSteps.clear();
        Step(*player, 0.2f, Input::kEscape);
        // Compared with a tolerance because sums of 0.2 are not exact in floating point.
        EXPECT_NEAR(player->GetClock(), c.clock, 1e-4f);
        EXPECT_EQ(g_rootSteps.size(), c.rootSteps);
        EXPECT_EQ(controller->GetFlag("cutscene_has_been_skipped"), c.flagged);
        // The request and the flag are opposites here: where the skip was marked the request is no
        // longer set, and in the main menu it stays set.
        EXPECT_EQ(player->IsSkipAllRequested(), !c.flagged);
        // Whatever the skip does with sound on the way, the switch must end as it was before, on
        // or off.
        EXPECT_EQ(app->GetSoundManager()->IsEngineEnabled(), c.engineOn);
    }
    // Gives the root its own name back after the main menu row.
    root->SetName("yard");
    app->SetSoundManager(nullptr);
}

TEST_F(CutscenePlayer, ButtonsShowOverTheBarsAndTellTheirHover) {
    // The button covers x from 900 to 1000 and y from 700 to 750. Its enter and leave handlers
    // raise and lower one flag, so the flag shows whether the button thinks it is hovered.
    auto player = Make("duration='10' bar_height='80' appear_time='1' disappear_time='2'",
                       "<skip_all name='skip_all'><area x='900' y='700' w='100' h='50'/>"
                       "<event type='OnMouseEnter'><action type='SetFlag' flag='over'/></event>"
                       "<event type='OnMouseLeave'><action type='SetFlag' flag='over' value='false'/></event>"
                       "<event type='OnMouseClick'><action type='SetFlag' flag='skip_all_clicked'/></event>"
                       "</skip_all>");
    cObject* button = player->GetSkipAllObject();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(player->IsSkipShown());
    StepUntil(*player, 1.5f);
    // Hidden by hand, so that its return can be put down to the pointer reaching a bar.
    button->SetVisible(false, 0.0f, false);
    input->pointer = {500, 400};
    Step(*player, 0.25f);
    EXPECT_FALSE(button->IsVisible()) << "the pointer is over the scene";
    // This point is over a bar and inside the button's area, so the button comes back and its
    // enter handler runs in the same step.
    input->pointer = {950, 720};
    Step(*player, 0.25f);
    EXPECT_TRUE(button->IsVisible());
    EXPECT_TRUE(controller->GetFlag("over"));
    // Still at the height of the bar but left of the button's area, so this tests leaving the
    // button alone.
    input->pointer = {500, 720};
    Step(*player, 0.25f);
    EXPECT_FALSE(controller->GetFlag("over"));
    // Reaching the disappear phase fades the buttons out over what is left.
    StepUntil(*player, 8.0f);
    EXPECT_FALSE(button->IsVisible());
    // The disappear phase lasts from 8 to 10, and the fade is given those 2 seconds.
    EXPECT_FLOAT_EQ(button->GetFadeTime(), 2.0f);
    EXPECT_FALSE(controller->GetFlag("skip_all_clicked"));

    // A click over the button skips everything.
    player = Make("duration='10' bar_height='80' appear_time='1' disappear_time='2'",
                  "<skip_all name='skip_all'><area x='900' y='700' w='100' h='50'/>"
                  "<event type='OnMouseClick'><action type='SetFlag' flag='skip_all_clicked'/></event></skip_all>");
    StepUntil(*player, 1.5f);
    input->pointer = {950, 720};
    Step(*player, 0.25f, Input::kClick);
    EXPECT_TRUE(controller->GetFlag("skip_all_clicked"));
    // The click does two things: it runs the button's own handler, and it takes the clock to the
    // disappear start, 10 - 2 = 8.
    EXPECT_FLOAT_EQ(player->GetClock(), 8.0f);
    EXPECT_TRUE(controller->GetFlag("cutscene_has_been_skipped"));
}

// --- Voice lines, icons and the back plate ---

class CutsceneVoice : public CutscenePlayer {
protected:
    // The order matters: the sound engine comes first, then the manager, and the sound file and
    // its table are written before the table is loaded.
    CutsceneVoice() {
        InitSoundEngine();
        app->SetSoundManager(std::make_unique<cSoundManager>());
        dir.Write("assets/sounds/line.wav", hoe_test::ConstantWav(4410, 1000));
        dir.Write("assets/sounds/sounds.xml", "<root><sound id='line' source='sounds/line.wav' group='vo'/></root>");
        app->GetSoundManager()->LoadSoundTable("sounds/sounds.xml");
    }
    // Undoes the setup backwards, with the manager and the loaded assets gone before the engine
    // they play through is released.
    ~CutsceneVoice() override {
        app->SetSoundManager(nullptr);
        PG50::TAssetManager::GetInstance()->Clear();
        ReleaseSoundEngine();
    }
};

TEST_F(CutsceneVoice, ALinePlaysWithItsSubtitleAndGoesWithThePlayer) {
    const std::string lines =
        "<subtitles><subtitle start_time='0' vo='line'/><subtitle start_time='1' vo='line'/>"
        "<subtitle start_time='2'/></subtitles>";
    // Two lines with the same voice and a last subtitle without one, so a voice can be told from a
    // mere change of subtitle.
    auto player = Make("duration='5'", lines);
    EXPECT_TRUE(player->HasVoiceOver());
    // A step of 0 shows the subtitle without its voice.
    player->UpdateSubtitles(0.0f);
    EXPECT_NE(player->GetCurrentSubtitle(), nullptr);
    EXPECT_TRUE(player->GetVoiceSounds().empty());

    // The first player has already shown its opening subtitle, so a new one is made to see the
    // voice start with it.
    player = Make("duration='5'", lines);
    player->Update(0.5f);
    player->Update(0.5f);
    player->Update(0.5f);
    // The clock is at 1.5, so the subtitles at 0 and 1 have spoken and the one at 2 has not begun.
    // The first sound is still listed although its subtitle is over.
    ASSERT_EQ(player->GetVoiceSounds().size(), 2u);
    cPlayingSound* first = player->GetVoiceSounds()[0];
    EXPECT_EQ(first->GetId(), "line");
    // One count is the sound manager's and the other the player's.
    EXPECT_EQ(first->GetHolders(), 2);

    player->PauseVoiceOver(true);
    // Holding the voice also holds the player itself, as a need-click wait does.
    EXPECT_TRUE(player->IsWaiting());
    player->PauseVoiceOver(false);

    // The manager keeps its own count; the player's goes and the line stops.
    player.reset();
    // The pointer is still valid after the player is gone because the manager keeps its count.
    EXPECT_EQ(first->GetHolders(), 1);
    EXPECT_TRUE(first->IsStopped());

    EXPECT_FALSE(Make("duration='5'", "<subtitles><subtitle start_time='0'/></subtitles>")->HasVoiceOver());
}

TEST_F(CutsceneVoice, ItsLinesAreDecodedFromTheLoadOnOffTheGamesThread) {
    // Half a second of mono sound: 22050 frames at 44100 per second. It has to be Vorbis because
    // the test is about where decoding takes place.
    dir.Write("assets/sounds/spoken.ogg",
              hoe_test::EncodeOggVorbis(hoe_test::SineFrames(22050, 1, 44100, 440.0, 0.5f), 1, 44100));
    dir.Write("assets/sounds/sounds.xml", "<root><sound id='spoken' source='sounds/spoken.ogg' group='vo'/></root>");
    app->GetSoundManager()->LoadSoundTable("sounds/sounds.xml");
    // Taken before the player exists, so a decode on this thread at loading, at the start of the
    // line or in the manager's update would change the count.
    const uint64_t decodes = FMOD::Testing::DecodesOnThisThread();
    auto player = Make("duration='5'",
                       "<subtitles><subtitle start_time='0.5' vo='spoken'/><subtitle start_time='1'/></subtitles>");
    // Waits for the background work to finish, so that the result does not depend on how fast the
    // other thread is.
    FMOD::Testing::WaitForDecodesAhead(GetSoundSystem());
    player->Update(0.25f);
    // Brings the clock to 0.75, after the spoken subtitle's start at 0.5 and before the next one
    // at 1.
    player->Update(0.5f);
    ASSERT_EQ(player->GetVoiceSounds().size(), 1u);
    // The manager gets its own update before the channel is looked at; a step of 0 lets no time
    // pass.
    app->GetSoundManager()->Update(0.0f);
    FMOD::Sound* sound = player->GetVoiceSounds()[0]->GetSound()->GetFmodSound();
    EXPECT_TRUE(FMOD::Testing::IsDecoded(sound));
    EXPECT_TRUE(player->GetVoiceSounds()[0]->IsChannelPlaying());
    EXPECT_EQ(FMOD::Testing::DecodesOnThisThread(), decodes);
}

// Walks through three subtitles with one player, because the shifts of the plate build on those
// before and the icons on what was shown last.
TEST_F(CutscenePlayer, IconsPulseTheirFlagsAndTheBackPlateFollowsTheSubtitles) {
    auto player = Make(
        "duration='20'",
        "<subtitles font='sans' font_size='12' padding='5,10'>"
        "<subtitle start_time='0' icon='key,lamp' x='10' y='-4' scale_x='2'/>"
        "<subtitle start_time='1' x='10' no_back='true'/>"
        "<subtitle start_time='2' icon='-,key'/></subtitles>"
        "<subtitles_back name='back'>"
        "<graphics name='back' type='text' text='x' width='200' height='40'/>"
        "<object name='icons'><graphics name='key' type='text' text='k' width='8' height='8'/>"
        "<graphics name='lamp' type='text' text='l' width='8' height='8'/>"
        "<event type='OnMessage'><if condition='$lamp'><action type='SetFlag' flag='lamp_pulsed'/></if>"
        "</event></object></subtitles_back>");
    cObject* back = player->GetBackObject();
    ASSERT_NE(back, nullptr);
    cGraphics* plate = back->FindGraphics("back");
    cObject* icons = back->FindChild("icons", true);
    ASSERT_TRUE(plate && icons);
    // Kept because the subtitles' x and y move the plate from where it stands and do not place it.
    const PG50::TVec2 home = plate->GetPosition();

    player->Update(0.5f);
    EXPECT_TRUE(icons->IsVisible());
    EXPECT_TRUE(icons->FindGraphics("key")->IsVisible());
    EXPECT_TRUE(icons->FindGraphics("lamp")->IsVisible());
    // The handler runs on the condition that $lamp is set, so this flag proves that $lamp was up
    // while the message was being handled.
    EXPECT_TRUE(controller->GetFlag("lamp_pulsed"));
    EXPECT_FALSE(controller->GetFlag("$lamp")) << "the flag is lowered after the message";
    EXPECT_FLOAT_EQ(plate->GetScale().x, 2.0f);
    EXPECT_TRUE(plate->IsVisible());
    // Stretched to the text's lines and the top and bottom padding.
    PG50::TTextGraphic* text = player->GetFrameworkText();
    // The text's height is its lines with the spacing between them, hence one line padding less
    // than lines. The 10 is the top and bottom padding, 5 each, from padding='5,10'.
    const float wanted = float(text->GetLineCount() * (text->GetLineHeight() + text->GetLinePadding()) -
                               text->GetLinePadding() + 10);
    EXPECT_FLOAT_EQ(plate->GetScale().y, wanted / float(plate->GetHeight()));

    // Shifts add up; no_back hides the plate.
    player->Update(0.5f);
    // The first subtitle moved the plate by 10 and the second by another 10. The second gives no
    // y, so the -4 of the first remains.
    EXPECT_FLOAT_EQ(plate->GetPosition().x, home.x + 20.0f);
    EXPECT_FLOAT_EQ(plate->GetPosition().y, home.y - 4.0f);
    EXPECT_FALSE(plate->IsVisible());
    // Even a hidden plate still sets the width that the text is wrapped to.
    EXPECT_EQ(text->GetWidth(), plate->GetWidth());

    // A first name with "-" shows none.
    player->Update(1.0f);
    // The key is named again after the "-", and it stays hidden too: the first name decides for
    // the whole list.
    EXPECT_FALSE(icons->FindGraphics("key")->IsVisible());
    EXPECT_FALSE(icons->FindGraphics("lamp")->IsVisible());

    // A plate without height, or squashed flat, keeps its scale.
    const std::string flat = "<subtitles font='sans' padding='5'><subtitle start_time='0'/></subtitles>"
                             "<subtitles_back><graphics name='back' type='text' text='x' width='200' height='0'/>"
                             "</subtitles_back>";
    // The plate's scale is found by dividing by its height, so a height of 0 has to be left out of
    // the calculation and the scale stays 1.
    auto low = Make("duration='20'", flat);
    low->Update(0.5f);
    EXPECT_FLOAT_EQ(low->GetBackObject()->FindGraphics("back")->GetScale().y, 1.0f);
    // Cuts the text just before the height and adds a height of 40, which gives the same scene
    // with a plate that could be stretched.
    auto squashed = Make("duration='20'", flat.substr(0, flat.find("height='0'")) + "height='40'/></subtitles_back>");
    cGraphics* squashedPlate = squashed->GetBackObject()->FindGraphics("back");
    // Set before the first update, so the player meets a plate that is already flat and must leave
    // it so.
    squashedPlate->SetScale(PG50::TVec2(1.0f, 0.0f));
    squashed->Update(0.5f);
    EXPECT_FLOAT_EQ(squashedPlate->GetScale().y, 0.0f);
}

// --- Drawing ---

class CutsceneDrawing : public CutscenePlayer {
protected:
    // The renderer takes the device over, and the bare pointer is kept to read what was drawn. It
    // is valid until the destructor destroys the renderer.
    CutsceneDrawing() {
        auto owned = std::make_unique<PG50::gl::TRecordingDevice>(1024, 768);
        device = owned.get();
        PG50::TRenderer::CreateInstance(std::move(owned));
    }
    ~CutsceneDrawing() override { PG50::TRenderer::DestroyInstance(); }

    // The untextured quads drawn in the bar colour: their top edges.
    std::vector<float> BarTops(PG50::TColor32 colour) const {
        // A bar is recognised by having no texture and by its first vertex having the bar colour,
        // and that vertex's y is taken as the top edge. Tests therefore use a colour that nothing
        // else is drawn in.
        std::vector<float> tops;
        for (const auto& draw : device->draws) {
            if (draw.state.textureHandle == 0 && !draw.vertices.empty() && draw.vertices[0].color == colour)
                tops.push_back(draw.vertices[0].pos.y);
        }
        return tops;
    }
    // The textured draws: the top-left corner of each.
    std::vector<PG50::TVec2> TexturedDraws() const {
        // Takes the first vertex of a draw as its top-left corner, one entry per draw and in
        // drawing order.
        std::vector<PG50::TVec2> corners;
        for (const auto& draw : device->draws) {
            if (draw.state.textureHandle != 0 && !draw.vertices.empty())
                corners.emplace_back(draw.vertices[0].pos.x, draw.vertices[0].pos.y);
        }
        return corners;
    }

    PG50::gl::TRecordingDevice* device = nullptr;
};

TEST_F(CutsceneDrawing, ThePhaseFactorFollowsTheClock) {
    auto player = Make("duration='10' appear_time='1' disappear_time='1'");
    // The factor climbs over the appear second, stays at 1 and falls over the last one: at 9.5
    // half of the disappear second is left, so it is 0.5.
    const std::pair<float, float> table[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f},
                                             {5.0f, 1.0f}, {9.5f, 0.5f}, {10.0f, 0.0f}};
    for (const auto& [clock, k] : table) {
        player->SetClock(clock);
        EXPECT_FLOAT_EQ(player->GetPhaseFactor(), k) << clock;
    }
    // Without a disappear phase the cutscene is gone at its end.
    auto sudden = Make("duration='10' appear_time='1' disappear_time='0'");
    // With a disappear time of 0 there is no span to divide by, so the end has to be handled apart
    // from the fading.
    sudden->SetClock(10.5f);
    EXPECT_FLOAT_EQ(sudden->GetPhaseFactor(), 0.0f);
}

TEST_F(CutsceneDrawing, BarsSlideInAndTheTextWaitsForThem) {
    const PG50::TColor32 blue(0, 0, 255, 255);
    auto player = Make("duration='10' bar_height='60' appear_time='1' disappear_time='1'",
                       "<bar_color r='0' g='0' b='255' a='255'/>"
                       "<subtitles font='sans' font_size='16'><subtitle start_time='0' text='hello'/>"
                       "<subtitle start_time='6' text='bye' align='top'/></subtitles>");
    // Half of the appear phase, so half of each 60 pixel bar shows: the top one starts at -30 and
    // the bottom one at 768 - 30 = 738.
    player->Update(0.5f);
    player->Draw();
    EXPECT_EQ(BarTops(blue), (std::vector<float>{-30.0f, 768.0f - 30.0f}));
    EXPECT_TRUE(TexturedDraws().empty()) << "no text before the bars are in";

    device->Clear();
    // Moving the clock alone is enough here: the first subtitle became current in the update above
    // and lasts until 6.
    player->SetClock(3.0f);
    player->Draw();
    EXPECT_EQ(BarTops(blue), (std::vector<float>{0.0f, 768.0f - 60.0f}));
    auto text = TexturedDraws();
    ASSERT_EQ(text.size(), 1u);
    EXPECT_FLOAT_EQ(text[0].y, 768.0f - 60.0f) << "in the bottom bar";

    // "top" puts the text in the top bar.
    player->SetClock(6.0f);
    // Setting the clock does not choose a subtitle; this step of 0 does, without moving the clock.
    player->UpdateSubtitles(0.0f);
    device->Clear();
    player->Draw();
    text = TexturedDraws();
    ASSERT_EQ(text.size(), 1u);
    EXPECT_FLOAT_EQ(text[0].y, 0.0f);

    // The disappear phase: bars going, no text.
    device->Clear();
    // Half of the disappear phase is left, so the bars stand where they stood at 0.5, and the text
    // is already gone.
    player->SetClock(9.5f);
    player->Draw();
    EXPECT_EQ(BarTops(blue), (std::vector<float>{-30.0f, 768.0f - 30.0f}));
    EXPECT_TRUE(TexturedDraws().empty());
}

TEST_F(CutsceneDrawing, WithoutBarsTheTextShowsInEveryPhase) {
    // Aligned left and top, the text starts exactly in the corner of its box, so its first vertex
    // can be compared with x and y.
    auto player = Make("duration='10' appear_time='1' disappear_time='1'",
                       "<subtitles font='sans' width='400' height='50' x='100' y='600' halign='left' valign='top'>"
                       "<subtitle start_time='0' text='hello'/></subtitles>");
    // One moment from each phase: appearing, the middle and disappearing.
    for (float clock : {0.5f, 5.0f, 9.5f}) {
        player->SetClock(clock);
        player->UpdateSubtitles(0.0f);
        device->Clear();
        player->Draw();
        const auto text = TexturedDraws();
        ASSERT_EQ(text.size(), 1u) << clock;
        EXPECT_EQ(text[0], PG50::TVec2(100.0f, 600.0f)) << clock;
    }
}

TEST_F(CutsceneDrawing, IconsNarrowTheTextBoxByTheirRightEdge) {
    auto player = Make("duration='10' bar_height='60'",
                       "<subtitles font='sans'><subtitle start_time='0' text='hello' icon='key'/>"
                       "<subtitle start_time='5' text='bye'/></subtitles>"
                       "<subtitles_back><object name='icons'><area x='0' y='0' w='48' h='48'/></object>"
                       "</subtitles_back>");
    player->Update(0.5f);
    player->Draw();
    // Read from the object itself and not assumed to be 48, so the test follows the rule and not
    // the position of the plate.
    const int right = player->GetBackObject()->FindChild("icons", true)->GetBoundingRect().right;
    // With a right edge of 0 the narrowed box would equal the full width, and the checks below
    // would prove nothing.
    ASSERT_GT(right, 0);
    EXPECT_EQ(player->GetFrameworkText()->GetWidth(), 1024 - right);
    auto text = TexturedDraws();
    ASSERT_FALSE(text.empty());
    // The last textured draw is taken as the text, and it must begin where the icons end.
    EXPECT_FLOAT_EQ(text.back().x, float(right));

    // Once no icons show, the box is the whole width again.
    player->SetClock(5.5f);
    // Switches to the second subtitle, which has no icon, so the width has to grow back from 1024
    // less the icons' edge.
    player->UpdateSubtitles(0.0f);
    player->Draw();
    EXPECT_EQ(player->GetFrameworkText()->GetWidth(), 1024);
}

}  // namespace
