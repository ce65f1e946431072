// The pairs scene: sets at entry, the strip and its judgement, the timer's
// second step, the pictures, the final slot, completion, the hint and saving.
#include "hog/hog_pairs_state.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "aids/hint.h"
#include "core/save_archive.h"
#include "media/music_player.h"
#include "engine/states/screen_fixture.h"
#include "game/game_state_table.h"
#include "objects/static_text.h"
#include "pg50/text_graphic.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "support/png_writer.h"

namespace hoe_test {
namespace {

// A set member; its "OnSuccess" and "OnFail" count into variables.
std::string Member(const std::string& name, const std::string& group, const std::string& extra = "") {
    // The name becomes part of two script variables, so it must also be usable in an expression:
    // "cup_a" counts into cup_a_ok and cup_a_fail.
    return "<object name='" + name + "' pickable='true' pickable_group='" + group + "' " + extra +
           "><graphics name='g' source='pic.png'/>"
           "<event type='OnMouseClick'><action type='CallFunction' function='PickObject'/></event>"
           "<event type='OnSuccess'><action type='SetVar' expr='" + name + "_ok += 1'/></event>"
           "<event type='OnFail'><action type='SetVar' expr='" + name + "_fail += 1'/></event></object>";
}

// Default fade 0.2 s: a judged strip locks input for 0.5 s.
class PairsTest : public ScreenTest {
protected:
    // attributes: of "root/hog_pairs".
    explicit PairsTest(const std::string& attributes = std::string())
        : ScreenTest("<root><game_controller gui='gui.xml' default_fade_time='0.2'/>"
                     "<hog_pairs " + attributes + "><pick_effect effect='fly.xml'/><pick_pair_object_effect effect='fly.xml'/>"
                     "</hog_pairs></root>") {
        WritePng("pic.png", 20, 10, std::vector<uint32_t>(200, 0xFF8040C0u));
        WritePng("cup.png", 20, 10, std::vector<uint32_t>(200, 0xFF0000FFu));
        WritePng("cup_b.png", 20, 10, std::vector<uint32_t>(200, 0xFF00FF00u));
        // The one-second effect outlasts the 0.5 s input lock, so the tests can look at the moment
        // when the lock has ended but the objects are still flying.
        dir.Write("fly.xml", "<root duration='1'/>");
        dir.Write("gui.xml",
                  "<root><object name='gui'><object name='inventory'/>"
                  "<object name='panel'><event type='OnDisabled'><action type='SetVar' expr='panel_off += 1'/>"
                  "</event></object>"
                  "<object name='ho_list_pairs' visible='false'>"
                  "<object type='text' name='info'><text width='100' height='20' size='12'/></object>"
                  "<object name='silhouets'><graphics name='p0' source='pic.png'/>"
                  "<graphics name='p1' source='pic.png'/></object></object>"
                  "<object name='ho_list_final' visible='false'><object name='final_slot'>"
                  "<area x='400' y='600' w='100' h='50'/></object></object>"
                  "</object></root>");
        controller->LoadConfiguration();
    }

    // The pictures the strip and the final slot look up by name. "cup" serves the whole set,
    // "cup_cup_b" is the set's key plus the object's name and serves cup_b alone, and "unique_key"
    // is for the final slot. The jar and pan sets have none on purpose.
    static std::string Container() {
        return "<object name='container'><graphics name='cup' source='cup.png'/>"
               "<graphics name='cup_cup_b' source='cup_b.png'/><graphics name='unique_key' source='pic.png'/>"
               "</object>";
    }

