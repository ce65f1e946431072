// Pagers: paging, new messages and their signal, the counter and the
// unknown sender, the saved list (also a damaged one) and the list's limit.
#include "core/save_archive.h"
#include "engine/objects/interactive_fixture.h"
#include "engine/scene/graphics_test_util.h"
#include "game/game_controller.h"
#include "objects/pager_object.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// The board has one text graphic each for message, sender and counter; "start" is its text before
// a message arrives. The handler on OnMessage gives the event something to execute, which the
// tests observe. The feeder reaches the board through the script action, while the tests otherwise
// call HandleCommand directly.
const char* const kBoard =
    "<object type='pager' name='board'>"
    "<graphics name='text' type='text' text='start' size='12' width='300' height='20'/>"
    "<graphics name='sender' type='text' size='12' width='300' height='20'/>"
    "<graphics name='count' type='text' size='12' width='100' height='20'/>"
    "<event type='OnMessage'><action type='SetFlag' flag='x'/></event></object>"
    "<object name='feeder'><event type='OnMouseClick'>"
    "<action type='ShowMessagePager' object='board' text='msg_a' sender='keeper'/></event></object>";

class PagerTest : public InteractiveTest {
protected:
    PagerTest() {
        // Filled before a test enters its room. 'unknown' is what the board shows for an empty
        // sender, and 'msg_a' is an id that is resolved to its text; texts without an entry, such
        // as "b", appear as they are.
        PG50::TPlatform::GetStringTable()->LoadFromText(
            "<strings><string id='unknown' text='Someone'/><string id='msg_a' text='The hatch is open'/></strings>");
    }
    // The table belongs to the platform, not to the test, so its entries would otherwise last into
    // the next one.
    ~PagerTest() override { PG50::TPlatform::GetStringTable()->Clear(); }

    std::string Shown(const char* graphic) {
        return std::string(Find("board")->FindGraphics(graphic)->GetShownText());
    }
    // "text | sender | count" as the board shows them.
    std::string Board() { return Shown("text") + " | " + Shown("sender") + " | " + Shown("count"); }
};

TEST_F(PagerTest, CommandsPageThroughTheMessagesAndNewOnesAreShownAndAnnounced) {
    EnterRoom(kBoard);
    auto* board = FindAs<cPagerObject>("board");
    int announced = 0;
    // The flag has to be read while the handler runs: it is up during OnMessage and down again
    // when the test looks at its end.
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender == board && event == EventKind::OnMessage && controller->GetFlag("$new_message")) ++announced;
    };
    // With no message the text and sender graphics are left untouched, so "start" stays.
    EXPECT_EQ(Board(), "start |  | 0/0") << "an empty pager only counts";

    Find("feeder")->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_EQ(Board(), "The hatch is open | keeper | 1/1");
    // The steps build on each other, so their order matters. Paging stops at both ends: the third
    // prev_page stays on 1/3 and the second next_page on 3/3. Commands are matched by case, which
    // makes "Next_page" an ordinary message, and an empty text adds nothing.
    struct Step {
        const char* text;
        const char* sender;
        const char* board;
    } steps[] = {
        {"b", "", "b | Someone | 2/2"},
        {"c", "x", "c | x | 3/3"},
        {"prev_page", "", "b | Someone | 2/3"},
        {"prev_page", "", "The hatch is open | keeper | 1/3"},
        {"prev_page", "", "The hatch is open | keeper | 1/3"},
        {"next_page", "", "b | Someone | 2/3"},
        {"next_page", "", "c | x | 3/3"},
        {"next_page", "", "c | x | 3/3"},
        {"Next_page", "y", "Next_page | y | 4/4"},
        {"", "z", "Next_page | y | 4/4"},
    };
    for (const Step& step : steps) {
        board->HandleCommand(step.text, step.sender);
        EXPECT_EQ(Board(), step.board) << "after \"" << step.text << "\"";
    }
    // The feeder's message, "b", "c" and "Next_page" make four; paging and the empty text announce
    // nothing.
    EXPECT_EQ(announced, 4);
    EXPECT_FALSE(controller->GetFlag("$new_message"));
}

TEST_F(PagerTest, TheMessagesAndThePageAreSavedAndADamagedListLoadsWhatIsThere) {
    EnterRoom(kBoard);
    auto* board = FindAs<cPagerObject>("board");
    board->HandleCommand("msg_a", "keeper");
    board->HandleCommand("second", "");
    // Going back makes the saved page 0, which differs from the last page that adding two messages
    // leaves current.
    board->HandleCommand("prev_page", "");
    cSaveArchive written;
    controller->GetCurrentLocationRoot()->SaveState(written, std::string());
    auto record = Reread(written);

    // A second tree from the same room file, so nothing but the record can bring the messages into
    // it.
    std::unique_ptr<cObject> again(LoadObjectFile("room.xml"));
    ASSERT_TRUE(again);
    again->LoadState(*record, std::string());
    again->LoadState(*record, std::string());  // a second load replaces, never appends
    again->LoadResources();
    auto* restored = dynamic_cast<cPagerObject*>(again->FindChild("board", false));
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->GetMessages().size(), 2u);
    EXPECT_EQ(restored->GetMessages()[1].text, "second");
    EXPECT_EQ(restored->GetCurrentPage(), 0);
    EXPECT_EQ(std::string(restored->FindGraphics("count")->GetShownText()), "1/2");
    EXPECT_EQ(std::string(restored->FindGraphics("text")->GetShownText()), "The hatch is open");

    // Five announced, two there, the page past the end.
    cSaveArchive damaged;
    // Entries 0, 1 and 3 have a text and 2 has none. Reading ends at the first gap, so "four" is
    // not taken although the count of 5 would cover it.
    ASSERT_TRUE(damaged.ParseText("r", R"({"r":{"room":{"board":{"pager_msg_count":5,"pager_current_page":9,
        "pager_msg_text_0":"one","pager_msg_sender_0":"a","pager_msg_text_1":"two","pager_msg_text_3":"four"}}}})"));
    std::unique_ptr<cObject> broken(LoadObjectFile("room.xml"));
    broken->LoadState(damaged, std::string());
    auto* partial = dynamic_cast<cPagerObject*>(broken->FindChild("board", false));
    ASSERT_EQ(partial->GetMessages().size(), 2u);
    // A missing sender does not end the list as a missing text does; the message is kept with an
    // empty one.
    EXPECT_EQ(partial->GetMessages()[1].sender, "");
    // Page 9 is brought down to the last index, 2 - 1 = 1.
    EXPECT_EQ(partial->GetCurrentPage(), 1);
}

TEST_F(PagerTest, AMessagePastTheLastThatCanBeSavedIsRefused) {
    EnterRoom(kBoard);
    auto* board = FindAs<cPagerObject>("board");
    for (size_t i = 0; i < cPagerObject::kMaxMessages; ++i) board->HandleCommand("m" + std::to_string(i), "");
    // Capture starts after the list is full, so what it holds comes from the refused message
    // alone. The text is copied before the capture ends.
    PG50::pfDebugCaptureBegin();
    board->HandleCommand("one too many", "");
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(board->GetMessages().size(), cPagerObject::kMaxMessages);
    EXPECT_EQ(Shown("count"), "255/255");
    // The refusal is reported with the message's own text, so a lost message can be traced.
    EXPECT_NE(debug.find("one too many"), std::string::npos) << debug;
}

}  // namespace
}  // namespace hoe_test
