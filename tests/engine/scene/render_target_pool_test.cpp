// The render-target pool: its entries and free textures, and RenderAll on the
// recording device (what is drawn into which texture, the widescreen shift,
// "OnRenderToTextureEnd", the back_render_target pictures).
#include <algorithm>

#include "app/application.h"
#include "engine/scene/object_test_util.h"
#include "script/event.h"

namespace hoe_test {
namespace {

class RenderPool : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        cApplicationConfig& config = g_Application->GetConfig();
        saved = config;
        config.normalMode = PG50::TDisplayMode{64, 48, 32};
        config.widescreenMode = PG50::TDisplayMode{96, 48, 32};
        config.widescreenActive = false;
        pool.Clear();
    }
    void TearDown() override {
        pool.Clear();
        g_Application->GetConfig() = saved;
        ObjectTest::TearDown();
    }

    // The draws recorded into render textures (not the screen), as the left
    // edges of their quads.
    std::vector<float> TargetDrawLefts() const {
        std::vector<float> lefts;
        for (const auto& d : dev->draws) {
            if (d.target == 0 || d.vertices.empty()) continue;
            float left = d.vertices[0].pos.x;
            for (const auto& v : d.vertices) left = std::min(left, v.pos.x);
            lefts.push_back(left);
        }
        return lefts;
    }

    // A loaded scene: the root's picture at x 0, "before" at x 8, the popup
    // (back_render_target first, then its own picture at x 16) and "after"
    // at x 24, each 4 x 4.
    std::unique_ptr<cObject> Scene(const std::string& rootHandlers = "") {
        Picture("p.png", 4, 4);
        auto root = Load("<object name='root'>" + rootHandlers +
                         "<graphics source='p.png'/>"
                         "<object name='before'><graphics source='p.png' pos_x='8'/></object>"
                         "<object name='popup'>" + Handlers({"OnRenderToTextureEnd"}) +
                         "  <graphics name='back_render_target' source='p.png'/>"
                         "  <graphics source='p.png' pos_x='16'/></object>"
                         "<object name='after'><graphics source='p.png' pos_x='24'/></object>"
                         "</object>");
        root->LoadResources();
        return root;
    }

    cRenderTargetPool& pool = GetRenderTargetPool();
    cApplicationConfig saved;
};

TEST_F(RenderPool, EntriesTakeFreeTexturesAndKeptReleasesTrim) {
    cObject a, b, c;
    pool.Acquire(&a);
    pool.Acquire(&a);
    EXPECT_TRUE(pool.IsPending(&a));
    EXPECT_EQ(pool.GetTextureCount(), 1u);

    // An every-frame object is not queued a second time, in either map.
    pool.AcquireNow(&b);
    pool.Acquire(&b);
    pool.AcquireNow(&a);
    EXPECT_TRUE(pool.IsEveryFrame(&b));
    EXPECT_FALSE(pool.IsPending(&b));
    EXPECT_FALSE(pool.IsEveryFrame(&a));
    EXPECT_EQ(pool.GetTextureCount(), 2u);

    // The one-shot entry moves to the kept list: RenderAll leaves it alone.
    const PG50::TTextureRef pictureA = pool.GetTexture(&a);
    ASSERT_TRUE(pictureA);
    EXPECT_EQ(pictureA->GetWidth(), 64u);
    EXPECT_EQ(pictureA->GetHeight(), 48u);
    EXPECT_FALSE(pool.IsPending(&a));
    EXPECT_TRUE(pool.IsKept(&a));
    EXPECT_EQ(pool.GetTexture(&a), pictureA);
    EXPECT_EQ(pool.GetTexture(&c), nullptr);

    // With two free textures the first is taken.
    pool.AddFreeTexture();
    pool.AddFreeTexture();
    ASSERT_EQ(pool.GetFreeCount(), 2u);
    const PG50::TTextureRef first = pool.GetFreeTextures()[0];
    pool.Acquire(&c);
    EXPECT_EQ(pool.GetTexture(&c), first);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    pool.Clear();
    EXPECT_EQ(pool.GetTextureCount(), 0u);
    EXPECT_FALSE(pool.IsKept(&a) || pool.IsKept(&c) || pool.IsEveryFrame(&b));

    // Two kept releases leave one free texture: the second one's goes.
    pool.AcquireNow(&a);
    pool.AcquireNow(&b);
    const PG50::TTextureRef keptA = pool.GetTexture(&a);
    boost::weak_ptr<PG50::TTexture> keptB = pool.GetTexture(&b);
    pool.Release(&a);
    pool.Release(&b);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    EXPECT_EQ(pool.GetTextureCount(), 1u);
    EXPECT_EQ(pool.GetFreeTextures()[0], keptA);
    EXPECT_TRUE(keptB.expired());

    EXPECT_EQ(pool.ReleaseEveryFrame(&c), nullptr);
    EXPECT_EQ(pool.TakePending(&c), nullptr);
    pool.Release(&c);
    EXPECT_EQ(pool.GetTextureCount(), 1u);
}

