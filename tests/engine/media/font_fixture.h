// Bitmap-font fixtures written into a test's working folder.
#pragma once

#include <cstdint>
#include <string>

namespace font_fixture {

// A 24-bit BMP of one colour (0xRRGGBB), which the texture loader reads.
void WriteBmp(const std::string& path, int width, int height, uint32_t rgb = 0xFFFFFF);

// "assets/<name>.fnt" with a page "<name>.bmp" beside it: size 10, line
// height 12, base 10; "a"-"z" and "_" are 8 x 10 cells drawn at (1, 2) with
// an advance of 10; the space has an empty cell and an advance of 10; "b"
// after "a" kerns by `kerning` (in hundredths of the space's advance).
void WriteTestFont(const std::string& name, float kerning = 0.0f);

}  // namespace font_fixture
