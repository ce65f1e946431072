// Small geometry and string helpers shared across the engine. Matrices follow
// the row-vector convention of PG50::TMat3 (translation in the third row).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pg50/draw_params.h"
#include "pg50/math.h"

// What every engine draw hands to the framework texture's draw operation. The
// platform defines the record, so both layers share one type.
using stDrawParams = PG50::TDrawParams;

// (x, y, 1) x M divided by w = m02*x + m12*y + m22; (0, 0) when |w| < 0.00001.
PG50::TVec2 TransformPointProjective(const PG50::TPoint& point, const PG50::TMat3& m);
PG50::TVec2 TransformVec2Projective(const PG50::TMat3& m, const PG50::TVec2& point);
// Beyond any screen, yet far enough inside the int range for the widths,
// centres and margins callers reckon with bounds.
constexpr int32_t kBoundsLimit = 1 << 29;
// Integer bounds (truncated) of the four transformed corners, each held
// within ±kBoundsLimit.
PG50::TRect TransformRectBounds(const PG50::TRect& rect, const PG50::TMat3& m);
// The inverse, or the identity when the determinant is 0.
PG50::TMat3 InvertMatrix(const PG50::TMat3& m);
// left <= x < right and top <= y < bottom.
bool PointInRect(const PG50::TVec2& p, const PG50::TRect& r);
PG50::TVec2 RectCenter(const PG50::TRect& r);
// Appends the pieces between exact occurrences of the separator to out.
void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& out,
                 bool skipEmpty);
// Identity matrix (scaled when scale is not 1) translated to position; white,
// the given alpha, no source rectangle, flags 0, blend mode -1.
stDrawParams MakeDrawParams(const PG50::TVec2& position, float alpha, float scale);
// The first character in upper case (C toupper); 0 for an empty text.
int ToUpperFirst(const std::string& text);
// A float truncated toward zero, held to the 32-bit range (NaN gives 0).
int32_t TruncateToInt(float value);
// The conversions of a printf-style text of numbers, in order, into kinds:
// 'i' for an integer one (d i u o x X, "h" or "l" lengths), 'f' for a
// floating one (f F e E g G, an "l" length at most); flags, widths and
// precisions of at most three digits are allowed, "%%" escapes count for
// nothing. False for anything else ("%s", "%n", "%c", "*", other lengths,
// longer fields, a '%' at the end): such a text must not reach a formatter.
bool ListNumberConversions(const std::string& format, std::string& kinds);
// Whether the text holds exactly one integer conversion and otherwise only
// "%%" escapes: the one shape a percent text may take.
bool IsPercentFormat(const std::string& format);
// The number of integer conversions ("%d", "%5i", "%-03x", "%lu", ...) of a
// printf format taken from data, so a caller can check it against the values
// it will pass; "%%" is no conversion. -1 when any other conversion occurs or
// a width or precision has more than three digits.
int CountIntegerConversions(const std::string& format);
// The text with every integer conversion given n and every floating one f;
// a text ListNumberConversions refuses comes back as it stands.
std::string FormatNumbers(const std::string& format, double f, int32_t n);
// The percent put into a percent text; any other text as it stands.
std::string FormatPercentText(const std::string& format, int32_t percent);
// The direction of v in degrees, clockwise from straight up on the screen
// (y grows downwards): (0, -1) is 0, (1, 0) 90, (0, 1) 180, (-1, 0) -90. Along
// the x axis (y = 0) 90, or -90 for negative x.
float GetVectorAngle(const PG50::TVec2& v);
