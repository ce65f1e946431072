// The calendar: its targets, the three signal messages, the date's circles
// without leap years, the texts it shows and "OnMarker" on the target date.
#include "objects/calendar.h"

#include "core/save_archive.h"
#include "engine/objects/interactive_fixture.h"
#include "engine/scene/graphics_test_util.h"
#include "game/game_controller.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "script/event.h"

namespace hoe_test {
namespace {

using GUI::cCalendar;

// The graphics' names month, day and week are the ones Shown looks up, and the handler records
// when the date meets the target.
std::string CalendarXml(const std::string& name, const std::string& attributes) {
    return "<object type='calendar' name='" + name + "' " + attributes +
           "><graphics name='month' type='text' size='12' width='100' height='20'/>"
           "<graphics name='day' type='text' size='12' width='100' height='20'/>"
           "<graphics name='week' type='text' size='12' width='100' height='20'/>" +
           Handlers({"OnMarker"}) + "</object>";
}

class CalendarTest : public WidgetFrameTest {
protected:
    CalendarTest() {
        // The string table is shared by the whole process, so the destructor clears it again. It
        // holds just two ids on purpose: other names have no text to be replaced by.
        PG50::TPlatform::GetStringTable()->LoadFromText(
            "<strings><string id='february' text='February'/><string id='wednesday' text='Wednesday'/></strings>");
    }
    ~CalendarTest() override { PG50::TPlatform::GetStringTable()->Clear(); }

    void Send(cCalendar* calendar, const char* flag, int times = 1) {
        for (int i = 0; i < times; ++i) controller->SendMessageWithFlag(calendar, flag, false);
    }
    // Looks for the calendar by the name "cal", so a room has to use that name for this to work.
    std::string Shown(const char* graphic) {
        return std::string(Find("cal")->FindGraphics(graphic)->GetShownText());
    }
};

TEST_F(CalendarTest, EachMessageTurnsItsOwnFieldWithoutLeapYears) {
    EnterRoom(CalendarXml("cal", ""));
    auto* calendar = FindAs<cCalendar>("cal");
    const struct {
        int32_t month, day;  // before, 0-based
        const char* flag;
        int times;
        int32_t monthAfter, dayAfter;
    } cases[] = {
        {1, 27, "$next_day", 1, 1, 0},     // 28 February, then the 1st
        {0, 30, "$next_month", 1, 1, 0},   // 31 January, then February has no 31st
        {4, 9, "$next_month", 12, 4, 9},   // a whole year round
        {11, 30, "$next_day", 1, 11, 0},   // the day wraps, the month stays
        {3, 4, "$other", 1, 3, 4},         // no signal, no change
    };
    for (const auto& c : cases) {
        // BuildPage takes weekday, day and month, all counted from 0. Setting the date anew keeps
        // the cases independent of each other.
        calendar->BuildPage(0, c.day, c.month);
        Send(calendar, c.flag, c.times);
        EXPECT_EQ(calendar->GetMonth(), c.monthAfter) << c.flag << " " << c.month << "/" << c.day;
        EXPECT_EQ(calendar->GetDay(), c.dayAfter) << c.flag << " " << c.month << "/" << c.day;
    }
    // Weekday 1 and 28 February: the next day wraps to 0, shown as "1", while month and weekday
    // stay. The table has a text for february but none for tuesday.
    calendar->BuildPage(1, 27, 1);
    Send(calendar, "$next_day");
    EXPECT_EQ(Shown("month"), "February");
    EXPECT_EQ(Shown("day"), "1");
    EXPECT_EQ(Shown("week"), "tuesday") << "an id the table lacks shows as it stands";
    // The first flag raised wins.
    controller->SetFlag("$next_week", true);
    // $next_week is still raised when this message comes. The day goes from 0 to 1 and the weekday
    // stays 1, so the day's flag is the one obeyed.
    Send(calendar, "$next_day");
    controller->SetFlag("$next_week", false);
    EXPECT_EQ(calendar->GetDay(), 1);
    EXPECT_EQ(calendar->GetWeekday(), 1);
}

TEST_F(CalendarTest, OnMarkerRunsAtEveryMessageThatLeavesTheDateOnTheTarget) {
    EnterRoom(CalendarXml("cal", "target_month='2' target_day='1' target_week='3'") + CalendarXml("none", ""));
    auto* calendar = FindAs<cCalendar>("cal");
    auto* none = FindAs<cCalendar>("none");
    // Targets are written from 1 and kept from 0: a target_day of 1 becomes 0, the same value as
    // with no target given, and month 2 becomes 1.
    EXPECT_EQ(calendar->GetTargetDay(), none->GetTargetDay()) << "a target of 1 is the first, as none is";
    EXPECT_EQ(calendar->GetTargetMonth(), 1);
    EXPECT_EQ(calendar->GetTargetWeekday(), 2);
    EXPECT_TRUE(Events(calendar).empty()) << "loading builds no page";

    Send(calendar, "$next_month");
    // The month matches after the first message, but the weekday needs two turns to reach 2, so
    // all three fields agree only now.
    Send(calendar, "$next_week", 2);
    EXPECT_EQ(Events(calendar), (std::vector<int32_t>{EventKind::OnMarker})) << "at the third message only";
    EXPECT_EQ(Shown("week"), "Wednesday");
    controller->runs.clear();
    // Seven turns bring the weekday from 2 round to 2 again; the six dates in between miss the
    // target.
    Send(calendar, "$next_week", 7);
    EXPECT_EQ(Events(calendar), (std::vector<int32_t>{EventKind::OnMarker})) << "once round the week";
}

TEST_F(CalendarTest, TargetsOutsideTheirFieldsAreSaidAndNeverMatch) {
    // The capture surrounds the loading of the room, because the targets are read and complained
    // about there.
    PG50::pfDebugCaptureBegin();
    // The smallest 32-bit integer is the hard case: taking 1 away to count from 0 would overflow.
    // The message must still name the value as written.
    EnterRoom(CalendarXml("cal", "target_month='-2147483648' target_day='32' target_week='8'"));
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    for (const char* told : {"target_month -2147483648", "target_day 32", "target_week 8"})
        EXPECT_NE(debug.find(told), std::string::npos) << told << "\n" << debug;
    auto* calendar = FindAs<cCalendar>("cal");
    // Enough turns to go round a month of 31 days twelve times, without one match.
    Send(calendar, "$next_day", 400);
    EXPECT_TRUE(Events(calendar).empty());
}

TEST_F(CalendarTest, TheDateIsSavedWithTheGame) {
    EnterRoom(CalendarXml("cal", ""));
    auto* calendar = FindAs<cCalendar>("cal");
    // Three different values, none of them 0, so that fields swapped or left at their start would
    // show.
    calendar->BuildPage(4, 13, 1);
    cSaveArchive written;
    controller->GetCurrentLocationRoot()->SaveState(written, std::string());
    auto read = Reread(written);
    std::unique_ptr<cObject> again(LoadObjectFile("room.xml"));
    ASSERT_TRUE(again);
    // The state goes in before the resources are loaded, and the day's text then already shows the
    // restored date: 13 + 1 = 14.
    again->LoadState(*read, std::string());
    again->LoadResources();
    auto* restored = dynamic_cast<cCalendar*>(again->FindChild("cal", false));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetMonth(), 1);
    EXPECT_EQ(restored->GetDay(), 13);
    EXPECT_EQ(restored->GetWeekday(), 4);
    EXPECT_EQ(std::string(restored->FindGraphics("day")->GetShownText()), "14");
}

}  // namespace
}  // namespace hoe_test
