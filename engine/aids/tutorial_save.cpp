// cTutorial: the record "game_tutorial" (the shown message, then the waiting
// ones) and the keys of one message.
#include <algorithm>
#include <cstdio>
#include <string>

#include "aids/tutorial.h"
#include "core/save_archive.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// "msg_00", "curr_01_at_name": a number of at least two digits.
std::string Numbered(const char* format, size_t index) {
    char buffer[32];
    // The cast makes the size_t fit the %u of the formats, whatever its width. With "msg_%02u",
    // index 3 gives "msg_03" and index 100 gives "msg_100". Load must build its keys with the same
    // formats as Save.
    std::snprintf(buffer, sizeof buffer, format, unsigned(index));
    return buffer;
}

}  // namespace

// --- One message ---

void cTutorialMessage::Save(cSaveArchive& record, const std::string& prefix) const {
    record.PutString(prefix + "_text", text);
    record.PutString(prefix + "_action_text", actionText);
    record.PutString(prefix + "_target", target);
    record.PutBool(prefix + "_highlighted", highlighted);
    record.PutBool(prefix + "_click_anywhere", clickAnywhere);
    // The position is saved as a pair or not at all. If either coordinate is exactly -1, as in
    // (-1, 200), neither key is written, so the 200 is not kept.
    if (position.x != -1.0f && position.y != -1.0f) {
        record.PutFloat(prefix + "_x", position.x);
        record.PutFloat(prefix + "_y", position.y);
    }
    if (arrowOffset.x != 0.0f) record.PutFloat(prefix + "_arrow_pos_x", arrowOffset.x);
    if (arrowOffset.y != 0.0f) record.PutFloat(prefix + "_arrow_pos_y", arrowOffset.y);
    if (arrowAngle != 0.0f) record.PutFloat(prefix + "_arrow_angle", arrowAngle);
    // The count covers the unnamed targets too, although the loop writes no keys for them. For the
    // names "a", "", "c" it is 3, with keys under _00 and _02 only, so Load still reaches the last
    // one.
    record.PutUInt(prefix + "_at_count", uint32_t(extraTargets.size()));
    for (size_t i = 0; i < extraTargets.size(); ++i) {
        const stTutorialTarget& extra = extraTargets[i];
        if (extra.name.empty()) continue;
        const std::string at = prefix + Numbered("_%02u", i);
        record.PutString(at + "_at_name", extra.name);
        if (extra.arrowOffset.x != 0.0f) record.PutFloat(at + "_arrow_pos_x", extra.arrowOffset.x);
        if (extra.arrowOffset.y != 0.0f) record.PutFloat(at + "_arrow_pos_y", extra.arrowOffset.y);
        if (extra.arrowAngle != 0.0f) record.PutFloat(at + "_arrow_angle", extra.arrowAngle);
    }
}

// The text is what proves that a message exists: Save writes it unconditionally, and without it
// Load returns false before reading anything else. Extra targets are appended rather than
// replaced, so call this on a newly made message, as cTutorial::Load does.
bool cTutorialMessage::Load(const cSaveArchive& record, const std::string& prefix) {
    if (!record.GetString(prefix + "_text", text)) return false;
    record.GetString(prefix + "_action_text", actionText);
    record.GetString(prefix + "_target", target);
    record.GetBool(prefix + "_highlighted", highlighted);
    record.GetBool(prefix + "_click_anywhere", clickAnywhere);
    record.GetFloat(prefix + "_x", position.x);
    record.GetFloat(prefix + "_y", position.y);
    record.GetFloat(prefix + "_arrow_pos_x", arrowOffset.x);
    record.GetFloat(prefix + "_arrow_pos_y", arrowOffset.y);
    record.GetFloat(prefix + "_arrow_angle", arrowAngle);
    uint32_t count = 0;
    record.GetUInt(prefix + "_at_count", count);
    // A count from a damaged save cannot ask for more targets than the record
    // has keys.
    const uint32_t limit = std::min(count, uint32_t(std::max(record.GetMemberCount(), 0)));
    for (uint32_t i = 0; i < limit; ++i) {
        const std::string at = prefix + Numbered("_%02u", i);
        stTutorialTarget extra;
        // A missing or empty name is a gap that Save left, not the end of the list, so the loop
        // goes on. The gaps close on loading: "a", "", "c" comes back as two targets.
        if (!record.GetString(at + "_at_name", extra.name) || extra.name.empty()) continue;
        record.GetFloat(at + "_arrow_pos_x", extra.arrowOffset.x);
        record.GetFloat(at + "_arrow_pos_y", extra.arrowOffset.y);
        record.GetFloat(at + "_arrow_angle", extra.arrowAngle);
        extraTargets.push_back(std::move(extra));
    }
    return true;
}

