/*
 * Loads an XML guide book into a flat list of pages and shows one at a time on a GUI panel. Load
 * binds the panel's parts, then reads the contents sections before the chapters, so one page
 * numbering runs through both. ShowPage puts a page on the panel; the paging calls and
 * ToggleChapter only work out an index for it. The guide owns its titles and pages but borrows the
 * GUI objects, so ForgetObject must be told when one is destroyed.
 */
#include "aids/guide.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/xml_document.h"
#include "pg50/debug.h"
#include "pg50/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

constexpr const char* kScreensFolder = "gui/guide/screens/";
// The rich text's line break.
constexpr const char* kLineBreak = "<br/>";
// Further right than any image place: the text keeps its width.
constexpr float kNoImageLeft = 1024.0f;

std::string ElementText(const TiXmlElement* element) {
    const char* text = element ? element->GetText() : nullptr;
    return text ? std::string(text) : std::string();
}

// The "h2" child when it is an element.
const TiXmlElement* Heading(const TiXmlElement* element) {
    const TiXmlNode* node = element->FirstChild("h2");
    return node ? node->ToElement() : nullptr;
}

void SetLiteralText(cGraphics* graphics, const std::string& text) {
    if (graphics) graphics->SetText(PG50::str(text), false, true);
}

void ShowAndEnable(cObject* object, bool on) {
    if (!object) return;
    object->SetEnabled(on, false);
    object->SetVisible(on, 0.0f, false);
}

}  // namespace

// --- Loading ---

void cGuide::Load(const std::string& fileName, cObject* panel) {
    *this = cGuide();
    // The assignment above has dropped the previous pages and pointers, so a null panel leaves an
    // empty guide.
    m_panel = panel;
    if (!panel) return;
    cGraphics* pageNumber = panel->FindGraphics("page_number");
    m_pageNumber = pageNumber;
    if ((m_content = panel->FindChild("guide_content", true))) {
        m_title = m_content->FindGraphics("title");
        m_text = m_content->FindGraphics("text");
        if (cObject* images = m_content->FindChild("guide_images", true)) {
            const std::vector<cObject*>& children = images->GetChildren();
            for (size_t k = 0; k < m_imagePlaces.size() && k < children.size(); ++k) m_imagePlaces[k] = children[k];
        }
    }
    cObject* toc = panel->FindChild("guide_toc", true);
    if (toc) m_contentsEntries = toc->GetChildren();

    auto document = std::make_unique<cXmlDocument>(fileName);
    if (!document->IsLoaded()) PG50::pfWriteDbg("cGuide: the guide file %s did not load", fileName.c_str());
    const TiXmlNode* xml = document->GetDocument()->FirstChild("xml");
    const TiXmlElement* root = xml ? xml->ToElement() : nullptr;
    if (root) {
        // Without a "guide_toc" object the contents sections are not read, and page 0 is the first
        // chapter page. With one section and a first chapter of 3 pages, that chapter starts at
        // page 1 and the second at page 4.
        if (toc) {
            for (const TiXmlElement* e = root->FirstChildElement("toc"); e; e = e->NextSiblingElement("toc")) {
                ReadContents(e);
            }
        }
        if (const TiXmlElement* guide = root->FirstChildElement("guide")) {
            for (const TiXmlElement* e = guide->FirstChildElement("chapter"); e;
                 e = e->NextSiblingElement("chapter")) {
                ReadChapter(e);
            }
        }
    }
    ShowPage(0);
}

void cGuide::ReadContents(const TiXmlElement* toc) {
    const TiXmlElement* heading = Heading(toc);
    if (!heading) return;
    m_titles.push_back(ElementText(heading));
    m_pages.push_back(stGuidePage{m_titles.size() - 1, std::string(), {}});
    const TiXmlElement* list = toc->FirstChildElement("ul");
    if (!list) return;
    for (const TiXmlElement* li = list->FirstChildElement("li"); li; li = li->NextSiblingElement("li")) {
        // Counted across all contents sections, and even when the entry or its label is missing,
        // so that line k stays on entry k.
        const size_t line = m_contentsLine++;
        if (line >= m_contentsEntries.size()) continue;
        cObject* entry = m_contentsEntries[line];
        cGraphics* label = entry ? entry->GetGraphicsAt(0) : nullptr;
        if (!label) continue;
        SetLiteralText(label, ElementText(li));
        PG50::TRect bounds;
        if (label->GetTextBounds(bounds)) entry->SetArea(bounds, true);
    }
}

