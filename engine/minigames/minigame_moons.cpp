/*
 * Turning a circle rotates the `current` pointers of its slots and animates the objects to their
 * new cells, while `cell`, `start` and `needed` stay as the level set them. Load may run before
 * the level is read, so it leaves bare names in m_slots, and LoadLevel then binds them to objects
 * of the puzzle window or falls back to the start objects. The circles are checked once, in
 * LoadLevel, and CmdShiftCircle indexes m_slots with their numbers unchecked. CheckSlots judges
 * the board and also tells the objects the outcome, so calling it has visible effects.
 */
#include "minigames/minigame_moons.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "scene/transformation.h"
#include "script/event.h"

namespace {

// The names of one "slot" element. They are gathered before m_slots is touched, because a saved
// board must first be compared with the level's start names.
struct stSlotNames {
    std::string cell;
    std::string start;
    std::string needed;
};

}  // namespace

cMinigameMoons::cMinigameMoons() : cMinigameStateEx("minigame_moons") {
    RegisterBoundCallback("ShiftCircle", &cMinigameMoons::CmdShiftCircle);
    RegisterStaticCallback("ResetMinigame", CmdResetMinigame);
}

cGameState* NewMinigameMoons() {
    return new cMinigameMoons();
}

// --- The level ---

void cMinigameMoons::ResetLevel() {
    m_moveTime = 0.0f;
    m_slots.clear();
    m_circles.clear();
    m_savedNamesDamaged = false;
}

void cMinigameMoons::LoadLevel(const PG50::TiXmlElement* settings) {
    // Without settings this value stands and the slot and circle lists end up empty.
    m_moveTime = 0.4f;
    std::vector<stSlotNames> names;
    std::vector<std::string> circleIds;
    if (settings) {
        XmlGetFloat(settings, "move_time", m_moveTime);
        for (const PG50::TiXmlElement* slot = settings->FirstChildElement("slot"); slot;
             slot = slot->NextSiblingElement("slot")) {
            stSlotNames& slotNames = names.emplace_back();
            XmlGetString(slot, "cell", slotNames.cell);
            XmlGetString(slot, "start_object", slotNames.start);
            XmlGetString(slot, "needed", slotNames.needed);
        }
        for (const PG50::TiXmlElement* circle = settings->FirstChildElement("circle"); circle;
             circle = circle->NextSiblingElement("circle")) {
            XmlGetString(circle, "ids", circleIds.emplace_back());
        }
    }

    // ResetLevel empties the list, so slots found here were put there by Load and carry saved
    // names.
    bool restored = !m_slots.empty();
    if (restored) {
        std::vector<std::string> startNames;
        for (const stSlotNames& slotNames : names) startNames.push_back(slotNames.start);
        if (!AreSavedNamesUsable(startNames)) {
            PG50::pfWriteDbg("%s: the saved slots do not hold the level's objects; the slots start over",
                             m_name.c_str());
            restored = false;
        }
    }
    // Either way m_slots now has as many entries as `names`, which the shared index in the loop
    // below depends on.
    if (!restored) m_slots.assign(names.size(), stMoonsSlot{});
    m_savedNamesDamaged = false;

    cObject* window = GetPuzzleWindow();
    auto find = [window](const std::string& name) -> cObject* {
        return !name.empty() && window ? window->FindChild(name, true) : nullptr;
    };
    for (size_t i = 0; i < names.size(); ++i) {
        stMoonsSlot& slot = m_slots[i];
        slot.start = find(names[i].start);
        slot.needed = find(names[i].needed);
        slot.cell = find(names[i].cell);
        if (restored) {
            // A restored object is bound but not moved here; only start objects are placed at
            // their cells.
            slot.current = find(slot.savedName);
            slot.savedName.clear();
        } else {
            slot.current = slot.start;
            PlaceAtCell(slot, 0.0f);
        }
    }

    for (const std::string& ids : circleIds) {
        // For four slots "0,2,3" fits, while "0,2,2" fails on the repeat and "1,4" on the range.
        // An out-of-range number would make CmdShiftCircle read past m_slots.
        std::vector<int32_t> circle = ParseNumberList(ids, ',');
        std::set<int32_t> seen;
        const bool fits = std::all_of(circle.begin(), circle.end(), [&](int32_t slot) {
            return slot >= 0 && size_t(slot) < m_slots.size() && seen.insert(slot).second;
        });
        if (!fits) {
            // Kept empty, so later circles keep their numbers.
            PG50::pfWriteDbg("%s: circle %zu (\"%s\") names a slot twice or outside the %zu slots", m_name.c_str(),
                             m_circles.size(), ids.c_str(), m_slots.size());
            circle.clear();
        }
        m_circles.push_back(std::move(circle));
    }

    // A board solved already completes without a sound.
    cSoundManager* sounds = GetSoundManager();
    // The earlier setting is remembered and put back, so sounds that were off already stay off.
    const bool soundsWere = sounds && sounds->AreObjectSoundsEnabled();
    if (sounds) sounds->SetObjectSoundsEnabled(false);
    // The order of the test matters: on a completed puzzle CheckSlots is not run, so its objects
    // get no events.
    if (!m_complete && CheckSlots()) CompleteMinigame(EventKind::None, nullptr);
    if (sounds) sounds->SetObjectSoundsEnabled(soundsWere);
}