    void Enter(const std::string& objects) {
        EnterFirst({{"pantry", "hog_pairs",
                     "<object name='pantry'><event type='OnComplete'><action type='SetVar' expr='completes += 1'/>"
                     "</event>" + Container() + objects + "</object>"},
                    {"hall", "play", "<object name='hall'/>"}});
        // Going through the play screen first gives the pairs scene a previous screen to return
        // to.
        for (int id : {int(GAME_STATE_PLAY), int(GAME_STATE_HOG_PAIRS)}) {
            app->SetPendingState(id);
            app->ApplyPendingState();
        }
        state = dynamic_cast<cHogPairsState*>(app->GetCurrentState());
        ASSERT_NE(state, nullptr);
        // The strip's slide runs on the scene's own update.
        controller->realFrame = true;
    }
    void Click(const std::string& name) {
        cObject* object = Obj(name);
        ASSERT_NE(object, nullptr) << name;
        object->FireEvent(EventKind::OnMouseClick, false);
    }
    // Whole frames of 0.04 s, rounded to the nearest: 0.44 s is 11 frames, 0.6 s is 15 and 0.1 s
    // is 3.
    void Frames(float seconds) {
        for (int i = 0, n = int(std::lround(seconds / 0.04f)); i < n; ++i) Frame(0.04f);
    }
    cObject* Obj(const std::string& name) const {
        cObject* root = controller->GetCurrentLocationRoot();
        return root ? root->FindChild(name, true) : nullptr;
    }
    int Var(const std::string& name) const { return controller->GetVar(name); }
    std::string Info() const {
        auto* text = dynamic_cast<GUI::cStaticText*>(state->GetInfoText());
        return text && text->GetTextGraphic() ? std::string(text->GetTextGraphic()->GetText()) : std::string();
    }
    // Keeps the order of the scene's groups, so a comparison checks the sorting as well as the
    // contents.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const stHoGroup& group : state->GetGroups()) keys.push_back(group.key);
        return keys;
    }
    const std::vector<cGraphics*>& Places() const { return state->GetSilhouettes()->GetGraphics(); }

    cHogPairsState* state = nullptr;
};

// Three pairs and one unique object. The key stands first in the scene, so finding its set last
// shows that the scene moved it there. It starts disabled and has to be enabled by the scene.
const std::string kThreeSets = Member("key", "unique_key", "enabled='false'") + Member("cup_a", "cup") +
                               Member("cup_b", "cup") + Member("jar_a", "jar") +
                               Member("jar_b", "jar") + Member("pan_a", "pan") +
                               Member("pan_b", "pan");

TEST_F(PairsTest, EntrySortsOutTheSetsAndBindsThePanels) {
    // Each extra object tests one reason to be dropped: "lone" has no partner, "jar_c" is already
    // picked and so leaves the jar set at two, and "plain" has no group.
    Enter(kThreeSets + Member("lone", "spoon") + Member("jar_c", "jar", "picked='true'") +
          "<object name='plain' pickable='true'/>");
    EXPECT_EQ(Keys(), (std::vector<std::string>{"cup", "jar", "pan", "unique_key"}))
        << "the lone object and the ungrouped one drop out, the unique set goes last";
    // Four sets remain but the total is three, as the unique set is not counted as a pair.
    EXPECT_EQ(state->GetPairsTotal(), 3);
    EXPECT_EQ(state->GetPickEffect(), "fly.xml");
    EXPECT_EQ(state->GetPairObjectEffect(), "fly.xml");
    // The text is the scene's name, "_pick_" and the number of pairs still to find.
    EXPECT_EQ(Info(), "pantry_pick_3");
    EXPECT_TRUE(state->GetPairsPanel()->IsVisible());
    EXPECT_FALSE(Obj("container")->IsVisible());
    EXPECT_FALSE(Obj("container")->IsEnabled());
    EXPECT_FALSE(controller->FindGuiObject("panel")->IsEnabled());
    EXPECT_EQ(state->CheckSelection(), -2) << "an empty strip is never judged";

    // Re-entry with one set found: the found set drops out.
    Obj("cup_a")->SetPicked(true);
    // Marked as picked directly, without clicks, so nothing but the rebuilding of the sets on
    // entry can account for the change from 3 to 2.
    Obj("cup_b")->SetPicked(true);
    state->OnLeave();
    state->OnEnter();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"jar", "pan", "unique_key"}));
    EXPECT_EQ(Info(), "pantry_pick_2");
}

