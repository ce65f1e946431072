// Saving the game into the profile and continuing it, with the real
// controller: record names and key order, what is left out, a save made in
// mid-move, the round trip through a game reset, and the step-by-step
// rebuild of the location trees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "aids/hint.h"
#include "core/profile_store.h"
#include "core/save_archive.h"
#include "pg50/debug.h"
#include "engine/game/controller_fixture.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "gl/recording_device.h"
#include "media/music_player.h"
#include "media/playlist.h"
#include "pg50/file.h"
#include "pg50/prefs_db.h"
#include "pg50/renderer.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/action_record.h"

namespace {

using hoe_test::ControllerTest;

// A screen that logs the records it is handed.
class cSavingState : public cGameState {
public:
    cSavingState(int id, const char* name, std::vector<std::string>& log) : m_id(id), m_name(name), m_log(log) {}
    int GetId() const override { return m_id; }
    const char* GetName() const override { return m_name; }
    void Save(cSaveArchive& archive) override {
        archive.PutInt("mark", m_id);
        m_log.push_back(std::string("save ") + m_name);
    }
    void Load(cSaveArchive& archive) override {
        int32_t mark = -1;
        archive.GetInt("mark", mark);
        m_log.push_back(std::string("load ") + m_name + " " + std::to_string(mark));
    }

private:
    int m_id;
    const char* m_name;
    std::vector<std::string>& m_log;
};

// A screen whose save lets the input go, as a pairs scene's ends the lock of
// the strip it finishes.
class cUnlockingState : public cSavingState {
public:
    using cSavingState::cSavingState;
    void Save(cSaveArchive& archive) override {
        cSavingState::Save(archive);
        if (cGameController* controller = GetAppGameController()) controller->AllowInput(true, true, 0.0f);
    }
};

std::vector<std::string> MemberNames(const cSaveArchive& record) {
    std::vector<std::string> names;
    for (int i = 0; i < record.GetMemberCount(); ++i) names.push_back(record.GetStringAt(i));
    return names;
}

class SaveGameTest : public ControllerTest {
protected:
    SaveGameTest() {
        Record(GAME_STATE_PLAY, "play");
        store().Load();
        store().CreateUser("player");
        controller->realSave = true;
        WriteLocation("hall", "<object name='door'/><object name='lamp'/>");
        WriteLocation("garden", "<object name='gate'/>");
        WriteLocation("menu");
        LoadList("<location id='hall' source='hall.xml' game_state='play'/>"
                 "<location id='garden' source='garden.xml' game_state='play'/>"
                 "<location id='menu' source='menu.xml' game_state='main_menu'/>",
                 "start_location='hall'");
    }

