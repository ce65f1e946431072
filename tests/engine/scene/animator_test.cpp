/*
 * Drives cAnimator with exact time steps and compares where it stands, how it is scaled and which
 * state it is in. An Update moves it from the start controller over the Bezier path to the end
 * controller and then to finished, passing over parts that are absent. Flights are read from small
 * XML files that the tests write; the controller library keeps what was read, so the fixture
 * resets it around each test. A target graphics is shared by reference count, while a target
 * object is taken out of its tree and deleted with the animator.
 */
#include "scene/animator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/media/sound_fixture.h"
#include "engine/scene/object_test_util.h"
#include "scene/controller_library.h"
#include "scene/transform_controller.h"

namespace hoe_test {
namespace {

using PG50::TVec2;
using PG50::TVec3;

// One second of path between two start-controller halves: the start scales
// up over 0.5 s (its position keys must be dropped), the end scales down.
const char* kFlight = R"(<root duration="1">
  <StartController id="in"/>
  <EndController id="out"/>
  <PositionSpline><point x="0" y="0"/><point x="100"/></PositionSpline>
  <ScaleSpline><point x="1" y="1"/><point x="2" y="2"/></ScaleSpline>
  <objects>
    <object id="in"><Transform>
      <Scale><key time="0" x="0" y="0"/><key time="0.5" x="100" y="100"/></Scale>
      <Position><key time="0" x="999" y="999"/></Position>
    </Transform></object>
    <object id="out"><Transform><Scale><key time="0" x="100" y="100"/><key time="0.5" x="50" y="50"/></Scale></Transform></object>
  </objects>
</root>)";

// Compares with a small tolerance, because curve values are sums of float products.
void ExpectNear(const TVec2& actual, const TVec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

class AnimatorTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // The library outlives a single test; without the reset a file of the same name could be
        // served from an earlier one.
        ResetControllerLibraryForTests();
        dir.Write("fx/flight.xml", kFlight);
    }
    void TearDown() override {
        // The library is emptied while the base fixture is still up, hence before its TearDown.
        ResetControllerLibraryForTests();
        ObjectTest::TearDown();
    }
};

TEST(Bezier, UsesUpToFourPoints) {
    const TVec2 a(0, 0), b(10, 20), c(30, 0), d(40, 40);
    // s is 1 - t, the weight of the earlier points in the Bernstein terms below.
    const float t = 0.25f, s = 0.75f;
    // The expected sums leave out point a because it is (0, 0). With four points the weights of b,
    // c and d are 0.421875, 0.140625 and 0.015625, which gives (9.0625, 9.0625). No points give
    // the origin, and a fifth point changes nothing.
    struct Case {
        std::vector<TVec2> points;
        TVec2 expected;
    } cases[] = {
        {{}, TVec2(0, 0)},
        {{b}, b},
        {{a, b}, TVec2(2.5f, 5.0f)},
        {{a, b, c}, b * (2 * t * s) + c * (t * t)},
        {{a, b, c, d}, b * (3 * t * s * s) + c * (3 * t * t * s) + d * (t * t * t)},
        {{a, b, c, d, TVec2(1000, 1000)}, b * (3 * t * s * s) + c * (3 * t * t * s) + d * (t * t * t)},
    };
    for (const Case& k : cases) ExpectNear(EvaluateBezier(k.points, t), k.expected, "bezier");
    ExpectNear(EvaluateBezier({a, b}, 0.5f), TVec2(5, 10), "midpoint");
    // At t = 1 only the last point has any weight.
    ExpectNear(EvaluateBezier({a, b, c, d}, 1.0f), d, "end");
}

