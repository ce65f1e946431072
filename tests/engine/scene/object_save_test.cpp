// The saved state of scene objects and transformations: the keys written, the
// run-time animation that resumes after loading, the subtrees that do not
// save, and the playing sounds kept only while the sound manager asks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/save_archive.h"
#include "engine/media/sound_fixture.h"
#include "engine/scene/graphics_test_util.h"
#include "engine/scene/object_test_util.h"
#include "media/playing_sound.h"
#include "scene/controller_library.h"
#include "scene/transform_controller.h"

namespace {

using hoe_test::LoadObject;

// The nested record under the key, read like the loaders read it.
std::unique_ptr<cSaveArchive> Nested(cSaveArchive& parent, const std::string& key) {
    // A missing key gives null, which the tests use to show that a record was not written. The
    // value found belongs to the parent's document, so the tests keep the outermost record while
    // they use the result.
    rapidjson::Value* value = parent.FindObject(key);
    if (!value) return nullptr;
    auto child = std::make_unique<cSaveArchive>();
    child->SetCurrentObject(parent, value);
    return child;
}

// The object's record as a loader sees it after the bytes went to a profile.
std::unique_ptr<cSaveArchive> Saved(cObject& object) {
    // The local record ends with this function, and the caller gets the reread one. The object's
    // keys lie below its name in it, which is why the tests go on with Nested and "box".
    cSaveArchive record;
    object.SaveState(record, "");
    return hoe_test::Reread(record);
}

float Float(const cSaveArchive& record, const std::string& key) {
    // The odd starting value makes a missing key show up in later comparisons too. The check is
    // not fatal because gtest allows fatal ones only in functions returning void.
    float value = -12345.0f;
    EXPECT_TRUE(record.GetFloat(key, value)) << key;
    return value;
}

// Clears the controller library before and after each test. Files are written anew under the same
// name, so a controller kept from an earlier test could answer for the wrong content.
class ObjectSave : public hoe_test::ObjectTest {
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

// The track is the start of the key names in the saved record, dot included where there is one,
// and x is the target expected in it.
struct stRunTimeCase {
    const char* name;
    int property;
    bool relative;
    bool spline;
    const char* track;
    float x;
};

TEST_F(ObjectSave, RunTimeAnimationsSaveTheTimeLeftAndTheirTarget) {
    const stRunTimeCase cases[] = {
        {"absolute", kPropertyPosition, false, false, ".cc_position", 100.0f},
        // Relative: what is left of the move, 100 x 1.5 / 2.
        {"relative", kPropertyPosition, true, false, ".cc_position", 75.0f},
        // Spline keys answer no time; the key list has it.
        {"spline", kPropertyPosition, false, true, ".cc_position", 100.0f},
        // Written without a dot after the prefix, as saves have it.
        {"scale", kPropertyScale, false, false, "cc_scale", 100.0f},
    };
    for (const stRunTimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = Load("<object name='box'/>");
        if (c.property == kPropertyScale) object->SetScale({0.5f, 0.5f});
        // Two seconds towards 100 on x and 0 on y. The half second that follows leaves 2 - 0.5 =
        // 1.5, the time each row expects.
        cTransformation::AnimateProperty(object.get(), c.property, 2.0f, c.relative, c.spline, false, 100.0f, 0.0f);
        object->Update(0.5f);
        auto record = Saved(*object);
        auto own = Nested(*record, "box");
        ASSERT_TRUE(own);
        bool custom = false;
        EXPECT_TRUE(own->GetBool("custom_controller", custom) && custom);
        auto keys = Nested(*own, "custom_controller_data");
        ASSERT_TRUE(keys);
        EXPECT_FLOAT_EQ(Float(*keys, std::string(c.track) + ".time"), 1.5f);
        EXPECT_FLOAT_EQ(Float(*keys, std::string(c.track) + ".x"), c.x);
        EXPECT_FLOAT_EQ(Float(*keys, std::string(c.track) + ".y"), 0.0f);
        // Both flags start as the opposite of what is expected, so a read that leaves them alone
        // cannot pass by chance.
        bool spline = !c.spline, append = !c.relative;
        EXPECT_TRUE(keys->GetBool(std::string(c.track) + ".spline", spline));
        EXPECT_TRUE(keys->GetBool(std::string(c.track) + ".append", append));
        EXPECT_EQ(spline, c.spline);
        EXPECT_EQ(append, c.relative);
        // Only the tracks that run are written.
        float unused = 0.0f;
        // Pivot was not animated, so its track must be absent and not written with a time of zero.
        EXPECT_FALSE(keys->GetFloat(".cc_pivot.time", unused));
    }
}

TEST_F(ObjectSave, AnAnimationSavedHalfwayResumesToItsTarget) {
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative" : "absolute");
        auto object = Load("<object name='box'/>");
        cTransformation::AnimateProperty(object.get(), kPropertyPosition, 2.0f, relative, false, false, 100.0f, 0.0f);
        // A quarter of the two seconds has passed, so x is 100 x 0.5 / 2 = 25 in both modes.
        object->Update(0.5f);
        EXPECT_FLOAT_EQ(object->GetPosition().x, 25.0f);
        auto record = Saved(*object);

        auto fresh = Load("<object name='box'/>");
        fresh->LoadState(*record, "");
        EXPECT_FLOAT_EQ(fresh->GetPosition().x, 25.0f);
        ASSERT_TRUE(fresh->GetController());
        // Half of the remaining 1.5 seconds covers half of the remaining 75: 25 + 37.5 = 62.5. A
        // restart with the full two seconds would be behind that.
        fresh->Update(0.75f);
        EXPECT_FLOAT_EQ(fresh->GetPosition().x, 62.5f);
        fresh->Update(0.75f);
        // Both modes end at 100 although they save different numbers: the absolute one its target
        // 100, the relative one the 75 still to be added to 25.
        EXPECT_FLOAT_EQ(fresh->GetPosition().x, 100.0f);
        EXPECT_FLOAT_EQ(fresh->GetPosition().y, 0.0f);
    }
}

TEST_F(ObjectSave, PlainKeysAndPlacementComeBackWithoutEvents) {
    // The handlers for showing and hiding are there so that loading the hidden state would be
    // noticed if it fired an event.
    const std::string xml = "<object name='box' cursor='hand'>" + hoe_test::Handlers({"OnShow", "OnHide"}) +
                            "<transform><position x='5' y='6'/></transform></object>";
    auto object = Load(xml);
    object->SetVisible(false, 0.0f, false);
    object->SetPosition({40.0f, 30.0f});
    object->SetRotation(45.0f);
    object->SetOpacity(0.5f);
    object->SetCursor("look");
    object->SetPicked(true);
    object->SetHintState(3);
    object->SetTimer(2.0f, 4.0f, 1.0f);
    auto record = Saved(*object);
    auto transformation = Nested(*Nested(*record, "box"), "transformation");
    ASSERT_TRUE(transformation);
    // Starts as true, so the false checked below must have been read from the record.
    bool hasController = true;
    EXPECT_TRUE(transformation->GetBool(".has_controller", hasController));
    EXPECT_FALSE(hasController);
    EXPECT_FLOAT_EQ(Float(*transformation, ".rotation"), 45.0f);

    auto fresh = Load(xml);
    // Drops what the steps before have recorded; from here on only LoadState can add a run.
    host.runs.clear();
    fresh->LoadState(*record, "");
    EXPECT_EQ(fresh->GetPosition(), PG50::TVec2(40.0f, 30.0f));
    EXPECT_FLOAT_EQ(fresh->GetRotation(), 45.0f);
    EXPECT_FLOAT_EQ(fresh->GetOpacity(), 0.5f);
    EXPECT_EQ(fresh->GetCursor(), "look");
    EXPECT_TRUE(fresh->IsPicked());
    EXPECT_EQ(fresh->GetHintState(), 3);
    EXPECT_FLOAT_EQ(fresh->GetTimerRemaining(), 2.0f);
    EXPECT_FLOAT_EQ(fresh->GetTimerPhase(), 1.0f);
    EXPECT_FALSE(fresh->IsVisible());
    EXPECT_TRUE(host.runs.empty());

    // A record without the object, or an empty one, changes nothing.
    cSaveArchive other;
    // The record holds one key but nothing named "box", so the position stays the 5, 6 from the
    // XML.
    other.PutBool("other", true);
    auto untouched = Load(xml);
    untouched->LoadState(*hoe_test::Reread(other), "");
    EXPECT_EQ(untouched->GetPosition(), PG50::TVec2(5.0f, 6.0f));
}

TEST_F(ObjectSave, AControllerFromAFileIsSavedWithThePlacement) {
    // The track moves 80 in two seconds, which is 40 a second: 20 after half a second and 40 after
    // a whole one.
    dir.Write("fx.xml",
              "<root><objects><object id='slide'><Transform><Position>"
              "<key time='0' x='0' y='0'/><key time='2' x='80' y='0'/>"
              "</Position></Transform></object></objects></root>");
    auto object = Load("<object name='box'/>");
    object->AttachController(GetController("fx.xml", "slide"), false);
    object->Update(0.5f);
    EXPECT_FLOAT_EQ(object->GetPosition().x, 20.0f);
    auto record = Saved(*object);
    auto own = Nested(*record, "box");
    bool custom = false;
    // Only animations made at run time write their keys. A controller from a file is stored as
    // source, id and time and is looked up again on loading.
    EXPECT_FALSE(own->GetBool("custom_controller", custom));
    auto transformation = Nested(*own, "transformation");
    bool hasController = false;
    std::string source, id;
    EXPECT_TRUE(transformation->GetBool(".has_controller", hasController) && hasController);
    EXPECT_TRUE(transformation->GetString(".controller_source", source));
    EXPECT_TRUE(transformation->GetString(".controller_id", id));
    EXPECT_EQ(source, "fx.xml");
    EXPECT_EQ(id, "slide");
    EXPECT_FLOAT_EQ(Float(*transformation, ".controller_time"), 0.5f);

    auto fresh = Load("<object name='box'/>");
    fresh->LoadState(*record, "");
    ASSERT_TRUE(fresh->GetController());
    EXPECT_FLOAT_EQ(fresh->GetController()->GetTime(), 0.5f);
    // The resumed time 0.5 and this half second make 1.0, hence 40. Without the saved time the
    // object would be at 20 again.
    fresh->Update(0.5f);
    EXPECT_FLOAT_EQ(fresh->GetPosition().x, 40.0f);

    // A controller that no longer resolves: the placement is still read.
    object->ResetTransform();
    fresh->ResetTransform();
    dir.Write("fx.xml", "<root/>");
    // The file no longer has the id, but the library may still hold what it read before. Clearing
    // it forces a new lookup, which then fails.
    ResetControllerLibraryForTests();
    auto orphan = Load("<object name='box'/>");
    orphan->LoadState(*record, "");
    EXPECT_FALSE(orphan->GetController());
    // The position was saved beside the controller's keys and does not depend on them, so the
    // object stays where it was at 0.5 seconds.
    EXPECT_FLOAT_EQ(orphan->GetPosition().x, 20.0f);
}

TEST_F(ObjectSave, ChildrenThatDoNotSaveAreNeitherWrittenNorRead) {
    const std::string xml =
        "<object name='root'><object name='kept'/><object name='skipped' saving_enabled='false'>"
        "<object name='inner'/></object></object>";
    auto tree = Load(xml);
    ASSERT_FALSE(tree->FindChild("skipped", false)->IsSavingEnabled());
    for (cObject* child : tree->GetChildren()) child->SetPosition({9.0f, 9.0f});
    // Moved as well, so that the subtree below "skipped" has a state that could have been written.
    tree->FindChild("inner", true)->SetPosition({9.0f, 9.0f});
    auto record = Saved(*tree);
    auto own = Nested(*record, "root");
    EXPECT_TRUE(Nested(*own, "kept"));
    EXPECT_FALSE(Nested(*own, "skipped"));

    // Read back into a tree whose "skipped" does save: the record has none.
    cSaveArchive forged;
    {
        auto full = Load(xml);
        // With the flag switched on, this tree writes "skipped" at 7, 7, which gives a record that
        // does hold the subtree.
        full->FindChild("skipped", false)->SetSavingEnabled(true);
        for (cObject* child : full->GetChildren()) child->SetPosition({7.0f, 7.0f});
        full->SaveState(forged, "");
    }
    // Here the XML has saving switched off for "skipped", so its record is passed over and it
    // stays at 0, 0 while "kept" moves to 7, 7. The flag is checked on reading as well as on
    // writing.
    auto fresh = Load(xml);
    fresh->LoadState(*hoe_test::Reread(forged), "");
    EXPECT_EQ(fresh->FindChild("kept", false)->GetPosition(), PG50::TVec2(7.0f, 7.0f));
    EXPECT_EQ(fresh->FindChild("skipped", false)->GetPosition(), PG50::TVec2(0.0f, 0.0f));
}

TEST_F(ObjectSave, RecordsOfTheWrongShapeChangeNothing) {
    // Each record is parsed from text, as a damaged or edited profile gives it.
    const char* records[] = {
        R"({"r":{"box":7}})",
        R"({"r":{"box":{"transformation":3,"visible":"no","hint_priority":-4,"graphic_00":true}}})",
        R"({"r":{"box":{"custom_controller":true,"custom_controller_data":"x"}}})",
        R"({"r":{"box":{"custom_controller":true,"custom_controller_data":{".cc_position.time":-2.5}}}})",
        R"({"r":{"box":{"transformation":{".has_controller":true,".controller_source":"none.xml",)"
        R"(".controller_id":"z"},"th_source":"","sounds_cnt":-3,"child":[1,2]}}})",
    };
    for (const char* text : records) {
        SCOPED_TRACE(text);
        auto object = Load("<object name='box'><object name='child'/><graphics name='g'/></object>");
        // Differs from the default position, so a loader that reset the placement would be caught
        // as well as one that took a bad value.
        object->SetPosition({3.0f, 4.0f});
        cSaveArchive record;
        ASSERT_TRUE(record.ParseText("r", text));
        object->LoadState(record, "");
        EXPECT_EQ(object->GetPosition(), PG50::TVec2(3.0f, 4.0f));
        EXPECT_TRUE(object->IsVisible());
        // The value of an object whose XML sets no priority; the -4 in the second row must not get
        // through.
        EXPECT_EQ(object->GetHintPriority(), 100);
        EXPECT_FALSE(object->GetController());
        EXPECT_TRUE(object->GetPendingSounds().empty());
    }
}

// Builds on the sound fixture and not on ObjectTest, because playing sounds needs its manager and
// assets. It therefore brings its own host double and loads objects through the free function.
class ObjectSaveSounds : public hoe_test::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        PG50::pfDebugSetQuiet(true);
        WriteAsset("sounds/long.wav", hoe_test::ConstantWav(kRate, 1000));
        LoadTable("<sound id='bell' source='sounds/long.wav' group='sound'/>"
                  "<sound id='hum' source='sounds/long.wav' group='ambient' loop='true'/>");
    }
    void TearDown() override {
        // The test switches this on, so it is switched off while the manager still exists, before
        // the base fixture takes down its part.
        m_manager->SetSavingSounds(false);
        PG50::pfDebugSetQuiet(false);
        SoundTest::TearDown();
    }
    hoe_test::cSceneHostDouble host;
};

