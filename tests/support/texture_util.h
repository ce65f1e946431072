// Textures made and read back by the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "pg50/texture.h"

namespace hoe_test {

// A texture of one colour.
inline PG50::TTextureRef Solid(uint32_t w, uint32_t h, uint32_t argb) {
    PG50::TTextureRef t = PG50::TTexture::Create(w, h, true, PG50::TTexture::kTypeEffect);
    uint32_t pitch = 0;
    uint32_t* p = t->Lock(&pitch, PG50::TTexture::kLockWrite);
    // The pitch counts pixels, not bytes, and can exceed the width: with a pitch of 4, pixel (1,
    // 2) is at 2 * 4 + 1 = 9.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) p[y * pitch + x] = argb;
    t->Unlock();
    return t;
}

inline std::vector<uint32_t> Pixels(const PG50::TTextureRef& t) {
    uint32_t pitch = 0;
    const uint32_t* p = t->Lock(&pitch, PG50::TTexture::kLockRead);
    std::vector<uint32_t> out;
    // Takes only the width from each row, so in the result pixel (x, y) is at y * width + x.
    for (uint32_t y = 0; y < t->GetHeight(); ++y) out.insert(out.end(), p + y * pitch, p + y * pitch + t->GetWidth());
    t->Unlock();
    return out;
}

}  // namespace hoe_test
