/*
 * Keeps the names of the unlocked videos in m_pages and lays out their thumbnails one page at a
 * time. Load attaches the object and reads the settings; Unlock then appends a name and picks the
 * page. Unlocking and page changes end in RefreshPage, which sets visibility and the page count
 * first and then hands over to the grid or the placeholder layout. That order matters, because the
 * grid places only thumbnails already visible, and both layouts set the buttons from the page
 * count.
 */
#include "aids/video_collector.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "aids/aid_host.h"
#include "core/xml_document.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

std::unique_ptr<cVideoCollector>& Slot() {
    static std::unique_ptr<cVideoCollector> instance;
    return instance;
}

void ShowAtOnce(cObject* object, bool visible) {
    // Acts only on a real change, so a refresh does not set a visibility the object already has.
    if (object && object->IsVisible() != visible) object->SetVisible(visible, 0.0f, false);
}

// A grid side read from data: below 1 it would divide by zero.
void ReadGridSide(const PG50::TiXmlNode* settings, const char* name, int32_t& side) {
    int value = side;
    if (!XmlGetInt(settings, name, value)) return;
    if (value < 1) {
        PG50::pfWriteDbg("video_collector: %s %d is below 1; 1 is used", name, value);
        value = 1;
    }
    side = value;
}

}  // namespace

cVideoCollector& cVideoCollector::GetInstance() {
    std::unique_ptr<cVideoCollector>& instance = Slot();
    if (!instance) instance = std::make_unique<cVideoCollector>();
    return *instance;
}

void cVideoCollector::ResetInstance() {
    // References taken from GetInstance are dead after this. The next GetInstance call makes a
    // new, empty collector.
    Slot().reset();
}

void cVideoCollector::Load(cObject* object) {
    Attach(object);
    // Cleared before the early return for a null object, so nothing of the previous object stays
    // behind.
    m_thumbs = m_subtitles = nullptr;
    cXmlDocument* game = m_host ? m_host->GetGameDocument() : nullptr;
    const PG50::TiXmlElement* root = game && game->IsLoaded() ? game->GetDocument()->RootElement() : nullptr;
    if (const PG50::TiXmlNode* settings = root ? XmlFindNode(root, "video_collector") : nullptr) {
        int value = 0;
        // Settings absent from the file keep their present values, since each is assigned only
        // after a successful read.
        if (XmlGetInt(settings, "total_number", value)) m_totalNumber = value;
        ReadGridSide(settings, "grid_width", m_gridWidth);
        ReadGridSide(settings, "grid_height", m_gridHeight);
        if (XmlGetInt(settings, "cell_width", value)) m_cellWidth = value;
        if (XmlGetInt(settings, "cell_height", value)) m_cellHeight = value;
        XmlGetBool(settings, m_placeholders, "round_thumbs");
    }
    if (!object) return;
    m_thumbs = object->FindChild("video_collector_thumbs", true);
    m_subtitles = object->FindChild("subtitles_diary", true);
    if (m_thumbs) m_pages.reserve(m_thumbs->GetChildren().size());
    if (!m_placeholders) ShowCount();
}

bool cVideoCollector::Unlock(const std::string& name) {
    if (!m_object || !FindPage(name) || std::find(m_pages.begin(), m_pages.end(), name) != m_pages.end())
        return false;
    m_pages.push_back(name);
    const int32_t n = int32_t(m_pages.size());
    const int32_t perPage = GetPerPage();
    if (!m_placeholders) {
        // The grid jumps to the page holding the new video. With 6 per page, 6 videos give page 0,
        // 7 give page 1, and 12 give 2 less 1, still page 1.
        m_currentPage = n <= perPage ? 0 : n / perPage - (n % perPage == 0 ? 1 : 0);
    } else if (n == 1) {
        // With placeholders the player's page is kept, and only the first unlock sets it.
        m_currentPage = 0;
    }
    RefreshPage();
    return true;
}

void cVideoCollector::Clear() {
    // The thumbnails are found by their names, so they must be hidden before the list is emptied.
    HideNamed(m_pages);
    m_currentPage = 0;
    m_pages.clear();
    // Cleared for another player: the count is theirs, not the last one's.
    if (!m_placeholders) ShowCount();
}

