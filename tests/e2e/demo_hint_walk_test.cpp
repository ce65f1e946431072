// The demo from a new game to its ending led by the hint alone, as a player
// who only follows it would play: press the hint, click where it rings (an
// item's slot first where it shows one), and again, in every location the
// way reaches; a puzzle is skipped with the button the hint stands on there.
// The run goes in lock-step with the test (cLockStepRun), which reads where
// the hint points from the engine's test-mode lines. The hint must never say
// that nothing is left before the ending: once the three coins are held, the
// study's box, which nothing else leads to, is where it points.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "e2e/demo_run.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::cLockStepRun;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;

// The hint's button; in a puzzle the skip stands on the same place.
constexpr int kHintX = 984, kHintY = 728;
// The OK of the hint's offer to travel (gui/interface.xml: the window at
// (302, 180), the button 160 by 44 at (40, 260) in it).
constexpr int kOfferOkX = 422, kOfferOkY = 462;
// Frames of 40 ms: the sparks reach the target in about 0.8 s.
constexpr int kStepMs = 40;
constexpr int kHintFrames = 40;
// After a click: a fade or a slide to another location ends in it.
constexpr int kClickFrames = 50;

// What one press of the hint said.
struct stHintSaid {
    enum EKind { kNone, kNothing, kOffer, kTarget } kind = kNone;
    std::string target;
    int x = 0, y = 0;
    std::string from;  // where a two-step hint's tool starts; empty for none
    int fromX = 0, fromY = 0;
};

// The last thing the hint said in the text: "Hint: nothing to show", "Hint:
// offers the way to <id>" or "Hint: <target> at <x> <y>[ from <object> at
// <x> <y>][ with <item>]".
stHintSaid ReadHint(const std::string& text) {
    stHintSaid said;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Hint: ", 0) != 0) continue;
        if (line == "Hint: nothing to show") {
            said = stHintSaid();
            said.kind = stHintSaid::kNothing;
            continue;
        }
        if (line.rfind("Hint: offers the way to ", 0) == 0) {
            said = stHintSaid();
            said.kind = stHintSaid::kOffer;
            said.target = line.substr(24);
            continue;
        }
        std::istringstream words(line.substr(6));
        stHintSaid read;
        std::string at, word;
        if (!(words >> read.target >> at >> read.x >> read.y) || at != "at") continue;
        if (words >> word && word == "from") words >> read.from >> at >> read.fromX >> read.fromY;
        read.kind = stHintSaid::kTarget;
        said = read;
    }
    return said;
}

// The last location entered in the text, or the one given.
std::string LastLocation(const std::string& text, std::string location) {
    const std::string mark = "Location ";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const size_t end = text.find(" entered", at);
        const size_t line = text.find('\n', at);
        if (end != std::string::npos && end < line) location = text.substr(at + mark.size(), end - at - mark.size());
    }
    return location;
}

// A demo profile for a new game on the custom difficulty, its hint and skip
// recharging in a second and its tutorial off: a game led by the hint alone
// that does not wait twenty seconds between steps.
void MakeQuickHintProfile() {
    MakeDemoProfileWithFlags({"custom_mode"});
    cProfileStore store;
    store.Load();
    cSaveArchive settings;
    settings.PutBool("custom_mode_skip_on", true);
    settings.PutBool("custom_mode_hint_on", true);
    settings.PutBool("custom_mode_tutorial_on", false);
    settings.PutFloat("custom_mode_skip_recharge_time", 1.0f);
    settings.PutFloat("custom_mode_hint_recharge_time", 1.0f);
    EXPECT_TRUE(store.WriteArchive("game_controller", &settings));
    store.Save();
}

// The hint's player: a lock-step run of the demo from a new game in the hall.
class HintWalk : public EngineRun {
protected:
    void SetUp() override {
        const std::string data = work + "/data";
        {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeQuickHintProfile();
        }
        auto env = Headless(12000);
        env["PG50_FIXED_STEP_MS"] = std::to_string(kStepMs);
        env["XDG_DATA_HOME"] = data;
        env["PG50_START_LOCATION"] = "hall";
        env["PG50_TEST_MODE"] = "1";
        run = std::make_unique<cLockStepRun>(HOE_SOURCE_DIR "/demo", env);
        // The splash skipped; the hall comes in.
        ASSERT_TRUE(Play(ClickAt(10, 500, 400), 60));
        ASSERT_EQ(location, "hall") << run->Output();
    }

    // The script played for the frames; what was said is kept, the location
    // followed.
    bool Play(const std::string& script, int frames) {
        const bool going = run->Play(script, frames, said);
        location = LastLocation(said, location);
        return going;
    }

    // One press of the hint and what it said.
    stHintSaid AskHint() {
        if (!Play(ClickAt(0, kHintX, kHintY), kHintFrames)) return stHintSaid();
        asked.insert(location);
        return ReadHint(said);
    }

    // Where the hint pointed, clicked: where its tool starts first, when it
    // has one (an item's slot, or what hands the thing over).
    bool Follow(const stHintSaid& hint) {
        std::string clicks;
        if (!hint.from.empty()) clicks = ClickAt(0, hint.fromX, hint.fromY);
        clicks += ClickAt(hint.from.empty() ? 0 : 20, hint.x, hint.y);
        return Play(clicks, kClickFrames);
    }

