/*
 * Steps one global 64-bit state and scrambles its old value into 32 bits. Integer, range and float
 * draws share that state, so one extra draw shifts all later results until Seed restarts the
 * sequence.
 */
#include "pg50/random.h"

#include <utility>

namespace PG50 {

namespace {
// PCG32 (XSH RR): small, fast and of good quality for gameplay randomness.
uint64_t g_state = 0x853c49e6748fea9bULL;
constexpr uint64_t kIncrement = 0xda3e39cb94b95bdbULL;

uint32_t Next() {
    const uint64_t old = g_state;
    g_state = old * 6364136223846793005ULL + kIncrement;
    const uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}
}  // namespace

void TRandom::Seed(uint32_t seed) {
    g_state = 0;
    Next();
    g_state += seed;
    Next();
}

uint32_t TRandom::Rand32() {
    return Next();
}

int32_t TRandom::RandRange(int32_t low, int32_t high) {
    if (low > high) std::swap(low, high);
    // Needs 64 bits, as the full int32 range gives 2^32. For 1 to 6 the span is 6, and draws from
    // 4294967292 up are retried.
    const uint64_t span = uint64_t(int64_t(high) - int64_t(low)) + 1;
    // Rejection sampling keeps the distribution uniform.
    const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t r;
    do {
        r = Next();
    } while (r >= limit);
    return int32_t(int64_t(low) + int64_t(r % span));
}

float TRandom::RandFloat() {
    // 24 bits fit a float exactly, so the result stays below 1.
    return float(Next() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace PG50
