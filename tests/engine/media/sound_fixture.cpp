/*
 * Supplies the helpers the sound tests share: a WAV writer, an owner that logs its calls and the
 * fixture that runs the engine by hand. SetUp starts the engine before it makes the manager, and
 * TearDown takes them down the other way round. Between the two, Frame moves time on, and the
 * small queries read a record's channel or the manager's lists.
 */
#include "sound_fixture.h"

#include <algorithm>
#include <cmath>

#include "fmod/fmod_testing.h"
#include "media/sound_engine.h"
#include "pg50/asset_manager.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/random.h"

namespace hoe_test {

std::string ConstantWav(size_t frames, int16_t value) {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    for (size_t i = 0; i < frames; ++i) data += u16(uint16_t(value));
    // Numbers are written low byte first. The RIFF size is the data plus the 36 header bytes that
    // follow it: 1000 frames give 2000 data bytes and a size of 2036.
    return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(44100) +
           u32(44100 * 2) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

void RecordingOwner::OnSoundEnd(cPlayingSound* record) {
    // Logged before the handler runs, as the handler may release the record or set off further
    // events.
    events.push_back("end " + record->GetId());
    if (onEnd) onEnd(record);
}

void RecordingOwner::OnSoundDestroyed(cPlayingSound* record) {
    events.push_back("gone " + record->GetId());
}

void SoundTest::SetUp() {
    PG50::TPlatform::ResetForTests();
    PG50::TPlatform::UseTestClock(true, 5000);
    PG50::TRandom::Seed(1234);
    m_dir = std::make_unique<TempWorkDir>();
    PG50::pfDebugCaptureBegin();
    InitSoundEngine();
    m_debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    m_manager = std::make_unique<cSoundManager>();
}

void SoundTest::TearDown() {
    // The manager goes first, then the cached assets, and the engine they play through last.
    m_manager.reset();
    PG50::TAssetManager::GetInstance()->Clear();
    ReleaseSoundEngine();
    m_dir.reset();
    PG50::TPlatform::ResetForTests();
}

void SoundTest::WriteAsset(const std::string& name, const std::string& bytes) const {
    m_dir->Write("assets/" + name, bytes);
}

void SoundTest::LoadTable(const std::string& soundElements) {
    WriteAsset("sounds/sounds.xml", "<root>" + soundElements + "</root>");
    m_manager->LoadSoundTable("sounds/sounds.xml");
}

std::vector<float> SoundTest::Frame(float dt) {
    m_manager->Update(dt);
    // Rounded, not cut: 0.01f is slightly below 0.01 and would give 440 frames instead of 441. A
    // dt of 0 mixes nothing but still runs both updates.
    const size_t frames = size_t(std::lround(double(dt) * kRate));
    std::vector<float> mix(frames * 2);
    if (frames > 0) FMOD::Testing::MixFrames(GetSoundSystem(), unsigned(frames), mix.data());
    cSoundManager::UpdateEngine();
    std::vector<float> left(frames);
    for (size_t i = 0; i < frames; ++i) left[i] = mix[i * 2];
    return left;
}

int SoundTest::FramesUntil(const std::function<bool()>& done, float dt, int limit) {
    int frames = 0;
    while (!done() && frames < limit) {
        Frame(dt);
        ++frames;
    }
    // A result equal to limit can mean that the predicate never held.
    return frames;
}

float SoundTest::Volume(const cPlayingSound* record) {
    // Stays at -1 for a record without a channel, which no real volume matches.
    float volume = -1.0f;
    if (FMOD::Channel* channel = record->GetChannel()) channel->getVolume(&volume);
    return volume;
}

bool SoundTest::Paused(const cPlayingSound* record) {
    bool paused = false;
    if (FMOD::Channel* channel = record->GetChannel()) channel->getPaused(&paused);
    return paused;
}

bool SoundTest::InPlaying(const cPlayingSound* record) const {
    const auto& list = m_manager->GetPlaying();
    return std::find(list.begin(), list.end(), record) != list.end();
}

bool SoundTest::InPending(const cPlayingSound* record) const {
    const auto& list = m_manager->GetPending();
    return std::find(list.begin(), list.end(), record) != list.end();
}

}  // namespace hoe_test
