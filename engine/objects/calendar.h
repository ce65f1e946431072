// GUI::cCalendar: the "calendar" widget, a tear-off calendar used as a
// puzzle. Its text graphics "month", "day" and "week" show a date; scripts
// turn the month, the day or the weekday on by sending it a message with
// "$next_month", "$next_day" or "$next_week" raised (each moves on its own,
// no leap years), and a message that leaves the date on the target runs
// "OnMarker". The page is built only by such a message; loading shows what
// the element holds.
#pragma once

#include <cstdint>

#include "scene/object.h"

namespace GUI {

class cCalendar : public cObject {
public:
    // January's 1st is 0 in each field; Monday is weekday 0.
    static constexpr int32_t kLastDay[12] = {30, 27, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30};

    cCalendar();

    // The object element, then "target_month", "target_day" and
    // "target_week", each 1-based (0 means the first as well).
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // "OnMessage" turns the field of the first signal flag raised on.
    void FireEvent(int32_t kind, bool recursive) override;
    // A date read from a saved game is shown once its texts are loaded.
    void OnLoaded() override;

    // Normalises the date (each field on its own circle; a day beyond the
    // month's last becomes the 1st), shows it, and runs "OnMarker" on the
    // target date.
    void BuildPage(int32_t weekday, int32_t day, int32_t month);

    int32_t GetMonth() const { return m_month; }
    int32_t GetDay() const { return m_day; }
    int32_t GetWeekday() const { return m_weekday; }
    int32_t GetTargetMonth() const { return m_targetMonth; }
    int32_t GetTargetDay() const { return m_targetDay; }
    int32_t GetTargetWeekday() const { return m_targetWeekday; }

protected:
    // The date, in the object's own record.
    void SaveKindKeys(cSaveArchive& own) override;
    void LoadKindKeys(cSaveArchive& own) override;

private:
    void ShowPage();

    int32_t m_month = 0;
    int32_t m_day = 0;
    int32_t m_weekday = 0;
    int32_t m_targetMonth = 0;
    int32_t m_targetDay = 0;
    int32_t m_targetWeekday = 0;
    // A saved date waits for the texts.
    bool m_pageOwed = false;
};

}  // namespace GUI
