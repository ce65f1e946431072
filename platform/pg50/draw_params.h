// The record a textured draw hands to TTexture::Draw, and the blend modes.
#pragma once

#include <cstdint>

#include "pg50/math.h"

namespace PG50 {

// Blend modes of textured and vertex draws.
enum EBlendMode : int32_t {
    kBlendNormal = 0,        // src * a + dst * (1 - a)
    kBlendAdditive = 2,      // dst + src * a
    kBlendSubtractive = 3,   // dst - src * a
    kBlendMultiply = 4,      // dst * src
    kBlendRenderTarget = 6,  // kBlendNormal, but alpha accumulates as a + (1 - a) * dst_a
};

// Any mode other than the five above (the engine's -1 "unset" among them)
// draws as kBlendNormal.
constexpr int32_t NormalizeBlendMode(int32_t mode) {
    return (mode == kBlendAdditive || mode == kBlendSubtractive || mode == kBlendMultiply ||
            mode == kBlendRenderTarget)
               ? mode
               : kBlendNormal;
}

struct TDrawParams {
    // Flag bits.
    static constexpr int32_t kFlagSourceRect = 1 << 4;  // sourceRect is used as given
    static constexpr int32_t kFlagGraphic = 1 << 8;     // set by the engine on its graphics; no effect here

    TMat3 matrix;                    // local quad space to the renderer's world space
    TVec2 point;                     // offset of the quad's top-left corner in local space
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    float alpha = 1.0f;              // multiplies a
    TRect sourceRect;                // texels; the whole texture unless kFlagSourceRect is set
    int32_t flags = 0;
    int32_t blendMode = -1;          // -1: not chosen yet, draws as kBlendNormal
};

}  // namespace PG50
