// The sound library: an FMOD-style low-level API on SDL2 audio with our own
// mixer. The engine plays sounds only through this header.
//
// Output: 44.1 kHz stereo. Sounds are Ogg Vorbis (libvorbisfile) or WAV (SDL).
// When no audio device is available, or PG50_NOSOUND=1 asks for none, the
// no-sound output takes over: nothing is heard, but channels still advance
// with the platform clock at each System::update, so sounds end on time.
//
// Threads: every call comes from the main thread. The only other thread is the
// audio device's callback, which mixes; it shares nothing but the mixer's
// locked voice table.
//
// Results: every call answers an FMOD_RESULT. Output parameters are written
// even on failure (null, 0, false), so a caller that ignores results stays on
// safe ground.
#pragma once

#include <cstdint>
#include <memory>

enum FMOD_RESULT : int {
    FMOD_OK = 0,
    FMOD_ERR_INVALID_PARAM,   // a null or out-of-range argument
    FMOD_ERR_INVALID_HANDLE,  // a channel whose play has ended, was stolen or never started
    FMOD_ERR_INITIALIZED,     // init or setOutput after init
    FMOD_ERR_UNINITIALIZED,   // a call that needs init before it
    FMOD_ERR_FILE_NOTFOUND,   // no such file
    FMOD_ERR_FILE_BAD,        // the file could not be read or reopened
    FMOD_ERR_FORMAT,          // neither Ogg Vorbis nor WAV we can decode, or corrupt
    FMOD_ERR_MEMORY,          // a sound too long to hold in memory
};

enum FMOD_OUTPUTTYPE : int {
    FMOD_OUTPUTTYPE_AUTODETECT = 0,  // the default audio device, else the no-sound output
    FMOD_OUTPUTTYPE_SDL = 1,         // an SDL audio device (what autodetect gives when one opens)
    FMOD_OUTPUTTYPE_NOSOUND = 2,     // silent; channels advance with System::update
};

typedef unsigned int FMOD_MODE;
constexpr FMOD_MODE FMOD_DEFAULT = 0x0;         // loop off; in memory or streamed as the sound's length suggests
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x1;        // play once
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x2;     // repeat from the start without end
constexpr FMOD_MODE FMOD_CREATESTREAM = 0x80;   // decode while playing (Ogg); WAV is always held in memory
constexpr FMOD_MODE FMOD_CREATESAMPLE = 0x100;  // hold the whole sound in memory (an Ogg: decoded at its first play)

typedef unsigned int FMOD_INITFLAGS;
constexpr FMOD_INITFLAGS FMOD_INIT_NORMAL = 0x0;

// Version of this library, 0xAAAABBCC for AAAA.BB.CC.
constexpr unsigned int FMOD_VERSION = 0x00010000;

// Extra creation information: this library takes none, so only null is accepted.
struct FMOD_CREATESOUNDEXINFO;

namespace FMOD {

class System;
class Sound;
class Channel;
class ChannelGroup;  // no channel groups: only null is accepted where one is asked

}  // namespace FMOD

// Creates a system; release it with System::release.
FMOD_RESULT FMOD_System_Create(FMOD::System** system);

namespace FMOD {

namespace detail {
struct SystemState;
struct SoundData;
class PendingDecode;
}  // namespace detail

// Operations shared by channels. A Channel stays a valid object for the life of
// its System; once its play has ended, been stopped or been stolen, every call
// on it answers "not playing" and changes nothing.
class ChannelControl {
public:
    // Whether the play is still running. A paused channel counts as playing; a
    // channel that reached its end counts as playing until the next
    // System::update. *isplaying is false for an ended or invalid channel.
    FMOD_RESULT isPlaying(bool* isplaying);
    // Ends the play now; the voice is free for the next playSound.
    FMOD_RESULT stop();
    // A paused channel keeps its place and is silent.
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    // Linear gain, 1 = as recorded. Negative values count as 0; a value that
    // is not a finite number is refused.
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);

protected:
    ChannelControl(detail::SystemState* system, int voice, uint32_t generation)
        : m_system(system), m_voice(voice), m_generation(generation) {}
    ~ChannelControl() = default;

