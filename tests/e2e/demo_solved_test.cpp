// What a playtester found once the demo's puzzles and first steps were done:
// a solved puzzle takes no more moves, on the spot and when the player comes
// back, and a skipped one shows its answer laid out as a solved one does; the
// hint's ring lets a click through to what it rings; and a new player who
// names a profile and quits before playing gets the tutorial at the next
// start.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <SDL.h>
#include <SDL_image.h>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "e2e/demo_run.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::DragChain;
using hoe_e2e::EngineRun;
using hoe_e2e::FifteenCell;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::Ringed;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// Clicks from a frame on, `gap` frames apart.
std::string ClicksFrom(int frame, const std::vector<std::pair<int, int>>& places, int gap = 30) {
    std::string input;
    for (const auto& [x, y] : places) {
        input += ClickAt(frame, x, y);
        frame += gap;
    }
    return input;
}

// The cupboard's arrows: a row's left and right, a column's top and bottom.
std::pair<int, int> RowLeft(int row) {
    return {280, 252 + 128 * row};
}
std::pair<int, int> RowRight(int row) {
    return {744, 252 + 128 * row};
}
std::pair<int, int> ColUp(int col) {
    return {380 + 128 * col, 152};
}
std::pair<int, int> ColDown(int col) {
    return {380 + 128 * col, 616};
}

// A picture the solved board shows with its corner at (left, top); only the
// part from (x, y), w by h, of it when w is given (a background).
struct stShown {
    std::string picture;
    int left, top;
    int x = 0, y = 0, w = 0, h = 0;
};

// A picture's pixels as 0xAARRGGBB, row by row; none when it does not load.
struct stPixels {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h ? argb[size_t(y) * size_t(w) + size_t(x)] : 0u;
    }
};

stPixels ReadPixels(const std::string& path) {
    stPixels pixels;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (argb) {
        pixels.w = argb->w;
        pixels.h = argb->h;
        for (int y = 0; y < argb->h; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
            pixels.argb.insert(pixels.argb.end(), row, row + argb->w);
        }
    }
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    return pixels;
}

// Whether the shot shows each picture where it is listed: a grid of the
// picture's opaque pixels is compared, so a piece out of place or covered
// fails.
testing::AssertionResult ShowsAll(const std::string& shot, const std::vector<stShown>& look) {
    const stPixels seen = ReadPixels(shot);
    for (const stShown& shown : look) {
        const stPixels own = ReadPixels(HOE_SOURCE_DIR "/demo/assets/graphics/" + shown.picture);
        const int w = shown.w ? shown.w : own.w, h = shown.w ? shown.h : own.h;
        int compared = 0;
        for (int i = 1; i < 5; ++i) {
            for (int j = 1; j < 5; ++j) {
                const int x = shown.x + w * i / 5, y = shown.y + h * j / 5;
                const uint32_t want = own.At(x, y);
                if (want >> 24 != 0xFFu) continue;
                ++compared;
                const uint32_t got = seen.At(shown.left + x, shown.top + y);
                if (hoe_e2e::ChannelDifference(got, want) > 6)
                    return testing::AssertionFailure() << shown.picture << " not shown at (" << shown.left + x << ", "
                                                       << shown.top + y << "): " << std::hex << got << ", not " << want;
            }
        }
        if (compared == 0) return testing::AssertionFailure() << shown.picture << " has no opaque pixel there";
    }
    return testing::AssertionSuccess();
}

struct stSolved {
    const char* label;
    const char* location;
    const char* record;  // the puzzle's saved record
    // The clicks that solve it from frame 120 on; the frame by which it is
    // solved and settled.
    std::function<std::string()> solve;
    int solved;
    const char* leadsTo;  // the location its completion leads to, if any
    // Clicks from the frame on that would move something on its board.
    std::function<std::string(int)> change;
    // What the board shows solved: its pieces where they belong.
    std::vector<stShown> look;
    // Moves from frame 120 on that leave it half done, settled by frame 300.
    std::function<std::string()> half;
    // One that leads away: its answer, once settled, shows before the fade.
    bool answerBeforeLeaving = false;
};

void PrintTo(const stSolved& solved, std::ostream* out) {
    *out << solved.label;
}

// The moons' cells: four to a row from (262, 250), 130 apart.
std::vector<stShown> MoonsHome() {
    std::vector<stShown> look;
    for (int k = 0; k < 8; ++k)
        look.push_back({"sprites/moon_" + std::to_string(k) + ".png", 262 + 130 * (k % 4), 250 + 130 * (k / 4)});
    return look;
}

