/*
 * Tracks which pages are unlocked, as indices into the page names gathered from the object's first
 * child. Clear rebuilds that list and locks the pages again, UnlockPage signals a page and records
 * its index, and Load replays the saved indices through both. Saved indices therefore depend on
 * the order of the container's children.
 */
#include "aids/bestiary.h"

#include <algorithm>

#include "aids/aid_host.h"
#include "core/save_archive.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "script/event.h"

void cBestiary::Attach(cObject* object) {
    cDiary::Attach(object);
    Clear();
}

void cBestiary::Clear() {
    m_unlocked.clear();
    m_pages.clear();
    m_currentPage = -1;
    if (!m_object) return;
    const std::vector<cObject*>& children = m_object->GetChildren();
    if (children.empty()) {
        PG50::pfWriteDbg("cBestiary: \"%s\" has no page container; it has no pages", m_object->GetName().c_str());
        return;
    }
    // A page's handler may change the tree: walk a copy.
    const std::vector<cObject*> pages = children.front()->GetChildren();
    // The flag stays up for the whole loop, so each page's handler sees it while its message
    // fires.
    if (m_host) m_host->SetFlag("$lock", true);
    for (cObject* page : pages) {
        page->FireEvent(EventKind::OnMessage, false);
        m_pages.push_back(page->GetName());
    }
    if (m_host) m_host->SetFlag("$lock", false);
    m_currentPage = 0;
    MovePage(0);
}

bool cBestiary::UnlockPage(const std::string& name) {
    const auto found = std::find(m_pages.begin(), m_pages.end(), name);
    const int32_t index = int32_t(found - m_pages.begin());
    // A page already unlocked gets no second signal and no duplicate index.
    if (std::find(m_unlocked.begin(), m_unlocked.end(), index) != m_unlocked.end()) return false;
    cObject* page = FindPage(name);
    if (!page) return false;
    if (m_host) m_host->SendMessageWithFlag(page, "$unlock", false);
    m_unlocked.push_back(index);
    m_currentPage = index;
    MovePage(0);
    return true;
}

void cBestiary::Save(cSaveArchive& record) const {
    record.PutInt("found", int32_t(m_unlocked.size()));
    // Unlocking page 2, then page 0 writes found = 2, "0" = 2 and "1" = 0.
    for (size_t k = 0; k < m_unlocked.size(); ++k) record.PutUInt(std::to_string(k), uint32_t(m_unlocked[k]));
}

void cBestiary::Load(const cSaveArchive& record) {
    // Comes first because the range check below needs the page names.
    Clear();
    int32_t found = 0;
    record.GetInt("found", found);
    // A damaged count cannot name more pages than the record has members.
    found = std::min(found, record.GetMemberCount());
    for (int32_t k = 0; k < found; ++k) {
        int32_t index = -1;
        if (!record.GetInt(std::to_string(k), index)) continue;
        // Replaying in saved order leaves the last page unlocked as the current one.
        if (index >= 0 && index < int32_t(m_pages.size())) UnlockPage(m_pages[size_t(index)]);
    }
}
