// The actions on the target object: visibility, timers, graphics, colour and
// opacity, keyframe controllers and property animation, drawing order,
// widgets' commands and object flags.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "media/input_manager.h"
#include "objects/editbox.h"
#include "objects/static_text.h"
#include "objects/widget_kinds.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "scene/controller_library.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/part_animation.h"
#include "scene/transform_controller.h"

namespace {

using hoe_test::ActionTest;

// An object of a widget's class code, standing for the widget until it lands.
class cWidgetStandIn : public cObject {
public:
    // The name lets Find reach the object, and the class code marks it as a slider, label and so
    // on. There is no widget behaviour behind it, so what the tests see is the call the controller
    // records.
    cWidgetStandIn(const std::string& name, int32_t code) {
        SetName(name);
        SetClassCode(code);
    }
};

// A controller file: "fade" drives the opacity (blend "add"), "move" the
// position over 2 s.
const char* kControllers = R"(<root><objects>
  <object id="fade" BlendingMode="add"><Transform>
    <Opacity><key time="0" x="0"/><key time="1" x="100"/></Opacity></Transform></object>
  <object id="move" BlendingMode="multiply"><Transform>
    <Position><key time="0" x="0" y="0"/><key time="2" x="100" y="0"/></Position></Transform></object>
</objects></root>)";

class ObjectActionTest : public ActionTest {
protected:
    // The library is reset before anything is loaded, and fx/moves.xml is written before an action
    // can ask for it.
    ObjectActionTest() {
        // A run that shut down before frees the pool for good, and the
        // library keeps files by path from other folders.
        ResetControllerLibraryForTests();
        dir.Write("fx/moves.xml", kControllers);
        // The order of the graphics matters, because tests use their indexes: 0 is the unnamed
        // animation, 1 is "glow" and 2 is the particle system "sparks". Index 0 is also the first
        // unnamed graphic, which several actions pick when their name is empty.
        EnterHall(R"(<object name="sprite">
                       <graphics type="animation"/>
                       <graphics name="glow" type="animation" reverse="false"/>
                       <graphics name="sparks" type="particle_system"/>
                       <object name="child"/>
                     </object>
                     <object name="plain"/>
                     <object name="other"/>)");
        sprite = Find("sprite");
        for (auto [name, code] : {std::pair{"label", kClassStaticText}, {"field", kClassEditbox},
                                  {"slider", kClassSlider}, {"spinner", kClassSpinner}, {"pager", kClassPager},
                                  {"route", kClassRoute}}) {
            Find("hall")->AddChild(new cWidgetStandIn(name, code));
        }
        // Drops whatever was recorded while the hall was being entered, so a test can compare the
        // complete list with its own actions.
        actions->calls.clear();
    }
    // There is no range check; with the hall above, the index must be 0, 1 or 2.
    cGraphics* Graphic(size_t index) { return sprite->GetGraphics()[index]; }

    cObject* sprite = nullptr;
};

