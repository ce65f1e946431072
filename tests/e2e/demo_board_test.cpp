// The cellar's match-three board as a player meets it: opened from the
// cellar by the interface's red disc or from the puzzle gallery, left by its
// arrow at any time, its in-game menu and hint at hand, and won.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/demo_run.h"
#include "e2e/engine_run.h"
#include "pg50/prefs_db.h"
#include "pg50/xml.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::ClickLocationObject;
using hoe_e2e::DecodeRecord;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// An object's middle, from its position and area in the file.
struct stSpot {
    int x = 0;
    int y = 0;
};

stSpot InterfaceSpot(const std::string& name) {
    PG50::TiXmlDocument gui;
    if (!gui.LoadFile(HOE_SOURCE_DIR "/demo/assets/gui/interface.xml")) return {};
    const PG50::TiXmlElement* object = gui.RootElement()->FirstChildElement("object")->FirstChildElement("object");
    while (object && (!object->Attribute("name") || name != object->Attribute("name")))
        object = object->NextSiblingElement("object");
    if (!object) return {};
    const PG50::TiXmlElement* at = object->FirstChildElement("transform")->FirstChildElement("position");
    const PG50::TiXmlElement* area = object->FirstChildElement("area");
    return {std::atoi(at->Attribute("x")) + std::atoi(area->Attribute("w")) / 2,
            std::atoi(at->Attribute("y")) + std::atoi(area->Attribute("h")) / 2};
}

// The board as a report of the run shows it: each cell's kind and chip kind
// (-1 for none), row by row, and the goal counters.
struct stBoard {
    int width = 0;
    int height = 0;
    std::vector<int> kinds;
    std::vector<int> chips;
    std::vector<int> goals;
};

// Every report of the level in the output, in order, with where it starts.
// The level may name how the report came ("cellar kept": the board found
// again as it was left).
std::vector<std::pair<size_t, stBoard>> Boards(const std::string& output, const std::string& level) {
    std::vector<std::pair<size_t, stBoard>> boards;
    const std::string head = "Match-three board " + level + " ";
    for (size_t at = output.find(head); at != std::string::npos; at = output.find(head, at + 1)) {
        stBoard board;
        if (std::sscanf(output.c_str() + at + head.size(), "%dx%d:", &board.width, &board.height) != 2) continue;
        size_t line = output.find('\n', at);
        for (int y = 0; y < board.height && line != std::string::npos; ++y) {
            const size_t next = output.find('\n', line + 1);
            const std::string row = output.substr(line + 1, next == std::string::npos ? next : next - line - 1);
            size_t pos = 0;
            for (int x = 0; x < board.width && pos < row.size(); ++x) {
                const size_t colon = row.find(':', pos);
                if (colon == std::string::npos) break;
                board.kinds.push_back(std::atoi(row.c_str() + pos));
                board.chips.push_back(row[colon + 1] == '-' ? -1 : std::atoi(row.c_str() + colon + 1));
                pos = row.find(' ', colon);
                pos = pos == std::string::npos ? row.size() : pos + 1;
            }
            line = next;
        }
        const std::string goals = "\ngoals";
        if (line != std::string::npos && output.compare(line, goals.size(), goals) == 0) {
            const size_t end = output.find('\n', line + 1);
            std::istringstream counters(output.substr(line + goals.size(), end - line - goals.size()));
            for (int counter = 0; counters >> counter;) board.goals.push_back(counter);
        }
        if (board.kinds.size() == size_t(board.width * board.height)) boards.emplace_back(at, board);
    }
    return boards;
}