    detail::SystemState* m_system;
    int m_voice;  // -1: a channel that never plays
    uint32_t m_generation;
};

class Channel : public ChannelControl {
public:
    // Made by System::playSound only.
    Channel(detail::SystemState* system, int voice, uint32_t generation) : ChannelControl(system, voice, generation) {}
};

namespace Testing {
bool IsDecoded(const Sound* sound);
}  // namespace Testing

// A sound opened from a file. Immutable but for its loop mode. A sound held in
// memory is decoded at its first play; createSound reads the file's headers.
// The library keeps what it decoded lately (a few megabytes), so a sound made
// again from an unchanged file starts decoded.
class Sound {
public:
    // Frees the sound; channels playing it stop.
    FMOD_RESULT release();
    // The loop bits (FMOD_LOOP_OFF, FMOD_LOOP_NORMAL) take effect at the next
    // playSound; other bits are ignored.
    FMOD_RESULT setMode(FMOD_MODE mode);
    // Loop bit, and FMOD_CREATESTREAM or FMOD_CREATESAMPLE as the sound was made.
    FMOD_RESULT getMode(FMOD_MODE* mode);
    // Decodes a sound held in memory now rather than at its first play, for a
    // caller that knows a quiet moment. Answers what that play would: FMOD_OK,
    // or the error of a decoding that failed (kept; never tried again).
    // Nothing to do for a streamed or decoded sound.
    FMOD_RESULT decode();
    // Starts decoding a sound held in memory on the library's own thread, for
    // a caller that knows a play is near. The first play (or decode) waits for
    // it when it is under way, decodes it at once when it has not started, and
    // answers as it would have. Nothing to do for a streamed or decoded sound,
    // or one already asked.
    FMOD_RESULT decodeAhead();

private:
    friend class System;
    friend struct detail::SystemState;
    friend bool Testing::IsDecoded(const Sound* sound);
    Sound(detail::SystemState* system, std::shared_ptr<const detail::SoundData> data, FMOD_MODE mode);
    ~Sound();

    detail::SystemState* m_system;
    std::shared_ptr<const detail::SoundData> m_data;
    FMOD_MODE m_mode;
    FMOD_RESULT m_decodeError = FMOD_OK;
    std::shared_ptr<detail::PendingDecode> m_ahead;  // a decode under way on the library's thread
};

class System {
public:
    // Closes the output and frees every sound and channel of this system.
    FMOD_RESULT release();

    FMOD_RESULT getVersion(unsigned int* version);
    // Audio devices available: 0 when PG50_NOSOUND=1, when SDL's audio driver
    // does not start, or when it is SDL's "dummy" driver (no device: it would
    // advance sounds by the wall clock and throw the mix away). The "disk"
    // driver counts as a device: it writes the mix to a file at a sound card's
    // pace.
    FMOD_RESULT getNumDrivers(int* numdrivers);
    // Before init only.
    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    // After init: FMOD_OUTPUTTYPE_SDL or FMOD_OUTPUTTYPE_NOSOUND, the output in use.
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
    // Opens the output with maxchannels voices (at most 32; more are capped).
    // When no device opens, the no-sound output is used and init succeeds.
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);

    // Opens an Ogg Vorbis or WAV file (the format is read from the content).
    // Names resolve like every platform file name: '\' separates, and letter
    // case is matched loosely. On failure *sound is null.
    FMOD_RESULT createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    // Starts a play of the sound on a free voice; when all voices are busy, the
    // oldest play that does not loop is stolen (the oldest play of all when
    // every one loops). *channel is always set when given: on failure it is a
    // channel that never plays. A sound held in memory that fails to decode at
    // its first play answers FMOD_ERR_FORMAT (or FMOD_ERR_MEMORY) at every play.
    FMOD_RESULT playSound(Sound* sound, ChannelGroup* channelgroup, bool paused, Channel** channel);
    // Once per frame. Advances the no-sound output by the platform clock's
    // time since the last update, and ends the channels that reached their end.
    FMOD_RESULT update();

private:
    friend FMOD_RESULT(::FMOD_System_Create)(System** system);
    friend struct detail::SystemState;
    System();
    ~System();

    std::unique_ptr<detail::SystemState> m_state;
};

}  // namespace FMOD
