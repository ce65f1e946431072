// The loading screen and its state: the steps and their progress, the dots,
// tips and percent text of a loading scene, and the move to the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/xml_document.h"
#include "engine/app/app_doubles.h"
#include "game/game_controller.h"
#include "game/location_record.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/script.h"
#include "pg50/string_table.h"
#include "pg50/texture.h"
#include "pg50/window_manager.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/loading_screen.h"
#include "states/loading_state.h"
#include "support/png_writer.h"
#include "support/test_util.h"

namespace {

using hoe_test::CallLog;
using hoe_test::cLoggingCursorManager;
using hoe_test::cScopedApplication;

// One scene serves the tests of dots, tips and percent text; the settings name which of its
// objects is used. Its message handler adds one to a variable whenever it sees the completion
// flag, so a test can count how often completion was announced.
constexpr const char* kScene = R"(<root><object name="loading_scene">
    <object name="dots"><graphics name="d0"/><graphics name="d1"/><graphics name="d2"/><graphics name="d3"/></object>
    <object name="tips"><graphics name="t0"/><graphics name="t1"/><graphics name="t2"/></object>
    <object name="percent"><graphics name="text" type="text" text="" size="20" width="200" height="40"/></object>
    <event type="OnMessage"><if condition="$loading_complete"><action type="SetVar" expr="completes += 1"/></if></event>
  </object></root>)";

// Records what the loading state asks of the controller.
class cLoadingController : public cGameController {
public:
    explicit cLoadingController(const std::string& gameFile) : cGameController(gameFile) {}
    // Only notes the call and doesn't pass it on, so no saved data is read in these tests.
    void LoadSavedData() override { calls.push_back("saved data"); }
    // Notes the call and then does the real work, so the loading steps get their true result. The
    // second argument is passed on but not noted.
    float LoadLocationStates(bool readRecords, bool all) override {
        calls.push_back(std::string("locations ") + (readRecords ? "with" : "without") + " records");
        return cGameController::LoadLocationStates(readRecords, all);
    }
    std::vector<std::string> calls;
};

// Gives each test its own small game on the disk with three location files, one of them cut off in
// the middle of a tag. A test writes the location list, calls Enter and then drives the state by
// hand with Run.
class Loading : public testing::Test {
protected:
    void SetUp() override {
        // The settings are static. They are emptied here and again in TearDown, so a test starts
        // from the defaults whatever ran before it.
        cLoadingScreen::GetSettings() = {};
        dir.Write("assets/game.xml", R"(<root><game_controller locations="locations.xml"/></root>)");
        dir.Write("assets/locations/a.xml", R"(<root><object name="a"/></root>)");
        dir.Write("assets/locations/broken.xml", "<root><object name=");
        dir.Write("assets/locations/menu.xml", R"(<root><object name="menu"/></root>)");
        dir.Write("assets/loading/scene.xml", kScene);
        // The printed line reaches the debug output, where a test looks for it as proof that the
        // script ran.
        dir.Write("assets/common/preload.loader.lua", "print('preload ran')");
        // The cursor manager writes into the fixture's log, which later shows the order of the
        // cursor calls.
        app->SetCursorManager(std::make_unique<cLoggingCursorManager>(log));
    }
    void TearDown() override {
        cLoadingScreen::GetSettings() = {};
        // The string table, the clock and the script belong to the process and not to the fixture,
        // so what a test changed in them has to be undone here.
        PG50::TPlatform::GetStringTable()->Clear();
        PG50::TPlatform::UseTestClock(false);
        PG50::TWindowManager::GetInstance()->GetScript()->Reset();
    }
    // The broken location stands between the two good ones, so the menu can only be built if the
    // loading goes on past a failure. Without the menu entry, menu.xml still lies on the disk but
    // no location refers to it.
    void WriteLocations(bool withMenu) {
        std::string list = R"(<root start_location="a">
            <location id="a" source="locations/a.xml" game_state="play"/>
            <location id="broken" source="locations/broken.xml" game_state="play"/>)";
        if (withMenu) list += R"(<location id="main_menu" source="locations/menu.xml" game_state="main_menu"/>)";
        dir.Write("assets/locations.xml", list + "</root>");
    }
    // A loading state at its slot, with a controller of the test's game file.
    cLoadingState& Enter() {
        auto controller = std::make_unique<cLoadingController>("game.xml");
        // The application takes ownership below, so the plain pointer has to be kept before the
        // move. The local variable hides the member of the same name, hence the explicit this.
        this->controller = controller.get();
        app->SetGameController(std::move(controller));
        auto* state = new cLoadingState();
        // The application finds a state by its slot, so the slot must be filled before the state
        // is asked for. The controller is also in place by then, ready for the state's entry.
        g_GameStates[GAME_STATE_LOADING] = state;
        app->SetPendingState(GAME_STATE_LOADING);
        // Applies the switch at once without running a frame, so the first update a test makes is
        // also the first loading step.
        app->ApplyPendingState();
        return *state;
    }
    // The progress after each of n updates.
    std::vector<float> Run(cLoadingState& state, int frames) {
        std::vector<float> progress;
        for (int i = 0; i < frames; ++i) {
            state.Update(0.02f);
            // The screen is gone once the state has been left, so the list may be shorter than the
            // number of updates.
            if (state.GetScreen()) progress.push_back(state.GetScreen()->GetProgress());
        }
        return progress;
    }
    // Hands back the screen it was given, so a test can set the scene and update in one
    // expression.
    cLoadingScreen& SceneScreen(cLoadingScreen& screen) {
        screen.SetScene(LoadObjectFile("loading/scene.xml"));
        return screen;
    }

    // Members are destroyed in reverse order. The application therefore goes before the log its
    // cursor manager writes to and before the directory its files lie in, so the three must stay
    // in this order.
    hoe_test::TempWorkDir dir;
    CallLog log;
    cScopedApplication app;
    // Owned by the application and null until Enter is called.
    cLoadingController* controller = nullptr;
};