TEST_F(RenderPool, TexturesAreTheScreenOfTheWidescreenFlag) {
    cObject a, b;
    g_Application->GetConfig().widescreenActive = true;
    pool.AcquireNow(&a);
    EXPECT_EQ(pool.GetTexture(&a)->GetWidth(), 96u);
    g_Application->GetConfig().widescreenActive = false;
    pool.AcquireNow(&b);
    EXPECT_EQ(pool.GetTexture(&b)->GetWidth(), 64u);

    // No screen, no texture: the object is not queued.
    cObject c;
    g_Application->GetConfig().normalMode.width = 0;
    pool.Acquire(&c);
    EXPECT_FALSE(pool.IsPending(&c));
}

TEST_F(RenderPool, EveryFrameEntriesAreDrawnShiftedInWidescreen) {
    Picture("p.png", 4, 4);
    auto object = Load("<object name='fading'><graphics source='p.png' pos_x='10'/></object>");
    object->LoadResources();
    struct stCase {
        bool widescreen;
        float left;
    };
    for (const stCase& c : {stCase{false, 10.0f}, stCase{true, 26.0f}}) {
        SCOPED_TRACE(c.widescreen);
        g_Application->GetConfig().widescreenActive = c.widescreen;
        pool.Clear();
        dev->Clear();
        pool.AcquireNow(object.get());
        pool.RenderAll(nullptr);
        EXPECT_EQ(TargetDrawLefts(), std::vector<float>{c.left});
        // Blend 0 is drawn as 6 into the texture.
        EXPECT_EQ(dev->draws.back().state.blendMode, PG50::kBlendRenderTarget);
        EXPECT_TRUE(pool.IsEveryFrame(object.get()));
        EXPECT_FALSE(pool.IsRendering());
        EXPECT_EQ(PG50::TRenderer::GetInstance()->GetWorldMatrix().m[12], 0.0f);
    }
}

TEST_F(RenderPool, AFadingPictureIsDrawnBackWhereItWasRendered) {
    Picture("p.png", 4, 4);
    auto object = Load("<object name='fading' use_render_target='true'><graphics source='p.png' pos_x='10'/></object>");
    object->LoadResources();
    // A widescreen mode wider than the normal one, with and without the flag.
    for (bool widescreen : {false, true}) {
        SCOPED_TRACE(widescreen);
        g_Application->GetConfig().widescreenActive = widescreen;
        object->SetOpacity(0.5f);
        object->Update(0.0f);
        ASSERT_TRUE(pool.IsEveryFrame(object.get()));
        pool.RenderAll(nullptr);
        dev->Clear();
        object->Draw();
        ASSERT_EQ(dev->draws.size(), 1u);  // the picture, not the graphic
        EXPECT_EQ(dev->draws[0].target, 0u);
        EXPECT_EQ(dev->draws[0].vertices[0].pos.x, widescreen ? -16.0f : 0.0f);
        EXPECT_FALSE(pool.IsEveryFrame(object.get()));
    }
}

TEST_F(RenderPool, OneShotDrawsUpToTheObjectAndTellsTheRoot) {
    auto root = Scene(Handlers({"OnRenderToTextureEnd"}));
    cObject* popup = root->FindChild("popup", false);
    ASSERT_TRUE(pool.IsPending(popup));  // queued by its resources
    dev->Clear();
    pool.RenderAll(nullptr);

    // Everything before the popup, nothing from it on.
    EXPECT_EQ(TargetDrawLefts(), (std::vector<float>{0.0f, 8.0f}));
    EXPECT_EQ(Events(root.get()), std::vector<int32_t>{EventKind::OnRenderToTextureEnd});
    EXPECT_TRUE(Events(popup).empty());

    // The picture became the back graphic's half-size copy; its texture is free.
    EXPECT_FALSE(pool.IsPending(popup));
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    const PG50::TTextureRef back = popup->GetBackRenderTarget()->GetTexture();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetWidth(), 32u);
    EXPECT_EQ(back->GetHeight(), 24u);
    EXPECT_FALSE(pool.IsBackTargetDrawn());
    EXPECT_FALSE(pool.IsRenderingOneShot());

    // Drawn to the screen afterwards, the whole scene shows again.
    dev->Clear();
    root->Draw();
    EXPECT_EQ(dev->draws.size(), 5u);
}

