// The coat-of-arms puzzle: taking, putting and swapping with the hand,
// inventory items on the pointer, the checks on entry and drop (off for
// "minigame_springs"), the skip, the hint, leaving and saving while an item
// is held, the controller letting go of a held item, and random play that
// never lists an item twice.
#include "minigames/minigame_coat_of_arms.h"

#include <random>
#include <string>
#include <vector>

#include "aids/hint.h"
#include "core/save_archive.h"
#include "engine/aids/items_fixture.h"
#include "game/game_state_table.h"
#include "minigames/custom_mg_state.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// Places pa, pb, pc at (100, 0), (200, 0), (300, 0); the items are named
// like inventory items. Places count "fail_<place>" and "drop_<place>";
// items "ok_<item>"; the items' parent counts "take" and "swap".
std::string Room() {
    std::string xml = "<object name='skip_btn'/><object name='board'>"
                      "<event type='OnMessage'><if condition='$take'><action type='SetVar' expr='take += 1'/></if>"
                      "<if condition='$swap'><action type='SetVar' expr='swap += 1'/></if></event>";
    int x = 100;
    for (const char* place : {"pa", "pb", "pc"}) {
        const std::string p = place;
        xml += "<object name='" + p + "'><transform><position x='" + std::to_string(x) +
               "' y='0'/></transform><event type='OnFail'><action type='SetVar' expr='fail_" + p +
               " += 1'/></event><event type='OnDrop'><action type='SetVar' expr='drop_" + p + " += 1'/></event></object>";
        x += 100;
    }
    for (const char* item : {"coin", "oil", "wand", "hammer"}) {
        const std::string i = item;
        xml += "<object name='" + i + "'" + (i == "wand" ? " visible='false'" : "") +
               "><event type='OnSuccess'><action type='SetVar' expr='ok_" + i + " += 1'/></event></object>";
    }
    return xml + "</object>";
}

std::string Couple(const char* place, const char* right, const char* current) {
    return std::string("<couple place='") + place + "' item='" + right + "' current='" + current + "'/>";
}

// pa holds oil (wants coin), pb holds coin (wants oil), pc is empty (wants wand).
const std::string kCouples = Couple("pa", "coin", "oil") + Couple("pb", "oil", "coin") + Couple("pc", "wand", "");

class CoatOfArms : public ItemsTest {
protected:
    void SetUp() override {
        Configure(Room(), "<minigame_coat_of_arms skip_time='30'>" + kCouples +
                              "</minigame_coat_of_arms><minigame_springs>" + kCouples + "</minigame_springs>");
        coat = static_cast<cMinigameCoatOfArms*>(g_GameStates[GAME_STATE_MINIGAME_COAT_OF_ARMS]);
        app->SetPendingState(GAME_STATE_MINIGAME_COAT_OF_ARMS);
        app->ApplyPendingState();
        ASSERT_EQ(app->GetCurrentState(), coat);
        coat->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr);
    }
    void Click(const char* place) {
        coat->CallBoundCallback("ClickOnArea", EventKind::OnMouseClick, Find(place), nullptr);
    }
    // "place:item" per couple, "-" for none.
    std::string Board() const {
        std::string board;
        for (const stCoatOfArmsCouple& couple : coat->GetCouples())
            board += (board.empty() ? "" : " ") + (couple.current ? couple.current->GetName() : std::string("-"));
        return board;
    }
    std::string Hand() const {
        return controller->GetCursorObject() ? controller->GetCursorObject()->GetName() : std::string("-");
    }
    int32_t Units(const char* item) { return Bar().GetItemCount(Item(item)); }
    // Saves, resets and loads the puzzle, and enters it again.
    void SaveAndReload() {
        cSaveArchive parent;
        cSaveArchive record;
        record.SetCurrentObject(parent, parent.PutNewObject("r"));
        coat->Save(record);
        coat->Reset();
        coat->Load(record);
        coat->OnLeave();
        coat->OnEnter();
    }

    cMinigameCoatOfArms* coat = nullptr;
};