// --- The record ---

void cTutorial::Save(cSaveArchive& record) {
    // Without a window nothing is written, not even "msg_cnt".
    if (!m_window) return;
    cObject* target = FindTarget(std::string());
    if (m_active && target && !m_window->IsVisible() && !m_closeReported) {
        // The close the next update would report: its effects belong in this
        // save. The update then only finishes it.
        m_closeReported = true;
        // m_closeReported is set before the event fires, so a handler that saves again does not
        // report the same close twice.
        target->FireEvent(EventKind::OnTutorialMessageClose, false);
        // The handler may have changed the tutorial, so the window is tested again and the target
        // looked up afresh instead of using the old pointer.
        if (!m_window) return;
        target = FindTarget(std::string());
    }
    if (!m_active || !target) {
        // A count of zero makes Load stop once it has emptied the queue.
        record.PutInt("msg_cnt", 0);
        return;
    }
    // The current message is counted even when its window is hidden and "curr" is not written.
    // With two messages waiting the count is 3, and Load takes the one off again to find msg_00
    // and msg_01.
    record.PutInt("msg_cnt", int32_t(m_queue.size() + 1));
    cObject* root = GetScriptHost().GetCurrentLocationRoot();
    record.PutString("location", root ? root->GetName() : std::string());
    const bool shown = m_window->IsVisible();
    record.PutBool("curr_message", shown);
    if (shown) m_current.Save(record, "curr");
    for (size_t i = 0; i < m_queue.size(); ++i) m_queue[i].Save(record, Numbered("msg_%02u", i));
}

void cTutorial::Load(const cSaveArchive& record) {
    bool shown = false;
    int32_t count = 0;
    std::string location;
    record.GetBool("curr_message", shown);
    record.GetInt("msg_cnt", count);
    record.GetString("location", location);
    // The saved game's messages replace whatever a game played before left
    // waiting.
    m_queue.clear();
    // The record is used only if its location still has a root here. Otherwise the queue stays
    // empty and m_current is left as it was.
    if (count <= 0 || !GetScriptHost().GetLocationRoot(location)) return;

    if (shown) {
        cTutorialMessage message;
        if (message.Load(record, "curr")) {
            // The shown message goes to the front of the queue as a copy and then moves into
            // m_current. The copy must come first, since the move leaves the local one emptied. If
            // "curr" cannot be read, the waiting messages are still loaded.
            m_queue.push_back(message);
            m_current = std::move(message);
            m_restored = true;
        }
    }
    // A count from a damaged save stops at the record's size and at the first
    // message that is not there.
    const int32_t limit = std::min(count - 1, record.GetMemberCount());
    // The limit may be zero or less, in which case nothing is read. A count of 1 means only the
    // current message was there.
    for (int32_t i = 0; i < limit; ++i) {
        cTutorialMessage message;
        if (!message.Load(record, Numbered("msg_%02u", size_t(i)))) {
            PG50::pfWriteDbg("cTutorial::Load: message %d of %d is missing; the rest are left out", int(i),
                             int(count - 1));
            break;
        }
        m_queue.push_back(std::move(message));
    }
}
