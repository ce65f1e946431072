// Object sounds off for the length of a batch of events the player should not
// hear one by one (a board dealt or put back at once); the switch gets back
// the value it had, so nested batches leave it as they found it.
#pragma once

#include "media/sound_manager.h"

class cObjectSoundsOff {
public:
    cObjectSoundsOff() : m_sounds(GetSoundManager()) {
        if (!m_sounds) return;
        m_were = m_sounds->AreObjectSoundsEnabled();
        m_sounds->SetObjectSoundsEnabled(false);
    }
    ~cObjectSoundsOff() {
        if (m_sounds) m_sounds->SetObjectSoundsEnabled(m_were);
    }
    cObjectSoundsOff(const cObjectSoundsOff&) = delete;
    cObjectSoundsOff& operator=(const cObjectSoundsOff&) = delete;

private:
    cSoundManager* m_sounds;
    bool m_were = true;
};
