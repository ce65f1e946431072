// cTextGraphic: markup, words, wrapping and styles (the layout half).
#include "media/text_graphic.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "media/font_manager.h"

namespace {

// ParseMarkup adds this to a tag's start to reach its attributes.
constexpr size_t kFontTagLength = 5;    // "<font"
constexpr size_t kCloseTagLength = 7;   // "</font>"

// One element per character instead of per byte, so that tag, span and line positions all count
// characters.
std::u32string Decode(const PG50::str& text) {
    std::u32string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) out.push_back(PG50::pf_utf8::decode(text, pos));
    return out;
}

PG50::str Encode(const std::u32string& text, size_t start = 0, size_t count = std::u32string::npos) {
    std::string out;
    // A count that reaches beyond the text is cut to its end.
    const size_t end = count == std::u32string::npos || start + count > text.size() ? text.size() : start + count;
    for (size_t i = start; i < end; ++i) PG50::pf_utf8::append(out, text[i]);
    return PG50::str(std::move(out));
}

void ReplaceAll(std::u32string& text, const std::u32string& from, const std::u32string& to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::u32string::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text. SetText replaces "<br/>" with a text that contains
        // "<br/>" itself, so searching from the same place again would not end.
        pos += to.size();
    }
}

// The attribute's value between its first double quote and the next one (or
// its end); false without a quote.
bool QuotedValue(const std::string& attribute, std::string& value) {
    const size_t open = attribute.find('"');
    if (open == std::string::npos) return false;
    const size_t close = attribute.find('"', open + 1);
    value = attribute.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    return true;
}

// "true"/"false" switches; "false" is looked for first.
void ReadSwitch(const std::string& attribute, bool& value) {
    // An attribute with neither word leaves the value as it was.
    if (attribute.find("false") != std::string::npos)
        value = false;
    else if (attribute.find("true") != std::string::npos)
        value = true;
}

// Cuts the tag at its spaces and lets each piece set one property of the span. A piece that is not
// understood leaves its property unset, so the character takes that property from another span or
// the default.
void ReadAttributes(const std::u32string& tag, cTextSpan& span) {
    const PG50::str text = Encode(tag);
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        const std::string attribute = text.substr(pos, end - pos);
        // Moved on before any of the checks below can skip the piece. After the last piece it lies
        // beyond the text and ends the loop.
        pos = end + 1;
        if (attribute.empty()) continue;
        std::string value;
        if (attribute.find("bold") != std::string::npos) {
            ReadSwitch(attribute, span.bold);
        } else if (attribute.find("underline") != std::string::npos) {
            ReadSwitch(attribute, span.underline);
        } else if (attribute.find("face") != std::string::npos) {
            // From the first quote up to the attribute's last character.
            const size_t open = attribute.find('"');
            // Needs at least one character after the quote, or the length below would wrap around.
            // face="demo" has 11 characters and its quote at 5, so 11 - 5 - 2 = 4 characters are
            // taken.
            if (open == std::string::npos || open + 1 >= attribute.size()) continue;
            span.font = cFontManager::GetInstance().GetFont(attribute.substr(open + 1, attribute.size() - open - 2));
        } else if (attribute.find("size") != std::string::npos) {
            if (!QuotedValue(attribute, value)) continue;
            const long size = std::strtol(value.c_str(), nullptr, 10);
            // Zero and negative sizes are dropped, since ResolveCharSpans takes 0 to mean that the
            // span sets no size. The upper clamp matters where long is wider than 32 bits.
            if (size > 0) span.size = int32_t(size > INT_MAX ? INT_MAX : size);
        } else if (attribute.find("color") != std::string::npos) {
            if (!QuotedValue(attribute, value)) continue;
            // RRGGBBAA; at most eight digits are read.
            uint32_t rgba = 0;
            size_t digits = 0;
            for (; digits < value.size() && digits < 8; ++digits) {
                const char c = value[digits];
                const int d = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
                // The first character that is not a hexadecimal digit ends the number.
                if (d < 0) break;
                rgba = (rgba << 4) | uint32_t(d);
            }
            // A value that does not start with a digit, such as one with a leading '#', leaves the
            // span without a color.
            if (digits == 0) continue;
            span.hasColor = true;
            // FF8000FF gives red 1, green 128 / 255 (about 0.5), blue 0 and alpha 1.
            span.r = float((rgba >> 24) & 0xFF) / 255.0f;
            span.g = float((rgba >> 16) & 0xFF) / 255.0f;
            span.b = float((rgba >> 8) & 0xFF) / 255.0f;
            span.a = float(rgba & 0xFF) / 255.0f;
        }
    }
}

