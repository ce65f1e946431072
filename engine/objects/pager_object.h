// cPagerObject: the "pager" object kind, a list of messages (a text and a
// sender each) shown one at a time in the object's text graphics "text" and
// "sender", with a counter "current/total" in its graphic "count": a notice
// board, a letter tray. Scripts page through it and add messages with
// "ShowMessagePager"; a new message becomes the shown one and is announced
// with the signal "$new_message". The list is saved with the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/object.h"

class cGraphics;

class cPagerObject : public cObject {
public:
    // The saved messages are numbered in 8 bits.
    static constexpr size_t kMaxMessages = 255;

    struct stMessage {
        std::string text;
        std::string sender;
    };

    cPagerObject();

    // The object, then its three text graphics.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // Shows the current message.
    void OnLoaded() override;

    // "next_page" and "prev_page" (exact words) turn the page within the
    // list; any other text is a new message from the sender, shown at once
    // and announced. An empty text does nothing; a message past the last
    // that can be saved is refused.
    void HandleCommand(const std::string& text, const std::string& sender);
    // The current message and the counter into the graphics; the texts are
    // string-table ids (a text that is none is shown as it is), an empty
    // sender shows "unknown".
    void Refresh();

    const std::vector<stMessage>& GetMessages() const { return m_messages; }
    int32_t GetCurrentPage() const { return m_currentPage; }

protected:
    // "pager_msg_count", "pager_current_page", then "pager_msg_text_<i>" and
    // "pager_msg_sender_<i>" per message.
    void SaveKindKeys(cSaveArchive& own) override;
    // Replaces the list with the saved one, up to the first message whose
    // text is missing, and keeps the page within it.
    void LoadKindKeys(cSaveArchive& own) override;

private:
    std::vector<stMessage> m_messages;
    int32_t m_currentPage = 0;
    cGraphics* m_textGraphic = nullptr;
    cGraphics* m_senderGraphic = nullptr;
    cGraphics* m_countGraphic = nullptr;
};
