// The cutscene screen: started by "StartCutscene" over a location, its one
// save, its return (also after "SetGameState" and for chained cutscenes), its
// record, its frame, and what it gives back when it ends or is left.
#include "states/cutscene_state.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "engine/media/sound_fixture.h"
#include "game/cutscene.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "fmod/fmod_testing.h"
#include "media/sound_engine.h"
#include "pg50/asset_manager.h"
#include "pg50/prefs_db.h"
#include "scene/object.h"
#include "pg50/texture.h"
#include "screen_fixture.h"
#include "support/png_writer.h"
#include "script/event.h"

namespace hoe_test {
namespace {

using Calls = std::vector<std::string>;

// A global because the callback that raises it is a lambda without captures. The fixture sets it
// back to 0, so a count does not carry over between tests.
int g_cutsceneObjectUpdates = 0;

// Drives the real cutscene state with a scripted location under it. A test starts a cutscene by a
// click in the script or through the host, runs frames until the screen is left, and reads the
// outcome from the script variables, the logged calls and the state. The cutscene files are short
// so that playing one to its end takes few frames.
class CutsceneScreen : public ScreenTest {
protected:
    // The files come first, then the configuration that names them, then the first location. The
    // logged calls are cleared last, so a test sees only what it causes itself.
    CutsceneScreen()
        : ScreenTest("<root><game_controller gui='gui.xml'/><cutscene template='template.xml'/></root>") {
        // None of the cutscene files sets a bar height, so a player that reports 80 was built over
        // this template.
        dir.Write("template.xml",
                  "<root bar_height='80' appear_time='0.1' disappear_time='0.1'><skip_all name='skip_all'/></root>");
        dir.Write("gui.xml", "<root><object name='gui'><object name='cutscene_object'/></object></root>");
        // Short cutscenes: one lasts 0.5 s, two 1 s.
        dir.Write("one.xml", "<root duration='0.5'/>");
        dir.Write("two.xml", "<root duration='1'/>");
        // The one file with both options: pause_music makes the start fade out playing sounds, and
        // render_gui lets the overlays be drawn over the cutscene.
        dir.Write("music.xml", "<root duration='0.5' pause_music='true' render_gui='true'/>");
        controller->LoadConfiguration();
        // The location counts starts and ends in script variables. With "chain" set, the first end
        // sets "chained" and starts two.xml; at the second end the condition is false, so the
        // chain stops after two. "switch_then_start" asks for another screen and starts a cutscene
        // in the same script, before any frame can carry out the switch.
        EnterFirst({{"yard", "play",
                     "<object name='yard'>"
                     "<event type='OnCutsceneStart'><action type='SetVar' expr='starts += 1'/></event>"
                     "<event type='OnCutsceneEnd'><action type='SetVar' expr='ends += 1'/>"
                     "<if condition='chain and not chained'><action type='SetFlag' flag='chained'/>"
                     "<action type='StartCutscene' filename='two.xml'/></if></event>"
                     "<object name='start_one'><event type='OnMouseClick'>"
                     "<action type='StartCutscene' filename='one.xml'/></event></object>"
                     "<object name='switch_then_start'><event type='OnMouseClick'>"
                     "<action type='SetGameState' state='achievements'/>"
                     "<action type='StartCutscene' filename='one.xml'/></event></object>"
                     "</object>"}});
        // Borrowed from the state table, not owned. The cast is unchecked and relies on the table
        // holding the cutscene state at this index.
        state = static_cast<cCutsceneState*>(g_GameStates[GAME_STATE_CUTSCENE]);
        g_cutsceneObjectUpdates = 0;
        controller->GetCutsceneObject()->SetUpdateCallback([](cObject*, float) { ++g_cutsceneObjectUpdates; });
        controller->aidCalls.clear();
    }

    // Fires the event on the object itself, without a pointer position, so the script has run
    // completely when this returns. The name must belong to an object of the current location.
    void Click(const std::string& name) {
        controller->GetCurrentLocationRoot()->FindChild(name, true)->FireEvent(EventKind::OnMouseClick, false);
    }
    // A frame, then frames until the screen is no longer current (at most
    // the limit); the number run.
    int PlayOut(int limit = 200) {
        // The first frame runs unconditionally because a start only makes the screen pending;
        // checking the current state first would end the loop at once. If the screen is left in
        // the third frame, the count goes 1, 2, 3 and 3 is returned.
        int frames = 1;
        Frame();
        while (app->GetCurrentState() == state && frames++ < limit) Frame();
        return frames;
    }
    // What a written record reads as once stored.
    static void Stored(cSaveArchive& written, cSaveArchive& read) {
        // The assertions leave only this helper, which must therefore return void; the calling
        // test goes on and fails at its own checks.
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(written.Serialize("r", data, size));
        ASSERT_TRUE(read.Deserialize(data, size, "r"));
    }
    // Without a current state this gives GAME_STATE_NONE, so a comparison fails with a readable
    // number and no null pointer is followed.
    int CurrentId() const { return app->GetCurrentState() ? app->GetCurrentState()->GetId() : GAME_STATE_NONE; }
    int Var(const char* name) const { return controller->GetVar(name); }

