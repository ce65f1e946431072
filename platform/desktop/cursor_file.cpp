// Reading Windows cursor files: the icon directory of ".cur" and ".ico" (the
// picture decoded by SDL2_image) and the RIFF chunks of an animated ".ani".
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "desktop/cursor.h"
#include "pg50/debug.h"
#include "pg50/file.h"

namespace PG50::desktop {

namespace {

// No cursor file comes near this; anything larger is not one.
constexpr size_t kMaxFileBytes = 8u << 20;
constexpr size_t kMaxFrames = 256;
constexpr size_t kMaxSteps = 4096;
// An ".ani" counts time in sixtieths of a second.
constexpr uint32_t kJiffiesPerSecond = 60;

struct stBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;

    bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    uint16_t U16(size_t at) const { return uint16_t(data[at] | (data[at + 1] << 8)); }
    uint32_t U32(size_t at) const {
        return uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
               (uint32_t(data[at + 3]) << 24);
    }
    uint32_t U32Big(size_t at) const {
        return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) |
               uint32_t(data[at + 3]);
    }
    bool Tag(size_t at, const char* tag) const { return Has(at, 4) && std::memcmp(data + at, tag, 4) == 0; }
    stBytes Sub(size_t offset, size_t count) const { return stBytes{data + offset, count}; }
};

struct stSurface {
    SDL_Surface* surface = nullptr;
    explicit stSurface(SDL_Surface* s) : surface(s) {}
    ~stSurface() {
        if (surface) SDL_FreeSurface(surface);
    }
    stSurface(const stSurface&) = delete;
    stSurface& operator=(const stSurface&) = delete;
};

// A 32-bit picture with its own alpha keeps that alpha (Windows ignores the
// mask then); SDL2_image takes the alpha from the mask alone.
void ApplyDibAlpha(const stBytes& dib, TCursor::stFrame& frame) {
    if (!dib.Has(0, 40)) return;
    const uint32_t headerSize = dib.U32(0);
    const int32_t width = int32_t(dib.U32(4));
    const int32_t height = int32_t(dib.U32(8));
    const uint16_t bits = dib.U16(14);
    const uint32_t compression = dib.U32(16);
    const uint32_t coloursUsed = dib.U32(32);
    if (bits != 32 || compression != 0 || coloursUsed > 256 || headerSize < 40 || headerSize > 1024) return;
    if (width != int32_t(frame.width) || height != int32_t(frame.height) * 2) return;
    const size_t start = size_t(headerSize) + size_t(coloursUsed) * 4;
    const size_t rowBytes = size_t(frame.width) * 4;
    if (!dib.Has(start, rowBytes * frame.height)) return;
    bool anyAlpha = false;
    for (size_t i = 0; i < size_t(frame.width) * frame.height && !anyAlpha; ++i) anyAlpha = dib.data[start + i * 4 + 3];
    if (!anyAlpha) return;
    for (uint32_t y = 0; y < frame.height; ++y) {
        const uint8_t* row = dib.data + start + rowBytes * (frame.height - 1 - y);  // rows bottom first
        uint32_t* out = frame.pixels.data() + size_t(y) * frame.width;
        for (uint32_t x = 0; x < frame.width; ++x) out[x] = (out[x] & 0x00FFFFFFu) | (uint32_t(row[x * 4 + 3]) << 24);
    }
}

// The size in the picture's own header, which is what the decoder allocates
// for, whatever the directory entry says: a PNG's IHDR, or a DIB's info
// header (12 bytes with 16-bit sizes, or longer), whose height counts the
// mask as well. False when the header is too short to hold it.
bool HeaderSize(const stBytes& image, bool png, uint32_t& width, uint32_t& height) {
    if (png) {
        if (!image.Has(0, 24) || !image.Tag(12, "IHDR")) return false;
        width = image.U32Big(16);
        height = image.U32Big(20);
        return true;
    }
    if (!image.Has(0, 12)) return false;
    if (image.U32(0) == 12) {
        width = image.U16(4);
        height = image.U16(6) / 2u;
        return true;
    }
    width = uint32_t(std::abs(int64_t(int32_t(image.U32(4)))));
    height = uint32_t(std::abs(int64_t(int32_t(image.U32(8)))) / 2);
    return true;
}

bool CopySurface(SDL_Surface* loaded, TCursor::stFrame& frame, std::string& why) {
    stSurface argb(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb.surface) {
        why = SDL_GetError();
        return false;
    }
    SDL_Surface* s = argb.surface;
    if (s->w <= 0 || s->h <= 0 || uint32_t(s->w) > TCursor::kMaxSide || uint32_t(s->h) > TCursor::kMaxSide) {
        why = "picture size out of range";
        return false;
    }
    frame.width = uint32_t(s->w);
    frame.height = uint32_t(s->h);
    frame.pixels.resize(size_t(frame.width) * frame.height);
    if (SDL_LockSurface(s) != 0) {
        why = SDL_GetError();
        return false;
    }
    for (uint32_t y = 0; y < frame.height; ++y)
        std::memcpy(frame.pixels.data() + size_t(y) * frame.width,
                    static_cast<const uint8_t*>(s->pixels) + y * s->pitch, size_t(frame.width) * 4);
    SDL_UnlockSurface(s);
    return true;
}

