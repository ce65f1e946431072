// The goals list and the tasks board: the panel's entries and events, the
// board's pages, texts, strike lines, pictures and signals, the silent first
// load, and both save records.
#include <algorithm>
#include <string_view>

#include "aids/aid_host.h"
#include "aids/goals_list.h"
#include "aids/tasks_board.h"
#include "core/save_archive.h"
#include "engine/aids/items_fixture.h"
#include "engine/objects/widget_test_util.h"
#include "media/font_manager.h"
#include "media/sound_manager.h"
#include "objects/static_text.h"
#include "pg50/text_graphic.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// The game as the board sees it: every row signal ("<row> <flag>") and
// goal popup ("popup <id>") in order.
class cBoardHost : public cAidHost {
public:
    // Row signals and popups share this one vector, so their order relative to each other can be
    // checked. It only grows, so a test clears it before the step it wants to look at alone.
    std::vector<std::string> calls;
    // Takes a reference to the host while the host is still being constructed. It is a member
    // because GetInventory has to return a reference to something that lives as long as the host.
    cInventory inventory{*this};
    bool GetFlag(std::string_view) const override { return false; }
    void SetFlag(std::string_view, bool) override {}
    // The bool is dropped, so the tests check which flag was sent and to which row, but not the
    // value that came with it.
    void SendMessageWithFlag(cObject* object, std::string_view flag, bool) override {
        calls.push_back(object->GetName() + " " + std::string(flag));
    }
    float GetDefaultFadeTime() const override { return 0.0f; }
    cXmlDocument* GetGameDocument() override { return nullptr; }
    int32_t GetCurrentScreenId() const override { return 24; }
    bool IsCustomMode() const override { return false; }
    bool IsPlusIndicatorShown() const override { return true; }
    cGraphics* GetSelectedItem() const override { return nullptr; }
    void RetargetItemFlight(cGraphics*, cObject*) override {}
    void CancelItemFlights(cGraphics*, cObject*) override {}
    bool IsCustomHintOn() const override { return false; }
    int32_t GetLocationStateType(std::string_view) const override { return 0; }
    cObject* GetOpenWindow() override { return nullptr; }
    cObject* FindShowingObject(cObject*, const std::string&) override { return nullptr; }
    cObject* FindEnablingObject(cObject*, const std::string&) override { return nullptr; }
    cObject* FindItemGiver(cObject*, const std::string&) override { return nullptr; }
    bool GetClickTargetText(cObject*, bool, std::string&) override { return false; }
    cObject* FindUseTarget(cObject*, const std::string&) override { return nullptr; }
    bool FindUsableItem(cObject*, std::string&) override { return false; }
    cInventory& GetInventory() override { return inventory; }
    bool StartPopupItemFlight(cGraphics*, const PG50::TVec2&, const PG50::TVec2&) override { return false; }
    void SetNotificationShown(bool) override {}
    void SetInputLocked(bool) override {}
    bool IsCurrentScreenPaused() const override { return false; }
    void AddToMisclickList(const std::string&) override {}
    void ShowMessage(const std::string&, float, const std::string&, bool) override {}
    // The prefix keeps a popup apart from a row signal in the shared list: text id "a" is recorded
    // as "popup a".
    void ShowGoalPopup(const std::string& textId) override { calls.push_back("popup " + textId); }
};

// Gives "-" when the graphic or its framework text is missing, so a failed lookup reads
// differently from a text that is empty.
std::string TextOf(const cGraphics* graphics) {
    return graphics && graphics->GetFrameworkText() ? std::string(graphics->GetFrameworkText()->GetText()) : "-";
}

