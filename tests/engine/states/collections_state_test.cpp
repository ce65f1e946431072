// The collections screen: collecting items and completing groups, the
// message and its queue, entering the screen, the tooltip at the pointer, a
// screen in the interface updated and drawn once a frame, the records, and
// the overlays without a screen object.
#include "states/collections_state.h"

#include "core/save_archive.h"
#include "overlay_fixture.h"

namespace hoe_test {
namespace {

class Collections : public OverlayTest {
protected:
    using OverlayTest::OverlayTest;
    // The name must be one the collections table knows, because the found item is used without a
    // null check.
    int32_t Count(const std::string& name) { return collections->FindCollectionItem(name)->count; }
    // By default one step is counted silently. Tests of the message pass notify as true.
    void Collect(const std::string& name, int32_t amount = 1, bool notify = false) {
        collections->IncCollectionValue(name, amount, notify);
    }
    // Searches below the collections screen's object, so it needs a game whose screen object
    // exists.
    cObject* Screen(const std::string& name) { return collections->GetScreen()->FindChild(name, true); }
};

TEST_F(Collections, PagesPulseTheInterfaceUntilTheirGroupIsComplete) {
    // The map group has three items but four steps: piece_1 and piece_2 need one each, piece_3
    // needs two. "pages" counts items that reach their target, "groups" counts finished groups.
    Collect("piece_1");
    Collect("piece_2");
    EXPECT_EQ(controller->GetVar("pages"), 2);
    EXPECT_EQ(controller->GetVar("groups"), 0);
    EXPECT_TRUE(controller->GetFlag("$collections_new_item"));
    EXPECT_TRUE(collections->GetLastCompletedGroup().empty());

    Collect("piece_3");  // 1 of 2: not collected yet
    EXPECT_EQ(controller->GetVar("pages"), 2);
    // Adding 5 to a count of 1 stops at the target of 2. This item finishes the group, so "groups"
    // goes up in place of "pages", which stays at 2.
    Collect("piece_3", 5);
    EXPECT_EQ(Count("piece_3"), 2) << "never above the target";
    EXPECT_EQ(controller->GetVar("pages"), 2);
    EXPECT_EQ(controller->GetVar("groups"), 1);
    EXPECT_EQ(controller->GetVar("map_success"), 1) << "the group's object";
    EXPECT_EQ(collections->GetLastCompletedGroup(), "map");
    int32_t done = 0, total = 0;
    collections->GetGroupProgress("map", done, total);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(total, 4);

    // The message is asked for here, yet a collected item cannot be counted again, so nothing is
    // shown and no variable moves.
    Collect("piece_1", 1, true);  // complete: nothing at all
    EXPECT_EQ(controller->GetVar("pages"), 2);
    EXPECT_FALSE(Gui("collections_message")->IsVisible());
}

TEST_F(Collections, EveryCountedStepShowsTheGroupsProgress) {
    cObject* message = Gui("collections_message");
    // piece_3 reaches 1 of its 2, which is one of the group's four steps, hence "1 / 4". The
    // message holds a picture named after each piece, and only the one just counted is visible.
    Collect("piece_3", 1, true);
    ASSERT_TRUE(message->IsVisible()) << "also a step that does not collect the item";
    EXPECT_EQ(ShownText(message, "text"), "Map pieces: 1 / 4");
    EXPECT_TRUE(message->FindGraphics("piece_3")->IsVisible());
    EXPECT_FALSE(message->FindGraphics("piece_1")->IsVisible());

    // The first message is still on screen, so the second waits in the queue instead of
    // overwriting it.
    Collect("piece_1", 1, true);
    EXPECT_EQ(collections->GetMessageQueue().size(), 1u);
    collections->HideCollectionsMessage();  // still showing: back in the queue
    EXPECT_EQ(collections->GetMessageQueue().size(), 1u);
    // The next message is shown only when the message object is really hidden. The same call a
    // moment earlier, with the object still visible, left the queue at one entry.
    message->SetVisible(false, 0.0f, false);
    collections->HideCollectionsMessage();
    EXPECT_EQ(ShownText(message, "text"), "Map pieces: 2 / 4");
    EXPECT_TRUE(message->FindGraphics("piece_1")->IsVisible());
    EXPECT_FALSE(message->FindGraphics("piece_3")->IsVisible());

    message->SetVisible(false, 0.0f, false);
    Collect("key_1", 1, true);
    EXPECT_EQ(ShownText(message, "text"), "keys") << "a group the table lacks shows its name";
}

TEST_F(Collections, EnteringShowsTheCollectedAndCelebratesCompleteGroups) {
    // The amount of 2 is enough for piece_3 and is cut to 1 for the other two, so the loop
    // completes the group exactly once.
    for (const char* piece : {"piece_1", "piece_2", "piece_3"}) Collect(piece, 2);
    EXPECT_EQ(controller->GetVar("map_success"), 1);
    // The interface is hidden beforehand to show two things: opening the collections brings it up,
    // and leaving puts it back to hidden.
    gui->SetVisible(false, 0.0f, false);

    collections->ShowCollections();
    EXPECT_TRUE(gui->IsVisible()) << "the interface shows with the screen";
    EXPECT_TRUE(Screen("map")->IsVisible()) << "the group completed last";
    EXPECT_FALSE(Screen("keys")->IsVisible());
    ASSERT_TRUE(FramesUntil(GAME_STATE_COLLECTIONS));
    // 1 from completing the group plus 3 on entering, one for each piece, makes 4.
    EXPECT_EQ(controller->GetVar("map_success"), 4) << "once more for each of its three items";
    for (const char* piece : {"piece_1", "piece_2", "piece_3"}) EXPECT_TRUE(Screen(piece)->IsVisible()) << piece;
    EXPECT_FALSE(controller->GetFlag("$collections_new_item"));
    // Entering lowered the new-item flag, but it is not held down while the screen is open: a
    // fresh item raises it again.
    Collect("key_1");
    EXPECT_TRUE(controller->GetFlag("$collections_new_item")) << "collected while open";

    // Hiding the screen's object is what ends the state. The frames that follow bring the game
    // back to the play screen.
    collections->GetScreen()->SetVisible(false, 0.0f, false);
    ASSERT_TRUE(FramesUntil(GAME_STATE_PLAY));
    EXPECT_FALSE(gui->IsVisible()) << "the interface as it was";
}

TEST_F(Collections, TheTooltipFollowsThePointerInsideTheRightAndBottomEdges) {
    cObject* tooltip = collections->GetTooltip();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_NE(tooltip, controller->GetTooltip()) << "the interface's own tooltip comes first";
    collections->ShowCollections();
    ASSERT_TRUE(FramesUntil(GAME_STATE_COLLECTIONS));

    // One step on piece_3 makes the group's progress 1 of 4. The tooltip is then asked for
    // piece_2, which has no count of its own, so the number shown must be the group's.
    Collect("piece_3");
    collections->ShowCollectionsTooltip(Screen("piece_2"));  // an item: its group's progress
    EXPECT_TRUE(tooltip->IsVisible());
    EXPECT_EQ(ShownText(tooltip, "text"), "piece_2_tooltip");
    EXPECT_TRUE(tooltip->FindGraphics("count")->IsVisible());
    EXPECT_EQ(ShownText(tooltip, "count"), "1 / 4");

    struct stCase {
        int x, y;
        float tipX, tipY;
    } cases[] = {
        {500, 300, 500.0f, 300.0f},
        {1000, 760, 824.0f, 728.0f},
        {-10, -20, -10.0f, -20.0f},  // never clamped at the left or top
    };
    // The tooltip's corner sits at the pointer unless it would pass the right or bottom edge. At
    // 1000, 760 it is moved 176 to the left and 32 up, while negative positions are kept as they
    // are.
    for (const stCase& c : cases) {
        input->pointer = {c.x, c.y};
        // The tooltip is placed during the frame, so the new pointer position has no effect until
        // one has run.
        Frame();
        EXPECT_EQ(tooltip->GetPosition().x, c.tipX) << c.x;
        EXPECT_EQ(tooltip->GetPosition().y, c.tipY) << c.y;
    }

    collections->ShowCollectionsTooltip(Screen("keys"));  // a group of one step
    EXPECT_FALSE(tooltip->FindGraphics("count")->IsVisible());

    // Full opacity gives the fade a known start: 0.04 s of 0.5 s is 0.08, which leaves 0.92. The
    // object already counts as not visible while it fades.
    tooltip->SetOpacity(1.0f);
    collections->HideCollectionsTooltip();
    EXPECT_FALSE(tooltip->IsVisible());
    Frame(0.04f);
    EXPECT_NEAR(tooltip->GetOpacity(), 0.92f, 0.001f) << "fading out over the default 0.5 s";
}

// At the pointer, the tooltip lies over the piece it names: the piece keeps
// the pointer (its leave would hide the tooltip again), and its clicks.
TEST_F(Collections, ThePieceUnderItsTooltipKeepsThePointer) {
    controller->realFrame = true;
    collections->ShowCollections();
    ASSERT_TRUE(FramesUntil(GAME_STATE_COLLECTIONS));
    Collect("piece_2");
    cObject* piece = Screen("piece_2");
    piece->SetVisible(true, 0.0f, false);
    // The pointer at 420, 270 lies inside this area, and the tooltip's corner lands on the same
    // point, so both objects compete for the pointer.
    piece->SetArea(PG50::TRect(400, 250, 480, 330), false);
    input->pointer = {420, 270};
    collections->ShowCollectionsTooltip(piece);
    // One frame is not enough: the tooltip moves under the pointer in one frame and could take the
    // hover in the next.
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        ASSERT_EQ(collections->GetTooltip()->GetPosition(), PG50::TVec2(420.0f, 270.0f));
        EXPECT_EQ(controller->GetHoveredObject(), piece) << "frame " << frame;
    }
}

// The format is a translated text handed two integers, so it is checked before use. It must hold
// exactly two integer fields; flags and small widths are fine, and "%%" takes no argument. "%s"
// would read an integer as a pointer, "%n" would write through one, and a width of 99999 would
// swell the text, so these fall back to "1 / 4", as do an empty text and a wrong number of fields.
TEST(CollectionProgress, TheTranslationIsUsedOnlyAsAFormatOfTwoIntegers) {
    struct stCase {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%d of %d", "1 of 4"},
        {"%02d|%-3d|", "01|4  |"},
        {"100%% %d/%d", "100% 1/4"},
        {"%s of %d", "1 / 4"},
        {"%d", "1 / 4"},
        {"%d %d %d", "1 / 4"},
        {"%n%d", "1 / 4"},
        {"%99999d %d", "1 / 4"},
        {"", "1 / 4"},
    };
    for (const stCase& c : cases) EXPECT_EQ(FormatCollectionProgress(c.format, 1, 4), c.expected) << c.format;
}

// Kept at file level so that the draw callback can count without capturing anything. The test sets
// it to 0 before each draw it measures.
int g_pieceDraws = 0;

// The screen lies in the interface, which the scene update and the play
// screen's draw reach anyway: once a frame each, not twice.
TEST_F(Collections, AScreenInTheInterfaceRunsOnceAFrame) {
    controller->realFrame = true;
    collections->ShowCollections();
    ASSERT_TRUE(FramesUntil(GAME_STATE_COLLECTIONS));
    cObject* tooltip = collections->GetTooltip();
    collections->ShowCollectionsTooltip(Screen("map"));
    tooltip->SetOpacity(1.0f);
    collections->HideCollectionsTooltip();
    Frame(0.04f);
    // A second update in the same frame would take the opacity down to 0.84, well outside the
    // tolerance.
    EXPECT_NEAR(tooltip->GetOpacity(), 0.92f, 0.001f) << "one step of 0.04 s, not two";

    Collect("piece_1");
    cObject* piece = Screen("piece_1");
    piece->SetVisible(true, 0.0f, false);
    g_pieceDraws = 0;
    piece->SetDrawCallback([](cObject*) { ++g_pieceDraws; });
    // Draw is called directly, so the count covers one draw of the current screen and no update.
    app->GetCurrentState()->Draw();
    EXPECT_EQ(g_pieceDraws, 1);

    // Over a screen that does not draw the interface, the overlay draws it.
    controller->realFrame = false;
    g_pieceDraws = 0;
    app->GetCurrentState()->Draw();
    EXPECT_EQ(g_pieceDraws, 1);
}

TEST_F(Collections, RecordsKeepCountsAndShowTheCollected) {
    // One item stops short of its target and one reaches it, so the record must carry a partial
    // count as well as a full one.
    Collect("piece_3");
    Collect("key_1");
    cSaveArchive written;
    collections->Save(written);
    auto saved = Reread(written, "game_collections");
    ASSERT_TRUE(saved);
    // The counts are wiped and the table read again, so the values checked later can come only
    // from the loaded records.
    collections->Reset();
    collections->LoadSettings();
    EXPECT_EQ(Count("piece_3"), 0);

    collections->Load(*saved);
    auto edited = Record("game_collections", R"("piece_1":1,"piece_2":true,"ghost":3)");
    ASSERT_TRUE(edited);
    // The second record lacks piece_3 and key_1, which keep the counts from the first load. Its
    // "ghost" matches no item and is passed over, and true is not a number, so piece_2 stays at 0.
    collections->Load(*edited);
    EXPECT_EQ(Count("piece_3"), 1);
    EXPECT_EQ(Count("key_1"), 1);
    EXPECT_EQ(Count("piece_1"), 1);
    EXPECT_EQ(Count("piece_2"), 0) << "a mistyped member keeps the count";
    EXPECT_TRUE(Screen("piece_1")->IsVisible());
    EXPECT_FALSE(Screen("piece_2")->IsVisible());
    // An item appears on the screen only when its count reaches its target, so piece_3 stays
    // hidden.
    EXPECT_FALSE(Screen("piece_3")->IsVisible()) << "1 of 2";
}

// An edited count outside 0 .. target is brought inside it, so the group's
// progress never reads more found than there are, nor fewer than none.
TEST_F(Collections, EditedCountsStayWithinTheirTargets) {
    // The table with the targets must be loaded before the record, as the counts are limited
    // against it.
    collections->LoadSettings();
    auto edited = Record("game_collections", R"("piece_1":50,"piece_2":-1,"piece_3":7,"key_1":-9)");
    ASSERT_TRUE(edited);
    collections->Load(*edited);
    EXPECT_EQ(Count("piece_1"), 1);
    EXPECT_EQ(Count("piece_2"), 0);
    EXPECT_EQ(Count("piece_3"), 2);
    EXPECT_EQ(Count("key_1"), 0);
    int32_t done = 0, total = 0;
    collections->GetGroupProgress("map", done, total);
    // The limited counts are 1 for piece_1, 0 for piece_2 and 2 for piece_3, together 3 of 4.
    EXPECT_EQ(done, 3);
    EXPECT_EQ(total, 4);
    EXPECT_TRUE(Screen("piece_1")->IsVisible());
    EXPECT_FALSE(Screen("piece_2")->IsVisible());
}

std::string WithoutScreens() {
    std::string game = kOverlayGame;
    for (const std::string& attribute : {std::string(R"(object="collections_screen")"),
                                         std::string(R"(object="screens/shop.xml")")}) {
        // Both attributes must occur in kOverlayGame exactly as written. If one is not found, find
        // returns npos and replace throws std::out_of_range.
        game.replace(game.find(attribute), attribute.size(), R"(object="nowhere")");
    }
    return game;
}

class WithoutScreenObjects : public OverlayTest {
protected:
    WithoutScreenObjects() : OverlayTest(WithoutScreens()) {}
};

// A screen without its object does not hold the game: it goes back at once.
TEST_F(WithoutScreenObjects, OverlaysGoBackAtOnceAndSaySo) {
    // These checks make sure the replaced attributes really left both overlays without an object.
    // Otherwise the loop would test ordinary screens.
    ASSERT_EQ(collections->GetScreen(), nullptr);
    ASSERT_EQ(shop->GetScreen(), nullptr);
    // The unary plus turns each captureless lambda into a plain function pointer. Both then have
    // the same type, which the braced list needs in order to be deduced.
    for (auto open : {+[](cCollectionsState* c, cShopState*) { c->ShowCollections(); },
                      +[](cCollectionsState*, cShopState* s) { s->ShowShop(); }}) {
        // The capture is opened and closed inside the loop, so the message found belongs to this
        // overlay and not to the one before.
        PG50::pfDebugCaptureBegin();
        open(collections, shop);
        Frame();
        // After one frame the game has left the play screen for the overlay. The next two frames
        // must bring it back without any input.
        EXPECT_NE(app->GetCurrentState(), g_GameStates[GAME_STATE_PLAY]);
        Frame();
        Frame();
        // The text is copied before the capture ends, so it can still be searched and printed by
        // the checks below.
        const std::string output = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(app->GetCurrentState(), g_GameStates[GAME_STATE_PLAY]);
        EXPECT_NE(output.find("there is no screen object"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace hoe_test