// One picture of an icon directory (the bytes of a ".cur" or ".ico"): the
// largest entry, the first of equal ones.
bool ReadIconDirectory(const stBytes& file, TCursor::stFrame& frame, std::string& why) {
    if (!file.Has(0, 6) || file.U16(0) != 0 || (file.U16(2) != 1 && file.U16(2) != 2)) {
        why = "not an icon or cursor file";
        return false;
    }
    const bool isCursor = file.U16(2) == 2;
    const size_t count = file.U16(4);
    if (count == 0 || !file.Has(6, count * 16)) {
        why = "bad picture directory";
        return false;
    }
    size_t best = 0;
    uint32_t bestArea = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 6 + i * 16;
        const uint32_t w = file.data[at] ? file.data[at] : 256;
        const uint32_t h = file.data[at + 1] ? file.data[at + 1] : 256;
        if (w * h > bestArea) {
            bestArea = w * h;
            best = at;
        }
    }
    const uint32_t w = file.data[best] ? file.data[best] : 256;
    const uint32_t h = file.data[best + 1] ? file.data[best + 1] : 256;
    const size_t bytes = file.U32(best + 8);
    const size_t offset = file.U32(best + 12);
    if (bytes == 0 || !file.Has(offset, bytes)) {
        why = "picture outside the file";
        return false;
    }
    const stBytes image = file.Sub(offset, bytes);
    // Cursors carry their hotspot in the entry; icons point with their centre.
    frame.hotspot = isCursor ? TPoint(file.U16(best + 4), file.U16(best + 6)) : TPoint(int32_t(w / 2), int32_t(h / 2));

    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = image.Has(0, 8) && std::memcmp(image.data, kPngSignature, 8) == 0;
    // The decoder allocates what the picture's header claims before it reads
    // a pixel, so a picture no cursor may have is refused by its header.
    uint32_t claimedWidth = 0;
    uint32_t claimedHeight = 0;
    if (!HeaderSize(image, png, claimedWidth, claimedHeight) || claimedWidth == 0 || claimedHeight == 0 ||
        claimedWidth > TCursor::kMaxSide || claimedHeight > TCursor::kMaxSide) {
        why = "picture size out of range";
        return false;
    }
    SDL_Surface* loaded = nullptr;
    std::string single;
    if (png) {
        SDL_RWops* rw = SDL_RWFromConstMem(image.data, int(image.size));
        loaded = IMG_LoadPNG_RW(rw);
        if (rw) SDL_RWclose(rw);
    } else {
        // The decoder gets a directory of this one entry, so the picture
        // decoded is the one whose hotspot was read.
        single.assign(reinterpret_cast<const char*>(file.data), 6);
        single[4] = 1;
        single[5] = 0;
        single.append(reinterpret_cast<const char*>(file.data + best), 16);
        const uint32_t at = 22;
        for (int b = 0; b < 4; ++b) single[6 + 12 + b] = char((at >> (8 * b)) & 0xFF);
        single.append(reinterpret_cast<const char*>(image.data), image.size);
        SDL_RWops* rw = SDL_RWFromConstMem(single.data(), int(single.size()));
        loaded = isCursor ? IMG_LoadCUR_RW(rw) : IMG_LoadICO_RW(rw);
        if (rw) SDL_RWclose(rw);
    }
    if (!loaded) {
        why = IMG_GetError();
        return false;
    }
    stSurface owner(loaded);
    if (!CopySurface(loaded, frame, why)) return false;
    if (!png) ApplyDibAlpha(image, frame);
    return true;
}

struct stAniHeader {
    uint32_t displayRate = 0;  // sixtieths of a second per step, unless "rate" says
    bool present = false;
};

// The frames of a "LIST" "fram" chunk: "icon" chunks, each a whole icon file.
bool ReadFrameList(const stBytes& list, std::vector<TCursor::stFrame>& frames, std::string& why) {
    size_t at = 4;  // past "fram"
    while (list.Has(at, 8)) {
        const size_t size = list.U32(at + 4);
        if (!list.Has(at + 8, size)) {
            why = "frame chunk outside the file";
            return false;
        }
        if (list.Tag(at, "icon")) {
            if (frames.size() >= kMaxFrames) {
                why = "too many frames";
                return false;
            }
            TCursor::stFrame frame;
            if (!ReadIconDirectory(list.Sub(at + 8, size), frame, why)) {
                why = "frame " + std::to_string(frames.size()) + ": " + why;
                return false;
            }
            frames.push_back(std::move(frame));
        }
        at += 8 + size + (size & 1);
    }
    return true;
}