class GoalsTest : public WidgetTest {
protected:
    // Both lists are singletons and outlive a test, so they are reset before use. The host is set
    // after the reset because it has to reach the instance the test will work with.
    void SetUp() override {
        WidgetTest::SetUp();
        cGoalsList::ResetInstance();
        cTasksBoard::ResetInstance();
        cTasksBoard::GetInstance().SetHost(&aids);
        // The suffixes decide what each id can test. The ids "a" to "e" have a plain text only,
        // "both" has a done and a full text, "full" and "done" have one of the two, and "marked"
        // has both in the forms that count as missing.
        PG50::TPlatform::GetStringTable()->LoadFromText(
            "<strings><string id='a' text='Find A'/><string id='b' text='Find B'/><string id='c' text='Find C'/>"
            "<string id='d' text='Find D'/><string id='e' text='Find E'/>"
            "<string id='both' text='Both'/><string id='both_done' text='Both done'/>"
            "<string id='both_full' text='Both in full'/>"
            "<string id='full' text='Full'/><string id='full_full' text='Full in full'/>"
            "<string id='done' text='Done'/><string id='done_done' text='Done done'/>"
            "<string id='marked' text='Marked'/><string id='marked_done' text='#####'/>"
            "<string id='marked_full' text=''/></strings>");
    }
    // The singletons hold bare pointers to the board and the panel, so they are reset before the
    // trees are destroyed. Fonts are cleared once no tree is left, and the base fixture goes last.
    void TearDown() override {
        cGoalsList::ResetInstance();
        cTasksBoard::ResetInstance();
        board.reset();
        panel.reset();
        cFontManager::GetInstance().Clear();
        WidgetTest::TearDown();
    }

    // A panel with a container of n entries, each with a "text" graphic.
    void MakePanel(int entries) {
        // The handlers sit on the root object, since PanelEvents looks at the events of the root
        // and not at those of the entries.
        std::string xml = "<object name='goals'>" + Handlers({"OnSuccess", "OnRestored", "OnFail"}) +
                          "<object name='frame'><object name='container'>";
        // Entries start hidden with the text "x", so a test can tell an entry that was never
        // filled from one that was filled and then left alone.
        for (int i = 0; i < entries; ++i)
            xml += "<object name='entry" + std::to_string(i) +
                   "' visible='false'><graphics type='text' name='text' text='x'/></object>";
        xml += "</object></object></object>";
        panel = Load(xml);
        panel->LoadResources();
        cGoalsList::GetInstance().SetPanel(panel.get());
    }
    // Looks the entry up by name through the whole tree and uses it unchecked, so i must be below
    // the count given to MakePanel.
    std::string Entry(int i) {
        cObject* entry = panel->FindChild("entry" + std::to_string(i), true);
        return entry->IsVisible() ? TextOf(entry->FindGraphics("text")) : "hidden";
    }
    // Returns everything recorded since host.runs was last cleared, so the counts in a test add up
    // across its steps.
    std::vector<int32_t> PanelEvents() { return Events(panel.get()); }

    // A board of three rows, a picture template and the paging controls.
    void MakeBoard(const std::string& rowImage = "<graphics name='image'/>") {
        // The root starts hidden, which lets the silent first load be seen as a show followed by a
        // hide. The rows are named by their numbers, "0" to "2", and the paging controls stand
        // outside "tasks".
        std::string xml =
            "<object name='tasks_board' visible='false'>" + Handlers({"OnShow", "OnHide"}) + "<object name='tasks'>";
        for (int i = 0; i < 3; ++i)
            xml += "<object name='" + std::to_string(i) +
                   "'><graphics type='text' name='text' text='x'/><graphics name='line' source='p/line.png'/>" +
                   rowImage + "</object>";
        // A template is named after the task id with "_image" added, so the task "coins" finds
        // "coins_image". Both templates are children of "tasks" like the rows, which tests that
        // they are not counted as rows.
        xml +=
            "<object name='coins_image'><graphics source='p/coins.png'/></object>"
            "<object name='keys_image'><graphics source='p/keys.png'/></object></object>"
            "<object name='task_prev'/><object name='task_next'/>"
            "<object type='text' name='page_counter'><text width='100' height='30'/></object></object>";
        // The picture files have to exist before anything loads the tree's graphics. p/own.png is
        // used only when a test passes it in through rowImage.
        Picture("p/line.png", 4, 4);
        Picture("p/coins.png", 8, 8);
        Picture("p/keys.png", 6, 6);
        Picture("p/own.png", 5, 5);
        // Resources are not loaded here. AnUnloadedBoardIsLoadedUnheard depends on that, and a
        // test that needs a loaded board calls LoadResources itself.
        board = LoadWidget(xml);
    }
    cObject* Row(int i) { return board->FindChild(std::to_string(i), true); }
    // A hidden row can still hold the text of an earlier page, so visibility is checked first and
    // the stale text is never reported.
    std::string RowText(int i) { return Row(i)->IsVisible() ? TextOf(Row(i)->FindGraphics("text")) : "hidden"; }
    bool Struck(int i) { return Row(i)->FindGraphics("line")->IsVisible(); }
    // The cast yields null when the object is absent or of another kind. That and a missing text
    // graphic both read as "-", which no page counter shows.
    std::string Counter() {
        auto* text = dynamic_cast<GUI::cStaticText*>(board->FindChild("page_counter", true));
        return text && text->GetTextGraphic() ? std::string(text->GetTextGraphic()->GetText()) : "-";
    }
    // The name must exist in the tree, since the result of the lookup is used unchecked.
    bool Shown(const char* name) { return board->FindChild(name, true)->IsVisible(); }
    // The task ids' tasks, open.
    void AddTasks(std::initializer_list<const char*> ids) {
        for (const char* id : ids) cTasksBoard::GetInstance().Add(id, false);
    }

