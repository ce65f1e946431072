// The match-three screen's settings, levels and board construction: form
// pixels, level attributes and their bad values, the cells with their ice,
// dirt and frame pieces, the refusals, dirt swept before a build or a visit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/location_record.h"
#include "hog/match_three_level.h"
#include "match_three_fixture.h"
#include "pg50/debug.h"
#include "pg50/random.h"
#include "pg50/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "support/png_writer.h"

namespace hoe_test {
namespace {

// Packs three channels, each 0 to 255, into an opaque 0xAARRGGBB pixel. Nothing is masked, so a
// larger value would spill into the channel above it.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The table sits on both sides of each threshold. Red decides first: 241 and up gives 1, 81 to 240
// gives 3, and 1 to 80 gives 2, even beside full blue. With no red, blue of 200 and up gives 4,
// 100 to 199 gives 5, and 99 falls to 0. Green by itself gives 0, and the last case shows that
// alpha plays no part, since 0x00FF0000 is still kind 1.
TEST(MatchThreeForm, PixelsGiveCellKinds) {
    struct Case {
        uint32_t pixel;
        int kind;
    } cases[] = {
        {Rgb(255, 0, 0), 1},   {Rgb(255, 90, 250), 1}, {Rgb(241, 0, 0), 1}, {Rgb(240, 0, 0), 3},
        {Rgb(200, 0, 0), 3},   {Rgb(81, 0, 0), 3},     {Rgb(80, 0, 0), 2},  {Rgb(50, 0, 0), 2},
        {Rgb(1, 0, 255), 2},   {Rgb(0, 0, 255), 4},    {Rgb(0, 0, 200), 4}, {Rgb(0, 0, 199), 5},
        {Rgb(0, 0, 150), 5},   {Rgb(0, 0, 100), 5},    {Rgb(0, 0, 99), 0},  {Rgb(0, 255, 0), 0},
        {0x00FF0000, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyFormPixel(c.pixel), c.kind) << std::hex << c.pixel;
}

TEST_F(MatchThreeTest, LevelsKeepTheirDefaultsAndDropBadValues) {
    WriteForm("form.png", {"135", "420"});
    // One pixel past the 64 limit, and one row high, so that the width alone is what gets the form
    // refused.
    std::vector<uint32_t> wide(65, FormPixel('1'));
    WritePng("wide.png", 65, 1, wide);
    // The capture has to open before Start, because the levels are read inside it and their
    // messages would otherwise be lost.
    PG50::pfDebugCaptureBegin();
    Start({.levels = R"(
        <scene name='plain'/>
        <scene name='formed' form='form.png' type='2' cell_size='48' help_time='3' targets='7' persentage='0.5'
               from_location='$auto' level_loc='board' available_chips='0,7,2' available_items='-1,0,1'
               goal_chips_number='5,-1,3,9,9'/>
        <scene name='formed' type='3'/>
        <scene name='upper' from_location='$Auto' persentage='0'/>
        <scene name='spaced' from_location='$auto ' persentage='-2'/>
        <scene name='nan' persentage='nan'/>
        <scene name='wide' form='wide.png'/>
        <scene name='missing' form='nowhere.png'/>
        <scene/><scene name=''/>)"});
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();

    // A level with a name and nothing else shows every default at once, including the width of 8
    // that stands without a form.
    const cMatchThreeLevel* plain = screen->FindLevel("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->type, 0) << "no type: never won";
    EXPECT_EQ(plain->cellSize, 64.0f);
    EXPECT_EQ(plain->helpTime, 7.0f);
    EXPECT_EQ(plain->targets, 1000);
    EXPECT_EQ(plain->persentage, 1.0f);
    EXPECT_EQ(plain->width, 8);
    EXPECT_FALSE(plain->HasKinds());

    const cMatchThreeLevel* formed = screen->FindLevel("formed");
    ASSERT_NE(formed, nullptr);
    EXPECT_EQ(formed->type, 2) << "the first of two levels of one name stays";
    EXPECT_EQ(formed->cellSize, 48.0f);
    EXPECT_EQ(formed->helpTime, 3.0f);
    EXPECT_EQ(formed->targets, 7);
    EXPECT_EQ(formed->persentage, 0.5f);
    EXPECT_TRUE(formed->isAuto);
    EXPECT_EQ(formed->levelLocation, "board");
    EXPECT_EQ(formed->width, 3);
    EXPECT_EQ(formed->height, 2);
    // The two rows "135" and "420" lie one after the other, row by row from the top.
    EXPECT_EQ(formed->kinds, (std::vector<int>{1, 3, 5, 4, 2, 0}));
    // A 4 counts one layer of dirt and a 5 counts two, so the one of each in this form make 3.
    EXPECT_EQ(formed->dirtTotal, 3);
    // The fixture supplies four chip elements and one item element. Chip 7 and items -1 and 1 fall
    // outside those ranges and are dropped from the lists, with no gap left behind.
    EXPECT_EQ(formed->availableChips, (std::vector<int>{0, 2}));
    EXPECT_EQ(formed->availableItems, (std::vector<int>{0}));
    // Unlike the lists above, a bad goal becomes 0 instead of being dropped, because its position
    // names the chip kind: "5,-1,3,9,9" keeps 3 at index 2. The fifth number has no chip kind to
    // belong to and is cut off.
    EXPECT_EQ(formed->goals, (std::vector<int>{5, 0, 3, 9})) << "one goal per chip kind, each in its place";

    for (const char* name : {"upper", "spaced", "nan"}) {
        const cMatchThreeLevel* level = screen->FindLevel(name);
        ASSERT_NE(level, nullptr) << name;
        EXPECT_FALSE(level->isAuto) << name << ": only \"$auto\" exactly";
        EXPECT_EQ(level->persentage, 1.0f) << name;
    }
    EXPECT_FALSE(screen->FindLevel("wide")->HasKinds()) << "larger than 64 x 64";
    EXPECT_EQ(screen->FindLevel("wide")->width, 8);
    EXPECT_FALSE(screen->FindLevel("missing")->HasKinds());
    // Ten scenes are given. The second "formed" and the two without a usable name are dropped,
    // while "wide" and "missing" stay as levels without cell kinds.
    EXPECT_EQ(screen->GetLevels().size(), 7u);
    EXPECT_NE(debug.find("larger than 64x64"), std::string::npos) << debug;
    EXPECT_NE(debug.find("nowhere.png cannot be read"), std::string::npos) << debug;
    EXPECT_NE(debug.find("a level without a name is skipped"), std::string::npos) << debug;
    EXPECT_NE(debug.find("persentage 0 is not above 0"), std::string::npos) << debug;

    // The lookup goes by level name. "board" appears here just as a level_loc, so it is not a
    // level.
    EXPECT_TRUE(cMatchThreeState::HasLevel("formed"));
    EXPECT_FALSE(cMatchThreeState::HasLevel("board"));
}

TEST_F(MatchThreeTest, SettingsReadTimesSwitchesAndTheFramePieceLists) {
    Start({.settings = "chip_fall_time='0.5' chip_swap_time='0.25' random_hint='true' keep_dirt_on_top='1'",
           .extra = "<cell><center/><left/><left/><top_left_inv/><bottom/></cell>"});
    EXPECT_EQ(screen->GetChipFallTime(), 0.5f);
    EXPECT_EQ(screen->GetChipSwapTime(), 0.25f);
    EXPECT_TRUE(screen->IsRandomHint());
    EXPECT_TRUE(screen->IsDirtKeptOnTop());
    EXPECT_EQ(screen->ChipElementCount(), 4);
    EXPECT_EQ(screen->ItemElementCount(), 1);
    // One size per frame piece list, in the order of kFramePieceNames. The 2 belongs to the
    // repeated left piece, and a piece the settings leave out has an empty list. The array must
    // have at least kFramePieceCount entries, as the loop indexes it by that count.
    const size_t expected[] = {1, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    for (int list = 0; list < cMatchThreeState::kFramePieceCount; ++list) {
        EXPECT_EQ(screen->GetFramePieces(list).size(), expected[list]) << cMatchThreeState::kFramePieceNames[list];
    }

    // Loaded again, nothing doubles.
    screen->LoadSettings();
    EXPECT_EQ(screen->ChipElementCount(), 4);
    EXPECT_EQ(screen->GetFramePieces(cMatchThreeState::kPieceLeft).size(), 2u);
}

TEST_F(MatchThreeTest, BuildMakesCellsIceDirtAndAFillWithoutRuns) {
    // Seeded before the board is built, so that its random draws repeat from run to run.
    PG50::TRandom::Seed(4);
    // The form has voids in two opposite corners, two-layer and one-layer ice (3 and 2) in the
    // second row, and one-layer and two-layer dirt (4 and 5) in the third.
    Start({.levels = Level({"0111", "1321", "1451", "1110"})});
    Build();
    ASSERT_EQ(screen->GetCurrentLevel(), screen->FindLevel("board"));
    EXPECT_EQ(Kinds(), "0111/1321/1451/1110");

    // Cells and ice share one indexing, y * width + x, and a void keeps its slot as null. On this
    // board of width 4, index 5 is cell 1x1 and index 6 is cell 2x1.
    const std::vector<cObject*>& cells = screen->GetCells();
    ASSERT_EQ(cells.size(), 16u);
    EXPECT_EQ(cells[0], nullptr);
    EXPECT_EQ(cells[15], nullptr);
    cObject* cell = Cell(2, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetName(), "cell_2x1");
    // Column 2 and row 1 times the default cell size of 64.
    EXPECT_EQ(cell->GetPosition(), PG50::TVec2(128.0f, 64.0f));
    EXPECT_FALSE(cell->IsEnabled());
    EXPECT_FALSE(cell->IsSavingEnabled());
    EXPECT_EQ(cell->GetParent()->GetName(), "game_field");

    const std::vector<cObject*>& ice = screen->GetIceObjects();
    ASSERT_NE(ice[5], nullptr);
    ASSERT_NE(ice[6], nullptr);
    EXPECT_EQ(ice[5]->GetName(), "frost_1x1");
    EXPECT_EQ(ice[5]->GetParent()->GetName(), "frozen_tiles");
    EXPECT_TRUE(ice[5]->FindGraphics("frozen")->IsVisible()) << "two layers";
    EXPECT_FALSE(ice[5]->FindGraphics("melted")->IsVisible());
    EXPECT_FALSE(ice[6]->FindGraphics("frozen")->IsVisible()) << "one layer";
    EXPECT_TRUE(ice[6]->FindGraphics("melted")->IsVisible());
    // Index 4 is a plain cell at the start of the second row, so its ice slot stays null.
    EXPECT_EQ(ice[4], nullptr);

    cObject* dirt = Cell(1, 2)->FindChild("dirt_container", false);
    ASSERT_NE(dirt, nullptr);
    EXPECT_TRUE(dirt->FindGraphics("dirt")->IsVisible());
    EXPECT_FALSE(dirt->FindGraphics("dirt_x_2")->IsVisible());
    EXPECT_TRUE(Cell(2, 2)->FindChild("dirt_container", false)->FindGraphics("dirt_x_2")->IsVisible());
    EXPECT_EQ(Cell(2, 2)->GetChildren().front()->GetName(), "dirt_container") << "under the chip";
    // One layer at 1x2 and two at 2x2.
    EXPECT_EQ(screen->GetCurrentLevel()->dirtRemaining, 3);

    // Every cell has a chip, ice and dirt cells too, and no run lies ready.
    EXPECT_EQ(Chips().find('.'), std::string::npos) << Chips();
    EXPECT_FALSE(screen->GetGrid().HasRun()) << Chips();
    // Five counters: one for each of the four chip kinds and one for the single item kind. Filling
    // the board must not count towards them.
    EXPECT_EQ(screen->GetGoalCounters(), (std::vector<int>{0, 0, 0, 0, 0}));

    // The blocker covers the board (its area is 32 x 16) and lets the board
    // be played.
    cObject* blocker = controller->GetCurrentLocationRoot()->FindChild("game_field_blocker", false);
    // The board measures 4 * 64 = 256 each way, so the scale is 256 / 32 = 8 across and 256 / 16 =
    // 16 down.
    EXPECT_EQ(blocker->GetScale(), PG50::TVec2(8.0f, 16.0f));
    EXPECT_FALSE(blocker->IsEnabled());
}

TEST_F(MatchThreeTest, BuildingAgainFromAnotherPlaceMakesANewBoard) {
    PG50::TRandom::Seed(4);
    Start({.levels = Level({"111", "111", "111"}),
           .extra = "<cell><center name='center' source='center.png'/></cell>"});
    WritePng("center.png", 64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFF));
    Build();
    cObject* field = Cell(0, 0)->GetParent();
    // One centre piece for each of the nine cells, held by the field object itself and not by the
    // cells. Destroying the cells alone would therefore leave these behind, which is what the
    // count after the second build checks.
    EXPECT_EQ(field->GetGraphics().size(), 9u);
    // With the entered mark cleared, the next Build counts as an arrival from another place and
    // replaces the board.
    screen->SetEntered(false);
    Build();
    EXPECT_NE(Cell(0, 0), nullptr);
    EXPECT_EQ(field->GetChildren().size(), 9u);
    EXPECT_EQ(field->GetGraphics().size(), 9u) << "the centre pieces of the old board are gone";

    // A blocker with nothing to measure keeps its scale.
    cObject* blocker = controller->GetCurrentLocationRoot()->FindChild("game_field_blocker", false);
    // An empty area would put zero under the division that gives the scale. The usual scale for
    // this board with a 32 x 16 area would be 6 by 12, so finding 3 by 3 afterwards shows that
    // none was worked out.
    blocker->SetArea(PG50::TRect(), false);
    blocker->SetScale({3.0f, 3.0f});
    screen->SetEntered(false);
    Build();
    EXPECT_EQ(blocker->GetScale(), PG50::TVec2(3.0f, 3.0f));
}

TEST_F(MatchThreeTest, ABoardWhoseLocationWasLoadedAgainIsBuiltAnew) {
    PG50::TRandom::Seed(2);
    Start({.levels = Level({"111", "111", "111"})});
    Build();
    cLocationRecord* record = controller->FindLocation("board");
    DestroyObject(record->root);
    // The record must not keep pointing at the destroyed root, and the load that follows has to
    // put a new one in its place.
    record->root = nullptr;
    controller->LoadLocationById("board");
    ASSERT_NE(record->root, nullptr);
    // Entered before, from the same place: but the board built then is gone.
    Build();
    ASSERT_NE(Cell(1, 1), nullptr);
    // The cells must hang under the field of the newly loaded root, not under anything remembered
    // from the first build.
    EXPECT_EQ(Cell(1, 1)->GetParent(), record->root->FindChild("game_field", true));
    EXPECT_EQ(Chips().find('.'), std::string::npos) << Chips();
}

TEST_F(MatchThreeTest, BoardsThatCannotBeBuiltLeaveNoLevelCurrent) {
    WriteForm("board.png", {"111", "111", "111"});
    Start({.levels = R"(
        <scene name='board' form='board.png' level_loc='board'/>
        <scene name='formless' level_loc='board'/>
        <scene name='fieldless' form='board.png' level_loc='empty'/>)"});
    // This location has the ice layer but no "game_field", which singles out the missing field as
    // the reason for the refusal.
    dir.Write("empty.xml", "<root><object name='empty'><object name='frozen_tiles'/></object></root>");
    dir.Write("locations.xml", "<root><location id='board' source='board.xml' game_state='matchthree'/>"
                               "<location id='empty' source='empty.xml' game_state='matchthree'/></root>");
    // Start has already loaded its own list, so the rewritten one must be loaded again before
    // "empty" can be found.
    controller->LoadLocationList("locations.xml", false);
    // A good build comes first, so the null after "formless" shows that a refusal clears the level
    // that was current, not merely that none was ever set.
    Build();
    ASSERT_NE(screen->GetCurrentLevel(), nullptr);

    PG50::pfDebugCaptureBegin();
    // Three different reasons: a level without a form, a level whose location lacks the field, and
    // a name that matches no level at all.
    for (const char* name : {"formless", "fieldless", "nothing"}) {
        screen->BuildBoard(name);
        EXPECT_EQ(screen->GetCurrentLevel(), nullptr) << name;
    }
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("level formless cannot be built: it has no cell kinds"), std::string::npos) << debug;
    EXPECT_NE(debug.find("level fieldless cannot be built: its location \"empty\" has no \"game_field\""),
              std::string::npos)
        << debug;
    EXPECT_NE(debug.find("no level for the location nothing"), std::string::npos) << debug;
    EXPECT_EQ(controller->GetMoveTarget(), nullptr) << "no move towards a board that is refused";
    // Nothing plays without a level.
    Frame();
    EXPECT_EQ(screen->GetCurrentLevel(), nullptr);
}

TEST_F(MatchThreeTest, ABoardNeedsChipsToDraw) {
    PG50::pfDebugCaptureBegin();
    // Without chips the fixture writes neither chip nor item elements, so the level itself is
    // valid and the fill is what cannot be done.
    Start({.levels = Level({"111"}), .chips = false});
    Build();
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(screen->GetCurrentLevel(), nullptr);
    EXPECT_NE(debug.find("there is no \"chip\" element"), std::string::npos) << debug;
}

TEST_F(MatchThreeTest, ALevelIsFoundByItsLocation) {
    WriteForm("cellar.png", {"111", "111", "111"});
    // The level's name differs from the id of the location the board stands in, so it can be
    // reached here just through level_loc.
    Start({.levels = "<scene name='cellar' form='cellar.png' level_loc='board' from_location='cellar'/>"});
    Build();
    ASSERT_NE(screen->GetCurrentLevel(), nullptr);
    EXPECT_EQ(screen->GetCurrentLevel()->name, "cellar");
    EXPECT_EQ(screen->GetCells().size(), 9u);
}

// Entering the location a board is played from decodes the board's pictures
// ahead (chips, items, cell pieces, ice and dirt), and the board's start
// takes every one of them rather than decoding it in its frame.
TEST_F(MatchThreeTest, ABoardsPicturesAreDecodedAheadWhenTheLocationItIsPlayedFromIsEntered) {
    // Pictures left over from earlier tests would upset the counts below, so the cache is emptied
    // first.
    PG50::TTexture::ForgetIdlePictures();
    for (const char* name : {"face.png", "center.png", "side.png", "frozen.png", "dirt.png"})
        WritePng(name, 4, 4, std::vector<uint32_t>(16, 0xFF336699u));
    // The form holds one ice cell and one dirt cell, so that the board needs the ice and dirt
    // pictures too.
    WriteForm("porch.png", {"1111", "1311", "1141", "1111"});
    dir.Write("porch.xml", "<root><object name='porch'/></root>");
    dir.Write("yard.xml", "<root><object name='yard'><object name='game_field'/><object name='frozen_tiles'/>"
                          "</object></root>");
    // The fixture's own ice and dirt templates name no picture files. They are switched off and
    // replaced by ones that do.
    Start({.levels = "<scene name='porch' form='porch.png' level_loc='yard' from_location='porch' type='1'/>",
           .extra = "<cell><center source='center.png'/><left source='side.png'/></cell>"
                    "<frozen_cell><graphics name='frozen' source='frozen.png'/></frozen_cell>"
                    "<dirty_cell><graphics name='dirt' source='dirt.png'/></dirty_cell>",
           .templates = false,
           .chipChildren = "<graphics name='face' source='face.png'/>",
           .locations = "<location id='porch' source='porch.xml' game_state='play'/>"
                        "<location id='yard' source='yard.xml' game_state='matchthree'/>"});
    ASSERT_EQ(screen->GetCurrentLevel(), nullptr) << "no board is played from the board's own location";
    EXPECT_EQ(PG50::TTexture::GetWarmedCount(), 0u);

    controller->GoToLocation("porch", 0.0f, 0.0f, 0);
    // The move takes several frames. The limit of ten turns a move that never ends into a failed
    // check below instead of a hang.
    for (int i = 0; i < 10 && controller->GetMoveTarget(); ++i) Frame();
    ASSERT_EQ(controller->GetCurrentLocationId(), "porch");
    // Counted by picture, not by use: the face is shared by four chips and an item but counts
    // once, beside the centre, the side, the ice and the dirt.
    EXPECT_EQ(PG50::TTexture::GetWarmedCount(), 5u);

    // The state change is pending until the next frame, so the board is started inside the Frame
    // call below.
    app->SetPendingState(GAME_STATE_MATCH_THREE);
    Frame();
    ASSERT_NE(screen->GetCurrentLevel(), nullptr);
    ASSERT_NE(Cell(0, 0), nullptr);
    EXPECT_EQ(PG50::TTexture::GetWarmedCount(), 0u) << "every picture taken by the board's start";
    const cGraphics* centre = Cell(0, 0)->GetGraphics().front();
    ASSERT_TRUE(centre->GetTexture());
    EXPECT_EQ(centre->GetTexture()->GetWidth(), 4u);
}

// Three layers swept in the scenes before the first build: a form's dirt
// cells, in cell order, and their kinds once built.
class PreSwept : public MatchThreeTest, public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(PreSwept, LayersCleanDirtBeforeItIsMade) {
    const auto [form, kinds] = GetParam();
    Start({.levels = Level({form})});
    // Three layers already earned when the board is built, to be taken off the form's dirt before
    // any dirt object is made.
    screen->atBuild = 3;
    Build();
    EXPECT_EQ(Kinds(), kinds);
    for (int x = 0; x < 4; ++x) {
        // A cell swept clean must have no dirt container at all, while a cell with a layer left
        // must have one.
        EXPECT_EQ(Cell(x, 0)->FindChild("dirt_container", false) != nullptr, kinds[x] != '1') << x;
    }
    EXPECT_EQ(screen->GetCurrentLevel()->dirtRemaining, 2);
}

// Each cell is emptied before the next is touched. In "5541" two layers clear the first cell and
// the third turns the second from 5 to 4, giving "1441". In "5451" the third layer clears the 4,
// giving "1151". Both forms hold five layers, so two remain.
INSTANTIATE_TEST_SUITE_P(MatchThree, PreSwept,
                         testing::Values(std::pair{"5541", "1441"}, std::pair{"5451", "1151"}));

TEST_F(MatchThreeTest, AVisitFromTheSamePlaceKeepsTheBoardAndSweepsWhatWasEarned) {
    PG50::TRandom::Seed(9);
    Start({.levels = Level({"5411", "1111", "1111"})});
    Build();
    const std::string chips = Chips();
    cObject* chip = Chip(3, 2);
    // Empties the log of whatever the build sent, so that the visit's messages stand alone.
    TakeSignals();

    // Two layers are just enough for the first cell: 5 becomes 4 with a sweep, then 1 with a
    // remove. The 4 beside it is left for later.
    screen->sinceVisit = 2;
    Visit();
    EXPECT_EQ(Chips(), chips);
    EXPECT_EQ(Chip(3, 2), chip) << "the same objects";
    EXPECT_EQ(Kinds(), "1411/1111/1111");
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"cell_0x0 $dirt_sweep", "cell_0x0 $dirt_remove"}));
    EXPECT_EQ(screen->GetCurrentLevel()->dirtRemaining, 1);

    // Nothing earned since: nothing swept; more than the board holds: all.
    Visit();
    EXPECT_TRUE(TakeSignals().empty());
    // Five layers against the single one left: the surplus is dropped, and one remove is sent.
    screen->sinceVisit = 5;
    Visit();
    EXPECT_EQ(Kinds(), "1111/1111/1111");
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"cell_1x0 $dirt_remove"}));
}

