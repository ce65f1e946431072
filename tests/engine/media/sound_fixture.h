// A sound manager on the no-sound output, driven by hand: each Frame runs the
// manager's update, mixes the frame's audio through the test hook and then
// runs the library's update, where finished channels end (the frame loop's
// order). Sounds are small WAV files written into a temporary asset folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/playing_sound.h"
#include "media/sound_manager.h"
#include "media/sound_owner.h"
#include "support/test_util.h"

namespace hoe_test {

// A mono 44.1 kHz 16-bit WAV file whose every sample is value.
std::string ConstantWav(size_t frames, int16_t value);

// An owner that logs what its records tell it.
class RecordingOwner : public cSoundOwner {
public:
    std::vector<std::string> events;  // "end <id>", "gone <id>"
    std::function<void(cPlayingSound*)> onEnd;
    void OnSoundEnd(cPlayingSound* record) override;
    void OnSoundDestroyed(cPlayingSound* record) override;
};

class SoundTest : public testing::Test {
protected:
    static constexpr int kRate = 44100;

    void SetUp() override;
    void TearDown() override;

    // Writes assets/<name>.
    void WriteAsset(const std::string& name, const std::string& bytes) const;
    // Writes assets/sounds/sounds.xml with the given "sound" elements and
    // loads it into the manager.
    void LoadTable(const std::string& soundElements);

    // One frame of dt seconds; answers the left channel of the mixed audio.
    std::vector<float> Frame(float dt);
    // Frames of dt until the predicate holds, at most limit of them; answers
    // how many ran.
    int FramesUntil(const std::function<bool()>& done, float dt, int limit = 10000);

    static float Volume(const cPlayingSound* record);
    static bool Paused(const cPlayingSound* record);
    bool InPlaying(const cPlayingSound* record) const;
    bool InPending(const cPlayingSound* record) const;

    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<cSoundManager> m_manager;
    std::string m_debug;  // the debug output of SetUp (the engine's start)
};

}  // namespace hoe_test
