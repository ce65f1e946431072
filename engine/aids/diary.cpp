/*
 * Implements the paged books and the process-wide registry that actions, saving and loading go
 * through. An unlocked page is kept as a name and looked up under the bound object at each use, so
 * no page pointer can go stale. UnlockPage, MovePage and TurnToPage end in ShowPage, which sets
 * the pages, both arrows and the counter together. Attach must come before any unlocking, because
 * without an object no name is found. BuildDiaries fills the registry from the game document.
 */
#include "aids/diary.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "aids/aid_host.h"
#include "aids/bestiary.h"
#include "core/profile_store.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void HideAtOnce(cObject* object) {
    if (object) object->SetVisible(false, 0.0f, false);
}

}  // namespace

// --- cDiary ---

void cDiary::Attach(cObject* object) {
    m_object = object;
    if (!object) return;
    m_nextButton = object->FindChild("diary_next", true);
    m_prevButton = object->FindChild("diary_prev", true);
    cObject* counter = object->FindChild("page_counter", true);
    // The cast is only a type test. A "page_counter" of another type leaves the pointer null, and
    // UpdatePageCounter then does nothing.
    m_pageCounter = dynamic_cast<GUI::cStaticText*>(counter) ? counter : nullptr;
    HideButtons();
    m_pages.reserve(object->GetChildren().size());
}

cObject* cDiary::FindPage(const std::string& name) const {
    return m_object ? m_object->FindChild(name, true) : nullptr;
}

// Climbs through the parents, so a label inside "diary_next" counts as a control too. The climb
// stops at the diary object, whose own name is not tested.
bool cDiary::IsControl(const cObject* object) const {
    // By name: a counter that is no static text is still no page.
    for (const cObject* o = object; o && o != m_object; o = o->GetParent()) {
        const std::string& name = o->GetName();
        if (name == "diary_next" || name == "diary_prev" || name == "page_counter") return true;
    }
    return false;
}

bool cDiary::UnlockPage(const std::string& name) {
    const cObject* page = FindPage(name);
    if (page && IsControl(page)) {
        // Taken for a page, the control would be hidden with the other pages.
        PG50::pfWriteDbg("cDiary %s: \"%s\" is one of the book's controls, not a page", GetDiaryName(this).c_str(),
                         name.c_str());
        return false;
    }
    if (!page || Contains(m_pages, name)) return false;
    m_pages.push_back(name);
    // The new page must be current before MovePage(0), which shows whatever m_currentPage says.
    // The third page gets index 2, and 2 + 0 passes the check against the new size of 3.
    m_currentPage = int32_t(m_pages.size()) - 1;
    MovePage(0);
    return true;
}

void cDiary::MovePage(int32_t step) {
    // Summed in 64 bits so that an extreme step cannot overflow before the range check. With
    // nothing unlocked, a step of 1 from -1 gives 0, which is refused because there are 0 pages.
    const int64_t n = int64_t(m_currentPage) + step;
    if (n < 0 || n >= int64_t(m_pages.size())) return;
    ShowPage(int32_t(n));
}

void cDiary::TurnToPage(int32_t index) {
    if (index < 0 || index >= int32_t(m_pages.size())) return;
    ShowPage(index);
}

// Expects n in range, as its callers have checked. Each unlocked page is set, not just the old and
// the new one, so the result does not depend on what was visible before.
void cDiary::ShowPage(int32_t n) {
    m_currentPage = n;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (cObject* page = FindPage(m_pages[i])) page->SetVisible(int32_t(i) == n, 0.0f, false);
    }
    if (m_nextButton) m_nextButton->SetVisible(n + 1 < int32_t(m_pages.size()), 0.0f, false);
    if (m_prevButton) m_prevButton->SetVisible(n - 1 >= 0, 0.0f, false);
    UpdatePageCounter();
}

void cDiary::UpdatePageCounter() {
    if (!m_pageCounter || m_pages.empty()) return;
    const int32_t count = int32_t(m_pages.size());
    // The closing text replaces the count only while "last_page" is both the latest page unlocked
    // and the one shown. Otherwise index 2 of 5 pages reads "3 / 5".
    if (m_currentPage == count - 1 && m_pages.back() == "last_page") {
        GUI::cStaticText::SetText(PG50::str("last_page_id"), m_pageCounter, true);
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", m_currentPage + 1, count);
    GUI::cStaticText::SetText(PG50::str(text), m_pageCounter, false);
}

void cDiary::HideNamed(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        cObject* object = FindPage(name);
        if (object && object->IsVisible()) HideAtOnce(object);
    }
}

void cDiary::HideButtons() {
    HideAtOnce(m_nextButton);
    HideAtOnce(m_prevButton);
}

void cDiary::Clear() {
    // Hiding comes first because the names in m_pages are needed to find the pages again.
    HideNamed(m_pages);
    HideButtons();
    if (m_object && m_host) m_host->SendMessageWithFlag(m_object, "$clear", false);
    m_pages.clear();
    m_currentPage = -1;
}