// Walks through the loading one update at a time and compares the progress, the built trees, the
// controller's calls and the order of the cursor calls.
TEST_F(Loading, StepsReportTheirProgressAlsoPastABrokenLocation) {
    WriteLocations(true);
    cLoadingState& state = Enter();
    EXPECT_TRUE(state.IsAlwaysUpdated());
    EXPECT_FALSE(state.CanSave());
    PG50::pfDebugCaptureBegin();
    const std::vector<float> progress = Run(state, 8);
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();

    // The three locations share the stretch from 0.15 to 0.95, so each adds 0.8 / 3: about 0.417,
    // 0.683 and 0.95. The broken one takes its share like the others, and a list of another length
    // would change these values.
    const std::vector<float> expected = {0.1f, 0.15f, 0.15f + 0.8f / 3, 0.15f + 0.8f * 2 / 3, 0.95f, 0.97f, 0.98f, 1.0f};
    // The loop below indexes both lists, so a difference in length has to end the test here.
    ASSERT_EQ(progress.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(progress[i], expected[i]) << i;

    // The broken location was tried once and passed over; the others built.
    EXPECT_NE(controller->FindLocation("a")->root, nullptr);
    EXPECT_NE(controller->FindLocation("main_menu")->root, nullptr);
    EXPECT_EQ(controller->FindLocation("broken")->root, nullptr);
    // No profile: the location states without records, no saved data.
    EXPECT_EQ(controller->calls, (std::vector<std::string>(3, "locations without records")));
    EXPECT_NE(debug.find("lua: preload ran"), std::string::npos) << debug;

    // The cursors are read, the pointer hidden; the options, applied after,
    // show it again with the player's cursor.
    const auto at = [&](const std::string& entry) { return std::find(log.begin(), log.end(), entry) - log.begin(); };
    EXPECT_LT(at("cursor file gui/cursors/cursors.xml"), at("cursor hidden"));
    EXPECT_LT(at("cursor hidden"), at("cursor shown"));
    EXPECT_LT(at("cursor shown"), at("cursor default"));
    // An entry that is missing from the log gets the log's size as its place. As the three checks
    // above form a rising chain, this last one proves that all four entries were found.
    EXPECT_LT(at("cursor default"), std::ptrdiff_t(log.size()));

    // Without a scene the next update moves on by itself.
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);
    // The ninth update: the eight before it ended at a progress of 1, and the move is left to the
    // one after.
    state.Update(0.02f);
    ASSERT_NE(controller->GetMoveTarget(), nullptr);
    EXPECT_EQ(controller->GetMoveTarget()->id, "main_menu");
    EXPECT_FLOAT_EQ(controller->GetAppearTime(), cLoadingState::kMenuAppearTime);

    state.OnLeave();
    EXPECT_EQ(state.GetScreen(), nullptr);
    // The static pointer to the current screen has to be cleared with the screen, or it would
    // point at a destroyed object.
    EXPECT_EQ(cLoadingScreen::GetCurrent(), nullptr);
}