TEST_F(PairsTest, AMatchIsTakenAtOnceAndFinishedAfterTheTimer) {
    Enter(kThreeSets);
    Click("cup_a");
    EXPECT_FALSE(Obj("cup_a")->IsEnabled());
    // One object out of two is not yet a strip to judge, so the result is -2, the same as for an
    // empty strip.
    EXPECT_EQ(state->CheckSelection(), -2);
    Click("cup_b");
    for (const char* name : {"cup_a", "cup_b"}) {
        EXPECT_TRUE(Obj(name)->IsPicked()) << name;
        EXPECT_FALSE(Obj(name)->IsVisible()) << name;
        EXPECT_EQ(Var(std::string(name) + "_ok"), 0) << "no event in the first step";
    }
    // One flight for each object of the pair, started in the same step that takes them.
    EXPECT_EQ(state->GetAnimators().size(), 2u);
    EXPECT_EQ(state->GetPairsDone(), 1);
    EXPECT_FLOAT_EQ(state->GetPairTimer(), 0.5f);
    EXPECT_FALSE(controller->IsInputAllowed());

    // 11 frames make 0.44 s, still short of the 0.5 s lock. The next 3 bring it to 0.56 s, past
    // its end.
    Frames(0.44f);
    EXPECT_FALSE(controller->IsInputAllowed());
    Frames(0.1f);
    EXPECT_TRUE(controller->IsInputAllowed());
    // The success events are checked after one more frame, when the timer's second step is over
    // and the strip is empty.
    Frame(0.04f);
    EXPECT_EQ(Var("cup_a_ok"), 1);
    EXPECT_EQ(Var("cup_b_ok"), 1);
    EXPECT_TRUE(state->GetSelection().empty());
    EXPECT_EQ(Info(), "pantry_pick_2");
    for (cGraphics* place : Places()) EXPECT_FALSE(place->IsVisible()) << "the slide ends hidden";
}

TEST_F(PairsTest, AMixedStripFailsAndAnOversizedSetIsNeverJudged) {
    // The pot set has three members while the strip has two places, so two pots fill the strip
    // without making up the whole set.
    Enter(kThreeSets + Member("pot_a", "pot") + Member("pot_b", "pot") + Member("pot_c", "pot"));
    Click("cup_a");
    Click("jar_a");
    // -1 means judged and mismatched, as opposed to -2 for not judged.
    EXPECT_EQ(state->CheckSelection(), -1);
    Frames(0.6f);
    for (const char* name : {"cup_a", "jar_a"}) {
        EXPECT_EQ(Var(std::string(name) + "_fail"), 1) << name;
        EXPECT_FALSE(Obj(name)->IsPicked()) << name;
        EXPECT_FALSE(Obj(name)->IsEnabled()) << "the scene's own handlers restore it";
    }
    EXPECT_TRUE(state->GetSelection().empty());
    EXPECT_TRUE(controller->IsInputAllowed());

    Click("pot_a");
    Click("pot_b");
    EXPECT_EQ(state->CheckSelection(), -2);
    // Twice the length of the lock. The two pots stay selected and neither of their events runs,
    // which shows that no timer was started for them.
    Frames(1.0f);
    EXPECT_EQ(state->GetSelection().size(), 2u);
    EXPECT_EQ(Var("pot_a_fail") + Var("pot_a_ok"), 0);
}

