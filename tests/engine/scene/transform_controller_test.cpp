/*
 * Plays keyframe controllers against a transformation and checks what lands on the target. A test
 * builds a controller, adds timed keys to its property tracks, attaches it, then moves its clock
 * with Update and reads the target back. SetTime places the clock without a step, so it is
 * followed by Update(0) where the values of that moment are wanted. Attaching hands the creation
 * reference to the target, while the tests that use a controller unattached release it themselves.
 */
#include "scene/transform_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/xml_document.h"
#include "scene/controller_library.h"
#include "scene/transformation.h"

using PG50::TVec2;

namespace {

void ExpectNear(TVec2 actual, TVec2 expected, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

class ControllerTest : public testing::Test {
protected:
    // The reset is done on both sides of a test, so pooled controllers do not carry over. TearDown
    // runs before the fixture's members are destroyed, so the second reset happens while m_target
    // may still hold a controller.
    void SetUp() override { ResetControllerLibraryForTests(); }
    void TearDown() override { ResetControllerLibraryForTests(); }

    // A controller with position keys (0; 0, 0) and (2; 100, 0), attached to m_target.
    cTransformController* MakeMove(bool loop, bool reverse) {
        cTransformController* c = NewTransformController();
        // The later key goes in first on purpose: playback from 0 to 100 works out only if AddKey
        // sorts by time instead of appending.
        c->AddKey(kPropertyPosition, 2, 100, 0);
        c->AddKey(kPropertyPosition, 0, 0, 0);
        c->SetLoop(loop);
        c->SetReversed(reverse);
        m_target.AttachController(c, false);
        return c;
    }

    cTransformation m_target;
};

TEST_F(ControllerTest, PlaysForwardLoopedAndReversed) {
    struct Step {
        // Steps add up within a case: dt is the time since the previous step, and answer is what
        // Update must return, true while the controller has not ended.
        float dt;
        TVec2 position;
        bool answer;
    };
    struct Case {
        const char* name;
        bool loop, reverse;
        std::vector<Step> steps;
    } cases[] = {
        {"forward", false, false, {{1, {50, 0}, true}, {1.5f, {100, 0}, false}}},
        {"looping", true, false, {{1, {50, 0}, true}, {1.5f, {25, 0}, true}, {5, {75, 0}, true}}},
        {"reversed", false, true, {{0.5f, {75, 0}, true}, {1.5f, {0, 0}, true}, {0.1f, {0, 0}, false}}},
        {"reversed looping", true, true, {{0.5f, {75, 0}, true}, {2, {75, 0}, true}, {5, {25, 0}, true}}},
    };
    // With length 2, the looping case reaches 2.5, wraps to 0.5 and gives 25, then 5.5 wraps to
    // 1.5 and gives 75. Reversed runs 2, 1.5, 0: landing exactly on 0 still answers true, and the
    // next 0.1 ends it. Reversed looping goes 1.5, then -0.5 wraps to 1.5, then -3.5 wraps to 0.5.
    for (const Case& c : cases) {
        // Each round replaces the controller left on m_target by the previous case, so the cases
        // share a target but no clock.
        cTransformController* controller = MakeMove(c.loop, c.reverse);
        controller->SetTime(0);  // reversed: from the end
        for (const Step& s : c.steps) {
            EXPECT_EQ(controller->Update(s.dt), s.answer) << c.name << " +" << s.dt;
            ExpectNear(m_target.GetPosition(), s.position, c.name);
        }
    }
}

TEST_F(ControllerTest, AnEndedControllerWritesNothingUntilRestarted) {
    cTransformController* c = MakeMove(false, false);
    EXPECT_FALSE(c->Update(3));
    ExpectNear(m_target.GetPosition(), {100, 0});
    EXPECT_TRUE(c->IsFinished());
    // A position that no key can produce: if the ended controller still wrote, it would put (100,
    // 0) back.
    m_target.SetPosition({-1, -1});
    EXPECT_FALSE(c->Update(1));
    ExpectNear(m_target.GetPosition(), {-1, -1});

    // SetTime also lifts the finished state. Update(0) then adds no time but writes the values at
    // 0.5, a quarter of the way to 100.
    c->SetTime(0.5f);
    EXPECT_TRUE(c->Update(0));
    ExpectNear(m_target.GetPosition(), {25, 0});

    // Paused: nothing moves, and the answer says it has not ended.
    c->SetPaused(true);
    EXPECT_TRUE(c->Update(1));
    ExpectNear(m_target.GetPosition(), {25, 0});
}

TEST_F(ControllerTest, KeysInPercentAndValuesHeldOutsideTheKeys) {
    cTransformController* c = NewTransformController();
    // Scale and opacity keys are percentages: 50 and 200 become 0.5 and 2.0, and an opacity of 150
    // is held at 1.0.
    c->AddKey(kPropertyScale, 0, 50, 200);
    c->AddKey(kPropertyOpacity, 0, 150, 0);
    c->AddKey(kPropertyRotation, 1, 10, 0);
    c->AddKey(kPropertyRotation, 2, 30, 0);
    c->AddKey(kPropertyPivot, 0, 0, 0);
    c->AddKey(kPropertyPivot, 4, 8, 4);
    m_target.AttachController(c, false);
    // No Update has run yet, so these values show that attaching writes the tracks at the current
    // time.
    ExpectNear(m_target.GetScale(), {0.5f, 2.0f});
    EXPECT_FLOAT_EQ(m_target.GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(m_target.GetRotation(), 10);  // before the first key
    c->Update(1.5f);
    EXPECT_FLOAT_EQ(m_target.GetRotation(), 20);
    c->Update(1.5f);
    EXPECT_FLOAT_EQ(m_target.GetRotation(), 30);  // past the last key, within the length
    // The pivot track is the longest and sets the length to 4; at time 3 it is three quarters of
    // the way to (8, 4).
    ExpectNear(m_target.GetPivot(), {6, 3});

    // Reversed from the length 4: the shorter rotation track holds its last key.
    c->SetReversed(true);
    // The clock starts at 4, so the next two steps reach 3.5, past the last rotation key, and 1.5,
    // half-way between 10 and 30.
    c->SetTime(0);
    EXPECT_TRUE(c->Update(0.5f));
    EXPECT_FLOAT_EQ(m_target.GetRotation(), 30);
    EXPECT_TRUE(c->Update(2));
    EXPECT_FLOAT_EQ(m_target.GetRotation(), 20);
}

TEST_F(ControllerTest, KeysSharingATimeGiveTheLaterKey) {
    for (bool reverse : {false, true}) {
        cTransformController* c = NewTransformController();
        // A new key goes in front of one with the same time, so the stored order is 10, 20, 40,
        // and the value expected at time 1 is 20 in both directions.
        c->AddKey(kPropertyPosition, 1, 20, 0);
        c->AddKey(kPropertyPosition, 1, 10, 0);  // goes before the other key at 1
        c->AddKey(kPropertyPosition, 2, 40, 0);
        c->SetReversed(reverse);
        m_target.AttachController(c, false);
        c->SetTime(1);
        c->Update(0);
        ExpectNear(m_target.GetPosition(), {20, 0}, reverse ? "reversed" : "forward");
        // Two keys at one time span no time, so interpolating between them would divide zero by
        // zero.
        EXPECT_FALSE(std::isnan(m_target.GetPosition().x));
    }
}

TEST_F(ControllerTest, LengthZero) {
    cTransformController* c = NewTransformController();
    c->AddKey(kPropertyPosition, 0, 7, 9);
    // This key lands in front of (7, 9), which therefore stays the last key at 0 and is the one
    // written below.
    c->AddKey(kPropertyPosition, 0, 3, 4);
    c->SetTime(5);
    // The time is held within the length, which is 0 here, so 5 becomes 0.
    EXPECT_EQ(c->GetTime(), 0.0f);

    // Looping: never ends, stays at 0 and writes its keys every time.
    c->SetLoop(true);
    m_target.AttachController(c, false);
    for (int i = 0; i < 3; ++i) {
        // The target is moved away each round, so that a round that skipped the write would show.
        m_target.SetPosition({0, 0});
        EXPECT_TRUE(c->Update(0.5f));
        EXPECT_EQ(c->GetTime(), 0.0f);
        ExpectNear(m_target.GetPosition(), {7, 9});
    }
    // Not looping: the first step ends it after writing.
    c->SetLoop(false);
    m_target.SetPosition({0, 0});
    EXPECT_FALSE(c->Update(0.5f));
    ExpectNear(m_target.GetPosition(), {7, 9});

    // Without keys it ends at once.
    cTransformation other;
    other.AttachController(NewTransformController(), false);
    EXPECT_FALSE(other.GetController()->Update(0.1f));
}

TEST_F(ControllerTest, CatmullRomPassesThePointsAndRestsOnTheLast) {
    cTransformController* c = NewTransformController();
    const float xs[] = {0, 10, 40, 90};
    // The y values mirror x, so a mix-up of the two coordinates would show as a wrong sign.
    for (int i = 0; i < 4; ++i) c->AddKey(kPropertyPosition, float(i), xs[i], -xs[i]);
    c->SetSpline(true);
    // Keys evenly in time, so the curve parameter is time / length.
    auto at = [&](float u) {
        // The length is 3, yet point i sits at u = i/4, not i/3: four points give four equal
        // spans, and the last one has no next point to move to, so it rests.
        c->SetTime(u * c->GetLength());
        return c->EvaluateTrack(kPropertyPosition);
    };
    for (int i = 0; i < 4; ++i) ExpectNear(at(float(i) / 4), {xs[i], -xs[i]}, "point " + std::to_string(i));
    for (float u : {0.75f, 0.8f, 0.9f, 1.0f}) ExpectNear(at(u), {90, -90}, "rest " + std::to_string(u));
    // Half-way between the first two points: the uniform Catmull-Rom blend.
    ExpectNear(at(0.125f), {0.5625f * 10 - 0.0625f * 40, -(0.5625f * 10 - 0.0625f * 40)});

    // The -5 is a marker that GetKey must leave alone for a spline track, although it fills in x
    // and y.
    float x = 0, y = 0, time = -5;
    EXPECT_TRUE(c->GetKey(kPropertyPosition, 2, x, y, time));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(time, -5);  // spline points carry no time
    EXPECT_FALSE(c->GetKey(kPropertyPosition, 4, x, y, time));
    // This controller was never attached, so no target holds the reference and the test gives it
    // back.
    c->Release();
}

TEST_F(ControllerTest, KeyEditing) {
    cTransformController* c = NewTransformController();
    EXPECT_EQ(c->GetEndPosition(), TVec2());
    EXPECT_EQ(c->GetRemainingMove(), TVec2());
    // On an empty track SetEndPosition adds nothing, whereas SetStartPosition below creates the
    // first key. Once there are keys, both rewrite an existing one and leave its time as it is.
    c->SetEndPosition(1, 1);  // no keys: nothing
    EXPECT_EQ(c->GetKeyCount(kPropertyPosition), 0);
    c->SetStartPosition(5, 6);
    ASSERT_EQ(c->GetKeyCount(kPropertyPosition), 1);
    c->AddKey(kPropertyPosition, 3, 50, 60);
    c->SetStartPosition(1, 2);
    c->SetEndPosition(30, 40);
    float x = 0, y = 0, time = 0;
    ASSERT_TRUE(c->GetKey(kPropertyPosition, 0, x, y, time));
    EXPECT_EQ(TVec2(x, y), TVec2(1, 2));
    ASSERT_TRUE(c->GetKey(kPropertyPosition, 1, x, y, time));
    EXPECT_EQ(TVec2(x, y), TVec2(30, 40));
    EXPECT_EQ(time, 3);
    // The clock is still at 0, so the remaining move is the whole way from (1, 2) to (30, 40).
    ExpectNear(c->GetRemainingMove(), {29, 38});
    EXPECT_FLOAT_EQ(c->GetLength(), 3);

    c->AddKey(kPropertyScale, 0, 100, 50);
    c->MultiplyScaleKeys(2);
    ASSERT_TRUE(c->GetKey(kPropertyScale, 0, x, y, time));
    EXPECT_EQ(TVec2(x, y), TVec2(200, 100));

    // Bad track numbers are refused.
    c->AddKey(5, 1, 1, 1);
    c->AddKey(-1, 1, 1, 1);
    // Reading a track number out of range must also be harmless: the count is 0 and GetKey answers
    // false.
    EXPECT_EQ(c->GetKeyCount(5), 0);
    EXPECT_FALSE(c->GetKey(7, 0, x, y, time));
    c->ClearTrack(kPropertyPosition);
    c->ClearTrack(kPropertyScale);
    EXPECT_TRUE(c->IsEmpty());
    EXPECT_FLOAT_EQ(c->GetLength(), 3);  // the length only grows
    c->Release();
}

}  // namespace
