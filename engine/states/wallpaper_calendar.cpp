/*
 * Fills a calendar object tree for one month and renders it over a wallpaper into a picture file.
 * The calls build on each other: Load supplies the tree, LayOutGrid places and clears the cells,
 * Fill writes the days, and Render draws and saves. Parts are looked up by name on each call, and
 * most of the work is skipped quietly when a part is absent. The BMP functions at the end stand
 * apart and share no state with the calendar.
 */
#include "states/wallpaper_calendar.h"

#include <algorithm>

#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "script/event.h"

namespace {

constexpr float kDesignWidth = 1920.0f;
constexpr float kDesignHeight = 1080.0f;
constexpr const char* kDayLetters = "SMTWTFS";

// Null for a null object or one without graphics, so callers can pass the result of a lookup
// straight in.
cGraphics* FirstGraphic(const cObject* object) {
    return object && !object->GetGraphics().empty() ? object->GetGraphics().front() : nullptr;
}

void SetFirstText(cObject* object, const std::string& text) {
    if (cGraphics* graphic = FirstGraphic(object)) graphic->SetText(PG50::str(text), false, true);
}

}  // namespace

// January and February count as the last months of the year before (a is 1), which puts the leap
// day at the end of the counted year. The 7001 is a multiple of 7 plus 1 for the first day of the
// month. March 2024: 506 + 2 + 5 + 2024 - 20 + 7001 = 9518, and 9518 % 7 = 5, a Friday.
int32_t FirstWeekdayOfMonth(int32_t year, int32_t month) {
    const int32_t a = (14 - month) / 12;
    const int32_t y = year - a;
    const int32_t first = (y / 4 + (372 - ((14 - month) % 12) * 31) / 12 + y / 400 + y - y / 100 + 7001) % 7;
    // The remainder of a negative sum is negative in C++, so it is moved back into 0..6.
    return first < 0 ? first + 7 : first;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month != 2) return kDays[month - 1];
    // So 2024 and 2000 are leap years, while 1900 is not.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return leap ? 29 : 28;
}

// --- cWallpaperCalendar ---

cWallpaperCalendar::cWallpaperCalendar(const std::string& picture, const std::string& output)
    : m_picture(picture), m_output(output) {
    std::replace(m_picture.begin(), m_picture.end(), '\\', '/');
}

cWallpaperCalendar::~cWallpaperCalendar() {
    delete m_object;
}

bool cWallpaperCalendar::Load(const std::string& file) {
    delete m_object;
    m_object = LoadObjectFile(file);
    if (!m_object) {
        PG50::pfWriteDbg("Wallpaper calendar: %s gives no calendar", file.c_str());
        return false;
    }
    m_object->LoadResources();
    return true;
}

cObject* cWallpaperCalendar::Part(const char* name) const {
    return m_object ? m_object->FindChild(name, true) : nullptr;
}

// All cells are placed by the size of the first one. With cells of 100 x 80, a month label 50 high
// and day labels 30 high, cell 9 falls in column 2 of row 1, at (200, 160).
void cWallpaperCalendar::LayOutGrid() {
    cObject* grid = Part("grid");
    cObject* days = Part("days");
    cObject* months = Part("months");
    if (!grid || grid->GetChildren().empty()) return;
    const cGraphics* cell = FirstGraphic(grid->ChildAt(0));
    const float cellWidth = cell ? float(cell->GetWidth()) : 0.0f;
    const float cellHeight = cell ? float(cell->GetHeight()) : 0.0f;
    const cGraphics* monthLabel = months && !months->GetChildren().empty() ? FirstGraphic(months->ChildAt(0)) : nullptr;
    const float top = monthLabel ? float(monthLabel->GetHeight()) : 0.0f;
    float labelHeight = 0.0f;
    for (int32_t i = 0; days && i < 7 && size_t(i) < days->GetChildren().size(); ++i) {
        cObject* label = days->ChildAt(size_t(i));
        label->SetPosition(PG50::TVec2(float(i) * cellWidth, top));
        SetFirstText(label, std::string(1, kDayLetters[i]));
        if (const cGraphics* graphic = FirstGraphic(label)) labelHeight = float(graphic->GetHeight());
    }
    // Six rows: a 31-day month starting late in the week needs them all.
    const size_t cells = std::min(grid->GetChildren().size(), size_t(kMaxRows * 7));
    for (size_t i = 0; i < cells; ++i) {
        cObject* dayCell = grid->ChildAt(i);
        const float column = float(i % 7), row = float(i / 7);
        dayCell->SetPosition(PG50::TVec2(column * cellWidth, top + labelHeight + row * cellHeight));
        // Fill writes only the cells that hold a day, so old numbers would stay in the others
        // without this.
        SetFirstText(dayCell, std::string());
    }
}

