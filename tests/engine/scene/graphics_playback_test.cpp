// The per-frame update: frame animation, events, fades, scrolling, the
// controller, and the saved state.
#include <gtest/gtest.h>

#include "core/save_archive.h"
#include "graphics_test_util.h"
#include "scene/transform_controller.h"
#include "script/event.h"

using namespace hoe_test;
using PG50::TRect;
using PG50::TVec2;

namespace {

// Writes a small animation whose timing is easy to follow: the current frame can be read off the
// source rectangle, because its left edge is twice the frame's number. The host is shared by the
// cases within a test, so they clear its recorded events before counting.
class GraphicsPlayback : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // The picture is 8 by 2, so it needs 16 pixels. The three default frames use its first six
        // columns.
        WritePng("f.png", 8, 2, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    }
    // Three frames at 10 fps (length 0.3 s), frame i at x = 2 i.
    void WriteAnimation(const std::string& attributes, const std::string& frames = std::string()) {
        // The default rate is added only when the caller gives none, since an XML element may not
        // carry the same attribute twice.
        const std::string fps = attributes.find("fps") == std::string::npos ? "fps='10' " : "";
        // With auto_play the animation runs as soon as it is loaded, without a call to Play.
        dir.Write("anim.xml", "<root><animation auto_play='true' " + fps + attributes +
                                  "><texture source='f.png'/>" +
                                  (frames.empty() ? "<frame x='0' w='2' h='2'/><frame x='2' w='2' h='2'/>"
                                                    "<frame x='4' w='2' h='2'/>"
                                                  : frames) +
                                  "</animation></root>");
    }
    std::unique_ptr<cGraphics> Animation(FakeObject* by = nullptr) {
        // Reads the file by its fixed name, so WriteAnimation has to come first.
        auto g = Read("<graphics type='animation' source='anim.xml'/>", by);
        g->Load();
        return g;
    }
};

TEST_F(GraphicsPlayback, AnimationEndsOnceOnItsLastFrameUnlessLooping) {
    struct Case {
        const char* attributes;
        int32_t endFrame;
        bool ends;
    } cases[] = {{"", 2, true}, {"reverse='true'", 0, true}, {"loop='true'", 0, false},
                 {"loop='true' reverse='true'", 2, false}};
    for (const Case& c : cases) {
        host.fired.clear();
        WriteAnimation(c.attributes);
        auto g = Animation(&owner);
        // The seven steps go 0.05 s past the length of 0.3 s. Without a loop the animation stays
        // on the last frame in its direction, 2 forwards or 0 in reverse. With a loop the extra
        // 0.05 s falls in the first frame of the new round, 0 forwards or 2 in reverse.
        for (int i = 0; i < 7; ++i) g->Update(0.05f, false);  // 0.35 s
        EXPECT_EQ(g->GetAnimation().currentFrame, c.endFrame) << c.attributes;
        EXPECT_EQ(g->GetSourceRect().left, 2 * c.endFrame) << c.attributes;
        EXPECT_EQ(g->GetAnimation().playing, !c.ends) << c.attributes;
        EXPECT_EQ(EventsOf(owner), c.ends ? std::vector<int32_t>{EventKind::OnAnimationEnd} : std::vector<int32_t>{})
            << c.attributes;
        if (!c.ends) {
            // The overshoot is carried into the next round, 0.35 - 0.3, instead of starting again
            // from 0.
            EXPECT_NEAR(g->GetAnimation().time, 0.05f, 1e-4f) << c.attributes;
        }
    }
    // Without an owner the end fires nothing.
    WriteAnimation("");
    host.fired.clear();
    auto lone = Animation();
    // One long step passes the whole animation at once and must still end it.
    lone->Update(1.0f, false);
    EXPECT_FALSE(lone->GetAnimation().playing);
    EXPECT_TRUE(host.fired.empty());
}

TEST_F(GraphicsPlayback, CrossFadeFractionAndPlayControl) {
    WriteAnimation("loop='true'");
    auto g = Animation();
    // At 10 frames a second 0.125 s is 1.25 frames: frame 1 is current, and a quarter of the way
    // to frame 2 is done.
    g->Update(0.125f, false);
    // A reference, not a copy, so the checks below see the changes made through g.
    const stFrameAnimation& a = g->GetAnimation();
    EXPECT_EQ(a.currentFrame, 1);
    EXPECT_EQ(a.nextFrame, 2);
    EXPECT_NEAR(a.nextFraction, 0.25f, 1e-4f);
    g->Play(true);
    EXPECT_EQ(a.reverse, 1);
    // Playing in reverse starts from the last frame at time 0, wherever the animation stood
    // before.
    EXPECT_EQ(a.currentFrame, 2);
    EXPECT_EQ(a.time, 0.0f);
    // Again 1.25 frames, now counted down from frame 2: frame 1 is current and frame 0 comes next.
    g->Update(0.125f, false);
    EXPECT_EQ(a.currentFrame, 1);
    EXPECT_EQ(a.nextFrame, 0);
    g->Stop();
    EXPECT_FALSE(g->IsPlaying());
    g->Restart();
    EXPECT_TRUE(g->IsPlaying());
    // Restart keeps the direction chosen by the earlier Play.
    EXPECT_EQ(a.reverse, 1);
}