// A swap the game allows (a plain cell's chip with a neighbour that takes
// chips) that makes a run of three of a goal kind, the longest first; else
// one that makes any run. False when there is none.
bool PickSwap(const stBoard& board, int& from, int& to) {
    const auto takesChips = [](int kind) { return kind == 1 || kind == 4 || kind == 5; };
    const auto runThrough = [&board](const std::vector<int>& chips, int cell) {
        const int kind = chips[size_t(cell)];
        if (kind < 0) return 0;
        int longest = 0;
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
            int length = 1;
            for (int sign : {1, -1}) {
                int x = cell % board.width + sign * dx;
                int y = cell / board.width + sign * dy;
                while (x >= 0 && y >= 0 && x < board.width && y < board.height &&
                       chips[size_t(y * board.width + x)] == kind) {
                    ++length;
                    x += sign * dx;
                    y += sign * dy;
                }
            }
            if (length >= 3) longest = std::max(longest, length);
        }
        return longest;
    };
    int best = 0;
    for (int source = 0; source < board.width * board.height; ++source) {
        if (board.kinds[size_t(source)] != 1) continue;
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
            const int x = source % board.width + dx;
            const int y = source / board.width + dy;
            if (x < 0 || y < 0 || x >= board.width || y >= board.height) continue;
            const int target = y * board.width + x;
            if (!takesChips(board.kinds[size_t(target)])) continue;
            std::vector<int> chips = board.chips;
            std::swap(chips[size_t(source)], chips[size_t(target)]);
            int score = 0;
            for (int cell : {source, target}) {
                const int length = runThrough(chips, cell);
                // The cellar's goals are chips of the first two kinds.
                score += length * (chips[size_t(cell)] <= 1 ? 10 : 1);
            }
            if (score > best) {
                best = score;
                from = source;
                to = target;
            }
        }
    }
    return best > 0;
}

constexpr int kChipKinds = 4;

// The cells in runs of three or more: the cellar's four chip kinds make
// runs.
std::vector<bool> InRuns(const stBoard& board, const std::vector<int>& chips) {
    std::vector<bool> taken(chips.size(), false);
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        for (int cell = 0; cell < int(chips.size()); ++cell) {
            const int kind = chips[size_t(cell)];
            if (kind < 0 || kind >= kChipKinds) continue;
            int length = 1;
            for (int x = cell % board.width + dx, y = cell / board.width + dy;
                 x < board.width && y < board.height && chips[size_t(y * board.width + x)] == kind; x += dx, y += dy) {
                ++length;
            }
            if (length < 3) continue;
            for (int i = 0; i < length; ++i) taken[size_t(cell + i * (dy * board.width + dx))] = true;
        }
    }
    return taken;
}

// The chips by kind that the swap's runs take (a board at rest has no run,
// so every run after the swap is the swap's); a chip on ice stays.
std::vector<int> RunsOfSwap(const stBoard& board, int from, int to) {
    std::vector<int> chips = board.chips;
    std::swap(chips[size_t(from)], chips[size_t(to)]);
    const std::vector<bool> taken = InRuns(board, chips);
    std::vector<int> counts(kChipKinds, 0);
    for (size_t cell = 0; cell < chips.size(); ++cell) {
        const int kind = board.kinds[cell];
        if (taken[cell] && kind != 2 && kind != 3) ++counts[size_t(chips[cell])];
    }
    return counts;
}

// The last of the cellar boards the run reported, which are `count`, and the
// swap PickSwap chooses on it.
testing::AssertionResult LastDealt(const stRun& run, size_t count, stBoard& board, int& from, int& to) {
    const auto deals = Boards(run.output, "cellar");
    if (deals.size() != count) {
        return testing::AssertionFailure() << deals.size() << " boards, not " << count << "\n" << run.output;
    }
    board = deals.back().second;
    if (!PickSwap(board, from, to)) return testing::AssertionFailure() << "no swap\n" << run.output;
    return testing::AssertionSuccess();
}

// A swap of two chips of plain cells, side by side, that makes no run: the
// chips trade places and go back. False when there is none.
bool PickSwapWithoutRun(const stBoard& board, int& from, int& to) {
    for (int source = 0; source < board.width * board.height; ++source) {
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
            const int x = source % board.width + dx;
            const int y = source / board.width + dy;
            if (x >= board.width || y >= board.height) continue;
            const int target = y * board.width + x;
            if (board.kinds[size_t(source)] != 1 || board.kinds[size_t(target)] != 1) continue;
            std::vector<int> chips = board.chips;
            std::swap(chips[size_t(source)], chips[size_t(target)]);
            const std::vector<bool> taken = InRuns(board, chips);
            if (std::find(taken.begin(), taken.end(), true) != taken.end()) continue;
            from = source;
            to = target;
            return true;
        }
    }
    return false;
}

