// Mutated rig and animator files must load what they can, then play, draw,
// rewind and go away without a crash, a hang or a sanitizer report.
// Deterministic: a fixed seed and a fixed number of rounds.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "engine/scene/object_test_util.h"
#include "scene/animator.h"
#include "scene/controller_library.h"
#include "scene/part_animation.h"
#include "support/fuzz_util.h"

namespace {

using hoe_test::ObjectTest;

// The unmutated rig is already awkward: the id b appears twice, and the second b names c as parent
// while c hangs from a and a from b. Some keys lack a coordinate or start after 0, and the tracks
// end at different times.
const char* kRig = R"(<root><objects>
  <object id="a" Parent="b" BlendingMode="add"><Transform>
    <Position><key time="0" x="1" y="2"/><key time="2" x="5"/></Position>
    <Rotation><key time="1" x="90"/></Rotation></Transform></object>
  <object id="b"><Transform><Opacity><key time="0" x="100"/><key time="3" x="0"/></Opacity>
    <AnchorPoint><key time="0" x="4" y="4"/></AnchorPoint></Transform></object>
  <object id="c" Parent="a"><Transform><Scale><key time="0.5" x="100" y="50"/></Scale></Transform></object>
  <object id="b" Parent="c"/>
</objects></root>)";

// The start and end controllers are named by id and defined in the objects list below, so a
// mutation on either side can break the match. The third spline point has no y.
const char* kAnimator = R"(<root duration="1" spin="30" particles_mask_target="true" start_sound="none">
  <StartController id="in"/><EndController id="out"/>
  <PositionSpline><point x="0" y="0"/><point x="10" y="20"/><point x="30"/><point x="40" y="40"/></PositionSpline>
  <ScaleSpline><point x="1" y="1"/><point x="2" y="2"/></ScaleSpline>
  <objects>
    <object id="in"><Transform><Scale><key time="0" x="0"/><key time="0.5" x="100" y="100"/></Scale></Transform></object>
    <object id="out"><Transform><Opacity><key time="0" x="100"/><key time="0.5" x="0"/></Opacity></Transform></object>
  </objects>
</root>)";

// Whole objects add duplicate ids and parent cycles, cut-off attributes and brackets upset the
// parser, and the numbers bring non-finite, huge, zero and negative values into well-formed files.
const char* kTokens[] = {"<object id=\"a\" Parent=\"a\"/>",
                         "<object id=\"c\" Parent=\"b\"/>",
                         "Parent=\"",
                         "id=\"",
                         "<key time=\"",
                         "<point x=\"",
                         "duration=\"",
                         "\"nan\"",
                         "\"inf\"",
                         "\"-1e30\"",
                         "\"1e30\"",
                         "\"0\"",
                         "\"-1\"",
                         "<objects>",
                         "</objects>",
                         "<object>",
                         "</object>",
                         "\"",
                         "<",
                         ">",
                         "/>"};

// The text is taken by value, so each round starts from the unmutated seed. The generator is taken
// by reference, so each call continues the same random sequence.
std::string Mutate(std::string text, std::mt19937& rng) {
    return hoe_test::MutateText(std::move(text), rng, kTokens, 2, 0);
}

class RigAnimatorFuzz : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetControllerLibraryForTests();
    }
    void TearDown() override {
        ResetControllerLibraryForTests();
        ObjectTest::TearDown();
    }
};

TEST_F(RigAnimatorFuzz, MutatedFilesRunClean) {
    // Pictures exist for a and c but not for b, so an object without graphics of its own meets
    // both found and missing pictures.
    Picture("r/a.png", 4, 4);
    Picture("r/c.png", 2, 2);
    std::mt19937 rng(20261213);
    const float odd[] = {-1.0f, 0.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
    int parts = 0;
    for (int round = 0; round < 500; ++round) {
        // Each round its own file names: the controller library keeps what it read.
        const std::string rigFile = "r/rig" + std::to_string(round) + ".xml";
        const std::string animatorFile = "r/fly" + std::to_string(round) + ".xml";
        dir.Write(rigFile, Mutate(kRig, rng));
        dir.Write(animatorFile, Mutate(kAnimator, rng));

        // The bare object takes the path that makes graphics from pictures, the dressed one the
        // path that binds existing graphics by name.
        auto bare = Load("<object/>");
        bare->LoadResources();
        auto dressed = Load("<object><graphics name='a'/><graphics name='b'/><graphics name='c'/></object>");
        for (cObject* object : {bare.get(), dressed.get()}) {
            object->PlayHierarchyAnimation(rigFile, round % 2 == 0, false, 1.0f);
            if (cPartAnimation* rig = object->GetPartAnimation()) parts += int(rig->GetPartCount());
            for (int frame = 0; frame < 4; ++frame) {
                object->Update(0.7f);
                object->Draw();
            }
            object->GetPartAnimation()->SetTime(odd[round % 4]);
            object->Update(0.3f);
            // The same file again, now looping, restarted and at speed -2, so the 0.3 s update
            // asks for a step of -0.6 s.
            object->PlayHierarchyAnimation(rigFile, true, true, -2.0f);
            object->Update(0.3f);
        }

        cAnimator animator;
        animator.Load(animatorFile);
        animator.SetEndObject(dressed.get(), PG50::TVec2(1, 1));
        if (round % 2) {
            // After release() the unique_ptr no longer deletes the object. In even rounds bare
            // keeps it until the end of the round, and the target is a graphic of the dressed
            // object instead.
            animator.SetTargetObject(bare.release(), round % 4 == 1);
        } else {
            animator.SetTargetGraphics(dressed->GetGraphicsAt(0));
        }
        for (int frame = 0; frame < 6; ++frame) {
            // Points are added while the animator runs, with y going through -1, 0, 1e30 and NaN.
            // Frame 2 also takes its time step from the odd values.
            animator.AddPositionPoint(PG50::TVec2(float(frame), odd[frame % 4]));
            animator.Update(frame == 2 ? odd[round % 4] : 0.3f);
            animator.Draw(frame % 2 == 0);
        }
        dressed.reset();  // the end object goes first
        // By now the end object is gone, so resetting and updating must cope without it.
        animator.Reset();
        animator.Update(0.5f);
        // Recorded draws would otherwise pile up over 500 rounds.
        dev->Clear();
    }
    // Each round counts the rig once per object, so fully readable seeds would give 500 * 2 * 4 =
    // 4000 parts; 200 is a low floor.
    EXPECT_GT(parts, 200);  // enough mutated rigs stay readable to reach past the parser
}

}  // namespace
