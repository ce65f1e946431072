// cGraphics: the reduced, effect-processed copy of a render-target snapshot.
// The passes run once per snapshot on the CPU, over 8-bit channels.
#include <algorithm>
#include <array>
#include <vector>

#include "scene/graphics.h"
#include "media/image_reloader.h"

namespace {

using Channels = std::array<uint32_t, 4>;  // a, r, g, b

// The seven weights add up to 1, so a flat colour keeps its brightness wherever all seven taps lie
// inside the picture. The middle entry, index 3, belongs to the texel itself.
constexpr float kBlurWeights[7] = {0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f};

// Index 0 is alpha, then red, green and blue: 0x80FF4000 gives {128, 255, 64, 0}. The loops below
// rely on this order when they use c[1] to c[3] as the colour.
inline Channels Split(uint32_t c) {
    return {c >> 24, (c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu};
}

// Each channel is clamped before it is shifted, so a sum such as 200 + 100 in bloom becomes 255
// instead of carrying into the channel above it.
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

// Drops the fraction, so 254.9 gives 254. Zero, a negative value and NaN fail the comparison and
// give 0, which keeps the conversion to unsigned defined for them.
inline uint32_t Truncate(float v) {
    return v > 0.0f ? std::min(uint32_t(v), 255u) : 0u;
}

// The per-texel means of a box [x + lo, x + hi] x [y + lo, y + hi] over the
// texels inside the picture: integer sums divided by the count of texels in
// range, as a plain walk over the box gives them, computed separably.
std::vector<Channels> BoxMeans(const std::vector<uint32_t>& s, int32_t w, int32_t h, int32_t lo, int32_t hi) {
    // First step: horizontal sums, left undivided so that rounding happens once, at the end. Two
    // one-dimensional walks cost about 20 reads a texel for a 10 x 10 box instead of 100.
    std::vector<Channels> rows(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            Channels sum{0, 0, 0, 0};
            for (int32_t t = std::max(0, x + lo); t <= std::min(w - 1, x + hi); ++t) {
                const Channels c = Split(s[size_t(y) * size_t(w) + size_t(t)]);
                for (int i = 0; i < 4; ++i) sum[size_t(i)] += c[size_t(i)];
            }
            rows[size_t(y) * size_t(w) + size_t(x)] = sum;
        }
    }
    std::vector<Channels> means(rows.size());
    for (int32_t y = 0; y < h; ++y) {
        const int32_t y0 = std::max(0, y + lo), y1 = std::min(h - 1, y + hi);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t x0 = std::max(0, x + lo), x1 = std::min(w - 1, x + hi);
            // The box is clipped at the picture's edges, so the divisor varies. With lo = -5 and
            // hi = 4 the inside of a large picture has 10 * 10 = 100 texels and its top left
            // corner 5 * 5 = 25. Both callers pass a range that includes 0, so the texel itself is
            // counted and the divisor is at least 1.
            const uint32_t count = uint32_t((y1 - y0 + 1) * (x1 - x0 + 1));
            Channels sum{0, 0, 0, 0};
            for (int32_t t = y0; t <= y1; ++t) {
                const Channels& r = rows[size_t(t) * size_t(w) + size_t(x)];
                for (int i = 0; i < 4; ++i) sum[size_t(i)] += r[size_t(i)];
            }
            for (int i = 0; i < 4; ++i) sum[size_t(i)] /= count;
            means[size_t(y) * size_t(w) + size_t(x)] = sum;
        }
    }
    return means;
}

