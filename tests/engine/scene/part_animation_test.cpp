/*
 * Loads rigs of keyed parts from XML and checks how the parts compose, advance and drive the
 * graphics of an object. Tests that need just the rig build a cPartAnimation directly; those about
 * binding, end events or replacement go through PlayHierarchyAnimation and let the object's Update
 * move the rig. Results are read back as world matrices, opacities, reference counts and recorded
 * events. The controller library keeps what it has read, so the fixture empties it around each
 * test.
 */
#include "scene/part_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/object_test_util.h"
#include "scene/controller_library.h"
#include "scene/transform_controller.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// A body moving right over 2 s, an arm hanging from it that fades, a tip on
// the arm listed before it, and a hat whose parent does not exist.
const char* kRig = R"(<root><objects>
  <object id="tip" Parent="arm"><Transform><Position><key time="0" x="1" y="1"/></Position></Transform></object>
  <object id="body"><Transform><Position><key time="0" x="10" y="0"/><key time="2" x="30" y="0"/></Position></Transform></object>
  <object id="arm" Parent="body" BlendingMode="add"><Transform>
    <Position><key time="0" x="0" y="5"/></Position>
    <Opacity><key time="0" x="100"/><key time="1" x="50"/></Opacity>
  </Transform></object>
  <object id="hat" Parent="nobody"/>
</objects></root>)";

// Points are row vectors here, so the third row of the matrix holds the offset, not the third
// column.
PG50::TVec2 Translation(const PG50::TMat3& m) {
    return {m.m[2][0], m.m[2][1]};
}

class PartAnimationTest : public ObjectTest {
protected:
    // The base set-up comes first because the rig is written into its work directory. The reset
    // makes sure a file of the same name read earlier does not answer for the one written here.
    void SetUp() override {
        ObjectTest::SetUp();
        ResetControllerLibraryForTests();
        dir.Write("rigs/man.xml", kRig);
    }
    void TearDown() override {
        ResetControllerLibraryForTests();
        ObjectTest::TearDown();
    }

    // An object playing the rig (not looping, speed 1).
    std::unique_ptr<cObject> Rigged(const std::string& xml, const std::string& rig = "rigs/man.xml",
                                    bool loop = false) {
        auto object = Load(xml);
        // The third argument is the restart flag. It makes no difference for a new object, whose
        // rig starts at 0, but decides the outcome when the same file is played twice.
        object->PlayHierarchyAnimation(rig, loop, false, 1.0f);
        return object;
    }
};

TEST_F(PartAnimationTest, RigsWithoutPartsNeverAdvance) {
    dir.Write("rigs/none.xml", "<root><objects/></root>");
    dir.Write("rigs/flat.xml", "<root><object id='a'/></root>");
    // Three ways to end up with no parts: an empty list, an object outside the objects element,
    // and a file that is not there. The source name is kept in each case, and with length 0 an
    // update of 1 s leaves the time at 0.
    for (const char* file : {"rigs/none.xml", "rigs/flat.xml", "rigs/missing.xml"}) {
        cPartAnimation rig(file);
        EXPECT_EQ(rig.GetSource(), file);
        EXPECT_EQ(rig.GetPartCount(), 0u) << file;
        EXPECT_EQ(rig.GetLength(), 0.0f) << file;
        rig.Update(1.0f);
        EXPECT_EQ(rig.GetTime(), 0.0f) << file;
    }
}