    cCutsceneState* state = nullptr;
};

// The pictures of a cutscene a location starts (its buttons and back plate,
// the file's objects over the template's, the single-step button of the
// template that waits for a click) are decoded ahead once the
// location is entered, whatever the conditions around the start; the start
// takes them.
class CutscenePictures : public ScreenTest {
protected:
    // All files must exist before the location is entered, because entering it is what triggers
    // the decoding ahead.
    CutscenePictures() : ScreenTest("<root><cutscene template='template.xml'/></root>") {
        // Each picture is 4 by 2, hence the 8 pixels.
        for (const char* name : {"skip.png", "skip_all.png", "template_back.png", "key.png"})
            WritePng(dir.Path() + "/" + name, 4, 2, std::vector<uint32_t>(8, 0xFF336699u));
        // Only the template waits for a click; the cutscene file turns that off again. The skip
        // picture is still expected among those decoded.
        dir.Write("template.xml",
                  "<root><subtitles need_click='true'/><skip name='skip'><graphics source='skip.png'/></skip>"
                  "<skip_all name='skip_all'><graphics source='skip_all.png'/></skip_all>"
                  "<subtitles_back name='back'><graphics source='template_back.png'/></subtitles_back></root>");
        // The file defines "back" anew, so template_back.png drops out and key.png comes in. The
        // lamp is a text graphic without a source and adds no picture.
        dir.Write("one.xml",
                  "<root duration='0.5'><subtitles need_click='false'/><subtitles_back name='back'><object name='icons'>"
                  "<graphics name='key' source='key.png'/><graphics name='lamp' type='text' text='l'/>"
                  "</object></subtitles_back></root>");
        controller->LoadConfiguration();
        // "ready" is not set when the location is entered, so the cutscene can be found only by
        // looking inside the condition, not by evaluating it.
        EnterFirst({{"yard", "play",
                     "<object name='yard'><object name='start'><event type='OnMouseClick'>"
                     "<if condition='ready'><action type='StartCutscene' filename='one.xml'/></if>"
                     "</event></object></object>"}});
    }
};

TEST_F(CutscenePictures, AreDecodedAheadOnceTheLocationStartingItIsEntered) {
    EXPECT_EQ(PG50::TTexture::GetWarmedCount(), 3u)
        << "skip.png (the template waits for a click), skip_all.png and key.png (the file replaces the back)";
    // Set only now: the count above was reached while the condition was still false.
    controller->SetFlag("ready", true);
    controller->GetCurrentLocationRoot()->FindChild("start", true)->FireEvent(EventKind::OnMouseClick, false);
    ASSERT_NE(static_cast<cCutsceneState*>(g_GameStates[GAME_STATE_CUTSCENE])->GetCutscene(), nullptr);
    EXPECT_EQ(PG50::TTexture::GetWarmedCount(), 0u) << "taken by the start";
}

// The voices of a cutscene a location starts are opened once the location is
// entered, after the sounds of its clicks, so that the start opens no sound
// file: here the file is gone by then, and the line still plays.
class CutsceneVoices : public ScreenTest {
protected:
    // The sound engine must exist before the manager, and the sound table must be loaded before
    // the location is entered, since the voices are looked up by id at that point.
    CutsceneVoices() : ScreenTest("<root><cutscene template='template.xml'/></root>") {
        InitSoundEngine();
        app->SetSoundManager(std::make_unique<cSoundManager>());
        for (const char* name : {"line", "aside", "click"})
            dir.Write(std::string("assets/sounds/") + name + ".wav", ConstantWav(4410, 1000));
        dir.Write("assets/sounds/sounds.xml",
                  "<root><sound id='line' source='sounds/line.wav' group='vo'/>"
                  "<sound id='aside' source='sounds/aside.wav' group='vo'/>"
                  "<sound id='click' source='sounds/click.wav'/></root>");
        app->GetSoundManager()->LoadSoundTable("sounds/sounds.xml");
        // The file brings its own subtitles, which replace these, so "aside" must not be among the
        // prepared sounds.
        dir.Write("template.xml", "<root><subtitles><subtitle start_time='0' vo='aside'/></subtitles></root>");
        // "line" is spoken at 0 s and again at 1 s, yet it is to be prepared once. The entry at
        // 0.5 s has no voice and ends the first line.
        dir.Write("one.xml",
                  "<root duration='2'><subtitles><subtitle start_time='0' vo='line'/><subtitle start_time='0.5'/>"
                  "<subtitle start_time='1' vo='line'/></subtitles></root>");
        controller->LoadConfiguration();
        EnterFirst({{"yard", "play",
                     "<object name='yard'><object name='start'><event type='OnMouseClick'>"
                     "<action type='PlaySound' sound_id='click'/>"
                     "<if condition='ready'><action type='StartCutscene' filename='one.xml'/></if>"
                     "</event></object></object>"}});
    }
    // The test leaves the cutscene pending. The first frame enters it, and the second leaves it
    // for the play screen, which drops the player. Only then can the manager, the assets and the
    // engine go, in that order.
    ~CutsceneVoices() override {
        // The player holds its lines' sounds: it goes before the sound engine.
        Frame();
        SetAppPendingState(GAME_STATE_PLAY);
        Frame();
        app->SetSoundManager(nullptr);
        PG50::TAssetManager::GetInstance()->Clear();
        ReleaseSoundEngine();
    }
};

// Removing the file between entering the location and starting the cutscene is the proof: a start
// that opened the file itself would have no sound to play.
TEST_F(CutsceneVoices, AreOpenedOnceTheLocationStartingItIsEntered) {
    EXPECT_EQ(app->GetSoundManager()->GetPreparedSoundCount(), 2u)
        << "click, then line once (the file's subtitles replace the template's)";
    // The decoding must be finished before the file is removed, or it could still need the file.
    FMOD::Testing::WaitForDecodesAhead(GetSoundSystem());
    ASSERT_TRUE(std::filesystem::remove(dir.Path() + "/assets/sounds/line.wav"));
    controller->SetFlag("ready", true);
    controller->GetCurrentLocationRoot()->FindChild("start", true)->FireEvent(EventKind::OnMouseClick, false);
    cCutscene* player = static_cast<cCutsceneState*>(g_GameStates[GAME_STATE_CUTSCENE])->GetCutscene();
    ASSERT_NE(player, nullptr);
    // The player is updated directly, without a frame of the screen. A quarter of a second passes
    // the line at 0 s and stops short of the entry at 0.5 s, so exactly one voice is expected.
    player->Update(0.25f);
    ASSERT_EQ(player->GetVoiceSounds().size(), 1u);
    app->GetSoundManager()->Update(0.0f);
    EXPECT_TRUE(player->GetVoiceSounds()[0]->IsChannelPlaying());
}

// Follows one cutscene through its whole life: the start acts at once, the first frame enters the
// screen, the second makes the save, and the end gives everything back.
TEST_F(CutsceneScreen, AStartOverALocationLocksSavesOnceAndReturns) {
    app->SetSoundManager(std::make_unique<cSoundManager>());
    app->GetProfileStore().CreateUser("tester");
    // The save has to reach the profile store, because the record is read back from there further
    // down.
    controller->realSave = true;
    Click("start_one");
    // No frame has run yet: the lock on input, the start event and the glints switched off are all
    // effects of the start itself.
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_CUTSCENE);
    EXPECT_FALSE(controller->IsInputAllowed());
    EXPECT_EQ(Var("starts"), 1);
    EXPECT_EQ(controller->aidCalls, (Calls{"SetGlintsMode 0"}));
    ASSERT_NE(state->GetCutscene(), nullptr);
    EXPECT_EQ(state->GetCutscene()->GetBarHeight(), 80) << "over the template";
    // Saving is allowed until the one save has been made; the same check after the second frame
    // expects false.
    EXPECT_TRUE(state->CanSave());