TEST_F(AnimatorTest, PathPointsPlaceTheAnimatorAlongTheCurve) {
    cAnimator animator;
    animator.Load("fx/missing.xml");  // leaves it empty
    EXPECT_EQ(animator.GetDuration(), 0.0f);
    dir.Write("fx/slide.xml", "<root duration='2'/>");
    animator.Load("fx/slide.xml");
    const std::vector<TVec2> points = {TVec2(0, 0), TVec2(0, 100), TVec2(100, 100), TVec2(100, 0), TVec2(7, 7)};
    for (const TVec2& p : points) animator.AddPositionPoint(p);
    EXPECT_EQ(animator.GetPositionPath().size(), 4u);  // a fifth point is ignored
    // The first point places the animator at once, before any Update; the first scale point below
    // does the same for the scale.
    EXPECT_EQ(animator.GetPosition(), TVec2(0, 0));
    animator.AddScalePoint(TVec2(2, 2));
    EXPECT_EQ(animator.GetScale(), TVec2(2, 2));
    animator.AddScalePoint(TVec2(4, 2));

    // 0.5 s of a duration of 2 is t = 0.25, so the x scale is 2 + (4 - 2) x 0.25 = 2.5.
    animator.Update(0.5f);
    EXPECT_EQ(animator.GetState(), cAnimator::kStatePath);
    ExpectNear(animator.GetPosition(), EvaluateBezier(animator.GetPositionPath(), 0.25f), "cubic at 0.25");
    ExpectNear(animator.GetScale(), TVec2(2.5f, 2.0f), "scale at 0.25");
    EXPECT_EQ(animator.GetRotation(), 0.0f);  // no spin
    // The total is now exactly 2 s: reaching the duration already ends the path, with the position
    // on its last point. There is no end controller, so the next Update finishes.
    animator.Update(1.5f);
    EXPECT_EQ(animator.GetState(), cAnimator::kStateEnd);
    ExpectNear(animator.GetPosition(), TVec2(100, 0), "end");
    animator.Update(0.1f);
    EXPECT_EQ(animator.GetState(), cAnimator::kStateFinished);

    // Two points at half time: their midpoint, shifted by the target's centre.
    Picture("p.png", 40, 20);
    cXmlDocument doc(cXmlDocument::FromMemory{}, "<graphics source='p.png'/>");
    // A new graphics starts with one reference, held by this test. The animator adds its own, and
    // the Release at the end gives back only the test's.
    cGraphics* graphics = new cGraphics();
    graphics->LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
    // Reset empties the paths but keeps the duration of 2 s, so the 1 s step below is half way.
    animator.Reset();
    animator.SetTargetGraphics(graphics);
    EXPECT_EQ(graphics->GetRefCount(), 2);
    EXPECT_TRUE(graphics->IsLoaded());
    // Half of the 40 x 20 picture. It serves both as the offset added to the path and as the pivot
    // for drawing.
    EXPECT_EQ(animator.GetCentre(), TVec2(20, 10));
    EXPECT_EQ(animator.GetPivot(), TVec2(20, 10));
    animator.AddPositionPoint(TVec2(0, 0));
    animator.AddPositionPoint(TVec2(100, 50));
    animator.Update(1.0f);
    ExpectNear(animator.GetPosition(), TVec2(70, 35), "midpoint + centre");
    // Only the offset is cleared. The time is now 1.5 of 2 s, so the plain curve value at 0.75
    // comes out.
    animator.SetBaseOffset(TVec2(0, 0));
    animator.Update(0.5f);
    ExpectNear(animator.GetPosition(), TVec2(75, 37.5f), "three quarters, no offset");
    graphics->Release();
}