TEST_F(CoatOfArms, TakePutAndSwapWithTheHand) {
    EXPECT_EQ(Find("oil")->GetPosition(), PG50::TVec2(100.0f, 0.0f));
    // An empty place and an empty hand: only the place's "OnFail".
    Click("pc");
    EXPECT_EQ(Count("fail_pc"), 1);
    EXPECT_EQ(Board(), "oil coin -");

    Click("pa");
    EXPECT_EQ(Hand(), "oil");
    EXPECT_EQ(Count("take"), 1);
    EXPECT_EQ(Board(), "oil coin -");
    // Back onto its own place: nothing to swap, "$swap" all the same.
    Click("pa");
    EXPECT_EQ(Hand(), "-");
    EXPECT_EQ(Count("swap"), 1);
    EXPECT_EQ(Board(), "oil coin -");

    Click("pa");
    Click("pb");
    EXPECT_EQ(Hand(), "coin");
    EXPECT_EQ(Board(), "- oil -");
    EXPECT_TRUE(controller->IsKeepItemOnCursor());
    Click("pa");
    EXPECT_EQ(Board(), "coin oil -");
    EXPECT_FALSE(coat->IsComplete());
    EXPECT_EQ(Find("pa")->GetCursor(), "hand");
    EXPECT_EQ(Find("pc")->GetCursor(), "gears");
}

TEST_F(CoatOfArms, AnInventorySwapUsesOneUnitAndAnEmptyPlaceNone) {
    Bar().AddItem("wand", 2, false);
    controller->SelectItem(Item("wand"), false);
    Click("pc");
    EXPECT_EQ(Board(), "oil coin wand");
    EXPECT_TRUE(Find("wand")->IsVisible());
    EXPECT_EQ(Units("wand"), 2);

    // The same board object again, onto a taken place: it leaves pc.
    controller->SelectItem(nullptr, false);
    controller->SelectItem(Item("wand"), false);
    Click("pa");
    EXPECT_EQ(Units("wand"), 1);
    EXPECT_EQ(Hand(), "oil");
    EXPECT_EQ(Board(), "wand coin -");
    controller->SelectItem(nullptr, false);
    Click("pb");
    Click("pa");
    Click("pc");
    EXPECT_EQ(Board(), "coin oil wand");
    EXPECT_TRUE(coat->IsComplete());
}

// pa holds oil, pb coin, pc the hammer, saved in play.
void LoadFullBoard(cMinigameCoatOfArms* coat) {
    cSaveArchive record;
    ASSERT_TRUE(record.ParseText("r", R"({"r":{"started":true,"PLACES_CNT":3,"item_00.place":"pa",)"
                                      R"("item_00.item":"oil","item_01.place":"pb","item_01.item":"coin",)"
                                      R"("item_02.place":"pc","item_02.item":"hammer"}})"));
    coat->OnLeave();
    coat->Reset();
    coat->Load(record);
    coat->OnEnter();
}

TEST_F(CoatOfArms, AnItemSwappedOutOnAFullBoardGoesToTheInventoryOnLeave) {
    LoadFullBoard(coat);
    Bar().AddItem("wand", 1, false);
    controller->SelectItem(Item("wand"), false);
    Click("pc");
    EXPECT_EQ(Hand(), "hammer");
    EXPECT_EQ(Board(), "oil coin wand");
    controller->SelectItem(nullptr, false);
    coat->OnLeave();
    EXPECT_EQ(Hand(), "-");
    EXPECT_FALSE(Find("hammer")->IsVisible());
    EXPECT_EQ(Units("hammer"), 1);
}

TEST_F(CoatOfArms, LeavingWhileHoldingFillsTheFirstFreePlaceAndTheOriginEmpties) {
    Click("pa");
    coat->OnLeave();
    EXPECT_EQ(Hand(), "-");
    EXPECT_EQ(Board(), "- coin oil");
    EXPECT_EQ(Count("drop_pc"), 1);
    // A save names each item once.
    coat->OnEnter();
    Click("pb");
    SaveAndReload();
    EXPECT_EQ(Board(), "coin - oil");
}