// The middle of a cell: the board's field lies at its position in the file,
// cells of 64.
stSpot CellSpot(int index, int width) {
    PG50::TiXmlDocument file;
    if (!file.LoadFile(HOE_SOURCE_DIR "/demo/assets/locations/cellar_board.xml")) return {};
    const PG50::TiXmlElement* field = file.RootElement()->FirstChildElement("object")->FirstChildElement("object");
    while (field && std::string(field->Attribute("name")) != "game_field") field = field->NextSiblingElement("object");
    if (!field) return {};
    const PG50::TiXmlElement* at = field->FirstChildElement("transform")->FirstChildElement("position");
    return {std::atoi(at->Attribute("x")) + (index % width) * 64 + 32,
            std::atoi(at->Attribute("y")) + (index / width) * 64 + 32};
}

std::string ClickCell(int frame, int index, int width) {
    const stSpot cell = CellSpot(index, width);
    return cell.x > 0 ? ClickAt(frame, cell.x, cell.y) : std::string();
}

// A drag as a player makes it: pressed on the middle of one cell, the
// pointer moved half-way and on to the middle of the other, let go there.
std::string DragCell(int frame, int from, int to, int width) {
    const stSpot a = CellSpot(from, width);
    const stSpot b = CellSpot(to, width);
    if (a.x <= 0 || b.x <= 0) return std::string();
    char text[192];
    std::snprintf(text, sizeof text, "%d move %d %d; %d down %d %d; %d move %d %d; %d move %d %d; %d up %d %d;", frame,
                  a.x, a.y, frame + 1, a.x, a.y, frame + 4, (a.x + b.x) / 2, (a.y + b.y) / 2, frame + 8, b.x, b.y,
                  frame + 10, b.x, b.y);
    return text;
}