TEST_F(PairsTest, TheStripShowsTheNamedPictureElseTheSetsOwn) {
    Enter(kThreeSets);
    // The container holds neither "jar" nor "jar_jar_a", so the lookup finds nothing for this
    // object.
    Click("jar_a");
    Frame(0.04f);
    EXPECT_TRUE(state->GetSilhouettes()->IsVisible());
    EXPECT_EQ(Places()[0]->GetSource(), "pic.png") << "no picture for the jar: the place keeps its own";
    EXPECT_EQ(Places()[1]->GetSource(), "") << "a place beyond the selection is cleared";
    Click("cup_b");
    EXPECT_EQ(Places()[1]->GetSource(), "cup_b.png") << "<key>_<name> wins";
    // The jar and the cup are a mismatch, so the strip has to be emptied and the lock lifted
    // before the next click can count.
    Frames(0.6f);
    // There is no "cup_cup_a" in the container, so cup_a falls back to the picture of its set,
    // "cup".
    Click("cup_a");
    Frame(0.04f);
    EXPECT_EQ(Places()[0]->GetSource(), "cup.png");
}

TEST_F(PairsTest, TheUniqueObjectWaitsForTheFinalSlotThenEndsTheScene) {
    Enter(kThreeSets);
    for (const char* set : {"cup", "jar", "pan"}) {
        Click(std::string(set) + "_a");
        Click(std::string(set) + "_b");
        // Long enough to end the 0.5 s lock, so the next pair's clicks are taken, yet too short
        // for the one-second flights of the last pair to land.
        Frames(0.6f);
    }
    EXPECT_FALSE(Obj("key")->IsEnabled()) << "not before the flights end";
    EXPECT_FALSE(state->GetFinalPanel()->IsVisible());
    // Brings the time since the last pair to 1.6 s, past the end of its flights, and so the final
    // panel replaces the pairs panel.
    Frames(1.0f);
    cObject* slot = state->GetFinalPanel()->FindChild("final_slot", true);
    EXPECT_TRUE(state->GetFinalPanel()->IsVisible());
    EXPECT_FALSE(state->GetPairsPanel()->IsVisible());
    // The slot is declared without graphics, so the single one it holds now was added by the scene
    // from the container's "unique_key".
    ASSERT_EQ(slot->GetGraphics().size(), 1u);
    EXPECT_EQ(slot->GetGraphics()[0]->GetSource(), "pic.png");
    EXPECT_TRUE(Obj("key")->IsEnabled());

    Click("key");
    EXPECT_TRUE(Obj("key")->IsPicked());
    ASSERT_EQ(state->GetAnimators().size(), 1u);
    // Over the top right, back in from the left, into the centre of the slot
    // (its area united with the picture it now holds).
    const PG50::TRect r = slot->GetBoundingRect();
    // The target is the top left corner that centres the 20 x 10 picture in the slot's rectangle.
    // In a rectangle of 100 x 50 it would lie 40 right of and 20 below the corner.
    const PG50::TVec2 target(float(r.left) + float(r.Width() - 20) / 2, float(r.top) + float(r.Height() - 10) / 2);
    // The third point already has the target's height, so the last leg runs level from beyond the
    // left edge into the slot.
    EXPECT_EQ(state->GetAnimators()[0]->GetPositionPath(),
              (std::vector<PG50::TVec2>{{0.0f, 0.0f}, {1024.0f, 0.0f}, {-100.0f, target.y}, target}));
    Frame(0.04f);
    EXPECT_TRUE(controller->GetFlag("hog_locked")) << "completion waits for the flight";
    EXPECT_FALSE(controller->GetFlag("complete_pantry"));
    Frames(1.1f);
    EXPECT_TRUE(controller->GetFlag("complete_pantry"));
    EXPECT_EQ(Var("completes"), 1);
    EXPECT_FALSE(controller->GetFlag("hog_locked"));
    Frames(0.2f);
    EXPECT_EQ(Var("completes"), 1) << "the scene's update stops until the next entry";
}

