// Rasterises a TrueType font into a bitmap font: one PNG page and a
// description in the text form (.fnt) or the XML form (.xml).
//
//   make_bitmap_font <font.ttf> <point size> <fnt|xml> <out folder> <name>
//
// Every glyph is a full-height cell (the font's height) drawn at the pen with
// no offsets, so the font's "_" cell lines up with the other cells when it is
// stretched into an underline. Characters: printable ASCII and Latin-1.
// Kerning amounts are written in hundredths of the space's advance.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One rendered character. The surface is a raw pointer that copies share, so main frees each one
// once at its very end; until then its w and h also serve as the cell's size in the packing and in
// the description. x and y stay 0 until the packing sets them.
struct Glyph {
    Uint32 code;
    SDL_Surface* surface;
    int x = 0, y = 0;
    int advance = 0;
};

// The smallest power of two that holds v, but never under 64: 10 gives 64, 64 stays 64, 65 gives
// 128.
int NextPow2(int v) {
    int p = 64;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s font.ttf size fnt|xml outdir name\n", argv[0]);
        return 2;
    }
    const std::string ttf = argv[1], form = argv[3], outDir = argv[4], name = argv[5];
    const int size = std::atoi(argv[2]);
    if (TTF_Init() != 0) return 1;
    TTF_Font* font = TTF_OpenFont(ttf.c_str(), size);
    if (!font) {
        std::fprintf(stderr, "cannot open %s: %s\n", ttf.c_str(), TTF_GetError());
        return 1;
    }
    // Set before the first glyph is measured, so that the advances, the pictures and the kerning
    // all come from the same hinting.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    const SDL_Color white = {255, 255, 255, 255};

    std::vector<Glyph> glyphs;
    for (Uint32 c = 32; c < 256; ++c) {
        // 127 to 159 are control codes with nothing to draw. A character the font lacks is left
        // out rather than drawn as the font's missing-glyph box.
        if ((c >= 127 && c < 160) || !TTF_GlyphIsProvided32(font, c)) continue;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
        SDL_Surface* s = TTF_RenderGlyph32_Blended(font, c, white);
        if (!s) continue;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!argb) continue;
        Glyph g;
        g.code = c;
        g.surface = argb;
        g.advance = advance;
        glyphs.push_back(g);
    }

    // Shelf packing with a pixel of air around each cell.
    int pageW = 256, pageH = 0;
    // Each round places all glyphs afresh, left to right in rows, and doubles the width until the
    // height, rounded up, is no more than the width. With 190 cells of 20 x 40, a 256 page takes
    // 12 a row, so 16 rows need 657 pixels, rounded to 1024: too high. At 512 it takes 24 a row,
    // and 8 rows need 329, rounded to 512, which ends the loop.
    for (;;) {
        int x = 1, y = 1, rowH = 0;
        bool fits = true;
        for (Glyph& g : glyphs) {
            if (x + g.surface->w + 1 > pageW) {
                x = 1;
                y += rowH + 1;
                rowH = 0;
            }
            // A cell wider than the page less its two border pixels overflows even at the start of
            // a row, so wrapping cannot help and only a wider page will.
            if (g.surface->w + 2 > pageW) fits = false;
            g.x = x;
            g.y = y;
            x += g.surface->w + 1;
            if (g.surface->h > rowH) rowH = g.surface->h;
        }
        pageH = NextPow2(y + rowH + 1);
        if (fits && pageH <= pageW) break;
        pageW *= 2;
    }

    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, pageW, pageH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(page, nullptr, 0);
    for (Glyph& g : glyphs) {
        // Copies the pixels with their alpha as they are. Blending onto the transparent black page
        // would multiply the colour by the alpha and turn the white, half-covered edges grey.
        SDL_SetSurfaceBlendMode(g.surface, SDL_BLENDMODE_NONE);
        SDL_Rect dst = {g.x, g.y, g.surface->w, g.surface->h};
        SDL_BlitSurface(g.surface, nullptr, page, &dst);
    }
    // The description names the page by this bare file name, without the output folder.
    const std::string pageFile = name + "_0.png";
    if (IMG_SavePNG(page, (outDir + "/" + pageFile).c_str()) != 0) {
        std::fprintf(stderr, "cannot write the page: %s\n", IMG_GetError());
        return 1;
    }

    int spaceAdvance = 0;
    // Stays 0 when the font has no space; the kerning list is then left empty, which also avoids a
    // division by zero.
    for (const Glyph& g : glyphs)
        if (g.code == 32) spaceAdvance = g.advance;
    struct Kern {
        Uint32 first, second;
        float amount;
    };
    std::vector<Kern> kerns;
    for (const Glyph& a : glyphs)
        for (const Glyph& b : glyphs) {
            // Pairs are ordered, so "AV" and "VA" are asked for separately. A kerning of -2 pixels
            // beside a space of 8 is written as -25.
            const int k = TTF_GetFontKerningSizeGlyphs32(font, a.code, b.code);
            if (k != 0 && spaceAdvance > 0) kerns.push_back({a.code, b.code, float(k) * 100.0f / float(spaceAdvance)});
        }

    // The font may carry no family name, and a null pointer must not reach the string.
    const std::string face = TTF_FontFaceFamilyName(font) ? TTF_FontFaceFamilyName(font) : "font";
    const int lineHeight = TTF_FontLineSkip(font), base = TTF_FontAscent(font);
    // The form doubles as the file's extension. Only "xml" selects the XML branch below; the other
    // branch writes the same values as lines of text.
    std::ofstream out(outDir + "/" + name + "." + form);
    if (form == "xml") {
        out << "<?xml version=\"1.0\"?>\n<font>\n";
        out << "  <info face=\"" << face << "\" size=\"" << size << "\" bold=\"0\" italic=\"0\" charset=\"\" "
            << "unicode=\"1\" stretchH=\"100\" smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\" spacing=\"1,1\"/>\n";
        out << "  <common lineHeight=\"" << lineHeight << "\" base=\"" << base << "\" scaleW=\"" << pageW
            << "\" scaleH=\"" << pageH << "\" pages=\"1\" packed=\"0\"/>\n";
        out << "  <pages>\n    <page id=\"0\" file=\"" << pageFile << "\"/>\n  </pages>\n";
        out << "  <chars count=\"" << glyphs.size() << "\">\n";
        for (const Glyph& g : glyphs)
            out << "    <char id=\"" << g.code << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\""
                << g.surface->w << "\" height=\"" << g.surface->h << "\" xoffset=\"0\" yoffset=\"0\" xadvance=\""
                << g.advance << "\" page=\"0\" chnl=\"15\"/>\n";
        out << "  </chars>\n  <kernings count=\"" << kerns.size() << "\">\n";
        for (const Kern& k : kerns)
            out << "    <kerning first=\"" << k.first << "\" second=\"" << k.second << "\" amount=\"" << k.amount
                << "\"/>\n";
        out << "  </kernings>\n</font>\n";
    } else {
        out << "info face=\"" << face << "\" size=" << size << " bold=0 italic=0 charset=\"\" unicode=1 "
            << "stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n";
        out << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageW << " scaleH=" << pageH
            << " pages=1 packed=0\n";
        out << "page id=0 file=\"" << pageFile << "\"\n";
        out << "chars count=" << glyphs.size() << "\n";
        for (const Glyph& g : glyphs)
            out << "char id=" << g.code << " x=" << g.x << " y=" << g.y << " width=" << g.surface->w
                << " height=" << g.surface->h << " xoffset=0 yoffset=0 xadvance=" << g.advance
                << " page=0 chnl=15\n";
        out << "kernings count=" << kerns.size() << "\n";
        for (const Kern& k : kerns)
            out << "kerning first=" << k.first << " second=" << k.second << " amount=" << k.amount << "\n";
    }
    std::printf("%s: %zu glyphs, %zu kerning pairs, page %dx%d, line height %d\n", name.c_str(), glyphs.size(),
                kerns.size(), pageW, pageH, lineHeight);
    // Freed only now because the description above still reads each surface's size. The font has
    // to be closed before TTF_Quit shuts the library down.
    for (Glyph& g : glyphs) SDL_FreeSurface(g.surface);
    SDL_FreeSurface(page);
    TTF_CloseFont(font);
    TTF_Quit();
    return 0;
}