TEST_F(GraphicsPlayback, UnplayableAnimationsDrawNothing) {
    struct Case {
        const char* attributes;
        const char* frames;
        // An animation with no usable rate or no frames has no length, so it ends on the first
        // update unless it loops. The rows with a bad texture_id do have a frame of 0.1 s, so
        // after 0.05 s they have not ended, though they draw nothing.
        bool ends;
    } cases[] = {
        {"fps='0'", "", true},
        {"fps='-5' loop='true'", "", false},
        {"", "<texture/>", true},  // no frames
        {"loop='true'", "<texture/>", false},
        {"", "<frame w='2' h='2' texture_id='5'/>", false},   // texture_id past the list
        {"", "<frame w='2' h='2' texture_id='-1'/>", false},  // and before it
    };
    for (const Case& c : cases) {
        host.fired.clear();
        dev->Clear();
        WriteAnimation(c.attributes, c.frames);
        auto g = Animation(&owner);
        // Drawn before and after the first update, since neither state may reach for a missing
        // frame or texture.
        g->Draw(1.0f);
        g->Update(0.05f, false);
        g->Draw(1.0f);
        EXPECT_TRUE(dev->draws.empty()) << c.attributes << c.frames;
        EXPECT_EQ(EventsOf(owner).size(), c.ends ? 1u : 0u) << c.attributes << c.frames;
    }
}

TEST_F(GraphicsPlayback, OpacityZeroStopsAnimationAndScrollingUnlessPickTested) {
    WriteAnimation("loop='true'");
    struct Case {
        const char* attributes;
        bool testPointer;
        // A hidden graphic stands still whether tested or not. A pick mask moves on only while the
        // pointer is tested against it, and being disabled takes that away too.
        bool advances;
    } cases[] = {{"visible='false'", false, false},
                 {"visible='false'", true, false},
                 {"pick_mask='true'", false, false},
                 {"pick_mask='true'", true, true},
                 {"pick_mask='true' enabled='false'", true, false},
                 {"", false, true}};
    for (const Case& c : cases) {
        auto g = Read(std::string("<graphics type='animation' source='anim.xml' u_direction='3' ") + c.attributes +
                          "/>",
                      &owner);
        g->Load();
        g->Update(0.5f, c.testPointer);
        // The step of 0.5 s leaves 0.2 s in the 0.3 s loop, so a time above 0 is a reliable sign
        // that the animation advanced.
        EXPECT_EQ(g->GetAnimation().time > 0.0f, c.advances) << c.attributes << c.testPointer;
        // 3 x 0.5 = 1.5 turns: the whole turn is dropped.
        EXPECT_NEAR(g->GetUVOffset().x, c.advances ? 0.5f : 0.0f, 1e-5f) << c.attributes << c.testPointer;
    }
    auto back = Read("<graphics u_direction='-3'/>");
    back->Update(0.5f, false);
    // Whole turns are dropped towards zero, so -1.5 becomes -0.5 and keeps its sign instead of
    // wrapping to 0.5.
    EXPECT_NEAR(back->GetUVOffset().x, -0.5f, 1e-5f);
}

// A text that is a hidden pick mask renders its texture when its update
// tests the pointer, so that its glyphs can be hit.
TEST_F(GraphicsPlayback, AHiddenTextPickMaskRendersItsTextWhenPickTested) {
    auto g = Read("<graphics type='text' text='W' font='sans' width='40' height='30' pick_mask='true'/>", &owner);
    g->Load();
    // Both updates last no time at all, so the pointer test is the one difference between them.
    g->Update(0.0f, false);
    EXPECT_FALSE(g->GetTexture());
    g->Update(0.0f, true);
    EXPECT_TRUE(g->GetTexture());
}

