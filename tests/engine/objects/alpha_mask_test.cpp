// The alpha mask kind: the mask's alpha multiplied into the other graphics by
// position, the edges, graphics under a controller masked again, and the
// private copies that keep other graphics of the same picture as they are.
#include "engine/objects/mesh_fixture.h"
#include "objects/alpha_mask.h"
#include "media/image_reloader.h"

namespace hoe_test {
namespace {

class AlphaMask : public MeshTest {
protected:
    // The alpha bytes of a graphic's texture, row by row.
    static std::vector<int> Alphas(const cGraphics* g) {
        std::vector<int> alphas;
        for (uint32_t texel : Texels(g->GetTexture())) alphas.push_back(int(texel >> 24));
        return alphas;
    }
    // A graphic element with its position.
    static std::string Graphic(const std::string& name, const std::string& source, int x = 0, int y = 0) {
        return "<graphics name='" + name + "' source='" + source + "' pos_x='" + std::to_string(x) + "' pos_y='" +
               std::to_string(y) + "'/>";
    }
    std::unique_ptr<cAlphaMask> Masked(const std::string& graphics) {
        return Make<cAlphaMask>("<object type='alphamask' name='m'>" + graphics + "</object>");
    }
};

TEST_F(AlphaMask, AlphaIsTheLoadedAlphaTimesTheMask) {
    struct stCase {
        uint32_t picture, mask;
        int expected;
    };
    for (const stCase& c : {stCase{0xFFFFFFFFu, 0x80000000u, 128}, stCase{0x80FFFFFFu, 0x80000000u, 64},
                            stCase{0xFF123456u, 0x00000000u, 0}, stCase{0xC8123456u, 0xFF000000u, 200}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.picture << " under " << c.mask);
        Picture("pic.png", 4, 2, c.picture);
        Picture("mask.png", 4, 2, c.mask);
        auto m = Masked(Graphic("alpha_mask", "mask.png") + Graphic("pic", "pic.png"));
        EXPECT_EQ(Alphas(m->GetGraphicsAt(1)), std::vector<int>(8, c.expected));
        // Colours stay.
        EXPECT_EQ(Texels(m->GetGraphicsAt(1)->GetTexture())[0] & 0xFFFFFFu, c.picture & 0xFFFFFFu);
        EXPECT_FALSE(m->GetMaskGraphic()->IsVisible());
    }
}

TEST_F(AlphaMask, GraphicsAreAlignedByTheirPositions) {
    // The mask's column x has alpha 10 x; the picture is opaque.
    Picture("mask.png", 20, 2, [](int x, int) { return uint32_t(10 * x) << 24; });
    Picture("pic.png", 20, 2, 0xFFFFFFFFu);
    auto m = Masked(Graphic("alpha_mask", "mask.png") + Graphic("right", "pic.png", 10, 0) +
                    Graphic("left", "pic.png", -3, 0) + Graphic("low", "pic.png", 0, 1));
    const std::vector<int> right = Alphas(m->GetGraphicsAt(1));
    for (int x = 0; x < 20; ++x) EXPECT_EQ(right[size_t(x)], x < 10 ? 10 * (x + 10) : 0) << x;
    const std::vector<int> left = Alphas(m->GetGraphicsAt(2));
    for (int x = 0; x < 20; ++x) EXPECT_EQ(left[size_t(x)], x < 3 ? 0 : 10 * (x - 3)) << x;
    // One row below the mask's top: its second row sees nothing.
    const std::vector<int> low = Alphas(m->GetGraphicsAt(3));
    EXPECT_EQ(low[5], 50);
    EXPECT_EQ(low[20 + 5], 0);
}

TEST_F(AlphaMask, WithoutAMaskNothingChanges) {
    Picture("pic.png", 4, 4, 0xFF00FF00u);
    auto m = Masked(Graphic("not_a_mask", "pic.png") + Graphic("pic", "pic.png", 2, 2));
    EXPECT_EQ(m->GetMaskGraphic(), nullptr);
    for (const cGraphics* g : m->GetGraphics()) {
        EXPECT_TRUE(g->IsVisible());
        EXPECT_EQ(Alphas(g), std::vector<int>(16, 255));
    }
}

TEST_F(AlphaMask, AMaskWithoutPictureClearsOnlyMovingGraphicsAtTheirNextUpdate) {
    Picture("pic.png", 4, 4, 0xFF00FF00u);
    auto m = Masked("<graphics name='alpha_mask' source='missing.png'/>" + Graphic("still", "pic.png") +
                    Graphic("moving", "pic.png"));
    cGraphics* still = m->GetGraphicsAt(1);
    cGraphics* moving = m->GetGraphicsAt(2);
    EXPECT_EQ(Alphas(still), std::vector<int>(16, 255)) << "nothing masked at load";
    EXPECT_EQ(Alphas(moving), std::vector<int>(16, 255));
    cTransformation::AnimateProperty(moving, kPropertyPosition, 10.0f, true, false, false, 40.0f, 0.0f);
    m->Update(0.1f);
    EXPECT_EQ(Alphas(still), std::vector<int>(16, 255));
    EXPECT_EQ(Alphas(moving), std::vector<int>(16, 0));
}

TEST_F(AlphaMask, OnlyGraphicsUnderAControllerFollowAMovedMask) {
    Picture("mask.png", 8, 1, [](int x, int) { return x < 4 ? 0xFF000000u : 0u; });
    Picture("pic.png", 8, 1, 0xFFFFFFFFu);
    auto m = Masked(Graphic("alpha_mask", "mask.png") + Graphic("still", "pic.png") + Graphic("moving", "pic.png"));
    cGraphics* moving = m->GetGraphicsAt(2);
    const std::vector<int> atLoad{255, 255, 255, 255, 0, 0, 0, 0};
    EXPECT_EQ(Alphas(moving), atLoad);
    // The controller holds the graphic where it is; the mask moves 2 right.
    cTransformation::AnimateProperty(moving, kPropertyPosition, 10.0f, true, false, false, 0.0f, 0.0f);
    m->GetMaskGraphic()->SetPosition(PG50::TVec2(2.0f, 0.0f));
    m->Update(0.1f);
    EXPECT_EQ(Alphas(m->GetGraphicsAt(1)), atLoad);
    EXPECT_EQ(Alphas(moving), (std::vector<int>{0, 0, 255, 255, 255, 255, 0, 0}));
}

TEST_F(AlphaMask, OthersShowingThePictureStayAndARefreshKeepsTheMask) {
    Picture("mask.png", 4, 1, 0x40000000u);
    Picture("pic.png", 4, 1, 0xFFFFFFFFu);
    auto other = Make("<object>" + Graphic("pic", "pic.png") + "</object>");
    auto m = Masked(Graphic("alpha_mask", "mask.png") + Graphic("pic", "pic.png"));
    auto second = Masked(Graphic("alpha_mask", "mask.png") + Graphic("pic", "pic.png"));
    EXPECT_EQ(Alphas(other->GetGraphicsAt(0)), std::vector<int>(4, 255));
    EXPECT_EQ(Alphas(m->GetGraphicsAt(1)), std::vector<int>(4, 64));
    EXPECT_EQ(Alphas(second->GetGraphicsAt(1)), std::vector<int>(4, 64)) << "not masked twice";
    EXPECT_NE(m->GetGraphicsAt(1)->GetTexture(), other->GetGraphicsAt(0)->GetTexture());

    // The device lost its pictures: the masked one comes back masked.
    const PG50::TTextureRef texture = m->GetGraphicsAt(1)->GetTexture();
    uint32_t pitch = 0;
    uint32_t* pixels = texture->Lock(&pitch, PG50::TTexture::kLockWrite);
    ASSERT_NE(pixels, nullptr);
    std::fill(pixels, pixels + 4, 0u);
    texture->Unlock();
    GetImageReloader().OnTexturesRefreshed();
    EXPECT_EQ(Alphas(m->GetGraphicsAt(1)), std::vector<int>(4, 64));

    // Unloaded, the copies leave the reloader; loaded again, masked again.
    m->UnloadResources();
    m->LoadResources();
    EXPECT_EQ(Alphas(m->GetGraphicsAt(1)), std::vector<int>(4, 64));
    m.reset();
    second.reset();
    EXPECT_TRUE(GetImageReloader().GetRecords().empty());
}

TEST_F(AlphaMask, RectanglesBeyondTheTextureAreClamped) {
    Picture("mask.png", 4, 4, 0x80000000u);
    Picture("pic.png", 4, 4, 0xFFFFFFFFu);
    auto m = Masked(Graphic("alpha_mask", "mask.png") +
                    "<graphics name='tiled' source='pic.png'><texture_mode width='64' height='64'/></graphics>"
                    "<graphics name='wide' source='pic.png'><source_rect x='2' y='-2' w='90' h='90'/></graphics>");
    EXPECT_EQ(Alphas(m->GetGraphicsAt(1)), std::vector<int>(16, 128));
    // The wide rectangle starts 2 rows above the texture: row 0 of the
    // texture is the rectangle's row 2, under the mask's row 2.
    const std::vector<int> wide = Alphas(m->GetGraphicsAt(2));
    EXPECT_EQ(wide[0], 255) << "left of the rectangle: untouched";
    EXPECT_EQ(wide[2], 128);
    EXPECT_EQ(wide[2 * 4 + 3], 0) << "rectangle row 4 is below the mask";
    cTransformation::AnimateProperty(m->GetGraphicsAt(2), kPropertyPosition, 1.0f, true, false, false, 0.0f, 0.0f);
    m->Update(0.1f);
}

}  // namespace
}  // namespace hoe_test