TEST_F(MatchThreeTest, FramePiecesFollowTheBoardsEdge) {
    WritePng("side_v.png", 8, 64, std::vector<uint32_t>(8 * 64, 0xFFFFFFFF));
    WritePng("side_h.png", 64, 8, std::vector<uint32_t>(64 * 8, 0xFFFFFFFF));
    WritePng("corner.png", 8, 8, std::vector<uint32_t>(8 * 8, 0xFFFFFFFF));
    // The void at 2x0 gives the board an inner corner. With pieces 8 thick, the outer sides, the
    // shortened sides and the turned corner can all be told apart.
    Start({.levels = Level({"110", "111"}), .extra = R"(<cell>
        <left name='left' source='side_v.png'/><right name='right' source='side_v.png'/>
        <top name='top' source='side_h.png'/><bottom name='bottom' source='side_h.png'/>
        <top_left name='top_left' source='corner.png'/><top_right name='top_right' source='corner.png'/>
        <bottom_left name='bottom_left' source='corner.png'/><bottom_right name='bottom_right' source='corner.png'/>
        <top_left_inv name='inner' source='corner.png'/></cell>)"});
    Build();
    // Joins the names in drawing order, so the checks cover the order of the pieces as well as
    // which ones are there.
    auto names = [](const cObject* cell) {
        std::string text;
        for (const cGraphics* g : cell->GetGraphics()) text += g->GetName() + " ";
        return text;
    };
    // The top right cell: its right side stops short of the cell below it.
    cObject* topRight = Cell(1, 0);
    EXPECT_EQ(names(topRight), "right top top_right ");
    cGraphics* right = topRight->FindGraphics("right");
    EXPECT_EQ(right->GetPosition(), PG50::TVec2(64.0f, 0.0f));
    // The last 8 of the 64 pixels are cut away, leaving that square of the void for the inner
    // corner piece of cell 2x1.
    EXPECT_EQ(right->GetSourceRect(), PG50::TRect(0, 0, 8, 56));
    // Side and corner pieces lie outside the cell, so a top piece 8 thick starts at -8.
    EXPECT_EQ(topRight->FindGraphics("top")->GetPosition(), PG50::TVec2(0.0f, -8.0f));
    EXPECT_EQ(topRight->FindGraphics("top_right")->GetPosition(), PG50::TVec2(64.0f, -8.0f));

    // The cell under the void: its top side starts one thickness in, and an
    // inner corner turns around the cell up-left.
    cObject* inner = Cell(2, 1);
    EXPECT_EQ(names(inner), "right top bottom top_right bottom_right inner ");
    cGraphics* top = inner->FindGraphics("top");
    EXPECT_EQ(top->GetPosition(), PG50::TVec2(8.0f, -8.0f));
    // The picture is cut by the same 8 pixels as the position is moved, so its right end still
    // meets the cell's edge.
    EXPECT_EQ(top->GetSourceRect(), PG50::TRect(8, 0, 64, 8));
    // A negative vertical scale flips the piece upwards from the cell's top left, so it covers -8
    // to 0. That is the square which both shortened sides leave free.
    EXPECT_EQ(inner->FindGraphics("inner")->GetScale(), PG50::TVec2(1.0f, -1.0f));
    EXPECT_EQ(inner->FindGraphics("inner")->GetPosition(), PG50::TVec2(0.0f, 0.0f));

    // The bottom left cell: left and bottom sides and their corner.
    EXPECT_EQ(names(Cell(0, 1)), "left bottom bottom_left ");
    EXPECT_EQ(Cell(0, 1)->FindGraphics("bottom_left")->GetPosition(), PG50::TVec2(-8.0f, 64.0f));
}

}  // namespace
}  // namespace hoe_test