TEST_F(PairsTest, WithoutAUniqueSetTheLastPairsFlightsEndTheScene) {
    // With one pair and no unique object there is no final slot to wait for, so the scene ends
    // when this pair's flights do.
    Enter(Member("cup_a", "cup") + Member("cup_b", "cup"));
    // Counts the award calls among those recorded since the last Take, so each use starts from a
    // clean count.
    auto awards = [&] {
        const std::vector<std::string> calls = Take();
        return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("RaiseAward", 0) == 0; });
    };
    // Discards the calls made while entering, which would otherwise be counted with the awards.
    Take();
    Click("cup_a");
    Click("cup_b");
    // At 0.6 s the lock is over but the flights are not, so the scene is still incomplete. The
    // next 0.5 s takes them to 1.1 s and past their end.
    Frames(0.6f);
    EXPECT_FALSE(controller->GetFlag("complete_pantry"));
    Frames(0.5f);
    EXPECT_TRUE(controller->GetFlag("complete_pantry"));
    EXPECT_EQ(awards(), 5) << "without the hint";

    // Entered again finished: it completes again, its awards stay counted.
    state->OnLeave();
    state->OnEnter();
    // No object is left to click, so completion comes from the update alone: OnComplete runs a
    // second time, while no award is raised again.
    Frames(0.2f);
    EXPECT_EQ(Var("completes"), 2);
    EXPECT_EQ(awards(), 0);
}

TEST_F(PairsTest, UnderTheGalleryNothingIsRecordedAndTheGalleryReturns) {
    Enter(Member("cup_a", "cup") + Member("cup_b", "cup"));
    // Entering by way of the gallery makes it the previous screen, in place of the hall.
    app->SetPendingState(GAME_STATE_HO_COLLECTOR);
    app->ApplyPendingState();
    app->SetPendingState(GAME_STATE_HOG_PAIRS);
    app->ApplyPendingState();
    // The pointer taken in Enter is used for the rest of the test, so it must still be the current
    // state.
    ASSERT_EQ(app->GetCurrentState(), state);
    EXPECT_FALSE(state->CanSave());
    Click("cup_a");
    Click("cup_b");
    // 1.2 s covers the lock as well as the one-second flights, so the scene has had time to
    // finish.
    Frames(1.2f);
    EXPECT_FALSE(controller->GetFlag("complete_pantry"));
    EXPECT_EQ(Var("completes"), 0);
    EXPECT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_HO_COLLECTOR);
}

TEST_F(PairsTest, LeavingRestoresTheInterface) {
    Enter(kThreeSets);
    Click("cup_a");
    state->OnLeave();
    EXPECT_FALSE(state->GetPairsPanel()->IsVisible());
    EXPECT_FALSE(state->GetFinalPanel()->IsVisible());
    EXPECT_TRUE(controller->FindGuiObject("inventory")->IsVisible());
    EXPECT_TRUE(controller->FindGuiObject("panel")->IsEnabled());
    EXPECT_TRUE(state->GetSelection().empty());
    EXPECT_TRUE(state->GetGroups().empty());
    // Leaving merely hides the panels and keeps the pointers to them, which the checks above rely
    // on. Reset is what clears the pointers.
    state->Reset();
    EXPECT_EQ(state->GetPairsPanel(), nullptr);
    EXPECT_EQ(state->GetFinalPanel(), nullptr);
}

TEST_F(PairsTest, SavingFinishesAPendingStripKeepingAMatch) {
    Enter(kThreeSets);
    Click("cup_a");
    Click("cup_b");
    cSaveArchive record;
    // Saved inside the 0.5 s lock, before the timer could run the second step, so the success
    // event checked below must come from Save itself.
    state->Save(record);
    EXPECT_TRUE(Obj("cup_a")->IsPicked()) << "a counted pair stays taken";
    EXPECT_FALSE(Obj("cup_b")->IsVisible());
    EXPECT_EQ(Var("cup_a_ok"), 1);
    EXPECT_TRUE(state->GetSelection().empty());
    EXPECT_EQ(state->GetPairsDone(), 1);
    Frames(0.6f);
    EXPECT_TRUE(controller->IsInputAllowed()) << "the timer still unlocks";

    // The mismatched case: Save runs OnFail at once and empties the strip without waiting for the
    // timer.
    Click("jar_a");
    Click("pan_a");
    state->Save(record);
    EXPECT_EQ(Var("jar_a_fail"), 1);
    EXPECT_TRUE(state->GetSelection().empty());
    EXPECT_TRUE(controller->IsInputAllowed());
}

