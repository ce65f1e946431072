/*
 * Converts colours between floats and packed bytes, and multiplies, measures and converts the
 * row-vector matrices. Both products are built in a fresh matrix, so m *= m reads unchanged
 * operands.
 */
#include "pg50/math.h"

#include <algorithm>

namespace PG50 {

namespace {
uint8_t ToByte(float v) {
    // Clamping first keeps the cast in range, and adding 0.5 rounds to nearest: 0.5 gives 127.5 +
    // 0.5, so 128.
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

TColor32::TColor32(const TColor& c) : TColor32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)) {}

TColor TColor32::ToColor() const {
    constexpr float k = 1.0f / 255.0f;
    return {r() * k, g() * k, b() * k, a() * k};
}

TMat3 TMat3::Rotation(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return TMat3(c, s, 0, -s, c, 0, 0, 0, 1);
}

TMat3 TMat3::operator*(const TMat3& o) const {
    TMat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
}

float TMat3::Determinant() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

TVec2 TMat3::GetScale() const {
    // The lengths of the first two rows, where the unit axes land, so a rotation leaves them alone
    // and mirroring is lost: Scale(-2, 3) answers (2, 3).
    return {std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]), std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1])};
}

TMat4 TMat4::FromMat3(const TMat3& a) {
    // Starts from identity, so z passes through unchanged; the projective column of a is dropped.
    TMat4 r;
    r.m[0] = a.m[0][0];
    r.m[1] = a.m[0][1];
    r.m[4] = a.m[1][0];
    r.m[5] = a.m[1][1];
    r.m[12] = a.m[2][0];
    r.m[13] = a.m[2][1];
    return r;
}

TMat3 TMat4::To2D() const {
    return TMat3(m[0], m[1], 0, m[4], m[5], 0, m[12], m[13], 1);
}

TMat4 TMat4::operator*(const TMat4& o) const {
    TMat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[i * 4 + k] * o.m[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    return r;
}

}  // namespace PG50