TEST_F(RenderPool, EveryOneShotPictureOfAFrameIsDrawn) {
    Picture("p.png", 4, 4);
    auto root = Load("<object name='root'><graphics source='p.png'/>"
                     "<object name='one'><graphics name='back_render_target' source='p.png'/></object>"
                     "<object name='mid'><graphics source='p.png' pos_x='8'/></object>"
                     "<object name='two'><graphics name='back_render_target' source='p.png'/></object>"
                     "</object>");
    root->LoadResources();
    dev->Clear();
    pool.RenderAll(nullptr);
    // Each picture stops at its own object, whichever is drawn first.
    std::vector<float> lefts = TargetDrawLefts();
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (std::vector<float>{0.0f, 0.0f, 0.0f, 8.0f}));
    EXPECT_TRUE(root->FindChild("one", false)->GetBackRenderTarget()->GetTexture());
    EXPECT_TRUE(root->FindChild("two", false)->GetBackRenderTarget()->GetTexture());
}

TEST_F(RenderPool, OnlyDrawnOneShotEntriesAreConverted) {
    auto root = Scene(Handlers({"OnRenderToTextureEnd"}));
    cObject* popup = root->FindChild("popup", false);
    cObject plain;  // no back_render_target graphic
    cObject later;
    pool.Acquire(&plain);

    // An object asked for alone: the others wait for the next render.
    pool.RenderAll(popup);
    EXPECT_FALSE(pool.IsPending(popup));
    EXPECT_TRUE(pool.IsPending(&plain));

    // One queued by a handler while the pool draws has no picture yet.
    host.onExecute = [&](cObject*, int32_t event) {
        if (event == EventKind::OnRenderToTextureEnd) pool.Acquire(&later);
    };
    pool.Acquire(popup);
    pool.RenderAll(nullptr);
    EXPECT_FALSE(pool.IsPending(popup));
    // An object without the graphic leaves the queue all the same.
    EXPECT_FALSE(pool.IsPending(&plain));
    EXPECT_TRUE(pool.IsPending(&later));
    host.onExecute = nullptr;
    pool.RenderAll(nullptr);
    EXPECT_FALSE(pool.IsPending(&later));
    EXPECT_EQ(pool.GetFreeCount(), pool.GetTextureCount());
}

TEST_F(RenderPool, ATargetThatCannotBeginIsSkipped) {
    auto root = Scene(Handlers({"OnRenderToTextureEnd"}));
    cObject* popup = root->FindChild("popup", false);
    pool.AcquireNow(root.get());
    dev->failTargets = true;
    dev->Clear();
    pool.RenderAll(nullptr);
    EXPECT_TRUE(TargetDrawLefts().empty());
    // The every-frame entry is tried again; the one-shot one is converted
    // from what its texture holds, and the root still hears of it.
    EXPECT_TRUE(pool.IsEveryFrame(root.get()));
    EXPECT_FALSE(pool.IsPending(popup));
    ASSERT_TRUE(popup->GetBackRenderTarget()->GetTexture());
    EXPECT_EQ(popup->GetBackRenderTarget()->GetTexture()->GetWidth(), 32u);
    EXPECT_EQ(Events(root.get()), std::vector<int32_t>{EventKind::OnRenderToTextureEnd});
    EXPECT_FALSE(pool.IsRendering());
}

TEST_F(RenderPool, SnapshotStaysUnrenderedUntilReleased) {
    auto root = Scene();
    pool.RenderAll(nullptr);  // the popup's picture
    pool.AcquireNow(root.get());
    pool.RenderAll(root.get());
    const PG50::TTextureRef snapshot = pool.GetTexture(root.get());
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(pool.IsKept(root.get()));
    dev->Clear();
    pool.RenderAll(nullptr);
    EXPECT_TRUE(dev->draws.empty());
    pool.Release(root.get());
    EXPECT_FALSE(pool.IsKept(root.get()));
    EXPECT_EQ(pool.GetFreeCount(), 1u);
}

TEST_F(RenderPool, ADestroyedObjectLeavesEveryMap) {
    auto* queued = new cObject;
    auto* kept = new cObject;
    auto* fading = new cObject;
    pool.Acquire(queued);
    pool.AcquireNow(kept);
    pool.GetTexture(kept);
    pool.AcquireNow(fading);
    // The pointers are only compared as keys from here on.
    const cObject* gone[] = {queued, kept, fading};
    delete queued;
    delete kept;
    delete fading;
    for (const cObject* object : gone) {
        cObject* key = const_cast<cObject*>(object);
        EXPECT_FALSE(pool.IsPending(key) || pool.IsKept(key) || pool.IsEveryFrame(key));
        EXPECT_EQ(pool.GetTexture(key), nullptr);
    }
    EXPECT_EQ(pool.GetFreeCount(), pool.GetTextureCount());
    pool.RenderAll(nullptr);
}

}  // namespace
}  // namespace hoe_test