// The ways the controller lets go of what the pointer holds on its own: a
// click on nothing (the puzzle's items drop on a click), a right click (which
// puts back whatever the pointer carries), and the let-go of a location move,
// a save or a reset.
enum class LetGo { ClickOnNothing, RightClick, MoveOrSave };

class CoatOfArmsLetGo : public CoatOfArms, public testing::WithParamInterface<LetGo> {
protected:
    void LetGoOfTheHand() {
        if (GetParam() == LetGo::ClickOnNothing) {
            // A swap's own click would have used up the keep flag it raised.
            controller->SetKeepItemOnCursor(false);
            FrameTest::ClickAt(900, 700);
        } else if (GetParam() == LetGo::RightClick) {
            MoveTo(900, 700);
            Frame();
            PressSecondary();
            Frame();
            ReleaseSecondary();
            Frames(2);
        } else {
            controller->SetCursorObject(nullptr, 0.0f, false, nullptr, true, true, nullptr);
        }
        Frames(10);
    }
};

// Let go of, an item is put down where a leave puts it, never back onto a
// place that holds another: one swapped out goes to the free place (here it
// solves the board, which is then complete), one taken back onto its own
// place, one swapped out for an inventory item on a full board into the
// inventory.
TEST_P(CoatOfArmsLetGo, PutsTheItemDownOnTheBoard) {
    Click("pa");
    LetGoOfTheHand();
    EXPECT_EQ(Hand(), "-");
    EXPECT_EQ(Board(), "oil coin -");
    EXPECT_EQ(Find("oil")->GetPosition(), PG50::TVec2(100.0f, 0.0f));
    EXPECT_EQ(Count("drop_pc"), 0);

    Bar().AddItem("wand", 2, false);
    controller->SelectItem(Item("wand"), false);
    Click("pc");
    controller->SelectItem(nullptr, false);
    Click("pa");
    Click("pb");
    ASSERT_EQ(Hand(), "coin");
    ASSERT_EQ(Board(), "- oil wand");
    LetGoOfTheHand();
    EXPECT_EQ(Hand(), "-");
    EXPECT_EQ(Board(), "coin oil wand");
    EXPECT_EQ(Find("coin")->GetPosition(), PG50::TVec2(100.0f, 0.0f));
    EXPECT_EQ(Count("drop_pa"), 1);
    EXPECT_TRUE(coat->IsComplete());
    SaveAndReload();
    EXPECT_EQ(Board(), "coin oil wand");

    LoadFullBoard(coat);
    controller->SelectItem(Item("wand"), false);
    Click("pc");
    controller->SelectItem(nullptr, false);
    ASSERT_EQ(Hand(), "hammer");
    LetGoOfTheHand();
    EXPECT_EQ(Hand(), "-");
    EXPECT_EQ(Board(), "oil coin wand");
    EXPECT_FALSE(Find("hammer")->IsVisible());
    EXPECT_EQ(Units("hammer"), 1);
}

INSTANTIATE_TEST_SUITE_P(CoatOfArms, CoatOfArmsLetGo,
                         testing::Values(LetGo::ClickOnNothing, LetGo::RightClick, LetGo::MoveOrSave),
                         [](const testing::TestParamInfo<LetGo>& info) {
                             switch (info.param) {
                                 case LetGo::ClickOnNothing: return std::string("ClickOnNothing");
                                 case LetGo::RightClick: return std::string("RightClick");
                                 case LetGo::MoveOrSave: break;
                             }
                             return std::string("MoveOrSave");
                         });

TEST_F(CoatOfArms, TheSkipSetsTheRightItemsWithinAThirdOfASecond) {
    Click("pa");
    coat->CallStaticCallback("CompleteMinigame", EventKind::OnMouseClick, Find("skip_btn"), nullptr);
    EXPECT_TRUE(coat->IsComplete());
    EXPECT_EQ(Hand(), "-");
    EXPECT_EQ(Board(), "coin oil wand");
    EXPECT_TRUE(Find("wand")->IsVisible());
    for (int i = 0; i < 4; ++i) controller->GetCurrentLocationRoot()->Update(0.1f);
    EXPECT_EQ(Find("coin")->GetPosition(), PG50::TVec2(100.0f, 0.0f));
    EXPECT_EQ(Find("wand")->GetPosition(), PG50::TVec2(300.0f, 0.0f));
    EXPECT_EQ(Count("ok_coin") + Count("ok_oil") + Count("ok_wand"), 3);
}

