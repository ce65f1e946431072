// TTextGraphic: text the framework draws itself, in DejaVu Sans.
//
// A text is laid out in a box: words wrap at the box width (a word wider than
// the box stays whole), "\n" breaks the line, lines are `GetLineHeight()`
// apart plus the line padding. Only what the box can show is laid out: the
// lines that start inside it, of at most as many characters as it is pixels
// wide; the rest of a longer text is left out (one debug line says so). The flags align lines in the box (1 centre,
// 2 right) and the block in the box height (4 centre, 8 bottom). The text is
// rendered once into a texture of the box's size (what lies outside the box is
// cut off) and drawn from it, tinted by the colour, until the text, the box or
// the padding change.
//
// Every font name draws in DejaVu Sans (fonts-dejavu-core); the size is the
// point size. Without that font file no text is drawn and a debug line says so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pg50/math.h"
#include "pg50/str.h"
#include "pg50/texture.h"

struct SDL_Surface;

namespace PG50 {

class TTextGraphic {
public:
    enum EFlags : int32_t { kHCenter = 1, kHRight = 2, kVCenter = 4, kVBottom = 8 };

    // A new text graphic the caller owns.
    static TTextGraphic* Create(const str& text, int32_t width, int32_t height, int32_t flags, const str& font,
                                int32_t size, const TColor& color);
    virtual ~TTextGraphic();
    TTextGraphic(const TTextGraphic&) = delete;
    TTextGraphic& operator=(const TTextGraphic&) = delete;

    void SetText(const str& text);
    const str& GetText() const { return m_text; }
    void SetColor(const TColor& color) { m_color = color; }
    const TColor& GetColor() const { return m_color; }
    // Rotation in degrees (clockwise on screen) about a point of the box.
    void SetRotation(float degrees, int32_t pivotX, int32_t pivotY);
    float GetRotation() const { return m_rotation; }
    // Extra pixels between lines; 0 at creation.
    void SetLinePadding(int32_t pixels);
    int32_t GetLinePadding() const { return m_linePadding; }
    // The box the text wraps and aligns in.
    void SetTextRect(int32_t width, int32_t height);
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetFlags() const { return m_flags; }
    int32_t GetSize() const { return m_size; }
    const str& GetFontName() const { return m_fontName; }

    // The laid-out text's rectangle in box pixels times the scale (it may
    // reach beyond the box); empty without text or font.
    TRect GetTextBounds(float scale = 1.0f);
    int32_t GetLineCount();
    // Distance from one line's top to the next, padding aside.
    int32_t GetLineHeight();

    // Draws the box (its own size, unscaled) with its top-left at position and
    // the text in it scaled, aligned in the box as the flags say: scaled about
    // the box's left, centre or right and top, middle or bottom. Rotated about
    // the pivot, in the colour with alpha x opacity, with the renderer effect's
    // blend mode. The size hint and the last two arguments are accepted and not
    // used: the text is rendered at its own size and scaled, so it wraps as at
    // scale 1.
    void Draw(const TVec2& position, int32_t sizeHint, float scale, float opacity, int32_t = 0, int32_t = 0);

    // The rendered text (null without text, font or box): the part of the
    // box the glyphs reach and a transparent texel around it within the box,
    // which starts at GetTextureOrigin in the box.
    TTextureRef GetTexture();
    TPoint GetTextureOrigin() {
        Render();
        return m_textureOrigin;
    }

private:
    TTextGraphic(const str& text, int32_t width, int32_t height, int32_t flags, const str& font, int32_t size,
                 const TColor& color);

    struct stLine {
        std::string text;
        int32_t x = 0;      // offset in the box
        int32_t width = 0;
    };

    // Lays the text out when it changed. Laid out for a render, a paragraph
    // that looks short enough for one line is rendered to be measured, and
    // that rendering is kept for the render (m_renderedLines).
    void Layout(bool forRender = false);
    // The laid-out lines' height with the gaps between them (64 bits: a gap
    // may be negative or large).
    int64_t TextHeight() const;
    // Lays out a paragraph of plain words (see Layout) in lines of the box's
    // width, after what is laid out already; true when lines were left out.
    bool WrapWords(std::string_view paragraph, const std::vector<std::pair<size_t, size_t>>& words, int32_t wholeWidth,
                   size_t maxLines, size_t maxLineChars);
    void Render();

    str m_text;
    str m_fontName;
    int32_t m_width;
    int32_t m_height;
    int32_t m_flags;
    int32_t m_size;
    TColor m_color;
    int32_t m_linePadding = 0;
    float m_rotation = 0.0f;
    TVec2 m_pivot;

    bool m_layoutDirty = true;
    bool m_textureDirty = true;
    std::vector<stLine> m_lines;
    struct TFreeSurface {
        void operator()(SDL_Surface* surface) const;
    };
    using TSurface = std::unique_ptr<SDL_Surface, TFreeSurface>;
    // Lines rendered while laid out for a render, by line index in order;
    // the render takes them.
    std::vector<std::pair<size_t, TSurface>> m_renderedLines;
    int32_t m_lineHeight = 0;
    int32_t m_top = 0;  // the block's offset in the box
    TTextureRef m_texture;
    TPoint m_textureOrigin;  // where the texture starts in the box
    // A text that did not fit was reported (once a graphic: appearing text
    // would report every character otherwise).
    bool m_toldCut = false;
};

}  // namespace PG50
