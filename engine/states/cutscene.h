// cCutscene: the cutscene player. A scene object may own one to play the
// voice-over of a cutscene file ("PlayVOFromCutscene").
//
// Only what the scene object touches is declared so far; the player itself
// comes with the cutscene screen's issue, and until then no object holds one.
#pragma once

#include <string>

class cCutscene {
public:
    cCutscene() = default;
    virtual ~cCutscene();
    cCutscene(const cCutscene&) = delete;
    cCutscene& operator=(const cCutscene&) = delete;

    // Seconds played, and the cutscene's `duration`.
    float GetPlayTime() const { return m_playTime; }
    void SetPlayTime(float seconds) { m_playTime = seconds; }
    float GetLength() const { return m_length; }
    bool IsPaused() const { return m_paused; }

    // Brings subtitles and their voice-over sounds up to the play time, which
    // the caller has already advanced. Not built yet.
    void UpdateSubtitles(float dt);
    // Pauses or resumes the voice-over sounds; nothing when unchanged. Not
    // built yet.
    void PauseVoiceOver(bool paused);
    // Reads the cutscene file (without a template) and starts its voice-over;
    // false when there is none to play. Not built yet: false.
    bool PlayVoiceOver(const std::string& fileName);

protected:
    float m_playTime = 0.0f;
    float m_length = 0.0f;
    bool m_paused = false;
};

// Destroys a player and lets go of its voice-over sounds; nothing for null.
void DeleteCutscene(cCutscene* cutscene);
