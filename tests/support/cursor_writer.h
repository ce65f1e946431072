// Builds Windows cursor files in memory for tests: ".cur" with one or more
// pictures (32-bit, or 24-bit where the mask alone gives transparency) and
// animated ".ani" files around them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hoe_test {

struct stCursorPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    int hotspotX = 0;
    int hotspotY = 0;
    // 0xAARRGGBB, rows top first.
    std::vector<uint32_t> pixels;
    // 32: the alpha is stored; 24: only the mask.
    int bits = 32;
    // The mask, 1 where transparent; empty: set where alpha is 0.
    std::vector<uint8_t> mask;
    // Store the picture as PNG bytes instead (given here whole).
    std::string png;
};

inline void PutLe16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

inline void PutLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

inline std::string DibOf(const stCursorPicture& p) {
    const uint32_t bytesPerPixel = uint32_t(p.bits / 8);
    const uint32_t rowBytes = (p.width * bytesPerPixel + 3) / 4 * 4;
    const uint32_t maskRow = (p.width + 31) / 32 * 4;
    std::string pixels, mask;
    for (uint32_t r = 0; r < p.height; ++r) {
        const uint32_t y = p.height - 1 - r;  // bottom row first
        std::string row, bits(maskRow, '\0');
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint32_t c = p.pixels[size_t(y) * p.width + x];
            row.push_back(char(c & 0xFF));
            row.push_back(char((c >> 8) & 0xFF));
            row.push_back(char((c >> 16) & 0xFF));
            if (p.bits == 32) row.push_back(char(c >> 24));
            const bool transparent = p.mask.empty() ? (c >> 24) == 0 : p.mask[size_t(y) * p.width + x] != 0;
            if (transparent) bits[x / 8] = char(uint8_t(bits[x / 8]) | (0x80 >> (x % 8)));
        }
        row.resize(rowBytes, '\0');
        pixels += row;
        mask += bits;
    }
    std::string dib;
    PutLe32(dib, 40);
    PutLe32(dib, p.width);
    PutLe32(dib, p.height * 2);
    PutLe16(dib, 1);
    PutLe16(dib, uint32_t(p.bits));
    PutLe32(dib, 0);
    PutLe32(dib, uint32_t(pixels.size() + mask.size()));
    for (int i = 0; i < 4; ++i) PutLe32(dib, 0);
    return dib + pixels + mask;
}

// A ".cur" (type 2) or ".ico" (type 1) of the pictures, in order.
inline std::string MakeCursorFile(const std::vector<stCursorPicture>& pictures, int type = 2) {
    std::string head, body;
    PutLe16(head, 0);
    PutLe16(head, uint32_t(type));
    PutLe16(head, uint32_t(pictures.size()));
    const uint32_t start = uint32_t(6 + 16 * pictures.size());
    for (const stCursorPicture& p : pictures) {
        const std::string image = p.png.empty() ? DibOf(p) : p.png;
        head.push_back(char(p.width % 256));
        head.push_back(char(p.height % 256));
        head.push_back('\0');
        head.push_back('\0');
        PutLe16(head, uint32_t(p.hotspotX));
        PutLe16(head, uint32_t(p.hotspotY));
        PutLe32(head, uint32_t(image.size()));
        PutLe32(head, start + uint32_t(body.size()));
        body += image;
    }
    return head + body;
}

inline std::string RiffChunk(const char* id, const std::string& data) {
    std::string out(id, 4);
    PutLe32(out, uint32_t(data.size()));
    out += data;
    if (data.size() & 1) out.push_back('\0');
    return out;
}

// An ".ani" of the frames (each a whole ".cur"), with an optional per-step
// "rate" (sixtieths of a second) and "seq " (frame indices).
inline std::string MakeAnimatedCursor(const std::vector<std::string>& frames, uint32_t displayRate,
                                      const std::vector<uint32_t>& rates = {},
                                      const std::vector<uint32_t>& sequence = {}) {
    const uint32_t steps = uint32_t(sequence.empty() ? frames.size() : sequence.size());
    std::string header;
    PutLe32(header, 36);
    PutLe32(header, uint32_t(frames.size()));
    PutLe32(header, steps);
    for (int i = 0; i < 4; ++i) PutLe32(header, 0);  // size, bits and planes: unused
    PutLe32(header, displayRate);
    PutLe32(header, sequence.empty() ? 1u : 3u);  // frames are icons; a sequence follows
    std::string body = RiffChunk("anih", header);
    auto words = [](const std::vector<uint32_t>& values) {
        std::string out;
        for (uint32_t v : values) PutLe32(out, v);
        return out;
    };
    if (!rates.empty()) body += RiffChunk("rate", words(rates));
    if (!sequence.empty()) body += RiffChunk("seq ", words(sequence));
    std::string list = "fram";
    for (const std::string& frame : frames) list += RiffChunk("icon", frame);
    body += RiffChunk("LIST", list);
    std::string file = "RIFF";
    PutLe32(file, uint32_t(4 + body.size()));
    return file + "ACON" + body;
}

// A picture of one colour, with a distinct pixel at the top left.
inline stCursorPicture SolidPicture(uint32_t w, uint32_t h, uint32_t colour, int hx = 0, int hy = 0) {
    stCursorPicture p;
    p.width = w;
    p.height = h;
    p.hotspotX = hx;
    p.hotspotY = hy;
    p.pixels.assign(size_t(w) * h, colour);
    return p;
}

}  // namespace hoe_test
