/*
 * Free functions for matrices, rectangles, text and angles; they share no state, so they need no
 * order of calls. The bounds code sends each corner through the projective transform, then
 * truncates and clamps it. The format code rests on one parser, ReadConversion:
 * ListNumberConversions uses it to accept or refuse a whole text, and the formatting functions
 * make that check before anything reaches fmt.
 */
#include "core/geometry.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

#include <fmt/printf.h>

using PG50::TMat3;
using PG50::TRect;
using PG50::TVec2;

TVec2 TransformVec2Projective(const TMat3& m, const TVec2& p) {
    // For an affine matrix, whose third column is (0, 0, 1), w is 1 and the division changes
    // nothing.
    const float w = m.m[0][2] * p.x + m.m[1][2] * p.y + m.m[2][2];
    if (std::fabs(w) < 0.00001f) return {0.0f, 0.0f};
    const float r = 1.0f / w;
    return {(m.m[0][0] * p.x + m.m[1][0] * p.y + m.m[2][0]) * r, (m.m[0][1] * p.x + m.m[1][1] * p.y + m.m[2][1]) * r};
}

TVec2 TransformPointProjective(const PG50::TPoint& point, const TMat3& m) {
    return TransformVec2Projective(m, TVec2(float(point.x), float(point.y)));
}

int32_t TruncateToInt(float v) {
    // Out-of-range and NaN values would be undefined as a plain cast.
    if (!(v > float(INT_MIN))) return std::isnan(v) ? 0 : INT_MIN;
    // float(INT_MAX) rounds up to 2147483648, so a value that passes this test is at most
    // 2147483520 and the cast below fits.
    if (!(v < float(INT_MAX))) return INT_MAX;
    return int32_t(v);
}

TRect TransformRectBounds(const TRect& rect, const TMat3& m) {
    const PG50::TPoint corners[4] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    // Starts inside out, so the first corner replaces all four sides. Taking all four corners
    // keeps the bounds right when the matrix rotates or mirrors the rectangle.
    TRect out(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
    for (const auto& c : corners) {
        const TVec2 p = TransformPointProjective(c, m);
        // A corner placed or scaled absurdly far is off the screen either way.
        const int32_t x = std::clamp(TruncateToInt(p.x), -kBoundsLimit, kBoundsLimit);
        const int32_t y = std::clamp(TruncateToInt(p.y), -kBoundsLimit, kBoundsLimit);
        out.left = std::min(out.left, x);
        out.right = std::max(out.right, x);
        out.top = std::min(out.top, y);
        out.bottom = std::max(out.bottom, y);
    }
    return out;
}

TMat3 InvertMatrix(const TMat3& a) {
    const float d = a.Determinant();
    // An exact test: a determinant that is tiny but not 0 is still inverted, with very large
    // entries.
    if (d == 0.0f) return TMat3::Identity();
    const auto& m = a.m;
    const float r = 1.0f / d;
    TMat3 inv;
    // Each entry is a cofactor with row and column swapped, times 1/d. For a scale of 2 moved to
    // (10, 0), d is 4: inv[0][0] is 2 * 0.25 = 0.5 and inv[2][0] is -20 * 0.25 = -5, which undoes
    // 2x + 10.
    inv.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * r;
    inv.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r;
    inv.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
    inv.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * r;
    inv.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
    inv.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r;
    inv.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * r;
    inv.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r;
    inv.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
    return inv;
}

bool PointInRect(const TVec2& p, const TRect& r) {
    return float(r.left) <= p.x && p.x < float(r.right) && float(r.top) <= p.y && p.y < float(r.bottom);
}

TVec2 RectCenter(const TRect& r) {
    // Halved as a float, so odd sizes keep their half: left 10 and right 21 give 15.5.
    return {float(r.right - r.left) * 0.5f + float(r.left), float(r.bottom - r.top) * 0.5f + float(r.top)};
}

void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& out,
                 bool skipEmpty) {
    // An empty separator would be found at every start without moving it on, and the loop below
    // would not end.
    if (separator.empty()) {
        if (!(skipEmpty && text.empty())) out.push_back(text);
        return;
    }
    size_t start = 0;
    size_t pos;
    while ((pos = text.find(separator, start)) != std::string::npos) {
        std::string piece = text.substr(start, pos - start);
        if (!(skipEmpty && piece.empty())) out.push_back(std::move(piece));
        start = pos + separator.size();
    }
    // The piece after the last separator, possibly empty: "a,b," split at "," ends with "", which
    // skipEmpty drops.
    std::string rest = text.substr(start);
    if (!(skipEmpty && rest.empty())) out.push_back(std::move(rest));
}

int ToUpperFirst(const std::string& text) {
    if (text.empty()) return 0;
    // toupper is undefined for negative values other than EOF, which a signed char above 127 would
    // give.
    return std::toupper(static_cast<unsigned char>(text[0]));
}

