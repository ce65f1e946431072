// The splash screen: item timing, fades and sound level, skipping, and the
// hand-over to the loading screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/app_doubles.h"
#include "engine/media/video_fixture.h"
#include "media/theora_video.h"
#include "media/yuv_picture.h"
#include "scene/object.h"
#include "states/splash_screen.h"
#include "states/splash_screen_state.h"
#include "support/png_writer.h"
#include "support/test_util.h"

namespace {

using hoe_test::CallLog;
using hoe_test::cLoggingCursorManager;
using hoe_test::cScopedApplication;

// What the player does during one frame, as passed to Step.
enum class Input { kNone, kClick, kSpace, kEscape };

// Drives a splash screen by hand, one Step per frame. Settings must be written before the splash
// is constructed with the settings file, and StartItem(0) then begins the sequence, except where a
// test lets cSplashScreenState do both.
class Splash : public testing::Test {
protected:
    void SetUp() override {
        app->SetCursorManager(std::make_unique<cLoggingCursorManager>(log));
    }
    void WriteSettings(const std::string& items, const std::string& rootAttributes = "") {
        dir.Write("assets/branding/settings.xml", "<root " + rootAttributes + ">" + items + "</root>");
    }
    // One frame of dt with the input of that frame.
    bool Step(cSplashScreen& splash, float dt, Input input = Input::kNone) {
        // Every button and key is put back to up first, so a press lasts for exactly one frame and
        // does not leak into the next Step.
        cInputManager* manager = app->GetCursorManager();
        manager->buttonStates.fill(cInputManager::kUp);
        manager->keyStates.fill(cInputManager::kUp);
        if (input == Input::kClick) manager->buttonStates[0] = cInputManager::kPressed;
        if (input == Input::kSpace) manager->keyStates[cInputManager::kSlotSpace] = cInputManager::kPressed;
        if (input == Input::kEscape) manager->keyStates[cInputManager::kSlotEscape] = cInputManager::kPressed;
        return splash.Update(dt);
    }

    // Members are destroyed in reverse order: the application, which holds the cursor manager
    // writing to log, goes before the log and the directory.
    hoe_test::TempWorkDir dir;
    CallLog log;
    cScopedApplication app;
};

TEST_F(Splash, AHeldItemShowsForItsTimeAtFullOpacityAndLeavesTheSoundAtZero) {
    // No fade times are given, so the volume of 0.8 is never applied, and the opacity jumps from 0
    // to 1 on the first step.
    WriteSettings(R"(<splash image="logo.png" sound="jingle" showtime="1.0" volume="0.8"/>)");
    cSplashScreen splash(cSplashScreenState::kSettingsFile);
    ASSERT_EQ(splash.GetItems().size(), 1u);
    splash.StartItem(0);
    EXPECT_EQ(splash.GetAlpha(), 0.0f);
    // 0.25 s steps add up exactly: four frames of show, then the end.
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(Step(splash, 0.25f)) << frame;
        EXPECT_EQ(splash.GetAlpha(), 1.0f);
        EXPECT_EQ(splash.GetSoundLevel(), 0.0f);  // only fades set the level
    }
    // The time is used up by the fourth frame, which is still shown, and the fifth ends the item.
    // Index -1 means that nothing is running, and further updates keep returning false.
    EXPECT_FALSE(Step(splash, 0.25f));
    EXPECT_EQ(splash.GetCurrentIndex(), -1);
    EXPECT_FALSE(Step(splash, 0.25f));
}

