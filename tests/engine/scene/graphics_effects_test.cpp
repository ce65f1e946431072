// The CPU effect passes of BuildEffectTexture.
#include <gtest/gtest.h>

#include "graphics_test_util.h"
#include "media/image_reloader.h"

using namespace hoe_test;
using PG50::TTextureRef;

namespace {

using GraphicsEffects = GraphicsTest;

TTextureRef FromPixels(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels) {
    TTextureRef t = PG50::TTexture::Create(w, h, true, PG50::TTexture::kTypeEffect);
    uint32_t pitch = 0;
    uint32_t* p = t->Lock(&pitch, PG50::TTexture::kLockWrite);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) p[y * pitch + x] = pixels[y * w + x];
    t->Unlock();
    return t;
}

uint32_t Grey(uint32_t a, uint32_t g) {
    return (a << 24) | (g << 16) | (g << 8) | g;
}

std::vector<uint32_t> Effect(int32_t effect, int32_t divisor, const TTextureRef& source) {
    cGraphics g;
    g.SetEffect(effect);
    g.BuildEffectTexture(divisor, source);
    if (!g.GetTexture()) return {};
    return Pixels(g.GetTexture());
}

TEST_F(GraphicsEffects, BlurSpreadsOneTexelOverSevenColumns) {
    std::vector<uint32_t> row(9, 0);
    row[4] = 0xFFFFFFFFu;
    // Horizontal: 255 x (0.05, 0.1, 0.2, 0.3, ...) truncated = 12, 25, 51, 76;
    // then the vertical pass over one row keeps the middle weight 0.3.
    const std::vector<uint32_t> expected = {Grey(255, 0),  Grey(255, 3),  Grey(255, 7),  Grey(255, 15), Grey(255, 22),
                                            Grey(255, 15), Grey(255, 7), Grey(255, 3), Grey(255, 0)};
    EXPECT_EQ(Effect(kEffectBlur, 1, FromPixels(9, 1, row)), expected);

    // A fully transparent picture comes out opaque.
    for (uint32_t p : Effect(kEffectBlur, 1, FromPixels(3, 3, std::vector<uint32_t>(9, 0)))) EXPECT_EQ(p, 0xFF000000u);
}

TEST_F(GraphicsEffects, GrayscaleAndCopyAtHalfSize) {
    // 4x2 source, divisor 2: every second texel of every second row.
    const std::vector<uint32_t> source = {0x80FF0000u, 0xFF123456u, 0x4000FF30u, 0xFFFFFFFFu,
                                          0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const TTextureRef t = FromPixels(4, 2, source);
    EXPECT_EQ(Effect(kEffectGrayscale, 2, t), (std::vector<uint32_t>{Grey(0x80, 85), Grey(0x40, (255 + 48) / 3)}));
    EXPECT_EQ(Effect(kEffectNone, 2, t), (std::vector<uint32_t>{0x80FF0000u, 0x4000FF30u}));
    // Divisors below 1, missing sources and too small results give nothing.
    EXPECT_TRUE(Effect(kEffectNone, 0, t).empty());
    EXPECT_TRUE(Effect(kEffectNone, 1, TTextureRef()).empty());
    EXPECT_TRUE(Effect(kEffectNone, 8, t).empty());
}

TEST_F(GraphicsEffects, BloomAndGrayscaleBlurMeans) {
    // A uniform picture: every box mean equals the texel.
    const TTextureRef flat = FromPixels(12, 12, std::vector<uint32_t>(144, 0x40204060u));
    for (uint32_t p : Effect(kEffectBloom, 1, flat)) EXPECT_EQ(p, 0x804080C0u);  // each channel doubled
    for (uint32_t p : Effect(kEffectGrayscaleBlur, 1, flat)) EXPECT_EQ(p, Grey(0x40, (0x20 + 0x40 + 0x60) / 3));

    // Bloom clamps each channel; a corner texel's box holds only the texels in range.
    std::vector<uint32_t> pixels(36, 0);
    pixels[0] = 0xFFFFFFFFu;  // top-left of 6x6
    const auto bloom = Effect(kEffectBloom, 1, FromPixels(6, 6, pixels));
    // Box for (0,0): rows/columns 0..4 in range = 25 texels, sum 255 -> mean 10.
    EXPECT_EQ(bloom[0], 0xFFFFFFFFu);
    // (1,0): rows 0..4, columns 0..5 = 30 texels, mean 8.
    EXPECT_EQ(bloom[1], 0x08080808u);
    // (5,5): rows/columns 0..5 -> 36 texels, mean 7.
    EXPECT_EQ(bloom[35], 0x07070707u);
}

TEST_F(GraphicsEffects, PassesStayInsideTheLockedTexturesAndSurviveARefresh) {
    cGraphics g;
    g.SetEffect(kEffectGrayscale);
    const TTextureRef wide = FromPixels(6, 2, std::vector<uint32_t>(12, 0xFF306090u));
    g.BuildEffectTexture(2, wide);
    ASSERT_TRUE(g.GetTexture());
    // A source rectangle larger than the texture must not widen the walk.
    g.SetSourceRect(PG50::TRect(0, 0, 50, 50));
    const TTextureRef kept = g.GetTexture();
    g.BuildEffectTexture(2, wide);
    EXPECT_EQ(g.GetTexture(), kept);  // reused: same size, made by the graphic
    EXPECT_EQ(Pixels(kept), std::vector<uint32_t>(3, Grey(0xFF, 0x60)));

    // The copy is registered for a texture refresh, once.
    int records = 0;
    for (const stImageCopy& r : GetImageReloader().GetRecords())
        if (r.slot == &const_cast<PG50::TTextureRef&>(g.GetTexture())) ++records;
    EXPECT_EQ(records, 1);

    // A picture loaded from a file is never written into.
    WritePng("shared.png", 3, 1, std::vector<uint32_t>(3, 0xFF0000FFu));
    cGraphics fromFile;
    fromFile.SetSource("shared.png");
    fromFile.Load();
    ASSERT_TRUE(fromFile.GetTexture());
    fromFile.SetEffect(kEffectGrayscale);
    fromFile.BuildEffectTexture(2, wide);
    EXPECT_NE(fromFile.GetTexture()->GetName(), "shared.png");
    EXPECT_EQ(Pixels(PG50::TTexture::Get("shared.png")), std::vector<uint32_t>(3, 0xFF0000FFu));

    // Only image graphics take an effect copy.
    cGraphics animation;
    animation.SetType(kGraphicsAnimation);
    animation.BuildEffectTexture(2, wide);
    EXPECT_FALSE(animation.GetTexture());
}

}  // namespace