// The opening tag "<font ...>" that ends before `before`: the last "<font"
// whose first '>' comes before it with no '<' in between. False when there
// is none.
bool FindOpeningTag(const std::u32string& text, size_t before, size_t& open, size_t& close) {
    // The search runs backwards from the closing tag, so the nearest opening tag wins and nested
    // tags pair from the inside out.
    size_t from = before;
    while (from != std::u32string::npos) {
        const size_t o = text.rfind(U"<font", from);
        if (o == std::u32string::npos || o >= before) return false;
        const size_t gt = text.find(U'>', o + kFontTagLength);
        // Starts one character later to pass over the tag's own '<'.
        const size_t lt = text.find(U'<', o + 1);
        if (gt != std::u32string::npos && gt < before && (lt == std::u32string::npos || lt > gt)) {
            open = o;
            close = gt;
            return true;
        }
        // Stepping back from position 0 would wrap around to the largest value and search the
        // whole text again.
        if (o == 0) return false;
        from = o - 1;
    }
    return false;
}

int32_t RoundHalfUp(double v) {
    // 2.5 becomes 3 and 2.4 becomes 2. The range is checked before the cast because converting a
    // double that does not fit an int32_t is undefined.
    v += 0.5;
    if (v >= double(INT32_MAX)) return INT32_MAX;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(v);
}

}  // namespace

cTextGraphic* CreateTextGraphic(const PG50::str& text, int32_t widthLimit, int32_t boxHeight, int32_t flags,
                                const PG50::str& fontName, int32_t size, const PG50::TColor& color) {
    // The object is handed over as a plain pointer; the caller has to delete it.
    return new cTextGraphic(text, widthLimit, boxHeight, flags, fontName, size, color);
}

cTextGraphic::cTextGraphic(const PG50::str& text, int32_t widthLimit, int32_t boxHeight, int32_t flags,
                           const PG50::str& fontName, int32_t size, const PG50::TColor& color)
    : m_widthLimit(widthLimit), m_boxHeight(boxHeight), m_defaultSize(size), m_color(color), m_flags(flags) {
    // Must come before SetText, which measures words with the default font, size and color set
    // above.
    m_defaultFont = cFontManager::GetInstance().GetFont(fontName);
    SetText(text);
}

cTextGraphic::~cTextGraphic() = default;

void cTextGraphic::SetBox(int32_t widthLimit, int32_t boxHeight) {
    // Only the width decides where lines break. A new height just shifts the block, so the wrapped
    // lines can stay.
    const bool rewrap = widthLimit != m_widthLimit;
    m_widthLimit = widthLimit;
    m_boxHeight = boxHeight;
    Invalidate();
    // SetText assigns to m_rawText while it works from its argument, so it gets a copy and not the
    // member itself.
    if (rewrap) SetText(PG50::str(m_rawText));
}

void cTextGraphic::SetFlags(int32_t flags) {
    // Alignment enters only when offsets are computed; the wrapped lines are not touched.
    if (flags != m_flags) Invalidate();
    m_flags = flags;
}

void cTextGraphic::SetLineSpacing(int32_t pixels) {
    // The spacing is part of the text height that Lines() caches, but not of the wrapping.
    if (pixels != m_lineSpacing) Invalidate();
    m_lineSpacing = pixels;
}

void cTextGraphic::SetCharSpacing(int32_t spacing) {
    if (spacing != m_charSpacing) Invalidate();
    m_charSpacing = spacing;
}

// Drops what was derived from the lines and settings; the lines themselves stay. A setter that
// changes an input of the cached metrics, widths or placement has to call this, or Lines() and
// CachedLineWidth go on returning old values.
void cTextGraphic::Invalidate() {
    m_lineCache = stLineCache();
    m_placed = false;
    m_items.clear();
    // clear() alone keeps the capacity; this asks for the memory back too.
    m_items.shrink_to_fit();
    m_boxTree.clear();
    m_boxTree.shrink_to_fit();
}

