/*
 * Turns a sound file into 16-bit mono or stereo frames at the mix rate, or into a record of where
 * to read them later. LoadSoundData asks the cache first, then goes by the file's leading bytes: a
 * WAV is decoded at once, while an Ogg Vorbis file only has its headers checked and comes out
 * deferred or streamed. DecodeDeferredQuietly does the postponed work, and DecodedSounds keeps
 * such results under path, size and change time. Both formats end in ConvertForMix, which
 * resamples and mixes down.
 */
#include "fmod/sound_data.h"

#include <SDL.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "pg50/debug.h"
#include "pg50/file.h"

namespace FMOD::detail {

namespace {

// Decoded bytes at the source rate, before conversion; guards memory against
// files that claim or decode to absurd lengths.
constexpr size_t kMaxSourceBytes = size_t(256) << 20;
// Sixteen holes in a row are skipped; the seventeenth ends the decode as broken. A good read
// starts the count again.
constexpr int kMaxConsecutiveHoles = 16;

// One count for each thread, so a decode on another thread does not show in the caller's number.
thread_local uint64_t t_decodes = 0;

// A regular file's size and change time (nanoseconds); false for anything else.
bool StatFile(const std::string& path, int64_t& size, int64_t& time) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = int64_t(info.st_size);
    // Nanoseconds tell apart two writes within the same second, where the file system records
    // times that finely.
    time = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

enum class EFormat { kUnknown, kOgg, kWav };

EFormat SniffFormat(std::FILE* file) {
    unsigned char head[12] = {};
    // A short file leaves got below 12, so the WAVE test cannot match on bytes that were not read.
    const size_t got = std::fread(head, 1, sizeof(head), file);
    if (got >= 4 && std::memcmp(head, "OggS", 4) == 0) return EFormat::kOgg;
    if (got == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) return EFormat::kWav;
    return EFormat::kUnknown;
}

// Converts interleaved frames of any SDL format and rate to 16-bit frames at
// the mix rate, one or two channels.
FMOD_RESULT ConvertForMix(const uint8_t* data, size_t bytes, SDL_AudioFormat format, int channels, int rate,
                          SoundData& out) {
    if (channels < 1 || channels > 255 || rate < kMinRate || rate > kMaxRate) return FMOD_ERR_FORMAT;
    const size_t frameBytes = size_t(SDL_AUDIO_BITSIZE(format) / 8) * size_t(channels);
    if (frameBytes == 0) return FMOD_ERR_FORMAT;
    // Drops a cut-off last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame, become 8.
    bytes -= bytes % frameBytes;
    // Before converting: SDL holds all of the result, and more in its working
    // buffers, before its length could be looked at.
    if (ResampledLength(bytes / frameBytes, rate) > kMaxInMemoryFrames) return FMOD_ERR_MEMORY;

    std::vector<int16_t> converted;
    if (format == AUDIO_S16SYS && rate == kMixRate) {
        converted.resize(bytes / 2);
        // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
        if (bytes) std::memcpy(converted.data(), data, bytes);
    } else {
        SDL_AudioStream* stream =
            SDL_NewAudioStream(format, Uint8(channels), rate, AUDIO_S16SYS, Uint8(channels), kMixRate);
        if (!stream) return FMOD_ERR_FORMAT;
        // Fed in pieces of 16384 whole frames, which keeps each length within the int SDL takes:
        // 255 channels of 32-bit samples make about 16.7 million bytes.
        const size_t chunk = frameBytes * 16384;
        bool ok = true;
        for (size_t offset = 0; ok && offset < bytes; offset += chunk) {
            ok = SDL_AudioStreamPut(stream, data + offset, int(std::min(chunk, bytes - offset))) == 0;
        }
        ok = ok && FinishResampling(stream, format, channels, rate);
        const int available = ok ? SDL_AudioStreamAvailable(stream) : 0;
        if (ok && size_t(available) / 2 / size_t(channels) > kMaxInMemoryFrames) ok = false;
        int got = 0;
        if (ok && available > 0) {
            converted.resize(size_t(available) / 2);
            got = SDL_AudioStreamGet(stream, converted.data(), available);
        }
        SDL_FreeAudioStream(stream);
        if (!ok || got < 0) return FMOD_ERR_FORMAT;
        // Cuts off what the silence fed by FinishResampling became. 1000 source frames at 22050 Hz
        // keep at most 2000 here, however many the stream gave.
        const size_t frames = std::min(size_t(got) / 2 / size_t(channels), ResampledLength(bytes / frameBytes, rate));
        converted.resize(frames * size_t(channels));
    }

    const size_t frames = converted.size() / size_t(channels);
    if (frames > kMaxInMemoryFrames) return FMOD_ERR_MEMORY;
    converted.resize(frames * size_t(channels));
    if (channels <= 2) {
        out.pcm = std::move(converted);
        out.channels = channels;
    } else {
        out.channels = DownmixFrames(converted.data(), frames, channels, out.pcm);
    }
    out.frames = frames;
    return FMOD_OK;
}

// Decodes the whole file whatever mode was asked for, so a WAV is held in memory even when a
// stream was requested. Its path stays empty, as nothing reads the file again.
FMOD_RESULT LoadWav(const std::string& path, SoundData& out) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return FMOD_ERR_FILE_BAD;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw, on failure too, so there is nothing to close here.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) return FMOD_ERR_FORMAT;
    const FMOD_RESULT result = ConvertForMix(buffer, length, spec.format, spec.channels, spec.freq, out);
    SDL_FreeWAV(buffer);
    return result;
}