// Once the trees are built, the menu's pictures are decoded ahead, while the
// last steps run.
TEST_F(Loading, TheMenusPicturesAreDecodedAheadOnceTheTreesAreBuilt) {
    hoe_test::WritePng(dir.Path() + "/assets/locations/back.png", 2, 2, std::vector<uint32_t>(4, 0xFF102030u));
    // Replaces the menu written by SetUp with one that has a picture. This has to happen before
    // the updates that build the trees.
    dir.Write("assets/locations/menu.xml", R"(<root><object name="menu"><graphics source="back.png"/></object></root>)");
    WriteLocations(true);
    cLoadingState& state = Enter();
    // After five updates the progress is 0.95 and the last tree has just been built, yet nothing
    // is decoded ahead until the sixth.
    Run(state, 5);
    EXPECT_EQ(PG50::TTexture::GetPrefetchedCount(), 0u) << "trees still being built";
    Run(state, 1);
    EXPECT_EQ(PG50::TTexture::GetPrefetchedCount(), 1u);
    // Decoded pictures are counted for the whole process, so this one is dropped before it can
    // reach another test's count.
    PG50::TTexture::DropPrefetched();
    state.OnLeave();
}

// A preload script that never ends, that climbs out of the game, or that is
// precompiled is stopped with a debug line; the loading goes on to the menu.
struct stHostilePreload {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* preload;
    // A part of the debug line that is expected when the script is stopped.
    const char* said;
    bool budget;  // stopped by the instruction budget
};

// Googletest calls this to show the parameter in its messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const stHostilePreload& preload, std::ostream* out) {
    *out << preload.name;
}

class HostilePreload : public Loading, public testing::WithParamInterface<stHostilePreload> {};

TEST_P(HostilePreload, IsStoppedAndTheLoadingGoesOn) {
    dir.Write("assets/common/preload.loader.lua", GetParam().preload);
    WriteLocations(true);
    cLoadingState& state = Enter();
    PG50::pfDebugCaptureBegin();
    // Eight updates for the steps and one for the move, the same number as with a harmless script.
    // A stopped script thus costs no extra update.
    Run(state, 9);
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find(GetParam().said), std::string::npos) << debug;
    const uint64_t run = PG50::TWindowManager::GetInstance()->GetScript()->InstructionsRun();
    if (GetParam().budget) {
        EXPECT_GT(run, PG50::TScript::kInstructionBudget);
        // The run may pass the budget by a little, since the limit need not be noticed at the
        // exact instruction. The 2000 here is the most that is accepted.
        EXPECT_LE(run, PG50::TScript::kInstructionBudget + 2000);
    }
    ASSERT_NE(controller->GetMoveTarget(), nullptr);
    EXPECT_EQ(controller->GetMoveTarget()->id, "main_menu");
    state.OnLeave();
}

// The three cases cover a script that never returns, a path leading out of the game's folder and a
// chunk beginning with the escape byte and "Lua", the mark of compiled Lua code. Only the first
// uses up the instruction budget, so only it has the flag set.
INSTANTIATE_TEST_SUITE_P(
    Loading, HostilePreload,
    testing::Values(
        stHostilePreload{"Endless", "while true do end", "(in common/preload.loader.lua) stopped", true},
        stHostilePreload{"OutsideTheGame", "Load('../../../../../../../../../../etc/hostname')",
                         "\"../../../../../../../../../../etc/hostname\" lies outside", false},
        stHostilePreload{"Precompiled", "\033LuaQ", "lua: common/preload.loader.lua: precompiled chunks are not run",
                         false}),
    [](const testing::TestParamInfo<stHostilePreload>& info) { return std::string(info.param.name); });

TEST_F(Loading, AGameWithoutAMenuLocationStartsAtItsStartLocation) {
    WriteLocations(false);
    cLoadingState& state = Enter();
    // Ten updates are more than the nine that the longer list with a menu takes, so the move has
    // been made by now.
    Run(state, 10);
    ASSERT_NE(controller->GetMoveTarget(), nullptr);
    EXPECT_EQ(controller->GetMoveTarget()->id, "a");
}