void cDiary::Save(cSaveArchive& record) const {
    // The key is the position in the order of unlocking. The current page is not stored: after a
    // load the last page unlocked is current.
    for (size_t i = 0; i < m_pages.size(); ++i) record.PutString(std::to_string(i), m_pages[i]);
}

void cDiary::Load(const cSaveArchive& record) {
    Clear();
    // The pages in the order of their numbers. An edited record may skip a
    // number or start elsewhere than 0: its pages still come back, in order.
    std::vector<std::pair<long long, std::string>> pages;
    const int count = record.GetMemberCount();
    for (int i = 0; i < count; ++i) {
        const std::string key = record.GetStringAt(i);
        const rapidjson::Value* value = record.GetValueAt(i);
        long long number = 0;
        // The whole key must be a number: "12" passes, while "12a", an empty key and a number too
        // big for long long are dropped.
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
        if (error != std::errc() || end != key.data() + key.size() || !value || !value->IsString()) {
            PG50::pfWriteDbg("cDiary::Load: \"%s\" is no numbered page; dropped", key.c_str());
            continue;
        }
        pages.emplace_back(number, value->GetString());
    }
    // Sorted as numbers, so 2 comes before 10, which comparing the key strings would reverse. Keys
    // of equal value, such as "1" and "01", stay in record order.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [number, name] : pages) {
        if (name.empty()) continue;
        // Tested here too so that an unknown name is logged, which UnlockPage does not do. A name
        // listed twice passes, but UnlockPage refuses the second, so the page keeps its first
        // place.
        const cObject* page = FindPage(name);
        if (!page || IsControl(page)) {
            PG50::pfWriteDbg("cDiary::Load: \"%s\" is no page of %s; dropped", name.c_str(),
                             GetDiaryName(this).c_str());
            continue;
        }
        UnlockPage(name);
    }
}

// Once m_object is null, FindPage finds nothing, so unlocking fails and no page is shown or
// hidden. The diary itself stays registered.
void cDiary::ForgetObject(const cObject* object) {
    if (m_object == object) m_object = nullptr;
    if (m_nextButton == object) m_nextButton = nullptr;
    if (m_prevButton == object) m_prevButton = nullptr;
    if (m_pageCounter == object) m_pageCounter = nullptr;
}

// --- cDiaryMultipleNarratives ---

bool cDiaryMultipleNarratives::UnlockNarrative(const std::string& name) {
    // Narratives share the lookup and the control test with pages but leave m_currentPage and the
    // counter alone, so the open page stays open.
    cObject* narrative = FindPage(name);
    if (narrative && IsControl(narrative)) {
        PG50::pfWriteDbg("cDiary %s: \"%s\" is one of the book's controls, not a narrative",
                         GetDiaryName(this).c_str(), name.c_str());
        return false;
    }
    if (!narrative || Contains(m_narratives, name)) return false;
    m_narratives.push_back(name);
    if (!narrative->IsVisible()) narrative->SetVisible(true, 0.0f, false);
    return true;
}

// Repeats the base steps instead of calling them, so that the narratives are hidden too before the
// single "$clear" goes out.
void cDiaryMultipleNarratives::Clear() {
    HideNamed(m_pages);
    HideNamed(m_narratives);
    HideButtons();
    if (m_object && m_host) m_host->SendMessageWithFlag(m_object, "$clear", false);
    m_pages.clear();
    m_narratives.clear();
    m_currentPage = -1;
}

void cDiaryMultipleNarratives::Save(cSaveArchive& record) const {
    record.PutUInt("unlocked_pages_size", uint32_t(m_pages.size()));
    record.PutUInt("unlocked_narratives_size", uint32_t(m_narratives.size()));
    // The prefixes keep the two numberings apart in one record: two pages and one narrative give
    // "p0", "p1" and "n0".
    for (size_t i = 0; i < m_pages.size(); ++i) record.PutString(fmt::format("p{}", i), m_pages[i]);
    for (size_t i = 0; i < m_narratives.size(); ++i) record.PutString(fmt::format("n{}", i), m_narratives[i]);
}

void cDiaryMultipleNarratives::Load(const cSaveArchive& record) {
    Clear();
    // A damaged size cannot hold more names than the record has members.
    const uint32_t members = uint32_t(std::max(record.GetMemberCount(), 0));
    uint32_t pages = 0, narratives = 0;
    record.GetUInt("unlocked_pages_size", pages);
    record.GetUInt("unlocked_narratives_size", narratives);
    std::string name;
    // A missing or empty entry is skipped without ending the loop, so "p2" is still tried after a
    // gap at "p1". A claimed size of 1000 in a record of 6 members costs 6 lookups.
    for (uint32_t i = 0; i < std::min(pages, members); ++i) {
        if (record.GetString(fmt::format("p{}", i), name) && !name.empty()) UnlockPage(name);
    }
    for (uint32_t i = 0; i < std::min(narratives, members); ++i) {
        if (record.GetString(fmt::format("n{}", i), name) && !name.empty()) UnlockNarrative(name);
    }
}

// --- The registry ---