void cVideoCollector::ForgetObject(const cObject* object) {
    cDiary::ForgetObject(object);
    if (m_thumbs == object) m_thumbs = nullptr;
    if (m_subtitles == object) m_subtitles = nullptr;
}

void cVideoCollector::RefreshPage() {
    const int64_t perPage = GetPerPage();
    const int64_t p = m_currentPage;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const int64_t at = int64_t(i);
        // Page 1 with 6 per page shows the indexes 6 to 11. The 64-bit sums keep the products from
        // overflowing for large pages.
        ShowAtOnce(FindPage(m_pages[i]), p * perPage <= at && at < (p + 1) * perPage);
    }
    const int64_t count = int64_t(m_pages.size());
    // Rounds up, with one page as the least: 13 videos at 6 per page give 18 / 6 = 3 pages, and
    // none give 1.
    m_pageCount = count <= perPage ? 1 : int32_t((count + perPage - 1) / perPage);
    if (m_placeholders) {
        PlaceOnPlaceholders();
        return;
    }
    PlaceOnGrid(m_currentPage);
}

void cVideoCollector::PlaceOnGrid(int32_t page) {
    if (m_thumbs) {
        int32_t column = 0, row = 0;
        for (const std::string& name : m_pages) {
            cObject* thumb = FindPage(name);
            // Hidden thumbnails take no cell, so the first visible one lands in the top left
            // corner whatever its index.
            if (!thumb || !thumb->IsVisible()) continue;
            thumb->SetPosition(PG50::TVec2(float(column * m_cellWidth), float(row * m_cellHeight)));
            if (++column >= m_gridWidth) {
                column = 0;
                if (++row >= m_gridHeight) row = 0;
            }
        }
    }
    ShowAtOnce(m_nextButton, page + 1 < m_pageCount);
    ShowAtOnce(m_prevButton, page - 1 >= 0);
    ShowCount();
}

void cVideoCollector::ShowCount() {
    if (cGraphics* count = m_object ? m_object->FindGraphics("count") : nullptr) {
        char text[48];
        std::snprintf(text, sizeof text, "%d / %d", int(m_pages.size()), m_totalNumber);
        count->SetText(PG50::str(text), false, true);
    }
}

void cVideoCollector::PlaceOnPlaceholders() {
    const size_t spots = m_thumbs ? m_thumbs->GetChildren().size() : 0;
    if (spots > 0) {
        for (size_t i = 0; i < m_pages.size(); ++i) {
            cObject* thumb = FindPage(m_pages[i]);
            if (!thumb) continue;
            // Spots are handed out in turn: with 6 of them, index 7 takes spot 1. Thumbnails of
            // other pages share the same spots but are hidden.
            const cObject* spot = m_thumbs->ChildAt(i % spots);
            thumb->SetPosition(spot->GetPosition());
            thumb->SetRotation(spot->GetRotation());
            thumb->SetEnabled(true, false);
        }
    }
    // Here the buttons stay visible and are disabled at either end, whereas the grid hides them.
    ShowAtOnce(m_nextButton, true);
    ShowAtOnce(m_prevButton, true);
    if (m_nextButton) m_nextButton->SetEnabled(m_currentPage + 1 < m_pageCount, false);
    if (m_prevButton) m_prevButton->SetEnabled(m_currentPage - 1 >= 0, false);
}

void cVideoCollector::StepPage(int32_t step) {
    if (!m_placeholders) return;
    // The sum is 64-bit, so a large step cannot wrap round into a valid page.
    const int64_t page = int64_t(m_currentPage) + step;
    if (page < 0 || page >= m_pageCount) return;
    m_currentPage = int32_t(page);
    RefreshPage();
}

void cVideoCollector::SetPage(int32_t index) {
    if (!m_placeholders) return;
    // Goes one page at a time and refreshes at each. From page 1 of 4, asking for page 9 stops at
    // page 3.
    while (m_currentPage != index) {
        const int32_t next = m_currentPage + (index > m_currentPage ? 1 : -1);
        if (next < 0 || next >= m_pageCount) break;
        m_currentPage = next;
        RefreshPage();
    }
}

bool cVideoCollector::IsShown() const {
    return m_object && m_object->IsVisibleInHierarchy();
}