TEST_F(Loading, WithASceneOnlyFinishLoadingMovesOnAndCompletionIsPulsedOnce) {
    WriteLocations(true);
    // Has to be set before Enter, because the state makes its screen, scene included, when it is
    // entered.
    cLoadingScreen::GetSettings().scene = "loading/scene.xml";
    cLoadingState& state = Enter();
    ASSERT_NE(state.GetScreen()->GetScene(), nullptr);
    EXPECT_TRUE(state.GetScreen()->GetScene()->IsLoaded());
    // Far more updates than the loading needs. The surplus shows that a scene holds back the move
    // and that completion is not announced again in later updates.
    Run(state, 30);
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);
    EXPECT_EQ(controller->GetVar("completes"), 1);
    // The flag is up only while the message is sent. The scene's counter saw it once, but
    // afterwards it reads false.
    EXPECT_FALSE(controller->GetFlag("$loading_complete"));

    // The scene ends the loading itself through this callback, which works without an event or an
    // object.
    EXPECT_TRUE(state.CallBoundCallback("FinishLoading", EventKind::None, nullptr, nullptr));
    ASSERT_NE(controller->GetMoveTarget(), nullptr);
    EXPECT_EQ(controller->GetMoveTarget()->id, "main_menu");
    state.OnLeave();
}

// Progress times the number of dots gives the filled ones: 0.6 * 4 = 2.4, so two dots are full,
// the third has the remaining 0.4 as its opacity and the fourth is hidden.
TEST_F(Loading, DotsFillWithTheProgress) {
    cLoadingScreen::GetSettings().dottedProgress = "dots";
    cLoadingScreen screen;
    SceneScreen(screen).Update(0.6f);
    const std::vector<cGraphics*>& dots = screen.GetScene()->FindChild("dots", true)->GetGraphics();
    ASSERT_EQ(dots.size(), 4u);
    const bool visible[] = {true, true, true, false};
    const float opacity[] = {1.0f, 1.0f, 0.4f, 0.0f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(dots[i]->IsVisible(), visible[i]) << i;
        EXPECT_NEAR(dots[i]->GetOpacity(), opacity[i], 1e-5f) << i;
    }
    // The dots follow the value given and not the highest one so far, so going back to zero hides
    // them again.
    screen.Update(0.0f);
    for (cGraphics* dot : dots) EXPECT_FALSE(dot->IsVisible());
    screen.Update(1.0f);
    for (cGraphics* dot : dots) EXPECT_EQ(dot->GetOpacity(), 1.0f);
}

TEST_F(Loading, TipsTurnAtTheirRateAndEachShowsOncePerCycle) {
    PG50::TPlatform::UseTestClock(true, 10000);
    cLoadingScreen::GetSettings().gameplayTips = "tips";
    // A rate of 0.2 tips in a second makes a period of 5000 ms, the step by which the clock is
    // moved below.
    cLoadingScreen::GetSettings().tipsPerSecond = 0.2f;
    cLoadingScreen screen;
    SceneScreen(screen);
    const std::vector<cGraphics*>& tips = screen.GetScene()->FindChild("tips", true)->GetGraphics();
    // Gives the index of the tip at full opacity, or -1 when there is none or more than one. A -1
    // put into the set makes the last comparison fail, so overlapping tips are caught too.
    const auto shown = [&] {
        int index = -1, count = 0;
        for (size_t i = 0; i < tips.size(); ++i)
            if (tips[i]->GetOpacity() == 1.0f) index = int(i), ++count;
        return count == 1 ? index : -1;
    };

    std::set<int> cycle;
    screen.Update(0.1f);  // the first tip at once
    cycle.insert(shown());
    // The first tip and two changes make three shows for three tips. The set holds 0, 1 and 2 only
    // if no tip came twice; the order is left open.
    for (int change = 0; change < 2; ++change) {
        const int before = shown();
        PG50::TPlatform::AdvanceTestClock(5000);  // not more than the period yet
        screen.Update(0.1f);
        EXPECT_EQ(shown(), before);
        // Exactly one period is not enough; a tip changes only once more than 5000 ms have gone
        // by.
        PG50::TPlatform::AdvanceTestClock(1);
        screen.Update(0.1f);
        cycle.insert(shown());
    }
    EXPECT_EQ(cycle, (std::set<int>{0, 1, 2}));
}

