/*
 * Checks how a cAmbientSet schedules background sounds: reading its entries from XML, choosing
 * delays and weighted entries, playing, repeating and stopping. Each test writes small asset
 * files, loads a set through the fixture's sound manager and looks it up by name. Start makes the
 * random choices, and simulated frames then move countdowns and playback on. What happened is read
 * from the entries' countdown, record and sound, and from the mixed samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "media/ambient_set.h"
#include "sound_fixture.h"
#include "support/vorbis_writer.h"

namespace hoe_test {
namespace {

class AmbientSetTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // All three ids share this one short file. Its constant sample 8192 is a quarter of the
        // 16-bit full scale of 32768, which is the 0.25 a later test expects in the mix.
        WriteAsset("sfx/bird.wav", ConstantWav(441, 8192));
        LoadTable(
            "<sound id='bird' source='sfx/bird.wav' group='ambient'/>"
            "<sound id='wind' source='sfx/bird.wav' group='ambient'/>"
            "<sound id='rain' source='sfx/bird.wav' group='ambient'/>");
    }

    // The name serves as both file name and set name, so sets loaded under different names stay
    // side by side in the manager.
    cAmbientSet* LoadSet(const std::string& name, const std::string& sounds) {
        WriteAsset("sounds/" + name + ".xml", "<root>" + sounds + "</root>");
        m_manager->LoadAmbientSet("sounds/" + name + ".xml", name);
        return m_manager->FindAmbientSet(name);
    }

    // Counts the entries that hold a playing record. A queued sound counts too, before it has a
    // channel.
    int HeldRecords(const cAmbientSet* set) const {
        int held = 0;
        for (const auto& entry : set->GetEntries()) held += entry.record != nullptr;
        return held;
    }
};

TEST_F(AmbientSetTest, LoadingKeepsDefaultsAndFindsByExactName) {
    cAmbientSet* set = LoadSet("garden",
                               "<sound id='bird' min_time='8' max_time='5' weight='-3'/>"
                               "<sound id='wind' weight='2'/><sound/>");
    ASSERT_TRUE(set);
    // The element without an id still makes an entry, so positions in the list match the positions
    // in the file.
    ASSERT_EQ(set->GetEntries().size(), 3u);
    const auto& bird = set->GetEntries()[0];
    EXPECT_FLOAT_EQ(bird.minTime, 5.0f);  // exchanged
    EXPECT_FLOAT_EQ(bird.maxTime, 8.0f);
    EXPECT_EQ(bird.weight, 0);  // negative weights count as 0
    EXPECT_EQ(set->GetEntries()[1].weight, 2);
    EXPECT_EQ(set->GetEntries()[2].id, "");
    EXPECT_FALSE(m_manager->FindAmbientSet("Garden"));
    // Neither a missing file nor one with the wrong root element registers a set, so the count
    // stays at the one loaded above.
    m_manager->LoadAmbientSet("sounds/missing.xml", "missing");
    WriteAsset("sounds/noroot.xml", "<other/>");
    m_manager->LoadAmbientSet("sounds/noroot.xml", "noroot");
    EXPECT_EQ(m_manager->GetAmbientSetCount(), 1u);
}

TEST_F(AmbientSetTest, DelaysAreMinTimePlusWholeSecondsOfTheRange) {
    struct Case {
        float minTime, maxTime;
        std::set<float> delays;
    };
    const Case cases[] = {
        {5, 8, {5, 6, 7}}, {8, 5, {5, 6, 7}},  // exchanged
        {2, 2.5f, {2}},                        // under one second: the minimum
        {3, 3, {3}},       {0, 1.9f, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minTime);
        cAmbientSet set(*m_manager, "t");
        set.AddEntry("bird", c.minTime, c.maxTime, 0);
        std::set<float> seen;
        // Each Start draws the delay anew. For 5 to 8 the range of 3 gives offsets 0, 1 and 2, so
        // 8 itself must not turn up; 200 draws make it practically certain that each expected
        // value does.
        for (int i = 0; i < 200; ++i) {
            set.Start();
            seen.insert(set.GetEntries()[0].countdown);
        }
        EXPECT_EQ(seen, c.delays);
    }
}

TEST_F(AmbientSetTest, EqualWeightsAreChosenAboutEquallyAndOnlyOneOfTheChainIsActive) {
    cAmbientSet* set = LoadSet("field",
                               "<sound id='bird' weight='1'/><sound id='wind' weight='1'/>"
                               "<sound id='rain' weight='0' min_time='1'/>");
    // The two entries of weight 1 share a chain, from which each Start picks one, while the
    // weight-0 entry stands outside it. For 2000 even picks the standard deviation is about 22, so
    // a tolerance of 100 rarely fails by chance.
    std::map<int32_t, int> picks;
    for (int i = 0; i < 2000; ++i) {
        set->Start();
        ASSERT_EQ(set->GetActive().size(), 2u);
        EXPECT_EQ(set->GetActive()[0], 2);  // the weight-0 entry repeats on its own
        ++picks[set->GetActive()[1]];
    }
    EXPECT_EQ(picks.size(), 2u);
    EXPECT_NEAR(picks[0], 1000, 100);
    EXPECT_NEAR(picks[1], 1000, 100);
}

TEST_F(AmbientSetTest, EntriesPlayWhenDueAndWaitANewDelayAfterwards) {
    // Equal times fix the delay at 0.5, and two steps of 0.25 add up to it exactly in floating
    // point.
    cAmbientSet* set = LoadSet("pond", "<sound id='bird' min_time='0.5' max_time='0.5'/>");
    set->Start();
    Frame(0.25f);
    EXPECT_EQ(HeldRecords(set), 0);
    Frame(0.25f);  // due: queued, started by the next update
    ASSERT_EQ(HeldRecords(set), 1);
    const cPlayingSound* record = set->GetEntries()[0].record;
    const std::vector<float> mix = Frame(0.005f);
    EXPECT_FLOAT_EQ(mix.front(), 0.25f);
    EXPECT_TRUE(record->GetChannel());
    // The 441-frame sound ends; the entry lets go and counts down again.
    FramesUntil([&] { return HeldRecords(set) == 0; }, 0.005f, 20);
    EXPECT_EQ(HeldRecords(set), 0);
    // The new countdown is the whole delay, not shortened by the frame in which the sound ended.
    EXPECT_FLOAT_EQ(set->GetEntries()[0].countdown, 0.5f);
}

// A started set decodes its sounds at once and holds them: each repeat plays
// them without reading the file again (here spoilt after the start). An Ogg
// file held in memory is otherwise decoded only at its first play.
TEST_F(AmbientSetTest, AStartedSetHoldsItsDecodedSoundsUntilStopped) {
    WriteAsset("sfx/song.ogg", EncodeOggVorbis(SineFrames(441, 1, kRate, 440.0, 0.5f), 1, kRate));
    LoadTable(
        "<sound id='bird' source='sfx/bird.wav' group='ambient'/>"
        "<sound id='song' source='sfx/song.ogg' group='ambient'/>");
    for (const char* id : {"bird", "song"}) {
        SCOPED_TRACE(id);
        cAmbientSet* set = LoadSet(id, std::string("<sound id='") + id + "' min_time='0.5' max_time='0.5'/>");
        set->Start();
        ASSERT_TRUE(set->GetEntries()[0].sound);
        // The file is spoilt only after Start, so the plays below can succeed only from data
        // already held.
        WriteAsset(std::string("sfx/") + id + (id[0] == 'b' ? ".wav" : ".ogg"), "not a sound");
        for (int play = 0; play < 2; ++play) {
            SCOPED_TRACE(play);
            FramesUntil([&] { return HeldRecords(set) == 1; }, 0.05f, 40);
            ASSERT_EQ(HeldRecords(set), 1);
            const std::vector<float> mix = Frame(0.005f);
            float loudest = 0.0f;
            for (float v : mix) loudest = std::max(loudest, std::fabs(v));
            // Ogg Vorbis is lossy, so the loudest sample is compared with a low threshold instead
            // of an exact value.
            EXPECT_GT(loudest, 0.01f);
            FramesUntil([&] { return HeldRecords(set) == 0; }, 0.005f, 20);
        }
        set->StopAll();
        EXPECT_FALSE(set->GetEntries()[0].sound);
    }
}

TEST_F(AmbientSetTest, StoppingSilencesTheSetForGoodAndTheSameSetKeepsPlaying) {
    // A looping sound never ends by itself, so a record that disappears below was let go by the
    // change of set.
    LoadTable("<sound id='loop' source='sfx/bird.wav' loop='true'/>");
    cAmbientSet* old = LoadSet("old", "<sound id='loop'/>");
    cAmbientSet* next = LoadSet("next", "<sound id='loop'/>");
    old->Start();
    Frame(0.01f);
    Frame(0.01f);
    ASSERT_EQ(HeldRecords(old), 1);

    // A move into the same location: the set goes on.
    m_manager->ChangeAmbientSet("old", "old");
    EXPECT_EQ(old->GetActive().size(), 1u);
    Frame(0.01f);
    Frame(0.01f);
    EXPECT_EQ(HeldRecords(old), 1);

    // A move elsewhere: the old set is silent from now on, the new one plays.
    m_manager->ChangeAmbientSet("next", "old");
    EXPECT_TRUE(old->GetActive().empty());
    EXPECT_EQ(HeldRecords(old), 0);
    // Twenty more frames give the old set time to start again if anything in it were still
    // counting down.
    for (int i = 0; i < 20; ++i) Frame(0.01f);
    EXPECT_EQ(HeldRecords(old), 0);
    EXPECT_EQ(HeldRecords(next), 1);
    EXPECT_EQ(m_manager->GetPlaying().size(), 1u);
}

}  // namespace
}  // namespace hoe_test
