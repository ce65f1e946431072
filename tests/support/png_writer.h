// Writes small PNG fixtures (8-bit RGBA, no filtering) with zlib alone, so
// engine tests can make pictures without the image library.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_util.h"

namespace hoe_test {

// pixels: w x h values 0xAARRGGBB, rows top first. Folders are created.
inline void WritePng(const std::string& path, uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels) {
    auto put32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        put32(out, uint32_t(data.size()));
        std::string body(type, 4);
        body += data;
        out += body;
        put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back('\0');
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = pixels[size_t(y) * w + x];
            raw.push_back(char((c >> 16) & 0xFF));
            raw.push_back(char((c >> 8) & 0xFF));
            raw.push_back(char(c & 0xFF));
            raw.push_back(char(c >> 24));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(packedSize);
    std::string header;
    put32(header, w);
    put32(header, h);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", std::string());
    WriteFile(path, png);
}

}  // namespace hoe_test