bool cMinigameMoons::AreSavedNamesUsable(const std::vector<std::string>& startNames) const {
    if (m_savedNamesDamaged || m_slots.size() != startNames.size()) return false;
    // Multisets ignore the order but count repeats. With start names a, b, c the saved c, a, b
    // passes and a, a, c fails. Slots that start empty are matched by as many empty names, which
    // is what Save writes for them.
    std::multiset<std::string> expected(startNames.begin(), startNames.end());
    std::multiset<std::string> saved;
    for (const stMoonsSlot& slot : m_slots) saved.insert(slot.savedName);
    return saved == expected;
}

void cMinigameMoons::PlaceAtCell(const stMoonsSlot& slot, float time) {
    if (!slot.current || !slot.cell) return;
    const PG50::TVec2 at = slot.cell->GetPosition();
    cTransformation::AnimateProperty(slot.current, kPropertyPosition, time, false, false, false, at.x, at.y);
}

// --- Play ---

bool cMinigameMoons::CheckSlots() {
    // There is no early exit on a mismatch, since the remaining objects still need their event.
    // Two null pointers compare equal, so a slot that needs nothing is right while it is empty.
    bool solved = true;
    for (const stMoonsSlot& slot : m_slots) {
        const bool right = slot.current == slot.needed;
        if (slot.current) slot.current->FireEvent(right ? EventKind::OnSuccess : EventKind::OnFail, false);
        solved = solved && right;
    }
    return solved;
}

bool cMinigameMoons::CmdShiftCircle(int, cObject*) {
    // strtol gives 0 for text without digits, so such an argument turns circle 0.
    const long number = std::strtol(GetCallbackArgument().c_str(), nullptr, 10);
    if (number < 0 || size_t(number) >= m_circles.size()) return true;
    const std::vector<int32_t>& circle = m_circles[size_t(number)];
    if (circle.empty()) return true;
    // Kept aside because the first step of the loop overwrites this slot. A circle 2,5,7 holding
    // A, B, C ends as B, C, A: slot 2 takes B, slot 5 takes C, and slot 7 gets the remembered A.
    cObject* first = m_slots[size_t(circle.front())].current;
    for (size_t i = 1; i < circle.size(); ++i) {
        stMoonsSlot& slot = m_slots[size_t(circle[i - 1])];
        slot.current = m_slots[size_t(circle[i])].current;
        PlaceAtCell(slot, m_moveTime);
    }
    stMoonsSlot& last = m_slots[size_t(circle.back())];
    last.current = first;
    PlaceAtCell(last, m_moveTime);
    // The pointers are final already, so the board is judged while the objects are still gliding.
    if (CheckSlots()) CompleteMinigame(EventKind::None, nullptr);
    return true;
}

bool cMinigameMoons::CmdResetMinigame(int eventKind, cObject* target) {
    // The callback is static and works on the state being played; for another kind of state the
    // cast gives null and just the base reset runs.
    auto* puzzle = dynamic_cast<cMinigameMoons*>(GetCurrentPlayableState());
    if (puzzle && !puzzle->m_complete) {
        for (stMoonsSlot& slot : puzzle->m_slots) {
            slot.current = slot.start;
            puzzle->PlaceAtCell(slot, 0.0f);
        }
    }
    return cMinigameState::CmdResetMinigame(eventKind, target);
}

// --- Saving ---

void cMinigameMoons::Save(cSaveArchive& archive) {
    cMinigameState::Save(archive);
    if (!m_started) return;
    archive.PutInt(m_name + "_count", int32_t(m_slots.size()));
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const cObject* current = m_slots[i].current;
        // An empty slot still writes its key, with an empty name, so Load can treat a missing key
        // as damage.
        archive.PutString(m_name + "_cell_" + std::to_string(i), current ? current->GetName() : std::string());
    }
}

void cMinigameMoons::Load(cSaveArchive& archive) {
    cMinigameState::Load(archive);
    // Entered in this run, the slots keep the objects they hold: the scene
    // they stand in is not read back.
    if (!m_started || m_entered) return;
    int32_t count = 0;
    archive.GetInt(m_name + "_count", count);
    // A damaged count must not size the list beyond what the record holds.
    const int32_t members = archive.GetMemberCount();
    // A count of 500 in a record of 40 members gives 40 slots and sets the flag, and LoadLevel
    // then starts the slots over. The flag is needed because the clamped size could happen to
    // match the level.
    m_savedNamesDamaged = count < 0 || count > members;
    m_slots.assign(size_t(std::clamp(count, 0, members)), stMoonsSlot{});
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!archive.GetString(m_name + "_cell_" + std::to_string(i), m_slots[i].savedName)) {
            m_savedNamesDamaged = true;
        }
    }
}