// Decodes a whole Ogg Vorbis file that is already open.
FMOD_RESULT DecodeOgg(OggVorbis_File& file, int channels, long rate, SoundData& out) {
    std::vector<int16_t> pcm;
    std::vector<char> buffer(16384);
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    int holes = 0;
    bool broken = false;
    for (;;) {
        int link = 0;
        // Asks for signed 16-bit samples in the machine's byte order. The answer is in bytes: 0 at
        // the end, negative for a hole or an error.
        const long got = ov_read(&file, buffer.data(), int(buffer.size()), bigEndian, 2, 1, &link);
        if (got == 0) break;
        if (got == OV_HOLE && ++holes <= kMaxConsecutiveHoles) continue;
        if (got < 0) {
            broken = true;
            break;
        }
        holes = 0;
        // A chained file whose later part changes format ends where it changes.
        const vorbis_info* info = ov_info(&file, link);
        if (!info || info->channels != channels || info->rate != rate) break;
        // Checked before growing, so the vector does not pass 256 MiB, about 25 minutes of 44.1
        // kHz stereo. Too long a file fails as a whole and is not cut short.
        if ((pcm.size() + size_t(got) / 2) * 2 > kMaxSourceBytes) return FMOD_ERR_MEMORY;
        const size_t at = pcm.size();
        pcm.resize(at + size_t(got) / 2);
        std::memcpy(pcm.data() + at, buffer.data(), size_t(got) / 2 * 2);
    }
    // An error after some good frames keeps those frames; the file fails only when nothing was
    // decoded before it.
    if (broken && pcm.empty()) return FMOD_ERR_FORMAT;
    return ConvertForMix(reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size() * 2, AUDIO_S16SYS, channels,
                         int(rate), out);
}

