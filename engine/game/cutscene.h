// cCutscene: the cutscene player. A scene object may own one, through its
// base cVoiceOverPlayer, to play the voice-over of a cutscene file
// ("PlayVOFromCutscene").
//
// Only what the scene object touches is declared so far; the player itself
// comes with the cutscene screen's issue, and until then no object holds one.
#pragma once

#include <string>

#include "scene/voice_over_player.h"

class cCutscene : public cVoiceOverPlayer {
public:
    cCutscene() = default;
    ~cCutscene() override;

    // Brings subtitles and their voice-over sounds up to the play time, which
    // the caller has already advanced. Not built yet.
    void UpdateSubtitles(float dt) override;
    // Pauses or resumes the voice-over sounds; nothing when unchanged. Not
    // built yet.
    void PauseVoiceOver(bool paused) override;
    // Reads the cutscene file (without a template) and starts its voice-over;
    // false when there is none to play. Not built yet: false.
    bool PlayVoiceOver(const std::string& fileName);
};

// Destroys a player and lets go of its voice-over sounds; nothing for null.
void DeleteCutscene(cCutscene* cutscene);