namespace {

struct stDiaryRegistry {
    std::vector<cDiary*> diaries;
    cObject* root = nullptr;
    const cAidHost* host = nullptr;
};

// Never destroyed: objects destroyed during exit still tell it.
stDiaryRegistry& Registry() {
    static stDiaryRegistry* registry = new stDiaryRegistry();
    return *registry;
}

// The caller takes ownership. An unknown type gives a plain cDiary.
cDiary* NewDiary(cAidHost& host, const std::string& type) {
    if (type == "bestiary") return new cBestiary(host);
    if (type == "multiple_narratives_diary") return new cDiaryMultipleNarratives(host);
    return new cDiary(host);
}

}  // namespace

void BuildDiaries(cAidHost& host, cObject* diaryRoot) {
    // Emptied before the checks, so a call without a root, a loaded game document or a "diaries"
    // node leaves an empty registry with a null host.
    DestroyDiaryRegistry();
    cXmlDocument* game = host.GetGameDocument();
    if (!diaryRoot || !game || !game->IsLoaded()) return;
    const PG50::TiXmlElement* root = game->GetDocument()->RootElement();
    const PG50::TiXmlNode* list = root ? XmlFindNode(root, "diaries") : nullptr;
    if (!list) return;
    Registry().root = diaryRoot;
    Registry().host = &host;
    for (const PG50::TiXmlElement* e = list->FirstChildElement("diary"); e; e = e->NextSiblingElement("diary")) {
        std::string name, type = "diary";
        XmlGetString(e, "object_name", name);
        XmlGetString(e, "type", type);
        cObject* object = name.empty() ? nullptr : diaryRoot->FindChild(name, true);
        if (!object) {
            PG50::pfWriteDbg("BuildDiaries: there is no diary object \"%s\" under the diary root", name.c_str());
            continue;
        }
        // Actions reach only the first; both are saved, the second's record
        // last.
        if (FindDiary(name)) PG50::pfWriteDbg("BuildDiaries: a second diary of the object \"%s\"", name.c_str());
        cDiary* diary = NewDiary(host, type);
        diary->Attach(object);
        // Registered only after the FindDiary check above, which would otherwise match the new
        // diary itself.
        Registry().diaries.push_back(diary);
    }
}

cDiary* FindDiary(const std::string& name) {
    for (cDiary* diary : Registry().diaries) {
        if (GetDiaryName(diary) == name) return diary;
    }
    return nullptr;
}

// The name is read from the object each time, so a diary whose object has been forgotten goes by
// "#none".
std::string GetDiaryName(const cDiary* diary) {
    return diary && diary->GetObject() ? diary->GetObject()->GetName() : std::string("#none");
}

bool UnlockDiaryPage(const std::string& diary, const std::string& page) {
    cDiary* found = FindDiary(diary);
    return found && found->UnlockPage(page);
}

bool UnlockDiaryNarrative(const std::string& diary, const std::string& narrative) {
    auto* found = dynamic_cast<cDiaryMultipleNarratives*>(FindDiary(diary));
    return found && found->UnlockNarrative(narrative);
}

std::string GetDiaryNotifierName(const std::string& diary) {
    const cDiary* found = FindDiary(diary);
    return found ? found->GetNotifierName() : std::string("diary_notifier");
}

void ClearAllDiaries() {
    for (cDiary* diary : Registry().diaries) diary->Clear();
}

void SaveDiaries(cProfileStore& store) {
    for (const cDiary* diary : Registry().diaries) {
        cSaveArchive record;
        diary->Save(record);
        store.WriteArchive(GetDiaryName(diary), &record);
    }
}

void LoadDiaries(cProfileStore& store) {
    for (cDiary* diary : Registry().diaries) {
        cSaveArchive record;
        if (store.ReadArchive(GetDiaryName(diary), &record)) diary->Load(record);
    }
}

bool IsAnyDiaryVisible() {
    const cObject* root = Registry().root;
    // The root needs its own test: HideDiaryRoot hides only the root, and a diary object's own
    // flag can stay set under it.
    if (!root || !root->IsVisibleInHierarchy()) return false;
    for (const cDiary* diary : Registry().diaries) {
        if (diary->GetObject() && diary->GetObject()->IsVisible()) return true;
    }
    return false;
}

void HideDiaryRoot(float fadeTime) {
    if (cObject* root = Registry().root) root->SetVisible(false, fadeTime, false);
}

void ForgetDiaryObject(const cObject* object) {
    stDiaryRegistry& registry = Registry();
    if (registry.root == object) registry.root = nullptr;
    // The loop does not stop at a match, as two diaries may be bound to the same object.
    for (cDiary* diary : registry.diaries) diary->ForgetObject(object);
}

const std::vector<cDiary*>& GetDiaries() {
    return Registry().diaries;
}

void DestroyDiaryRegistry() {
    stDiaryRegistry& registry = Registry();
    std::vector<cDiary*> diaries;
    // The list is moved out before the deletes, so a lookup made while they run finds an empty
    // registry and no deleted diary.
    diaries.swap(registry.diaries);
    for (cDiary* diary : diaries) delete diary;
    registry.root = nullptr;
    registry.host = nullptr;
}

const cAidHost* GetDiaryHost() {
    return Registry().host;
}