// A strip left half full was never judged: leaving or saving gives its
// objects back, clickable and without "OnFail" (nothing failed), so the set
// can still be found on the next visit or after a continued game.
TEST_F(PairsTest, AnUnjudgedStripIsGivenBackOnLeavingAndSaving) {
    Enter(kThreeSets);
    Click("cup_a");
    ASSERT_FALSE(Obj("cup_a")->IsEnabled());
    state->OnLeave();
    // The same object was disabled by the click, so leaving must have enabled it again; it was not
    // reloaded in between.
    EXPECT_TRUE(Obj("cup_a")->IsEnabled());
    state->OnEnter();
    // A fresh half strip for the saving path. The cup from the first visit is no longer part of
    // the selection.
    Click("jar_a");
    cSaveArchive record;
    state->Save(record);
    EXPECT_TRUE(Obj("jar_a")->IsEnabled());
    EXPECT_TRUE(state->GetSelection().empty());
    for (const char* name : {"cup_a", "jar_a"}) {
        EXPECT_EQ(Var(std::string(name) + "_fail"), 0) << name;
        EXPECT_FALSE(Obj(name)->IsPicked()) << name;
    }
    EXPECT_TRUE(controller->IsInputAllowed());

    // Picks the cups again from the start: had cup_a stayed disabled or selected, the pair could
    // not be completed in two clicks.
    Click("cup_a");
    Click("cup_b");
    EXPECT_EQ(state->GetPairsDone(), 1) << "the set is still found whole";
}

// The save that finishes a strip ends its lock too: the timer that would lift
// it is not saved, and a game continued locked would take no input.
TEST_F(PairsTest, SavingEndsTheLockOfTheStripItFinishes) {
    Enter(kThreeSets);
    // A match first and a mismatch second, as both kinds of judged strip lock the input and Save
    // has to end either lock.
    for (const auto& [first, second] : {std::pair{"cup_a", "cup_b"}, std::pair{"jar_a", "pan_a"}}) {
        SCOPED_TRACE(first + std::string(" ") + second);
        Click(first);
        Click(second);
        ASSERT_FALSE(controller->IsInputAllowed());
        cSaveArchive record;
        state->Save(record);
        EXPECT_TRUE(controller->IsInputAllowed());
        EXPECT_EQ(state->GetPairTimer(), 0.0f);
        // Runs past the moment the old timer would have ended, to show that nothing left over from
        // it locks the input again.
        Frames(0.6f);
        EXPECT_TRUE(controller->IsInputAllowed());
    }
    EXPECT_EQ(state->GetPairsDone(), 1);
}

TEST_F(PairsTest, TheHintPointsIntoTheSetsAndOnlyTheDialogPathCounts) {
    Enter(Member("key", "unique_key", "enabled='false' visible='false'") + Member("cup_a", "cup") +
          Member("cup_b", "cup") + "<object name='dialog' modal='true' visible='false'/>");
    cHint& hint = controller->GetHint();
    // Calls the command directly, with no event and no object behind it. The result tells whether
    // the use was counted on the dialog path, not whether a hint was given: the first two asks
    // return false and still set a target.
    auto ask = [] { return cHogPairsState::CmdShowHint(EventKind::None, nullptr); };

    hint.Refill();
    Click("cup_b");
    EXPECT_FALSE(ask());
    EXPECT_EQ(hint.GetTarget(), Obj("cup_a")) << "the rest of the selected set";

    // None selected: any unpicked object, the hidden unique one included.
    hint.Refill();
    // With both cups picked, re-entry leaves the unique set alone, and its object becomes the
    // target although it is hidden and disabled.
    Obj("cup_a")->SetPicked(true);
    Obj("cup_b")->SetPicked(true);
    state->OnLeave();
    state->OnEnter();
    EXPECT_FALSE(ask());
    EXPECT_EQ(hint.GetTarget(), Obj("key"));
    EXPECT_TRUE(state->GetUsedHintRoots().empty());

    hint.Refill();
    // Showing a modal object puts it on the modal stack, which is what sends the next ask down the
    // counted path. The use is recorded under the name of the scene's root.
    Obj("dialog")->SetVisible(true, 0.0f, false);
    ASSERT_FALSE(controller->GetModalStack().empty());
    EXPECT_TRUE(ask());
    EXPECT_EQ(state->GetUsedHintRoots(), (std::vector<std::string>{"pantry"}));
}

