// The actions that reach the game's services: each calls its service with
// the record's parameters in the service's order; the test controller's
// services record what they receive.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "app/application.h"
#include "game/cutscene.h"
#include "media/music_player.h"
#include "media/sound_manager.h"
#include "scene/object.h"

namespace {

using hoe_test::ActionTest;

// Keeps the hall as the current location, with a door that sends the actions and a box for them to
// act on. The garden is a second entry in the location list, so that a move has somewhere to go.
class ServiceActionTest : public ActionTest {
protected:
    ServiceActionTest() {
        // Written before the list entry below names garden.xml as its source.
        WriteLocation("garden");
        EnterHall(R"(<object name="door"/><object name="box"/>)",
                  "<location id='garden' source='garden.xml' game_state='play'/>");
        // Drops whatever was recorded while the hall was being entered, so that a test compares
        // just the calls of its own actions.
        actions->calls.clear();
    }
};

// Runs a table of single records and compares the full call log after each one, so an extra call
// fails a row as surely as a missing one.
TEST_F(ServiceActionTest, EachKindReachesItsService) {
    // Makes "lamp" an ability: the same AddToInventory record then ends in EnableAbility for the
    // lamp and in TakeToInventory for the key.
    actions->abilities = {"lamp"};
    // The calls are the whole expected log, in order; an empty list means the record does nothing,
    // as when its item, file name or script is absent. Expected text also shows the defaults: the
    // second row gives neither count nor message, so it gets 1 and an empty string, which is why
    // two spaces follow the 1.
    struct Case {
        const char* action;
        std::vector<std::string> calls;
    } cases[] = {
        {R"(<action type="AddToInventory" item="key" count="2" notify_message="got" show_name="true"/>)",
         {"TakeToInventory key 2 got 1 1 door"}},
        {R"(<action type="AddToInventory" item="key" auto_take="false" drop_effect="false"/>)",
         {"TakeToInventory key 1  0 0 -"}},
        {R"(<action type="AddToInventory" item="lamp"/>)", {"EnableAbility lamp"}},
        {R"(<action type="AddToInventory"/>)", {}},
        {R"(<action type="RemoveFromInventory" item="key" keep_instance="false"/>)", {"RemoveFromInventory key 0"}},
        {R"(<action type="RemoveFromInventory"/>)", {}},
        {R"(<action type="DropAbility"/>)", {"DropAbility"}},
        {R"(<action type="AddToHOPanel" panel="p" slot="s" target_object="t" target_graphic="g" drop_src="d"/>)",
         {"AddToHOPanel p s t g d"}},
        {R"(<action type="ShowMessage" text="hi" duration="2" search_in_location="true"/>)",
         {"ShowMessage hi 2 message 0"}},
        {R"(<action type="ShowMessage" text="hi" duration="2" msg_object="note" search_in_location="true"/>)",
         {"ShowMessage hi 2 note 1"}},
        {R"(<action type="ShowTutorialMessage" text="t" action_text="a" target="door" x="5" y="6" arrow_x="7"
                    arrow_y="8" arrow_angle="90"/>)",
         {"ShowTutorialMessage t a door 1 0 5,6 7,8 90"}},
        {R"(<action type="HideTutorialMessage"/>)", {"HideTutorialMessage"}},
        {R"(<action type="AddTutorialTarget" target="box" arrow_x="1" arrow_y="2" arrow_angle="3"/>)",
         {"AddTutorialTarget box 1,2 3"}},
        {R"(<action type="RestoreCurrentTutorialMessage"/>)", {"RestoreCurrentTutorialMessage"}},
        // A reset clears the goals list, not the tasks board.
        {R"(<action type="AddGoal" goal="g" reset="true"/>)", {"ClearGoals", "AddGoal g 1", "AddTask g 0"}},
        {R"(<action type="AddGoal" goal="g"/>)", {"AddGoal g 1", "AddTask g 0"}},
        {R"(<action type="RemoveGoal" goal="g" notify="true"/>)", {"RemoveGoal g", "CompleteTask g 1"}},
        {R"(<action type="ClearGoalsList"/>)", {"ClearGoals", "ClearTasks"}},
        {R"(<action type="IncAwardValue" award="a" value="3" show_message="false"/>)", {"IncAwardValue a 3 0"}},
        {R"(<action type="IncCollectionValue" collection="c" drop_sender="false"/>)", {"IncCollectionValue c 1 1"}},
        {R"(<action type="IncMoneyValue" value="5"/>)", {"AddMoney 5 door"}},
        {R"(<action type="UnlockVideo" video="v"/>)", {"UnlockVideo v"}},
        {R"(<action type="SyncCursorObjectWithTarget" object="box" scale="2"/>)", {"SyncCursorObjectWithTarget box 2"}},
        {R"(<action type="SyncCursorObjectWithTarget" object="nowhere"/>)", {"SyncCursorObjectWithTarget - 1"}},
        // Completed as an asset path: unchanged while the location has no folder.
        {R"(<action type="StartCutscene" filename="Intro.XML"/>)", {"StartCutscene Intro.XML", "CancelHint"}},
        {R"(<action type="StartCutscene"/>)", {}},
        {R"(<action type="RunScript" script="x = 1"/>)", {"RunScript x = 1"}},
        {R"(<action type="RunScript"/>)", {}},
        {R"(<action type="SaveFlags"/>)", {"SaveFlags"}},
        {R"(<action type="IncM3LinkValue"/>)", {"IncM3LinkValue"}},
    };
    for (const Case& c : cases) {
        actions->calls.clear();
        // Run is expected to succeed even for rows without a call: a record lacking what it needs
        // is passed over and does not fail its list.
        EXPECT_TRUE(Run(Find("door"), c.action)) << c.action;
        EXPECT_EQ(actions->calls, c.calls) << c.action;
    }
    // Checked once after the loop, so it covers the whole table, including the collection row that
    // sets drop_sender to false.
    EXPECT_TRUE(controller->GetDiaryFlights().empty()) << "no flight without drop_sender";
}