void cGuide::ReadChapter(const TiXmlElement* chapter) {
    const TiXmlElement* heading = Heading(chapter);
    if (!heading) return;
    m_titles.push_back(ElementText(heading));
    // Each chapter with a heading takes one slot, so that ToggleChapter can index by contents
    // entry. The -1 stays for a chapter without pages.
    m_chapterStarts.push_back(-1);
    for (const TiXmlElement* p = chapter->FirstChildElement("page"); p; p = p->NextSiblingElement("page")) {
        stGuidePage page;
        // An index and not a pointer, as m_titles may reallocate while later chapters are read.
        page.title = m_titles.size() - 1;
        if (m_chapterStarts.back() < 0) m_chapterStarts.back() = int32_t(m_pages.size());
        for (const TiXmlElement* img = p->FirstChildElement("img"); img; img = img->NextSiblingElement("img")) {
            int position = -1;
            if (img->QueryIntAttribute("position", &position) != TIXML_SUCCESS) continue;
            // The position indexes the fixed array of places, so an image outside it is skipped.
            // Of two images with the same position the later one wins.
            if (position < 0 || position >= kImagePlaces) continue;
            const char* source = img->Attribute("src");
            page.images[size_t(position)] = source ? source : "";
        }
        if (const TiXmlElement* list = p->FirstChildElement("ul")) {
            for (const TiXmlElement* li = list->FirstChildElement("li"); li; li = li->NextSiblingElement("li")) {
                // The break goes in before each item but the first, so none is added at either end
                // of the text.
                if (!page.text.empty()) page.text += kLineBreak;
                page.text += "- " + ElementText(li);
            }
        }
        m_pages.push_back(std::move(page));
    }
}

// --- Showing a page ---

const std::string& cGuide::GetTitle(const stGuidePage& page) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return page.title < m_titles.size() ? m_titles[page.title] : none;
}

void cGuide::ShowPage(int32_t p) {
    if (p < 0 || p >= int32_t(m_pages.size()) || !m_panel) return;
    const stGuidePage& page = m_pages[size_t(p)];
    m_currentPage = p;
    char number[32];
    std::snprintf(number, sizeof number, "%d / %d", p + 1, int32_t(m_pages.size()));
    SetLiteralText(m_pageNumber, number);
    SetLiteralText(m_title, GetTitle(page));

    cObject* toc = m_panel->FindChild("guide_toc", true);
    // Page 0 is the contents page whenever the panel has a "guide_toc". The contents then take the
    // place of the text and images, which are hidden and disabled.
    const bool contents = toc && p == 0;
    ShowAndEnable(toc, contents);
    ShowAndEnable(m_content ? m_content->FindChild("guide_images", true) : nullptr, !contents);
    if (m_text) {
        m_text->SetEnabled(!contents);
        m_text->SetVisible(!contents, 0.0f);
    }
    if (!contents) {
        SetLiteralText(m_text, page.text);
        ShowImages(page);
    }
    const int32_t last = int32_t(m_pages.size()) - 1;
    if (cObject* button = m_panel->FindChild("guide_prev", true)) button->SetVisible(p != 0, 0.0f, false);
    if (cObject* button = m_panel->FindChild("guide_next", true)) button->SetVisible(p < last, 0.0f, false);
    if (cObject* button = m_panel->FindChild("guide_first", true)) button->SetVisible(p != 0, 0.0f, false);
}