TEST_F(AnimatorTest, ControllersFrameThePathAndSpinTurnsIt) {
    cAnimator animator;
    animator.Load("fx/flight.xml");
    EXPECT_EQ(animator.GetDuration(), 1.0f);
    EXPECT_EQ(animator.GetStartControllerDuration(), 0.5f);
    EXPECT_EQ(animator.GetEndControllerDuration(), 0.5f);
    // The controllers act on the animator itself, not on the thing it carries.
    EXPECT_EQ(animator.GetStartController()->GetTarget(), &animator);
    EXPECT_EQ(animator.GetScale(), TVec2(1, 1));

    // Scale keys are percentages that multiply the path's scale: at 0.25 s the start stands at 50
    // %, so 1 becomes 0.5. The second step crosses the start's end at 0.5 s, and its whole 0.5 s
    // counts on the path, giving x = 50. In the end part 2 x 75 % is 1.5. Once finished, 0.5 is
    // expected, the end's last key on its own, not 2 x 50 %.
    struct Step {
        float dt;
        int32_t state;
        TVec2 position;
        TVec2 scale;
    } steps[] = {
        {0.25f, cAnimator::kStateStart, TVec2(0, 0), TVec2(0.5f, 0.5f)},   // held on the first point
        {0.5f, cAnimator::kStatePath, TVec2(50, 0), TVec2(1.5f, 1.5f)},    // the start ended: path at once
        {0.5f, cAnimator::kStateEnd, TVec2(100, 0), TVec2(2, 2)},
        {0.25f, cAnimator::kStateEnd, TVec2(100, 0), TVec2(1.5f, 1.5f)},   // last scale x the end's 75 %
        {0.5f, cAnimator::kStateFinished, TVec2(100, 0), TVec2(0.5f, 0.5f)},
    };
    for (const Step& s : steps) {
        animator.Update(s.dt);
        EXPECT_EQ(animator.GetState(), s.state) << s.dt;
        ExpectNear(animator.GetPosition(), s.position, "position");
        ExpectNear(animator.GetScale(), s.scale, "scale");
        EXPECT_EQ(animator.GetRotation(), 0.0f);
    }

    // Rewound: no points, defaults, controllers from the start.
    animator.SetOpacity(0.2f);
    animator.Reset();
    EXPECT_EQ(animator.GetState(), cAnimator::kStateStart);
    EXPECT_EQ(animator.GetTime(), 0.0f);
    EXPECT_TRUE(animator.GetPositionPath().empty());
    EXPECT_TRUE(animator.GetScalePath().empty());
    EXPECT_EQ(animator.GetOpacity(), 1.0f);
    EXPECT_EQ(animator.GetScale(), TVec2(1, 1));
    EXPECT_EQ(animator.GetStartController()->GetTime(), 0.0f);
    // A quarter second is again inside the start half, which shows that the controller really
    // replays after the rewind.
    animator.Update(0.25f);
    EXPECT_EQ(animator.GetState(), cAnimator::kStateStart);

    // Spin turns only along the path.
    dir.Write("fx/spin.xml", "<root duration='1' spin='90'/>");
    cAnimator spinning;
    spinning.Load("fx/spin.xml");
    // Without a start controller or points the path time runs at once: 90 degrees a second x 0.5 s
    // is 45.
    spinning.Update(0.5f);
    EXPECT_FLOAT_EQ(spinning.GetRotation(), 45.0f);
    // The step that crosses the end of the path counts in full, 45 + 90 = 135. The one after it
    // adds no turn.
    spinning.Update(1.0f);
    spinning.Update(1.0f);
    EXPECT_FLOAT_EQ(spinning.GetRotation(), 135.0f);
    EXPECT_TRUE(spinning.IsFinished());
}

// An animator file is read once, into the controller library with its
// controllers: the next flight of the file reads no file (removing it in
// between changes nothing).
TEST_F(AnimatorTest, AnAnimatorFileIsReadOnceForEveryFlightOfIt) {
    cAnimator first;
    first.Load("fx/flight.xml");
    ASSERT_EQ(first.GetDuration(), 1.0f);
    // The removal must succeed, or the second Load could read the file again and the test would
    // prove nothing.
    ASSERT_EQ(std::remove((dir.Path() + "/fx/flight.xml").c_str()), 0);
    cAnimator second;
    second.Load("fx/flight.xml");
    EXPECT_EQ(second.GetDuration(), 1.0f);
    // The path points come from the kept description too, not only the controllers.
    EXPECT_EQ(second.GetPositionPath().size(), 2u);
    EXPECT_NE(second.GetStartController(), nullptr);
    EXPECT_NE(second.GetEndController(), nullptr);
}

TEST_F(AnimatorTest, DurationZeroSkipsThePathInTheSameUpdate) {
    dir.Write("fx/zero.xml",
              "<root><EndController id='out'/><objects><object id='out'><Transform><Scale>"
              "<key time='0' x='100' y='100'/><key time='1' x='0' y='0'/></Scale></Transform></object></objects></root>");
    // Nothing is loaded, so the duration is 0 and no controller exists: one Update runs through
    // all states.
    cAnimator plain;
    plain.AddPositionPoint(TVec2(5, 5));
    plain.Update(0.25f);
    EXPECT_EQ(plain.GetState(), cAnimator::kStateFinished);

    cAnimator ending;
    ending.Load("fx/zero.xml");
    // The path takes none of the 0.25 s, so the end controller gets all of it: from 100 % to 0 %
    // in 1 s leaves 75 %.
    ending.Update(0.25f);
    EXPECT_EQ(ending.GetState(), cAnimator::kStateEnd);
    EXPECT_FLOAT_EQ(ending.GetEndController()->GetTime(), 0.25f);
    EXPECT_FLOAT_EQ(ending.GetScale().x, 0.75f);
}