// The fifteen's pieces on their own cells: the whole picture.
std::vector<stShown> FifteenWhole() {
    std::vector<stShown> look;
    for (int k = 0; k < 8; ++k)
        look.push_back({"sprites/fifteen_" + std::to_string(k) + ".png", 280 + 154 * (k % 3), 140 + 156 * (k / 3)});
    return look;
}

const stSolved kSolved[] = {
    {"chess", "chess", "minigame_minichess",
     [] { return ClicksFrom(120, {{662, 218}, {462, 318}, {462, 418}, {562, 418}, {562, 318}, {662, 418}}); }, 320,
     nullptr,
     // The knight taken and put down where the bishop attacks it.
     [](int frame) { return ClicksFrom(frame, {{562, 418}, {562, 518}}); },
     {{"sprites/chess_rook.png", 312, 168}, {"sprites/chess_rook.png", 412, 268},
      {"sprites/chess_knight.png", 512, 368}, {"sprites/chess_bishop.png", 612, 368}},
     // The second rook moved beside the first.
     [] { return ClicksFrom(120, {{662, 218}, {462, 318}}); }},
    {"fifteen", "fifteen", "minigame_fifteen",
     [] {
         std::string clicks;
         int frame = 120;
         for (int cell : {7, 6, 3, 0, 1, 4, 5, 8}) {
             clicks += ClicksFrom(frame, {FifteenCell(cell)});
             frame += 40;
         }
         return clicks;
     },
     480, nullptr,
     // The pieces beside the free corner slid into it.
     [](int frame) { return ClicksFrom(frame, {FifteenCell(7), FifteenCell(4), FifteenCell(5)}, 40); },
     FifteenWhole(), [] { return ClicksFrom(120, {FifteenCell(7), FifteenCell(6), FifteenCell(3)}, 40); }},
    {"moons", "moons", "minigame_moons",
     [] {
         std::string clicks;
         int frame = 120;
         for (int circle : {1, 1, 1, 0, 0, 0, 2, 2, 2}) {
             clicks += ClickAt(frame, 377 + 130 * circle, 365);
             frame += 30;
         }
         return clicks;
     },
     420, nullptr, [](int frame) { return ClicksFrom(frame, {{507, 365}, {377, 365}}); }, MoonsHome(),
     // The middle circle turned three times.
     [] { return ClicksFrom(120, {{507, 365}, {507, 365}, {507, 365}}); }},
    {"chains", "chains", "minigame_rounds_chain",
     [] {
         int frame = 120;
         std::string drags = DragChain(frame, {1, 6, 7, 8});
         return drags + DragChain(frame, {10, 5, 4});
     },
     420, nullptr,
     // Red's head pulled on into the free area beside it.
     [](int frame) { return DragChain(frame, {8, 9}); },
     {{"sprites/chain_red.png", 212, 380}, {"sprites/chain_red.png", 332, 380}, {"sprites/chain_red.png", 452, 380},
      {"sprites/chain_blue.png", 572, 240}, {"sprites/chain_blue.png", 692, 240}},
     // Red pulled down onto its rings; blue left where it lies.
     [] {
         int frame = 120;
         return DragChain(frame, {1, 6, 7, 8});
     }},
    {"cupboard", "cupboard", "minigame_tiles_shift",
     [] {
         return ClicksFrom(120, {RowLeft(1), RowLeft(1), ColUp(0), ColDown(1), RowRight(1), ColDown(2)});
     },
     340, nullptr, [](int frame) { return ClicksFrom(frame, {RowLeft(1), ColUp(2)}); },
     {{"puzzles/tile_0.png", 320, 192}, {"puzzles/tile_1.png", 448, 320}, {"puzzles/tile_2.png", 576, 448}},
     [] { return ClicksFrom(120, {RowLeft(1), RowLeft(1), ColUp(0)}); }},
    {"mirror", "dusty_mirror", "minigame_erasing",
     [] {
         int frame = 130;
         return ClickAt(120, 160, 500) + hoe_e2e::RubTheMirror(frame);
     },
     330, nullptr,
     // The sponge's corner clicked and the dust's place rubbed.
     [](int frame) {
         int from = frame + 10;
         return ClickAt(frame, 160, 500) + hoe_e2e::RubTheMirror(from);
     },
     // The glass as the background shows it, without dust.
     {{"backgrounds/dusty_mirror.png", 0, 0, 384, 192, 256, 256}},
     // The sponge taken and rubbed along the top of the dust, kept in hand.
     [] {
         std::string rub = ClickAt(120, 160, 500);
         for (int k = 0; k < 16; ++k)
             rub += std::to_string(130 + k) + " move " + std::to_string(388 + 16 * k) + " 208;";
         return rub;
     }},
    {"court", "court", "minigame_stones",
     [] {
         std::string clicks;
         int frame = 120;
         for (int place = 1; place <= 6; ++place, frame += 30) {
             clicks += ClickAt(frame, 152 + 120 * place, 360) + ClickAt(frame + 10, 152 + 120 * (place - 1), 360);
         }
         return clicks;
     },
     400, "hall",
     // A stone taken from its place and put on the free one.
     [](int frame) { return ClicksFrom(frame, {{152, 360}, {872, 360}}, 20); },
     // A stone on each place but the last.
     {{"puzzles/stone.png", 116, 324}, {"puzzles/stone.png", 236, 324}, {"puzzles/stone.png", 356, 324},
      {"puzzles/stone.png", 476, 324}, {"puzzles/stone.png", 596, 324}, {"puzzles/stone.png", 716, 324}},
     // The first stone brought home.
     [] { return ClickAt(120, 272, 360) + ClickAt(130, 152, 360); }, true},
    {"levers", "lever_box", "custom_mg_state", [] { return ClicksFrom(120, {{354, 368}, {504, 368}, {654, 368}}, 15); },
     260, "garden", [](int frame) { return ClicksFrom(frame, {{354, 368}, {504, 368}, {654, 368}}, 15); },
     {{"puzzles/lever_down.png", 330, 320}, {"puzzles/lever_down.png", 480, 320}, {"puzzles/lever_down.png", 630, 320}},
     // The first lever pulled.
     [] { return ClickAt(120, 354, 368); }},
    {"crest", "crest", "minigame_coat_of_arms",
     // Blue from a onto b, green onto c, red onto a.
     [] { return ClicksFrom(120, {{248, 356}, {508, 356}, {768, 356}, {248, 356}}, 20); }, 260, "study",
     [](int frame) { return ClicksFrom(frame, {{248, 356}, {508, 356}}, 20); },
     {{"puzzles/shield_red.png", 212, 312}, {"puzzles/shield_blue.png", 472, 312},
      {"puzzles/shield_green.png", 732, 312}},
     // Blue onto b, and green, handed over, onto a.
     [] { return ClicksFrom(120, {{248, 356}, {508, 356}, {248, 356}}, 20); }, true},
};