    Frame();
    ASSERT_EQ(CurrentId(), GAME_STATE_CUTSCENE);
    EXPECT_TRUE(controller->saves.empty());
    // Empties the log, so the next reading holds the calls of the second frame alone.
    Take();
    Frame();
    EXPECT_EQ(controller->saves.size(), 1u);
    EXPECT_EQ(controller->savesKeepingSounds, (std::vector<bool>{true}));
    EXPECT_FALSE(state->CanSave());
    EXPECT_EQ(Take(), (Calls{"SaveFlags", "location"})) << "the location runs under the cutscene";
    EXPECT_FALSE(app->GetSoundManager()->IsSavingSounds());
    // Two frames have run, but the cutscene object was updated only once.
    EXPECT_EQ(g_cutsceneObjectUpdates, 1);

    cSaveArchive record;
    ASSERT_TRUE(app->GetProfileStore().ReadArchive("cutscene", &record));
    // Each variable starts with a value the record must not hold, so a getter that leaves it
    // untouched cannot pass for a correct reading.
    bool running = false;
    std::string source;
    float time = -1.0f;
    int32_t previous = -1;
    EXPECT_TRUE(record.GetBool("cutscene", running) && running);
    EXPECT_TRUE(record.GetString("cutscene_source", source));
    EXPECT_EQ(source, "one.xml");
    EXPECT_TRUE(record.GetFloat("cutscene_time", time));
    // The save is made before the clock moves on, so continuing the game shows the cutscene from
    // its beginning.
    EXPECT_FLOAT_EQ(time, 0.0f);
    EXPECT_TRUE(record.GetInt("cutscene_prev_state", previous));
    EXPECT_EQ(previous, GAME_STATE_PLAY);