stDrawParams MakeDrawParams(const PG50::TVec2& position, float alpha, float scale) {
    stDrawParams params;
    params.matrix = PG50::TMat3::Identity();
    if (scale != 1.0f) params.matrix = PG50::TMat3::Scale(scale, scale);
    // Must follow the scale, whose assignment replaces the whole matrix and would wipe out a
    // translation set earlier.
    params.matrix.SetTranslation(position);
    params.point = PG50::TVec2(0, 0);
    params.r = params.g = params.b = params.a = 1.0f;
    params.alpha = alpha;
    params.sourceRect = PG50::TRect(0, 0, 0, 0);
    params.flags = 0;
    params.blendMode = -1;
    return params;
}

namespace {

// Widths and precisions of a format beyond this are not a layout.
constexpr size_t kLongestFieldDigits = 3;

// Reads up to kLongestFieldDigits digits; false when there are more.
bool SkipDigits(const std::string& text, size_t& i) {
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        ++digits;
    }
    return digits <= kLongestFieldDigits;
}

}  // namespace

namespace {

// The conversion that starts at format[start] (just after its '%'): its kind
// ('i', 'f', or '%' for an escape) and the index just past it; 0 as the kind
// for anything else.
char ReadConversion(const std::string& format, size_t start, size_t& end) {
    // Reads in printf order: flags, width, precision, length, letter. In "%-05.2lf" the flags are
    // "-0", the width 5, the precision 2, then one "l" and the letter f, so the kind is 'f'.
    size_t i = start;
    end = start;
    if (i < format.size() && format[i] == '%') {
        end = i + 1;
        return '%';
    }
    while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
    if (!SkipDigits(format, i)) return 0;
    if (i < format.size() && format[i] == '.') {
        ++i;
        if (!SkipDigits(format, i)) return 0;
    }
    size_t hs = 0;
    size_t ls = 0;
    // Takes two length letters at most. A third one is then read as the conversion letter and
    // refused.
    while (i < format.size() && (format[i] == 'h' || format[i] == 'l') && hs + ls < 2) {
        (format[i] == 'h' ? hs : ls)++;
        ++i;
    }
    if (i >= format.size()) return 0;
    const char c = format[i];
    end = i + 1;
    if (std::strchr("diuoxX", c)) return 'i';
    // "%lf" is a double as well; half or doubled lengths are no float's.
    if (std::strchr("fFeEgG", c) && hs == 0 && ls <= 1) return 'f';
    return 0;
}

}  // namespace

bool ListNumberConversions(const std::string& format, std::string& kinds) {
    kinds.clear();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t end = 0;
        const char kind = ReadConversion(format, i + 1, end);
        if (kind == 0) return false;
        if (kind != '%') kinds += kind;
        // end lies just past the conversion and the loop adds 1. In "%5d%%" the first conversion
        // gives end 3, so i becomes 2 and the scan goes on at the second '%'.
        i = end - 1;
    }
    return true;
}

bool IsPercentFormat(const std::string& format) {
    std::string kinds;
    return ListNumberConversions(format, kinds) && kinds == "i";
}

std::string FormatNumbers(const std::string& format, double f, int32_t n) {
    std::string kinds;
    // Once the whole text has passed, ReadConversion cannot answer 0 below, so the last branch is
    // left with 'f' alone.
    if (!ListNumberConversions(format, kinds)) return format;
    std::string out;
    try {
        for (size_t i = 0; i < format.size(); ++i) {
            if (format[i] != '%') {
                out += format[i];
                continue;
            }
            size_t end = 0;
            const char kind = ReadConversion(format, i + 1, end);
            // Each conversion is formatted by itself with a single value, so repeated ones get the
            // same number: "%d/%d" with n = 5 gives "5/5".
            const std::string spec = format.substr(i, end - i);
            if (kind == '%') {
                out += '%';
            } else if (kind == 'i') {
                out += fmt::sprintf(spec, n);
            } else {
                out += fmt::sprintf(spec, f);
            }
            i = end - 1;
        }
    } catch (const fmt::format_error&) {
        // Drops the part already built, so the caller gets the format unchanged, not half a text.
        return format;
    }
    return out;
}

std::string FormatPercentText(const std::string& format, int32_t percent) {
    if (!IsPercentFormat(format)) return format;
    // The 0.0 goes unused, as the check above admits no floating conversion. "%d%%" with 40 gives
    // "40%".
    return FormatNumbers(format, 0.0, percent);
}

float GetVectorAngle(const PG50::TVec2& v) {
    // Also settles the zero vector, which gives 90.
    if (v.y == 0.0f) return v.x >= 0.0f ? 90.0f : -90.0f;
    // Passing x first and -y second measures the angle from straight up: (1, -1) gives atan2(1,
    // 1), which is 45 degrees.
    return std::atan2(v.x, -v.y) * 180.0f / 3.1415927f;
}

int CountIntegerConversions(const std::string& format) {
    std::string kinds;
    // A floating conversion is refused here although the list accepts it: "%d of %d" gives 2, "%d
    // %f" gives -1, and a text without conversions gives 0.
    if (!ListNumberConversions(format, kinds) || kinds.find('f') != std::string::npos) return -1;
    return int(kinds.size());
}