// A saved record as text, its skip timer left out (it runs with the
// process's time, not with the board).
std::string Board(const rapidjson::Value& value) {
    rapidjson::Document copy;
    copy.CopyFrom(value, copy.GetAllocator());
    const auto drop = [](rapidjson::Value& object, const auto& self) -> void {
        if (!object.IsObject()) return;
        for (auto member = object.MemberBegin(); member != object.MemberEnd();) {
            if (std::string(member->name.GetString()).find("skip") != std::string::npos) {
                member = object.EraseMember(member);
            } else {
                self(member->value, self);
                ++member;
            }
        }
    };
    drop(copy, drop);
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    copy.Accept(writer);
    return text.GetString();
}

// A demo profile with the study's box open, on the custom difficulty whose
// skip recharges in a second.
void MakeQuickSkipProfile() {
    MakeDemoProfileWithFlags({"box_opened", "custom_mode"});
    cProfileStore store;
    store.Load();
    cSaveArchive settings;
    settings.PutBool("custom_mode_skip_on", true);
    settings.PutFloat("custom_mode_skip_recharge_time", 1.0f);
    EXPECT_TRUE(store.WriteArchive("game_controller", &settings));
    store.Save();
}

class SolvedPuzzles : public EngineRun, public testing::WithParamInterface<stSolved> {
protected:
    // A run from a test start in the puzzle on the folder's saved game (made
    // with the study's box open when it is new; with the custom difficulty's
    // skip recharging in a second when `quickSkip`).
    stRun Play(const std::string& folder, int frames, const std::string& clicks, bool quickSkip = false) {
        const std::string data = work + "/" + folder;
        if (!std::filesystem::exists(data)) {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            if (quickSkip) {
                MakeQuickSkipProfile();
            } else {
                MakeDemoProfileWithFlags({"box_opened"});
            }
        }
        auto env = Headless(frames);
        env["XDG_DATA_HOME"] = data;
        env["PG50_START_LOCATION"] = GetParam().location;
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + clicks + std::to_string(frames - 20) + " move 1000 300;";
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    }
    // The puzzle's saved board; "complete" or "unsolved" first.
    std::string Saved(const std::string& folder) const {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", (work + "/" + folder).c_str());
        const PG50::TPrefsDB database(true);
        const std::string name = GetParam().record;
        auto record = hoe_e2e::DecodeRecord(database, name);
        if (!record) return "no record";
        const rapidjson::Value& board = (*record)[name.c_str()];
        // The lever box's puzzle is kept inside the host's record.
        const rapidjson::Value& own =
            board.HasMember("minigame_levers") && board["minigame_levers"].IsObject() ? board["minigame_levers"] : board;
        return (hoe_e2e::RecordInt(own, "complete") == 1 ? "complete " : "unsolved ") + Board(board);
    }
    // The name its completion reports.
    std::string State() const {
        return GetParam().record == std::string("custom_mg_state") ? "minigame_levers" : GetParam().record;
    }
    // What the output says as it completes: that, and where it leads.
    std::vector<std::string> Completed() const {
        std::vector<std::string> said = {"Minigame " + State() + " complete"};
        if (GetParam().leadsTo) said.push_back(std::string("Location ") + GetParam().leadsTo + " entered");
        return said;
    }
};