    bool Ended() const { return run->Output().find("Game state credits entered") != std::string::npos; }

    // The hint asked until it says something, at most 30 presses (it may be
    // recharging, or a cutscene or a puzzle's skip may take the press).
    stHintSaid AskAgain() {
        for (int press = 0; press < 30 && !HasFailure(); ++press) {
            const stHintSaid hint = AskHint();
            if (hint.kind != stHintSaid::kNone || Ended()) return hint;
            Note("hint silent");
        }
        ADD_FAILURE() << "the hint has said nothing for 30 presses:\n" << Steps() << said;
        return stHintSaid();
    }

    // The hint followed until it points at what `stop` answers true for
    // (answered, not followed) or the ending: a failure once it says that
    // nothing is left before the ending. The offer to travel is taken.
    template <typename Stop>
    stHintSaid Walk(Stop stop) {
        for (int step = 0; step < 400 && !HasFailure(); ++step) {
            const stHintSaid hint = AskAgain();
            if (Ended() || HasFailure()) break;
            if (hint.kind == stHintSaid::kNothing) {
                ADD_FAILURE() << "the hint says nothing is left in " << location
                              << " before the ending; the last steps:\n"
                              << Steps() << said;
                break;
            }
            if (stop(hint)) return hint;
            if (hint.kind == stHintSaid::kOffer) {
                // The window stands over the hint's button: its OK is taken.
                Note("offers " + hint.target);
                if (!Play(ClickAt(0, kOfferOkX, kOfferOkY), kClickFrames)) break;
                continue;
            }
            Note(hint.target + (hint.from.empty() ? "" : " from " + hint.from));
            if (!Follow(hint)) break;
        }
        return stHintSaid();
    }

    // What the steps said, newest last, for a failure's message.
    void Note(const std::string& step) {
        steps.push_back(location + ": " + step);
        if (steps.size() > 30) steps.pop_front();
    }
    std::string Steps() const {
        std::string text;
        for (const std::string& step : steps) text += step + "\n";
        return text;
    }

    std::unique_ptr<cLockStepRun> run;
    std::string said;
    std::string location;
    std::set<std::string> asked;
    std::deque<std::string> steps;
};

// The three coins, the desk's note and the lantern: asked in the study, the
// hall and the garden, the hint leads on to the box, never saying that
// nothing is left.
TEST_F(HintWalk, LeadsToTheBoxOnceTheCoinsAndTheNoteAreDone) {
    // The hint leads to the coins and the note first.
    const stHintSaid box = Walk([](const stHintSaid& hint) { return hint.target == "box"; });
    ASSERT_EQ(box.target, "box") << Steps();
    ASSERT_EQ(location, "study");
    ASSERT_TRUE(InOrder(run->Output(), {"click 0 on ok_btn"})) << "the note is read";
    // The lantern, which the hint leaves to the player, from its stand (its
    // area's middle).
    ASSERT_TRUE(Play(ClickAt(0, 518, 348), kClickFrames));
    ASSERT_TRUE(InOrder(said, {"click 0 on lamp_stand"})) << said;
    const struct {
        const char* location;
        int x, y;                // the way there from the location before (none: 0)
        stHintSaid::EKind kind;  // the hint points at the target or offers to travel there
        const char* target;
    } asks[] = {{"study", 0, 0, stHintSaid::kTarget, "box"},
                {"hall", 984, 384, stHintSaid::kTarget, "study"},
                {"garden", 704, 428, stHintSaid::kOffer, "study"}};
    for (const auto& ask : asks) {
        SCOPED_TRACE(ask.location);
        if (ask.x) {
            ASSERT_TRUE(Play(ClickAt(0, ask.x, ask.y), kClickFrames + 40));
        }
        ASSERT_EQ(location, ask.location) << said;
        const stHintSaid hint = AskAgain();
        EXPECT_EQ(hint.kind, ask.kind) << said;
        EXPECT_EQ(hint.target, ask.target) << said;
        if (ask.target == std::string("box")) {
            // The coins taken onto the pointer from their slot: still the box
            // (the hint's button puts them back first).
            ASSERT_TRUE(Play(ClickAt(0, box.fromX, box.fromY), 10));
            EXPECT_EQ(AskAgain().target, "box") << said;
        }
    }
    EXPECT_EQ(run->Quit(), 0);
    // The flags as the run ends: the lantern was taken.
    EXPECT_NE(run->Output().find("Flag lantern_taken = 1"), std::string::npos);
}

// The whole demo led by the hint: no "nothing left" before the ending, and
// every location of the way asked in.
TEST_F(HintWalk, LeadsFromANewGameToTheEnding) {
    Walk([](const stHintSaid&) { return false; });
    ASSERT_TRUE(Ended()) << "the hint did not lead to the ending; the last steps:\n" << Steps();
    for (const char* place : {"hall", "garden", "study", "tower", "cellar", "pantry", "workshop"})
        EXPECT_TRUE(asked.count(place)) << "the hint was never asked in " << place;
    EXPECT_EQ(run->Quit(), 0);
}

}  // namespace
