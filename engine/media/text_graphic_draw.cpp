// cTextGraphic: drawing glyphs, bold and underline runs.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "media/text_graphic.h"
#include "pg50/draw_params.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"

namespace {

constexpr uint32_t kSpace = 32;
constexpr uint32_t kUnderscore = 95;
// Glyphs under one leaf of the box tree.
constexpr size_t kItemsPerLeaf = 32;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Adds a half and cuts toward zero, so 2.4 gives 2 and 2.5 gives 3; the alignment offsets become
// whole numbers.
float RoundHalfUp(float v) {
    return std::trunc(v + 0.5f);
}

bool SameColor(const PG50::TColor& a, const PG50::TColor& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void cTextGraphic::DrawGlyph(const cTextFont& font, const cTextFont::stGlyph& glyph, float x, float y, float sx,
                             float sy, const PG50::TColor& color, float opacity) const {
    PG50::TTexture* page = font.GetPageTexture(glyph);
    // A glyph without a page texture is skipped; its advance was already spent in PlaceGlyphs, so
    // the other glyphs keep their places.
    if (!page) return;
    PG50::TDrawParams params;
    // Factors apply left to right: scale first, then the move to x, y, then the graphic's
    // transform. Moving before scaling would scale x and y as well.
    params.matrix = PG50::TMat3::Scale(sx, sy) * PG50::TMat3::Translation(x, y) * m_transform;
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

// Places every glyph as the draw would, once per change: the same sums in the
// same order, so a placed glyph lands where a glyph drawn directly would.
void cTextGraphic::PlaceGlyphs(const PG50::TVec2& position, float scale) {
    m_items.clear();
    const stLineCache& lines = Lines();
    const float offsetY = RoundHalfUp(BlockOffsetY(lines.textHeight));
    float lineTop = position.y + offsetY;
    for (size_t line = 0; line < m_lineChars.size(); ++line) {
        const stLineMetrics& metrics = lines.metrics[line];
        // Spacing goes between lines only, so the first line starts right at the block's offset.
        if (line > 0) lineTop += float(m_lineSpacing);
        const float lineBase = metrics.font ? metrics.font->base * metrics.ratio : 0.0f;
        float pen = position.x + RoundHalfUp(LineOffsetX(CachedLineWidth(line, scale)));
        float lastY = lineTop;

        bool inRun = false;
        float runStart = 0.0f;
        stCharSpans runSpans;
        stStyle runStyle;
        // Ends the run at the given x with one bar: a run 50 wide over a bar 10 wide gets sx 5.
        // Font, size and colour come from the run's first character, y from the last glyph placed
        // on the line. The bar is pushed after the run's glyphs and so draws over them.
        auto underline = [&](float to) {
            const cTextFont* font = runStyle.font;
            const cTextFont::stGlyph* bar = font ? font->FindGlyph(kUnderscore) : nullptr;
            const float divisor = font ? font->lineHeight - 3.0f : 0.0f;
            if (!bar || bar->IsEmpty() || divisor <= 0.0f || to <= runStart) return;
            stDrawItem item;
            item.font = font;
            item.glyph = bar;
            item.x = runStart;
            item.y = lastY;
            item.sx = (to - runStart) / float(bar->right - bar->left);
            item.sy = scale * float(runStyle.size) / divisor;
            item.colorSpan = runSpans.color;
            item.underline = true;
            m_items.push_back(item);
        };
        int32_t previous = -1;
        const std::u32string& chars = m_lineChars[line];
        for (size_t k = 0; k < chars.size(); ++k) {
            const uint32_t code = chars[k];
            const size_t at = m_lineStarts[line] + k;
            const stCharSpans spans = at < m_charSpans.size() ? m_charSpans[at] : stCharSpans();
            const stStyle style = StyleFromSpans(spans);
            // A change of size or weight alone does not split a run; a new font or colour does.
            if (inRun && (!style.underline || style.font != runStyle.font || !SameColor(style.color, runStyle.color))) {
                underline(pen);
                inRun = false;
            }
            if (style.underline && !inRun) {
                inRun = true;
                runStart = pen;
                runStyle = style;
                runSpans = spans;
            }

            const int32_t prev = previous;
            // Set before the glyph lookup, so a space or a character the font lacks still counts
            // as the left neighbour for the next kerning.
            previous = int32_t(code & 0xFFFF);
            const cTextFont* font = style.font;
            const cTextFont::stGlyph* glyph = font ? font->FindGlyph(code) : nullptr;
            if (!glyph) continue;
            const float divisor = font->GetDivisorSize();
            // Screen units per font unit: size 24 over divisor 32 at scale 1 gives 0.75. Without a
            // positive divisor the scale alone is used.
            const float f = scale * (divisor > 0.0f ? float(style.size) / divisor : 1.0f);
            if (glyph->IsEmpty()) {
                // Nothing to draw, but a space still moves the pen.
                if (glyph->xadvance > 0.0f) pen += (float(m_charSpacing) + glyph->xadvance) * f;
                continue;
            }
            // Mixed sizes share the line's baseline: with lineBase 20, a glyph of base 20 at f 0.5
            // starts at lineTop + 20 - 10, plus its scaled yoffset.
            const float y = lineTop + lineBase + glyph->yoffset * f - font->base * f;
            const cTextFont::stGlyph* space = font->FindGlyph(kSpace);
            // Kerning counts in hundredths of the space's advance: -10 with a space of 8 moves the
            // glyph by -0.8 font units. A font without a space glyph gets none.
            const float kerning = font->GetKerning(prev, *glyph) * (space ? space->xadvance : 0.0f) / 100.0f;
            const float x = pen + (kerning + glyph->xoffset) * f;
            stDrawItem item;
            item.font = font;
            item.glyph = glyph;
            item.x = x;
            item.y = y;
            item.sx = f;
            item.colorSpan = spans.color;
            item.bold = style.bold;
            m_items.push_back(item);
            const float last = style.bold ? x + f : x;
            lastY = y;
            // Takes xoffset back out but keeps the kerning. From pen 100 with f 0.5, xoffset 2,
            // xadvance 10 and no spacing or kerning, x is 101 and the pen goes to 105, or 105.5
            // when bold.
            pen = last - glyph->xoffset * f + (float(m_charSpacing) + glyph->xadvance) * f;
        }
        // Runs never cross lines: one still open is closed at the line's final pen.
        if (inRun) underline(pen);
        lineTop += float(metrics.height);
    }
    BuildBoxTree(scale);
    m_placed = true;
    m_placedPosition = position;
    m_placedScale = scale;
}

// Must cover everything DrawItem paints for the item, the second bold pass included, or Draw would
// drop glyphs that still show. The min and max keep the box ordered when a scale is negative.
cTextGraphic::stBox cTextGraphic::ItemBox(const stDrawItem& item, float scale) {
    const cTextFont::stGlyph& g = *item.glyph;
    const float sy = item.underline ? item.sy : item.sx;
    float x0 = item.x, x1 = item.x + item.sx * float(g.right - g.left);
    float y0 = item.y, y1 = item.y + sy * float(g.bottom - g.top);
    if (item.bold) {
        // The second pass sits one step right and up.
        x1 += item.sx;
        y0 -= scale * item.sx;
    }
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

void cTextGraphic::BuildBoxTree(float scale) {
    // Rounded up, then widened to a power of two: 70 items need 3 leaves, so m_leafBase is 4 and
    // the tree has 8 slots, with slot 0 unused.
    const size_t leaves = (m_items.size() + kItemsPerLeaf - 1) / kItemsPerLeaf;
    m_leafBase = 1;
    while (m_leafBase < leaves) m_leafBase *= 2;
    // An inside-out box: uniting it with another box yields the other, and it meets no finite box,
    // so unused leaves are passed over.
    const stBox none{kInf, kInf, -kInf, -kInf};
    m_boxTree.assign(2 * m_leafBase, none);
    auto unite = [](stBox& a, const stBox& b) {
        a.left = std::min(a.left, b.left);
        a.top = std::min(a.top, b.top);
        a.right = std::max(a.right, b.right);
        a.bottom = std::max(a.bottom, b.bottom);
    };
    for (size_t i = 0; i < m_items.size(); ++i) unite(m_boxTree[m_leafBase + i / kItemsPerLeaf], ItemBox(m_items[i], scale));
    // Runs downward so both children are finished before their parent is united from them.
    for (size_t node = m_leafBase - 1; node >= 1; --node) {
        m_boxTree[node] = m_boxTree[2 * node];
        unite(m_boxTree[node], m_boxTree[2 * node + 1]);
    }
}

void cTextGraphic::DrawItem(const stDrawItem& item, float scale, float opacity) const {
    PG50::TColor color = m_color;
    // Colours are looked up at draw time, so one set after the glyphs were placed still takes
    // effect.
    if (item.colorSpan >= 0) {
        const cTextSpan& span = m_spans[size_t(item.colorSpan)];
        color = PG50::TColor(span.r, span.g, span.b, span.a);
    }
    // An underline is the bar glyph stretched to the run's width.
    if (item.underline) {
        DrawGlyph(*item.font, *item.glyph, item.x, item.y, item.sx, item.sy, color, opacity);
        return;
    }
    DrawGlyph(*item.font, *item.glyph, item.x, item.y, item.sx, item.sx, color, opacity);
    if (item.bold)
        DrawGlyph(*item.font, *item.glyph, item.x + item.sx, item.y - scale * item.sx, item.sx, item.sx, color, opacity);
}

void cTextGraphic::Draw(const PG50::TVec2& position, int32_t, float scale, float opacity) {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer) return;
    // Position and scale are baked into the items, so any change in them places all glyphs again.
    // The transform is not, so moving text through SetTransform reuses the placement.
    if (!m_placed || m_placedPosition.x != position.x || m_placedPosition.y != position.y || m_placedScale != scale)
        PlaceGlyphs(position, scale);
    if (m_items.empty()) return;

    // The drawing area, one pixel wider each side, taken back into the
    // text's coordinates: only what meets it can show.
    const PG50::TRect area = renderer->GetDrawArea();
    if (area.IsEmpty()) return;
    const PG50::TMat3 toTarget = m_transform * renderer->GetWorldMatrix().To2D();
    const float det = toTarget.m[0][0] * toTarget.m[1][1] - toTarget.m[0][1] * toTarget.m[1][0];
    // Written as a negated test so that a NaN determinant also returns, before the divisions
    // below.
    if (!(std::fabs(det) > 0.0f) || !std::isfinite(det)) return;  // flattened: nothing shows
    const float a = toTarget.m[0][0], b = toTarget.m[0][1], c = toTarget.m[1][0], d = toTarget.m[1][1];
    const float tx = toTarget.m[2][0], ty = toTarget.m[2][1];
    stBox visible{kInf, kInf, -kInf, -kInf};
    // All four corners are needed, since under rotation any of them can be the extreme one.
    for (const auto& [px, py] : {std::pair{area.left - 1, area.top - 1}, std::pair{area.right + 1, area.top - 1},
                                 std::pair{area.right + 1, area.bottom + 1}, std::pair{area.left - 1, area.bottom + 1}}) {
        // Inverts the 2D transform: with scale 2 and tx 10, pixel 50 gives u = 40 and x = 40 * 2 /
        // 4 = 20.
        const float u = float(px) - tx, v = float(py) - ty;
        const float x = (u * d - v * c) / det;
        const float y = (v * a - u * b) / det;
        visible.left = std::min(visible.left, x);
        visible.top = std::min(visible.top, y);
        visible.right = std::max(visible.right, x);
        visible.bottom = std::max(visible.bottom, y);
    }
    // Far from the origin a float keeps few digits; leave them room.
    const float slack = 1e-5f * std::max({std::fabs(visible.left), std::fabs(visible.right), std::fabs(visible.top),
                                          std::fabs(visible.bottom)});
    visible = {visible.left - slack, visible.top - slack, visible.right + slack, visible.bottom + slack};

    // Leaves left to right keep the drawing order.
    size_t stack[64];
    // Each opened node is replaced by two, so the stack grows by at most one per level: 1000 items
    // make 32 leaves and need at most 6 entries.
    size_t depth = 0;
    stack[depth++] = 1;
    while (depth > 0) {
        const size_t node = stack[--depth];
        if (!m_boxTree[node].Meets(visible)) continue;
        if (node < m_leafBase) {
            // The right child is pushed first so that the left one is popped first.
            stack[depth++] = 2 * node + 1;
            stack[depth++] = 2 * node;
            continue;
        }
        const size_t first = (node - m_leafBase) * kItemsPerLeaf;
        // The last used leaf may be only partly filled.
        const size_t end = std::min(m_items.size(), first + kItemsPerLeaf);
        for (size_t i = first; i < end; ++i) {
            if (ItemBox(m_items[i], scale).Meets(visible)) DrawItem(m_items[i], scale, opacity);
        }
    }
}