TEST_P(SolvedPuzzles, TakeNoMoreMovesThenAndOnTheNextEntry) {
    const stSolved& puzzle = GetParam();
    const int frames = puzzle.solved + 200;

    // Solved, and left alone.
    stRun run = Play("solved", frames, puzzle.solve());
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, Completed())) << run.output;
    const std::string solved = Saved("solved");
    ASSERT_EQ(solved.rfind("complete ", 0), 0u) << solved;
    if (!puzzle.leadsTo) {
        EXPECT_TRUE(ShowsAll(shot, puzzle.look)) << "solved";
    }

    // Solved, and its pieces clicked at once.
    if (!puzzle.leadsTo) {
        run = Play("at_once", frames, puzzle.solve() + puzzle.change(puzzle.solved));
        ExpectClean(run);
        EXPECT_EQ(Saved("at_once"), solved) << "clicked when solved";
        EXPECT_TRUE(ShowsAll(shot, puzzle.look)) << "clicked when solved";
    }

    // Entered again and clicked.
    run = Play("solved", 360, puzzle.change(120));
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {std::string("Location ") + puzzle.location + " entered"})) << run.output;
    EXPECT_EQ(run.output.find("Minigame " + State() + " complete"), std::string::npos) << run.output;
    EXPECT_EQ(Saved("solved"), solved) << "clicked on a later entry";
    EXPECT_TRUE(ShowsAll(shot, puzzle.look)) << "clicked on a later entry";
}

// Half done, then skipped once the skip has recharged: the board shows its
// answer, then (the court and the crest before they lead away) and when the
// player comes back.
TEST_P(SolvedPuzzles, ShowTheirAnswerWhenSkippedHalfDoneThenAndOnTheNextEntry) {
    const stSolved& puzzle = GetParam();
    stRun run = Play("skipped", 500, puzzle.half() + ClickAt(300, 984, 728), true);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, Completed())) << run.output;
    EXPECT_EQ(hoe_test::CountOf(run.output, "Minigame " + State() + " complete"), 1u) << run.output;
    ASSERT_EQ(Saved("skipped").rfind("complete ", 0), 0u) << Saved("skipped");
    if (!puzzle.leadsTo) {
        EXPECT_TRUE(ShowsAll(shot, puzzle.look)) << "skipped";
    } else if (puzzle.answerBeforeLeaving) {
        // Its answer slides into place (by frame 322) before it leads away.
        run = Play("skipped_then", 330, puzzle.half() + ClickAt(300, 984, 728), true);
        ExpectClean(run);
        EXPECT_TRUE(InOrder(run.output, {"Minigame " + State() + " complete"})) << run.output;
        EXPECT_TRUE(ShowsAll(shot, puzzle.look)) << "skipped, as it leads away";
    }

    run = Play("skipped", 200, "");
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {std::string("Location ") + puzzle.location + " entered"})) << run.output;
    EXPECT_TRUE(ShowsAll(shot, puzzle.look)) << "entered again";
}