    cBoardHost aids;
    std::unique_ptr<cObject> panel;
    std::unique_ptr<cObject> board;
};

TEST_F(GoalsTest, TheNewestGoalsFillTheEntriesAndEveryChangeTellsThePanel) {
    MakePanel(3);
    cGoalsList& goals = cGoalsList::GetInstance();
    for (const char* id : {"a", "b", "c"}) goals.Add(id, true);
    // Entry 0 takes the newest goal, so the entries read in the reverse of the order in which the
    // goals were added.
    EXPECT_EQ((std::vector<std::string>{Entry(0), Entry(1), Entry(2)}),
              (std::vector<std::string>{"Find C", "Find B", "Find A"}));
    // One event for each of the three goals, not a single one for the final state.
    EXPECT_EQ(PanelEvents(), (std::vector<int32_t>(3, EventKind::OnSuccess)));

    // A goal already listed, and an empty one, change nothing and say nothing.
    goals.Add("b", true);
    goals.Add("", true);
    EXPECT_EQ(goals.GetGoals(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(PanelEvents().size(), 3u);

    // The entry past the goals keeps its look for the panel's scripts.
    host.runs.clear();
    // Leaves "a" and "b". Entries 0 and 1 become B and A, while entry 2 is not rewritten and still
    // shows the A it had before.
    goals.Remove("c");
    EXPECT_EQ((std::vector<std::string>{Entry(0), Entry(1), Entry(2)}),
              (std::vector<std::string>{"Find B", "Find A", "Find A"}));
    // Removing a goal that is not listed still tells the panel, which is why two OnRestored events
    // are expected for one real removal.
    goals.Remove("absent");
    EXPECT_EQ(PanelEvents(), (std::vector<int32_t>{EventKind::OnRestored, EventKind::OnRestored}));
    // The event depends on what is left. Removing "a" leaves "b" and gives OnRestored, removing
    // "b" empties the list and gives OnFail, and removing "b" again finds the list empty and gives
    // OnFail once more.
    goals.Remove("a");
    goals.Remove("b");
    goals.Remove("b");
    EXPECT_EQ(PanelEvents().back(), EventKind::OnFail);
    EXPECT_EQ(PanelEvents()[PanelEvents().size() - 2], EventKind::OnFail);

    // More goals than entries: the newest three; without notify the panel is
    // not touched at all.
    host.runs.clear();
    for (const char* id : {"a", "b", "c", "d"}) goals.Add(id, false);
    EXPECT_TRUE(PanelEvents().empty());
    // Five goals now compete for three entries. This one notifying call also brings in the goals
    // added quietly before it, so "d" and "c" show up below "e".
    goals.Add("e", true);
    EXPECT_EQ((std::vector<std::string>{Entry(0), Entry(1), Entry(2)}),
              (std::vector<std::string>{"Find E", "Find D", "Find C"}));
    // kNoEvent fills the entries without raising anything, so the count stays at the one event
    // that came from adding "e".
    goals.RefreshPanel(cGoalsList::kNoEvent);
    EXPECT_EQ(PanelEvents().size(), 1u);
}

TEST_F(GoalsTest, WithoutAPanelTheListStillWorksAndSaves) {
    // No panel is set in this test, so every call has to get by without one.
    cGoalsList& goals = cGoalsList::GetInstance();
    goals.Add("a", true);
    goals.Add("b", true);
    goals.Remove("a");
    goals.Clear();
    goals.Add("c", true);
    EXPECT_TRUE(host.runs.empty());
    cSaveArchive written;
    goals.Save(written);
    auto read = Stored(written);
    std::string value;
    // Members are named by position in the list. "c" was added after the Clear, so it is saved as
    // "0" and nothing of "a" or "b" remains in the record.
    ASSERT_TRUE(read->GetString("0", value));
    EXPECT_EQ(value, "c");
    EXPECT_EQ(read->GetMemberCount(), 1);
}

TEST_F(GoalsTest, GoalsRoundTripAndALoadAddsQuietlyToWhatIsThere) {
    MakePanel(3);
    cGoalsList& goals = cGoalsList::GetInstance();
    goals.Add("a", false);
    goals.Add("b", false);
    cSaveArchive written;
    goals.Save(written);
    auto read = Stored(written);
    std::string first, second;
    // Positions run from the oldest goal to the newest, the reverse of the order on the panel, so
    // a load that appends them in turn restores the same order.
    ASSERT_TRUE(read->GetString("0", first) && read->GetString("1", second));
    EXPECT_EQ(first + second, "ab");

    // Not emptied first; empty and missing members are skipped; one event.
    cSaveArchive record;
    record.PutString("0", "c");
    // An empty member in the middle checks that loading goes on past it and still reaches "2".
    record.PutString("1", "");
    record.PutString("2", "d");
    goals.Load(*Stored(record));
    EXPECT_EQ(goals.GetGoals(), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Two goals came in, yet the panel hears a single event for the whole load, and it is
    // OnRestored, not the OnSuccess of a new goal.
    EXPECT_EQ(PanelEvents(), (std::vector<int32_t>{EventKind::OnRestored}));
    EXPECT_EQ(Entry(0), "Find D");

    goals.Clear();
    // Cleared after goals.Clear() so that only events of the load below are counted.
    host.runs.clear();
    cSaveArchive empty;
    goals.Load(*Stored(empty));
    // Loading an empty record into an empty list still reports, with the same OnFail that removing
    // the last goal gives.
    EXPECT_EQ(PanelEvents(), (std::vector<int32_t>{EventKind::OnFail}));

    // A destroyed panel is let go of.
    goals.ForgetObject(panel.get());
    EXPECT_EQ(goals.GetPanel(), nullptr);
}

TEST_F(GoalsTest, PagesOfThreeRowsAndTheirControls) {
    MakeBoard();
    cTasksBoard& tasks = cTasksBoard::GetInstance();
    // Attaching lays out the first page at once, so the signals and hidden rows checked below need
    // no separate Build.
    tasks.Attach(board.get());
    // The picture templates beside the rows take no place on a page.
    EXPECT_EQ(tasks.GetRowsPerPage(), 3);
    // No tasks: one page, every row hidden and told "$", no paging.
    EXPECT_EQ(tasks.GetPageCount(), 1);
    EXPECT_EQ(aids.calls, (std::vector<std::string>{"0 $", "1 $", "2 $"}));
    EXPECT_EQ(RowText(0) + RowText(1) + RowText(2), "hiddenhiddenhidden");
    EXPECT_FALSE(Shown("task_prev"));
    EXPECT_FALSE(Shown("task_next"));
    EXPECT_EQ(Counter(), "1 / 1");
    aids.calls.clear();
    // With a single page there is nowhere to go either way, and the rows must not be signalled
    // again.
    tasks.NextPage();
    tasks.PrevPage();
    EXPECT_TRUE(aids.calls.empty());

    // Seven tasks at three a page make pages of 3, 3 and 1. "both" has index 5 and lands on page
    // 1, row 2; "full" has index 6 and lands on page 2, row 0.
    AddTasks({"a", "b", "c", "d", "e", "both", "full"});
    tasks.Complete("both", false);
    EXPECT_EQ(tasks.GetPageCount(), 3);
    EXPECT_EQ(RowText(0), "hidden") << "adding does not rebuild";
    // Pages count from 0, so the last of three is page 2, while the counter shows it to the player
    // as "3 / 3".
    tasks.LastPage();
    EXPECT_EQ(tasks.GetCurrentPage(), 2);
    EXPECT_EQ(RowText(0) + "|" + RowText(1) + "|" + RowText(2), "Full in full|hidden|hidden");
    EXPECT_TRUE(Shown("task_prev"));
    EXPECT_FALSE(Shown("task_next"));
    EXPECT_EQ(Counter(), "3 / 3");
    aids.calls.clear();
    // Both calls ask for page 3, one past the end. The request is ignored: the page stays at 2 and
    // no row is signalled.
    tasks.NextPage();
    tasks.Build(3);
    EXPECT_EQ(tasks.GetCurrentPage(), 2);
    EXPECT_TRUE(aids.calls.empty());

    tasks.PrevPage();
    EXPECT_EQ(RowText(0) + "|" + RowText(1) + "|" + RowText(2), "Find D|Find E|Both done");
    EXPECT_EQ((std::vector<bool>{Struck(0), Struck(1), Struck(2)}), (std::vector<bool>{false, false, true}));
    // Every row gets a signal on each build. An open task and an unused row both get the bare "$",
    // and only a completed task adds "completed".
    EXPECT_EQ(aids.calls, (std::vector<std::string>{"0 $", "1 $", "2 $completed"}));
    EXPECT_TRUE(Shown("task_prev"));
    EXPECT_TRUE(Shown("task_next"));
    EXPECT_EQ(Counter(), "2 / 3");

    // Cleared: page 0, the rows as they were until the next build.
    tasks.Clear();
    EXPECT_EQ(tasks.GetCurrentPage(), 0);
    EXPECT_EQ(RowText(0), "Find D");
}

// (completed, "_done" text, "_full" text) -> the text a row shows; "#####"
// and an empty text count as missing.
TEST_F(GoalsTest, ARowShowsTheDoneTheFullOrItsOwnText) {
    MakeBoard();
    // A completed task prefers its done text, then the full one, then its own. An open task skips
    // the done text: "both" gives "Both done" when completed and "Both in full" when open. An id
    // without any string is shown as it is, like "unknown".
    struct Case {
        const char* id;
        bool completed;
        const char* shown;
    } cases[] = {
        {"both", true, "Both done"},     {"done", true, "Done done"},     {"full", true, "Full in full"},
        {"both", false, "Both in full"}, {"full", false, "Full in full"}, {"done", false, "Done"},
        {"marked", true, "Marked"},      {"unknown", false, "unknown"},
    };
    for (const Case& c : cases) {
        // A new instance for each case starts with no tasks, so the one task added always lands in
        // row 0 of the board, which is reused.
        cTasksBoard::ResetInstance();
        cTasksBoard& tasks = cTasksBoard::GetInstance();
        tasks.SetHost(&aids);
        tasks.Add(c.id, c.completed);
        tasks.Attach(board.get());
        EXPECT_EQ(RowText(0), c.shown) << c.id << " " << c.completed;
        // The strike line follows the completed flag alone: "marked" is struck although it has no
        // usable done text.
        EXPECT_EQ(Struck(0), c.completed) << c.id;
    }
}

TEST_F(GoalsTest, CompletingATaskOnceShowsItsPopupWhenAsked) {
    // No board is attached here, so adding and completing have to work on the list alone, and
    // popups are the only calls the host can get.
    cTasksBoard& tasks = cTasksBoard::GetInstance();
    AddTasks({"a", "b"});
    // A duplicate id and an empty one are both refused, which leaves the two tasks.
    tasks.Add("a", false);
    tasks.Add("", false);
    EXPECT_EQ(tasks.GetTasks().size(), 2u);
    tasks.Complete("a", true);
    tasks.Complete("a", true);  // already completed: no popup
    // Completes the task without a popup because none was asked for, so "b" is missing from the
    // calls but counts as completed below.
    tasks.Complete("b", false);
    tasks.Complete("absent", true);
    tasks.Complete("", true);
    EXPECT_EQ(aids.calls, (std::vector<std::string>{"popup a"}));
    EXPECT_TRUE(tasks.GetTasks()[0].completed && tasks.GetTasks()[1].completed);
    // A goal given again after its task was completed neither adds nor reopens.
    tasks.Add("a", false);
    EXPECT_EQ(tasks.GetTasks().size(), 2u);
    EXPECT_TRUE(tasks.GetTasks()[0].completed);
}

TEST_F(GoalsTest, AnUnloadedBoardIsLoadedUnheard) {
    cScopedApplication app;
    app->SetSoundManager(std::make_unique<cSoundManager>());
    MakeBoard();
    std::vector<std::string> seen;
    // Notes the state of the sound switch at the moment each event runs, since after Attach
    // returns the switch is back on and would show nothing. Events of other objects are left out.
    host.onExecute = [&](cObject* sender, int32_t event) {
        if (sender == board.get())
            seen.push_back(std::string(GetEventName(event)) +
                           (GetSoundManager()->AreObjectSoundsEnabled() ? " on" : " off"));
    };
    cTasksBoard::GetInstance().Attach(board.get());
    // Loading works by showing the board and hiding it again, so both handlers run, but with
    // object sounds off.
    EXPECT_EQ(seen, (std::vector<std::string>{"OnShow off", "OnHide off"}));
    EXPECT_TRUE(GetSoundManager()->AreObjectSoundsEnabled());
    EXPECT_TRUE(board->IsLoaded());
    EXPECT_FALSE(board->IsVisible());
    // Loaded already: attached without a show.
    seen.clear();
    cTasksBoard::GetInstance().Attach(board.get());
    EXPECT_TRUE(seen.empty());
    // The handler captures seen by reference, and the board outlives this function, so it must be
    // removed before the local goes out of scope.
    host.onExecute = nullptr;
    app->SetSoundManager(nullptr);
}

TEST_F(GoalsTest, ARowTakesItsTasksPictureOnEveryPage) {
    MakeBoard();
    cTasksBoard& tasks = cTasksBoard::GetInstance();
    // With three rows a page, "coins" at index 0 takes page 0, row 0, and "keys" at index 4 takes
    // page 1, row 1. The other ids have no template.
    AddTasks({"coins", "a", "b", "c", "keys", "d"});
    tasks.Attach(board.get());
    cGraphics* first = Row(0)->FindGraphics("image");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetTexture());
    EXPECT_EQ(first->GetSource(), "p/coins.png");
    // The task "a" has no "a_image" object, so its row's graphic is left without a texture.
    EXPECT_FALSE(Row(1)->FindGraphics("image")->GetTexture());

    // Page 2: row 0 holds no coins; row 1 takes the keys.
    tasks.NextPage();
    // Row 0 now holds "c". Its graphic has to be hidden, or the coins from the page before would
    // stay beside the wrong task.
    EXPECT_FALSE(Row(0)->FindGraphics("image")->IsVisible());
    cGraphics* keys = Row(1)->FindGraphics("image");
    EXPECT_EQ(keys->GetSource(), "p/keys.png");
    EXPECT_TRUE(keys->IsVisible());
    // And back: the coins again.
    tasks.PrevPage();
    EXPECT_TRUE(Row(0)->FindGraphics("image")->IsVisible());
    EXPECT_EQ(Row(0)->FindGraphics("image")->GetSource(), "p/coins.png");
    EXPECT_FALSE(Row(1)->FindGraphics("image")->IsVisible());
}

TEST_F(GoalsTest, ARowsOwnPictureStays) {
    MakeBoard("<graphics name='image' source='p/own.png'/>");
    // Loaded before Attach so that the rows' own pictures already have their textures when the
    // board decides whether to fill them.
    board->LoadResources();
    cTasksBoard& tasks = cTasksBoard::GetInstance();
    // "coins" and "keys" have indexes 0 and 3, so each lands in row 0 of its page. Both have a
    // template that could wrongly replace the row's own picture.
    AddTasks({"coins", "a", "b", "keys"});
    tasks.Attach(board.get());
    EXPECT_EQ(Row(0)->FindGraphics("image")->GetSource(), "p/own.png");
    tasks.NextPage();
    EXPECT_EQ(Row(0)->FindGraphics("image")->GetSource(), "p/own.png");
    EXPECT_TRUE(Row(0)->FindGraphics("image")->IsVisible());
}

TEST_F(GoalsTest, TasksRoundTripAndABoardGoneIsLetGoOf) {
    cTasksBoard& tasks = cTasksBoard::GetInstance();
    AddTasks({"a", "b"});
    tasks.Complete("a", false);
    cSaveArchive written;
    tasks.Save(written);
    auto read = Stored(written);
    std::string text;
    bool completed = false;
    // Each task is saved as two members under its position, such as "0.text" and "0.completed".
    ASSERT_TRUE(read->GetString("0.text", text) && read->GetBool("0.completed", completed));
    EXPECT_EQ(text, "a");
    EXPECT_TRUE(completed);
    ASSERT_TRUE(read->GetString("1.text", text) && read->GetBool("1.completed", completed));
    EXPECT_EQ(text, "b");
    EXPECT_FALSE(completed);

    // Into a board with a task already: appended, the duplicate and the empty
    // one skipped.
    cTasksBoard::ResetInstance();
    cTasksBoard& loaded = cTasksBoard::GetInstance();
    // "b" is already there when the record arrives, so it keeps index 0 and the loaded tasks
    // follow from index 1.
    loaded.Add("b", false);
    cSaveArchive record;
    record.PutString("0.text", "a");
    record.PutBool("0.completed", true);
    record.PutString("1.text", "");
    // This entry and the next have no "completed" member. "b" is dropped as a duplicate, and "c"
    // is still added without the flag.
    record.PutString("2.text", "b");
    record.PutString("3.text", "c");
    loaded.Load(*Stored(record));
    ASSERT_EQ(loaded.GetTasks().size(), 3u);
    EXPECT_EQ(loaded.GetTasks()[1].textId, "a");
    EXPECT_TRUE(loaded.GetTasks()[1].completed);
    EXPECT_EQ(loaded.GetTasks()[2].textId, "c");

    MakeBoard();
    loaded.Attach(board.get());
    loaded.ForgetObject(board.get());
    EXPECT_EQ(loaded.GetBoard(), nullptr);
    // Without a board there are no rows to page through, so the call must leave the current page
    // at 0.
    loaded.LastPage();  // nothing to lay out
    EXPECT_EQ(loaded.GetCurrentPage(), 0);
}

}  // namespace
}  // namespace hoe_test

