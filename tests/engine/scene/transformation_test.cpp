/*
 * Checks the placement of a scene object: its fields, the matrix cached from them, and the
 * controller that animates them. Field tests load or set values and read them back, directly or by
 * sending points through the matrix. Controller tests follow ownership too: attaching takes over
 * the caller's reference, and replacing, detaching or resetting gives it up. When the last
 * reference goes, the controller returns to a free list, whose size the tests compare with exact
 * numbers.
 */
#include "scene/transformation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/xml_document.h"
#include "scene/controller_library.h"
#include "scene/transform_controller.h"

using PG50::TVec2;

namespace {

void ExpectNear(TVec2 actual, TVec2 expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

class TransformationTest : public testing::Test {
protected:
    // The free-controller counts below are absolute, so each test has to start from an empty
    // library.
    void SetUp() override { ResetControllerLibraryForTests(); }
    void TearDown() override { ResetControllerLibraryForTests(); }
};

// Each case starts from position (7, 8) and opacity 0.5, so a field missing from the XML must come
// out with those values. The cases also pin the rules for present fields: opacity is clamped to
// 0..1, "xy" wins over "x", a lone "y" leaves x as it was, and an element without attributes
// changes nothing.
TEST_F(TransformationTest, TransformElementReadsFieldsAndKeepsMissingOnes) {
    struct Case {
        const char* xml;
        TVec2 position, scale, pivot, skew;
        float rotation, opacity;
    } cases[] = {
        {"<transform><opacity x=\"1.5\"/></transform>", {7, 8}, {1, 1}, {0, 0}, {0, 0}, 0, 1},
        {"<transform><opacity x=\"-2\"/></transform>", {7, 8}, {1, 1}, {0, 0}, {0, 0}, 0, 0},
        {"<transform><scale xy=\"2\" x=\"3\"/></transform>", {7, 8}, {2, 2}, {0, 0}, {0, 0}, 0, 0.5f},
        {"<transform><scale y=\"3\"/><position x=\"1\"/></transform>", {1, 8}, {1, 3}, {0, 0}, {0, 0}, 0, 0.5f},
        {"<transform><rotation angle=\"30\"/><pivot x=\"4\" y=\"5\"/><skew x=\"10\" y=\"20\"/></transform>",
         {7, 8},
         {1, 1},
         {4, 5},
         {10, 20},
         30,
         0.5f},
        {"<transform><opacity/><rotation/></transform>", {7, 8}, {1, 1}, {0, 0}, {0, 0}, 0, 0.5f},
    };
    for (const Case& c : cases) {
        cXmlDocument doc(cXmlDocument::FromMemory{}, c.xml);
        cTransformation t;
        t.SetPosition({7, 8});
        t.SetOpacity(0.5f);
        // Building the matrix first makes it valid, so the check after loading proves that
        // LoadFromXml dropped the cached one.
        t.GetMatrix();
        t.LoadFromXml(XmlFindNode(doc.GetDocument(), "transform"));
        EXPECT_FALSE(t.IsMatrixValid()) << c.xml;
        ExpectNear(t.GetPosition(), c.position, c.xml);
        ExpectNear(t.GetScale(), c.scale, c.xml);
        ExpectNear(t.GetPivot(), c.pivot, c.xml);
        ExpectNear(t.GetSkew(), c.skew, c.xml);
        EXPECT_FLOAT_EQ(t.GetRotation(), c.rotation) << c.xml;
        EXPECT_FLOAT_EQ(t.GetOpacity(), c.opacity) << c.xml;
    }
}

TEST_F(TransformationTest, MatrixPlacesThePivotAtThePosition) {
    cTransformation t;
    // The pivot (10, 0) must land on the position itself. The point (20, 0) lies 10 to the right
    // of the pivot, and the quarter turn puts it 10 below the position.
    t.SetRotation(90);
    t.SetPivot({10, 0});
    t.SetPosition({100, 100});
    const PG50::TMat3& m = t.GetMatrix();
    EXPECT_TRUE(t.IsMatrixValid());
    ExpectNear(m.Transform({10, 0}), {100, 100});
    ExpectNear(m.Transform({20, 0}), {100, 110});  // clockwise on a y-down screen

    // Scale about the pivot, then skew, then the position.
    cTransformation s;
    // For the point (2, 2) the offset from the pivot is (1, 1), scaled to (2, 3), and adding (5,
    // 5) gives (7, 8). The skew works on the scaled offset: x becomes 2 + 3 = 5 and lands at 10;
    // with the skew on y instead, y becomes 3 + 2 = 5 and also lands at 10.
    s.SetScale({2, 3});
    s.SetPivot({1, 1});
    s.SetPosition({5, 5});
    ExpectNear(s.GetMatrix().Transform({2, 2}), {7, 8});
    s.SetSkew({45, 0});  // x gains y * tan(45)
    // Setting a field only marks the matrix stale; the next GetMatrix builds it again.
    EXPECT_FALSE(s.IsMatrixValid());
    ExpectNear(s.GetMatrix().Transform({2, 2}), {10, 8});
    s.SetSkew({0, 45});
    ExpectNear(s.GetMatrix().Transform({2, 2}), {7, 10});
}

TEST_F(TransformationTest, ResetKeepsSkewAndCopyClampsOpacity) {
    cTransformation t;
    t.SetPosition({1, 2});
    t.SetScale({3, 4});
    t.SetPivot({5, 6});
    t.SetSkew({7, 8});
    t.SetRotation(9);
    t.SetOpacity(0.25f);

    cTransformation copy;
    copy.CopyTransform(t);
    ExpectNear(copy.GetPosition(), {1, 2});
    ExpectNear(copy.GetScale(), {3, 4});
    ExpectNear(copy.GetPivot(), {5, 6});
    ExpectNear(copy.GetSkew(), {7, 8});
    EXPECT_FLOAT_EQ(copy.GetRotation(), 9);
    EXPECT_FLOAT_EQ(copy.GetOpacity(), 0.25f);

    // The reset also drops the controller. The transformation held its one reference, so it goes
    // to the free list and the count becomes 1.
    t.AttachController(NewTransformController(), false);
    t.ResetTransform();
    ExpectNear(t.GetPosition(), {0, 0});
    ExpectNear(t.GetScale(), {1, 1});
    ExpectNear(t.GetPivot(), {0, 0});
    // Skew is the one field here that the reset leaves alone.
    ExpectNear(t.GetSkew(), {7, 8});
    EXPECT_FLOAT_EQ(t.GetRotation(), 0);
    EXPECT_FLOAT_EQ(t.GetOpacity(), 1);
    EXPECT_EQ(t.GetController(), nullptr);
    EXPECT_FALSE(t.IsControllerRunning());
    EXPECT_EQ(GetFreeControllerCount(), 1u);

    // NaN compares false with every number, so a plain range check can let it through; the setter
    // must turn it into 0.
    t.SetOpacity(std::nanf(""));
    EXPECT_EQ(t.GetOpacity(), 0.0f);
}

TEST_F(TransformationTest, AttachAnswersRunningOnlyWhenVisible) {
    cTransformation t;
    t.SetOpacity(0);
    cTransformController* c = NewTransformController();
    c->AddKey(kPropertyPosition, 0, 0, 0);
    c->AddKey(kPropertyPosition, 2, 100, 0);
    // The answer tells whether the controller runs, not whether it was attached: at opacity 0 it
    // is held and knows its target but stands still.
    EXPECT_FALSE(t.AttachController(c, false));
    EXPECT_EQ(t.GetController(), c);
    EXPECT_EQ(c->GetTarget(), &t);
    EXPECT_FALSE(t.IsControllerRunning());

    t.SetOpacity(1);
    cTransformController* d = NewTransformController();
    // Visibility decides here, not content: this controller has no keys and still counts as
    // running.
    EXPECT_TRUE(t.AttachController(d, false));
    EXPECT_EQ(GetFreeControllerCount(), 1u);  // the first went back, reset
    // The free list keeps the object alive, which is why c can still be read after its last
    // reference has gone.
    EXPECT_EQ(c->GetKeyCount(kPropertyPosition), 0);

    // The same controller again keeps its one reference.
    EXPECT_TRUE(t.AttachController(d, false));
    EXPECT_EQ(d->GetRefCount(), 1);
    EXPECT_EQ(GetFreeControllerCount(), 1u);

    // Attaching null is a detach: d loses its reference and joins c on the free list.
    EXPECT_FALSE(t.AttachController(nullptr, false));
    EXPECT_EQ(t.GetController(), nullptr);
    EXPECT_EQ(GetFreeControllerCount(), 2u);
}

TEST_F(TransformationTest, DetachingASharedControllerClearsItsTarget) {
    cTransformController* shared = NewTransformController();
    shared->AddKey(kPropertyPosition, 0, 1, 1);
    // This second reference keeps the controller alive after the transformation in the inner block
    // is destroyed.
    shared->AddRef();
    {
        cTransformation t;
        t.AttachController(shared, false);
        EXPECT_EQ(shared->GetTarget(), &t);
    }
    // The destructor must clear the back pointer, or the surviving controller would point at a
    // destroyed target. One of the two references is left.
    EXPECT_EQ(shared->GetTarget(), nullptr);
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release();
}

TEST_F(TransformationTest, AppendContinuesFromThePresentPlacement) {
    cTransformation t;
    t.SetPosition({50, 50});
    t.SetOpacity(0.5f);
    cTransformController* c = NewTransformController();
    c->AddKey(kPropertyPosition, 0, 0, 0);
    c->AddKey(kPropertyPosition, 2, 100, 0);
    c->AddKey(kPropertyOpacity, 0, 0, 0);
    c->AddKey(kPropertyOpacity, 2, 40, 0);
    c->SetTime(1);  // mid-way: the values there are taken off and added back
    // At time 1 the keys give (50, 0) and opacity 20%, while the object has (50, 50) and 50%. The
    // differences, (0, 50) and 30%, are added to the keys, so the object does not jump, and the
    // last keys become (100, 50) and 70%.
    EXPECT_TRUE(t.AttachController(c, true));
    EXPECT_TRUE(c->IsAppended());
    ExpectNear(t.GetPosition(), {50, 50});
    EXPECT_NEAR(t.GetOpacity(), 0.5f, 1e-5f);
    float x = 0, y = 0, time = 0;
    ASSERT_TRUE(c->GetKey(kPropertyPosition, 1, x, y, time));
    EXPECT_NEAR(x, 100, 1e-3f);
    EXPECT_NEAR(y, 50, 1e-3f);
    c->Update(1);
    ExpectNear(t.GetPosition(), {100, 50});
    EXPECT_NEAR(t.GetOpacity(), 0.5f + 0.2f, 1e-5f);
}

TEST_F(TransformationTest, AnimatePropertySetsAtOnceOrAnimates) {
    cTransformation t;
    t.SetPosition({5, 5});

    // Time 0: the value at once, and no controller.
    cTransformation::AnimateProperty(&t, kPropertyScale, 0, false, false, false, 50, 200);
    ExpectNear(t.GetScale(), {0.5f, 2.0f});
    EXPECT_EQ(t.GetController(), nullptr);

    // Relative position over 1 s.
    cTransformation::AnimateProperty(&t, kPropertyPosition, 1, true, false, false, 10, 20);
    cTransformController* c = t.GetController();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(t.IsControllerRunning());
    EXPECT_EQ(c->GetTarget(), &t);
    EXPECT_TRUE(c->IsAppended());
    EXPECT_TRUE(c->Update(0.5f));
    ExpectNear(t.GetPosition(), {10, 15});

    // A second property joins and restarts the controller at 0.
    cTransformation::AnimateProperty(&t, kPropertyRotation, 2, false, false, false, 90, 0);
    EXPECT_EQ(t.GetController(), c);
    EXPECT_FLOAT_EQ(c->GetTime(), 0);
    EXPECT_EQ(c->GetKeyCount(kPropertyPosition), 2);
    EXPECT_EQ(c->GetKeyCount(kPropertyRotation), 2);
    c->Update(1);
    EXPECT_FLOAT_EQ(t.GetRotation(), 45);

    // Time 0 on one property keeps a controller that still has other keys...
    cTransformation::AnimateProperty(&t, kPropertyRotation, 0, false, false, false, 10, 0);
    EXPECT_EQ(t.GetController(), c);
    EXPECT_FLOAT_EQ(t.GetRotation(), 10);
    // ... and releases it once it has none.
    cTransformation::AnimateProperty(&t, kPropertyPosition, 0, false, false, false, 1, 2);
    EXPECT_EQ(t.GetController(), nullptr);
    EXPECT_FALSE(t.IsControllerRunning());
    EXPECT_EQ(GetFreeControllerCount(), 1u);
    ExpectNear(t.GetPosition(), {1, 2});

    // Fading in from 0 runs; bad property numbers do nothing.
    t.SetOpacity(0);
    // Opacity 0 normally keeps a controller from running, but a fade-in starts exactly there, so
    // animating opacity has to run all the same.
    cTransformation::AnimateProperty(&t, kPropertyOpacity, 1, false, false, false, 100, 0);
    EXPECT_TRUE(t.IsControllerRunning());
    t.GetController()->Update(0.25f);
    EXPECT_NEAR(t.GetOpacity(), 0.25f, 1e-5f);
    // No expectation follows: the test passes if both calls simply return.
    cTransformation::AnimateProperty(&t, 7, 1, false, false, false, 1, 1);
    cTransformation::AnimateProperty(nullptr, kPropertyOpacity, 1, false, false, false, 1, 1);
}

TEST_F(TransformationTest, PlayOnObjectFollowsThePoints) {
    cTransformation t;
    t.SetPosition({10, 0});
    // A point is x, y and the time at which it is reached, counted from the start. The present
    // position becomes an extra key at 0, hence three keys for two points. At 1.5 the object is
    // half-way between the keys at 1 and 2, which gives (20, 15).
    cTransformController::PlayOnObject(&t, {{20, 0, 1}, {20, 30, 2}});
    cTransformController* c = t.GetController();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetKeyCount(kPropertyPosition), 3);
    c->Update(0.5f);
    ExpectNear(t.GetPosition(), {15, 0});
    c->Update(1);
    ExpectNear(t.GetPosition(), {20, 15});
    ExpectNear(c->GetEndPosition(), {20, 30});

    cTransformation u;
    cTransformController::PlayOnObject(&u, {{4, 8, 2}});
    ASSERT_NE(u.GetController(), nullptr);
    u.GetController()->Update(1);
    ExpectNear(u.GetPosition(), {2, 4});
}

}  // namespace
