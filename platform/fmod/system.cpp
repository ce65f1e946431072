/*
 * Runs the sound system from creation to shutdown. After init, either an SDL device pulls the mix
 * through a callback on its own thread, or, with no device, each update mixes as much as the clock
 * has moved into a scratch buffer, so that plays still advance and end. Sounds made here are
 * listed in the shared state, and those not released are deleted at shutdown. init must come
 * before createSound, playSound and update, and update has to be called regularly to free ended
 * voices.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fmod/fmod.h"
#include "fmod/system_state.h"
#include "pg50/debug.h"
#include "pg50/platform.h"

namespace FMOD::detail {

namespace {

// The longest step the no-sound output takes at one update; a longer gap
// (a stopped debugger, a clock switched under it) is not caught up.
constexpr uint32_t kMaxSilentStepMs = 10000;

// Unset, empty or exactly "0" leaves sound on; any other value, even "no", turns it off.
bool NoSoundRequested() {
    const char* value = std::getenv("PG50_NOSOUND");
    return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace

bool SystemState::StartSdlAudio() {
    if (NoSoundRequested()) return false;
    // SDL counts the starts of a subsystem, so sdlAudio makes sure of one start for the one quit
    // in Shutdown. It stays set when the driver proves to be the dummy one.
    if (!sdlAudio) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        sdlAudio = true;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    // The dummy driver throws the mix away: no device. The disk driver writes it
    // to a file at a sound card's pace, so a mix can be heard back without a
    // sound server.
    return driver && std::strcmp(driver, "dummy") != 0;
}

void SystemState::DeviceCallback(void* user, Uint8* stream, int length) {
    auto* state = static_cast<SystemState*>(user);
    float* out = reinterpret_cast<float*>(stream);
    // length is in bytes, 8 for each stereo float frame: 8192 bytes are 1024 frames.
    const size_t frames = size_t(length) / (2 * sizeof(float));
    state->mixer->Mix(out, frames);
    // Voices add up, so several loud ones can pass full scale.
    for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SystemState::AdvanceSilentOutput() {
    const bool isTest = PG50::TPlatform::IsTestClock();
    const uint32_t now = PG50::TPlatform::GetTime();
    if (isTest != clockWasTest) {
        // The clock changed under us; its two readings are unrelated.
        clockWasTest = isTest;
        clockLast = now;
        clockRemainder = 0;
        return;
    }
    const uint32_t ms = std::min(PG50::TPlatform::ElapsedMs(clockLast, now), kMaxSilentStepMs);
    clockLast = now;
    // The remainder carries the part of a frame that whole milliseconds leave over, so the output
    // does not drift. 16 ms make 705600, which is 705 frames and 600 left; the next 16 ms make
    // 706200, which is 706 frames.
    const uint64_t total = uint64_t(ms) * kMixRate + clockRemainder;
    size_t frames = size_t(total / 1000);
    clockRemainder = total % 1000;
    // scratch holds two floats a frame. It must not be empty, or the loop would not end; init
    // fills it whenever the output is the silent one.
    const size_t chunk = scratch.size() / 2;
    while (frames > 0) {
        const size_t n = std::min(frames, chunk);
        mixer->Mix(scratch.data(), n);
        frames -= n;
    }
}

// The device closes first, because its callback uses the mixer without checking for it. Each step
// copes with a system that was not initialized, as the destructor calls this either way.
void SystemState::Shutdown() {
    if (device) {
        SDL_CloseAudioDevice(device);  // waits for a running callback
        device = 0;
    }
    if (mixer) mixer->StopAll();
    // Deleted directly, since Sound::release would erase from the list while it is being walked.
    for (Sound* sound : sounds) delete sound;
    sounds.clear();
    decodeWorker.reset();
    decoded.Clear();
    mixer.reset();
    if (sdlAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio = false;
    }
    initialized = false;
}

}  // namespace FMOD::detail

FMOD_RESULT FMOD_System_Create(FMOD::System** system) {
    if (!system) return FMOD_ERR_INVALID_PARAM;
    *system = new FMOD::System();
    return FMOD_OK;
}

namespace FMOD {

System::System() : m_state(std::make_unique<detail::SystemState>()) {}

System::~System() {
    m_state->Shutdown();
}

// Sounds not yet released are deleted along with the system, so pointers to them end here too.
FMOD_RESULT System::release() {
    delete this;
    return FMOD_OK;
}

FMOD_RESULT System::getVersion(unsigned int* version) {
    if (!version) return FMOD_ERR_INVALID_PARAM;
    *version = FMOD_VERSION;
    return FMOD_OK;
}

FMOD_RESULT System::getNumDrivers(int* numdrivers) {
    if (!numdrivers) return FMOD_ERR_INVALID_PARAM;
    *numdrivers = 0;
    // Zero drivers with FMOD_OK means the game would run silent. Asking may start SDL's audio,
    // even before init.
    if (!m_state->StartSdlAudio()) return FMOD_OK;
    // Some drivers cannot list their devices and still open the default one.
    const int count = SDL_GetNumAudioDevices(0);
    *numdrivers = count < 0 ? 1 : count;
    return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output) {
    if (m_state->initialized) return FMOD_ERR_INITIALIZED;
    if (output != FMOD_OUTPUTTYPE_AUTODETECT && output != FMOD_OUTPUTTYPE_SDL && output != FMOD_OUTPUTTYPE_NOSOUND) {
        return FMOD_ERR_INVALID_PARAM;
    }
    m_state->requestedOutput = output;
    return FMOD_OK;
}

// Before init this is the output asked for, afterwards the one really in use: a request for SDL
// answers NOSOUND if no device opened.
FMOD_RESULT System::getOutput(FMOD_OUTPUTTYPE* output) {
    if (!output) return FMOD_ERR_INVALID_PARAM;
    *output = m_state->initialized ? m_state->output : m_state->requestedOutput;
    return FMOD_OK;
}

FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata) {
    detail::SystemState& s = *m_state;
    if (s.initialized) return FMOD_ERR_INITIALIZED;
    if (maxchannels < 1) return FMOD_ERR_INVALID_PARAM;
    // Made before the device opens, since the callback may run as soon as the device is unpaused.
    // A request for 100 channels gets 32 voices.
    s.mixer = std::make_unique<detail::Mixer>(std::min(maxchannels, detail::Mixer::kMaxVoices));
    s.output = FMOD_OUTPUTTYPE_NOSOUND;
    if (s.requestedOutput != FMOD_OUTPUTTYPE_NOSOUND && s.StartSdlAudio()) {
        SDL_AudioSpec want{};
        want.freq = detail::kMixRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = detail::SystemState::kBufferFrames;
        want.callback = &detail::SystemState::DeviceCallback;
        want.userdata = &s;
        SDL_AudioSpec have{};
        // The 0 at the end allows no changes, so SDL converts for the hardware and the callback
        // gets the stereo floats it expects.
        s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (s.device) {
            s.output = FMOD_OUTPUTTYPE_SDL;
            SDL_PauseAudioDevice(s.device, 0);
        } else {
            PG50::pfWriteDbg("Sound: no sound device opened (%s); the game runs silent", SDL_GetError());
        }
    }
    if (s.output == FMOD_OUTPUTTYPE_NOSOUND) {
        s.scratch.assign(size_t(detail::SystemState::kBufferFrames) * 2, 0.0f);
        // The clock is read now so that the first update does not count the time before init.
        s.clockWasTest = PG50::TPlatform::IsTestClock();
        s.clockLast = PG50::TPlatform::GetTime();
        s.clockRemainder = 0;
    }
    s.initialized = true;
    return FMOD_OK;
}

FMOD_RESULT System::createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound) {
    if (!sound) return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!name || exinfo) return FMOD_ERR_INVALID_PARAM;
    if (!m_state->initialized) return FMOD_ERR_UNINITIALIZED;
    std::shared_ptr<const detail::SoundData> data;
    const FMOD_RESULT result = detail::LoadSoundData(name, mode, &m_state->decoded, data);
    if (result != FMOD_OK) return result;
    // Of the caller's mode only looping is kept. The other bit tells what the sound became, not
    // what was asked: a short file under FMOD_DEFAULT reads FMOD_CREATESAMPLE.
    const FMOD_MODE loop = (mode & FMOD_LOOP_NORMAL) ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
    *sound = new Sound(m_state.get(), data, loop | (data->stream ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE));
    m_state->sounds.push_back(*sound);
    return FMOD_OK;
}

FMOD_RESULT System::playSound(Sound* sound, ChannelGroup* channelgroup, bool paused, Channel** channel) {
    if (!channel) return FMOD_ERR_INVALID_PARAM;
    *channel = &m_state->deadChannel;
    // From here on a failure leaves the caller with the dead channel, not a null pointer.
    if (!m_state->initialized) return FMOD_ERR_UNINITIALIZED;
    if (!sound || sound->m_system != m_state.get() || channelgroup) return FMOD_ERR_INVALID_PARAM;
    // Must come before m_data is used below, as decoding replaces it.
    if (const FMOD_RESULT decoded = sound->decode(); decoded != FMOD_OK) return decoded;
    std::unique_ptr<detail::StreamDecoder> stream;
    if (sound->m_data->stream) {
        // A spare decoder is already at its first frame, which saves opening the file and reading
        // its headers again.
        stream = m_state->mixer->TakeSpareStream(sound->m_data);
        if (!stream) stream = detail::StreamDecoder::Open(sound->m_data->path);
        if (!stream) return FMOD_ERR_FILE_BAD;
    }
    const detail::Mixer::Handle handle =
        m_state->mixer->Start(sound->m_data, std::move(stream), (sound->m_mode & FMOD_LOOP_NORMAL) != 0, paused, sound);
    *channel = &m_state->channels.emplace_back(m_state.get(), handle.voice, handle.generation);
    return FMOD_OK;
}

FMOD_RESULT System::update() {
    if (!m_state->initialized) return FMOD_ERR_UNINITIALIZED;
    if (m_state->output == FMOD_OUTPUTTYPE_NOSOUND) m_state->AdvanceSilentOutput();
    // Runs after the silent output has advanced, so a play that ends in this step gives up its
    // voice in the same update.
    m_state->mixer->CollectEnded();
    return FMOD_OK;
}

}  // namespace FMOD