// Pairs "<font ...>" with "</font>", innermost first, and records one span
// per pair in the text without its tags. A closing tag without an opening
// one, and an opening tag without '>', stay in the text.
void cTextGraphic::ParseMarkup(std::u32string& text) {
    // These tags are removed without leaving a span, so bold text comes only from the bold
    // attribute of a font tag.
    ReplaceAll(text, U"<b>", U"");
    ReplaceAll(text, U"</b>", U"");
    // Closing tags before this position have no partner. Each round either removes a pair or moves
    // this forward, so the loop ends.
    size_t searchFrom = 0;
    for (;;) {
        const size_t c = text.find(U"</font>", searchFrom);
        if (c == std::u32string::npos) break;
        size_t o = 0, gt = 0;
        if (!FindOpeningTag(text, c, o, gt)) {
            searchFrom = c + kCloseTagLength;
            continue;
        }
        cTextSpan span;
        // Passes what lies between "<font" and '>'. For <font size="20"> at 0 the '>' is at 15,
        // which leaves 15 - 0 - 5 = 10 characters.
        ReadAttributes(text.substr(o + kFontTagLength, gt - o - kFontTagLength), span);
        const size_t tagLength = gt - o + 1;
        // Earlier spans hold positions in the text as it is now, so they must move with the two
        // cuts below. In "<font a><font b>x</font></font>" the inner pair gives the span 8 to 9;
        // removing the outer tag of 8 characters makes it 0 to 1.
        for (cTextSpan& earlier : m_spans) {
            for (uint32_t* e : {&earlier.start, &earlier.end}) {
                if (*e >= c + kCloseTagLength) *e -= uint32_t(kCloseTagLength);
                if (*e > gt) *e -= uint32_t(tagLength);
            }
        }
        span.start = uint32_t(o);
        // The end is exclusive: c - gt - 1 is the number of characters between the tags.
        span.end = uint32_t(o + (c - gt - 1));
        m_spans.push_back(std::move(span));
        // The closing tag goes first because it lies further back; cutting the opening tag first
        // would shift c.
        text.erase(c, kCloseTagLength);
        text.erase(o, tagLength);
        if (searchFrom > o) searchFrom -= tagLength;
    }
}

