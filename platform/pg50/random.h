// The framework's random generator: one process-wide, seedable sequence.
#pragma once

#include <cstdint>

namespace PG50 {

class TRandom {
public:
    static void Seed(uint32_t seed);
    static uint32_t Rand32();
    // Uniform in [low, high], both ends included; the ends may come in any order.
    static int32_t RandRange(int32_t low, int32_t high);
    // Uniform in [0, 1).
    static float RandFloat();
};

}  // namespace PG50
