// The stones puzzle: one-way links and the moves they allow, completion by
// the script's "ItemOnPlace", resetting and restacking, path animations and
// their file mask, the skip, the shuffle (every start solvable), saving, and
// damaged levels and saves.
#include "minigames/minigame_stones.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/save_archive.h"
#include "minigame_fixture.h"
#include "pg50/random.h"
#include "scene/graphics.h"
#include "scene/transform_controller.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// Place i stands at (100 * i, 10 * i) and carries an "on" and an "off"
// graphic; item i counts its "OnComplete" ("done<i>") and the move signals
// ("can", "none"). The first `items` places get an item.
std::string Board(int places, int items) {
    std::string grid = "<object name='grid'>";
    std::string pieces = "<object name='items'>";
    for (int i = 0; i < places; ++i) {
        const std::string n = std::to_string(i);
        grid += "<object name='p" + n + "'><transform><position x='" + std::to_string(100 * i) + "' y='" +
                std::to_string(10 * i) + "'/></transform><graphics name='on'/><graphics name='off'/></object>";
        if (i >= items) continue;
        pieces += "<object name='s" + n + "'><graphics name='selection' visible='0'/>"
                  "<event type='OnComplete'><action type='SetVar' expr='done" + n + " += 1'/></event>"
                  "<event type='OnMessage'><if condition='$can_move'><action type='SetVar' expr='can += 1'/></if>"
                  "<if condition='$no_moves'><action type='SetVar' expr='none += 1'/></if></event></object>";
    }
    return grid + "</object>" + pieces +
           "</object><object name='skip_btn'/><object name='glow'/>"
           "<event type='OnSliderMoves'><action type='SetVar' expr='slider += 1'/></event>";
}

std::string Link(int from, int to, const std::string& extra = "") {
    return "<link place_index='" + std::to_string(from) + "' neighbor_index='" + std::to_string(to) + "' " + extra + "/>";
}

std::string TwoWay(int a, int b) {
    return Link(a, b) + Link(b, a);
}

class Stones : public MinigameTest {
protected:
    Stones(const std::string& settings, int places, int items)
        : MinigameTest("<minigame_stones skip_time='30' " + settings + "</minigame_stones>"),
          m_places(places),
          m_items(items) {}
    void SetUp() override {
        EnterFirst({{"court", "minigame_stones", CountingRoot("court", "minigame_stones", Board(m_places, m_items))}});
        puzzle = static_cast<cMinigameStones*>(g_GameStates[GAME_STATE_MINIGAME_STONES]);
        ASSERT_EQ(app->GetCurrentState(), puzzle);
        puzzle->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr);
    }
    cObject* Obj(const std::string& name) const {
        return controller->GetCurrentLocationRoot()->FindChild(name, true);
    }
    void Call(const char* command, const std::string& target, int kind = EventKind::OnMouseClick) {
        puzzle->CallStaticCallback(command, kind, target.empty() ? nullptr : Obj(target), nullptr);
    }
    void Move(const std::string& item, const std::string& place) {
        Call("ClickOnItem", item);
        Call("ClickOnSlot", place);
    }
    // The item name on each place, "-" for none.
    std::string Layout() const {
        std::string layout;
        for (const stStonesPlace& place : puzzle->GetPlaces())
            layout += (layout.empty() ? "" : " ") + (place.current ? place.current->GetName() : std::string("-"));
        return layout;
    }
    void Settle() {
        for (int i = 0; i < 60; ++i) controller->GetCurrentLocationRoot()->Update(0.05f);
    }

    int m_places;
    int m_items;
    cMinigameStones* puzzle = nullptr;
};

// Three places, items on the first two; 0 -> 2 is linked one way only.
class StonesOneWay : public Stones {
protected:
    StonesOneWay()
        : Stones("randomize_start_positions='0' move_time='0.2'>" + Link(0, 2, "path_highlight='glow'") + Link(2, 1), 3,
                 2) {}
};