TEST_F(Loading, ARateOfZeroKeepsTheFirstTip) {
    // No rate is set in this test, so it runs with the default that SetUp restored.
    PG50::TPlatform::UseTestClock(true, 0);
    cLoadingScreen::GetSettings().gameplayTips = "tips";
    cLoadingScreen screen;
    SceneScreen(screen);
    const std::vector<cGraphics*>& tips = screen.GetScene()->FindChild("tips", true)->GetGraphics();
    screen.Update(0.1f);
    std::vector<float> first;
    for (cGraphics* tip : tips) first.push_back(tip->GetOpacity());
    // Which tip comes first is not fixed, so the test asks only that exactly one is shown and then
    // remembers it.
    EXPECT_EQ(std::count(first.begin(), first.end(), 1.0f), 1);
    for (int i = 0; i < 5; ++i) {
        // A jump of 1000 s would pass a period many times over, so a rate of zero has to mean no
        // change at all and must not be used as a divisor.
        PG50::TPlatform::AdvanceTestClock(1000000);
        screen.Update(0.2f);
        for (size_t t = 0; t < tips.size(); ++t) EXPECT_EQ(tips[t]->GetOpacity(), first[t]);
    }
}

TEST_F(Loading, PercentTextFollowsAUsableFormat) {
    cLoadingScreen::GetSettings().percentProgress = "percent";
    cLoadingScreen screen;
    // The string table holds no format yet, so the built-in one is used and 0.6 gives "60 %".
    SceneScreen(screen).Update(0.6f);
    cGraphics* text = screen.GetScene()->FindChild("percent", true)->FindGraphics("text");
    EXPECT_EQ(std::string(text->GetShownText()), "60 %");

    PG50::TPlatform::GetStringTable()->LoadFromText(
        R"(<strings><string id="percent_load_format" text="Loading: %d%%"/></strings>)");
    screen.Update(1.0f);
    EXPECT_EQ(std::string(text->GetShownText()), "Loading: 100%");

    // A format from the string table is used only if it takes exactly one integer. Two
    // conversions, %s, %n, a width of * or a precision for a float would read arguments that are
    // not there or have another type. A huge width, a lone percent sign and a text without a
    // number also fall back to "60 %". With %x, 60 is 3 * 16 + 12 and so "3c".
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"%d %%", "60 %"},       {"%i%%", "60%"},          {"%3d", " 60"},
        {"%-4d|", "60  |"},      {"%x", "3c"},             {"no number", "60 %"},
        {"%d of %d", "60 %"},    {"%s", "60 %"},           {"%n", "60 %"},
        {"%*d", "60 %"},         {"%1000000d", "60 %"},    {"100%", "60 %"},
        {"%.2f", "60 %"},        {"%%d", "60 %"},          {"", "60 %"},
    };
    PG50::pfDebugSetQuiet(true);
    for (const auto& c : cases) EXPECT_EQ(cLoadingScreen::FormatPercent(c.format, 60), c.text) << c.format;
    PG50::pfDebugSetQuiet(false);
}

TEST_F(Loading, SettingsComeFromTheLoadingElement) {
    dir.Write("assets/config.xml", R"(<root><loading back="bg.png" progress_bar="bar.png" scene="s.xml"
        dotted_progress="dots" gameplay_tips="tips" tips_per_second="0.5" percent_progress="pc">
        <bar_position x="12" y="700"/></loading></root>)");
    cXmlDocument document("config.xml");
    EXPECT_TRUE(cLoadingScreen::LoadSettings(XmlFindNode(document.GetDocument(), "root/loading"), &document));
    // A reference to the static settings, so the checks after the second load see the new values
    // without fetching them again.
    const stLoadingScreenSettings& s = cLoadingScreen::GetSettings();
    EXPECT_EQ(s.back, "bg.png");
    EXPECT_EQ(s.progressBar, "bar.png");
    EXPECT_EQ(s.scene, "s.xml");
    EXPECT_EQ(s.dottedProgress, "dots");
    EXPECT_EQ(s.gameplayTips, "tips");
    EXPECT_FLOAT_EQ(s.tipsPerSecond, 0.5f);
    EXPECT_EQ(s.percentProgress, "pc");
    EXPECT_EQ(s.barPosition, PG50::TVec2(12, 700));

    dir.Write("assets/config.xml", R"(<root><loading back="other.png"/></root>)");
    cXmlDocument second("config.xml");
    // The result is false for an element with only some of the attributes, yet the one it has is
    // still taken over. A caller can't read false as nothing changed.
    EXPECT_FALSE(cLoadingScreen::LoadSettings(XmlFindNode(second.GetDocument(), "root/loading"), &second));
    EXPECT_EQ(s.back, "other.png");
    EXPECT_EQ(s.scene, "s.xml");  // a missing attribute keeps the value
    EXPECT_FALSE(cLoadingScreen::LoadSettings(nullptr, &second));
}

}  // namespace