// The saved state of the first object of that name in a location's record.
const rapidjson::Value* SavedObject(const rapidjson::Value& record, const std::string& name) {
    if (!record.IsObject()) return nullptr;
    for (const auto& member : record.GetObject()) {
        if (!member.value.IsObject()) continue;
        if (name == member.name.GetString()) return &member.value;
        if (const rapidjson::Value* found = SavedObject(member.value, name)) return found;
    }
    return nullptr;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// From the cellar: the red disc opens the board; one swap, then the arrow
// leads back to the cellar, and the disc again to the same board, kept as it
// was (it is not built anew, so no new report comes before the next swap).
// The board is then played to its win, which returns to the cellar; the disc
// is offered no more, and a click where it stood opens nothing. A run's input
// is fixed before it starts, so every run replays the swaps chosen so far
// from the reports and adds one; the fixed step gives every run the same
// board.
TEST_F(EngineRun, DemoCellarBoardIsLeftByItsArrowAndIsOfferedNoMoreOnceWon) {
    const stSpot disc = InterfaceSpot("match3_btn");
    ASSERT_GT(disc.x, 0);
    constexpr int kOpen = 130;
    constexpr int kFirstSwap = 300;
    constexpr int kLeave = 450;
    constexpr int kReturn = 540;
    constexpr int kSwaps = 640;
    constexpr int kSwapFrames = 150;
    std::vector<std::pair<int, int>> swaps;
    stRun run;
    bool won = false;
    int width = 0;
    std::string data;
    for (int attempt = 0; attempt < 12 && !won; ++attempt) {
        std::string input = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(kOpen, disc.x, disc.y);
        int frame = kSwaps;
        for (size_t i = 0; i < swaps.size(); ++i) {
            int at = i == 0 ? kFirstSwap : frame;
            input += ClickCell(at, swaps[i].first, width) + ClickCell(at + 10, swaps[i].second, width);
            if (i > 0) frame += kSwapFrames;
        }
        input += ClickLocationObject("cellar_board", kLeave, "way_down") + ClickAt(kReturn, disc.x, disc.y);
        // Won by now, back in the cellar: the disc's place.
        const int last = frame + 200;
        input += ClickAt(last, disc.x, disc.y);
        auto env = OnOwnProfile("board-" + std::to_string(attempt), "cellar", last + 60);
        data = env["XDG_DATA_HOME"];
        env["PG50_INPUT"] = input;
        run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        const auto boards = Boards(run.output, "cellar");
        ASSERT_FALSE(boards.empty()) << run.output;
        width = boards.front().second.width;
        won = run.output.find("Flag cellar_board_won = 1") != std::string::npos;
        if (won) break;
        // The next swap is chosen on the board the last one left; the first
        // on the board as it was built.
        int from = -1;
        int to = -1;
        ASSERT_TRUE(PickSwap(boards.back().second, from, to)) << run.output;
        swaps.emplace_back(from, to);
    }
    ASSERT_TRUE(won) << swaps.size() << " swaps\n" << run.output;
    ASSERT_GE(swaps.size(), 2u) << "a swap before leaving and one after coming back";

    const std::string& out = run.output;
    EXPECT_TRUE(InOrder(out, {"Play screen: click 0 on match3_btn", "Game state matchthree entered",
                              "Play screen: click 0 on way_down", "Location cellar entered", "Game state hog entered",
                              "Play screen: click 0 on match3_btn", "Game state matchthree entered",
                              "Flag cellar_board_won = 1", "Game state hog entered"}))
        << out;
    // Back on the board, it is the one the arrow left: it is not built anew
    // (which reports the new board once it rests), so the next report comes
    // only after the swap chosen on the board as it was left.
    const size_t back = out.find("Game state matchthree entered", out.find("click 0 on way_down"));
    ASSERT_NE(back, std::string::npos);
    const size_t swapped = out.find("Play screen: click 0 on", back);
    ASSERT_NE(swapped, std::string::npos);
    const auto boards = Boards(out, "cellar");
    const auto after = std::find_if(boards.begin(), boards.end(), [&](const auto& b) { return b.first > back; });
    ASSERT_NE(after, boards.end()) << out;
    EXPECT_GT(after->first, swapped) << out;
    // Won: the disc is gone, and a click where it stood meets the cellar.
    const std::string afterWin = out.substr(out.find("Flag cellar_board_won = 1"));
    EXPECT_EQ(Count(afterWin, "click 0 on match3_btn"), 0u) << afterWin;
    EXPECT_EQ(Count(afterWin, "Game state matchthree entered"), 0u) << afterWin;
    EXPECT_TRUE(InOrder(afterWin, {"Game state hog entered", "Play screen: click 0 on cellar"})) << afterWin;
    // Nor does the hint lead there: the disc's stand-in in the cellar is
    // dropped from the hint, and the saved game keeps it so.
    const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
    const PG50::TPrefsDB database(true);
    const auto cellar = DecodeRecord(database, "cellar");
    ASSERT_TRUE(cellar);
    const rapidjson::Value* way = SavedObject(*cellar, "board_way");
    ASSERT_NE(way, nullptr);
    ASSERT_TRUE(way->HasMember("hint_priority"));
    EXPECT_EQ((*way)["hint_priority"].GetUint(), 0u);
}

// The board as its comment says: kept for the next visit from the cellar (the
// test above), dealt afresh when the game goes on from the main menu. Its
// menu button, the in-game menu's Main menu (the menu's window at 312, 254,
// the button 120, 230 in it), and Play, which continues on the board: a new
// board is built and reported.
TEST_F(EngineRun, DemoCellarBoardIsDealtAfreshWhenTheGameGoesOnFromTheMainMenu) {
    const stSpot disc = InterfaceSpot("match3_btn");
    ASSERT_GT(disc.x, 0);
    auto env = OnOwnProfile("menu", "cellar", 620);
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(130, disc.x, disc.y) +
                        ClickLocationObject("cellar_board", 300, "board_menu") + ClickAt(360, 512, 506) +
                        ClickAt(500, 512, 582);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Match-three board cellar 7x7:", "click 0 on ingame_main_menu_btn",
                                     "Game state main_menu entered", "Main menu: click 0 on play_btn",
                                     "Game state matchthree entered", "Match-three board cellar 7x7:"}))
        << run.output;
}