TEST_F(StonesOneWay, LinksLeadOneWayAndOnlyToAFreeNeighbour) {
    // s1 has no link out: no moves, its selection shows all the same.
    Call("ClickOnItem", "s1");
    EXPECT_EQ(Var("none"), 1);
    EXPECT_TRUE(Obj("s1")->FindGraphics("selection")->IsVisible());
    EXPECT_FALSE(Obj("p2")->IsEnabled());

    Call("ClickOnItem", "s0");
    EXPECT_EQ(Var("can"), 1);
    EXPECT_FALSE(Obj("s1")->FindGraphics("selection")->IsVisible());
    EXPECT_TRUE(Obj("p2")->IsEnabled());
    EXPECT_TRUE(Obj("p2")->GetGraphicsAt(0)->IsVisible());
    EXPECT_FALSE(Obj("p2")->GetGraphicsAt(1)->IsVisible());
    EXPECT_TRUE(Obj("glow")->IsVisible());
    // An occupied place or one that is no neighbour keeps the item where it is.
    Call("ClickOnSlot", "p1");
    EXPECT_EQ(Layout(), "s0 s1 -");
    Call("ClickOnSlot", "p2");
    EXPECT_EQ(Layout(), "- s1 s0");
    EXPECT_FALSE(Obj("glow")->IsVisible());
    EXPECT_EQ(puzzle->GetSelectedPlace(), nullptr);
    Settle();
    EXPECT_EQ(Obj("s0")->GetPosition(), PG50::TVec2(200.0f, 20.0f));
    // And not back: 2 leads only to 1, which is taken.
    Call("ClickOnItem", "s0");
    EXPECT_EQ(Var("none"), 2);
    Call("ClickOnSlot", "p0");
    EXPECT_EQ(Layout(), "- s1 s0");
}

TEST_F(StonesOneWay, ClicksDoNothingBeforeTheStartOrWhileAnItemMoves) {
    puzzle->SetStarted(false);
    Move("s0", "p2");
    EXPECT_EQ(Layout(), "s0 s1 -");
    puzzle->SetStarted(true);
    Move("s0", "p2");
    // Still on its way: it cannot be picked again yet.
    Call("ClickOnItem", "s0");
    EXPECT_EQ(puzzle->GetSelectedPlace(), nullptr);
}

TEST_F(StonesOneWay, ResetItemsWithoutStartingItemsEmptiesEveryPlace) {
    Move("s0", "p2");
    puzzle->CallBoundCallback("ResetItems", EventKind::OnMouseClick, nullptr, nullptr);
    EXPECT_EQ(Layout(), "- - -");
}

// Two places: s0 needs p0 but starts on p1; p1 needs nothing of its own.
class StonesPair : public Stones {
protected:
    StonesPair()
        : Stones("randomize_start_positions='0' current_item_as_needed='1'>" + TwoWay(0, 1) +
                     "<place place_index='1' starting_object='s0'/>",
                 2, 1) {}
};

TEST_F(StonesPair, OnlyTheScriptsItemOnPlaceCompletes) {
    EXPECT_EQ(Layout(), "- s0");
    Move("s0", "p0");
    EXPECT_EQ(Layout(), "s0 -");
    EXPECT_FALSE(puzzle->IsComplete());
    // The deal's own report changes nothing.
    Call("ItemOnPlace", "s0", EventKind::None);
    EXPECT_FALSE(puzzle->IsComplete());
    EXPECT_EQ(Var("done0"), 1);
    EXPECT_EQ(Var("slider"), 0);
    Call("ItemOnPlace", "s0", EventKind::OnTransformEnd);
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Var("slider"), 1);
    EXPECT_TRUE(controller->GetFlag("minigame_stones_complete"));
    EXPECT_EQ(Var("completes"), 1);
}

TEST_F(StonesPair, ResetItemsPutsTheStartBackAndResetMinigamePulsesTheBase) {
    Move("s0", "p0");
    Call("ResetMinigame", "skip_btn");
    EXPECT_EQ(Layout(), "- s0");
    EXPECT_EQ(Obj("s0")->GetPosition(), PG50::TVec2(100.0f, 10.0f));
    EXPECT_EQ(Var("resets"), 1);
}

TEST_F(StonesPair, TheSkipShowsTheSolution) {
    // Skipped with s0 picked: the solution shows no pick.
    Call("ClickOnItem", "s0");
    ASSERT_TRUE(Obj("p0")->IsEnabled());
    Call("PlaceItemsOnPlaces", "skip_btn");
    Call("CompleteMinigame", "skip_btn");
    EXPECT_EQ(Layout(), "s0 -");
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(puzzle->GetSelectedPlace(), nullptr);
    EXPECT_FALSE(Obj("s0")->FindGraphics("selection")->IsVisible());
    EXPECT_FALSE(Obj("p0")->IsEnabled());
    EXPECT_FALSE(Obj("p0")->GetGraphicsAt(0)->IsVisible());
    Settle();
    EXPECT_EQ(Obj("s0")->GetPosition(), PG50::TVec2(0.0f, 0.0f));
}

