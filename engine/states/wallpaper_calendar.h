// cWallpaperCalendar: the current month drawn onto a wallpaper. The calendar
// object file (designed for 1920 x 1080) holds "grid" (day cells), "days"
// (seven day-name labels), "months" (twelve month labels), "year" (a text),
// "back" (the picture's graphic) and "container" (the part scaled to the
// picture). The render is saved as a picture file for the export to copy.
//
// Also here: the weekday and month-length arithmetic and the 24-bit BMP
// writer the export can convert a wallpaper with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cObject;

class cWallpaperCalendar {
public:
    static constexpr const char* kCalendarFile = "extras/calendar/calendar.xml";
    // The most rows a month needs (31 days starting on a Saturday).
    static constexpr int32_t kMaxRows = 6;

    // picture: the wallpaper the calendar is drawn on; output: where the
    // render is saved ("user:" names welcome).
    cWallpaperCalendar(const std::string& picture, const std::string& output);
    ~cWallpaperCalendar();
    cWallpaperCalendar(const cWallpaperCalendar&) = delete;
    cWallpaperCalendar& operator=(const cWallpaperCalendar&) = delete;

    // Loads the calendar object with its resources; false when the file
    // gives none.
    bool Load(const std::string& file = kCalendarFile);
    // Day labels on the top row, the day cells below them, cleared.
    void LayOutGrid();
    // The month's days into the cells, its label shown, the year written.
    void Fill(int32_t year, int32_t month);
    // Draws the calendar over the picture at the picture's size and saves
    // it; false when there is no picture, no renderer or no file written.
    bool Render();

    cObject* GetObject() const { return m_object; }
    const std::string& GetOutput() const { return m_output; }

private:
    cObject* Part(const char* name) const;

    std::string m_picture;
    std::string m_output;
    cObject* m_object = nullptr;
};

// 0 = Sunday.
int32_t FirstWeekdayOfMonth(int32_t year, int32_t month);
// Gregorian; 0 for a month outside 1..12.
int32_t DaysInMonth(int32_t year, int32_t month);

// A 24-bit BMP of 32-bit pixels (0xAARRGGBB, rows top first, pitch in
// pixels): rows bottom-up, blue-green-red, each padded to 4 bytes.
std::vector<uint8_t> EncodeBmp(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t pitch);
// The picture file converted into a BMP file at the destination (always
// replaced); false without a picture, a lock or a written file.
bool ConvertToBmp(const std::string& destination, const std::string& source);
