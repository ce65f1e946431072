// cTextGraphic: drawing glyphs, bold and underline runs.
#include <cmath>

#include "media/text_graphic.h"
#include "pg50/draw_params.h"
#include "pg50/texture.h"

namespace {

constexpr uint32_t kSpace = 32;
constexpr uint32_t kUnderscore = 95;

float RoundHalfUp(float v) {
    return std::trunc(v + 0.5f);
}

bool SameColor(const PG50::TColor& a, const PG50::TColor& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void cTextGraphic::DrawGlyph(const cTextFont& font, const cTextFont::stGlyph& glyph, float x, float y, float f,
                             const PG50::TColor& color, float opacity) const {
    PG50::TTexture* page = font.GetPageTexture(glyph);
    if (!page) return;
    PG50::TDrawParams params;
    params.matrix = PG50::TMat3::Scale(f, f) * PG50::TMat3::Translation(x, y) * m_transform;
    params.sourceRect = PG50::TRect(glyph.left, glyph.top, glyph.right, glyph.bottom);
    params.flags = PG50::TDrawParams::kFlagSourceRect;
    params.r = color.r;
    params.g = color.g;
    params.b = color.b;
    params.a = color.a;
    params.alpha = opacity;
    params.blendMode = m_blendMode;
    page->Draw(params);
}

// The font's "_" stretched over the run, at the height of the glyph drawn last.
void cTextGraphic::DrawUnderline(const stStyle& style, float from, float to, float y, float scale,
                                 float opacity) const {
    if (!style.font || to <= from) return;
    const cTextFont::stGlyph* bar = style.font->FindGlyph(kUnderscore);
    const float divisor = style.font->lineHeight - 3.0f;
    if (!bar || bar->IsEmpty() || divisor <= 0.0f) return;
    PG50::TTexture* page = style.font->GetPageTexture(*bar);
    if (!page) return;
    PG50::TDrawParams params;
    const float sx = (to - from) / float(bar->right - bar->left);
    const float sy = scale * float(style.size) / divisor;
    params.matrix = PG50::TMat3::Scale(sx, sy) * PG50::TMat3::Translation(from, y) * m_transform;
    params.sourceRect = PG50::TRect(bar->left, bar->top, bar->right, bar->bottom);
    params.flags = PG50::TDrawParams::kFlagSourceRect;
    params.r = style.color.r;
    params.g = style.color.g;
    params.b = style.color.b;
    params.a = style.color.a;
    params.alpha = opacity;
    params.blendMode = m_blendMode;
    page->Draw(params);
}

void cTextGraphic::Draw(const PG50::TVec2& position, int32_t, float scale, float opacity) {
    const float offsetY = RoundHalfUp(BlockOffsetY(TextHeight()));
    float lineTop = position.y + offsetY;
    for (size_t line = 0; line < m_lineChars.size(); ++line) {
        const stLineMetrics metrics = LineMetrics(line);
        if (line > 0) lineTop += float(m_lineSpacing);
        const float lineBase = metrics.font ? metrics.font->base * metrics.ratio : 0.0f;
        float pen = position.x + RoundHalfUp(LineOffsetX(LineWidth(line, scale)));
        float lastY = lineTop;

        bool inRun = false;
        float runStart = 0.0f;
        stStyle runStyle;
        int32_t previous = -1;
        const std::u32string& chars = m_lineChars[line];
        for (size_t k = 0; k < chars.size(); ++k) {
            const uint32_t code = chars[k];
            const stStyle style = GetStyleAt(m_lineStarts[line] + k);
            if (inRun && (!style.underline || style.font != runStyle.font || !SameColor(style.color, runStyle.color))) {
                DrawUnderline(runStyle, runStart, pen, lastY, scale, opacity);
                inRun = false;
            }
            if (style.underline && !inRun) {
                inRun = true;
                runStart = pen;
                runStyle = style;
            }

            const int32_t prev = previous;
            previous = int32_t(code & 0xFFFF);
            const cTextFont* font = style.font;
            const cTextFont::stGlyph* glyph = font ? font->FindGlyph(code) : nullptr;
            if (!glyph) continue;
            const float divisor = font->GetDivisorSize();
            const float f = scale * (divisor > 0.0f ? float(style.size) / divisor : 1.0f);
            if (glyph->IsEmpty()) {
                // Nothing to draw, but a space still moves the pen.
                if (glyph->xadvance > 0.0f) pen += (float(m_charSpacing) + glyph->xadvance) * f;
                continue;
            }
            const float y = lineTop + lineBase + glyph->yoffset * f - font->base * f;
            const cTextFont::stGlyph* space = font->FindGlyph(kSpace);
            const float kerning = font->GetKerning(prev, *glyph) * (space ? space->xadvance : 0.0f) / 100.0f;
            float x = pen + (kerning + glyph->xoffset) * f;
            PG50::TColor color = style.color;
            DrawGlyph(*font, *glyph, x, y, f, color, opacity);
            if (style.bold) {
                x += f;
                DrawGlyph(*font, *glyph, x, y - scale * f, f, color, opacity);
            }
            lastY = y;
            pen = x - glyph->xoffset * f + (float(m_charSpacing) + glyph->xadvance) * f;
        }
        if (inRun) DrawUnderline(runStyle, runStart, pen, lastY, scale, opacity);
        lineTop += float(metrics.height);
    }
}