// Before the last pair is found the unique object cannot be taken (its click
// does nothing), so the hint never points at it; once the pairs are found and
// its slot shows, it is the one thing left to point at.
TEST_F(PairsTest, TheHintLeavesTheUniqueObjectUntilItCanBeTaken) {
    Enter(kThreeSets);
    cHint& hint = controller->GetHint();
    std::vector<std::string> targets;
    // One ask proves little if the target can vary. Were it drawn evenly from all seven objects,
    // 24 asks would miss the key about 1 time in 40.
    for (int ask = 0; ask < 24; ++ask) {
        hint.Refill();
        EXPECT_FALSE(cHogPairsState::CmdShowHint(EventKind::None, nullptr));
        // Stops the test before the next line reads the name through a null target.
        ASSERT_NE(hint.GetTarget(), nullptr);
        targets.push_back(hint.GetTarget()->GetName());
    }
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "key"), 0) << "three pairs left";

    for (const char* name : {"cup_a", "cup_b", "jar_a", "jar_b", "pan_a", "pan_b"}) {
        Click(name);
        // The set names here have three letters, so index 4 is the member's letter, and the wait
        // follows the second click of each pair. 1.2 s outlasts both the lock and the flights.
        if (name[4] == 'b') Frames(1.2f);
    }
    ASSERT_TRUE(Obj("key")->IsEnabled()) << "the final slot shows";
    hint.Refill();
    EXPECT_FALSE(cHogPairsState::CmdShowHint(EventKind::None, nullptr));
    EXPECT_EQ(hint.GetTarget(), Obj("key"));
}

class PairsMusic : public PairsTest {
protected:
    PairsMusic() : PairsTest("stop_playing_music='true'") {}
};

TEST_F(PairsMusic, MusicStaysPausedForPuzzlesOnly) {
    auto player = std::make_unique<cMusicPlayer>();
    // The application takes over ownership below, so a plain pointer is kept for the checks. It is
    // valid as long as the application holds this player.
    cMusicPlayer* music = player.get();
    app->SetMusicPlayer(std::move(player));
    Enter(kThreeSets);
    EXPECT_TRUE(state->IsMusicStopped());
    // The screen about to be entered decides: a puzzle keeps the music paused, the play screen
    // lets it go on.
    const struct {
        int pending;
        bool paused;
    } cases[] = {{GAME_STATE_MINIGAME_FIFTEEN, true}, {GAME_STATE_PLAY, false}};
    for (const auto& c : cases) {
        state->PreInit();
        EXPECT_TRUE(music->IsPaused());
        // The state is set as pending but not applied, so that OnLeave, called by hand, finds
        // where the game is going while this scene stays current.
        app->SetPendingState(c.pending);
        state->OnLeave();
        EXPECT_EQ(music->IsPaused(), c.paused) << "leaving to " << c.pending;
        // Clears the pending screen before entering again, so the next case does not start with
        // the last one's destination.
        app->SetPendingState(GAME_STATE_NONE);
        state->OnEnter();
    }
}

}  // namespace
}  // namespace hoe_test