TEST_F(AnimatorTest, TargetObjectsAreTakenOverAndCentred) {
    Picture("p.png", 30, 10);
    // The centre is chosen in this order: a pivot of the object wins even when bounds are asked
    // for; then, with useBounds, half the 100 x 60 area; otherwise half the 30 x 10 picture.
    struct Case {
        const char* name;
        bool useBounds;
        TVec2 centre;
    } cases[] = {
        {"pivoted", true, TVec2(3, 4)},
        {"pivoted", false, TVec2(3, 4)},
        {"bounded", true, TVec2(50, 30)},
        {"plain", false, TVec2(15, 5)},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case, because the animator takes its target out of the tree and
        // later deletes it. One object starts modal and another hidden, so the checks on those
        // flags below see a real change.
        auto fresh = Load(
            "<object name='room'>"
            "<object name='pivoted' modal='true'><transform><pivot x='3' y='4'/></transform><graphics source='p.png'/>"
            "<area x='0' y='0' w='100' h='60'/></object>"
            "<object name='bounded' visible='false'><graphics source='p.png'/><area x='0' y='0' w='100' h='60'/></object>"
            "<object name='plain'><graphics source='p.png'/><area x='0' y='0' w='100' h='60'/></object>"
            "</object>");
        fresh->LoadResources();
        cObject* object = fresh->FindChild(c.name, false);
        auto animator = std::make_unique<cAnimator>();
        animator->SetTargetObject(object, c.useBounds);
        EXPECT_EQ(animator->GetCentre(), c.centre) << c.name;
        EXPECT_EQ(animator->GetBaseOffset(), c.centre) << c.name;
        EXPECT_EQ(animator->GetPivot(), c.centre) << c.name;
        // Ownership has passed: the object has no parent and the room no longer finds it, so the
        // two cannot both delete it.
        EXPECT_EQ(object->GetParent(), nullptr) << c.name;
        EXPECT_EQ(fresh->FindChild(c.name, false), nullptr) << c.name;
        EXPECT_FALSE(object->IsEnabled()) << c.name;
        EXPECT_FALSE(object->IsModal()) << c.name;
        EXPECT_TRUE(object->IsVisible()) << c.name;
        EXPECT_EQ(object->GetOpacity(), 1.0f) << c.name;

        // Drawn where the animator stands, with its opacity.
        animator->AddPositionPoint(TVec2(100, 100));
        animator->SetOpacity(0.5f);
        animator->Update(0.0f);
        dev->Clear();
        animator->Draw(false);
        ASSERT_FALSE(dev->draws.empty()) << c.name;
        EXPECT_EQ(dev->draws[0].vertices[0].pos, TVec3(100, 100, 0)) << c.name;
        // Alpha is the top byte of argb; the tolerance allows for 127.5 becoming a whole number.
        EXPECT_NEAR(float(dev->draws[0].vertices[0].color.argb >> 24) / 255.0f, 0.5f, 0.01f) << c.name;
        animator.reset();  // deletes the object it took
    }
}

TEST_F(AnimatorTest, TargetGraphicsDrawWithTheAnimatorsMatrix) {
    Picture("p.png", 8, 4);
    auto owner = Load("<object><graphics name='g' source='p.png'/></object>");
    owner->LoadResources();
    cGraphics* graphics = owner->FindGraphics("g");
    cAnimator animator;
    animator.SetTargetGraphics(graphics);
    animator.AddPositionPoint(TVec2(20, 30));
    animator.SetOpacity(0.25f);
    dev->Clear();
    // No Update has run: the first path point and the opacity are enough to draw.
    animator.Draw(true);
    ASSERT_EQ(dev->draws.size(), 1u);
    EXPECT_EQ(dev->draws[0].vertices[0].pos, TVec3(20, 30, 0));
    EXPECT_NEAR(float(dev->draws[0].vertices[0].color.argb >> 24) / 255.0f, 0.25f, 0.01f);

    // The owner going away leaves the animator its own reference.
    owner.reset();
    // The one reference left is the animator's.
    EXPECT_EQ(graphics->GetRefCount(), 1);
    animator.Update(0.1f);
    // Gives up that last reference, so graphics must not be used after this line.
    animator.SetTargetGraphics(nullptr);
    EXPECT_EQ(animator.GetTargetGraphics(), nullptr);
}