TEST_F(Splash, FadesSetOpacityColourAndSoundLevel) {
    WriteSettings(R"(<splash showtime="0.5" fadeintime="0.5" fadeouttime="1.0" volume="0.8">
                       <fadeincolor r="255" g="255" b="255"/><fadeoutcolor r="0" g="0" b="0"/>
                     </splash>)");
    cSplashScreen splash(cSplashScreenState::kSettingsFile);
    splash.StartItem(0);
    // The fade-in colour applies from the start, with 255 in the settings read as 1.
    EXPECT_EQ(splash.GetCurrentColor(), PG50::TColor(1, 1, 1, 1));

    // 0.25 s of the 0.5 s fade gives an opacity of 0.5, and the level is the volume scaled by it:
    // 0.8 * 0.5 = 0.4.
    Step(splash, 0.25f);  // half the fade-in
    EXPECT_FLOAT_EQ(splash.GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(splash.GetSoundLevel(), 0.4f);
    Step(splash, 0.25f);  // the fade-in's last frame
    EXPECT_FLOAT_EQ(splash.GetAlpha(), 1.0f);
    Step(splash, 0.25f);
    Step(splash, 0.25f);  // the show
    // The show leaves the level where the fade-in ended, at the full volume.
    EXPECT_FLOAT_EQ(splash.GetSoundLevel(), 0.8f);

    // The fade-out from white to black passes through grey.
    Step(splash, 0.5f);
    // Half of the 1 s fade-out is gone. Opacity, colour and sound all move by the same share, so
    // the level is again 0.8 * 0.5.
    EXPECT_FLOAT_EQ(splash.GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(splash.GetCurrentColor().r, 0.5f);
    EXPECT_FLOAT_EQ(splash.GetCurrentColor().b, 0.5f);
    EXPECT_FLOAT_EQ(splash.GetSoundLevel(), 0.4f);
    Step(splash, 0.25f);
    EXPECT_FLOAT_EQ(splash.GetAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(splash.GetCurrentColor().g, 0.25f);
    // Only 0.25 s of the fade-out was left, so a step of 0.5 s runs past it.
    EXPECT_FALSE(Step(splash, 0.5f));  // past the end: done in the same frame
}

TEST_F(Splash, SkippingEndsTheItemOrTheSequence) {
    // Each case gives the first item's skip value and the input of its second frame. The sequence
    // has three items, so 3 equals the item count and 1 does not.
    const struct {
        int skip;
        Input input;
        // The item running once the first item is over.
        int next;
    } cases[] = {
        {3, Input::kClick, -1},   // skip = the item count: the whole sequence
        {3, Input::kSpace, -1},
        {1, Input::kEscape, -1},  // Escape always ends the sequence
        {1, Input::kClick, 1},    // a click ends this item only
        {1, Input::kSpace, 1},
        {0, Input::kClick, 0},    // not skippable: the item plays on
        {0, Input::kEscape, 0},
    };
    for (const auto& c : cases) {
        // Ten seconds of show is far more than the 1.25 s the test steps through, so only a skip
        // can bring on the fade-out or the next item.
        const std::string first = "<splash showtime=\"10\" fadeouttime=\"0.5\" skip=\"" + std::to_string(c.skip) + "\"/>";
        WriteSettings(first + R"(<splash showtime="10"/><splash showtime="10"/>)");
        cSplashScreen splash(cSplashScreenState::kSettingsFile);
        ASSERT_EQ(splash.GetItems().size(), 3u);
        splash.StartItem(0);
        Step(splash, 0.25f);
        Step(splash, 0.25f, c.input);
        // The fade-out of the first item still plays.
        Step(splash, 0.25f);
        // The skip starts the 0.5 s fade-out, and 0.25 s into it the opacity is 0.5. With skip 0
        // the show goes on at full opacity.
        EXPECT_FLOAT_EQ(splash.GetAlpha(), c.skip ? 0.5f : 1.0f) << c.skip;
        // Runs past the rest of the fade-out, so a skipped item is over and the index shows
        // whether the next one or nothing follows.
        Step(splash, 0.5f);
        EXPECT_EQ(splash.GetCurrentIndex(), c.next) << c.skip << " " << int(c.input);
    }
}

TEST_F(Splash, ObjectItemsComeFromTheSceneAndAreShownInTurn) {
    // Both objects start hidden, so any visibility seen later was set by the splash screen.
    dir.Write("assets/branding/scene.xml", R"(<root><object name="scene">
        <object name="studio" visible="false"/><object name="engine" visible="false"/></object></root>)");
    WriteSettings(R"(<splash object="studio" showtime="0.25"/><splash object="engine" showtime="0.25"/>
                     <splash object="nowhere" showtime="0.25"/>)",
                  R"(scene="branding/scene.xml")");
    cSplashScreen splash(cSplashScreenState::kSettingsFile);
    ASSERT_NE(splash.GetScene(), nullptr);
    // These pointers belong to the scene, which is released when the sequence ends, so they must
    // not be used after the last step.
    cObject* studio = splash.GetItems()[0].object;
    cObject* engine = splash.GetItems()[1].object;
    ASSERT_NE(studio, nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(splash.GetItems()[2].object, nullptr);

    splash.StartItem(0);
    EXPECT_TRUE(studio->IsVisible());
    EXPECT_EQ(studio->GetOpacity(), 0.0f);
    Step(splash, 0.25f);
    Step(splash, 0.25f);  // the next item
    EXPECT_FALSE(studio->IsVisible());
    EXPECT_TRUE(engine->IsVisible());
    // Each item takes two steps, one that shows it and one that ends it. The first two here are
    // for "engine", the third and the last for "nowhere", which has no object but still takes its
    // time.
    Step(splash, 0.25f);
    Step(splash, 0.25f);
    Step(splash, 0.25f);
    EXPECT_FALSE(Step(splash, 0.25f));
    EXPECT_EQ(splash.GetScene(), nullptr);  // released with the sequence
}

TEST_F(Splash, AVideoItemPlaysItsFramesIntoItsTexture) {
    dir.Write("assets/branding/clip.ogv", hoe_test::Steps(6));
    // The picture is 4 pixels wide and the video 32, so the texture's width tells which of the two
    // is loaded.
    hoe_test::WritePng("assets/branding/logo.png", 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    WriteSettings(R"(<splash image="branding/clip.ogv" video="true" showtime="0.2"/>
                     <splash image="branding/logo.png" showtime="0.1"/>)");
    cSplashScreen splash(cSplashScreenState::kSettingsFile);
    splash.StartItem(0);
    ASSERT_TRUE(splash.GetVideo());
    ASSERT_TRUE(splash.GetTexture());
    EXPECT_EQ(splash.GetTexture()->GetWidth(), 32u);
    const auto shows = [&](int step) {
        // Step n of the clip has a luma of 40 + 20 * n with neutral chroma, so step 0 is 40 and
        // step 2 is 80. Step -1 gives 20, near enough to black for the tolerance of 8.
        const uint32_t want = 0xFF000000u | YuvToRgb(uint8_t(40 + 20 * step), 128, 128);
        // Row 16, column 16 of a texture whose rows are 32 texels long.
        const uint32_t texel = hoe_test::Pixels(splash.GetTexture())[16 * 32 + 16];
        return hoe_test::Near(texel, want, 8);
    };
    EXPECT_TRUE(shows(-1)) << "opaque black before the first frame is due";
    Step(splash, 0.04f);
    EXPECT_TRUE(shows(0));
    Step(splash, 0.04f);
    Step(splash, 0.04f);
    // Three steps of 0.04 s have passed, one picture each, so the third picture, step 2, is up.
    EXPECT_TRUE(shows(2));
    // The fifth step reaches the show time of 0.2 s and the sixth moves on to the picture.
    Step(splash, 0.04f);
    Step(splash, 0.04f);
    Step(splash, 0.04f);  // the picture item
    EXPECT_EQ(splash.GetCurrentIndex(), 1);
    // The video goes with its item, and the texture is replaced by the picture's.
    EXPECT_FALSE(splash.GetVideo());
    ASSERT_TRUE(splash.GetTexture());
    EXPECT_EQ(splash.GetTexture()->GetWidth(), 4u);
}

TEST_F(Splash, ARefusedVideoSaysWhyAndKeepsItsTime) {
    hoe_test::stTheoraClip chroma422;
    // Encodes the clip with 4:2:2 chroma, a layout the splash screen does not play.
    chroma422.pixelFormat = TH_PF_422;
    dir.Write("assets/branding/wide.ogv", hoe_test::EncodeOggTheora(chroma422, 2, hoe_test::StepFiller()));
    WriteSettings(R"(<splash image="branding/wide.ogv" video="true" showtime="0.1"/>)");
    cSplashScreen splash(cSplashScreenState::kSettingsFile);
    PG50::pfDebugCaptureBegin();
    splash.StartItem(0);
    // Compares the whole output, so a second message or a changed wording fails the test too.
    EXPECT_EQ(PG50::pfDebugCaptureText(),
              "Splash: video branding/wide.ogv does not play: its chroma layout is 4:2:2, not 4:2:0\n");
    PG50::pfDebugCaptureEnd();
    EXPECT_FALSE(splash.GetTexture());
    // With no texture the item still runs for its 0.1 s, so a refused video does not shorten the
    // sequence.
    EXPECT_TRUE(Step(splash, 0.1f));  // its show time, then the end
    EXPECT_FALSE(Step(splash, 0.1f));
}

TEST_F(Splash, TheScreenHidesThePointerAndHandsOverToLoading) {
    WriteSettings(R"(<splash showtime="0.25"/>)");
    auto* state = new cSplashScreenState();
    g_GameStates[GAME_STATE_SPLASH_SCREEN] = state;
    app->SetPendingState(GAME_STATE_SPLASH_SCREEN);
    // Applying the pending state enters it, which hides the pointer and starts the first item.
    app->ApplyPendingState();
    EXPECT_NE(std::find(log.begin(), log.end(), "cursor hidden"), log.end());
    ASSERT_NE(state->GetSplash(), nullptr);
    EXPECT_EQ(state->GetSplash()->GetCurrentIndex(), 0);

    // This update uses up the show time without ending the item, so no change of state is asked
    // for yet. The next one ends the sequence, drops the splash and makes loading pending.
    state->Update(0.25f);
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_NONE);
    state->Update(0.25f);
    EXPECT_EQ(state->GetSplash(), nullptr);
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_LOADING);
    state->OnLeave();
    EXPECT_FALSE(state->IsActive());
    EXPECT_FALSE(state->CanSave());
}

TEST_F(Splash, WithoutASettingsFileLoadingIsPendingAtTheFirstUpdate) {
    // The empty string stands for no file at all and must come first, because the files written by
    // the later rounds stay in place.
    for (const char* settings : {"", "<root/>", "not xml <"}) {
        if (*settings) dir.Write("assets/branding/settings.xml", settings);
        cSplashScreenState state;
        state.OnEnter();
        ASSERT_NE(state.GetSplash(), nullptr);
        EXPECT_EQ(state.GetSplash()->GetCurrentIndex(), -1);
        // Clears what the round before left pending; otherwise the check below could pass without
        // this update doing anything.
        app->SetPendingState(GAME_STATE_NONE);
        state.Update(0.016f);
        EXPECT_EQ(app->GetPendingState(), GAME_STATE_LOADING) << settings;
        state.OnLeave();
    }
}

}  // namespace