// Rebuilds everything that depends on the text: tags become spans, the text is split into words,
// breaks are taken out, spans are moved and resolved per character, and the words are then wrapped
// into lines. The order matters, since each step works on the positions the one before it left.
void cTextGraphic::SetText(const PG50::str& newText) {
    Invalidate();
    m_rawText = newText;
    m_spans.clear();
    m_lines.clear();
    m_lineChars.clear();
    m_lineStarts.clear();
    m_charSpans.clear();

    std::u32string text = Decode(newText);
    // The added spaces make each break a word of its own. This has to precede ParseMarkup, as
    // inserting characters later would shift the recorded spans.
    ReplaceAll(text, U"<br/>", U" <br/> ");
    ParseMarkup(text);
    m_text = Encode(text);

    // Words: every space alone, every run of other characters.
    struct stWord {
        size_t start;
        size_t length;
        bool isBreak;
        bool removed;
    };
    // The words cover the text without gaps: "ab  cd" gives "ab", " ", " " and "cd".
    std::vector<stWord> words;
    for (size_t i = 0; i < text.size();) {
        size_t j = i + 1;
        if (text[i] != U' ')
            while (j < text.size() && text[j] != U' ') ++j;
        words.push_back({i, j - i, text.compare(i, j - i, U"<br/>") == 0, false});
        i = j;
    }
    // A break drops itself and the spaces put around it.
    auto isSpace = [&](const stWord& w) { return w.length == 1 && text[w.start] == U' '; };
    // "a<br/>b" was spread to "a <br/> b", and both added spaces go again. A space the text
    // already had next to the break stays.
    for (size_t i = 0; i < words.size(); ++i) {
        if (!words[i].isBreak) continue;
        if (i > 0 && !words[i - 1].removed && isSpace(words[i - 1])) words[i - 1].removed = true;
        if (i + 1 < words.size() && isSpace(words[i + 1])) words[i + 1].removed = true;
    }

    // The laid-out text keeps the other words; spans move with it.
    std::vector<uint32_t> newPosition(text.size() + 1, 0);
    std::vector<bool> kept(text.size(), true);
    for (const stWord& w : words)
        if (w.removed || w.isBreak)
            for (size_t k = 0; k < w.length; ++k) kept[w.start + k] = false;
    std::u32string laid;
    laid.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A dropped character maps to the next one that is kept. "a <br/> b" is laid out as "ab":
        // position 0 stays 0, 1 to 8 become 1, and the end 9 becomes 2.
        newPosition[i] = uint32_t(laid.size());
        if (kept[i]) laid.push_back(text[i]);
    }
    // One entry more than there are characters, because a span may end right behind the last one.
    newPosition[text.size()] = uint32_t(laid.size());
    for (cTextSpan& span : m_spans) {
        span.start = newPosition[span.start < text.size() ? span.start : text.size()];
        span.end = newPosition[span.end < text.size() ? span.end : text.size()];
    }
    // Runs after the spans were moved, since it fills m_charSpans by laid-out position.
    ResolveCharSpans();
    // ResolveCharSpans stops at the furthest span end; the characters behind it get entries
    // without spans, so the loops below can index every position.
    m_charSpans.resize(laid.size());

    // Lines.
    struct stLine {
        size_t start;
        size_t length;
    };
    std::vector<stLine> lines;
    stLine current{0, 0};
    // Kept in 64 bits so that adding a word of the largest width cannot overflow.
    int64_t width = 0;
    size_t position = 0;  // in the laid-out text
    for (const stWord& w : words) {
        if (w.removed) continue;
        int32_t wordWidth = 0;
        if (!w.isBreak) {
            double sum = 0.0;
            for (size_t k = 0; k < w.length; ++k) {
                const stStyle style = StyleFromSpans(m_charSpans[position + k]);
                const cTextFont* font = style.font;
                const cTextFont::stGlyph* glyph = font ? font->FindGlyph(laid[position + k]) : nullptr;
                // A character the span's font lacks is measured with the default font, and then
                // with that font's size as the divisor too.
                if (!glyph && m_defaultFont) {
                    font = m_defaultFont.get();
                    glyph = font->FindGlyph(laid[position + k]);
                }
                const float divisor = font ? font->GetDivisorSize() : 0.0f;
                // A text size of 24 in a font of size 48 gives 0.5, so an advance of 20 counts as
                // 10. A font without a size is taken at its own scale.
                const double ratio = divisor > 0.0f ? double(style.size) / divisor : 1.0;
                sum += (glyph ? glyph->xadvance : 0.0f) * ratio + m_charSpacing;
            }
            wordWidth = RoundHalfUp(sum);
        }
        // With a limit of 100, words of 60, 10 and 50 break before the third, as 70 + 50 is over.
        // A word wider than the limit is not split; it starts a new line and runs over.
        if (w.isBreak || width + wordWidth > m_widthLimit) {
            lines.push_back(current);
            current = {position, 0};
            width = 0;
        }
        if (!w.isBreak) {
            current.length += w.length;
            width += wordWidth;
            // Breaks and removed words are not in the laid-out text, so they must not advance the
            // position.
            position += w.length;
        }
    }
    if (current.length > 0) lines.push_back(current);

    // Empty lines at both ends are dropped, such as the one pushed when the very first word is too
    // wide. Those in between stay: "a<br/><br/>b" has a blank second line.
    size_t first = 0, last = lines.size();
    while (first < last && lines[first].length == 0) ++first;
    while (last > first && lines[last - 1].length == 0) --last;
    for (size_t i = first; i < last; ++i) {
        // The three lists share one index, the line number, and must grow together.
        m_lineStarts.push_back(lines[i].start);
        m_lineChars.push_back(laid.substr(lines[i].start, lines[i].length));
        m_lines.push_back(Encode(m_lineChars.back()));
    }
}

