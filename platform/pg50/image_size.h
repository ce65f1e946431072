// The size a picture file claims in its header, read before anything is
// decoded, so a damaged or hostile header cannot make the decoder allocate
// for a picture that can never be a texture.
#pragma once

#include <cstdint>
#include <string>

namespace PG50 {

// The width and height from the header of a PNG, JPEG or BMP file. False for
// another format, or a header too short or damaged to name a size (the
// decoder then judges the file as before).
bool ReadImageSize(const std::string& path, uint32_t& width, uint32_t& height);

}  // namespace PG50
