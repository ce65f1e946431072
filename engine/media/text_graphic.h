// cTextGraphic: rich text drawn glyph by glyph from bitmap fonts.
//
// Markup: <font face="name" size="n" color="RRGGBBAA" bold="true"
// underline="true">...</font> (nested tags: the inner one wins), "<br/>"
// breaks the line; "<b>" and "</b>" are dropped. Words wrap at the width
// limit; flags align lines (1 centre, 2 right) and the block within the box
// height (4 centre, 8 bottom). Layout happens in SetText only. The first
// Draw after a change places every glyph once; later ones draw only the
// glyphs that reach the renderer's drawing area, found through a tree of
// bounding boxes, so a frame costs the same for any length of text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/text_font.h"
#include "pg50/math.h"
#include "pg50/str.h"

class cTextSpan {
public:
    // Characters [start, end) of the laid-out text (all lines one after another).
    uint32_t start = 0;
    uint32_t end = 0;
    cTextFontRef font;  // null: the tag has no face
    int32_t size = 0;   // 0: the tag has no size
    bool underline = false;
    bool bold = false;
    bool hasColor = false;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

class cTextGraphic {
public:
    enum EFlags : int32_t { kAlignCenter = 1, kAlignRight = 2, kAlignVCenter = 4, kAlignBottom = 8 };

    // The look of one character.
    struct stStyle {
        const cTextFont* font = nullptr;
        int32_t size = 0;
        bool underline = false;
        bool bold = false;
        bool hasColor = false;
        PG50::TColor color;
    };

    cTextGraphic(const PG50::str& text, int32_t widthLimit, int32_t boxHeight, int32_t flags,
                 const PG50::str& fontName, int32_t size, const PG50::TColor& color);
    virtual ~cTextGraphic();
    cTextGraphic(const cTextGraphic&) = delete;
    cTextGraphic& operator=(const cTextGraphic&) = delete;

    void SetText(const PG50::str& text);
    // The laid-out block at the given scale: left and right from the lines'
    // alignment, top and bottom from the block's.
    PG50::TRect Measure(float scale) const;
    // Draws at position with the given scale and opacity (the second argument
    // is not used).
    virtual void Draw(const PG50::TVec2& position, int32_t unused, float scale, float opacity);

    // Text as stored: tags removed, "<br/>" kept with a space on each side.
    const PG50::str& GetText() const { return m_text; }
    // Text as last given to SetText, markup included.
    const PG50::str& GetRawText() const { return m_rawText; }
    const std::vector<PG50::str>& GetLines() const { return m_lines; }
    const std::vector<cTextSpan>& GetSpans() const { return m_spans; }

    // Style of a character of the laid-out text; the defaults past the end.
    stStyle GetStyleAt(size_t position) const;
    // The style of the line's character with the largest size.
    stStyle GetLineStyle(size_t line) const;

    int32_t GetWidthLimit() const { return m_widthLimit; }
    int32_t GetBoxHeight() const { return m_boxHeight; }
    // Lays the text out again for the new box.
    void SetBox(int32_t widthLimit, int32_t boxHeight);
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t flags);
    int32_t GetLineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(int32_t pixels);
    int32_t GetCharSpacing() const { return m_charSpacing; }
    void SetCharSpacing(int32_t spacing);
    int32_t GetDefaultSize() const { return m_defaultSize; }
    const cTextFontRef& GetDefaultFont() const { return m_defaultFont; }
    const PG50::TColor& GetColor() const { return m_color; }
    void SetColor(const PG50::TColor& color) { m_color = color; }
    const PG50::TMat3& GetTransform() const { return m_transform; }
    void SetTransform(const PG50::TMat3& transform) { m_transform = transform; }
    int32_t GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(int32_t mode) { m_blendMode = mode; }

private:
    // Per-character style: the winning span of each attribute (-1: default).
    struct stCharSpans {
        int32_t font = -1, size = -1, bold = -1, color = -1, underline = -1;
    };
    struct stLineMetrics {
        const cTextFont* font = nullptr;  // whose base the glyphs hang from
        float ratio = 1.0f;               // line size / font size
        int32_t height = 0;
    };

    // One draw of the placed text, in the text's own coordinates (before the
    // transform): a glyph (twice when bold) or an underline run.
    struct stDrawItem {
        const cTextFont* font = nullptr;
        const cTextFont::stGlyph* glyph = nullptr;  // the "_" of an underline
        float x = 0.0f, y = 0.0f;
        float sx = 0.0f, sy = 0.0f;  // a glyph's scale is sx alone
        int32_t colorSpan = -1;      // -1: the graphic's colour
        bool bold = false;
        bool underline = false;
    };
    struct stBox {
        float left, top, right, bottom;
        bool Meets(const stBox& o) const { return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom; }
    };
    // Cached per layout: each line's metrics; each line's width at one scale.
    struct stLineCache {
        bool valid = false;
        std::vector<stLineMetrics> metrics;
        int32_t textHeight = 0;
        float widthScale = 0.0f;
        bool widthsValid = false;
        std::vector<int32_t> widths;
    };

    void ParseMarkup(std::u32string& text);
    // Forgets what Draw and Measure worked out.
    void Invalidate();
    const stLineCache& Lines() const;
    int32_t CachedLineWidth(size_t line, float scale) const;
    void PlaceGlyphs(const PG50::TVec2& position, float scale);
    void BuildBoxTree(float scale);
    static stBox ItemBox(const stDrawItem& item, float scale);
    void DrawItem(const stDrawItem& item, float scale, float opacity) const;
    void ResolveCharSpans();
    stStyle StyleFromSpans(const stCharSpans& spans) const;
    stLineMetrics LineMetrics(size_t line) const;
    int32_t LineWidth(size_t line, float scale) const;
    float LineOffsetX(int32_t lineWidth) const;
    float BlockOffsetY(int32_t textHeight) const;
    int32_t TextHeight() const;
    void DrawGlyph(const cTextFont& font, const cTextFont::stGlyph& glyph, float x, float y, float sx, float sy,
                   const PG50::TColor& color, float opacity) const;

    std::vector<cTextSpan> m_spans;
    PG50::str m_text;
    PG50::str m_rawText;
    int32_t m_widthLimit = 0;
    int32_t m_boxHeight = 0;
    int32_t m_lineSpacing = 5;
    std::vector<PG50::str> m_lines;
    int32_t m_defaultSize = 0;
    PG50::TColor m_color;
    int32_t m_flags = 0;
    cTextFontRef m_defaultFont;
    int32_t m_charSpacing = 0;
    PG50::TMat3 m_transform;
    int32_t m_blendMode = 0;

    // Layout results: the lines as code points, where each starts in the
    // laid-out text, and every character's spans.
    std::vector<std::u32string> m_lineChars;
    std::vector<size_t> m_lineStarts;
    std::vector<stCharSpans> m_charSpans;

    mutable stLineCache m_lineCache;
    // The placed glyphs for one position and scale, in drawing order, and a
    // complete binary tree of bounding boxes over runs of them: node 1 is the
    // root, node i has children 2i and 2i + 1, the leaves (from
    // m_leafBase on) each cover kItemsPerLeaf items.
    bool m_placed = false;
    PG50::TVec2 m_placedPosition;
    float m_placedScale = 0.0f;
    std::vector<stDrawItem> m_items;
    std::vector<stBox> m_boxTree;
    size_t m_leafBase = 0;
};

// The graphics element's factory.
cTextGraphic* CreateTextGraphic(const PG50::str& text, int32_t widthLimit, int32_t boxHeight, int32_t flags,
                                const PG50::str& fontName, int32_t size, const PG50::TColor& color);