TEST_F(CoatOfArms, TheHintAimsTheFirstWrongItemAtItsPlace) {
    controller->GetHint().SetHintTime(0.0f);
    ASSERT_TRUE(controller->GetHint().IsReady());
    coat->CallStaticCallback("ShowHint", EventKind::OnMouseClick, nullptr, nullptr);
    EXPECT_EQ(controller->GetHint().GetTarget(), Find("oil"));
}

TEST_F(CoatOfArms, TheEntryCheckCompletesASolvedBoardExceptForSprings) {
    for (const char* name : {"minigame_coat_of_arms", "minigame_springs"}) {
        SCOPED_TRACE(name);
        const bool springs = std::string(name) == "minigame_springs";
        cMinigameCoatOfArms* puzzle = coat;
        if (springs) {
            auto* host = static_cast<cCustomMGState*>(g_GameStates[GAME_STATE_CUSTOM_MG]);
            app->SetPendingState(GAME_STATE_CUSTOM_MG);
            app->ApplyPendingState();
            host->SelectMinigame(name, "minigame_coat_of_arms", true);
            puzzle = static_cast<cMinigameCoatOfArms*>(host->GetSelected());
            puzzle->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr);
        }
        // A solved board saved in play.
        cSaveArchive record;
        ASSERT_TRUE(record.ParseText("r", R"({"r":{"started":true,"PLACES_CNT":3,"item_00.place":"pa",)"
                                          R"("item_00.item":"coin","item_01.place":"pb","item_01.item":"oil",)"
                                          R"("item_02.place":"pc","item_02.item":"wand"}})"));
        puzzle->OnLeave();
        puzzle->Reset();
        puzzle->Load(record);
        puzzle->OnEnter();
        EXPECT_EQ(puzzle->IsComplete(), !springs);
        if (!springs) continue;
        puzzle->CallBoundCallback("OnDrop", EventKind::OnDrop, Find("coin"), nullptr);
        EXPECT_FALSE(puzzle->IsComplete());
        puzzle->CallBoundCallback("ClickOnArea", EventKind::OnMouseClick, Find("skip_btn"), nullptr);
        EXPECT_TRUE(puzzle->IsComplete());
    }
}

