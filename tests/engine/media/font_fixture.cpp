/*
 * Builds small bitmap fonts on disk, so that font tests need no art files. WriteTestFont composes
 * a text description and then calls WriteBmp for the one page it names, with both files sharing a
 * folder and a base name. The page is a single solid colour, so a glyph's place shows in its
 * rectangle and not in its pixels.
 */
#include "engine/media/font_fixture.h"

#include <string>
#include <vector>

#include "support/test_util.h"

namespace font_fixture {

void WriteBmp(const std::string& path, int width, int height, uint32_t rgb) {
    // Rows in a BMP are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(rowBytes * height);
    // The 54 bytes are the 14-byte file header and the 40-byte info header. The zero fill covers
    // the row padding and the header fields not set below.
    std::string bmp(54 + dataSize, '\0');
    // BMP numbers are stored low byte first, whatever the byte order of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = 54 + size_t(y) * rowBytes + size_t(x) * 3;
            // Pixels are stored blue, green, red, the reverse of 0xRRGGBB.
            bmp[at] = char(rgb & 0xFF);
            bmp[at + 1] = char((rgb >> 8) & 0xFF);
            bmp[at + 2] = char((rgb >> 16) & 0xFF);
        }
    hoe_test::WriteFile(path, bmp);
}

void WriteTestFont(const std::string& name, float kerning) {
    // With no "/" in the name, rfind gives npos, and adding 1 wraps to 0, so the whole name is
    // kept.
    const std::string leaf = name.substr(name.rfind('/') + 1);
    std::string fnt = "info face=\"Test\" size=10 bold=0\ncommon lineHeight=12 base=10 scaleW=64 scaleH=64 pages=1\n";
    fnt += "page id=0 file=\"" + leaf + ".bmp\"\nchars count=28\n";
    fnt += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0\n";
    const std::string set = "abcdefghijklmnopqrstuvwxyz_";
    // Cells run eight to a row: "b" (i = 1) is at x = 8, y = 0, and "_" (i = 26) at x = 16, y =
    // 30. Together with the space they make the 28 chars announced above.
    for (size_t i = 0; i < set.size(); ++i)
        fnt += "char id=" + std::to_string(int(set[i])) + " x=" + std::to_string((i % 8) * 8) +
               " y=" + std::to_string((i / 8) * 10) + " width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0\n";
    fnt += "kernings count=1\nkerning first=97 second=98 amount=" + std::to_string(kerning) + "\n";
    hoe_test::WriteFile("assets/" + name + ".fnt", fnt);
    WriteBmp("assets/" + name + ".bmp", 64, 64);
}

}  // namespace font_fixture