namespace hoe_test {
namespace {

// The controller binds the interface's "goals" and board, clicks reach the
// shown panel, the game reset empties both, and the interface going takes
// both with it.
class GoalsControllerTest : public FrameTest {};

TEST_F(GoalsControllerTest, TheControllerBindsFeedsAndLetsGoOfTheGoals) {
    cGoalsList::ResetInstance();
    // This fixture does not reset the singletons itself, so the test does it here and again at its
    // end.
    cTasksBoard::ResetInstance();
    dir.Write("gui.xml", "<root><object name='interface'><object name='goals'>" + Handlers({"OnMouseClick", "OnFail"}) +
                             "<object name='container'><object name='entry'/></object></object>"
                             "<object name='journal' visible='false'><object name='tasks'><object name='0'/>"
                             "<object name='1'/></object></object></object></root>");
    // The board is found through the task_board attribute, here "journal", while the goals panel
    // is found by its name "goals".
    UseGameFile("gui='gui.xml' task_board='journal'");
    cObject* goals = controller->FindGuiObject("goals");
    ASSERT_NE(goals, nullptr);
    ASSERT_NE(controller->FindGuiObject("journal"), nullptr);
    EXPECT_EQ(cGoalsList::GetInstance().GetPanel(), goals);
    EXPECT_EQ(cTasksBoard::GetInstance().GetBoard(), controller->FindGuiObject("journal"));
    EXPECT_EQ(cTasksBoard::GetInstance().GetRowsPerPage(), 2);

    // Gives both lists something to lose, so the empty lists after ResetGame prove that it cleared
    // them.
    cGoalsList::GetInstance().Add("a", true);
    cTasksBoard::GetInstance().Add("a", false);
    cTasksBoard::GetInstance().Add("b", false);
    // The game reset runs from the menus, before any room.
    controller->ResetGame(false);
    EXPECT_TRUE(cGoalsList::GetInstance().GetGoals().empty());
    EXPECT_TRUE(cTasksBoard::GetInstance().GetTasks().empty());
    EXPECT_EQ(controller->runs.back().event, EventKind::OnFail);

    EnterRoom("");
    controller->runs.clear();
    ClickAt(500, 300);
    // Counts only clicks sent to the goals panel, since the recorded runs may hold events of other
    // objects too.
    const auto clicks = std::count_if(controller->runs.begin(), controller->runs.end(), [&](const auto& run) {
        return run.sender == goals && run.event == EventKind::OnMouseClick;
    });
    EXPECT_EQ(clicks, 1);

    // Destroys the controller and the interface with it. The fixture's bare pointer is nulled
    // next, and goals must not be used from here on.
    app->SetGameController(nullptr);
    controller = nullptr;
    EXPECT_EQ(cGoalsList::GetInstance().GetPanel(), nullptr);
    EXPECT_EQ(cTasksBoard::GetInstance().GetBoard(), nullptr);
    cGoalsList::ResetInstance();
    cTasksBoard::ResetInstance();
}

}  // namespace
}  // namespace hoe_test