// Edited records: one that leaves an item the level deals on no place (left
// out, on an unknown place, its place or itself named twice, an unknown item
// in its stead, hidden but not in the inventory) is dealt afresh with one
// debug line; one whose dealt item is hidden and held in the inventory
// (swapped out into it) or that only names what is not on the board is
// taken, and what it does not place stays where it is.
TEST_F(CoatOfArms, DamagedRecordsAreDealtAfreshWithEveryItemInReach) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> entries;  // place, item
        bool oilHidden;
        bool oilHeld;  // in the inventory
        const char* board;
        const char* said;  // the debug line's words, or null
    } cases[] = {
        {"an item left out", {{"pa", "coin"}}, false, false, "oil coin -", "leaves oil on no place"},
        {"an unknown place", {{"pa", "coin"}, {"nowhere", "oil"}}, false, false, "oil coin -",
         "leaves oil on no place"},
        {"an item on two places", {{"pa", "coin"}, {"pb", "coin"}}, false, false, "oil coin -",
         "leaves oil on no place"},
        {"a place named twice", {{"pb", "coin"}, {"pb", "oil"}}, false, false, "oil coin -",
         "leaves oil on no place"},
        {"an unknown item", {{"pa", "ghost"}, {"pb", "coin"}}, false, false, "oil coin -", "leaves oil on no place"},
        {"a dealt item in the inventory", {{"pa", "wand"}, {"pb", "coin"}}, true, true, "wand coin -", nullptr},
        {"a hidden dealt item the inventory lacks", {{"pa", "wand"}, {"pb", "coin"}}, true, false, "oil coin -",
         "leaves oil on no place nor in the inventory"},
        {"an unknown place for an item not dealt", {{"pa", "oil"}, {"pb", "coin"}, {"nowhere", "hammer"}}, false,
         false, "oil coin -", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Played first, so the scene's items stand elsewhere than dealt.
        Find("oil")->SetVisible(true, 0.0f, false);
        Find("wand")->SetVisible(false, 0.0f, false);
        coat->OnLeave();
        coat->Reset();
        coat->OnEnter();
        coat->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr);
        Click("pa");
        Click("pb");
        Click("pa");
        EXPECT_EQ(Board(), "coin oil -");
        controller->GetCurrentLocationRoot()->Update(1.0f);
        if (c.oilHidden) Find("oil")->SetVisible(false, 0.0f, false);
        if (c.oilHeld) Bar().AddItem("oil", 1, false);

        std::string json = R"({"r":{"started":true,"PLACES_CNT":)" + std::to_string(c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const std::string key = "item_0" + std::to_string(i);
            json += ",\"" + key + ".place\":\"" + c.entries[i].first + "\",\"" + key + ".item\":\"" +
                    c.entries[i].second + "\"";
        }
        cSaveArchive record;
        ASSERT_TRUE(record.ParseText("r", json + "}}"));
        coat->OnLeave();
        coat->Reset();
        coat->Load(record);
        PG50::pfDebugCaptureBegin();
        coat->OnEnter();
        const std::string said = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();

        EXPECT_EQ(Board(), c.board);
        if (c.said) {
            const std::string line = std::string("minigame_coat_of_arms: the saved board ") + c.said + "; it is dealt afresh\n";
            EXPECT_NE(said.find(line), std::string::npos) << said;
            EXPECT_EQ(said.find("the saved board"), said.rfind("the saved board")) << "one line: " << said;
        } else {
            EXPECT_EQ(said.find("afresh"), std::string::npos) << said;
        }
        for (const stCoatOfArmsCouple& couple : coat->GetCouples()) {
            if (!couple.current) continue;
            EXPECT_TRUE(couple.current->IsVisible()) << couple.current->GetName();
            EXPECT_EQ(couple.current->GetPosition(), couple.place->GetPosition()) << couple.current->GetName();
        }
        EXPECT_EQ(Find("oil")->IsVisible(), !c.oilHeld);
        // Every placed item takes its click.
        if (const cObject* first = coat->GetCouples()[0].current) {
            Click("pa");
            EXPECT_EQ(Hand(), first->GetName());
            Click("pa");
            EXPECT_EQ(Board(), c.board);
        }
        if (c.oilHeld) Bar().RemoveItem("oil");
    }
}

TEST_F(CoatOfArms, RandomPlayNeverListsAnItemTwiceAndEverySaveLoadsTheSameBoard) {
    Bar().AddItem("wand", 1, false);
    std::mt19937 random(20261213);
    const char* places[] = {"pa", "pb", "pc", "skip_btn"};
    const char* items[] = {"coin", "oil", "wand"};
    for (int step = 0; step < 300; ++step) {
        const unsigned roll = random() % 10;
        if (roll < 7) {
            Click(places[random() % 4]);
        } else if (roll < 9) {
            coat->CallBoundCallback("OnDrop", EventKind::OnDrop, Find(items[random() % 3]), nullptr);
        } else {
            SaveAndReload();
            EXPECT_EQ(Hand(), "-");
        }
        controller->GetCurrentLocationRoot()->Update(0.2f);
        std::vector<const cObject*> seen;
        for (const stCoatOfArmsCouple& couple : coat->GetCouples()) {
            if (!couple.current) continue;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), couple.current), 0) << step << " " << Board();
            seen.push_back(couple.current);
        }
        if (roll == 9) {
            const std::string before = Board();
            SaveAndReload();
            EXPECT_EQ(Board(), before) << step;
        }
    }
}

}  // namespace
}  // namespace hoe_test