TEST_F(AnimatorTest, ATextMaskGetsItsTextTexture) {
    dir.Write("fx/masked.xml", "<root particles_mask_target='true'/>");
    cXmlDocument doc(cXmlDocument::FromMemory{}, "<graphics type='text' text='x' width='16' height='8'/>");
    // The unmasked round shows that setting a target does not create the text's texture by itself.
    for (bool masked : {false, true}) {
        cGraphics* text = new cGraphics();
        text->LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
        cAnimator animator;
        // The file is loaded before the target is set, because the texture is expected right after
        // SetTargetGraphics, without an Update.
        if (masked) animator.Load("fx/masked.xml");
        animator.SetTargetGraphics(text);
        EXPECT_EQ(bool(text->GetTexture()), masked);
        text->Release();
    }
}

TEST_F(AnimatorTest, TheEndObjectIsFollowedUntilItIsDestroyed) {
    auto room = Load("<object><transform><position x='10' y='10'/></transform>"
                     "<object name='slot'><transform><position x='500' y='40'/></transform></object></object>");
    cObject* slot = room->FindChild("slot", false);
    cAnimator animator;
    // Ten seconds keep the animator on its path through the three 1 s steps below.
    dir.Write("fx/slow.xml", "<root duration='10'/>");
    animator.Load("fx/slow.xml");
    animator.AddPositionPoint(TVec2(0, 0));
    // This second point is the one the end object overwrites on each Update.
    animator.AddPositionPoint(TVec2(0, 0));
    animator.SetEndObject(slot, TVec2(4, 2));
    animator.Update(1.0f);
    // World position plus the given offset: 10 + 500 + 4 and 10 + 40 + 2.
    EXPECT_EQ(animator.GetPositionPath().back(), TVec2(514, 52));
    slot->SetPosition(TVec2(600, 40));
    animator.Update(1.0f);
    EXPECT_EQ(animator.GetPositionPath().back(), TVec2(614, 52));

    // A location reload destroys the destination in mid-flight.
    delete slot;
    EXPECT_EQ(animator.GetEndObject(), nullptr);
    animator.Update(1.0f);
    EXPECT_EQ(animator.GetPositionPath().back(), TVec2(614, 52));
}

// Sound tests need the sound fixture instead of the object one; a class of their own gives them a
// separate suite name.
class AnimatorSoundTest : public SoundTest {};

TEST_F(AnimatorSoundTest, TheStartSoundPlaysWithoutOwnerAndIsLetGoAtTheEnd) {
    WriteAsset("sfx/whoosh.wav", ConstantWav(4410, 1000));
    LoadTable("<sound id='whoosh' source='sfx/whoosh.wav' group='sound'/>");
    // The file is written below assets but loaded as fx/loud.xml, relative to that folder.
    m_dir->Write("assets/fx/loud.xml", "<root duration='1' start_sound='whoosh'/>");
    auto animator = std::make_unique<cAnimator>();
    animator->Load("fx/loud.xml");
    cPlayingSound* record = animator->GetStartSound();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetOwner(), nullptr);
    EXPECT_EQ(record->GetHolders(), 2);
    // Loading only queues the sound; the next Frame moves it from pending to playing.
    EXPECT_TRUE(InPending(record));
    Frame(0.01f);
    EXPECT_TRUE(InPlaying(record));
    // Only sound frames run here and the animator is not updated, so the sound ends in its own
    // time.
    FramesUntil([&] { return record->IsFinished(); }, 0.05f);
    animator->Reset();  // starts it again
    EXPECT_FALSE(record->IsFinished());
    // With its holder gone the record may be freed, so from here on the pointer is only handed to
    // InPlaying and not dereferenced in this test.
    animator.reset();
    Frame(0.01f);
    Frame(0.01f);
    EXPECT_FALSE(InPlaying(record));
}

}  // namespace
}  // namespace hoe_test