// Half done and skipped, then clicked every few frames while it leaves: the
// court, the crest and the lever box lead on by themselves (the first two
// after half a second that shows the answer), the others once their way back
// is clicked. Nothing takes a click until the next location is entered: not
// the board, not the way back, which would cut the leave short, and not the
// next location, which is not shown yet.
TEST_P(SolvedPuzzles, TakeNoClickWhileTheyLeave) {
    const stSolved& puzzle = GetParam();
    const std::string next = puzzle.leadsTo ? puzzle.leadsTo : puzzle.location == std::string("dusty_mirror") ? "garden"
                             : puzzle.location == std::string("cupboard")                                  ? "study"
                                                                                                            : "tower";
    // The leave begins with the skip, or with the way back (top left); it
    // fades out in half a second. The clicks stop before the next location
    // shows.
    std::string clicks = puzzle.half() + ClickAt(300, 984, 728);
    const int from = puzzle.leadsTo ? 302 : 322;
    if (!puzzle.leadsTo) clicks += ClickAt(320, 40, 40);
    const int leave = puzzle.answerBeforeLeaving ? 62 : 31;
    for (int frame = from + 3; frame + 2 < from + leave - 3; frame += 4) {
        clicks += frame % 8 < 4 ? ClickAt(frame, 40, 40) : ClickAt(frame, 512, 384);
    }
    stRun run = Play("leave", from + leave + 40, clicks, true);
    ExpectClean(run);
    const size_t complete = run.output.find("Minigame " + State() + " complete");
    ASSERT_NE(complete, std::string::npos) << run.output;
    const std::string after = run.output.substr(complete);
    EXPECT_TRUE(InOrder(after, {"Location " + next + " entered"})) << run.output;
    EXPECT_EQ(hoe_test::CountOf(run.output, "Location " + next + " entered"), 1u) << run.output;
    // The skip's own click is reported after the completion, and the way
    // back's; nothing else.
    const std::string wayBack = "Play screen: click 0 on " + next;
    if (!puzzle.leadsTo) {
        EXPECT_EQ(hoe_test::CountOf(after, wayBack), 1u) << run.output;
    }
    EXPECT_EQ(hoe_test::CountOf(after, "Play screen: click"),
              hoe_test::CountOf(after, "Play screen: click 0 on minigame_skip") + (puzzle.leadsTo ? 0u : 1u))
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(Demo, SolvedPuzzles, testing::ValuesIn(kSolved),
                         [](const testing::TestParamInfo<stSolved>& info) { return std::string(info.param.label); });

// The lever box entered from the garden, a lever pulled and the rest skipped:
// the skip ends the host's minigame as the last lever and the way back do, so
// the play screen takes over with the skip, not once the garden is in, and
// the box is kept as the plain location it is listed as.
TEST_F(EngineRun, DemoSkippedLeverBoxEndsItsMinigameAsSolvingDoes) {
    const std::string data = work + "/levers";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeQuickSkipProfile();
    }
    auto env = Headless(420);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "garden";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + hoe_e2e::ClickLocationObject("garden", 100, "lever_box") + ";" +
                        ClickAt(200, 354, 368) + ClickAt(300, 984, 728);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location lever_box entered", "Game state minigame_levers entered",
                                     "Minigame minigame_levers complete", "Game state play entered",
                                     "Location garden entered"}))
        << run.output;
    const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
    const PG50::TPrefsDB database(true);
    const auto box = hoe_e2e::DecodeRecord(database, "lever_box");
    ASSERT_TRUE(box);
    EXPECT_EQ(hoe_e2e::RecordInt((*box)["lever_box"], "game_state"), 0);
}

// A demo profile with the flags set, the location's objects saved with the
// hint priorities given and the puzzles' records saved complete.
void MakeProfile(const std::vector<std::string>& flags,
                 const std::vector<std::pair<std::string, std::string>>& unhinted,
                 const std::vector<std::string>& solved) {
    hoe_e2e::MakeDemoProfileWithFlags(flags);
    cProfileStore store;
    store.Load();
    for (const auto& [location, object] : unhinted) {
        cSaveArchive priority;
        priority.PutUInt("hint_priority", 0);
        cSaveArchive root;
        root.PutObject(object, priority.GetRootObject());
        cSaveArchive record;
        record.PutBool("stored", true);
        record.PutObject(location, root.GetRootObject());
        ASSERT_TRUE(store.WriteArchive(location, &record));
    }
    for (const std::string& state : solved) {
        cSaveArchive record;
        record.PutBool("started", false);
        record.PutBool("complete", true);
        ASSERT_TRUE(store.WriteArchive(state, &record));
    }
    store.Save();
}