// The board dealt where the game went on (the test above) is the one kept
// for the cellar: a move on it, the arrow down to the cellar a moment after
// the swap or once the board rests, and the disc again find the board as it
// was left, with the move's runs counted once. A move still under way is
// played out as the board is left (and reported then), and that is the
// board found again; nothing is counted after.
TEST_F(EngineRun, DemoCellarBoardDealtOnGoingOnIsKeptForTheNextVisitFromTheCellar) {
    const stSpot disc = InterfaceSpot("match3_btn");
    ASSERT_GT(disc.x, 0);
    const std::string onTheBoard = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(130, disc.x, disc.y) +
                                   ClickLocationObject("cellar_board", 300, "board_menu") + ClickAt(360, 512, 506) +
                                   ClickAt(500, 512, 582);
    auto env = OnOwnProfile("dealt", "cellar", 620);
    env["PG50_INPUT"] = onTheBoard;
    const stRun dealt = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(dealt);
    // Opened from the cellar, then dealt again on going on.
    stBoard board;
    int from = -1;
    int to = -1;
    ASSERT_TRUE(LastDealt(dealt, 2, board, from, to));
    const std::vector<int> runs = RunsOfSwap(board, from, to);

    // The swap's runs cascade for some two and a half seconds.
    constexpr int kSwap = 640;
    constexpr int kBack = kSwap + 500;
    for (const bool rested : {false, true}) {
        SCOPED_TRACE(rested ? "left at rest" : "left as the move goes on");
        const int leave = kSwap + (rested ? 400 : 15);
        env = OnOwnProfile(rested ? "kept-at-rest" : "kept-mid-move", "cellar", kBack + 100);
        env["PG50_INPUT"] = onTheBoard + ClickCell(kSwap, from, board.width) + ClickCell(kSwap + 10, to, board.width) +
                            ClickLocationObject("cellar_board", leave, "way_down") + ClickAt(kBack, disc.x, disc.y);
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        const std::string& out = run.output;
        EXPECT_TRUE(InOrder(out, {"Main menu: click 0 on play_btn", "Game state matchthree entered",
                                  "Match-three board cellar 7x7:", "Play screen: click 0 on", "Play screen: click 0 on",
                                  "click 0 on way_down", "Game state hog entered", "click 0 on match3_btn",
                                  "Game state matchthree entered", "Match-three board cellar kept 7x7:"}))
            << out;
        const auto kept = Boards(out, "cellar kept");
        ASSERT_EQ(kept.size(), 1u) << out;
        const auto boards = Boards(out, "cellar");
        // The second click on a chip after Play: the swap.
        const size_t swapped = out.find("Play screen: click 0 on",
                                        out.find("Play screen: click 0 on", out.find("click 0 on play_btn")) + 1);
        const auto left = std::find_if(boards.rbegin(), boards.rend(),
                                       [&](const auto& each) { return each.first < kept.front().first; });
        ASSERT_NE(left, boards.rend());
        EXPECT_GT(left->first, swapped) << "the board as the move left it\n" << out;
        EXPECT_EQ(left->first < out.find("click 0 on way_down"), rested) << out;
        EXPECT_EQ(kept.front().second.kinds, left->second.kinds);
        EXPECT_EQ(kept.front().second.chips, left->second.chips);
        EXPECT_EQ(kept.front().second.goals, left->second.goals);
        ASSERT_GE(left->second.goals.size(), runs.size()) << out;
        for (size_t kind = 0; kind < runs.size(); ++kind) {
            EXPECT_GE(left->second.goals[kind], board.goals.at(kind) + runs[kind]) << kind << "\n" << out;
        }
        EXPECT_EQ(std::count_if(boards.begin(), boards.end(),
                                [&](const auto& each) { return each.first > kept.front().first; }),
                  0)
            << out;
    }
}