// Each attribute separately: the first span (in span order) that covers the
// character and sets it, replaced by any later one lying within it.
void cTextGraphic::ResolveCharSpans() {
    // The furthest span end is enough room for every position written below.
    size_t length = 0;
    for (const cTextSpan& span : m_spans)
        if (span.end > length) length = span.end;
    m_charSpans.assign(length, stCharSpans());
    auto within = [this](int32_t inner, int32_t outer) {
        return m_spans[size_t(inner)].start >= m_spans[size_t(outer)].start &&
               m_spans[size_t(inner)].end <= m_spans[size_t(outer)].end;
    };
    auto choose = [&](int32_t& current, int32_t candidate) {
        // Inner pairs are recorded before the ones around them. With an inner span 2 to 5 and an
        // outer one 0 to 10, character 3 keeps the inner span, because the outer does not lie
        // within it; character 7 gets the outer.
        if (current < 0 || within(candidate, current)) current = candidate;
    };
    for (size_t s = 0; s < m_spans.size(); ++s) {
        const cTextSpan& span = m_spans[s];
        const int32_t index = int32_t(s);
        for (size_t p = span.start; p < span.end; ++p) {
            stCharSpans& c = m_charSpans[p];
            // Each attribute keeps its own span index, so a character can take its font from an
            // inner tag and its size from an outer one.
            if (span.font) choose(c.font, index);
            if (span.size != 0) choose(c.size, index);
            if (span.bold) choose(c.bold, index);
            if (span.hasColor) choose(c.color, index);
            if (span.underline) choose(c.underline, index);
        }
    }
}

cTextGraphic::stStyle cTextGraphic::StyleFromSpans(const stCharSpans& c) const {
    stStyle style;
    // A negative index means that no span sets the attribute. The pointer is borrowed from the
    // span or from m_defaultFont, so a style should not be kept across SetText, which clears the
    // spans.
    style.font = c.font >= 0 ? m_spans[size_t(c.font)].font.get() : m_defaultFont.get();
    style.size = c.size >= 0 ? m_spans[size_t(c.size)].size : m_defaultSize;
    style.bold = c.bold >= 0;
    style.underline = c.underline >= 0;
    style.hasColor = c.color >= 0;
    if (style.hasColor) {
        const cTextSpan& span = m_spans[size_t(c.color)];
        style.color = PG50::TColor(span.r, span.g, span.b, span.a);
    } else {
        style.color = m_color;
    }
    return style;
}

cTextGraphic::stStyle cTextGraphic::GetStyleAt(size_t position) const {
    // Positions past the end get the default style; GetLineStyle asks for SIZE_MAX to obtain just
    // that.
    return StyleFromSpans(position < m_charSpans.size() ? m_charSpans[position] : stCharSpans());
}

cTextGraphic::stStyle cTextGraphic::GetLineStyle(size_t line) const {
    stStyle best = GetStyleAt(SIZE_MAX);
    if (line >= m_lineChars.size()) return best;
    bool any = false;
    for (size_t k = 0; k < m_lineChars[line].size(); ++k) {
        const stStyle style = GetStyleAt(m_lineStarts[line] + k);
        // The largest character sets the line's style, the first one among equals. The first
        // character replaces the default even when it is smaller, so the default remains only for
        // an empty line.
        if (!any || style.size > best.size) best = style;
        any = true;
    }
    return best;
}

cTextGraphic::stLineMetrics cTextGraphic::LineMetrics(size_t line) const {
    const stStyle style = GetLineStyle(line);
    stLineMetrics metrics;
    metrics.font = style.font;
    // A face that no file describes has no metrics: its line keeps the
    // default font's height and base.
    if ((!metrics.font || metrics.font->GetDivisorSize() <= 0.0f) && m_defaultFont) metrics.font = m_defaultFont.get();
    const float divisor = metrics.font ? metrics.font->GetDivisorSize() : 0.0f;
    metrics.ratio = divisor > 0.0f ? float(style.size) / divisor : 1.0f;
    // A line height of 40 in a font of size 32, used at size 16, gives a ratio of 0.5 and a height
    // of 20.
    metrics.height = RoundHalfUp(double(metrics.font ? metrics.font->lineHeight : 0.0f) * metrics.ratio);
    return metrics;
}

