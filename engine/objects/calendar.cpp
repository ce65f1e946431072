/*
 * Keeps a weekday, a day and a month as three separate 0-based counters and writes them into text
 * graphics. A message moves one counter through BuildPage, which wraps the values, shows them and
 * compares them with the target. A date from a saved game is wrapped and shown without BuildPage,
 * so restoring it on the target does not run "OnMarker".
 */
#include "objects/calendar.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "objects/game_link.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "script/event.h"

namespace GUI {

namespace {

constexpr const char* kMonths[12] = {"january", "february", "march",     "april",   "may",      "june",
                                     "july",    "august",   "september", "october", "november", "december"};
constexpr const char* kWeekdays[7] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};

// The remainder in 0..n-1, negative numbers included.
int32_t Circle(int32_t value, int32_t n) {
    // The % operator keeps the sign of the value: for n = 12, -1 leaves -1 and becomes 11, while
    // 12 becomes 0.
    const int32_t r = value % n;
    return r < 0 ? r + n : r;
}

// A stored target is 0-based: 1 and 0 both mean the first. One outside
// 1..count is kept as it is told (it never matches a page) and said.
void ReadTarget(const PG50::TiXmlElement* element, const char* name, int32_t count, int32_t& target) {
    int32_t told = 0;
    if (!XmlGetInt(element, name, told)) return;
    if (told < 0 || told > count) {
        PG50::pfWriteDbg("Calendar: %s %d is not within 1..%d; no page matches it", name, told, count);
    }
    // Without the attribute the target keeps its value. The subtraction is done in 64 bits because
    // the lowest int32_t minus 1 would overflow; a month of 13 is stored as 12, which m_month
    // never reaches.
    target = told == 0 ? 0 : int32_t(std::max<int64_t>(int64_t(told) - 1, INT32_MIN));
}

}  // namespace

cCalendar::cCalendar() {
    SetClassCode(kClassCalendar);
}

void cCalendar::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    cObject::LoadFromXml(document, element);
    if (!element) return;
    ReadTarget(element, "target_month", 12, m_targetMonth);
    ReadTarget(element, "target_day", 31, m_targetDay);
    ReadTarget(element, "target_week", 7, m_targetWeekday);
}

void cCalendar::FireEvent(int32_t kind, bool recursive) {
    if (kind == EventKind::OnMessage) {
        // One message moves one field: with several flags raised, month goes before day and day
        // before week. The sums may run past the end, since BuildPage wraps them, and "OnMarker"
        // runs before the handlers of the message itself.
        if (GetGameFlag("$next_month")) {
            BuildPage(m_weekday, m_day, m_month + 1);
        } else if (GetGameFlag("$next_day")) {
            BuildPage(m_weekday, m_day + 1, m_month);
        } else if (GetGameFlag("$next_week")) {
            BuildPage(m_weekday + 1, m_day, m_month);
        }
    }
    cObject::FireEvent(kind, recursive);
}

void cCalendar::BuildPage(int32_t weekday, int32_t day, int32_t month) {
    cObjectWalkGuard walk;
    m_weekday = Circle(weekday, 7);
    m_month = Circle(month, 12);
    m_day = Circle(day, 31);
    // The month is wrapped first, as it is the index here. From January 31st (day 30) the next
    // month is February, whose last day is 27, so the page shows February 1st. A day passing the
    // month's end leaves the month as it is.
    if (m_day > kLastDay[m_month]) m_day = 0;
    ShowPage();
    if (m_day == m_targetDay && m_month == m_targetMonth && m_weekday == m_targetWeekday) {
        // Sent straight to the base class, after the page is shown. Each message that ends on the
        // target runs it again.
        cObject::FireEvent(EventKind::OnMarker, false);
    }
}

void cCalendar::ShowPage() {
    // A graphic that is absent or holds no text gives null, and its field is just not shown.
    auto text = [this](const char* name) {
        cGraphics* graphics = FindGraphics(name);
        return graphics && graphics->HasTextGraphic() ? graphics : nullptr;
    };
    if (cGraphics* month = text("month")) month->SetText(kMonths[m_month], true, true);
    if (cGraphics* day = text("day")) day->SetText(std::to_string(m_day + 1), false, true);
    if (cGraphics* week = text("week")) week->SetText(kWeekdays[m_weekday], true, true);
}

void cCalendar::OnLoaded() {
    cObject::OnLoaded();
    if (!m_pageOwed) return;
    m_pageOwed = false;
    ShowPage();
}

void cCalendar::SaveKindKeys(cSaveArchive& own) {
    own.PutInt("calendar_month", m_month);
    own.PutInt("calendar_day", m_day);
    own.PutInt("calendar_week", m_weekday);
}

void cCalendar::LoadKindKeys(cSaveArchive& own) {
    int32_t month = 0;
    int32_t day = 0;
    int32_t weekday = 0;
    // All three keys are read into locals first, so a record lacking one leaves the present date
    // whole.
    if (!own.GetInt("calendar_month", month) || !own.GetInt("calendar_day", day) ||
        !own.GetInt("calendar_week", weekday))
        return;
    // Wrapped as in BuildPage, because ShowPage uses month and weekday as array indices: a stored
    // month of 14 becomes 2.
    m_month = Circle(month, 12);
    m_day = Circle(day, 31);
    if (m_day > kLastDay[m_month]) m_day = 0;
    m_weekday = Circle(weekday, 7);
    // Before loading is done the page is left for OnLoaded to show; afterwards it is shown at
    // once.
    m_pageOwed = !IsLoaded();
    if (IsLoaded()) ShowPage();
}

}  // namespace GUI
