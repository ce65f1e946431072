// cTextFont: one bitmap font, its page textures and glyph metrics.
//
// A font loads from the first of three descriptions that exists: name +
// ".xml" (the XML form of the common bitmap-font description), "assets/" +
// name + ".fnt" (its text form) or name + ".ini". A font none of them
// describes stays empty: no pages, no glyphs, size 0, and draws nothing.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "pg50/math.h"
#include "pg50/str.h"
#include "pg50/texture.h"

class cTextFont {
public:
    struct stGlyph {
        // Rectangle on the page, texels; right and bottom lie outside it.
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        float xoffset = 0.0f, yoffset = 0.0f;
        float xadvance = 0.0f;
        int32_t page = 0;
        int32_t chnl = 0;
        // Amount by previous character; stored on the second glyph of a pair.
        std::map<uint16_t, float> kerning;

        bool IsEmpty() const { return right <= left || bottom <= top; }
        // right = x + width, bottom = y + height, kept within 32 bits.
        void SetRect(int64_t x, int64_t y, int64_t width, int64_t height);
    };

    // Most page textures a description may ask for.
    static constexpr int32_t kMaxPages = 256;

    cTextFont();
    virtual ~cTextFont();
    cTextFont(const cTextFont&) = delete;
    cTextFont& operator=(const cTextFont&) = delete;

    void Load(const PG50::str& name);
    // False when the file is not an XML document.
    bool LoadXml(const PG50::str& file);
    // False when the file cannot be opened.
    bool LoadFnt(const PG50::str& file);

    // The glyph's kerning amount after `previous` (-1: none), 0 without one.
    float GetKerning(int32_t previous, const stGlyph& glyph) const;
    // The glyph of a character code (its low 16 bits); null when the font
    // has none.
    const stGlyph* FindGlyph(uint32_t code) const;
    // The page texture of a glyph; null when the page has no loaded texture.
    PG50::TTexture* GetPageTexture(const stGlyph& glyph) const;
    // Size in divisions: the magnitude of the stored size (the text form
    // writes a negative size for fonts matched to the cell height).
    float GetDivisorSize() const;

    int32_t outline = 0;
    int32_t size = 0;
    float stretchH = 0.0f;
    PG50::TVec2 spacing;
    int32_t padding[4] = {0, 0, 0, 0};
    float lineHeight = 0.0f;
    float base = 0.0f;
    PG50::TVec2 scale;  // scaleW, scaleH
    int32_t pages = 0;
    int32_t packed = 0;
    int32_t alphaChnl = 0, redChnl = 0, greenChnl = 0, blueChnl = 0;
    std::vector<PG50::TTextureRef> pageTextures;
    std::map<uint16_t, stGlyph> glyphs;
    PG50::str name;

private:
    // False when the file does not exist.
    bool LoadIni(const PG50::str& file);
    // The four comma-separated numbers of "padding".
    void SetPadding(const std::string& text);
    // Everything of the name up to and including its last '/'.
    PG50::str FolderOfName() const;
};

typedef boost::shared_ptr<cTextFont> cTextFontRef;
