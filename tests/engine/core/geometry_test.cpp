/*
 * Checks the engine's 2D geometry and text helpers with small hand-computed inputs. Matrix cases
 * build a transform step by step and read back points, angles, determinants and inverses;
 * rectangle cases cover hit testing and bounds after a transform. The rest covers string
 * splitting, vector angles and number formatting, mostly through tables of cases run in a loop.
 * The tests share no state, so their order does not matter.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

using PG50::TMat3;
using PG50::TRect;
using PG50::TVec2;

namespace {

TEST(Geometry, MatrixCompositionAppendsLaterTransforms) {
    // Scale first, then translate: (1, 1) -> (2, 2) -> (12, 2).
    TMat3 m = TMat3::Scale(2, 2);
    // The left factor acts first. The reverse order would move (1, 1) to (11, 1) and then scale it
    // to (22, 2).
    m *= TMat3::Translation(10, 0);
    const TVec2 p = m.Transform({1, 1});
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_NEAR(TMat3::Rotation(PG50::DegToRad(90)).GetRotation(), PG50::kPi / 2, 1e-6);
    // Translation adds nothing to the determinant, so it stays 2 * 2 = 4.
    EXPECT_FLOAT_EQ(m.Determinant(), 4);
}

TEST(Geometry, ProjectiveTransform) {
    TMat3 m = TMat3::Translation(5, 7);
    EXPECT_EQ(TransformPointProjective({1, 2}, m), TVec2(6, 9));
    m.m[2][2] = 2;  // w = 2 halves everything
    EXPECT_EQ(TransformVec2Projective(m, {1, 2}), TVec2(3, 4.5f));
    // A w this close to zero gives the origin instead of a huge quotient such as 105 / 0.000001.
    m.m[2][2] = 0.000001f;
    EXPECT_EQ(TransformVec2Projective(m, {100, 200}), TVec2(0, 0));
    EXPECT_EQ(TransformPointProjective({-3, 9}, m), TVec2(0, 0));
}

TEST(Geometry, InvertMatrix) {
    TMat3 m = TMat3::Scale(2, 4);
    m *= TMat3::Rotation(0.3f);
    m *= TMat3::Translation(10, -5);
    const TMat3 id = m * InvertMatrix(m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(id.m[i][j], i == j ? 1 : 0, 1e-5);
    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0. The identity
    // comes back, and the result alone does not tell a caller that inversion failed.
    const TMat3 singular(1, 2, 0, 2, 4, 0, 0, 0, 1);
    EXPECT_EQ(InvertMatrix(singular), TMat3::Identity());
}

TEST(Geometry, PointInRectExcludesRightAndBottom) {
    // The arguments are left, top, right and bottom, not a width and height, hence the centre (20,
    // 30).
    const TRect r(10, 20, 30, 40);
    struct Case {
        TVec2 p;
        bool in;
    } cases[] = {{{10, 20}, true}, {{29.9f, 39.9f}, true}, {{30, 25}, false}, {{15, 40}, false}, {{9.9f, 25}, false}};
    for (const auto& c : cases) EXPECT_EQ(PointInRect(c.p, r), c.in) << c.p.x << "," << c.p.y;
    EXPECT_EQ(RectCenter(r), TVec2(20, 30));
}

TEST(Geometry, RectBoundsUnderRotation) {
    TMat3 rot = TMat3::Rotation(PG50::DegToRad(90));
    // A quarter turn maps (x, y) to (-y, x): corner (100, 0) goes to (0, 100) and (0, 50) to (-50,
    // 0). The edges must be sorted again afterwards.
    const TRect b = TransformRectBounds(TRect(0, 0, 100, 50), rot);
    EXPECT_LE(b.left, b.right);
    EXPECT_LE(b.top, b.bottom);
    EXPECT_NEAR(b.left, -50, 1);
    EXPECT_NEAR(b.right, 0, 1);
    EXPECT_NEAR(b.top, 0, 1);
    EXPECT_NEAR(b.bottom, 100, 1);
}

TEST(Geometry, RectBoundsFarAwayStayWellInsideTheIntRange) {
    // Callers add widths, centres and margins to them.
    struct Case {
        TMat3 m;
        TRect bounds;
    } cases[] = {
        {TMat3::Translation(-3e38f, 10), TRect(-kBoundsLimit, 10, -kBoundsLimit, 60)},
        {TMat3::Scale(1e30f, 1e30f), TRect(0, 0, kBoundsLimit, kBoundsLimit)},
        {TMat3::Scale(-1e30f, 1), TRect(-kBoundsLimit, 0, 0, 50)},
    };
    // Each edge is clamped on its own, so the far translation collapses to zero width, while the
    // mirrored scale still keeps left below right.
    for (const Case& c : cases) EXPECT_EQ(TransformRectBounds(TRect(0, 0, 100, 50), c.m), c.bounds);
}

TEST(Geometry, SplitString) {
    struct Case {
        const char* text;
        const char* sep;
        bool skip;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,,c", ",", false, {"a", "b", "", "c"}},
        {"a,b,,c", ",", true, {"a", "b", "c"}},
        {"abc", ",", false, {"abc"}},
        {"", ",", false, {""}},
        {"", ",", true, {}},
        {"a::b", "::", false, {"a", "b"}},
        {",a,", ",", false, {"", "a", ""}},
    };
    for (const auto& c : cases) {
        // A fresh vector per case means the table does not show whether old contents are cleared
        // or appended to.
        std::vector<std::string> out;
        SplitString(c.text, c.sep, out, c.skip);
        EXPECT_EQ(out, c.pieces) << c.text;
    }
    EXPECT_EQ(ToUpperFirst("door"), 'D');
    EXPECT_EQ(ToUpperFirst(""), 0);
}

TEST(Geometry, VectorAngleIsClockwiseFromStraightUp) {
    const struct {
        PG50::TVec2 v;
        float degrees;
    } cases[] = {
        {{0, -1}, 0.0f}, {{1, 0}, 90.0f}, {{0, 1}, 180.0f}, {{-1, 0}, -90.0f}, {{0, 0}, 90.0f}, {{1, -1}, 45.0f},
        {{-1, 1}, -135.0f},
    };
    // The values agree with atan2(y, x) + 90 degrees, wrapped: (-1, 0) gives 180 + 90 = 270, hence
    // -90, and the zero vector gives 90.
    for (const auto& c : cases) EXPECT_NEAR(GetVectorAngle(c.v), c.degrees, 1e-4f) << c.v.x << "," << c.v.y;
}

// Texts from data reach a printf-style formatter only when every conversion
// is a number's; anything else is shown as it stands.
TEST(Geometry, NumberFormatsTakeOnlyNumberConversions) {
    const struct {
        const char* format;
        const char* kinds;  // null: refused
        const char* shown;  // with f = 29.6 and n = 60
    } cases[] = {
        {"%.0f", "f", "30"},
        {"%d", "i", "60"},
        {"%.1f of %d", "fi", "29.6 of 60"},
        {"%-4d|%+05.1lf|%x%%", "ifi", "60  |+29.6|3c%"},
        {"100%%", "", "100%"},
        {"%s", nullptr, "%s"},
        {"%n", nullptr, "%n"},
        {"%*d", nullptr, "%*d"},
        {"%.*f", nullptr, "%.*f"},
        {"%Lf", nullptr, "%Lf"},
        {"%hf", nullptr, "%hf"},
        {"%1000d", nullptr, "%1000d"},
        {"50%", nullptr, "50%"},
    };
    for (const auto& c : cases) {
        std::string kinds;
        // Success is the return value, not a non-empty list: "100%%" is accepted with no
        // conversions.
        EXPECT_EQ(ListNumberConversions(c.format, kinds), c.kinds != nullptr) << c.format;
        if (c.kinds) {
            EXPECT_EQ(kinds, c.kinds) << c.format;
        }
        // Values are matched by kind, not position: in "%-4d|%+05.1lf|%x%%" both integer
        // conversions take 60, the second as hex 3c.
        EXPECT_EQ(FormatNumbers(c.format, 29.6, 60), c.shown) << c.format;
    }
    EXPECT_TRUE(IsPercentFormat("%d%%"));
    EXPECT_FALSE(IsPercentFormat("%d%d"));
    EXPECT_FALSE(IsPercentFormat("%.0f"));
    EXPECT_EQ(FormatPercentText("%3d%%", 7), "  7%");
    EXPECT_EQ(FormatPercentText("%f", 7), "%f");
}

}  // namespace
