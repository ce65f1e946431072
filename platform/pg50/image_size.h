// The size a picture file claims in its header, read before anything is
// decoded, so a damaged or hostile header cannot make the decoder allocate
// for a picture that can never be a texture.
#pragma once

#include <cstdint>
#include <string>

namespace PG50 {

enum class TImageFormat { kNone, kPng, kJpeg, kBmp };

// The width and height from the header of a PNG, JPEG or BMP file, and which
// of the three it is in *format. False for another format, or a header too
// short or damaged to name a size: no picture to decode.
bool ReadImageSize(const std::string& path, uint32_t& width, uint32_t& height, TImageFormat* format = nullptr);

}  // namespace PG50