void cWallpaperCalendar::Fill(int32_t year, int32_t month) {
    const int32_t first = FirstWeekdayOfMonth(year, month);
    const int32_t days = DaysInMonth(year, month);
    cObject* grid = Part("grid");
    const size_t cells = grid ? std::min(grid->GetChildren().size(), size_t(kMaxRows * 7)) : 0;
    for (int32_t d = 1; d <= days; ++d) {
        // Day 1 goes to the cell of its weekday. When the month starts on a Friday (5), day 31
        // lands in cell 35, the first of the sixth row.
        const size_t at = size_t(first + d - 1);
        if (at < cells) SetFirstText(grid->ChildAt(at), std::to_string(d));
    }
    cObject* months = Part("months");
    // A month outside 1..12 has no days and no label to show, so only the year is written.
    if (months && month >= 1 && size_t(month) <= months->GetChildren().size()) {
        cObject* label = months->ChildAt(size_t(month - 1));
        const cGraphics* cell = grid && !grid->GetChildren().empty() ? FirstGraphic(grid->ChildAt(0)) : nullptr;
        if (cGraphics* text = FirstGraphic(label); text && cell)
            text->SetTextRect(7 * cell->GetWidth(), text->GetHeight());
        label->SetVisible(true, 0.0f, false);
    }
    SetFirstText(Part("year"), std::to_string(year));
}

bool cWallpaperCalendar::Render() {
    if (!m_object) return false;
    m_object->FireEvent(EventKind::OnMessage, true);
    m_object->Update(0.0f);
    PG50::TTextureRef picture = PG50::TTexture::Get(PG50::str(m_picture));
    if (!picture || picture->GetWidth() == 0 || picture->GetHeight() == 0) {
        PG50::pfWriteDbg("Wallpaper calendar: no picture %s", m_picture.c_str());
        return false;
    }
    const uint32_t w = picture->GetWidth(), h = picture->GetHeight();
    // The object scales to the picture and not the other way round: a 1280 x 1024 picture gives
    // about 0.67 across and 0.95 down, so the two axes can stretch differently.
    if (cGraphics* back = FirstGraphic(Part("back"))) back->SetTexture(picture);
    if (cObject* container = Part("container"))
        container->SetScale(PG50::TVec2(float(w) / kDesignWidth, float(h) / kDesignHeight));
    m_object->Update(0.0f);

    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    PG50::TTextureRef target = PG50::TTexture::Create(w, h, true, PG50::TTexture::kTypeRenderTarget);
    // Nothing has been begun yet if this fails, so there is nothing to undo.
    if (!renderer || !target || !renderer->BeginRenderTarget(target)) return false;
    const bool in2d = renderer->Begin2d();
    renderer->FillRect(PG50::TRect(0, 0, int32_t(w), int32_t(h)), PG50::TColor{0.0f, 0.0f, 0.0f, 0.0f});
    m_object->InvalidateTransform();
    m_object->Draw();
    // End2d is called only for a Begin2d that succeeded, and the target is ended before it is
    // saved.
    if (in2d) renderer->End2d();
    renderer->EndRenderTarget();
    return target->Save(m_output);
}

// --- BMP ---

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

// Lowest byte first, as BMP requires, whatever the byte order of the machine. The caller makes
// sure that four bytes exist at the offset.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t pitch) {
    // Rounded up to a multiple of 4: a width of 5 needs 15 bytes and gets 16.
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageSize = rowBytes * height;
    // The 14-byte file header and the 40-byte info header come to 54. The zero fill also supplies
    // the row padding and the header fields not written below.
    std::vector<uint8_t> out(54 + size_t(imageSize), 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, 54 + imageSize);
    Put32(out, 10, 54);
    Put32(out, 14, 40);
    Put32(out, 18, width);
    Put32(out, 22, height);
    Put16(out, 26, 1);
    Put16(out, 28, 24);
    Put32(out, 34, imageSize);
    for (uint32_t y = 0; y < height; ++y) {
        // A positive height in the header means bottom row first, so the source is read from its
        // last row up.
        const uint32_t* row = pixels + size_t(height - 1 - y) * pitch;
        uint8_t* at = out.data() + 54 + size_t(y) * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            *at++ = uint8_t(row[x]);
            *at++ = uint8_t(row[x] >> 8);
            *at++ = uint8_t(row[x] >> 16);
        }
    }
    return out;
}

bool ConvertToBmp(const std::string& destination, const std::string& source) {
    PG50::TTextureRef texture = PG50::TTexture::Get(PG50::str(source + "?dynamic"));
    if (!texture) return false;
    uint32_t pitch = 0;
    const uint32_t* pixels = texture->Lock(&pitch, PG50::TTexture::kLockRead);
    if (!pixels) return false;
    // Encoding copies the pixels into a buffer of its own, so the texture can be unlocked before
    // the file is written.
    const std::vector<uint8_t> bytes = EncodeBmp(pixels, texture->GetWidth(), texture->GetHeight(), pitch);
    texture->Unlock();
    PG50::TFile file;
    return file.Open(destination.c_str(), PG50::TFile::kWrite) && file.Write(bytes.data(), bytes.size());
}
