// Math types of the framework layer.
//
// Conventions every caller relies on:
// - Points are row vectors: (x, y, 1) x M. The translation is the third row of a
//   TMat3 (elements m[2][0], m[2][1]); m[0][2], m[1][2], m[2][2] form the
//   projective divisor.
// - `a *= b` appends b after the transforms already in a (a = a x b), so
//   `m = Scale; m *= Rotate; m *= Translate;` scales first and translates last.
// - Angles handed to the constructors and answered by GetRotation are radians.
// - TMat4 is row-major with the same row-vector convention; a renderer uses its
//   2D part: elements 0, 1, 4, 5 (linear) and 12, 13 (translation).
#pragma once

#include <cmath>
#include <cstdint>

namespace PG50 {

struct TVec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr TVec2() = default;
    constexpr TVec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr TVec2 operator+(const TVec2& o) const { return {x + o.x, y + o.y}; }
    constexpr TVec2 operator-(const TVec2& o) const { return {x - o.x, y - o.y}; }
    constexpr TVec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr TVec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr TVec2 operator-() const { return {-x, -y}; }
    TVec2& operator+=(const TVec2& o) { x += o.x; y += o.y; return *this; }
    TVec2& operator-=(const TVec2& o) { x -= o.x; y -= o.y; return *this; }
    TVec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const TVec2& o) const = default;

    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float Dot(const TVec2& o) const { return x * o.x + y * o.y; }
};

struct TVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr TVec3() = default;
    constexpr TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr TVec3 operator+(const TVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr TVec3 operator-(const TVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr TVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const TVec3& o) const = default;
};

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    constexpr bool operator==(const TPoint& o) const = default;
};

// Integer rectangle; right and bottom lie outside it.
struct TRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    // The two share interior area: rectangles that only touch at an edge or a
    // corner do not overlap, and an empty rectangle overlaps nothing.
    constexpr bool Overlaps(const TRect& o) const {
        return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    constexpr bool operator==(const TRect& o) const = default;
};

// Unsigned rectangle (texture-space sizes).
struct TURect {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;

    constexpr TURect() = default;
    constexpr TURect(uint32_t l, uint32_t t, uint32_t r, uint32_t b) : left(l), top(t), right(r), bottom(b) {}
    constexpr uint32_t Width() const { return right > left ? right - left : 0; }
    constexpr uint32_t Height() const { return bottom > top ? bottom - top : 0; }
    constexpr bool operator==(const TURect& o) const = default;
};

// Colour with float components in 0..1.
struct TColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr TColor() = default;
    constexpr TColor(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const TColor& o) const = default;
};

// Packed 32-bit colour, alpha in the top byte: 0xAARRGGBB.
struct TColor32 {
    uint32_t argb = 0xFFFFFFFFu;

    constexpr TColor32() = default;
    constexpr explicit TColor32(uint32_t v) : argb(v) {}
    constexpr TColor32(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : argb((uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b)) {}
    explicit TColor32(const TColor& c);

    constexpr uint8_t a() const { return uint8_t(argb >> 24); }
    constexpr uint8_t r() const { return uint8_t(argb >> 16); }
    constexpr uint8_t g() const { return uint8_t(argb >> 8); }
    constexpr uint8_t b() const { return uint8_t(argb); }
    TColor ToColor() const;
    constexpr bool operator==(const TColor32& o) const = default;
};

struct TMat3 {
    // m[row][column]
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    constexpr TMat3() = default;
    constexpr TMat3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

    static constexpr TMat3 Identity() { return TMat3(); }
    static constexpr TMat3 Translation(float x, float y) { return TMat3(1, 0, 0, 0, 1, 0, x, y, 1); }
    static constexpr TMat3 Scale(float sx, float sy) { return TMat3(sx, 0, 0, 0, sy, 0, 0, 0, 1); }
    // Counter-clockwise in a y-up frame, clockwise on a y-down screen.
    static TMat3 Rotation(float radians);
    // Shear: x' = x + kx * y, y' = y + ky * x.
    static constexpr TMat3 Skew(float kx, float ky) { return TMat3(1, ky, 0, kx, 1, 0, 0, 0, 1); }

    TMat3 operator*(const TMat3& o) const;
    TMat3& operator*=(const TMat3& o) { *this = *this * o; return *this; }
    constexpr bool operator==(const TMat3& o) const = default;

    float Determinant() const;
    TVec2 GetTranslation() const { return {m[2][0], m[2][1]}; }
    void SetTranslation(const TVec2& t) { m[2][0] = t.x; m[2][1] = t.y; }
    // Rotation of the x axis, radians.
    float GetRotation() const { return std::atan2(m[0][1], m[0][0]); }
    TVec2 GetScale() const;
    // Affine transform of a point (the divisor is ignored).
    TVec2 Transform(const TVec2& p) const { return {p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]}; }
};

struct TMat4 {
    // Row-major: element (row, column) is m[row * 4 + column].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr TMat4() = default;
    static constexpr TMat4 Identity() { return TMat4(); }
    // Embeds the 2D affine part of a TMat3.
    static TMat4 FromMat3(const TMat3& a);
    // The 2D affine part (elements 0, 1, 4, 5, 12, 13).
    TMat3 To2D() const;

    TMat4 operator*(const TMat4& o) const;
    TMat4& operator*=(const TMat4& o) { *this = *this * o; return *this; }
    constexpr bool operator==(const TMat4& o) const = default;
};

constexpr float kPi = 3.14159265358979323846f;
inline float DegToRad(float deg) { return deg * (kPi / 180.0f); }
inline float RadToDeg(float rad) { return rad * (180.0f / kPi); }

}  // namespace PG50