// A drag from a chip that was not chosen before, as players drag on such
// boards: pressed on one chip and let go over its neighbour. One whose swap
// makes no run trades the chips and puts them back, nothing counted; one
// that makes runs counts them. Each release is let go over another chip,
// so it clicks nothing.
TEST_F(EngineRun, DemoCellarBoardTakesADragFromAChipNotChosenBefore) {
    const stSpot disc = InterfaceSpot("match3_btn");
    ASSERT_GT(disc.x, 0);
    // The board opened from the cellar, then what the player does on it.
    const auto play = [&](const std::string& folder, int frames, const std::string& onTheBoard) {
        auto env = OnOwnProfile(folder, "cellar", frames);
        env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(130, disc.x, disc.y) +
                            onTheBoard;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        return run;
    };
    const stRun dealt = play("dealt", 300, "");
    stBoard board;
    int from = -1;
    int to = -1;
    ASSERT_TRUE(LastDealt(dealt, 1, board, from, to));
    const std::vector<int> runs = RunsOfSwap(board, from, to);
    int still = -1;
    int back = -1;
    ASSERT_TRUE(PickSwapWithoutRun(board, still, back)) << dealt.output;

    const stRun run =
        play("dragged", 700, DragCell(300, still, back, board.width) + DragCell(400, from, to, board.width));
    const std::string& out = run.output;
    ASSERT_TRUE(InOrder(out, {"Game state matchthree entered", "Match-three board cellar 7x7:",
                              "Play screen: click 0 on nothing", "Match-three board cellar 7x7:",
                              "Play screen: click 0 on nothing", "Match-three board cellar 7x7:"}))
        << out;
    const size_t entered = out.find("Game state matchthree entered");
    EXPECT_EQ(Count(out.substr(entered), "Play screen: click 0 on"), 2u) << out;
    const size_t first = out.find("Play screen: click 0 on nothing", entered);
    const size_t second = out.find("Play screen: click 0 on nothing", first + 1);
    const auto boards = Boards(out, "cellar");
    ASSERT_EQ(boards.front().second.chips, board.chips) << "the board the first run was dealt";

    const auto afterFirst = std::find_if(boards.begin(), boards.end(), [&](const auto& b) { return b.first > first; });
    ASSERT_NE(afterFirst, boards.end());
    ASSERT_LT(afterFirst->first, second) << "at rest again before the second drag\n" << out;
    EXPECT_EQ(afterFirst->second.chips, board.chips) << out;
    EXPECT_EQ(afterFirst->second.goals, board.goals) << out;

    const stBoard& last = boards.back().second;
    ASSERT_GT(boards.back().first, second);
    EXPECT_NE(last.chips, board.chips) << out;
    ASSERT_GE(last.goals.size(), runs.size()) << out;
    for (size_t kind = 0; kind < runs.size(); ++kind) {
        EXPECT_GE(last.goals[kind], board.goals.at(kind) + runs[kind]) << kind << "\n" << out;
    }
    EXPECT_GT(std::accumulate(runs.begin(), runs.end(), 0), 0);
}

// From the puzzle gallery: the cellar board's card and its Go open the board
// for the gallery's own level; its menu button opens the in-game menu over
// the board, and the arrow leads back to the gallery, not into the cellar.
TEST_F(EngineRun, DemoCellarBoardFromTheGalleryGoesBackToTheGallery) {
    const std::string data = work + "/gallery";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfileWithFlags({"cellar_board_won"});
    }
    auto env = Headless(560);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "mgcollector";
    env["PG50_TEST_MODE"] = "1";
    // The card (a 160 x 44 button at 432, 300), then the replay's Go in its
    // window under the gallery's "templates"; on the board its menu button,
    // the menu's Resume (its window at 312, 254, the button 120, 90 in it)
    // and the arrow.
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(130, 512, 322) +
                        ClickAt(180, 512, 512) + ClickLocationObject("cellar_board", 330, "board_menu") +
                        ClickAt(380, 512, 366) + ClickLocationObject("cellar_board", 430, "way_down");
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location mgcollector entered", "Game state matchthree entered",
                                     "Location cellar_board entered", "Match-three board mgcollector 7x7:",
                                     "click 0 on board_menu", "click 0 on resume_btn", "click 0 on way_down",
                                     "Location mgcollector entered", "Game state mgcollector entered"}))
        << run.output;
    EXPECT_EQ(run.output.find("Location cellar entered"), std::string::npos) << run.output;
}

}  // namespace