void cGuide::ShowImages(const stGuidePage& page) {
    float left = kNoImageLeft;
    for (size_t k = 0; k < m_imagePlaces.size(); ++k) {
        cObject* place = m_imagePlaces[k];
        if (!place) continue;
        cGraphics* picture = place->GetGraphicsAt(0);
        if (!page.images[k].empty()) {
            const std::string path = kScreensFolder + page.images[k];
            // A screenshot that does not load leaves the place as it was; the
            // text still makes room for it.
            PG50::TTextureRef texture = PG50::TTexture::Get(PG50::str(path));
            if (picture && texture && texture->GetWidth() > 0) {
                picture->SetTexture(texture);
                picture->SetSource(path);
            } else {
                PG50::pfWriteDbg("cGuide: the screenshot %s did not load", path.c_str());
            }
            // The text has to end 5 units left of the leftmost picture. A place at x 700 with
            // pivot 100 and scale 0.5 gives 700 - 50 - 5 = 645, so a text at x 45 becomes 600
            // wide.
            left = std::min(left, place->GetPosition().x - place->GetPivot().x * place->GetScale().x - 5.0f);
        } else if (picture) {
            // An unused place is emptied, or it would go on showing the picture of an earlier
            // page.
            picture->SetTexture(PG50::TTextureRef());
            picture->SetSource(std::string());
        }
    }
    if (!m_text || left >= kNoImageLeft || left <= m_text->GetPosition().x) return;
    m_text->SetTextRect(int32_t(left - m_text->GetPosition().x), m_text->GetSourceRect().bottom);
}

// --- The paging callbacks ---

void cGuide::NextPage() {
    // The size is made signed before the subtraction, so with no pages the limit is -1 and not a
    // huge unsigned number.
    if (m_currentPage < int32_t(m_pages.size()) - 1) ShowPage(m_currentPage + 1);
}

void cGuide::PrevPage() {
    if (m_currentPage > 0) ShowPage(m_currentPage - 1);
}

void cGuide::FirstPage() {
    if (m_currentPage != 0) ShowPage(0);
}

void cGuide::ShowPreview(cObject* target) {
    if (!target) return;
    target->SetModal(true);
    target->SetVisible(false, 0.0f, false);
    target->SetVisible(true, 0.0f, false);
}

// Ends with the target visible: what goes is the modal state, which is changed while the target is
// hidden.
void cGuide::HidePreview(cObject* target) {
    if (!target) return;
    target->SetVisible(false, 0.0f, false);
    target->SetModal(false);
    target->SetVisible(true, 0.0f, false);
}

bool cGuide::ToggleChapter(const cObject* target) {
    // Needed because ForgetObject leaves nulls among the entries, and a null target would match
    // one of them.
    if (!target) return false;
    const auto entry = std::find(m_contentsEntries.begin(), m_contentsEntries.end(), target);
    if (entry == m_contentsEntries.end()) return false;
    const size_t i = size_t(entry - m_contentsEntries.begin());
    // Entry i opens chapter i. Entries past the chapters and chapters without pages open page 0,
    // and the call still returns true.
    ShowPage(i < m_chapterStarts.size() && m_chapterStarts[i] >= 0 ? m_chapterStarts[i] : 0);
    return true;
}

void cGuide::ForgetObject(const cObject* object) {
    if (!object) return;
    // Graphics are dropped along with the object they were found on: the page number with the
    // panel, the title and text with the content.
    if (object == m_panel) {
        m_panel = nullptr;
        m_pageNumber = nullptr;
    }
    if (object == m_content) {
        m_content = nullptr;
        m_title = m_text = nullptr;
    }
    for (cObject*& place : m_imagePlaces) {
        if (place == object) place = nullptr;
    }
    // An entry keeps its place so that the entries after it keep their
    // chapters.
    std::replace(m_contentsEntries.begin(), m_contentsEntries.end(), const_cast<cObject*>(object),
                 static_cast<cObject*>(nullptr));
}

// --- The process-wide guide ---

namespace {

// Never destroyed: objects destroyed during exit still tell it.
std::unique_ptr<cGuide>& GuideSlot() {
    static auto* guide = new std::unique_ptr<cGuide>(std::make_unique<cGuide>());
    return *guide;
}

}  // namespace

cGuide& GetGuide() {
    return *GuideSlot();
}

void ResetGuide() {
    // Replaces the guide inside the lasting slot, so a reference taken from GetGuide before this
    // call must not be used again.
    GuideSlot() = std::make_unique<cGuide>();
}
