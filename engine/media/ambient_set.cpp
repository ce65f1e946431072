/*
 * Plays a location's background sounds as entries that wait, sound and wait again. Start fills
 * m_active with indices into m_entries, and Update then works through that list each step, turning
 * an expired countdown into a held record and a finished record into a new wait or a new draw.
 * Before Start has run Update finds nothing to do, and StopAll brings the set back to that state.
 */
#include "media/ambient_set.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "media/fmod_sound.h"
#include "media/playing_sound.h"
#include "media/sound_manager.h"
#include "pg50/random.h"

namespace {

// Room reserved up front, not a limit: the active list grows past it when a set has more entries.
constexpr size_t kActiveRoom = 16;

float FiniteOrZero(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

cAmbientSet::cAmbientSet(cSoundManager& manager, std::string name) : m_manager(manager), m_name(std::move(name)) {}

cAmbientSet::~cAmbientSet() {
    StopAll();
}

void cAmbientSet::AddEntry(const std::string& id, float minTime, float maxTime, int32_t weight) {
    stSoundRef entry;
    entry.id = id;
    // Cleaned before the comparison below, because a NaN compares false and would slip past the
    // swap.
    entry.minTime = FiniteOrZero(minTime);
    entry.maxTime = FiniteOrZero(maxTime);
    if (entry.maxTime < entry.minTime) std::swap(entry.minTime, entry.maxTime);
    entry.weight = weight < 0 ? 0 : weight;
    m_entries.push_back(std::move(entry));
}

// With times 5 and 8.5 the range is 3.5 and whole is 3, so the draw adds 0, 1 or 2 and the delay
// is 5, 6 or 7. The cap on whole keeps its cast to uint32_t in range.
void cAmbientSet::NewDelay(stSoundRef& entry) const {
    const double range = double(entry.maxTime) - double(entry.minTime);
    // Delays are min_time plus whole seconds of the range; a range under one
    // second leaves none to draw, so the delay is min_time.
    const double whole = std::floor(std::min(range, double(std::numeric_limits<uint32_t>::max())));
    entry.countdown = entry.minTime;
    if (whole >= 1.0) entry.countdown += float(PG50::TRandom::Rand32() % uint32_t(whole));
}

bool cAmbientSet::HasWeights() const {
    for (const stSoundRef& entry : m_entries) {
        if (entry.weight > 0) return true;
    }
    return false;
}

// Treats the weights as adjoining spans: 0, 2 and 3 total 5, so draws 0 and 1 pick index 1, and
// draws 2 to 4 pick index 2.
int32_t cAmbientSet::ChooseWeighted() const {
    uint64_t total = 0;
    for (const stSoundRef& entry : m_entries) total += uint64_t(entry.weight);
    if (total == 0) return 0;
    const uint64_t draw = PG50::TRandom::Rand32() % total;
    uint64_t sum = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const uint64_t weight = uint64_t(m_entries[i].weight);
        if (weight != 0 && draw >= sum && draw < sum + weight) return int32_t(i);
        sum += weight;
    }
    return 0;
}

void cAmbientSet::Start() {
    // Every held record goes, weighted ones too: an entry that leaves the
    // active list would otherwise keep its record for good.
    for (stSoundRef& entry : m_entries) {
        if (entry.record) entry.record->Release();
        entry.record = nullptr;
    }
    m_active.clear();
    m_active.reserve(kActiveRoom);
    if (m_manager.IsSoundEnabledForRun() && m_manager.IsEngineEnabled()) {
        for (stSoundRef& entry : m_entries) {
            const cSoundDescription* description = entry.sound ? nullptr : m_manager.FindDescription(entry.id);
            if (description) entry.sound = PG50::TFMODSound::GetSound(description->source, false);
            if (entry.sound) entry.sound->Decode();
        }
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].weight != 0) continue;
        NewDelay(m_entries[i]);
        m_active.push_back(int32_t(i));
    }
    // ChooseWeighted answers 0 even for an empty set or when entry 0 is already listed above, so
    // it is asked only once a weight is known to exist.
    if (HasWeights()) {
        const int32_t chosen = ChooseWeighted();
        NewDelay(m_entries[size_t(chosen)]);
        m_active.push_back(chosen);
    }
}

void cAmbientSet::Update(float dt) {
    for (size_t i = 0; i < m_active.size();) {
        const int32_t index = m_active[i];
        if (index < 0 || size_t(index) >= m_entries.size()) {
            // The erase moves the next index into this slot, so i must not advance.
            m_active.erase(m_active.begin() + std::ptrdiff_t(i));
            continue;
        }
        stSoundRef& entry = m_entries[size_t(index)];
        entry.countdown -= dt;
        // The countdown keeps falling during a play, so the held record is what prevents a second
        // start. When PlaySound returns null the countdown stays at zero and the next step tries
        // again.
        if (entry.countdown <= 0.0f && !entry.record) {
            entry.countdown = 0.0f;
            entry.record = m_manager.PlaySound(entry.id, true);
        }
        if (entry.record && entry.record->IsFinished()) {
            entry.record->Release();
            entry.record = nullptr;
            if (entry.weight != 0) {
                // The chain's next entry plays as soon as its own delay allows.
                m_active[i] = ChooseWeighted();
            } else {
                NewDelay(entry);
            }
        }
        ++i;
    }
}

void cAmbientSet::StopAll() {
    for (stSoundRef& entry : m_entries) {
        if (entry.record) entry.record->Release(true);
        entry.record = nullptr;
        entry.sound.reset();
    }
    m_active.clear();
}