    cProfileStore& store() { return app->GetProfileStore(); }
    // The record as stored; null when it does not read.
    std::unique_ptr<cSaveArchive> Read(const std::string& name) {
        auto record = std::make_unique<cSaveArchive>();
        return store().ReadArchive(name, record.get()) ? std::move(record) : nullptr;
    }
    std::unique_ptr<cSaveArchive> Nested(cSaveArchive& parent, const std::string& key) {
        rapidjson::Value* value = parent.FindObject(key);
        if (!value) return nullptr;
        auto child = std::make_unique<cSaveArchive>();
        child->SetCurrentObject(parent, value);
        return child;
    }
    int Marker(const char* name) { return store().GetDatabase()->GetInt(name, 0); }
    std::string FileBytes() {
        PG50::TPrefsDB::WaitForBackgroundSaves();
        std::ifstream in(PG50::TFile::ResolvePath(PG50::TPrefsDB::kFileName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Leaves the play screen for the menu, as the player does before a
    // profile is chosen again (the move saves the game once more).
    void LeaveForMenu() {
        Enter("menu");
        ASSERT_EQ(GetCurrentStateType(), GAME_STATE_MAIN_MENU);
    }
};

TEST_F(SaveGameTest, NothingIsSavedWhileAGalleryReplayRuns) {
    Enter("hall");
    ASSERT_TRUE(controller->SaveGame());
    const std::string before = FileBytes();
    controller->SetUseSecondPair(true);
    controller->GetCurrentLocationRoot()->FindChild("door", true)->SetVisible(false, 0.0f, false);
    PG50::pfDebugCaptureBegin();
    EXPECT_FALSE(controller->SaveGame());
    const std::string lines = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(lines.find("a gallery replay is running"), std::string::npos) << lines;
    EXPECT_EQ(FileBytes(), before);
    controller->SetUseSecondPair(false);
    EXPECT_TRUE(controller->SaveGame());
    EXPECT_NE(FileBytes(), before);
}

TEST_F(SaveGameTest, RecordsAndTheControllerKeysInOrder) {
    for (const bool edition : {false, true}) {
        SCOPED_TRACE(edition ? "collector's edition" : "main game");
        Enter(edition ? "garden" : "hall");
        controller->SetCollectorsEdition(edition);
        ASSERT_TRUE(controller->SaveGame());
        const std::string suffix = edition ? "_ce" : "";
        EXPECT_EQ(Marker(edition ? "save_ce" : "save"), 1);
        auto record = Read("game_controller" + suffix);
        ASSERT_TRUE(record);
        // The guide's page, the diary notifier and the popup's message come
        // with their owners.
        EXPECT_EQ(MemberNames(*record),
                  (std::vector<std::string>{
                      "current_location", "current_state", "hint_time", "gui_panel_can_hide", "allow_input", "gui_visibility",
                      "notify_msg_shown", "auto_resume_input", "auto_unlock_full_time", "auto_unlock_current_time",
                      "custom_mode_glitters_on", "custom_mode_skip_on", "custom_mode_hint_on",
                      "custom_mode_map_objectives_on", "custom_mode_plus_indicator_on", "custom_mode_tutorial_on",
                      "custom_mode_hop_penalty_on", "custom_mode_context_cursors_on", "custom_mode_glitters_time",
                      "custom_mode_skip_recharge_time", "custom_mode_hint_recharge_time",
                      "custom_mode_hop_penalty_time"}));
        std::string location;
        int32_t state = -1;
        EXPECT_TRUE(record->GetString("current_location", location));
        EXPECT_TRUE(record->GetInt("current_state", state));
        EXPECT_EQ(location, edition ? "garden" : "hall");
        EXPECT_EQ(state, GAME_STATE_PLAY);
        EXPECT_TRUE(Read("map_data" + suffix));
        auto place = Read(location);
        ASSERT_TRUE(place);
        EXPECT_EQ(MemberNames(*place), (std::vector<std::string>{"loaded", "started", "game_state", "stored", location}));
    }
    // The shared records carry no suffix; the played screen has its own.
    EXPECT_TRUE(Read("play"));
    EXPECT_TRUE(Read("play_ce"));
    EXPECT_FALSE(Read("game_flags_ce"));
}

TEST_F(SaveGameTest, FlagsAndVariablesThatSayNothingAreLeftOut) {
    Enter("hall");
    controller->SetFlag("door_open", true);
    controller->SetFlag("has_inv_key", true);
    controller->SetFlag("inv_key", true);
    controller->SetFlag("$engine", true);
    controller->SetFlag("closed", false);
    controller->SetVar("coins", 3, VarOperation::Set);
    controller->SetVar("spent", 0, VarOperation::Set);
    controller->SetVar("$tick", 2, VarOperation::Set);
    // The second pair in use: the flags' records still come from the main
    // maps (the game itself is not saved then).
    controller->SetUseSecondPair(true);
    controller->SetFlag("second_only", true);
    ASSERT_TRUE(controller->SaveFlags());
    controller->SetUseSecondPair(false);
    auto flags = Read("game_flags");
    auto vars = Read("game_int_vars");
    ASSERT_TRUE(flags && vars);
    EXPECT_EQ(MemberNames(*flags), (std::vector<std::string>{"door_open", "has_inv_key"}));
    EXPECT_EQ(MemberNames(*vars), std::vector<std::string>{"coins"});
}

TEST_F(SaveGameTest, APendingMoveSavesItsTargetAndTheLeftRootUnmoved) {
    Enter("hall");
    Root("hall")->SetPosition({30.0f, 20.0f});
    controller->GoToLocation("garden", 0.5f, 0.1f, 0);
    Frame();
    ASSERT_EQ(controller->GetMoveTarget(), controller->FindLocation("garden"));
    ASSERT_TRUE(controller->SaveGame());
    auto record = Read("game_controller");
    std::string location;
    int32_t state = -1;
    bool allow = false;
    EXPECT_TRUE(record->GetString("current_location", location));
    EXPECT_TRUE(record->GetInt("current_state", state));
    EXPECT_TRUE(record->GetBool("allow_input", allow));
    EXPECT_EQ(location, "garden");
    EXPECT_EQ(state, GAME_STATE_PLAY);
    // Input is locked by the move only: after loading the player may act.
    EXPECT_FALSE(controller->IsInputAllowed());
    EXPECT_TRUE(allow);
    EXPECT_EQ(Root("hall")->GetPosition(), PG50::TVec2(0.0f, 0.0f));
}

// The screens save before the controller's record is written, so what they
// settle is in it: here a lock one of them ends.
TEST_F(SaveGameTest, TheControllerRecordFollowsTheScreensSaves) {
    std::vector<std::string> calls;
    delete g_GameStates[GAME_STATE_CUTSCENE];
    g_GameStates[GAME_STATE_CUTSCENE] = new cUnlockingState(GAME_STATE_CUTSCENE, "cutscene", calls);
    g_GameStates[GAME_STATE_CUTSCENE]->SetEntered(true);
    Enter("hall");
    controller->AllowInput(false, false, 0.0f);
    ASSERT_TRUE(controller->SaveGame());
    EXPECT_EQ(calls, std::vector<std::string>{"save cutscene"});
    auto record = Read("game_controller");
    bool allow = false;
    ASSERT_TRUE(record && record->GetBool("allow_input", allow));
    EXPECT_TRUE(allow);
}

TEST_F(SaveGameTest, TheMenuLocationAndUnchangedLocationsAreNotSaved) {
    Enter("hall");
    Enter("menu");
    Enter("garden");
    // Completing each move saved the location it left.
    EXPECT_FALSE(Read("menu"));
    EXPECT_TRUE(Read("hall"));
    store().WriteArchive("hall", nullptr);
    ASSERT_TRUE(controller->SaveGame());
    EXPECT_FALSE(Read("hall"));
    controller->MarkLocationChanged("hall");
    ASSERT_TRUE(controller->SaveGame());
    EXPECT_TRUE(Read("hall"));
    EXPECT_FALSE(controller->FindLocation("hall")->changed);
}

TEST_F(SaveGameTest, TheObjectOnThePointerIsDropped) {
    Enter("hall");
    cObject* lamp = Root("hall")->FindChild("lamp", false);
    controller->SetCursorObject(lamp, 0.0f, false, nullptr, false, true, nullptr);
    ASSERT_EQ(controller->GetCursorObject(), lamp);
    ASSERT_TRUE(controller->SaveGame());
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
}

TEST_F(SaveGameTest, TwoSavesWithNothingBetweenGiveTheSameBytes) {
    Enter("hall");
    controller->SetFlag("door_open", true);
    Root("hall")->FindChild("lamp", false)->SetPosition({4.0f, 5.0f});
    ASSERT_TRUE(controller->SaveGame());
    const std::string first = FileBytes();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(controller->SaveGame());
    EXPECT_EQ(FileBytes(), first);
}

TEST_F(SaveGameTest, WithoutAProfileNothingIsSaved) {
    store().DeleteAllUsers();
    Enter("hall");
    EXPECT_FALSE(controller->SaveGame());
}

TEST_F(SaveGameTest, TheRoundTripRestoresTheGame) {
    app->SetMusicPlayer(std::make_unique<cMusicPlayer>());
    Enter("hall");
    Enter("garden");
    Enter("hall");
    controller->SetFlag("door_open", true);
    controller->SetVar("coins", 7, VarOperation::Set);
    cObject* lamp = Root("hall")->FindChild("lamp", false);
    lamp->SetPosition({12.0f, 34.0f});
    lamp->SetVisible(false, 0.0f, false);
    Root("garden")->FindChild("gate", false)->SetPicked(true);
    controller->MarkLocationChanged("garden");
    controller->FindLocation("garden")->locked = true;
    app->GetMusicPlayer()->PlayPlaylist("music/calm.xml", true, true);
    controller->GetGameplaySettings().hintOn = false;
    ASSERT_TRUE(controller->SaveGame());

    LeaveForMenu();
    controller->ResetGame(true);
    // What the reset keeps of the old game is put back from the profile.
    controller->SetFlag("door_open", false);
    controller->SetVar("coins", 0, VarOperation::Set);
    controller->FindLocation("garden")->locked = false;
    app->GetMusicPlayer()->StopAll();
    EXPECT_TRUE(controller->GetGameplaySettings().hintOn);

    controller->LoadSavedData();
    EXPECT_TRUE(controller->GetFlag("door_open"));
    EXPECT_EQ(controller->GetVar("coins"), 7);
    EXPECT_TRUE(controller->FindLocation("garden")->locked);
    EXPECT_FALSE(controller->GetGameplaySettings().hintOn);
    controller->ContinueGame(false);
    Settle();
    ASSERT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(GetCurrentStateType(), GAME_STATE_PLAY);
    lamp = Root("hall")->FindChild("lamp", false);
    EXPECT_EQ(lamp->GetPosition(), PG50::TVec2(12.0f, 34.0f));
    EXPECT_FALSE(lamp->IsVisible());
    EXPECT_TRUE(Root("garden")->FindChild("gate", false)->IsPicked());
    EXPECT_TRUE(controller->FindLocation("garden")->started);
    ASSERT_TRUE(app->GetMusicPlayer()->GetCurrentPlaylist());
    EXPECT_EQ(app->GetMusicPlayer()->GetCurrentPlaylist()->GetFile(), "music/calm.xml");
}

TEST_F(SaveGameTest, TheHintsChargeIsSavedAndContinued) {
    Enter("hall");
    cHint& hint = controller->GetHint();
    hint.SetHintTime(10.0f);
    hint.SetCharge(3.5f);
    ASSERT_TRUE(controller->SaveGame());
    auto record = Read("game_controller");
    ASSERT_TRUE(record);
    float saved = 0.0f;
    EXPECT_TRUE(record->GetFloat("hint_time", saved));
    EXPECT_EQ(saved, 3.5f) << "\"hint_time\" holds the charge";

    LeaveForMenu();
    hint.SetCharge(10.0f);
    controller->ContinueGame(false);
    EXPECT_EQ(hint.GetCharge(), 3.5f);
}

TEST_F(SaveGameTest, WithoutASaveContinuingStartsAtTheStartLocation) {
    controller->LoadSavedData();
    controller->ContinueGame(false);
    Settle();
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
}

TEST_F(SaveGameTest, ASavedLocationThatIsNoPlaceToPlayContinuesAtTheStartLocation) {
    // A damaged record, or a game whose location list lost the saved one:
    // Play must still lead into the game.
    Enter("garden");
    ASSERT_TRUE(controller->SaveGame());
    for (const char* saved : {"nowhere", "", "menu"}) {
        SCOPED_TRACE(saved);
        LeaveForMenu();
        cSaveArchive record;
        record.PutString("current_location", saved);
        record.PutInt("current_state", GAME_STATE_PLAY);
        store().WriteArchive("game_controller", &record);
        controller->ContinueGame(false);
        Settle();
        EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
        EXPECT_EQ(GetCurrentStateType(), GAME_STATE_PLAY);
    }
}

TEST_F(SaveGameTest, AnInputLockSavedOutsideACutsceneEndsOnlyByItsOwnShortTimer) {
    // Quit while a script held the input (edited saves too): a timed lock of
    // a sane length runs on for what was left of it once the game is
    // continued; a lock that nothing would end gives the input back at once,
    // with a word, where the player had no click left but to close the game.
    Enter("hall");
    ASSERT_TRUE(controller->SaveGame());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct stCase {
        const char* name;
        bool hasTime;
        float time;
        // Seconds until the input comes back by itself; 0: at once.
        float lockedFor;
    } cases[] = {
        {"no time", false, 0.0f, 0.0f},
        {"zero", true, 0.0f, 0.0f},
        {"negative", true, -5.0f, 0.0f},
        {"far future", true, 1.0e9f, 0.0f},
        {"beyond the longest lock", true, 61.0f, 0.0f},
        {"not a number", true, nan, 0.0f},
        {"a short lock", true, 1.0f, 0.75f},
        {"the longest lock", true, 60.0f, 59.75f},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        LeaveForMenu();
        cSaveArchive record;
        record.PutString("current_location", "garden");
        record.PutBool("allow_input", false);
        if (c.hasTime) {
            record.PutFloat("auto_unlock_full_time", c.time);
            record.PutFloat("auto_unlock_current_time", 0.25f);
        }
        store().WriteArchive("game_controller", &record);
        PG50::pfDebugCaptureBegin();
        controller->ContinueGame(false);
        Settle();
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        ASSERT_EQ(controller->GetCurrentLocationId(), "garden");
        const bool givenBack = c.lockedFor == 0.0f;
        EXPECT_EQ(controller->IsInputAllowed(), givenBack);
        EXPECT_EQ(debug.find("the input is given back") != std::string::npos, givenBack) << debug;
        if (givenBack) continue;
        // The controller's own frames run the lock's clock: still locked a
        // tenth of a second before its end, free a tenth after.
        for (int i = 0; i < int((c.lockedFor - 0.1f) / 0.02f); ++i) controller->Update(0.02f);
        EXPECT_FALSE(controller->IsInputAllowed());
        for (int i = 0; i < 10; ++i) controller->Update(0.02f);
        EXPECT_TRUE(controller->IsInputAllowed());
    }
}

TEST_F(SaveGameTest, WithoutASaveTheFlagsSavedWithTheProfileAreRead) {
    // The new-player dialog sets a flag, the menu saves the flags, and the
    // player quits before the game is first saved; the next start reads them.
    controller->SetFlag("tutorial_enabled", true);
    controller->SetVar("coins", 3, VarOperation::Set);
    ASSERT_TRUE(controller->SaveFlags());
    ASSERT_EQ(Marker("save"), 0);
    controller->ResetGameFlags();
    controller->SetVar("coins", 0, VarOperation::Set);
    ASSERT_FALSE(controller->GetFlag("tutorial_enabled"));

    controller->LoadSavedData();
    EXPECT_TRUE(controller->GetFlag("tutorial_enabled"));
    EXPECT_EQ(controller->GetVar("coins"), 3);
    controller->ContinueGame(false);
    Settle();
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_TRUE(controller->GetFlag("tutorial_enabled"));
}

// The engine's own signals ("$") and the item-use flags ("inv_") are never
// saved; an edited save naming them is not believed. A signal kept set
// answered every message as if just sent (the cellar's "$only_unique" would
// bring the lantern out at the first find), and a kept "inv_" flag took any
// item used for that one.
TEST_F(SaveGameTest, FlagsAndVariablesTheSaveNeverWritesAreNotReadBack) {
    cSaveArchive flags;
    flags.PutBool("$only_unique", true);
    flags.PutBool("inv_key", true);
    flags.PutBool("door_open", true);
    ASSERT_TRUE(store().WriteArchive("game_flags", &flags));
    cSaveArchive vars;
    vars.PutInt("$tick", 5);
    vars.PutInt("coins", 2);
    ASSERT_TRUE(store().WriteArchive("game_int_vars", &vars));
    PG50::pfDebugCaptureBegin();
    controller->LoadSavedData();
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_TRUE(controller->GetFlag("door_open"));
    EXPECT_EQ(controller->GetVar("coins"), 2);
    EXPECT_FALSE(controller->GetFlag("$only_unique"));
    EXPECT_FALSE(controller->GetFlag("inv_key"));
    EXPECT_EQ(controller->GetVar("$tick"), 0);
    EXPECT_NE(debug.find("$only_unique"), std::string::npos);
    EXPECT_NE(debug.find("inv_key"), std::string::npos);
}

TEST_F(SaveGameTest, LocationStatesLoadOneByOneAndSurviveBadData) {
    // A fresh controller with the saved profile: no tree is built yet.
    WriteLocation("broken", "<object name='x'>");
    WriteLocation("cellar", "<object name='crate'/>");
    {
        cSaveArchive record;
        record.PutBool("loaded", true);
        record.PutBool("started", true);
        record.PutInt("game_state", 99);
        record.PutBool("stored", true);
        cSaveArchive crate, root;
        crate.PutBool("visible", false);
        root.PutObject("crate", crate.GetRootObject());
        record.PutObject("cellar", root.GetRootObject());
        store().WriteArchive("cellar", &record);
    }
    app->SetGameController(nullptr);
    auto owned = std::make_unique<hoe_test::cTestController>();
    controller = owned.get();
    app->SetGameController(std::move(owned));
    LoadList("<location id='broken' source='broken.xml' game_state='play'/>"
             "<location id='cellar' source='cellar.xml' game_state='play'/>"
             "<location id='garden' source='garden.xml' game_state='play'/>"
             "<location id='hall' source='hall.xml' game_state='play'/>");
    std::vector<float> progress;
    for (int i = 0; i < 5; ++i) progress.push_back(controller->LoadLocationStates(true, false));
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    EXPECT_FALSE(Root("broken"));
    ASSERT_TRUE(Root("cellar"));
    EXPECT_FALSE(Root("cellar")->FindChild("crate", false)->IsVisible());
    const cLocationRecord* cellar = controller->FindLocation("cellar");
    EXPECT_TRUE(cellar->started);
    // The saved state 99 is no state: the listed one stays.
    EXPECT_EQ(cellar->stateType, GAME_STATE_PLAY);
    EXPECT_EQ(controller->LoadLocationStates(true, true), 1.0f);
}

TEST_F(SaveGameTest, TheCutsceneRecordLoadsOnlyWhenTheGameWasSavedInIt) {
    std::vector<std::string> calls;
    delete g_GameStates[GAME_STATE_CUTSCENE];
    g_GameStates[GAME_STATE_CUTSCENE] = new cSavingState(GAME_STATE_CUTSCENE, "cutscene", calls);
    delete g_GameStates[GAME_STATE_SHOP];
    g_GameStates[GAME_STATE_SHOP] = new cSavingState(GAME_STATE_SHOP, "shop", calls);
    Enter("hall");
    ASSERT_TRUE(controller->SaveGame());
    // The shop's own record is written whatever it answers; as a screen it
    // was never entered, so "shop" is not.
    EXPECT_EQ(calls, std::vector<std::string>{"save shop"});
    EXPECT_TRUE(Read("game_shop"));
    EXPECT_FALSE(Read("shop"));
    {
        cSaveArchive record;
        record.PutInt("mark", 8);
        store().WriteArchive("cutscene", &record);
    }
    for (const int saved : {int(GAME_STATE_PLAY), int(GAME_STATE_CUTSCENE), 77}) {
        SCOPED_TRACE(saved);
        LeaveForMenu();
        cSaveArchive record;
        record.PutString("current_location", "hall");
        record.PutInt("current_state", saved);
        store().WriteArchive("game_controller", &record);
        calls.clear();
        controller->ContinueGame(false);
        Settle();
        const bool cutscene = std::find(calls.begin(), calls.end(), "load cutscene 8") != calls.end();
        EXPECT_EQ(cutscene, saved == GAME_STATE_CUTSCENE);
        EXPECT_EQ(controller->GetSavedCurrentState(), saved == 77 ? GAME_STATE_NONE : saved);
    }
}

TEST_F(SaveGameTest, TextConstantsAreTakenAnewInTheLocationTrees) {
    PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(320, 240));
    const std::string sign = "<graphics name='t' type='text' text='_$v coins' replace_constants='true'/>";
    WriteLocation("garden", "<object name='group'><object name='sign'>" + sign + "</object></object>");
    controller->SetVar("v", 7, VarOperation::Set);
    controller->LoadLocationById("garden");
    cObject* object = Root("garden")->FindChild("sign", true);
    ASSERT_TRUE(object);
    cGraphics* text = object->FindGraphics("t");
    ASSERT_TRUE(text && text->GetFrameworkText());
    EXPECT_EQ(text->GetFrameworkText()->GetText(), "7 coins");
    controller->SetVar("v", 8, VarOperation::Set);
    controller->RefreshTextConstants();
    EXPECT_EQ(text->GetFrameworkText()->GetText(), "8 coins");
    app->SetGameController(nullptr);
    PG50::TRenderer::DestroyInstance();
}

}  // namespace