TEST_F(GraphicsPlayback, FadesResumeFromThePresentOpacity) {
    cGraphics g;
    g.SetVisible(false, 2.0f);
    g.Update(0.5f, false);
    // A quarter of the 2 s fade has passed, which takes the opacity from 1 to 0.75.
    EXPECT_NEAR(g.GetOpacity(), 0.75f, 1e-5f);
    g.SetVisible(true, 2.0f);
    g.Update(0.25f, false);
    // The way back starts at 0.75, not 0, and gains 0.25 / 2 = 0.125.
    EXPECT_NEAR(g.GetOpacity(), 0.875f, 1e-5f);
    g.Update(0.5f, false);
    // The step would reach 1.125, so the opacity is capped at 1.
    EXPECT_EQ(g.GetOpacity(), 1.0f);
    g.SetVisible(true, 2.0f);  // unchanged: nothing happens
    EXPECT_EQ(g.GetFadeLength(), 2.0f);
    // No time, or a negative one, jumps.
    g.SetVisible(false, -1.0f);
    EXPECT_EQ(g.GetOpacity(), 0.0f);
    g.SetVisible(true, 0.0f);
    EXPECT_EQ(g.GetOpacity(), 1.0f);
}

TEST_F(GraphicsPlayback, ControllerEndFiresOnceAndLetsTheHandlerChainTheNext) {
    auto g = Read("<graphics/>", &owner);
    cTransformation::AnimateProperty(g.get(), kPropertyPosition, 0.2f, false, false, false, 10.0f, 0.0f);
    int chained = 0;
    host.onFire = [&](cObject*, int32_t event) {
        // The counter lets the handler chain just once; without it the second end would start a
        // third animation.
        if (event == EventKind::OnTransformEnd && chained++ == 0) {
            cTransformation::AnimateProperty(g.get(), kPropertyPosition, 0.2f, false, false, false, 0.0f, 0.0f);
        }
    };
    g->Update(0.1f, false);
    // Half of the 0.2 s has passed, so the position is halfway to 10.
    EXPECT_EQ(g->GetPosition(), TVec2(5, 0));
    g->Update(0.15f, false);
    EXPECT_EQ(EventsOf(owner), std::vector<int32_t>{EventKind::OnTransformEnd});
    // The ended controller has to be let go before the event fires, or at least not cleared
    // afterwards, or the one set by the handler would be lost.
    ASSERT_NE(g->GetController(), nullptr);  // the chained animation runs
    g->Update(0.25f, false);
    EXPECT_EQ(g->GetPosition(), TVec2(0, 0));
    EXPECT_EQ(g->GetController(), nullptr);
    EXPECT_EQ(EventsOf(owner).size(), 2u);
    // The handler refers to locals of this test, so it must not stay in the host after they are
    // gone.
    host.onFire = nullptr;
}

TEST_F(GraphicsPlayback, HandlerReleasingTheGraphicMidUpdateIsSafe) {
    WriteAnimation("");
    // Taken out of the unique_ptr because the handler's Release gives up this hold; a unique_ptr
    // would delete the graphic a second time.
    auto* g = Read("<graphics type='animation' source='anim.xml'/>", &owner).release();
    g->Load();
    host.onFire = [&](cObject*, int32_t) { g->Release(); };
    // Update has to keep the graphic alive by a hold of its own until it returns. After this line
    // g must not be used.
    g->Update(1.0f, false);  // the end event drops the last outside hold
    host.onFire = nullptr;
    EXPECT_EQ(host.fired.size(), 1u);
}

// The names of the members of a saved graphic record.
std::vector<std::string> SavedKeys(cGraphics& g) {
    cSaveArchive record;
    g.SaveState(record, "");
    const uint8_t* data = nullptr;
    size_t size = 0;
    // The record goes through its serialized form and back, so the names are those a loaded save
    // would show, in the order the tests compare.
    EXPECT_TRUE(record.Serialize("g", data, size));
    cSaveArchive read;
    EXPECT_TRUE(read.Deserialize(data, size, "g"));
    std::vector<std::string> keys;
    for (int i = 0; i < read.GetMemberCount(); ++i) keys.push_back(read.GetStringAt(i));
    return keys;
}

TEST_F(GraphicsPlayback, SavedStateKeys) {
    cGraphics plain;
    EXPECT_EQ(SavedKeys(plain),
              (std::vector<std::string>{"transformation", "visible", "enabled", "unloaded", "fade_max_time",
                                        "fade_curr_time", "u_direction", "v_direction", "color"}));
    // A scroll offset is saved only when it is not 0, so u_offset appears and v_offset stays out.
    plain.SetUVOffset({0.25f, 0.0f});
    const auto scrolled = SavedKeys(plain);
    EXPECT_NE(std::find(scrolled.begin(), scrolled.end(), "u_offset"), scrolled.end());
    EXPECT_EQ(std::find(scrolled.begin(), scrolled.end(), "v_offset"), scrolled.end());

    WriteAnimation("");
    auto anim = Read("<graphics type='animation' source='anim.xml'/>");
    const auto animKeys = SavedKeys(*anim);
    // The animation's own keys come after the common ones, so it is enough to compare the last
    // three.
    EXPECT_EQ(std::vector<std::string>(animKeys.end() - 3, animKeys.end()),
              (std::vector<std::string>{"time", "play", "type"}));

    cSaveArchive unloadedRecord;
    unloadedRecord.PutBool("unloaded", true);
    plain.LoadState(*Reread(unloadedRecord), "");
    // Once unloaded, a graphic saves nothing but that fact.
    EXPECT_EQ(SavedKeys(plain), std::vector<std::string>{"unloaded"});
}

