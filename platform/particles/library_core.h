// What the library and every instance it made share: the device while the
// library has one, the quad buffer, and the library's own random numbers.
// Instances hold the core by shared pointer, so they stay safe to use and to
// delete after the library is gone.
#pragma once

#include <cstdint>

#include "particles/pyro.h"

namespace PyroParticles {

// PCG32 (XSH RR): small, fast, and the same sequence on every machine.
class CRandom {
public:
    void Seed(uint64_t seed) {
        m_state = 0;
        Next();
        m_state += seed;
        Next();
    }
    uint32_t Next() {
        const uint64_t old = m_state;
        m_state = old * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint32_t shifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        const uint32_t rotation = uint32_t(old >> 59u);
        return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
    }
    // Uniform in [0, 1).
    float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float Signed() { return Unit() * 2.0f - 1.0f; }

private:
    uint64_t m_state = 0x853C49E6748FEA9BULL;
};

struct stLibraryCore {
    PyroGraphics::IDevice* device = nullptr;
    PyroGraphics::IVertexBuffer* quads = nullptr;
    uint32_t maxQuads = 0;
    CRandom random;
};

}  // namespace PyroParticles
