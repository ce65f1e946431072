#include "pg50/image_size.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>

namespace PG50 {

namespace {

uint32_t BigEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

uint32_t LittleEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The first chunk after the signature is IHDR: width, then height.
bool PngSize(const uint8_t* h, size_t n, uint32_t& width, uint32_t& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n < 24 || !std::equal(kSignature, kSignature + 8, h) || !std::equal(h + 12, h + 16, "IHDR")) return false;
    width = BigEndian(h + 16, 4);
    height = BigEndian(h + 20, 4);
    return true;
}

// The file header, then the info header: its size says which kind. Rows
// stored top first have a negative height.
bool BmpSize(const uint8_t* h, size_t n, uint32_t& width, uint32_t& height) {
    if (n < 26 || h[0] != 'B' || h[1] != 'M') return false;
    const uint32_t infoSize = LittleEndian(h + 14, 4);
    if (infoSize == 12) {
        width = LittleEndian(h + 18, 2);
        height = LittleEndian(h + 20, 2);
        return true;
    }
    if (infoSize < 16) return false;
    const int64_t w = int32_t(LittleEndian(h + 18, 4));
    const int64_t hh = int32_t(LittleEndian(h + 22, 4));
    width = uint32_t(std::min<int64_t>(std::llabs(w), UINT32_MAX));
    height = uint32_t(std::min<int64_t>(std::llabs(hh), UINT32_MAX));
    return true;
}

// Walks the segments up to the first start-of-frame, which holds the size.
// A picture's frame comes after a few segments; one not found in the first
// 4096 gives no size, and the file is not decoded.
bool JpegSize(std::ifstream& in, uint32_t& width, uint32_t& height) {
    in.seekg(2);
    for (int segments = 0; segments < 4096 && in; ++segments) {
        int byte = in.get();
        if (byte != 0xFF) return false;
        while (byte == 0xFF) byte = in.get();  // fill bytes
        if (byte < 0) return false;
        const int marker = byte;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;                  // no frame before the data
        uint8_t length[2];
        if (!in.read(reinterpret_cast<char*>(length), 2)) return false;
        const uint32_t size = BigEndian(length, 2);
        if (size < 2) return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            uint8_t f[5];
            if (size < 7 || !in.read(reinterpret_cast<char*>(f), 5)) return false;
            height = BigEndian(f + 1, 2);
            width = BigEndian(f + 3, 2);
            return true;
        }
        in.seekg(size - 2, std::ios::cur);
    }
    return false;
}

}  // namespace

bool ReadImageSize(const std::string& path, uint32_t& width, uint32_t& height, TImageFormat* format) {
    TImageFormat found = TImageFormat::kNone;
    if (format) *format = found;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::array<uint8_t, 32> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    const size_t n = size_t(in.gcount());
    if (PngSize(header.data(), n, width, height)) {
        found = TImageFormat::kPng;
    } else if (BmpSize(header.data(), n, width, height)) {
        found = TImageFormat::kBmp;
    } else if (n >= 3 && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF) {
        in.clear();
        if (JpegSize(in, width, height)) found = TImageFormat::kJpeg;
    }
    if (format) *format = found;
    return found != TImageFormat::kNone;
}

}  // namespace PG50