FMOD_RESULT LoadOgg(const std::string& path, FMOD_MODE mode, SoundData& out) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return FMOD_ERR_FORMAT;
    const vorbis_info* info = ov_info(&file, -1);
    FMOD_RESULT result = FMOD_ERR_FORMAT;
    if (info && info->channels >= 1 && info->channels <= 255 && info->rate >= kMinRate && info->rate <= kMaxRate) {
        // FMOD_CREATESAMPLE wins over FMOD_CREATESTREAM when both are set. With neither, the
        // length decides: at 48000 Hz, 240000 frames are held in memory and 240001 are streamed. A
        // negative total, where the length cannot be told, streams too.
        bool inMemory = (mode & FMOD_CREATESAMPLE) != 0;
        if (!inMemory && !(mode & FMOD_CREATESTREAM)) {
            const ogg_int64_t total = ov_pcm_total(&file, -1);
            inMemory = total >= 0 && double(total) <= kInMemorySeconds * double(info->rate);
        }
        // Held in memory, it is decoded at its first play: a playlist opens
        // every track at once and plays them one after another.
        out.deferred = inMemory;
        out.stream = !inMemory;
        out.path = path;
        result = FMOD_OK;
    }
    // Closes the file as well, and ends the life of info, so the rate and channels must be read
    // before this.
    ov_clear(&file);
    return result;
}

}  // namespace

// Rounds up so that a last partial frame is kept: 3 frames at 48000 Hz are 2.76 at the mix rate
// and give 3. The product is taken in 64 bits, as frames times 44100 soon outgrows 32.
size_t ResampledLength(size_t frames, long rate) {
    if (rate <= 0) return 0;
    return size_t((uint64_t(frames) * uint64_t(kMixRate) + uint64_t(rate) - 1) / uint64_t(rate));
}

bool FinishResampling(_SDL_AudioStream* stream, uint16_t format, int channels, long rate) {
    // An eighth of a second, but at least 4096 frames: 48000 Hz gets 6000, 8000 Hz gets 4096.
    const size_t padFrames = std::max<size_t>(4096, size_t(rate) / 8);
    const size_t bytes = padFrames * size_t(SDL_AUDIO_BITSIZE(format) / 8) * size_t(channels);
    // Unsigned 8-bit samples rest at 0x80; zero bytes there would be a full negative swing, not
    // silence.
    std::vector<uint8_t> silence(bytes, format == AUDIO_U8 ? 0x80 : 0x00);
    return SDL_AudioStreamPut(stream, silence.data(), int(bytes)) == 0 && SDL_AudioStreamFlush(stream) == 0;
}

// Averages the channels of each frame, rounding toward zero: six channels holding 600 and five
// zeros give 100. The 32-bit sum has ample room for the 255 channels callers let through. in must
// not point into out, which is resized before in is read.
int DownmixFrames(const int16_t* in, size_t frames, int channels, std::vector<int16_t>& out) {
    if (channels <= 2) {
        out.assign(in, in + frames * size_t(channels));
        return channels;
    }
    out.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        int32_t sum = 0;
        for (int c = 0; c < channels; ++c) sum += in[f * size_t(channels) + size_t(c)];
        out[f] = int16_t(sum / channels);
    }
    return 1;
}

FMOD_RESULT LoadSoundData(const char* name, FMOD_MODE mode, DecodedSounds* cache,
                          std::shared_ptr<const SoundData>& out) {
    out.reset();
    if (!name || !*name) return FMOD_ERR_FILE_NOTFOUND;
    const std::string path = PG50::TFile::ResolvePath(name);
    int64_t fileSize = 0;
    int64_t fileTime = 0;
    // A missing path and a directory both answer not found; a regular file that cannot be opened
    // answers FMOD_ERR_FILE_BAD further down.
    if (!StatFile(path, fileSize, fileTime)) return FMOD_ERR_FILE_NOTFOUND;
    // A request for a stream passes the cache by, since what it holds is whole decoded sounds.
    if (cache && !(mode & FMOD_CREATESTREAM)) {
        if (auto decoded = cache->Find(path, fileSize, fileTime)) {
            out = std::move(decoded);
            return FMOD_OK;
        }
    }

    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return FMOD_ERR_FILE_BAD;
    const EFormat format = SniffFormat(file);
    std::fclose(file);

    auto data = std::make_shared<SoundData>();
    FMOD_RESULT result = FMOD_ERR_FORMAT;
    if (format == EFormat::kOgg) {
        result = LoadOgg(path, mode, *data);
    } else if (format == EFormat::kWav) {
        result = LoadWav(path, *data);
    }
    if (result != FMOD_OK) {
        ReportDecodeFailure(name, result);
        return result;
    }
    data->name = name;
    out = std::move(data);
    return FMOD_OK;
}