// Writes the target (w x h texels at pitch) from the sampled source s.
void RunPass(int32_t effect, const std::vector<uint32_t>& s, uint32_t* target, uint32_t pitch, int32_t w, int32_t h) {
    // The sampled source is packed tightly at w texels a row, while the locked target has its own
    // pitch, counted in texels here because it indexes 32-bit values.
    auto S = [&](int32_t x, int32_t y) { return s[size_t(y) * size_t(w) + size_t(x)]; };
    auto T = [&](int32_t x, int32_t y) -> uint32_t& { return target[size_t(y) * pitch + size_t(x)]; };
    switch (effect) {
        case kEffectGrayscale:
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const Channels c = Split(S(x, y));
                    const uint32_t g = (c[1] + c[2] + c[3]) / 3;
                    T(x, y) = Pack(c[0], g, g, g);
                }
            break;
        case kEffectBlur:
            // The horizontal half reads s and writes the target, so its neighbours are still
            // unblurred. Taps outside the picture are skipped without rescaling the rest.
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    float r = 0.0f, g = 0.0f, b = 0.0f;
                    for (int32_t t = -3; t <= 3; ++t) {
                        if (x + t < 0 || x + t >= w) continue;
                        const Channels c = Split(S(x + t, y));
                        const float k = kBlurWeights[t + 3];
                        r += k * float(c[1]);
                        g += k * float(c[2]);
                        b += k * float(c[3]);
                    }
                    T(x, y) = Pack(255, Truncate(r), Truncate(g), Truncate(b));
                }
            // In place, top row first: the rows above already hold their
            // vertical result when a row is computed.
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    float r = 0.0f, g = 0.0f, b = 0.0f;
                    for (int32_t t = -3; t <= 3; ++t) {
                        if (y + t < 0 || y + t >= h) continue;
                        // Reads back what the horizontal half wrote, which is why
                        // BuildEffectTexture locks the target for reading as well as writing for
                        // this effect.
                        const Channels c = Split(T(x, y + t));
                        const float k = kBlurWeights[t + 3];
                        r += k * float(c[1]);
                        g += k * float(c[2]);
                        b += k * float(c[3]);
                    }
                    T(x, y) = Pack(255, Truncate(r), Truncate(g), Truncate(b));
                }
            break;
        case kEffectBloom: {
            // A 10 x 10 box, from 5 texels before to 4 after on both axes. Its mean is added to
            // the sharp texel, so bright areas spread a glow and Pack holds the sum at 255.
            const std::vector<Channels> means = BoxMeans(s, w, h, -5, 4);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const Channels c = Split(S(x, y));
                    const Channels& m = means[size_t(y) * size_t(w) + size_t(x)];
                    T(x, y) = Pack(c[0] + m[0], c[1] + m[1], c[2] + m[2], c[3] + m[3]);
                }
            break;
        }
        case kEffectGrayscaleBlur: {
            // A 6 x 6 box. The grey is taken from the blurred channels, and alpha is blurred too,
            // unlike in the plain blur, which writes 255.
            const std::vector<Channels> means = BoxMeans(s, w, h, -3, 2);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const Channels& m = means[size_t(y) * size_t(w) + size_t(x)];
                    const uint32_t g = (m[1] + m[2] + m[3]) / 3;
                    T(x, y) = Pack(m[0], g, g, g);
                }
            break;
        }
        default:
            // With no effect chosen the result is simply the reduced copy.
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) T(x, y) = S(x, y);
            break;
    }
}

}  // namespace

