// cGuide: the strategy guide, an in-game book of walkthrough pages. The text
// comes from a guide file (chapters with a title, pages of bullet lines and
// up to five screenshots), the look from the GUI panel "guide": a table of
// contents ("guide_toc"), "guide_content" with its "title" and "text"
// graphics and five image places under "guide_images", "page_number" and
// the buttons "guide_prev", "guide_next" and "guide_first". Page 0 is the
// table of contents when the panel has one.
//
// One guide lives for the whole process (GetGuide); the game controller
// loads it at configuration, saves its current page and tells it when GUI
// objects are destroyed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class cGraphics;
class cObject;

class TiXmlElement;

struct stGuidePage {
    // Index into the guide's title list.
    size_t title = 0;
    // "- line" entries joined by the rich text's line break.
    std::string text;
    // Screenshot file names by place; empty for none.
    std::array<std::string, 5> images;
};

class cGuide {
public:
    static constexpr int32_t kImagePlaces = 5;

    // Reads the guide file into pages for the panel and shows page 0. A
    // second load starts over. Nothing without a panel.
    void Load(const std::string& fileName, cObject* panel);
    // Nothing beyond the last page or without a panel.
    void ShowPage(int32_t page);

    // What the paging buttons do.
    void NextPage();
    void PrevPage();
    void FirstPage();
    // The object becomes modal and goes on the modal stack.
    static void ShowPreview(cObject* target);
    // The object leaves the modal stack and stays shown.
    static void HidePreview(cObject* target);
    // Shows the chapter of a table-of-contents entry; false for any other
    // object.
    bool ToggleChapter(const cObject* target);

    void ForgetObject(const cObject* object);

    int32_t GetCurrentPage() const { return m_currentPage; }
    const std::vector<stGuidePage>& GetPages() const { return m_pages; }
    const std::string& GetTitle(const stGuidePage& page) const;
    const std::vector<int32_t>& GetChapterStarts() const { return m_chapterStarts; }
    cObject* GetPanel() const { return m_panel; }

private:
    void ReadContents(const TiXmlElement* toc);
    void ReadChapter(const TiXmlElement* chapter);
    void ShowImages(const stGuidePage& page);

    cObject* m_panel = nullptr;
    int32_t m_currentPage = 0;
    std::vector<stGuidePage> m_pages;
    std::vector<std::string> m_titles;
    // The first page of each chapter; -1 while it has none.
    std::vector<int32_t> m_chapterStarts;
    // The owners of the graphics shown, kept to notice their destruction.
    cObject* m_content = nullptr;
    cGraphics* m_pageNumber = nullptr;
    cGraphics* m_title = nullptr;
    cGraphics* m_text = nullptr;
    std::array<cObject*, kImagePlaces> m_imagePlaces{};
    std::vector<cObject*> m_contentsEntries;
    // Counts the contents lines read by every table of contents.
    size_t m_contentsLine = 0;
};

cGuide& GetGuide();
// A fresh guide (tests, and a controller going away).
void ResetGuide();