FMOD_RESULT DecodeDeferredQuietly(const SoundData& pending, std::shared_ptr<const SoundData>& out) {
    out.reset();
    ++t_decodes;
    auto data = std::make_shared<SoundData>();
    // Taken before the file is read. If the file changes during the decode, the older stamp no
    // longer matches and Find drops the entry; a stamp taken afterwards could pass old frames off
    // as the new file's.
    if (!StatFile(pending.path, data->fileSize, data->fileTime)) data->fileSize = -1;
    FMOD_RESULT result = FMOD_ERR_FORMAT;
    OggVorbis_File file;
    if (ov_fopen(pending.path.c_str(), &file) == 0) {
        const vorbis_info* info = ov_info(&file, -1);
        // Checked again although LoadOgg did so, because the file may have been replaced between
        // opening and first play.
        if (info && info->channels >= 1 && info->channels <= 255 && info->rate >= kMinRate && info->rate <= kMaxRate)
            result = DecodeOgg(file, info->channels, info->rate, *data);
        ov_clear(&file);
    }
    if (result != FMOD_OK) return result;
    // Only the name is carried over. deferred stays false, which is how Sound::decode knows there
    // is nothing left to do.
    data->name = pending.name;
    out = std::move(data);
    return FMOD_OK;
}

void ReportDecodeFailure(const std::string& name, FMOD_RESULT result) {
    PG50::pfWriteDbg("Sound: cannot decode %s (error %d)", name.c_str(), int(result));
}

FMOD_RESULT DecodeDeferred(const SoundData& pending, std::shared_ptr<const SoundData>& out) {
    const FMOD_RESULT result = DecodeDeferredQuietly(pending, out);
    if (result != FMOD_OK) ReportDecodeFailure(pending.name, result);
    return result;
}

uint64_t DecodesOnThisThread() {
    return t_decodes;
}

std::shared_ptr<const SoundData> DecodedSounds::Find(const std::string& path, int64_t size, int64_t time) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->path != path) continue;
        // Keep leaves one entry at most for a path, so a stale match ends the search.
        if (it->size != size || it->time != time) {
            m_entries.erase(it);  // the file changed since
            return nullptr;
        }
        // Moves the hit to the back, the most recently used end: a hit on A turns A, B, C into B,
        // C, A.
        std::rotate(it, it + 1, m_entries.end());
        return m_entries.back().data;
    }
    return nullptr;
}

void DecodedSounds::Keep(const std::string& path, std::shared_ptr<const SoundData> decoded) {
    if (!decoded || path.empty()) return;
    // The old entry goes even when the new data turns out not to be kept, since it is superseded
    // either way.
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.path == path; });
    if (decoded->fileSize < 0) return;
    // Braces evaluate from left to right, so the size and time are read before decoded is moved
    // from.
    Entry entry{path, decoded->fileSize, decoded->fileTime, std::move(decoded)};
    if (Bytes(entry) > kMostBytes) return;
    size_t total = Bytes(entry);
    for (const Entry& kept : m_entries) total += Bytes(kept);
    // Drops from the least recently used end until the new entry fits: with 2, 1 and 1 MiB kept,
    // adding 1 MiB drops only the first. The entry fits alone, so the loop stops by the end of the
    // list. Sounds still using dropped data hold it themselves.
    auto first = m_entries.begin();
    while (total > kMostBytes) total -= Bytes(*first++);
    m_entries.erase(m_entries.begin(), first);
    m_entries.push_back(std::move(entry));
}

}  // namespace FMOD::detail