// Reduces the source by point sampling into a buffer, then runs the pass for m_effect from that
// buffer into m_texture.
void cGraphics::BuildEffectTexture(int32_t divisor, const PG50::TTextureRef& source) {
    if (m_type != kGraphicsImage || !source || divisor < 1) return;
    const uint32_t sourceWidth = source->GetWidth();
    const uint32_t sourceHeight = source->GetHeight();
    // Whole division: an 802 x 600 source with divisor 4 gives 200 x 150.
    const uint32_t width = sourceWidth / uint32_t(divisor);
    const uint32_t height = sourceHeight / uint32_t(divisor);
    // Only a copy this graphic made is written into again; a picture loaded
    // from a file may be shared with other graphics.
    const bool reuse = m_texture && m_texture->GetName().empty() && m_texture->GetWidth() == width &&
                       m_texture->GetHeight() == height;
    if (!reuse) {
        ForgetReloaderRecord();
        PG50::TTextureRef texture = PG50::TTexture::Create(width, height, true, PG50::TTexture::kTypeEffect);
        if (!texture) return;
        texture->LoadNow();
        m_texture = texture;
        m_drawParams.sourceRect = PG50::TRect(0, 0, int32_t(width), int32_t(height));
        m_boundsValid = false;
    }
    if (m_texture->GetState() == PG50::TAsset::kFailed) return;

    // Sample the source every k-th texel first (k = source width / target
    // width), never past its edges.
    const int32_t w = int32_t(m_texture->GetWidth());
    const int32_t h = int32_t(m_texture->GetHeight());
    // One step serves both axes and comes from the width, so rows can overshoot. A 7 x 12 source
    // with divisor 4 gives a 1 x 3 target and k = 7: rows 0, 7 and 14, the last clamped to 11.
    const uint32_t k = sourceWidth / uint32_t(w);
    uint32_t sourcePitch = 0;
    const uint32_t* sourcePixels = source->Lock(&sourcePitch, PG50::TTexture::kLockRead);
    if (!sourcePixels) return;
    // A separate buffer lets the source be unlocked before the target is locked, and gives the
    // passes neighbours that their own output cannot change.
    std::vector<uint32_t> sampled(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t sy = std::min(k * uint32_t(y), sourceHeight - 1);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t sx = std::min(k * uint32_t(x), sourceWidth - 1);
            sampled[size_t(y) * size_t(w) + size_t(x)] = sourcePixels[size_t(sy) * sourcePitch + sx];
        }
    }
    source->Unlock();

    uint32_t pitch = 0;
    const int mode = m_effect == kEffectBlur ? PG50::TTexture::kLockReadWrite : PG50::TTexture::kLockWrite;
    uint32_t* target = m_texture->Lock(&pitch, mode);
    if (!target) return;
    RunPass(m_effect, sampled, target, pitch, w, h);
    m_texture->Unlock();

    // The reloader is handed the address of m_texture, not the texture itself. Removing the record
    // first keeps repeated builds into a reused texture from registering the same address again.
    GetImageReloader().RemoveImage(&m_texture);
    GetImageReloader().AddImage(&m_texture, 0, true, false);
}

// --- Private copies ---

bool cGraphics::MakeTexturePrivate() {
    if (!m_texture) return false;
    PG50::TTexture& shared = *m_texture;
    const uint32_t w = shared.GetWidth();
    const uint32_t h = shared.GetHeight();
    PG50::TTextureRef copy = PG50::TTexture::Create(w, h, true, PG50::TTexture::kTypeEffect);
    if (!copy) return false;
    uint32_t fromPitch = 0;
    const uint32_t* from = shared.Lock(&fromPitch, PG50::TTexture::kLockRead);
    if (!from) return false;
    uint32_t toPitch = 0;
    uint32_t* to = copy->Lock(&toPitch, PG50::TTexture::kLockWrite);
    if (!to) {
        // The source is already locked at this point, so this exit has to release it.
        shared.Unlock();
        return false;
    }
    // Copied row by row because the two textures may have different pitches.
    for (uint32_t y = 0; y < h; ++y) std::copy_n(from + size_t(y) * fromPitch, w, to + size_t(y) * toPitch);
    copy->Unlock();
    shared.Unlock();
    // Same size, so the source rectangle (given or whole) still fits.
    const PG50::TRect source = m_drawParams.sourceRect;
    // The local reference named shared must not be used after this call, since m_texture may have
    // held the last reference to the old texture. Both locks are released before it for the same
    // reason.
    SetTexture(copy);
    m_drawParams.sourceRect = source;
    return true;
}

// Registers the current texture with the same arguments as BuildEffectTexture. The record follows
// the m_texture member, so code that replaces the texture has to renew or drop it.
void cGraphics::KeepPixelsAcrossRefresh() {
    if (!m_texture) return;
    GetImageReloader().RemoveImage(&m_texture);
    GetImageReloader().AddImage(&m_texture, 0, true, false);
}