TEST_F(ObjectSaveSounds, PlayingSoundsAreKeptOnlyWhileTheManagerAsks) {
    auto object = LoadObject("<object name='box'/>");
    object->PlaySound("bell", true, false, 0.0f, false);
    object->PlaySound("hum", true, false, 0.0f, false);
    Frame(0.05f);

    auto without = Saved(*object);
    auto own = Nested(*without, "box");
    // Starts at -1, which no saved count would be; the same variable is read again once the
    // manager asks for sounds.
    int32_t count = -1;
    std::string name;
    EXPECT_FALSE(own->GetInt("sounds_cnt", count));
    EXPECT_FALSE(own->GetString("sound_00", name));
    auto quiet = LoadObject("<object name='box'/>");
    quiet->LoadState(*without, "");
    EXPECT_TRUE(quiet->GetPendingSounds().empty());

    m_manager->SetSavingSounds(true);
    auto with = Saved(*object);
    // Moves on to the new record, since the old one still describes the save without sounds.
    own = Nested(*with, "box");
    EXPECT_TRUE(own->GetInt("sounds_cnt", count));
    EXPECT_EQ(count, 2);
    auto restored = LoadObject("<object name='box'/>");
    restored->LoadState(*with, "");
    // Loading leaves the names waiting in the order in which they were played.
    EXPECT_EQ(restored->GetPendingSounds(), (std::vector<std::string>{"bell", "hum"}));

    // A count larger than the names stored restores only those there are.
    cSaveArchive forged;
    {
        cSaveArchive box;
        box.PutString("sound_00", "bell");
        // One name is stored against a count of two billion. The loader must stop where the names
        // end, or it would run through all those numbers and add empty entries.
        box.PutInt("sounds_cnt", 2000000000);
        forged.PutObject("box", box.GetRootObject());
    }
    auto bounded = LoadObject("<object name='box'/>");
    bounded->LoadState(*hoe_test::Reread(forged), "");
    EXPECT_EQ(bounded->GetPendingSounds(), std::vector<std::string>{"bell"});
}

}  // namespace
