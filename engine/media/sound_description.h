// cSoundDescription: one entry of the sound table, what "sounds/sounds.xml"
// and "music/music.xml" say about a sound id.
#pragma once

#include <string>

class cSoundDescription {
public:
    std::string source;     // file under the asset root, with the sound asset's options
    std::string group;      // the sound group whose volume scales this sound
    bool loop = false;      // repeats; has no play clock and no group stop ends it
    float playFade = 0.0f;  // seconds of fade-in when started or resumed
    float killFade = 0.0f;  // seconds of fade-out when stopped or paused
    float pan = 0.0f;       // stored, not applied
    float pitch = 1.0f;     // stored, not applied
    float volume = 1.0f;    // the sound's own volume, 0..1
};
