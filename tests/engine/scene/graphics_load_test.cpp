// The `graphics` element, the animation file, and loading resources.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/save_archive.h"
#include "graphics_test_util.h"
#include "scene/appear_mask_effect.h"
#include "scene/atlas_registry.h"
#include "scene/glints_manager.h"

using namespace hoe_test;
using PG50::TRect;
using PG50::TVec2;

namespace {

using GraphicsLoad = GraphicsTest;

// Words are matched exactly, so 'Add' is not 'add', and an unknown word falls back to image, no
// effect or blend 0. An effect is kept for images alone: 'sprite' falls back to image and keeps
// its grayscale, while an animation loses its blur.
TEST_F(GraphicsLoad, TypeEffectAndBlendWords) {
    struct Case {
        const char* attributes;
        int32_t type, effect, blend;
    } cases[] = {
        {"", kGraphicsImage, kEffectNone, 0},
        {"type='animation'", kGraphicsAnimation, kEffectNone, 0},
        {"type='particle_system'", kGraphicsParticles, kEffectNone, 0},
        {"type='video'", kGraphicsVideo, kEffectNone, 0},
        {"type='text'", kGraphicsText, kEffectNone, 0},
        {"type=''", kGraphicsImage, kEffectNone, 0},
        {"type='Image'", kGraphicsImage, kEffectNone, 0},
        {"type='sprite' effect='grayscale'", kGraphicsImage, kEffectGrayscale, 0},
        {"effect='blur'", kGraphicsImage, kEffectBlur, 0},
        {"effect='bloom'", kGraphicsImage, kEffectBloom, 0},
        {"effect='grayscale_blur'", kGraphicsImage, kEffectGrayscaleBlur, 0},
        {"effect='sepia'", kGraphicsImage, kEffectNone, 0},
        {"type='animation' effect='blur'", kGraphicsAnimation, kEffectNone, 0},
        {"blend='subtractive'", kGraphicsImage, kEffectNone, 3},
        {"blend='sub'", kGraphicsImage, kEffectNone, 3},
        {"blend='additive'", kGraphicsImage, kEffectNone, 2},
        {"blend='add'", kGraphicsImage, kEffectNone, 2},
        {"blend='multiplicative'", kGraphicsImage, kEffectNone, 4},
        {"blend='mul'", kGraphicsImage, kEffectNone, 4},
        {"blend='Add'", kGraphicsImage, kEffectNone, 0},
        {"blend='screen'", kGraphicsImage, kEffectNone, 0},
    };
    for (const Case& c : cases) {
        auto g = Read(std::string("<graphics ") + c.attributes + "/>");
        EXPECT_EQ(g->GetType(), c.type) << c.attributes;
        EXPECT_EQ(g->GetEffect(), c.effect) << c.attributes;
        EXPECT_EQ(g->GetBlendMode(), c.blend) << c.attributes;
        EXPECT_TRUE(g->GetDrawParams().flags & stDrawParams::kFlagGraphic);
    }
    // A graphic made in code keeps the unset blend mode until something sets it.
    EXPECT_EQ(cGraphics().GetBlendMode(), -1);
}

TEST_F(GraphicsLoad, SourceRectFlagShadowColourAndPlacement) {
    auto g = Read(
        "<graphics name='door' index='2' enabled='false' u_direction='0.5' v_direction='-1'>"
        "<source_rect x='3' y='4' w='10' h='20'/>"
        "<color r='255' g='0' b='51' a='102'/>"
        "<shadow x='2' y='3' r='255' a='128' stroke='true'/>"
        "<texture_mode width='300' height='40'/>"
        "</graphics>");
    EXPECT_EQ(g->GetName(), "door");
    EXPECT_EQ(g->GetIndex(), 2);
    EXPECT_FALSE(g->IsEnabled());
    EXPECT_EQ(g->GetUVDirection(), TVec2(0.5f, -1.0f));
    // The element gives a corner and a size, the rectangle stores edges: 3 + 10 = 13 and 4 + 20 =
    // 24.
    EXPECT_EQ(g->GetSourceRect(), TRect(3, 4, 13, 24));
    EXPECT_TRUE(g->GetDrawParams().flags & stDrawParams::kFlagSourceRect);
    // Colour channels are written as 0 to 255 and kept as 0 to 1: 51 / 255 = 0.2 and 102 / 255 =
    // 0.4.
    EXPECT_NEAR(g->GetColor().b, 0.2f, 1e-5f);
    EXPECT_NEAR(g->GetColor().a, 0.4f, 1e-5f);
    EXPECT_TRUE(g->HasShadow());
    EXPECT_TRUE(g->IsStroke());
    EXPECT_EQ(g->GetShadowOffset(), TVec2(2, 3));
    EXPECT_NEAR(g->GetShadowColor().r, 1.0f, 1e-5f);
    EXPECT_NEAR(g->GetShadowColor().a, 0.502f, 1e-3f);
    // Tiled: the size is the texture_mode rectangle's.
    EXPECT_TRUE(g->IsTiled());
    // The tiled size wins over the 10x20 source rectangle that the same element sets.
    EXPECT_EQ(g->GetWidth(), 300);
    EXPECT_EQ(g->GetHeight(), 40);

    // A zero width keeps the rectangle but not the flag; the shadow element
    // alone turns the shadow on; pos_x/pos_y place a graphic without transform.
    auto h = Read("<graphics pos_x='7' pos_y='8'><source_rect x='1' y='1' w='0' h='5'/><shadow/></graphics>");
    // The right edge is 1 + 0 = 1, so the rectangle is empty across. Without the flag it is stored
    // but not marked as a source rectangle in the draw parameters.
    EXPECT_EQ(h->GetSourceRect(), TRect(1, 1, 1, 6));
    EXPECT_FALSE(h->GetDrawParams().flags & stDrawParams::kFlagSourceRect);
    EXPECT_TRUE(h->HasShadow());
    EXPECT_EQ(h->GetShadowOffset(), TVec2(0, 0));
    EXPECT_EQ(h->GetPosition(), TVec2(7, 8));
    // The transform child wins over pos_x.
    auto t = Read("<graphics pos_x='7'><transform><position x='1' y='2'/></transform></graphics>");
    EXPECT_EQ(t->GetPosition(), TVec2(1, 2));
    // Without the colour element the colour stays opaque white.
    EXPECT_EQ(t->GetColor(), PG50::TColor(1, 1, 1, 1));
}

// A pick mask tests the alpha of the texel under the point, while a plain graphic tests its
// rectangle. With no visible attribute the mask starts hidden at opacity 0, yet it must go on
// taking the pointer.
TEST_F(GraphicsLoad, PickMaskWithoutVisibilityIsAHiddenHitArea) {
    // Left half opaque, right half transparent.
    WritePng("pick.png", 4, 2, {0xFF000000u, 0xFF000000u, 0, 0, 0xFF000000u, 0xFF000000u, 0, 0});
    auto g = Read("<graphics source='pick.png' pick_mask='true' pos_x='10' pos_y='20'/>", &owner);
    EXPECT_FALSE(g->IsVisible());
    EXPECT_EQ(g->GetOpacity(), 0.0f);
    g->Load();
    // Less the position (10, 20), this point is texel (1, 0) in the opaque half. The next one is
    // texel (2, 1) in the transparent half.
    EXPECT_TRUE(g->HitTest({11, 20}));
    EXPECT_FALSE(g->HitTest({12, 21}));
    EXPECT_FALSE(g->HitTest({14, 20}));  // right edge excluded

    // At opacity 0 it still claims the pointer over an opaque texel.
    host.hasPointer = true;
    host.pointer = {10, 21};
    // The pointer is over texel (0, 1), so the update reports the owner object, not the graphic,
    // to the host.
    g->Update(0.1f, true);
    ASSERT_EQ(host.pointed.size(), 1u);
    EXPECT_EQ(host.pointed[0], owner.AsObject());
    host.pointer = {13, 21};
    g->Update(0.1f, true);
    // Texel (3, 1) is transparent, so nothing is added and the count stays at 1.
    EXPECT_EQ(host.pointed.size(), 1u);

    // Given a visibility, a pick mask is shown; a plain graphic hits its whole rectangle.
    EXPECT_TRUE(Read("<graphics pick_mask='true' visible='true'/>")->IsVisible());
    auto plain = Read("<graphics source='pick.png' pos_x='10' pos_y='20'/>");
    plain->Load();
    // This is the point the pick mask has just refused. Without pick_mask the texel's alpha does
    // not matter.
    EXPECT_TRUE(plain->HitTest({13, 21}));
    EXPECT_FALSE(plain->HitTest({9, 20}));
}

TEST_F(GraphicsLoad, PathsAreCompletedAndAtlasPicturesResolved) {
    host.assetFolder = "loc/";
    WritePng("loc/atlas.png", 8, 8, std::vector<uint32_t>(64, 0xFF00FF00u));
    dir.Write("loc/atlas.xml", "<root><graphics id='tree.png' source='atlas.png' x='2' y='3' w='4' h='5'/></root>");
    cAtlasRegistry atlases;
    // The atlas lookup happens while the element is read, so the registry has to be set before
    // Read. It is a local object, and the pointer is cleared again before the loads.
    SetAtlasRegistry(&atlases);
    auto g = Read("<graphics source='tree.png'/>");
    auto other = Read("<graphics source='rock.png'/>");
    SetAtlasRegistry(nullptr);

    EXPECT_EQ(g->GetSource(), "loc/atlas.png");
    // The atlas entry's corner and size become edges: 2 + 4 = 6 and 3 + 5 = 8.
    EXPECT_EQ(g->GetSourceRect(), TRect(2, 3, 6, 8));
    g->Load();
    ASSERT_TRUE(g->GetTexture());
    EXPECT_EQ(g->GetWidth(), 4);  // the atlas rectangle survives loading
    EXPECT_EQ(other->GetSource(), "loc/rock.png");
    other->Load();
    EXPECT_FALSE(other->GetTexture());  // a missing picture is dropped
    // A missing picture still counts as loaded; callers have to check the texture to learn whether
    // there is one.
    EXPECT_TRUE(other->IsLoaded());

    // Without a registry the path stays as completed.
    EXPECT_EQ(Read("<graphics source='tree.png'/>")->GetSource(), "loc/tree.png");
    // A text has no source; a video's alpha mask is completed and made private.
    EXPECT_EQ(Read("<graphics type='text' source='a.png'/>")->GetSource(), "");
    auto video = Read("<graphics type='video' source='v.ogv' alpha_mask='m.png' loop='true'/>");
    EXPECT_EQ(video->GetAlphaMaskPath(), "loc/m.png?dynamic");
    EXPECT_TRUE(video->UsesAlphaMaskTexture());
    EXPECT_TRUE(video->IsVideoLooping());
    // Here the video itself carries the alpha: its own source gets the ?dynamic suffix and the
    // alpha_mask attribute is dropped.
    auto masked = Read("<graphics type='video' source='v.ogv' mask_graphics_by_alpha='true' alpha_mask='m.png'/>");
    EXPECT_EQ(masked->GetSource(), "loc/v.ogv?dynamic");
    EXPECT_EQ(masked->GetAlphaMaskPath(), "");
    // mask_graphics_by_alpha="false" reads like the attribute's absence.
    auto unmasked = Read("<graphics type='video' source='v.ogv' mask_graphics_by_alpha='false' alpha_mask='m.png'/>");
    // Comparing with the first video shows that the value is read as a boolean; the mere presence
    // of the attribute must not select the other path.
    EXPECT_EQ(unmasked->GetAlphaMaskPath(), video->GetAlphaMaskPath());
}

// The pictures collected from elements, to be decoded before their objects
// are made, are the ones those objects load: substitution pairs (an inner
// object's own hide the outer ones) and atlases apply alike.
TEST_F(GraphicsLoad, PicturesCollectedFromElementsAreThoseTheirObjectsLoad) {
    host.assetFolder = "loc/";
    dir.Write("loc/atlas.xml", "<root><graphics id='tree.png' source='atlas.png' x='2' y='3' w='4' h='5'/></root>");
    cAtlasRegistry atlases;
    SetAtlasRegistry(&atlases);
    // At the outer level '@' stands for 'red'. The inner object has its own pair for '$K', which
    // hides the outer one, so its '@' stays as written and gives lamp@.png. The plain object has
    // no pairs of its own and still uses the outer one, giving red_x.png. The text's source is not
    // collected.
    const cXmlDocument document(cXmlDocument::FromMemory{}, R"(<object name='chip' user_data='red'>
        <graphics source='@.png'/><graphics source='tree.png'/><graphics type='text' source='t.png'/>
        <object name='inner'><user_data f='$K' val='lamp'/><graphics source='$K@.png'/></object>
        <object name='plain'><graphics source='@_x.png'/></object></object>)");
    std::vector<std::string> files;
    cGraphics::CollectPicturesFromXml(document.GetDocument()->RootElement(), files);
    SetAtlasRegistry(nullptr);
    // The paths come in document order, already completed with the asset folder. None of these
    // pictures is written to disk here, so collecting does not depend on them existing.
    EXPECT_EQ(files, (std::vector<std::string>{"loc/red.png", "loc/atlas.png", "loc/lamp@.png", "loc/red_x.png"}));
    // The walk uses the shared substitution table and must leave it empty, or its pairs would leak
    // into elements read later.
    EXPECT_TRUE(XmlGetUserDataTable().empty());
}

TEST_F(GraphicsLoad, ParticleAndGlintAttributesAreKept) {
    // The element is read but not loaded, so these values have to be available before any particle
    // resource is.
    auto p = Read(
        "<graphics type='particle_system' source='fx.xml' start_time='2.5' inherit_transform='false' "
        "animation_speed='2'><particles_mask mask_object='a' mask_graphics='b' target='c' move_into='true'/>"
        "</graphics>");
    EXPECT_EQ(p->GetPlaybackTime(), 2.5f);
    EXPECT_TRUE(p->GetPlayFlag());
    EXPECT_FALSE(p->InheritsTransform());
    EXPECT_EQ(p->GetAnimationSpeed(), 2.0f);
    EXPECT_EQ(p->GetMaskObjectName(), "a");
    EXPECT_EQ(p->GetMaskGraphicsName(), "b");
    EXPECT_EQ(p->GetParticleTargetName(), "c");
    EXPECT_TRUE(p->MovesIntoMask());

    // A glint enters the pending list and leaves it when destroyed; without a
    // transform it is centred on its owner's area.
    owner.hasArea = true;
    owner.area = TRect(10, 20, 50, 40);
    auto glint = Read("<graphics glint_ho='true' pos_x='1'/>", &owner);
    EXPECT_TRUE(glint->IsGlint());
    // The middle of the area is ((10 + 50) / 2, (20 + 40) / 2) = (30, 30). It replaces the pos_x
    // of 1.
    EXPECT_EQ(glint->GetPosition(), TVec2(30, 30));
    // The list is held by reference, so the second search sees the removal.
    const auto& pending = GetGlintsManager().GetPending();
    EXPECT_NE(std::find(pending.begin(), pending.end(), glint.get()), pending.end());
    // The raw pointer is kept for comparison alone and is not dereferenced once the glint is gone.
    cGraphics* gone = glint.get();
    glint.reset();
    EXPECT_EQ(std::find(pending.begin(), pending.end(), gone), pending.end());
}

// The start frame becomes a time: 2 x 0.1 s = 0.2 s. With three frames, 3 and -1 are out of range
// and start at 0.
TEST_F(GraphicsLoad, AnimationFileAndStartFrame) {
    WritePng("a0.png", 4, 4, std::vector<uint32_t>(16, 0xFFFF0000u));
    WritePng("a1.png", 4, 4, std::vector<uint32_t>(16, 0xFF0000FFu));
    dir.Write("walk.xml",
              "<root><animation fps='10' loop='true' auto_play='true'>"
              "<texture source='a0.png'/><texture source='a1.png'/><texture/>"
              "<frame x='0' y='0' w='2' h='2' x_offset='1' y_offset='-1'/>"
              "<frame x='2' y='0' w='2' h='2' texture_id='1'/>"
              "<frame x='0' y='2' w='2' h='2' texture_id='0'/>"
              "</animation></root>");
    struct Case {
        const char* startFrame;
        float time;
    } cases[] = {{"", 0.0f}, {"start_frame='0'", 0.0f}, {"start_frame='2'", 0.2f}, {"start_frame='3'", 0.0f},
                 {"start_frame='-1'", 0.0f}};
    for (const Case& c : cases) {
        auto g = Read(std::string("<graphics type='animation' source='walk.xml' ") + c.startFrame + "/>");
        const stFrameAnimation& a = g->GetAnimation();
        EXPECT_NEAR(a.time, c.time, 1e-6f) << c.startFrame;
        EXPECT_EQ(a.frames.size(), 3u);
        // The texture without a source keeps its place as an empty path, so that texture_id can go
        // on indexing the list directly.
        EXPECT_EQ(a.texturePaths, (std::vector<std::string>{"a0.png", "a1.png", ""}));
        EXPECT_NEAR(a.frameDuration, 0.1f, 1e-6f);
        // Three frames at 1 / 10 s each make 0.3 s.
        EXPECT_NEAR(a.length, 0.3f, 1e-6f);
        EXPECT_TRUE(a.loop && a.playing);
        // Until Load the rectangle is that of frame 0, whatever the start frame.
        EXPECT_EQ(g->GetSourceRect(), TRect(0, 0, 2, 2));
        EXPECT_TRUE(g->GetDrawParams().flags & stDrawParams::kFlagSourceRect);
    }
    // Loading selects the frame at the start time: frame 2 of texture 0.
    auto g = Read("<graphics type='animation' source='walk.xml' start_frame='2'/>");
    g->Load();
    ASSERT_EQ(g->GetAnimation().textures.size(), 3u);
    // The empty path has an empty texture slot, which keeps the textures in step with the paths.
    EXPECT_FALSE(g->GetAnimation().textures[2]);
    EXPECT_EQ(g->GetAnimation().currentFrame, 2);
    EXPECT_EQ(g->GetTexture(), g->GetAnimation().textures[0]);
    // Frame 2 starts at (0, 2) and is 2x2, hence the edges (0, 2, 2, 4).
    EXPECT_EQ(g->GetSourceRect(), TRect(0, 2, 2, 4));
    g->Unload();
    EXPECT_FALSE(g->GetTexture());
    EXPECT_TRUE(g->GetAnimation().textures.empty());

    // A missing file leaves the animation empty.
    auto missing = Read("<graphics type='animation' source='none.xml'/>");
    // Reading goes on without the file, so code using the animation has to cope with no frames and
    // a length of 0.
    EXPECT_TRUE(missing->GetAnimation().frames.empty());
    EXPECT_EQ(missing->GetAnimation().length, 0.0f);
}

TEST_F(GraphicsLoad, AppearMaskChildIsSpawnedAtOnce) {
    WritePng("mask.png", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    // There is no Load call here: the mask and its five sparkles must exist as soon as the element
    // has been read.
    auto g = Read("<graphics><appear_mask mask='mask.png' glints_number='5' duration='2'/></graphics>");
    ASSERT_TRUE(g->GetAppearMask());
    EXPECT_EQ(g->GetAppearMask()->GetSparkles().size(), 5u);
    EXPECT_EQ(g->GetAppearMask()->GetDuration(), 2.0f);
}

TEST_F(GraphicsLoad, MarkedUnloadedNeverLoads) {
    WritePng("p.png", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    auto g = Read("<graphics source='p.png'/>");
    cSaveArchive record;
    record.PutBool("unloaded", true);
    // The saved flag is restored before Load, which then has to do nothing although the picture
    // exists. The graphic also ends up hidden and disabled.
    g->LoadState(*Reread(record), "");
    g->Load();
    EXPECT_FALSE(g->IsLoaded());
    EXPECT_FALSE(g->GetTexture());
    EXPECT_FALSE(g->IsVisible());
    EXPECT_FALSE(g->IsEnabled());
}

}  // namespace

namespace {

// The demo's pictures and frame animation load as graphics (paths from the
// asset folder, as the demo's locations name them).
TEST_F(GraphicsLoad, DemoPicturesAndAnimationLoad) {
    ScopedChdir assets(std::string(HOE_SOURCE_DIR) + "/demo/assets");
    auto candle = Read("<graphics type='animation' source='graphics/anim/candle.xml'/>");
    candle->Load();
    // This is a reference into the candle, so the frame chosen by Update below can be read through
    // it.
    const stFrameAnimation& a = candle->GetAnimation();
    ASSERT_EQ(a.frames.size(), 4u);
    ASSERT_EQ(a.textures.size(), 1u);
    ASSERT_TRUE(a.textures[0]);
    EXPECT_TRUE(a.loop && a.playing);
    EXPECT_EQ(candle->GetTexture(), a.textures[0]);
    candle->Update(0.2f, false);
    EXPECT_EQ(a.currentFrame, 1);
    for (const char* picture : {"graphics/backgrounds/hall.png", "graphics/backgrounds/garden.png",
                                "graphics/sprites/key.png", "graphics/sprites/lamp.png", "graphics/sprites/door.png"}) {
        auto g = Read(std::string("<graphics source='") + picture + "'/>");
        g->Load();
        EXPECT_TRUE(g->GetTexture()) << picture;
        // No source rectangle is given, so a width above 0 shows that the size was taken from the
        // loaded picture.
        EXPECT_GT(g->GetWidth(), 0) << picture;
    }
}

}  // namespace
