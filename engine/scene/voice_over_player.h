// cVoiceOverPlayer: what a scene object keeps of the voice-over it plays from
// a cutscene file: the play time the object advances, the length that ends
// it, and the pause. The cutscene player (cCutscene) derives from it; the
// object owns it and destroys it through this base.
#pragma once

class cVoiceOverPlayer {
public:
    cVoiceOverPlayer() = default;
    virtual ~cVoiceOverPlayer();
    cVoiceOverPlayer(const cVoiceOverPlayer&) = delete;
    cVoiceOverPlayer& operator=(const cVoiceOverPlayer&) = delete;

    // Seconds played, and the cutscene's `duration`.
    float GetPlayTime() const { return m_playTime; }
    void SetPlayTime(float seconds) { m_playTime = seconds; }
    float GetLength() const { return m_length; }
    bool IsPaused() const { return m_paused; }

    // Brings subtitles and their voice-over sounds up to the play time, which
    // the caller has already advanced.
    virtual void UpdateSubtitles(float dt) = 0;
    // Pauses or resumes the voice-over sounds; nothing when unchanged.
    virtual void PauseVoiceOver(bool paused) = 0;

protected:
    float m_playTime = 0.0f;
    float m_length = 0.0f;
    bool m_paused = false;
};
