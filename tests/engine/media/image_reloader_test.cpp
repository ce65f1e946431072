/*
 * Checks how cImageReloader treats registered textures when the platform reports a refresh. The
 * reloader records the address of a texture reference, the slot, and not just the texture, so it
 * notices when a test later replaces or empties that slot. The helpers fill a texture with a known
 * pattern, read it back and wipe it, which lets a test tell restored pixels from untouched ones.
 * Each slot must outlive the records that point at it or be removed first.
 */
#include "media/image_reloader.h"

#include <gtest/gtest.h>

#include <vector>

#include "pg50/platform.h"

using PG50::TTexture;
using PG50::TTextureRef;

namespace {

// Gives each pixel its own value, so a shifted or swapped row shows up: with seed 0xFF000000, the
// pixel at x = 4, y = 2 is 0xFF0007D4 (2 * 1000 + 4 = 2004).
TTextureRef MakeTexture(uint32_t w, uint32_t h, uint32_t seed) {
    TTextureRef t = TTexture::Create(w, h, true, TTexture::kTypeEffect);
    uint32_t pitch = 0;
    uint32_t* p = t->Lock(&pitch, TTexture::kLockWrite);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) p[y * pitch + x] = seed + y * 1000 + x;
    t->Unlock();
    return t;
}

// Copies only the visible width of each row. The pitch, counted here in pixels, may be larger, and
// what lies beyond the width has no defined content to compare.
std::vector<uint32_t> Pixels(const TTextureRef& t) {
    uint32_t pitch = 0;
    const uint32_t* p = t->Lock(&pitch, TTexture::kLockRead);
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < t->GetHeight(); ++y) out.insert(out.end(), p + y * pitch, p + y * pitch + t->GetWidth());
    t->Unlock();
    return out;
}

void Clobber(const TTextureRef& t) {
    uint32_t pitch = 0;
    uint32_t* p = t->Lock(&pitch, TTexture::kLockWrite);
    for (uint32_t i = 0; i < pitch * t->GetHeight(); ++i) p[i] = 0;
    t->Unlock();
}

TEST(ImageReloader, RefreshRestoresCopiesAndEmptiesDroppedSlots) {
    cImageReloader reloader;
    TTextureRef copied = MakeTexture(5, 3, 0xFF000000u);
    TTextureRef dropped = MakeTexture(2, 2, 7);
    TTextureRef noCopy = MakeTexture(2, 2, 9);
    TTextureRef replaced = MakeTexture(4, 4, 11);
    TTextureRef emptied = MakeTexture(3, 3, 13);
    const std::vector<uint32_t> original = Pixels(copied);

    reloader.AddImage(&copied, 0, true, false);
    reloader.AddImage(&dropped, 0, true, true);
    // The second argument of 1 rules out a copy, although the third asks for one.
    reloader.AddImage(&noCopy, 1, true, false);
    reloader.AddImage(&replaced, 0, true, false);
    reloader.AddImage(&emptied, 0, true, false);
    // A null slot is ignored: six calls leave five records.
    reloader.AddImage(nullptr, 0, true, false);
    ASSERT_EQ(reloader.GetRecords().size(), 5u);
    EXPECT_EQ(reloader.GetRecords()[0].width, 5);
    EXPECT_EQ(reloader.GetRecords()[0].height, 3);
    EXPECT_EQ(reloader.GetRecords()[1].width, 0);  // drop-on-refresh keeps no size
    EXPECT_TRUE(reloader.GetRecords()[1].pixels.empty());
    EXPECT_TRUE(reloader.GetRecords()[2].pixels.empty());

    Clobber(copied);
    Clobber(noCopy);
    // Both shapes have 16 texels, so comparing counts alone would let the old 4 x 4 copy overwrite
    // the new texture.
    replaced = MakeTexture(2, 8, 17);  // same texel count, other shape
    const std::vector<uint32_t> replacedPixels = Pixels(replaced);
    emptied.reset();

    // As the framework tells its texture-refresh listeners.
    PG50::TPlatform::AdoptTextureRefreshListener(&reloader);
    // The reloader is registered only around the refresh, since it lives on this test's stack and
    // must not stay in the platform's list.
    PG50::TPlatform::RefreshTextures();
    PG50::TPlatform::OrphanTextureRefreshListener(&reloader);
    EXPECT_EQ(Pixels(copied), original);
    EXPECT_FALSE(dropped);
    // Still the zeros from Clobber: with no copy kept, the refresh leaves the texture as it is.
    EXPECT_EQ(Pixels(noCopy), std::vector<uint32_t>(4, 0u));
    EXPECT_EQ(Pixels(replaced), replacedPixels);
    // A slot emptied by its owner stays empty, even though a copy of its pixels was kept.
    EXPECT_FALSE(emptied);
}

TEST(ImageReloader, RemoveDropsEveryRecordOfTheSlot) {
    cImageReloader reloader;
    TTextureRef a = MakeTexture(2, 2, 1);
    TTextureRef b = MakeTexture(2, 2, 2);
    TTextureRef none;
    reloader.AddImage(&a, 0, true, false);
    reloader.AddImage(&b, 0, false, false);
    // A second record for the same slot, this one with drop-on-refresh. If RemoveImage took out
    // only the first match, the refresh below would empty `a`.
    reloader.AddImage(&a, 0, false, true);
    reloader.AddImage(&none, 0, true, false);  // an empty slot: no size, no copy
    EXPECT_EQ(reloader.GetRecords().back().width, 0);
    reloader.RemoveImage(&a);
    ASSERT_EQ(reloader.GetRecords().size(), 2u);
    EXPECT_EQ(reloader.GetRecords()[0].slot, &b);
    EXPECT_TRUE(reloader.OnTexturesRefreshed());
    EXPECT_TRUE(a);  // no record of it is left to drop it
}

TEST(ImageReloader, ALockedTextureGetsNoCopy) {
    cImageReloader reloader;
    TTextureRef t = MakeTexture(2, 2, 1);
    uint32_t pitch = 0;
    // The lock is held across AddImage, so the pixels cannot be read for a copy. The record is
    // still made, only without pixels.
    ASSERT_NE(t->Lock(&pitch, TTexture::kLockRead), nullptr);
    reloader.AddImage(&t, 0, true, false);
    t->Unlock();
    EXPECT_TRUE(reloader.GetRecords()[0].pixels.empty());
    EXPECT_EQ(&GetImageReloader(), &GetImageReloader());
}

}  // namespace
