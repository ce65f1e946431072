// cAmbientSet: the ambience of one location, read from "sounds/<id>.xml".
//
// Entries of weight 0 repeat on their own, each after a random delay between
// its min_time and max_time (whole seconds above min_time). Entries with a
// weight form one chain: one of them plays at a time, and when it ends the
// next is drawn by weight. Only the sound manager makes and updates sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

class cPlayingSound;
class cSoundManager;
namespace PG50 {
class TFMODSound;
}

class cAmbientSet {
public:
    struct stSoundRef {
        cPlayingSound* record = nullptr;  // the play this entry holds, null when none
        std::string id;                   // sound id of the sound table
        int32_t weight = 0;               // 0: repeats on its own; never negative
        float countdown = 0.0f;           // seconds until the entry plays
        float minTime = 0.0f;
        float maxTime = 0.0f;  // never below minTime
        // The decoded sound, held while the set is started, so that a repeat
        // does not decode it again in the middle of play.
        boost::shared_ptr<PG50::TFMODSound> sound;
    };

    cAmbientSet(cSoundManager& manager, std::string name);
    // Lets go of every held record.
    ~cAmbientSet();
    cAmbientSet(const cAmbientSet&) = delete;
    cAmbientSet& operator=(const cAmbientSet&) = delete;

    // Appends an entry: negative or non-numeric values count as 0, and the
    // times are exchanged when max_time is below min_time.
    void AddEntry(const std::string& id, float minTime, float maxTime, int32_t weight);

    // (Re)starts the set: every held record is let go, every weight-0 entry
    // and one entry drawn by weight get a new delay and become active. The
    // entries' sounds are decoded now (a location is entered behind a full
    // fade) and held until StopAll.
    void Start();
    // Counts the active entries down, plays those that are due, and lets go
    // of what has finished (a weight-0 entry waits a new delay, the chain
    // draws its next entry).
    void Update(float dt);
    // Silences the set: every held record stops at once and is let go, and
    // no entry stays active, so nothing plays until the next Start.
    void StopAll();

    const std::string& GetName() const { return m_name; }
    const std::vector<stSoundRef>& GetEntries() const { return m_entries; }
    // Entry indices counting down or playing.
    const std::vector<int32_t>& GetActive() const { return m_active; }

private:
    void NewDelay(stSoundRef& entry) const;
    // An entry index drawn by weight; 0 when no entry has a weight.
    int32_t ChooseWeighted() const;
    bool HasWeights() const;

    cSoundManager& m_manager;
    std::string m_name;
    std::vector<stSoundRef> m_entries;
    std::vector<int32_t> m_active;
};
