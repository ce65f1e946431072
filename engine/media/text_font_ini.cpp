// The ini form of a bitmap font: one page named like the font itself,
// "Charlist" pairs of a hexadecimal code and "x y width height a b", and
// optional "KerningPairs" values "first second amount".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "media/ini_file.h"
#include "media/text_font.h"
#include "pg50/file.h"

namespace {

// A hexadecimal character code; false for anything else or codes beyond 16 bits.
bool ParseCode(const char*& p, uint16_t& code) {
    while (*p == ' ') ++p;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(p, &end, 16);
    if (end == p || v >= 0x10000ULL) return false;
    code = uint16_t(v);
    p = end;
    return true;
}

}  // namespace

bool cTextFont::LoadIni(const PG50::str& file) {
    if (!PG50::TFile::Exists(file.c_str())) return false;
    cIniFile ini(file);

    ini.FindSection("General");
    pageTextures.assign(1, PG50::TTexture::Get(name));

    if (ini.FindSection("Charlist")) {
        for (ini.FirstKey(); !ini.AtEnd(); ini.NextKey()) {
            const std::string key = ini.GetKey();
            const char* p = key.c_str();
            uint16_t code = 0;
            if (!ParseCode(p, code)) continue;
            short x = 0, y = 0, width = 0, height = 0;
            float unused1 = 0.0f, unused2 = 0.0f;
            if (std::sscanf(ini.GetValue().c_str(), "%hi %hi %hi %hi %f %f", &x, &y, &width, &height, &unused1,
                            &unused2) < 4)
                continue;
            stGlyph& glyph = glyphs[code];
            glyph.SetRect(x, y, width, height);
            glyph.xadvance = float(width);
            if (float(height) > lineHeight) lineHeight = float(height);
        }
    }
    pages = 1;
    scale = PG50::TVec2(1.0f, 1.0f);
    size = 94;

    if (ini.FindSection("KerningPairs")) {
        for (ini.FirstKey(); !ini.AtEnd(); ini.NextKey()) {
            const std::string value = ini.GetValue();
            const char* p = value.c_str();
            uint16_t first = 0, second = 0;
            if (!ParseCode(p, first) || !ParseCode(p, second)) continue;
            char* end = nullptr;
            const float amount = std::strtof(p, &end);
            if (end == p) continue;
            auto it = glyphs.find(second);
            if (it != glyphs.end()) it->second.kerning[first] = amount;
        }
    }
    return true;
}
