// Scene objects with the sound manager on the no-sound output: immediate,
// repeated, delayed and stopped sounds, "OnSoundEnd", the object-sound switch,
// voice-over pauses and the location events' looping sounds.
#include <gtest/gtest.h>

#include "engine/media/sound_fixture.h"
#include "engine/scene/object_test_util.h"

namespace {

using hoe_test::cSceneHostDouble;
using hoe_test::Handlers;
using hoe_test::LoadObject;

class ObjectSounds : public hoe_test::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        PG50::pfDebugSetQuiet(true);
        WriteAsset("sounds/long.wav", hoe_test::ConstantWav(kRate, 1000));   // 1 s
        WriteAsset("sounds/short.wav", hoe_test::ConstantWav(kRate / 10, 1000));
        LoadTable(
            "<sound id='bell' source='sounds/long.wav' group='sound' kill_fade='0.5'/>"
            "<sound id='tick' source='sounds/short.wav' group='sound'/>"
            "<sound id='hum' source='sounds/long.wav' group='ambient' loop='true'/>"
            "<sound id='voice' source='sounds/long.wav' group='vo'/>");
    }
    void TearDown() override {
        PG50::pfDebugSetQuiet(false);
        SoundTest::TearDown();
    }
    // An object update and a sound frame, as the game's frame runs them.
    void Step(cObject& object, float dt) {
        object.Update(dt);
        Frame(dt);
    }
    int Count(const cObject& object, const std::string& id) const {
        int n = 0;
        for (const cPlayingSound* record : object.GetSounds()) n += record->GetId() == id ? 1 : 0;
        return n;
    }

    cSceneHostDouble host;
};

TEST_F(ObjectSounds, DelayedSoundStartsWhenTheStepsReachItsDelay) {
    auto object = LoadObject("<object/>");
    object->PlaySound("bell", true, true, 0.5f, false);
    for (int i = 0; i < 3; ++i) Step(*object, 0.125f);
    EXPECT_EQ(Count(*object, "bell"), 0);
    Step(*object, 0.125f);
    ASSERT_EQ(Count(*object, "bell"), 1);
    EXPECT_EQ(object->GetSounds()[0]->GetOwner(), object.get());
    EXPECT_TRUE(object->GetDelayedSounds().empty());
}

TEST_F(ObjectSounds, RepeatsRestartsAndStops) {
    auto object = LoadObject("<object/>");
    object->PlaySound("bell", true, false, 0.0f, false);
    Frame(0.1f);
    cPlayingSound* first = object->GetSounds()[0];
    object->PlaySound("bell", true, false, 0.0f, false);  // playing: nothing new
    EXPECT_EQ(Count(*object, "bell"), 1);
    object->PlaySound("bell", true, true, 0.0f, false);  // multiple: a second one
    EXPECT_EQ(Count(*object, "bell"), 2);
    object->PlaySound("bell", true, false, 0.0f, true);  // restart: the first again
    EXPECT_EQ(Count(*object, "bell"), 2);
    EXPECT_FALSE(first->IsFinished());

    // A stop lets go of both: they fade out over kill_fade and the manager
    // removes them then.
    object->PlaySound("bell", false, false, 0.0f, false);
    EXPECT_TRUE(object->GetSounds().empty());
    EXPECT_TRUE(first->IsStopped());
    const int frames = FramesUntil([&] { return m_manager->GetPlaying().empty(); }, 0.1f, 50);
    EXPECT_GE(frames, 5);
    EXPECT_LT(frames, 50);
}

TEST_F(ObjectSounds, TheEndIsHeardAsOnSoundEnd) {
    auto object = LoadObject("<object>" + Handlers({"OnSoundEnd"}) + "</object>");
    object->PlaySound("tick", true, false, 0.0f, false);
    FramesUntil([&] { return !host.runs.empty(); }, 0.05f, 20);
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].sender, object.get());
    EXPECT_EQ(host.runs[0].event, EventKind::OnSoundEnd);
    // The manager removes the record in its next update and the object
    // forgets it.
    Frame(0.05f);
    EXPECT_TRUE(object->GetSounds().empty());
}

TEST_F(ObjectSounds, TheObjectSoundSwitchStopsAllButLoopingSounds) {
    auto object = LoadObject("<object/>");
    m_manager->SetObjectSoundsEnabled(false);
    object->PlaySound("bell", true, false, 0.0f, false);
    object->PlaySound("hum", true, false, 0.0f, false);
    EXPECT_EQ(Count(*object, "bell"), 0);
    EXPECT_EQ(Count(*object, "hum"), 1);
}

TEST_F(ObjectSounds, VoiceOversPauseOutsideModalBranchesAndResume) {
    auto location = LoadObject("<object name='loc'><object name='speaker'/>"
                               "<object name='dialog' modal='true'><object name='inner'/></object></object>");
    cObject* speaker = location->FindChild("speaker", false);
    cObject* inner = location->FindChild("inner", true);
    speaker->PlaySound("voice", true, false, 0.0f, false);
    speaker->PlaySound("bell", true, false, 0.0f, false);
    inner->PlaySound("voice", true, false, 0.0f, false);
    Frame(0.1f);
    location->PauseVoiceOver();
    cPlayingSound* voice = speaker->GetSounds()[0];
    EXPECT_TRUE(voice->IsFadingOut());
    EXPECT_FALSE(speaker->GetSounds()[1]->IsFadingOut());  // not a voice-over
    EXPECT_FALSE(inner->GetSounds()[0]->IsFadingOut());    // a modal branch without video ends the walk
    location->ResumeSounds();
    EXPECT_FALSE(voice->IsFadingOut());
}

TEST_F(ObjectSounds, LocationEventsRestartAndStopLoopingSounds) {
    auto object = LoadObject("<object/>");
    object->PlaySound("hum", true, false, 0.0f, false);
    object->PlaySound("bell", true, false, 0.0f, false);
    Frame(0.1f);
    cPlayingSound* hum = object->GetSounds()[0];
    cPlayingSound* bell = object->GetSounds()[1];
    object->FireEvent(EventKind::OnLeaveLocation, false);
    Frame(0.1f);
    EXPECT_FALSE(hum->IsChannelPlaying());
    EXPECT_TRUE(bell->IsChannelPlaying());
    object->FireEvent(EventKind::OnEnterLocation, false);
    Frame(0.1f);
    EXPECT_TRUE(hum->IsChannelPlaying());
    // Destroying the object stops its sounds at once.
    object.reset();
    EXPECT_TRUE(hum->IsStopped());
}

}  // namespace