    // From here on the log holds only what the end of the cutscene calls.
    controller->aidCalls.clear();
    PlayOut();
    EXPECT_EQ(CurrentId(), GAME_STATE_PLAY);
    EXPECT_EQ(controller->saves.size(), 1u) << "one save per start";
    EXPECT_TRUE(controller->IsInputAllowed());
    EXPECT_EQ(Var("ends"), 1);
    EXPECT_EQ(controller->aidCalls, (Calls{"SetGlintsMode 1"}));
    EXPECT_EQ(state->GetCutscene(), nullptr);
    EXPECT_EQ(state->GetReturnStateId(), GAME_STATE_NONE);
    app->SetSoundManager(nullptr);
}

// The return screen decides whether a start saves: this menu is added with canSave off, so the
// state refuses from the moment of the start, and playing to the end leaves the list of saves
// empty.
TEST_F(CutsceneScreen, OverTheMainMenuNothingIsSaved) {
    app.AddState(GAME_STATE_MAIN_MENU, "main_menu", inputLog, {.canSave = false});
    app->SetPendingState(GAME_STATE_MAIN_MENU);
    Frame();
    ASSERT_EQ(CurrentId(), GAME_STATE_MAIN_MENU);
    GetCutsceneHost()->Start("one.xml");
    EXPECT_FALSE(state->CanSave());
    PlayOut();
    EXPECT_EQ(CurrentId(), GAME_STATE_MAIN_MENU);
    EXPECT_TRUE(controller->saves.empty());
}

// The return screen is the one pending at the start, not the one still current. Here play is
// current and achievements is pending, so the cutscene must end in achievements.
TEST_F(CutsceneScreen, AStartRightAfterASwitchReturnsToTheNewScreen) {
    Click("switch_then_start");
    EXPECT_EQ(state->GetReturnStateId(), GAME_STATE_ACHIEVEMENTS);
    PlayOut();
    EXPECT_EQ(CurrentId(), GAME_STATE_ACHIEVEMENTS);

    // Two starts in one script: the second replaces the first before it was
    // entered, and the first one's return screen stays.
    SetAppPendingState(GAME_STATE_PLAY);
    Frame();
    Click("switch_then_start");
    // Now the cutscene screen itself is the pending one. Taking it as the return screen would lead
    // the cutscene back to itself, so the earlier choice has to stay. It does not count as chained
    // because the first was never entered.
    GetCutsceneHost()->Start("two.xml");
    EXPECT_EQ(state->GetReturnStateId(), GAME_STATE_ACHIEVEMENTS);
    EXPECT_FALSE(state->IsChained());
    PlayOut();
    EXPECT_EQ(CurrentId(), GAME_STATE_ACHIEVEMENTS);
}

// Covers the two ways to start a cutscene from another one, which return differently: from the end
// event the first one's return screen is kept, while a start in the middle goes to play.
TEST_F(CutsceneScreen, ChainedCutscenes) {
    // Started from the first one's end: it plays, then the first one's
    // return screen follows.
    controller->SetFlag("chain", true);
    Click("switch_then_start");
    Frame();
    ASSERT_EQ(CurrentId(), GAME_STATE_CUTSCENE);
    // Runs only up to the first end event. The limit of 100 frames turns a missing event into a
    // failed check instead of an endless loop.
    int frames = 0;
    while (Var("ends") == 0 && frames++ < 100) Frame();
    EXPECT_TRUE(controller->GetFlag("chained"));
    ASSERT_NE(state->GetCutscene(), nullptr);
    EXPECT_EQ(state->GetCutscene()->GetSource(), "two.xml");
    // The screen is not left between the two cutscenes; only the player is exchanged.
    EXPECT_EQ(CurrentId(), GAME_STATE_CUTSCENE);
    PlayOut();
    EXPECT_EQ(CurrentId(), GAME_STATE_ACHIEVEMENTS);
    EXPECT_EQ(Var("ends"), 2);
    EXPECT_EQ(Var("starts"), 2);

    // Started in the middle of another: its end goes to "play".
    controller->SetFlag("chain", false);
    SetAppPendingState(GAME_STATE_PLAY);
    Frame();
    Click("switch_then_start");
    // Two frames, so that the first cutscene is entered and running when the second one starts.
    Frame();
    Frame();
    GetCutsceneHost()->Start("two.xml");
    EXPECT_TRUE(state->IsChained());
    EXPECT_FALSE(state->CanSave()) << "a chained start does not save again";
    PlayOut();
    // The first cutscene would have returned to achievements; the start in its middle gave that
    // up.
    EXPECT_EQ(CurrentId(), GAME_STATE_PLAY);
    EXPECT_TRUE(controller->IsInputAllowed());
}

// Loads hand-made records for several return screens and saves them again. The return screen
// decides whether the state writes a running cutscene or only the flag that there is none.
TEST_F(CutsceneScreen, TheRecordAndAContinuedCutscene) {
    struct Case {
        int previous;
        bool written;
    } cases[] = {{GAME_STATE_PLAY, true},         {GAME_STATE_COLLECTIONS, true}, {GAME_STATE_MAIN_MENU, false},
                 {GAME_STATE_CUTSCENE, false},    {GAME_STATE_LOADING, false},    {GAME_STATE_MINIGAME_STONES, true},
                 {GAME_STATE_MINIGAME_MINICHESS, true}};
    for (const Case& c : cases) {
        cSaveArchive saved, stored;
        saved.PutBool("cutscene", true);
        saved.PutString("cutscene_source", "two.xml");
        saved.PutFloat("cutscene_time", 0.5f);
        saved.PutInt("cutscene_prev_state", c.previous);
        Stored(saved, stored);
        state->Load(stored);
        ASSERT_NE(state->GetCutscene(), nullptr);
        EXPECT_FLOAT_EQ(state->GetCutscene()->GetClock(), 0.51f) << "the clock moves on by 0.01 s";
        EXPECT_EQ(state->GetReturnStateId(), c.previous);

        cSaveArchive record, read;
        state->Save(record);
        Stored(record, read);
        // Starts as the opposite of what is expected, so the check below fails if the flag is not
        // read.
        bool running = !c.written;
        std::string source;
        EXPECT_TRUE(read.GetBool("cutscene", running));
        EXPECT_EQ(running, c.written) << c.previous;
        // The getter's result tells whether the source was written at all: for the main menu, for
        // instance, the record must lack it.
        EXPECT_EQ(read.GetString("cutscene_source", source), c.written) << c.previous;
    }
    // A continued cutscene keeps the template's bars and buttons; loading
    // neither tells the scripts nor saves.
    EXPECT_EQ(state->GetCutscene()->GetBarHeight(), 80);
    EXPECT_NE(state->GetCutscene()->GetSkipAllObject(), nullptr);
    EXPECT_EQ(Var("starts"), 0);
    EXPECT_FALSE(state->CanSave());

    // An empty source builds nothing; a return screen that is none is
    // refused.
    state->Reset();
    // The reset has dropped the player left by the last case above, so a null player after this
    // load shows that the load built none.
    cSaveArchive empty, stored;
    empty.PutBool("cutscene", true);
    empty.PutString("cutscene_source", "");
    empty.PutInt("cutscene_prev_state", 99);
    Stored(empty, stored);
    state->Load(stored);
    EXPECT_EQ(state->GetCutscene(), nullptr);
    EXPECT_EQ(state->GetReturnStateId(), GAME_STATE_NONE);
    // A state without a player writes that alone.
    cSaveArchive record, read;
    state->Save(record);
    Stored(record, read);
    bool running = true;
    EXPECT_TRUE(read.GetBool("cutscene", running));
    EXPECT_FALSE(running);
    int32_t previous = 0;
    EXPECT_FALSE(read.GetInt("cutscene_prev_state", previous));
}

// The save made at the start has to bring back the location, the cutscene over it, the return
// screen and the lock on input.
TEST_F(CutsceneScreen, AGameSavedAtACutscenesStartContinuesInIt) {
    app->GetProfileStore().CreateUser("tester");
    controller->realSave = true;
    // Long enough to be still playing when it is saved, left and continued.
    dir.Write("long.xml", "<root duration='5'/>");
    GetCutsceneHost()->Start("long.xml");
    Frame();
    Frame();
    ASSERT_EQ(controller->saves.size(), 1u);

    // Elsewhere, with the cutscene gone, the saved game is continued (the
    // moves' own saves are left out here).
    controller->realSave = false;
    dir.Write("far.xml", "<root><object name='far'/></root>");
    dir.Write("more.xml", "<root><location id='far' source='far.xml' game_state='play'/></root>");
    controller->LoadLocationList("more.xml", false);
    controller->GoToLocation("far", 0.0f, 0.0f, 0);
    // The limit keeps a move that does not finish from hanging the test; the checks after the loop
    // then report it.
    for (int i = 0; i < 20 && controller->GetCurrentLocationId() != "far"; ++i) Frame();
    ASSERT_NE(CurrentId(), GAME_STATE_CUTSCENE);
    EXPECT_EQ(state->GetCutscene(), nullptr);
    // The qualified call goes past the logging controller's override to the real continue.
    controller->cGameController::ContinueGame(false);
    for (int i = 0; i < 40 && CurrentId() != GAME_STATE_CUTSCENE; ++i) Frame();
    ASSERT_EQ(CurrentId(), GAME_STATE_CUTSCENE);
    EXPECT_EQ(controller->GetCurrentLocationId(), "yard");
    ASSERT_NE(state->GetCutscene(), nullptr);
    EXPECT_EQ(state->GetCutscene()->GetSource(), "long.xml");
    // The record was written at the start, so the resumed clock is near 0 of its 5 seconds.
    EXPECT_LT(state->GetCutscene()->GetClock(), 0.5f);
    EXPECT_EQ(state->GetReturnStateId(), GAME_STATE_PLAY);
    EXPECT_FALSE(controller->IsInputAllowed());
    // The 5 second file gets a higher limit than the default 200 frames.
    PlayOut(400);
    EXPECT_EQ(CurrentId(), GAME_STATE_PLAY);
}

// Each case writes the records by hand, continues the game from another location, and checks the
// screen, input and interface together. All three follow from one question: whether a cutscene
// plays on.
TEST_F(CutsceneScreen, AContinueWithNoCutsceneToResumeGivesInputAndInterfaceBack) {
    // Edited saves: the game saved inside a cutscene (input locked, the
    // interface hidden) with a cutscene record that builds no player, and a
    // hidden interface outside a cutscene. Only a cutscene that plays on
    // keeps both: its end gives them back.
    app->GetProfileStore().CreateUser("tester");
    // No real save is made here, so this entry of the profile is set by hand along with the
    // records below.
    app->GetProfileStore().GetDatabase()->SetInt("save", 1);
    dir.Write("long.xml", "<root duration='5'/>");
    dir.Write("far.xml", "<root><object name='far'/></root>");
    dir.Write("more.xml", "<root><location id='far' source='far.xml' game_state='play'/></root>");
    controller->LoadLocationList("more.xml", false);
    // Runs until no move is under way and no screen is pending, at most 40 frames, then one more
    // so that the screen just entered has had a frame of its own.
    auto settle = [&] {
        for (int i = 0; i < 40 && (controller->GetMoveTarget() || app->GetPendingState() != GAME_STATE_NONE); ++i)
            Frame();
        Frame();
    };
    struct stCase {
        const char* name;
        int savedState;
        // The "cutscene" record's members: running, the source (null: left
        // out; "#": an integer in its place).
        bool running;
        const char* source;
        bool playsOn;
    } cases[] = {
        {"not running", GAME_STATE_CUTSCENE, false, "long.xml", false},
        {"empty record", GAME_STATE_CUTSCENE, true, nullptr, false},
        {"empty source", GAME_STATE_CUTSCENE, true, "", false},
        {"source of another type", GAME_STATE_CUTSCENE, true, "#", false},
        {"a cutscene to resume", GAME_STATE_CUTSCENE, true, "long.xml", true},
        {"saved in play", GAME_STATE_PLAY, false, nullptr, false},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Continued from elsewhere, as from the menu.
        controller->GoToLocation("far", 0.0f, 0.0f, 0);
        settle();
        ASSERT_EQ(controller->GetCurrentLocationId(), "far");
        // The reset drops the player of the case before but the template as well, so the settings
        // are loaded again.
        state->Reset();
        state->LoadSettings();
        cSaveArchive record;
        record.PutString("current_location", "yard");
        record.PutInt("current_state", c.savedState);
        // Input is stored as locked only for a game saved inside a cutscene, while the interface
        // is stored as hidden in every case.
        record.PutBool("allow_input", c.savedState != GAME_STATE_CUTSCENE);
        record.PutBool("gui_visibility", false);
        ASSERT_TRUE(app->GetProfileStore().WriteArchive("game_controller", &record));
        cSaveArchive cutscene;
        // "empty record" stores the running flag without a source. "saved in play" has neither, so
        // its archive stays without members.
        if (c.running || c.source) cutscene.PutBool("cutscene", c.running);
        // Compared as a string, because comparing the two pointers would not compare the text.
        if (c.source && std::string(c.source) == "#") {
            cutscene.PutInt("cutscene_source", 3);
        } else if (c.source) {
            cutscene.PutString("cutscene_source", c.source);
        }
        ASSERT_TRUE(app->GetProfileStore().WriteArchive("cutscene", &cutscene));
        controller->cGameController::ContinueGame(false);
        settle();
        ASSERT_EQ(controller->GetCurrentLocationId(), "yard");
        EXPECT_EQ(CurrentId(), c.playsOn ? GAME_STATE_CUTSCENE : GAME_STATE_PLAY);
        EXPECT_EQ(controller->IsInputAllowed(), !c.playsOn);
        EXPECT_EQ(controller->GetGuiRoot()->IsVisible(), !c.playsOn);
        // The resumed cutscene is played to its end, so the next case starts from an ordinary
        // screen with input free.
        if (c.playsOn) PlayOut(400);
    }
}

// The restore is called directly, without a cutscene. With no mode set the glints come back
// whatever the setting, advanced and expert keep them off even with glitters on, and only the
// custom mode follows the setting.
TEST_F(CutsceneScreen, TheEndPutsTheGlintsBackByTheDifficulty) {
    struct Case {
        const char* mode;
        bool glitters;
        const char* call;
    } cases[] = {
        {"", false, "SetGlintsMode 1"},
        {"advanced_mode", true, "SetGlintsMode 0"},
        {"expert_mode", true, "SetGlintsMode 0"},
        {"custom_mode", false, "SetGlintsMode 0"},
        {"custom_mode", true, "SetGlintsMode 1"},
    };
    for (const Case& c : cases) {
        // All three modes are cleared first, so the flag of the case before cannot decide this
        // one.
        for (const char* mode : {"advanced_mode", "expert_mode", "custom_mode"}) controller->SetFlag(mode, false);
        if (*c.mode) controller->SetFlag(c.mode, true);
        controller->GetGameplaySettings().glittersOn = c.glitters;
        controller->aidCalls.clear();
        state->RestoreAfterCutscene();
        EXPECT_EQ(controller->aidCalls, (Calls{c.call})) << c.mode << " " << c.glitters;
    }
    // A move under way at the end: the location left is let go.
    EXPECT_FALSE(controller->IsUnloadOnLeave());
    controller->LoadLocationList("screen_locations.xml", false);
    dir.Write("far.xml", "<root><object name='far'/></root>");
    dir.Write("more.xml", "<root><location id='far' source='far.xml' game_state='play'/></root>");
    controller->LoadLocationList("more.xml", false);
    // The transition takes time here, unlike the moves with 0 elsewhere, so the move is still
    // under way when the restore runs.
    controller->GoToLocation("far", 0.5f, 0.5f, 0);
    ASSERT_NE(controller->GetMoveTarget(), nullptr);
    state->RestoreAfterCutscene();
    EXPECT_TRUE(controller->IsUnloadOnLeave());
}

// Draws the state directly and reads the log: one.xml leaves the overlays out, music.xml asks for
// them. The pointer's alpha is checked too: 1 while a skip button can be clicked, 0.5 when there
// is none.
TEST_F(CutsceneScreen, TheFrameDrawsTheOverlaysOnlyWithRenderGui) {
    Click("start_one");
    Frame();
    // Empties the log of the frames before, so only the direct draw is judged.
    Take();
    state->Draw();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(controller->GetCutsceneObject()->IsLoaded());
    EXPECT_FLOAT_EQ(controller->GetCursorAlpha(), 1.0f) << "input is locked, but a skip button shows";
    PlayOut();

    GetCutsceneHost()->Start("music.xml");
    Frame();
    Take();
    state->Draw();
    EXPECT_EQ(Take(), (Calls{"draw"}));
    PlayOut();
    EXPECT_FALSE(controller->GetCutsceneObject()->IsLoaded()) << "unloaded on leaving";

    // Without the template's button the pointer shows that input is locked.
    state->Reset();
    // The settings are not loaded again after the reset, so this cutscene starts without a
    // template and thus without its button.
    GetCutsceneHost()->Start("two.xml");
    Frame();
    EXPECT_FLOAT_EQ(controller->GetCursorAlpha(), 0.5f);
}

// Leaving by a switch must undo what the start changed, just as the end does, but the location
// must not be told that the cutscene ended.
TEST_F(CutsceneScreen, AnotherSwitchGivesInputSoundAndGlintsBackWithoutTheEndEvent) {
    InitSoundEngine();
    dir.Write("assets/sounds/tune.wav", ConstantWav(44100, 1000));
    // Both sounds share one file but are in different groups, since the pause has to reach music
    // and ambient alike. The fades of 0 leave no fade time in the way.
    dir.Write("assets/sounds/sounds.xml",
              "<root><sound id='tune' source='sounds/tune.wav' group='music' kill_fade='0' play_fade='0'/>"
              "<sound id='birds' source='sounds/tune.wav' group='ambient' kill_fade='0' play_fade='0'/></root>");
    app->SetSoundManager(std::make_unique<cSoundManager>());
    app->GetSoundManager()->LoadSoundTable("sounds/sounds.xml");
    cPlayingSound* tune = app->GetSoundManager()->PlaySound("tune", false);
    cPlayingSound* birds = app->GetSoundManager()->PlaySound("birds", false);
    ASSERT_TRUE(tune && birds);
    tune->Start();
    birds->Start();

    GetCutsceneHost()->Start("music.xml");
    EXPECT_TRUE(tune->IsFadingOut());
    EXPECT_TRUE(birds->IsFadingOut());
    Frame();
    ASSERT_EQ(CurrentId(), GAME_STATE_CUTSCENE);
    // Drops the call made by the start, so the log shows only the glints switched back on.
    controller->aidCalls.clear();
    SetAppPendingState(GAME_STATE_ACHIEVEMENTS);
    Frame();
    EXPECT_EQ(CurrentId(), GAME_STATE_ACHIEVEMENTS);
    EXPECT_EQ(state->GetCutscene(), nullptr);
    EXPECT_TRUE(controller->IsInputAllowed());
    EXPECT_FALSE(tune->IsFadingOut());
    EXPECT_FALSE(birds->IsFadingOut());
    EXPECT_EQ(controller->aidCalls, (Calls{"SetGlintsMode 1"}));
    EXPECT_EQ(Var("ends"), 0);

    // Taken down from the user to the provider: first the playing sounds, then the manager, the
    // assets and at last the engine.
    tune->Release(true);
    birds->Release(true);
    app->SetSoundManager(nullptr);
    PG50::TAssetManager::GetInstance()->Clear();
    ReleaseSoundEngine();
}

// A reset also lets go of the template, and loading the settings brings it back. That matters for
// the second half, where the template is all an unreadable file leaves to build from.
TEST_F(CutsceneScreen, AResetOpensTheTemplateAgainAndAnUnreadableFileEndsAtOnce) {
    ASSERT_NE(state->GetTemplate(), nullptr);
    state->Reset();
    EXPECT_EQ(state->GetTemplate(), nullptr);
    state->LoadSettings();
    ASSERT_NE(state->GetTemplate(), nullptr);
    EXPECT_TRUE(state->GetTemplate()->IsLoaded());

    GetCutsceneHost()->Start("missing.xml");
    EXPECT_EQ(state->GetCutscene()->GetBarHeight(), 80);
    // With nothing to play the cutscene must not hold the player up: entering the screen and
    // leaving it again may take three frames at most.
    EXPECT_LE(PlayOut(), 3);
    EXPECT_EQ(CurrentId(), GAME_STATE_PLAY);
}

}  // namespace
}  // namespace hoe_test