TEST_F(PartAnimationTest, PartsComposeWithTheirParents) {
    cPartAnimation rig("rigs/man.xml");
    ASSERT_EQ(rig.GetPartCount(), 4u);
    // The longest part sets the length: the body ends at 2 s, the arm at 1 s, the tip at 0.
    EXPECT_FLOAT_EQ(rig.GetLength(), 2.0f);
    const stAnimationPart* body = rig.FindPart("body");
    const stAnimationPart* arm = rig.FindPart("arm");
    const stAnimationPart* tip = rig.FindPart("tip");
    const stAnimationPart* hat = rig.FindPart("hat");
    EXPECT_EQ(body->parent, nullptr);
    EXPECT_EQ(arm->parent, body);
    EXPECT_EQ(tip->parent, arm);  // a parent listed later is found too
    EXPECT_EQ(hat->parent, nullptr);
    // The unresolved name is kept although the part is treated as a top part.
    EXPECT_EQ(hat->parentId, "nobody");

    // The first pose stands before any update.
    EXPECT_EQ(Translation(tip->worldMatrix), PG50::TVec2(11.0f, 6.0f));

    // Half way through its keys the body is at 10 + 20 / 2 = 20. The arm adds (0, 5) and the tip
    // another (1, 1), which gives (21, 6). The arm has reached its last opacity key, 50 of 100,
    // while the body has no opacity keys and stays at 1.
    rig.Update(1.0f);
    EXPECT_EQ(Translation(body->worldMatrix), PG50::TVec2(20.0f, 0.0f));
    EXPECT_EQ(Translation(arm->worldMatrix), PG50::TVec2(20.0f, 5.0f));
    EXPECT_EQ(Translation(tip->worldMatrix), PG50::TVec2(21.0f, 6.0f));
    EXPECT_FLOAT_EQ(arm->opacity, 0.5f);
    EXPECT_FLOAT_EQ(body->opacity, 1.0f);
}

// Here a and b name each other and c names itself. One link is cut per cycle, at a and at c, so b
// stays below a, and d, which hangs from the cycle without being in it, keeps its parent.
TEST_F(PartAnimationTest, CyclicParentsLoadAsTopParts) {
    dir.Write("rigs/loop.xml", R"(<root><objects>
      <object id="a" Parent="b"><Transform><Position><key time="0" x="1"/></Position></Transform></object>
      <object id="b" Parent="a"><Transform><Position><key time="1" x="2"/></Position></Transform></object>
      <object id="c" Parent="c"/>
      <object id="d" Parent="a"/>
    </objects></root>)");
    // The messages come while the constructor loads the file, so capturing has to start before it.
    PG50::pfDebugCaptureBegin();
    cPartAnimation rig("rigs/loop.xml");
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("part \"a\" form a cycle"), std::string::npos) << debug;
    EXPECT_NE(debug.find("part \"c\" form a cycle"), std::string::npos) << debug;
    EXPECT_EQ(rig.FindPart("a")->parent, nullptr);
    EXPECT_EQ(rig.FindPart("b")->parent, rig.FindPart("a"));
    EXPECT_EQ(rig.FindPart("c")->parent, nullptr);
    EXPECT_EQ(rig.FindPart("d")->parent, rig.FindPart("a"));
    rig.Update(0.5f);
    // The single key of b lies at 1 s but already counts at 0.5 s, so b is at 1 + 2 = 3.
    EXPECT_EQ(Translation(rig.FindPart("b")->worldMatrix), PG50::TVec2(3.0f, 0.0f));
}

TEST_F(PartAnimationTest, BindingDrivesExactlyTheGraphicsNamedLikeParts) {
    auto object = Rigged(
        "<object><transform><position x='100' y='100'/></transform>"
        "<graphics name='body'/><graphics name='arm'/><graphics name='other'/></object>");
    cPartAnimation* rig = object->GetPartAnimation();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->GetOwner(), object.get());
    cGraphics* body = object->FindGraphics("body");
    cGraphics* arm = object->FindGraphics("arm");
    cGraphics* other = object->FindGraphics("other");
    EXPECT_EQ(object->GetGraphics().size(), 3u);

    // The object's own position is the base: (100, 100) plus the body's (10, 0), then the arm's
    // (0, 5) on top. No part is called other, so that graphic stays at the object's position.
    EXPECT_EQ(Translation(body->GetWorldMatrix()), PG50::TVec2(110.0f, 100.0f));
    EXPECT_EQ(Translation(arm->GetWorldMatrix()), PG50::TVec2(110.0f, 105.0f));
    EXPECT_EQ(Translation(other->GetWorldMatrix()), PG50::TVec2(100.0f, 100.0f));
    EXPECT_EQ(arm->GetBlendMode(), 2);
    EXPECT_EQ(body->GetBlendMode(), 0);
    // A driven graphic has two holders, the object and the part; an undriven one has just the
    // object.
    EXPECT_EQ(arm->GetRefCount(), 2);
    EXPECT_EQ(other->GetRefCount(), 1);

    object->Update(1.0f);
    EXPECT_EQ(Translation(arm->GetWorldMatrix()), PG50::TVec2(120.0f, 105.0f));
    arm->Draw(1.0f);
    EXPECT_FLOAT_EQ(arm->GetOpacity(), 0.5f);

    // Another rig lets go of the graphics the first one drove.
    dir.Write("rigs/still.xml", "<root><objects><object id='other'/></objects></root>");
    object->PlayHierarchyAnimation("rigs/still.xml", false, false, 1.0f);
    EXPECT_EQ(Translation(arm->GetWorldMatrix()), PG50::TVec2(100.0f, 100.0f));
    EXPECT_EQ(arm->GetRefCount(), 1);
    EXPECT_EQ(other->GetRefCount(), 2);
}

