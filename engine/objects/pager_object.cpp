/*
 * Keeps pairs of text and sender in arrival order and shows one of them through graphics found at
 * load. HandleCommand changes the list or the page and then calls Refresh, which writes the
 * current state into the graphics. Saving writes a count, the page and numbered keys; loading
 * rebuilds the list from them but does not redraw, so the graphics follow at the next Refresh.
 */
#include "objects/pager_object.h"

#include <algorithm>
#include <cstdio>

#include "core/save_archive.h"
#include "objects/game_link.h"
#include "pg50/debug.h"
#include "scene/graphics.h"

namespace {

// The format must take one size_t. The longest key, "pager_msg_sender_" with 20 digits, needs 38
// bytes with its terminator, so 40 are enough.
std::string NumberedKey(const char* format, size_t index) {
    char key[40];
    std::snprintf(key, sizeof key, format, index);
    return key;
}

}  // namespace

cPagerObject::cPagerObject() {
    SetClassCode(kClassPager);
}

void cPagerObject::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    cObject::LoadFromXml(document, element);
    m_textGraphic = FindGraphics("text");
    m_senderGraphic = FindGraphics("sender");
    m_countGraphic = FindGraphics("count");
}

void cPagerObject::OnLoaded() {
    Refresh();
}

void cPagerObject::HandleCommand(const std::string& text, const std::string& sender) {
    if (text.empty()) return;
    const int32_t count = int32_t(m_messages.size());
    if (text == "next_page") {
        if (m_currentPage < count - 1) ++m_currentPage;
        Refresh();
        return;
    }
    if (text == "prev_page") {
        if (m_currentPage > 0) --m_currentPage;
        Refresh();
        return;
    }
    // Paging is handled above, so a full list can still be paged; a refused message changes
    // neither the page nor the graphics.
    if (m_messages.size() >= kMaxMessages) {
        PG50::pfWriteDbg("cPagerObject %s: already %zu messages; \"%s\" is not added", GetName().c_str(), kMaxMessages,
                         text.c_str());
        return;
    }
    m_messages.push_back(stMessage{text, sender});
    m_currentPage = int32_t(m_messages.size()) - 1;
    Refresh();
    // Sent last, so a handler of the signal finds the new message stored and written to the
    // graphics.
    SendGameSignal(this, "$new_message", false);
}

void cPagerObject::Refresh() {
    const int32_t count = int32_t(m_messages.size());
    // An empty list leaves the last text in place, while the counter below becomes "0/0".
    if (m_textGraphic && m_currentPage >= 0 && m_currentPage < count) {
        const stMessage& message = m_messages[size_t(m_currentPage)];
        m_textGraphic->SetText(message.text, true, true);
        if (m_senderGraphic) m_senderGraphic->SetText(message.sender.empty() ? "unknown" : message.sender, true, true);
    }
    if (m_countGraphic) {
        char counter[32];
        std::snprintf(counter, sizeof counter, "%d/%d", count > 0 ? m_currentPage + 1 : 0, count);
        m_countGraphic->SetText(counter, true, true);
    }
}

void cPagerObject::SaveKindKeys(cSaveArchive& own) {
    own.PutInt("pager_msg_count", int32_t(m_messages.size()));
    own.PutInt("pager_current_page", m_currentPage);
    for (size_t i = 0; i < m_messages.size(); ++i) {
        own.PutString(NumberedKey("pager_msg_text_%zu", i), m_messages[i].text);
        own.PutString(NumberedKey("pager_msg_sender_%zu", i), m_messages[i].sender);
    }
}

void cPagerObject::LoadKindKeys(cSaveArchive& own) {
    int32_t count = 0;
    if (!own.GetInt("pager_msg_count", count)) return;
    int32_t page = 0;
    own.GetInt("pager_current_page", page);
    m_messages.clear();
    const size_t wanted = size_t(std::clamp<int32_t>(count, 0, int32_t(kMaxMessages)));
    for (size_t i = 0; i < wanted; ++i) {
        stMessage message;
        if (!own.GetString(NumberedKey("pager_msg_text_%zu", i), message.text)) {
            PG50::pfWriteDbg("cPagerObject %s: the saved list ends after %zu of %d messages", GetName().c_str(), i,
                             count);
            break;
        }
        own.GetString(NumberedKey("pager_msg_sender_%zu", i), message.sender);
        m_messages.push_back(std::move(message));
    }
    // std::clamp needs low <= high, which an empty list would break with 0 and -1. A saved page 7
    // with three messages becomes 2.
    m_currentPage = m_messages.empty() ? 0 : std::clamp<int32_t>(page, 0, int32_t(m_messages.size()) - 1);
}