std::vector<uint32_t> ReadWords(const stBytes& chunk) {
    std::vector<uint32_t> words;
    const size_t count = std::min(chunk.size / 4, kMaxSteps);
    words.reserve(count);
    for (size_t i = 0; i < count; ++i) words.push_back(chunk.U32(i * 4));
    return words;
}

// "RIFF" "ACON": "anih", optional "rate" and "seq ", and "LIST" "fram".
bool ReadAnimatedCursor(const stBytes& file, std::vector<TCursor::stFrame>& frames, std::vector<TCursor::stStep>& steps,
                        std::string& why) {
    const size_t end = std::min(file.size, size_t(file.U32(4)) + 8);
    stAniHeader header;
    std::vector<uint32_t> rates, sequence;
    bool haveSequence = false;
    size_t at = 12;
    while (at + 8 <= end) {
        const size_t size = file.U32(at + 4);
        if (size > end - at - 8) {
            why = "chunk outside the file";
            return false;
        }
        const stBytes chunk = file.Sub(at + 8, size);
        if (file.Tag(at, "anih") && size >= 36) {
            header.present = true;
            header.displayRate = chunk.U32(28);
        } else if (file.Tag(at, "rate")) {
            rates = ReadWords(chunk);
        } else if (file.Tag(at, "seq ")) {
            sequence = ReadWords(chunk);
            haveSequence = true;
        } else if (file.Tag(at, "LIST") && chunk.Tag(0, "fram")) {
            if (!ReadFrameList(chunk, frames, why)) return false;
        }
        at += 8 + size + (size & 1);
    }
    if (!header.present || frames.empty()) {
        why = header.present ? "no frames" : "no animation header";
        return false;
    }
    const size_t stepCount = haveSequence ? sequence.size() : frames.size();
    for (size_t i = 0; i < stepCount && i < kMaxSteps; ++i) {
        const uint32_t frame = haveSequence ? sequence[i] : uint32_t(i);
        if (frame >= frames.size()) continue;
        const uint32_t jiffies = i < rates.size() ? rates[i] : header.displayRate;
        const uint64_t ms = uint64_t(jiffies) * 1000u / kJiffiesPerSecond;
        steps.push_back(TCursor::stStep{frame, uint32_t(std::clamp<uint64_t>(ms, 1, 3600000))});
    }
    return true;
}

}  // namespace

TCursorRef TCursor::Load(const std::string& name) {
    TFile file;
    if (!file.Open(name.c_str(), TFile::kRead)) {
        pfWriteDbg("Cursor %s: no such file", name.c_str());
        return TCursorRef();
    }
    const long size = file.Size();
    if (size < 0 || size_t(size) > kMaxFileBytes) {
        pfWriteDbg("Cursor %s: not a cursor file (too large)", name.c_str());
        return TCursorRef();
    }
    std::string bytes(size_t(size), '\0');
    if (size > 0 && file.Read(bytes.data(), bytes.size()) != bytes.size()) {
        pfWriteDbg("Cursor %s: cannot be read", name.c_str());
        return TCursorRef();
    }
    return FromMemory(bytes, name);
}

TCursorRef TCursor::FromMemory(const std::string& bytes, const std::string& name) {
    const stBytes file{reinterpret_cast<const uint8_t*>(bytes.data()), std::min(bytes.size(), kMaxFileBytes)};
    TCursorRef cursor(new TCursor());
    std::string why;
    bool ok = false;
    if (file.Tag(0, "RIFF") && file.Tag(8, "ACON")) {
        ok = ReadAnimatedCursor(file, cursor->m_frames, cursor->m_steps, why);
        if (ok && cursor->m_steps.size() < 2) cursor->m_steps.clear();
    } else {
        TCursor::stFrame frame;
        ok = ReadIconDirectory(file, frame, why);
        if (ok) cursor->m_frames.push_back(std::move(frame));
    }
    if (!ok) {
        pfWriteDbg("Cursor %s: %s", name.c_str(), why.c_str());
        return TCursorRef();
    }
    for (stFrame& frame : cursor->m_frames) {
        frame.hotspot.x = std::clamp<int32_t>(frame.hotspot.x, 0, int32_t(frame.width) - 1);
        frame.hotspot.y = std::clamp<int32_t>(frame.hotspot.y, 0, int32_t(frame.height) - 1);
    }
    cursor->m_native.assign(cursor->m_frames.size(), nullptr);
    cursor->m_nativeTried.assign(cursor->m_frames.size(), false);
    return cursor;
}

}  // namespace PG50::desktop