TEST_F(StonesPair, ASaveKeepsVisibilityAndTheNextEntryDealsAgain) {
    Move("s0", "p0");
    cSaveArchive parent;
    cSaveArchive record;
    record.SetCurrentObject(parent, parent.PutNewObject("r"));
    puzzle->SetStarted(false);
    puzzle->Save(record);
    int32_t count = 0;
    std::string name;
    EXPECT_TRUE(record.GetInt("items_num", count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(record.GetString("item_00.name", name));
    EXPECT_EQ(name, "s0");
    EXPECT_FALSE(record.GetString("item_01.name", name));

    puzzle->OnLeave();
    puzzle->Reset();
    Obj("s0")->SetVisible(false, 0.0f, false);
    puzzle->Load(record);
    EXPECT_EQ(puzzle->GetSavedVisibility().at("s0"), true);
    puzzle->OnEnter();
    EXPECT_EQ(Layout(), "- s0");
    EXPECT_TRUE(Obj("s0")->IsVisible());

    // A count far beyond the record, or below zero, reads what is there.
    for (int32_t damaged : {2000000000, -5}) {
        record.PutInt("items_num", damaged);
        puzzle->Reset();
        puzzle->Load(record);
        EXPECT_LE(puzzle->GetSavedVisibility().size(), 1u) << damaged;
    }
}

TEST(StonesPathMask, OnlyAFormatOfOneNumberIsFormatted) {
    const struct {
        const char* mask;
        const char* file;
    } cases[] = {
        {"paths_%d.xml", "paths_7.xml"},  {"p%02d.xml", "p07.xml"},   {"p%%_%i.xml", "p%_7.xml"},
        {"%s%n", "%s%n"},                 {"a%d%d.xml", "a%d%d.xml"}, {"plain.xml", "plain.xml"},
        {"p%*d.xml", "p%*d.xml"},         {"p%d%", "p%d%"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatPathMask(c.mask, 7), c.file) << c.mask;
}

// Place 0's paths are in a file; place 1 names a file that does not exist.
class StonesPaths : public Stones {
protected:
    StonesPaths()
        : Stones("randomize_start_positions='0' effects_path_mask='path_%d.xml' move_time='0.5'>" + Link(0, 2) +
                     Link(1, 0) + Link(-1, 0) + Link(0, 7) + "<place place_index='-3' z_index='1'/>",
                 3, 2) {
        dir.Write("path_0.xml", "<root><objects><object id='2'><Transform><Position><key time='0' x='5' y='5'/>"
                                "<key time='0.5' x='50' y='90'/><key time='1' x='9' y='9'/></Position></Transform>"
                                "</object></objects></root>");
    }
};

TEST_F(StonesPaths, APathFileCarriesTheMoveAndAMissingOneGoesStraight) {
    const stStonesPlace& first = puzzle->GetPlaces()[0];
    ASSERT_NE(first.paths[0], nullptr);
    // Negative and too large indices were ignored: one link each.
    EXPECT_EQ(first.neighbours[1], nullptr);
    EXPECT_EQ(puzzle->GetPlaces()[1].paths[0], nullptr);
    cTransformController* path = first.paths[0];
    Move("s0", "p2");
    EXPECT_EQ(Obj("s0")->GetController(), path);
    EXPECT_EQ(path->GetRefCount(), 2);
    // The path's ends were moved onto the two places; its middle stays.
    controller->GetCurrentLocationRoot()->Update(0.25f);
    EXPECT_EQ(Obj("s0")->GetPosition(), PG50::TVec2(50.0f, 90.0f));
    Settle();
    EXPECT_EQ(Obj("s0")->GetPosition(), PG50::TVec2(200.0f, 20.0f));
    EXPECT_EQ(path->GetRefCount(), 1);

    // Place 1 has no file: a straight move.
    Move("s1", "p0");
    EXPECT_EQ(Layout(), "s1 - s0");
    EXPECT_NE(Obj("s1")->GetController(), nullptr);
    controller->GetCurrentLocationRoot()->Update(0.25f);
    EXPECT_EQ(Obj("s1")->GetPosition(), PG50::TVec2(50.0f, 5.0f));
}

TEST_F(StonesPaths, SortItemsPutsHigherZOnTop) {
    // Without a z_index every place is 0; the element with -3 was ignored.
    Obj("items")->MoveChildToTop(Obj("s0"));
    puzzle->CallBoundCallback("SortItems", EventKind::None, nullptr, nullptr);
    // Only the first place of z 0 counts: s0 goes on top of s1.
    EXPECT_EQ(Obj("items")->GetChildren().back(), Obj("s0"));
}

// --- The shuffle ---

// Nine places in a 3 x 3 square with two-way links between neighbours.
std::string SquareLinks() {
    std::string links;
    for (int i = 0; i < 9; ++i) {
        if (i % 3 < 2) links += TwoWay(i, i + 1);
        if (i < 6) links += TwoWay(i, i + 3);
    }
    return links;
}

// Every layout reachable from the solved one ("0..7" items, '-' free).
// With two-way links a move can be undone, so the set is also every layout
// that can reach the solution.
std::set<std::string> SolvableLayouts(const std::vector<std::vector<int>>& links, const std::string& solved) {
    std::set<std::string> seen{solved};
    std::deque<std::string> open{solved};
    while (!open.empty()) {
        const std::string layout = open.front();
        open.pop_front();
        for (size_t from = 0; from < links.size(); ++from) {
            if (layout[from] == '-') continue;
            for (int to : links[from]) {
                if (layout[size_t(to)] != '-') continue;
                std::string next = layout;
                std::swap(next[from], next[size_t(to)]);
                if (seen.insert(next).second) open.push_back(next);
            }
        }
    }
    return seen;
}

class StonesShuffle : public Stones {
protected:
    StonesShuffle(int items) : Stones(">" + SquareLinks(), 9, items) {}
    std::vector<std::vector<int>> Links() const {
        std::vector<std::vector<int>> links(9);
        for (size_t i = 0; i < 9; ++i) {
            for (const stStonesPlace* n : puzzle->GetPlaces()[i].neighbours)
                if (n) links[i].push_back(int(n - puzzle->GetPlaces().data()));
        }
        return links;
    }
    std::string Digits() const {
        std::string layout;
        for (const stStonesPlace& place : puzzle->GetPlaces())
            layout += place.current ? place.current->GetName().substr(1) : std::string("-");
        return layout;
    }
    // Deals again with the seed, from the items in their first order (the
    // restacking of each entry reorders them), after loading the record when
    // one is given.
    std::string DealWith(uint32_t seed, cSaveArchive* record = nullptr) {
        puzzle->OnLeave();
        puzzle->Reset();
        if (record) puzzle->Load(*record);
        for (int i = 0; i < 9; ++i) {
            if (cObject* item = Obj("s" + std::to_string(i))) Obj("items")->MoveChildToTop(item);
        }
        PG50::TRandom::Seed(seed);
        puzzle->OnEnter();
        return Digits();
    }
};

class StonesShuffleSix : public StonesShuffle {
protected:
    StonesShuffleSix() : StonesShuffle(6) {}
};

TEST_F(StonesShuffleSix, EveryStartIsSolvableAndTheSeedsGiveManyStarts) {
    const std::set<std::string> solvable = SolvableLayouts(Links(), "012345---");
    std::set<std::string> starts;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const std::string start = DealWith(seed);
        starts.insert(start);
        EXPECT_TRUE(solvable.count(start)) << seed << " " << start;
    }
    EXPECT_GT(starts.size(), 20u);
}

TEST_F(StonesShuffleSix, AFinishedBoardIsDealtFinishedAtOnce) {
    cSaveArchive parent;
    cSaveArchive record;
    record.SetCurrentObject(parent, parent.PutNewObject("r"));
    record.PutBool("complete", true);
    std::vector<int> reports;
    for (int i = 0; i < 6; ++i) reports.push_back(Var(("done" + std::to_string(i)).c_str()));
    for (uint32_t seed = 1; seed <= 5; ++seed) EXPECT_EQ(DealWith(seed, &record), "012345---") << seed;
    // On its place at once, each reports it there on every deal.
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(Obj("s" + n)->GetPosition(), Obj("p" + n)->GetPosition()) << i;
        EXPECT_EQ(Var(("done" + n).c_str()), reports[size_t(i)] + 5) << i;
    }
}

// One item that needs its dealt place, and one free place beside it.
class StonesShuffleAway : public Stones {
protected:
    StonesShuffleAway() : Stones(">" + TwoWay(0, 1), 2, 1) {}
};

TEST_F(StonesShuffleAway, NoItemIsShuffledOntoAPlaceThatNeedsIt) {
    // It leaves its place, and the way back is closed to it, however many
    // cycles follow.
    EXPECT_EQ(Layout(), "- s0");
    EXPECT_EQ(puzzle->GetPlaces()[1].starting, Obj("s0"));
    EXPECT_EQ(Var("done0"), 0);
}

class StonesShuffleOneFree : public StonesShuffle {
protected:
    StonesShuffleOneFree() : StonesShuffle(8) {}
};

TEST_F(StonesShuffleOneFree, OneFreePlaceDrawsNoRandomNumber) {
    const std::string first = DealWith(1);
    EXPECT_NE(first, "01234567-");
    // Half of the layouts cannot be solved with one free place; the shuffle's
    // moves keep to the other half.
    EXPECT_TRUE(SolvableLayouts(Links(), "01234567-").count(first)) << first;
    for (uint32_t seed = 2; seed <= 200; ++seed) ASSERT_EQ(DealWith(seed), first) << seed;
}

}  // namespace
}  // namespace hoe_test