TEST_F(GraphicsPlayback, SavedStateRoundTrip) {
    WriteAnimation("loop='true'");
    auto g = Read("<graphics type='animation' source='anim.xml' u_direction='0.5'><color r='255' g='0' b='0'/></graphics>");
    g->Load();
    g->Update(0.1f, false);
    // Play sets the animation's time back to 0 but leaves the scroll offset alone, so the two
    // cover different spans in the checks below.
    g->Play(true);
    g->Update(0.05f, false);
    g->SetVisible(false, 4.0f);
    g->Update(1.0f, false);

    cSaveArchive record;
    g->SaveState(record, "");
    // The copy's source gives no colour, scroll direction or loop time, so those values must come
    // from the record.
    auto copy = Read("<graphics type='animation' source='anim.xml'/>");
    copy->LoadState(*Reread(record), "");
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_EQ(copy->GetFadeLength(), 4.0f);
    EXPECT_EQ(copy->GetFadeTime(), 1.0f);
    EXPECT_EQ(copy->GetUVDirection().x, 0.5f);
    // Scrolling ran through the whole 0.1 + 0.05 + 1.0 s, and 1.15 x 0.5 = 0.575.
    EXPECT_NEAR(copy->GetUVOffset().x, 0.575f, 1e-5f);
    EXPECT_NEAR(copy->GetColor().r, 1.0f, 1e-6f);
    EXPECT_EQ(copy->GetColor().g, 0.0f);
    // The fade is a quarter done at this point, yet the colour's alpha is still 1: the fade is
    // saved apart from the colour.
    EXPECT_NEAR(copy->GetColor().a, 1.0f, 1e-6f);
    EXPECT_NEAR(copy->GetAnimation().time, 0.15f, 1e-4f);  // 1.05 s into a 0.3 s loop
    EXPECT_TRUE(copy->GetAnimation().playing);
    EXPECT_EQ(copy->GetAnimation().reverse, 1);

    // A record without "color" keeps the colour.
    cSaveArchive empty;
    empty.PutBool("visible", true);
    copy->SetColor({0.5f, 0.5f, 0.5f, 0.5f});
    copy->LoadState(*Reread(empty), "");
    EXPECT_EQ(copy->GetColor(), PG50::TColor(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(copy->IsVisible());
}

TEST_F(GraphicsPlayback, CopyCentreAndColourHelpers) {
    WritePng("p.png", 10, 6, std::vector<uint32_t>(60, 0xFFFFFFFFu));
    auto src = Read("<graphics name='n' source='p.png' visible='false'><texture_mode width='40' height='20'/></graphics>");
    src->Load();
    src->SetIndex(3);
    src->SetPosition({5, 6});
    cGraphics copy;
    copy.CopyFrom(*src);
    EXPECT_EQ(copy.GetName(), "n");
    EXPECT_EQ(copy.GetTexture(), src->GetTexture());
    EXPECT_TRUE(copy.IsLoaded());
    EXPECT_FALSE(copy.IsVisible());
    EXPECT_EQ(copy.GetPosition(), TVec2(5, 6));
    // The index belongs to the graphic's place in a list, so a copy starts without one.
    EXPECT_EQ(copy.GetIndex(), -1);
    EXPECT_TRUE(copy.IsTiled());

    cGraphics particles;
    particles.SetType(kGraphicsParticles);
    std::vector<cGraphics*> list{src.get(), &particles, &copy};
    CenterAllGraphicPivots(list);
    // The middle of 40 by 20, not of the 10 by 6 picture.
    EXPECT_EQ(src->GetPivot(), TVec2(20, 10));  // tiled: the texture_mode rectangle
    // A particle graphic is moved by its position instead of its pivot, and its matrix has to be
    // marked invalid so that the move takes effect.
    EXPECT_EQ(particles.GetPosition(), TVec2(20, 10));
    EXPECT_FALSE(particles.IsMatrixValid());

    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    CopyColor4(colour, &copy);
    EXPECT_EQ(copy.GetColor(), PG50::TColor(0.1f, 0.2f, 0.3f, 0.4f));
    // A null target must be ignored; the check is simply that the call returns.
    CopyColor4(colour, nullptr);
}

}  // namespace