// Checks what the controller holds while the move is still pending, then lets Settle complete it,
// since the fade time and direction are read before the switch happens.
TEST_F(ServiceActionTest, GotoLocation) {
    ASSERT_TRUE(Run(Find("door"), R"(<action type="GotoLocation" location="garden" fade_time="2"/>)"));
    ASSERT_NE(controller->GetMoveTarget(), nullptr);
    EXPECT_EQ(controller->GetMoveTarget()->id, "garden");
    EXPECT_FLOAT_EQ(controller->GetFadeTime(), 2.0f);
    Settle();
    // The last move ended in the garden, so the hall is entered again to make the garden a real
    // change of location for the next record.
    Enter("hall");
    ASSERT_TRUE(Run(Find("door"), R"(<action type="GotoLocation" location="garden" scroll="left"/>)"));
    EXPECT_EQ(controller->GetTransitionDirection(), ScrollDirection::Left);
    Settle();

    // With auto_zoom the fade time and the scroll are ignored.
    Enter("hall");
    ASSERT_TRUE(Run(Find("door"), R"(<action type="GotoLocation" location="garden" fade_time="2" scroll="left"
                                             appear_time="0.4" auto_zoom="true"/>)"));
    // The record asks for a fade of 2 but the controller gets 0.001, while appear_time still
    // arrives as 0.4: auto_zoom overrides the fade and not the appearance.
    EXPECT_FLOAT_EQ(controller->GetFadeTime(), 0.001f);
    EXPECT_FLOAT_EQ(controller->GetAppearTime(), 0.4f);
    EXPECT_EQ(controller->GetTransitionDirection(), ScrollDirection::None);
    Settle();

    // No location: nothing.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="GotoLocation" fade_time="2"/>)"));
    // Settle has completed the previous move and so cleared the target; a null here shows that
    // this record did not start another.
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);
}

TEST_F(ServiceActionTest, VoiceOverPlayersAndThePointer) {
    // A file without voice lines leaves the target without a player, even
    // one it had before; one with them gives it a player that the object's
    // update runs on its own clock, holds while paused and ends.
    dir.Write("quiet.xml", "<root duration='3'><subtitles><subtitle text='a'/></subtitles></root>");
    // Differs from quiet.xml in the vo attribute alone, which is what decides whether the target
    // gets a player.
    dir.Write("talk.xml", "<root duration='3'><subtitles><subtitle text='a' vo='line'/></subtitles></root>");
    cObject* box = Find("box");
    // Gives the box a player beforehand, so that the null below proves the quiet file removed it
    // and not that there was nothing to begin with. The test does not delete the player, as the
    // box takes it over.
    box->SetVoiceOverCutscene(new cCutscene("talk.xml", nullptr));
    ASSERT_TRUE(Run(Find("door"), R"(<action type="PlayVOFromCutscene" object="box" filename="quiet.xml"/>)"));
    EXPECT_EQ(box->GetVoiceOverCutscene(), nullptr);
    // The box has no player at this point; pausing it must still count as a successful run.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="PauseVOFromCutscene" object="box"/>)"));

    ASSERT_TRUE(Run(Find("door"), R"(<action type="PlayVOFromCutscene" object="box" filename="talk.xml"/>)"));
    auto* player = dynamic_cast<cCutscene*>(box->GetVoiceOverCutscene());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(Run(Find("door"), R"(<action type="PauseVOFromCutscene" object="box"/>)"));
    // A whole second passes for the object while its player is held, and the player's clock stays
    // at 0. After the release the same step takes it to 1.
    box->Update(1.0f);
    EXPECT_FLOAT_EQ(player->GetClock(), 0.0f);
    ASSERT_TRUE(Run(Find("door"), R"(<action type="PauseVOFromCutscene" object="box" pause="false"/>)"));
    box->Update(1.0f);
    EXPECT_FLOAT_EQ(player->GetClock(), 1.0f);
    ASSERT_NE(player->GetCurrentSubtitle(), nullptr);
    // Takes the clock from 1 to 3.5, past the file's 3 seconds, and the box lets go of the player.
    // The player pointer must not be used after this line.
    box->Update(2.5f);
    EXPECT_EQ(box->GetVoiceOverCutscene(), nullptr);

    app->SetCursorManager(std::make_unique<hoe_test::cLoggingCursorManager>(log));
    log.clear();
    // Both records run as one list, and the second relies on value being true when it is not
    // given.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="ShowCursor" value="false"/><action type="ShowCursor"/>)"));
    EXPECT_EQ(log, (std::vector<std::string>{"cursor hidden", "cursor shown"}));
}