// Parts without a picture get no graphic. The list runs against the file order: arm, body, leg in
// the rig become leg, body, arm, so the first part ends up last.
TEST_F(PartAnimationTest, ObjectsWithoutGraphicsGetOnePicturePerPart) {
    struct Case {
        std::vector<std::string> pictures;
        std::vector<std::string> graphics;  // in list order
    } cases[] = {
        {{"rigs/leg.jpg"}, {"leg"}},
        {{"rigs/arm.png", "rigs/body"}, {"body", "arm"}},
        {{"rigs/arm.png", "rigs/leg.jpg", "rigs/body"}, {"leg", "body", "arm"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // A new directory per case keeps the pictures of the case before from being found. The rig
        // text is the same in all cases, so a copy kept by the library does no harm.
        TempWorkDir own;
        own.Write("rigs/legs.xml", "<root><objects><object id='arm'/><object id='body'/><object id='leg'/></objects></root>");
        // A PNG under any of the names: the picture loader goes by content.
        for (const std::string& picture : c.pictures) WritePng(own.Path() + "/" + picture, 4, 2, std::vector<uint32_t>(8, 0xFF00FF00u));
        auto object = Load("<object/>");
        object->LoadResources();
        object->PlayHierarchyAnimation("rigs/legs.xml", false, false, 1.0f);
        std::vector<std::string> names;
        for (const cGraphics* g : object->GetGraphics()) {
            names.push_back(g->GetName());
            EXPECT_FALSE(g->IsEnabled()) << g->GetName();
            EXPECT_EQ(g->GetSource(), "rigs/" + g->GetName());
            EXPECT_TRUE(g->IsLoaded()) << g->GetName();
            ASSERT_TRUE(g->GetTexture()) << g->GetName();
            EXPECT_EQ(g->GetTexture()->GetWidth(), 4u) << g->GetName();
        }
        EXPECT_EQ(names, c.graphics);
    }
}

TEST_F(PartAnimationTest, TheEndStopsOrWraps) {
    struct Case {
        bool loop;
        float time;
        size_t ends;
    } cases[] = {{false, 2.0f, 1}, {true, 0.5f, 0}};
    for (const Case& c : cases) {
        // Events recorded for the previous case must not count in this one.
        host.runs.clear();
        auto object = Rigged("<object>" + Handlers({"OnAnimationEnd"}) + "</object>", "rigs/man.xml", c.loop);
        // The step of 2.5 s overshoots the 2 s rig: without looping the time is held at 2, with
        // looping it wraps to 0.5. The two updates after it show that the end is told once, and
        // that a looping rig passing its end again still sends nothing.
        object->Update(2.5f);
        EXPECT_FLOAT_EQ(object->GetPartAnimation()->GetTime(), c.time) << c.loop;
        object->Update(2.5f);
        object->Update(0.25f);
        EXPECT_EQ(Events(object.get()).size(), c.ends) << c.loop;
        if (c.ends) {
            EXPECT_EQ(Events(object.get()).front(), int32_t(EventKind::OnAnimationEnd));
        }
    }
}

TEST_F(PartAnimationTest, SetTimeWrapsEachPartIntoItsOwnLength) {
    cPartAnimation rig("rigs/man.xml");
    auto timeOf = [&](const char* id) { return rig.FindPart(id)->transformation.GetController()->GetTime(); };
    // The rig keeps 3.5 as given, beyond its own length of 2. Each part takes the remainder by its
    // own length: 3.5 - 2 = 1.5 for the body and 3.5 - 3 * 1 = 0.5 for the arm.
    rig.SetTime(3.5f);
    EXPECT_FLOAT_EQ(rig.GetTime(), 3.5f);
    EXPECT_FLOAT_EQ(timeOf("body"), 1.5f);
    EXPECT_FLOAT_EQ(timeOf("arm"), 0.5f);
    EXPECT_EQ(timeOf("hat"), 0.0f);  // no keys: length 0
    EXPECT_EQ(timeOf("tip"), 0.0f);  // one key at 0
    rig.SetTime(-1.0f);
    EXPECT_EQ(timeOf("body"), 0.0f);
    // A remainder of NaN or infinity is NaN, which would spread into the matrices, so such times
    // count as 0.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        rig.SetTime(bad);
        EXPECT_EQ(rig.GetTime(), 0.0f);
        EXPECT_EQ(timeOf("body"), 0.0f);
    }
}

TEST_F(PartAnimationTest, PlayingTheSameFileAgainKeepsTheRig) {
    auto object = Rigged("<object/>");
    cPartAnimation* rig = object->GetPartAnimation();
    object->Update(1.0f);
    rig->SetPaused(true);
    object->Update(0.5f);
    EXPECT_FLOAT_EQ(rig->GetTime(), 1.0f);

    // Without the restart flag the rig goes on from 1 s. The call still clears the pause and
    // passes looping on to the parts' controllers, and the new speed makes the next second count
    // half: 1 + 1 * 0.5 = 1.5.
    object->PlayHierarchyAnimation("rigs/man.xml", true, false, 0.5f);
    EXPECT_EQ(object->GetPartAnimation(), rig);
    EXPECT_FALSE(rig->IsPaused());
    EXPECT_TRUE(rig->IsLooping());
    EXPECT_TRUE(rig->FindPart("body")->transformation.GetController()->IsLooping());
    object->Update(1.0f);
    EXPECT_FLOAT_EQ(rig->GetTime(), 1.5f);
    object->PlayHierarchyAnimation("rigs/man.xml", true, true, 1.0f);
    EXPECT_EQ(rig->GetTime(), 0.0f);

    // A hidden object's rig waits.
    object->SetVisible(false, 0.0f, false);
    object->Update(1.0f);
    EXPECT_EQ(rig->GetTime(), 0.0f);
}

// The handler swaps the rig from within the update that raised the event, so the old rig is let go
// while its end is still being handled. The new rig has no body part, hence the graphic's count
// falls back to 1.
TEST_F(PartAnimationTest, AnEndHandlerMayReplaceTheRig) {
    dir.Write("rigs/next.xml", "<root><objects><object id='x'><Transform><Position>"
                               "<key time='0'/><key time='3' x='3'/></Position></Transform></object></objects></root>");
    auto object = Rigged("<object>" + Handlers({"OnAnimationEnd"}) + "<graphics name='body'/></object>");
    cObject* raw = object.get();
    host.onExecute = [raw](cObject* sender, int32_t event) {
        if (sender == raw && event == EventKind::OnAnimationEnd) raw->PlayHierarchyAnimation("rigs/next.xml", false, false, 1);
    };
    object->Update(3.0f);
    // The handler holds a raw pointer to the object, so it is removed before the object goes.
    host.onExecute = nullptr;
    ASSERT_NE(object->GetPartAnimation(), nullptr);
    EXPECT_EQ(object->GetPartAnimation()->GetSource(), "rigs/next.xml");
    EXPECT_EQ(object->FindGraphics("body")->GetRefCount(), 1);
}

}  // namespace
}  // namespace hoe_test