// The line must exist; the index is not checked here.
int32_t cTextGraphic::LineWidth(size_t line, float scale) const {
    double sum = 0.0;
    const std::u32string& chars = m_lineChars[line];
    for (size_t k = 0; k < chars.size(); ++k) {
        const stStyle style = GetStyleAt(m_lineStarts[line] + k);
        const cTextFont* font = style.font;
        const cTextFont::stGlyph* glyph = font ? font->FindGlyph(chars[k]) : nullptr;
        if (!glyph && m_defaultFont) {
            font = m_defaultFont.get();
            glyph = font->FindGlyph(chars[k]);
        }
        const float divisor = font ? font->GetDivisorSize() : 0.0f;
        const double ratio = divisor > 0.0f ? double(style.size) / divisor : 1.0;
        sum += (double(glyph ? glyph->xadvance : 0.0f) + m_charSpacing) * ratio * scale;
    }
    // Rounded once for the whole line: three advances of 3.4 make 10.2 and thus 10, while rounding
    // each would give 9.
    return RoundHalfUp(sum);
}

// Computes the metrics and the height on first use after Invalidate and returns the stored result
// until the next one.
const cTextGraphic::stLineCache& cTextGraphic::Lines() const {
    stLineCache& cache = m_lineCache;
    if (cache.valid) return cache;
    cache.metrics.clear();
    int64_t height = 0;
    for (size_t i = 0; i < m_lineChars.size(); ++i) {
        cache.metrics.push_back(LineMetrics(i));
        height += cache.metrics.back().height;
        // Spacing lies only between lines: three lines of 20 with a spacing of 4 make 68.
        if (i > 0) height += m_lineSpacing;
    }
    // The spacing may be negative, so the sum is clamped at both ends.
    cache.textHeight = int32_t(height > INT32_MAX ? INT32_MAX : height < INT32_MIN ? INT32_MIN : height);
    cache.widthsValid = false;
    cache.valid = true;
    return cache;
}

int32_t cTextGraphic::CachedLineWidth(size_t line, float scale) const {
    stLineCache& cache = m_lineCache;
    // Must run before the check below, since rebuilding the cache also marks its widths as
    // invalid.
    Lines();
    // Widths are held for one scale at a time; asking for another measures all lines again.
    if (!cache.widthsValid || cache.widthScale != scale) {
        cache.widths.clear();
        for (size_t i = 0; i < m_lineChars.size(); ++i) cache.widths.push_back(LineWidth(i, scale));
        cache.widthScale = scale;
        cache.widthsValid = true;
    }
    return cache.widths[line];
}

float cTextGraphic::LineOffsetX(int32_t lineWidth) const {
    // With a limit of 200 and a line of 150 this gives 25, and right alignment gives 50. A line
    // wider than the limit gets a negative offset, and center wins when both flags are set.
    if (m_flags & kAlignCenter) return float(int64_t(m_widthLimit) - lineWidth) * 0.5f;
    if (m_flags & kAlignRight) return float(int64_t(m_widthLimit) - lineWidth);
    return 0.0f;
}

float cTextGraphic::BlockOffsetY(int32_t textHeight) const {
    // A box of 100 around a text of 40 gives 30 when centered and 60 at the bottom; a text taller
    // than the box starts above it.
    if (m_flags & kAlignVCenter) return float(int64_t(m_boxHeight) - textHeight) * 0.5f;
    if (m_flags & kAlignBottom) return float(int64_t(m_boxHeight) - textHeight);
    return 0.0f;
}

int32_t cTextGraphic::TextHeight() const {
    return Lines().textHeight;
}

PG50::TRect cTextGraphic::Measure(float scale) const {
    // The left edge starts at the largest value so that the first line's offset replaces it.
    // Centered lines of 150 and 100 in a limit of 200 start at 25 and 50 and both end by 175, so
    // the block runs from 25 to 175.
    PG50::TRect rect(INT32_MAX, 0, 0, 0);
    for (size_t i = 0; i < m_lineChars.size(); ++i) {
        const int32_t width = CachedLineWidth(i, scale);
        const int32_t offset = RoundHalfUp(LineOffsetX(width));
        if (offset < rect.left) rect.left = offset;
        // Added in 64 bits, because an offset plus a clamped width can exceed 32.
        if (int64_t(offset) + width > rect.right) rect.right = int32_t(std::min<int64_t>(INT32_MAX, int64_t(offset) + width));
    }
    // Without lines the block is empty at the origin.
    if (m_lineChars.empty()) rect.left = 0;
    const int32_t height = TextHeight();
    rect.top = RoundHalfUp(BlockOffsetY(height));
    rect.bottom = int32_t(std::min<int64_t>(INT32_MAX, int64_t(rect.top) + height));
    return rect;
}