// The calls nest: the box updates its player, the player shows the subtitle and pulses its icon,
// and the icon's handler runs an action on that same box. The old player has to outlive this chain
// although the box no longer refers to it.
TEST_F(ServiceActionTest, AVoiceOverReplacedOrStoppedByItsOwnSubtitleFinishesItsUpdateFirst) {
    // The subtitle's icon pulses a handler that lets go of the player whose
    // update is showing it.
    dir.Write("next.xml", "<root duration='9'><subtitles><subtitle text='b' vo='line'/></subtitles></root>");
    // The replacement lasts 9 seconds against the old player's 3, so its length tells the two
    // apart, and it has no icon that could set off the handler again.
    const struct {
        const char* handler;
        bool replaced;
    } cases[] = {{R"(<action type="PlayVOFromCutscene" object="box" filename="next.xml"/>)", true},
                 {R"(<action type="StopSounds" object="box"/>)", false}};
    for (const auto& c : cases) {
        // The file is written anew for each case because the handler is part of its text.
        dir.Write("talk.xml", std::string("<root duration='3'><subtitles><subtitle text='a' vo='line' icon='bell'/>"
                                          "</subtitles><subtitles_back><object name='icons'>"
                                          "<graphics name='bell' type='text' text='b' width='8' height='8'/>"
                                          "<event type='OnMessage'><if condition='$bell'>") +
                                  c.handler + "</if></event></object></subtitles_back></root>");
        cObject* box = Find("box");
        box->SetVoiceOverCutscene(new cCutscene("talk.xml", nullptr));
        // One step is enough: the subtitle starts at 0, so its icon is pulsed and the handler runs
        // within this call.
        box->Update(0.5f);
        auto* held = dynamic_cast<cCutscene*>(box->GetVoiceOverCutscene());
        if (c.replaced) {
            ASSERT_NE(held, nullptr) << c.handler;
            EXPECT_FLOAT_EQ(held->GetClock(), 0.0f) << "the new player, not yet run";
            EXPECT_FLOAT_EQ(held->GetLength(), 9.0f);
        } else {
            EXPECT_EQ(held, nullptr) << c.handler;
        }
        // Leaves the box without a player, so the replacement from the first case does not remain
        // for the second.
        box->SetVoiceOverCutscene(nullptr);
    }
}

TEST_F(ServiceActionTest, SoundsAndMusicReachTheirPlayers) {
    // Without managers nothing happens.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="StopMusic"/><action type="PauseAmbients"/>
                                     <action type="EnableSoundEngine" value="false"/>)"));
    app->SetSoundManager(std::make_unique<cSoundManager>());
    app->SetMusicPlayer(std::make_unique<cMusicPlayer>());
    app->SetSecondMusicPlayer(std::make_unique<cMusicPlayer>());
    cMusicPlayer* music = app->GetMusicPlayer();
    cMusicPlayer* ambience = app->GetSecondMusicPlayer();

    // Pauses one player and stops the other, and the checks look at both states of both, so an
    // action that reached the wrong player would show.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="EnableSoundEngine" value="false"/><action type="PausePlaylist"/>
                                     <action type="StopAmbient"/>)"));
    EXPECT_FALSE(app->GetSoundManager()->IsEngineEnabled());
    EXPECT_TRUE(music->IsPaused());
    EXPECT_FALSE(ambience->IsPaused());
    EXPECT_TRUE(ambience->IsStopped());
    EXPECT_FALSE(music->IsStopped());

    // The roles are swapped: now the ambience is paused and the music stopped. EnableSoundEngine
    // and PauseAmbients are given without a value here, and both mean true.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="EnableSoundEngine"/><action type="PauseAmbients"/>
                                     <action type="PausePlaylist" pause="false"/><action type="StopMusic"/>)"));
    EXPECT_TRUE(app->GetSoundManager()->IsEngineEnabled());
    EXPECT_TRUE(ambience->IsPaused());
    EXPECT_FALSE(music->IsPaused());
    EXPECT_TRUE(music->IsStopped());
    // Removed in the reverse order of their setup. The music and ambience pointers must not be
    // used from here on.
    app->SetSecondMusicPlayer(nullptr);
    app->SetMusicPlayer(nullptr);
    app->SetSoundManager(nullptr);
}

}  // namespace