struct stRinged {
    const char* label;
    const char* location;
    std::vector<std::string> flags;
    std::vector<std::pair<std::string, std::string>> unhinted;
    std::vector<std::string> solved;
    int x, y;            // what the ring lies on, clicked
    const char* object;  // the object the click reaches
    const char* then;    // what it does ("" for nothing to see)
};

void PrintTo(const stRinged& ringed, std::ostream* out) {
    *out << ringed.label;
}

const stRinged kRinged[] = {
    {"hall_key", "hall", {}, {}, {}, 890, 657, "key", ""},
    {"study_cupboard", "study", {"box_opened"}, {}, {}, 645, 504, "cupboard", "Location cupboard entered"},
    {"chess_way_back", "chess", {"box_opened"}, {{"chess", "unsolved"}}, {"minigame_minichess"}, 40, 40, "tower",
     "Location tower entered"},
};

class RingedThings : public EngineRun, public testing::WithParamInterface<stRinged> {};

// The hint asked for, its ring settled on the thing (some 0.8 s after the
// click), and the thing clicked inside the ring: the click reaches it.
TEST_P(RingedThings, TakeTheClickInsideTheRing) {
    const stRinged& ringed = GetParam();
    // Each run on a profile of its own: the first one's hint is saved spent.
    const auto play = [&](const std::string& folder, int frames, const std::string& clicks) {
        const std::string data = work + "/" + folder;
        {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeProfile(ringed.flags, ringed.unhinted, ringed.solved);
        }
        auto env = Headless(frames);
        env["XDG_DATA_HOME"] = data;
        env["PG50_START_LOCATION"] = ringed.location;
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(90, 984, 728) + clicks;
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    };
    stRun run = play("ring", 150, "140 move 1000 300;");
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"click 0 on hint"})) << run.output;
    ASSERT_TRUE(Ringed(shot, ringed.x, ringed.y + 34));

    run = play("click", 240, ClickAt(150, ringed.x, ringed.y));
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"click 0 on hint", std::string("Play screen: click 0 on ") + ringed.object,
                                     ringed.then}))
        << run.output;
    EXPECT_EQ(run.output.find("click 0 on target"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Demo, RingedThings, testing::ValuesIn(kRinged),
                         [](const testing::TestParamInfo<stRinged>& info) { return std::string(info.param.label); });

// A first start left at the new-player prompt leaves an empty profile file.
// The next start names the player (Enter) and quits from the menu; the one
// after plays, and the hall's tutorial points at the key.
TEST_F(EngineRun, DemoNewPlayerWhoQuitsBeforePlayingGetsTheTutorialNextTime) {
    auto env = Headless(120);
    env["XDG_DATA_HOME"] = work + "/data";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + "100 close;";
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);

    env["PG50_FRAME_LIMIT"] = "260";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + "120 text Ada; 130 keydown return;" + ClickAt(200, 930, 722);
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Main menu: Enter on the new-player dialog", "Main menu: click 0 on quit_btn"}))
        << run.output;

    env["PG50_FRAME_LIMIT"] = "300";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(180, 512, 582);
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Main menu: click 0 on play_btn", "Location hall entered",
                                     "Flag tutorial_enabled = 1", "Flag tutorial_key_shown = 1"}))
        << run.output;
}

}  // namespace

namespace {

// A fifteen finished without its pieces laid out (automatic play completes it
// as the skip does) shows the whole picture when the player comes back.
TEST_F(EngineRun, DemoFifteenFinishedBySkipShowsTheWholePicture) {
    MakeDemoProfileWithFlags({"box_opened"});
    auto env = Headless(200);
    env["PG50_START_LOCATION"] = "fifteen";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_AUTOPLAY"] = "1";
    env["PG50_INPUT"] = ClickAt(24, 500, 400);
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location fifteen entered", "Minigame minigame_fifteen complete"}))
        << run.output;

    env = Headless(120);
    env["PG50_START_LOCATION"] = "fifteen";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + "110 move 1000 300;";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    for (int piece = 0; piece < 8; ++piece) {
        const std::string picture = "sprites/fifteen_" + std::to_string(piece) + ".png";
        const int left = 280 + 154 * (piece % 3), top = 140 + 156 * (piece / 3);
        for (const auto& [x, y] : {std::pair{40, 40}, std::pair{110, 110}})
            EXPECT_TRUE(hoe_e2e::ShowsPicture(shot, picture, x, y, left, top)) << piece;
    }
}

}  // namespace