TEST_F(ObjectActionTest, VisibilityEnablingAndTimers) {
    // The attribute is spelled "recurent" in the scripts, and it is what carries the change down
    // to the child. IsVisible turns false at once, although the fade of 0.5 s has only been
    // started.
    ASSERT_TRUE(Run(sprite, R"(<action type="ShowObject" value="false" fade_time="0.5" recurent="true"/>)"));
    EXPECT_FALSE(sprite->IsVisible());
    EXPECT_FALSE(Find("child")->IsVisible());
    EXPECT_FLOAT_EQ(sprite->GetFadeTime(), 0.5f);

    // Four actions in one handler, each with its own target: the object, the unnamed graphic, no
    // graphic because the name is missing, and "glow". Graphic 0 ends up disabled but still
    // visible, which shows that the two states are separate.
    ASSERT_TRUE(Run(sprite, R"(<action type="EnableObject" value="false"/><action type="EnableGraphics" value="false"/>
                               <action type="ShowGraphics" value="false"/>
                               <action type="ShowGraphics" graphics="glow" value="false" fade_time="0.2"/>)"));
    EXPECT_FALSE(sprite->IsEnabled());
    EXPECT_TRUE(Find("child")->IsEnabled()) << "not recurent";
    EXPECT_FALSE(Graphic(0)->IsEnabled()) << "an empty name is the first unnamed graphic";
    EXPECT_TRUE(Graphic(0)->IsVisible()) << "ShowGraphics needs a name";
    EXPECT_FALSE(Graphic(1)->IsVisible());

    // The sprite is hidden and disabled by now, and the actions still work on it. The remaining
    // time starts at the full duration and the phase at 0.
    ASSERT_TRUE(Run(sprite, R"(<action type="StartTimer" period="0.5" duration="3"/>)"));
    EXPECT_FLOAT_EQ(sprite->GetTimerRemaining(), 3.0f);
    EXPECT_FLOAT_EQ(sprite->GetTimerPeriod(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->GetTimerPhase(), 0.0f);
    // The random part is added on top of the duration, so with duration 3 and random 1 the
    // remaining time lies between 3 and 4. The test checks the range, since the exact value
    // differs from run to run.
    ASSERT_TRUE(Run(sprite, R"(<action type="StartTimer" period="0.5" duration="3" random="1"/>)"));
    EXPECT_GE(sprite->GetTimerRemaining(), 3.0f);
    EXPECT_LE(sprite->GetTimerRemaining(), 4.0f);
    // Stopping clears the period as well as the remaining time.
    ASSERT_TRUE(Run(sprite, R"(<action type="StopTimer"/>)"));
    EXPECT_EQ(sprite->GetTimerRemaining(), 0.0f);
    EXPECT_EQ(sprite->GetTimerPeriod(), 0.0f);
}

TEST_F(ObjectActionTest, GraphicsPlayback) {
    // The sprite's own playback is not involved: the action works on one graphic, and
    // reverse="true" is read back as the number 1.
    ASSERT_TRUE(Run(sprite, R"(<action type="PlayAnim" reverse="true"/>)"));
    EXPECT_TRUE(Graphic(0)->GetAnimation().playing) << "an empty name plays the first unnamed graphic";
    EXPECT_EQ(Graphic(0)->GetAnimation().reverse, 1);
    EXPECT_FALSE(Graphic(1)->GetAnimation().playing);
    // "#1" selects by index from 0, so it reaches "glow" although that graphic has a name.
    // StopAnim without a name stops graphic 0, which the step before had started, and leaves
    // graphic 1 playing.
    ASSERT_TRUE(Run(sprite, R"(<action type="PlayAnim" graphics="#1"/><action type="StopAnim"/>)"));
    EXPECT_TRUE(Graphic(1)->GetAnimation().playing) << "#1 is the second graphic";
    EXPECT_FALSE(Graphic(0)->GetAnimation().playing);

    // Restart: the named graphic, or every graphic when the name finds none
    // or finds an unnamed one.
    for (cGraphics* g : sprite->GetGraphics()) g->Stop();
    // The graphics were stopped just before, so a playing one can only come from this action.
    ASSERT_TRUE(Run(sprite, R"(<action type="RestartGraphics" graphics="glow"/>)"));
    EXPECT_FALSE(Graphic(0)->GetAnimation().playing);
    EXPECT_TRUE(Graphic(1)->GetAnimation().playing);
    // Two routes to the same result: "" finds graphic 0, which has no name, and "missing" finds
    // nothing. Both restart the whole set.
    for (const char* name : {"", "missing"}) {
        // Stopping again in each round keeps the second name from passing on what the first one
        // started.
        for (cGraphics* g : sprite->GetGraphics()) g->Stop();
        ASSERT_TRUE(Run(sprite, std::string("<action type='RestartGraphics' graphics='") + name + "'/>"));
        EXPECT_TRUE(Graphic(0)->GetAnimation().playing) << name;
        EXPECT_TRUE(Graphic(1)->GetAnimation().playing) << name;
    }
}

// The last two columns of a case are the expected opacities of the sprite and of "glow". An empty
// name addresses the object itself, so 1.7 is held to 1 and -0.2 to 0 there, while "glow" keeps
// its 1.
TEST_F(ObjectActionTest, OpacityIsHeldToZeroOne) {
    struct Case {
        const char* graphics;
        const char* value;
        float object;
        float glow;
    } cases[] = {
        {"", "1.7", 1.0f, 1.0f},
        {"", "-0.2", 0.0f, 1.0f},
        {"", "0.25", 0.25f, 1.0f},
        {"glow", "-0.2", 1.0f, 0.0f},
        {"glow", "0.6", 1.0f, 0.6f},
        {"missing", "0.3", 1.0f, 1.0f},
    };
    // A name that finds no graphic changes nothing: "missing" with 0.3 leaves both at 1, with no
    // fallback to the object as SetTransform has.
    for (const Case& c : cases) {
        // Both opacities go back to 1 before each case, so a column of 1 means either untouched or
        // held at the upper limit.
        sprite->SetOpacity(1.0f);
        Graphic(1)->SetOpacity(1.0f);
        ASSERT_TRUE(Run(sprite, std::string("<action type='SetOpacity' graphics='") + c.graphics + "' value='" +
                                    c.value + "'/>"));
        EXPECT_FLOAT_EQ(sprite->GetOpacity(), c.object) << c.graphics << " " << c.value;
        EXPECT_FLOAT_EQ(Graphic(1)->GetOpacity(), c.glow) << c.graphics << " " << c.value;
    }
}

TEST_F(ObjectActionTest, ColourShadowAndScrolling) {
    // An empty name on a plain object colours its first unnamed graphic.
    ASSERT_TRUE(Run(sprite, R"(<action type="SetColor" r="255" g="0" b="51" a="255"/>
                               <action type="SetShadowParams" graphics="glow" x="2" y="3" a="255"/>
                               <action type="SetShadowParams" graphics="#0"/>)"));
    // Channels are given from 0 to 255 and stored from 0 to 1: 255 becomes 1 and 51 becomes 51 /
    // 255 = 0.2.
    EXPECT_NEAR(Graphic(0)->GetColor().r, 1.0f, 1e-6);
    EXPECT_NEAR(Graphic(0)->GetColor().b, 0.2f, 1e-6);
    EXPECT_TRUE(Graphic(1)->HasShadow());
    EXPECT_EQ(Graphic(1)->GetShadowOffset(), PG50::TVec2(2, 3));
    // The action for "#0" gives no x or y, so the offset is (0, 0), which counts as no shadow.
    EXPECT_FALSE(Graphic(0)->HasShadow()) << "a shadow at (0, 0) is off";

    // With a name that is found, the direction reaches that graphic alone, and graphic 0 keeps (0,
    // 0).
    ASSERT_TRUE(Run(sprite, R"(<action type="SetUVDirection" graphics="glow" u="1" v="2"/>)"));
    EXPECT_EQ(Graphic(1)->GetUVDirection(), PG50::TVec2(1, 2));
    EXPECT_EQ(Graphic(0)->GetUVDirection(), PG50::TVec2(0, 0));
    // A name that is not found spreads the direction to the whole set, and "glow" loses the (1, 2)
    // it had.
    ASSERT_TRUE(Run(sprite, R"(<action type="SetUVDirection" graphics="missing" u="3" v="4"/>)"));
    for (cGraphics* g : sprite->GetGraphics()) EXPECT_EQ(g->GetUVDirection(), PG50::TVec2(3, 4));

    // A plain object without graphics is left alone.
    ASSERT_TRUE(Run(Find("plain"), R"(<action type="SetColor" r="0"/><action type="SetShadowParams" x="1"/>)"));
    // This covers the sprite's actions too. Its colour and shadow went straight to the graphics,
    // because the controller's text calls would have been logged.
    EXPECT_TRUE(actions->calls.empty());
}

TEST_F(ObjectActionTest, PropertyAnimation) {
    // A graphic that does not exist: the object is animated instead; a time
    // of 0 places it at once.
    ASSERT_TRUE(Run(sprite, R"(<action type="SetTransform" graphics="missing" prop_type="position" x="40" y="30"/>)"));
    // No time is given, which counts as 0. The child has no offset of its own, so its world
    // position below is the same (40, 30).
    EXPECT_EQ(sprite->GetPosition(), PG50::TVec2(40, 30));
    EXPECT_EQ(Find("child")->GetWorldMatrix().GetTranslation(), PG50::TVec2(40, 30));

    // Scale is given in percent: 200 becomes 2.0 and 50 becomes 0.5. With a time of 1 the change
    // runs through a controller on the graphic.
    ASSERT_TRUE(Run(sprite, R"(<action type="SetTransform" graphics="glow" prop_type="scale" x="200" y="50" time="1"/>)"));
    ASSERT_NE(Graphic(1)->GetController(), nullptr);
    // Also shows that the immediate placement above left no controller behind on the object.
    EXPECT_EQ(sprite->GetController(), nullptr);
    // One step of the whole second takes the animation to its end, where the target values can be
    // compared.
    Graphic(1)->GetController()->Update(1.0f);
    EXPECT_EQ(Graphic(1)->GetScale(), PG50::TVec2(2.0f, 0.5f));

    // No property, or one the list does not know: nothing.
    for (const char* property : {"", "Position", "colour"}) {
        // The names are case-sensitive: "Position" is not "position". The action still returns
        // true, so the check is that the sprite stays at (40, 30) and does not move to (1, 1).
        ASSERT_TRUE(Run(sprite, std::string("<action type='SetTransform' prop_type='") + property +
                                    "' x='1' y='1'/>"));
        EXPECT_EQ(sprite->GetPosition(), PG50::TVec2(40, 30)) << property;
    }
}

TEST_F(ObjectActionTest, KeyframeControllers) {
    // A graphic that does not exist starts nothing and gives the controller
    // back to its pool (which holds one to begin with).
    NewTransformController()->Release();
    // Taken while the pool holds at least one controller. Borrowing one and giving it back then
    // leaves the count unchanged, and a controller that was not returned would show as one fewer.
    const size_t free = GetFreeControllerCount();
    ASSERT_GT(free, 0u);
    ASSERT_TRUE(Run(sprite, R"(<action type="StartTransform" graphics="missing" source="fx/moves.xml" id="move"/>)"));
    EXPECT_EQ(Graphic(0)->GetController(), nullptr);
    EXPECT_EQ(sprite->GetController(), nullptr);
    EXPECT_EQ(GetFreeControllerCount(), free);
    // The file exists but has no object with this id, so nothing is started on the sprite.
    ASSERT_TRUE(Run(sprite, R"(<action type="StartTransform" source="fx/moves.xml" id="nothing"/>)"));
    EXPECT_EQ(sprite->GetController(), nullptr);

    // On a graphic: its blending becomes the controller's.
    ASSERT_TRUE(Run(sprite, R"(<action type="StartTransform" graphics="glow" source="fx/moves.xml" id="move"
                                       loop="true" speed="2" reverse="true"/>)"));
    // Kept for the stop and resume checks at the end, where this controller and the sprite's must
    // react separately.
    cTransformController* move = Graphic(1)->GetController();
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->IsLooping());
    EXPECT_FLOAT_EQ(move->GetSpeed(), 2.0f);
    EXPECT_TRUE(move->IsReversed());
    // "multiply" from the file is blend mode 4 here.
    EXPECT_EQ(Graphic(1)->GetBlendMode(), 4);

    // On the object: a fade under way ends when the controller drives the
    // opacity; graphics drawn normally take its blending.
    Graphic(2)->SetBlendMode(3);
    // Hiding at once and then showing over 2 s leaves a fade that has just begun, since no time
    // passes in between.
    sprite->SetVisible(false, 0.0f, false);
    sprite->SetVisible(true, 2.0f, false);
    // Without this the later equality would prove nothing, because a finished fade also has
    // elapsed equal to its time.
    ASSERT_LT(sprite->GetFadeElapsed(), sprite->GetFadeTime());
    ASSERT_TRUE(Run(sprite, R"(<action type="StartTransform" source="fx/moves.xml" id="fade"/>)"));
    ASSERT_NE(sprite->GetController(), nullptr);
    // The fade is brought to its end rather than left running, as otherwise two sources would set
    // the opacity.
    EXPECT_EQ(sprite->GetFadeElapsed(), sprite->GetFadeTime());
    // "add" is mode 2, and graphic 0 takes it because it was drawn normally. Graphic 1 keeps 4
    // from the earlier "move", and graphic 2 keeps the 3 set above.
    EXPECT_EQ(Graphic(0)->GetBlendMode(), 2);
    EXPECT_EQ(Graphic(1)->GetBlendMode(), 4) << "already not normal";
    EXPECT_EQ(Graphic(2)->GetBlendMode(), 3);

    // Stop and resume: the object's controller, or the named graphic's.
    ASSERT_TRUE(Run(sprite, R"(<action type="StopTransform"/><action type="StopTransform" graphics="glow"/>)"));
    // Without a name StopTransform means the object's controller; with "glow" it means that
    // graphic's.
    EXPECT_TRUE(sprite->GetController()->IsPaused());
    EXPECT_TRUE(move->IsPaused());
    // The name "x" finds no graphic, and the action does not fall back to the object, so the
    // sprite's controller stays paused while "glow" moves on.
    ASSERT_TRUE(Run(sprite, R"(<action type="ResumeTransform" graphics="glow"/><action type="ResumeTransform" graphics="x"/>)"));
    EXPECT_TRUE(sprite->GetController()->IsPaused());
    EXPECT_FALSE(move->IsPaused());
}

// The sender is the widget being read and the object attribute names the one to move, so here the
// two differ.
TEST_F(ObjectActionTest, SyncTransformFollowsASliderOrASpinner) {
    ASSERT_TRUE(Run(Find("other"), R"(<action type="StartTransform" source="fx/moves.xml" id="move"/>)"));
    cTransformController* move = Find("other")->GetController();
    ASSERT_NE(move, nullptr);
    // The times expected below are shares of this length, so they hold only if it is 2 s.
    ASSERT_FLOAT_EQ(move->GetLength(), 2.0f);

    // The recorded controller answers false until this is set, and then there would be no value to
    // follow.
    actions->sliderKnown = true;
    actions->sliderValue = 50;
    ASSERT_TRUE(Run(Find("slider"), R"(<action type="SyncTransform" object="other"/>)"));
    // The value is a percentage of the length: 50 / 100 * 2 s = 1 s. The keys go from x = 0 to x =
    // 100 over those 2 s, which gives x = 50.
    EXPECT_FLOAT_EQ(move->GetTime(), 1.0f);
    EXPECT_TRUE(move->IsPaused());
    EXPECT_EQ(Find("other")->GetPosition(), PG50::TVec2(50, 0)) << "it shows that position";

    actions->spinnerKnown = true;
    actions->spinnerAngle = 25.0f;
    ASSERT_TRUE(Run(Find("spinner"), R"(<action type="SyncTransform" object="other"/>)"));
    // The angle is used on the same scale of 100: 25 / 100 * 2 s = 0.5 s.
    EXPECT_FLOAT_EQ(move->GetTime(), 0.5f);

    // Any other sender does nothing.
    ASSERT_TRUE(Run(sprite, R"(<action type="SyncTransform" object="other"/>)"));
    // The sprite is neither a slider nor a spinner, so the time stays where the spinner put it.
    EXPECT_FLOAT_EQ(move->GetTime(), 0.5f);
}

TEST_F(ObjectActionTest, WidgetCommandsReachOnlyTheirWidgets) {
    // The same commands are sent to widgets of different kinds and to a plain object, so what is
    // missing from the record matters as much as what is in it.
    const char* commands = R"(<action type="SetSliderPosition" position="42.9"/>
        <action type="SetSliderPosition" position="150"/><action type="SetSliderPosition" position="-0.7"/>
        <action type="ShowText" text="hello"/><action type="SetColor" r="255" g="0" b="0" a="127.5"/>
        <action type="SetShadowParams" x="1" y="2" a="255"/>
        <action type="ShowMessagePager" text="page" sender="me"/>
        <action type="SetRoutePosition" value="0.5" append="true"/>)";
    for (const char* widget : {"slider", "label", "field", "pager", "route", "plain"}) {
        ASSERT_TRUE(Run(Find(widget), commands)) << widget;
    }
    // Calls come in the order of the widgets, then of the commands. Slider positions lose their
    // fraction towards zero and are not limited here: 42.9 gives 42, 150 stays 150 and -0.7 gives
    // 0. An alpha of 127.5 becomes 127.5 / 255 = 0.5. "plain" adds no line, and a command for
    // another kind of widget leaves none.
    EXPECT_EQ(actions->calls, (std::vector<std::string>{
                                  "SetSliderValue slider 42 0", "SetSliderValue slider 150 0",
                                  "SetSliderValue slider 0 0", "SetStaticText label hello 1",
                                  "SetStaticTextColor label 1,0,0,0.5", "SetStaticTextShadow label 1 1,2",
                                  "SetEditboxText field hello", "HandlePagerCommand pager page me",
                                  "SetRoutePosition route 0.5 1"}));

    // A named graphic takes the text, colour and shadow even on a widget.
    actions->calls.clear();
    ASSERT_TRUE(Run(sprite, R"(<action type="ShowText" graphics="glow" text="id"/>
                               <action type="SetAirVector" graphics="sparks" x="1" y="2" z="3"/>
                               <action type="SetAirVector" graphics="glow" x="1"/><action type="SetAirVector"/>)"));
    // One line out of four actions: ShowText went to the graphic and not to a text widget, and
    // SetAirVector acts just on a particle system. "glow" is an animation, and so is the unnamed
    // graphic found by the empty name.
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"SetParticleAirVector sparks 1,2,3"}));
}

// The text commands reach the real text and entry widgets.
TEST_F(ObjectActionTest, TextCommandsChangeTheMenuWidgets) {
    // Has to come before the location is entered, so that type="text" and type="editbox" create
    // real widgets and not plain objects.
    GUI::RegisterWidgetKinds();
    PG50::TPlatform::GetStringTable()->LoadFromText("<strings><string id='greet' text='Welcome'/></strings>");
    WriteLocation("study", R"(<object name="label" type="text"><text text="x"/></object>
                              <object name="entry" type="editbox"/>)", "name='study'");
    LoadList("<location id='study' source='study.xml' game_state='play'/>", "start_location='study'");
    Enter("study");
    cObject* root = controller->GetCurrentLocationRoot();
    ASSERT_NE(root, nullptr);
    // The cast gives null if the location built some other type, and the ASSERT below then stops
    // the test before the pointers are used.
    auto* label = dynamic_cast<GUI::cStaticText*>(root->FindChild("label", true));
    auto* entry = dynamic_cast<GUI::cEditbox*>(root->FindChild("entry", true));
    ASSERT_TRUE(label && entry && label->GetTextGraphic());

    ASSERT_TRUE(Run(label, R"(<action type="ShowText" text="greet"/><action type="SetColor" r="255" g="0" b="0" a="255"/>
                              <action type="SetShadowParams" x="1" y="2" a="255"/>)"));
    ASSERT_TRUE(Run(entry, R"(<action type="ShowText" text="Ann"/>)"));
    // "greet" is looked up as a string id and shown as its text. The entry takes "Ann" as it is
    // written. Both work because the recording controller passes these calls on to the real
    // implementation.
    EXPECT_EQ(label->GetTextGraphic()->GetText(), "Welcome");
    EXPECT_EQ(label->GetTextGraphic()->GetColor(), PG50::TColor(1, 0, 0, 1));
    EXPECT_TRUE(label->HasShadow());
    EXPECT_EQ(label->GetShadowOffset(), PG50::TVec2(1, 2));
    EXPECT_EQ(entry->GetText(), "Ann");
}

TEST_F(ObjectActionTest, ObjectProperties) {
    // SetPickable carries no value and still turns the property on, so its default is true.
    ASSERT_TRUE(Run(sprite, R"(<action type="SetHintPriority" hint_priority="7"/><action type="SetPickable"/>
                               <action type="SetSavingEnabledObject" saving_enabled="false"/>
                               <action type="SetCursor" cursor="go_left"/>)"));
    EXPECT_EQ(sprite->GetHintPriority(), 7);
    EXPECT_TRUE(sprite->IsPickable());
    EXPECT_FALSE(sprite->IsSavingEnabled());
    EXPECT_EQ(sprite->GetCursor(), "go_left");

    // The pointer's position, once there is a pointer.
    ASSERT_TRUE(Run(sprite, R"(<action type="SetObjectOnMousePosition"/>)"));
    // Without a cursor manager the action still returns true and leaves the object where it was.
    EXPECT_EQ(sprite->GetPosition(), PG50::TVec2(0, 0));
    // With a manager installed, the pointer is set by hand to (12, 34), and the same action now
    // moves the sprite there.
    app->SetCursorManager(std::make_unique<hoe_test::cLoggingCursorManager>(log));
    app->GetCursorManager()->pointer = PG50::TPoint(12, 34);
    ASSERT_TRUE(Run(sprite, R"(<action type="SetObjectOnMousePosition"/>)"));
    EXPECT_EQ(sprite->GetPosition(), PG50::TVec2(12, 34));

    // Part animations: started by file, stopped by request; nothing without one.
    ASSERT_TRUE(Run(Find("plain"), R"(<action type="StopAnimation"/>)"));
    dir.Write("rig.xml", R"(<root><objects><object id="part"><Transform>
        <Rotation><key time="0" x="0"/><key time="1" x="90"/></Rotation></Transform></object></objects></root>)");
    // The animation is named by its file, and "plain" has no part animation until this action
    // creates it.
    ASSERT_TRUE(Run(Find("plain"), R"(<action type="StartAnimation" name="rig.xml" loop="true" speed="2"/>)"));
    cPartAnimation* rig = Find("plain")->GetPartAnimation();
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(rig->IsLooping());
    EXPECT_FLOAT_EQ(rig->GetSpeed(), 2.0f);
    ASSERT_TRUE(Run(Find("plain"), R"(<action type="StopAnimation"/>)"));
    // Stopping pauses the animation and does not remove it, so rig can still be read here. The
    // same action before the start had nothing to pause and also returned true.
    EXPECT_TRUE(rig->IsPaused());
}

}  // namespace
