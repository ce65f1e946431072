// The silhouette-strip scene: forms at entry, the strip's cells and drawing,
// picks and their flights, forms leaving, completion and awards, the hint,
// tools, the misclick switch and bad settings.
#include "hog/hog_by_form_state.h"

#include <cmath>
#include <vector>

#include "aids/hint.h"
#include "aids/inventory.h"
#include "aids/multi_click.h"
#include "core/save_archive.h"
#include "engine/states/screen_fixture.h"
#include "game/game_state_table.h"
#include "gl/recording_device.h"
#include "objects/static_text.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/text_graphic.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/auto_game.h"
#include "support/png_writer.h"

namespace hoe_test {
namespace {

using stForm = cHogByFormState::stPickableObject;

// Size 64, offsets 8 and 4, three cells: pitch 72, centres (32, 36),
// (104, 36) and (176, 36) in the strip, which sits at (300, 700).
const char* const kSettings =
    "<counter x='30' y='-10'/>"
    "<pick_effect effect='fly.xml' final_effect='near.xml'/>"
    "<form size='64' visible_number='3' offset_x='8' offset_y='4' appear_speed='10' shift_speed='30' frame='frame.png'/>";

// An axis-aligned quad as drawn: corners and colour.
struct stQuad {
    PG50::TVec2 min, max;
    uint32_t colour = 0;
};

class ByFormTest : public ScreenTest {
protected:
    // settings: the children and attributes of "root/hog_by_form".
    explicit ByFormTest(const std::string& settings = kSettings, const std::string& attributes = std::string())
        : ScreenTest("<root><game_controller gui='gui.xml' inventory='items.xml' inventory_slots='slots.xml' "
                     "default_fade_time='0'><multiclick click_delay='0.5' max_clicks_number='3' "
                     "effect_duration='2'/></game_controller>"
                     "<hog_by_form " + attributes + ">" + settings + "</hog_by_form></root>") {
        WritePng("pic.png", 20, 10, std::vector<uint32_t>(200, 0xFF8040C0u));
        WritePng("gear.png", 128, 64, std::vector<uint32_t>(128 * 64, 0xFF00FF00u));
        WritePng("frame.png", 80, 80, std::vector<uint32_t>(80 * 80, 0xFF0000FFu));
        dir.Write("fly.xml", "<root duration='1'/>");
        dir.Write("near.xml", "<root duration='0.5'/>");
        dir.Write("items.xml", "<root><item name='gaff' source='pic.png'/></root>");
        dir.Write("slots.xml",
                  "<root><slot_template><object name='slot_%d'><area x='0' y='0' w='64' h='64' relative='true'/>"
                  "<graphics name='cell' source='pic.png'/></object></slot_template>"
                  "<geometry slot_stride='80' slot_offset_x='5' slot_offset_y='2' touch_distance='10'/></root>");
        dir.Write("gui.xml",
                  "<root><object name='gui'>"
                  "<object name='inventory'><object name='inv_slots'><area x='100' y='700' w='240' h='64'/></object>"
                  "</object>"
                  "<object name='panel'><event type='OnDisabled'><action type='SetVar' expr='panel_off += 1'/>"
                  "</event><event type='OnEnabled'><action type='SetVar' expr='panel_on += 1'/></event></object>"
                  "<object name='ho_list' visible='false'><transform><position x='300' y='700'/></transform>"
                  "<object type='text' name='ho_list_00'><text width='100' height='20' size='12'/></object>"
                  "<object name='ho_form_counters'><graphics name='ho_form_counter_' type='text' size='12' "
                  "width='40' height='20'/></object></object>"
                  "<object type='text' name='ho_objects_cnt'><text width='40' height='20' size='12'/></object>"
                  "</object></root>");
        controller->LoadConfiguration();
    }

    // A pickable object at (x, y) with a 20 x 10 picture whose click picks it.
    static std::string Pickable(const std::string& name, const std::string& group, int x = 100, int y = 100,
                                const std::string& attributes = std::string()) {
        return "<object name='" + name + "' pickable='true'" +
               (group.empty() ? "" : " pickable_group='" + group + "'") + " hint_priority='10' " + attributes +
               "><transform><position x='" + std::to_string(x) + "' y='" + std::to_string(y) +
               "'/></transform><graphics name='g' source='pic.png'/>"
               "<event type='OnMouseClick'><action type='CallFunction' function='PickObject'/></event></object>";
    }
    // The workshop's four forms: three gears with the container's picture,
    // two screws, a hammer and a saw drawn as silhouettes.
    static std::string Workshop() {
        return "<object name='container' visible='false'><graphics name='gear' source='gear.png'/></object>" +
               Pickable("gear_a", "gear", 100, 100) + Pickable("gear_b", "gear", 200, 100) +
               Pickable("gear_c", "gear", 300, 100) + Pickable("screw_1", "screw", 100, 300) +
               Pickable("screw_2", "screw", 200, 300) + Pickable("hammer", "", 300, 300) +
               Pickable("saw", "", 400, 300);
    }
    // The tool "gaff", its cursor object and the "shelf" that takes its item.
    static std::string Gaff() {
        return "<object name='gaff' pickable='true' tool='true' hint_priority='10'>"
               "<transform><position x='600' y='50'/></transform><graphics name='g' source='pic.png'/>"
               "<event type='OnMouseClick'><action type='AddToInventory' item='gaff'/>"
               "<action type='CallFunction' function='PickObject'/></event></object>"
               "<object name='gaff_on_cursor' visible='false'><transform><position x='600' y='50'/></transform>"
               "<graphics name='g' source='pic.png'/></object>"
               "<object name='shelf'><event type='OnMouseClick'>"
               "<action type='RemoveFromInventory' item='gaff'/></event></object>";
    }

    void Enter(const std::string& objects) {
        EnterFirst({{"shed", "hog_by_form",
                     "<object name='shed'><event type='OnComplete'><action type='SetVar' expr='completes += 1'/>"
                     "</event><event type='OnMessage'><action type='SetVar' expr='messages += 1'/></event>" +
                         objects + "</object>"},
                    {"hall", "play", "<object name='hall'/>"}});
        // As in a game, the scene is entered from another screen.
        for (int id : {int(GAME_STATE_PLAY), int(GAME_STATE_HOG_BY_FORM)}) {
            app->SetPendingState(id);
            app->ApplyPendingState();
        }
        state = dynamic_cast<cHogByFormState*>(app->GetCurrentState());
        ASSERT_NE(state, nullptr);
        controller->calls.clear();
    }
    void Click(const std::string& name) {
        cObject* object = Obj(name);
        ASSERT_NE(object, nullptr) << name;
        object->FireEvent(EventKind::OnMouseClick, false);
    }
    void Frames(float seconds, float step = 0.04f) {
        for (int i = 0, n = int(std::lround(seconds / step)); i < n; ++i) Frame(step);
    }
    cObject* Obj(const std::string& name) const {
        cObject* root = controller->GetCurrentLocationRoot();
        return root ? root->FindChild(name, true) : nullptr;
    }
    cObject* Gui(const std::string& name) const { return controller->FindGuiObject(name); }
    int Var(const char* name) const { return controller->GetVar(name); }
    std::vector<std::string> FormNames() const {
        std::vector<std::string> names;
        for (const auto& form : state->GetForms()) names.push_back(form->name);
        return names;
    }
    stForm* Form(const std::string& name) const {
        for (const auto& form : state->GetForms()) {
            if (form->name == name) return form.get();
        }
        return nullptr;
    }
    std::vector<std::string> TakeAwards() {
        std::vector<std::string> awards;
        for (const std::string& call : Take()) {
            if (call.rfind("RaiseAward ", 0) == 0) awards.push_back(call.substr(11));
        }
        return awards;
    }
    std::string Text(cObject* object) const {
        auto* text = dynamic_cast<GUI::cStaticText*>(object);
        return text && text->GetTextGraphic() ? std::string(text->GetTextGraphic()->GetText()) : std::string();
    }
    // What the strip draws on the screen now, as quads.
    std::vector<stQuad> DrawStrip() {
        auto* device = static_cast<PG50::gl::TRecordingDevice*>(PG50::TRenderer::GetInstance()->GetDevice());
        device->Clear();
        state->LayoutForms();
        std::vector<stQuad> quads;
        for (const auto& draw : device->draws) {
            // Texts rendered into their own textures are not on the screen.
            if (draw.vertices.empty() || draw.target != 0) continue;
            stQuad quad{{draw.vertices[0].pos.x, draw.vertices[0].pos.y},
                        {draw.vertices[0].pos.x, draw.vertices[0].pos.y},
                        draw.vertices[0].color.argb};
            for (const auto& v : draw.vertices) {
                quad.min = PG50::TVec2(std::min(quad.min.x, v.pos.x), std::min(quad.min.y, v.pos.y));
                quad.max = PG50::TVec2(std::max(quad.max.x, v.pos.x), std::max(quad.max.y, v.pos.y));
            }
            // A form that has not grown yet draws at scale 0.
            if (quad.max.x > quad.min.x && quad.max.y > quad.min.y) quads.push_back(quad);
        }
        return quads;
    }
    static bool Has(const std::vector<stQuad>& quads, PG50::TVec2 min, PG50::TVec2 max, uint32_t colour) {
        for (const stQuad& q : quads) {
            if (std::abs(q.min.x - min.x) < 0.01f && std::abs(q.min.y - min.y) < 0.01f &&
                std::abs(q.max.x - max.x) < 0.01f && std::abs(q.max.y - max.y) < 0.01f && q.colour == colour) {
                return true;
            }
        }
        return false;
    }

    cHogByFormState* state = nullptr;
};

TEST_F(ByFormTest, EntryBuildsTheFormsAndTheStripsInterface) {
    Enter(Workshop() + Gaff() + Pickable("old", "gear", 10, 10) + Pickable("nail", "", 500, 500) +
          Pickable("nail", "", 520, 500));
    // A found object stays out when the scene is entered again.
    Obj("old")->SetPicked(true);
    state->OnLeave();
    const int enabled = Var("panel_on");
    state->OnEnter();
    EXPECT_EQ(FormNames(), (std::vector<std::string>{"gear", "screw", "hammer", "saw", "nail"}))
        << "tools and picked objects stay out; same-named objects share a form";
    EXPECT_EQ(Form("gear")->objects.size(), 3u);
    EXPECT_EQ(Form("nail")->objects.size(), 2u);
    EXPECT_EQ(Form("gear")->graphic, Obj("container")->FindGraphics("gear"));
    EXPECT_EQ(Form("screw")->graphic, nullptr);
    EXPECT_EQ(state->GetTools(), (std::vector<cObject*>{Obj("gaff")}));

    EXPECT_TRUE(Gui("ho_list")->IsVisible());
    EXPECT_FALSE(Gui("ho_list_00")->IsVisible()) << "the word list's slots have no part here";
    EXPECT_FALSE(Gui("inventory")->IsVisible());
    EXPECT_FALSE(Gui("panel")->IsEnabled());
    EXPECT_TRUE(Gui("ho_objects_cnt")->IsVisible());
    EXPECT_EQ(Text(Gui("ho_objects_cnt")), "5");
    EXPECT_TRUE(controller->IsClickPenaltyEnabled());

    auto counterNames = [&] {
        std::vector<std::string> names;
        for (cGraphics* g : state->GetCounterPanel()->GetGraphics()) {
            names.push_back(g->GetName() + (g->IsVisible() ? "+" : ""));
        }
        return names;
    };
    const std::vector<std::string> counters{"ho_form_counter_00", "ho_form_counter_01", "ho_form_counter_02",
                                            "ho_form_counter_"};
    EXPECT_EQ(counterNames(), counters);

    state->OnLeave();
    EXPECT_TRUE(state->GetForms().empty());
    EXPECT_FALSE(Gui("ho_list")->IsVisible());
    EXPECT_TRUE(Gui("inventory")->IsVisible());
    EXPECT_TRUE(Gui("panel")->IsEnabled());
    EXPECT_EQ(Var("panel_on"), enabled + 1);
    EXPECT_FALSE(controller->IsClickPenaltyEnabled());
    // Entered again: the counters are made anew, not added to, and no tool
    // is listed twice.
    state->OnEnter();
    EXPECT_EQ(counterNames(), counters);
    EXPECT_EQ(state->GetTools().size(), 1u);
    EXPECT_EQ(state->GetForms().size(), 5u);
}

TEST_F(ByFormTest, CellsAreCentredAndAFormWithoutEnabledObjectsTakesNone) {
    Enter(Pickable("off", "", 10, 10, "enabled='false'") + Pickable("hammer", "") + Pickable("saw", ""));
    const struct {
        int cell;
        PG50::TVec2 centre;
    } cells[] = {{0, {32, 36}}, {1, {104, 36}}, {2, {176, 36}}};
    for (const auto& c : cells) EXPECT_EQ(state->CellCentre(c.cell), c.centre) << c.cell;
    const struct {
        int shown;
        float offset;
    } offsets[] = {{3, 0.0f}, {2, 20.0f}, {1, 56.0f}, {4, 0.0f}};
    for (const auto& c : offsets) EXPECT_FLOAT_EQ(state->CentringOffset(c.shown), c.offset) << c.shown;

    EXPECT_FALSE(state->IsShown(0));
    EXPECT_EQ(state->GetStripPosition(Form("hammer")), 0);
    EXPECT_EQ(state->GetStripPosition(Form("saw")), 1);
    EXPECT_EQ(state->CountShownForms(), 2);

    // Automatic play takes the first object the player could pick.
    EXPECT_EQ(state->FindAutoPick(), Obj("hammer"));
    cAutoGame driver;
    EXPECT_TRUE(driver.Step(5.0f));
    EXPECT_TRUE(Obj("hammer")->IsPicked()) << "the driver clicks the scene's pick";
    Obj("saw")->SetVisible(false, 0.0f, false);
    EXPECT_EQ(state->FindAutoPick(), nullptr);
}

TEST_F(ByFormTest, TheStripDrawsFramesSilhouettesOwnPicturesAndCounters) {
    Enter(Workshop());
    EXPECT_TRUE(DrawStrip().size() == 3u) << "only the frames while the forms have not grown";
    Frames(0.12f);
    ASSERT_FLOAT_EQ(Form("gear")->appearScale, 1.0f);
    EXPECT_FLOAT_EQ(Form("saw")->appearScale, 0.0f) << "beyond the cells nothing grows";
    const std::vector<stQuad> quads = DrawStrip();
    const PG50::TVec2 strip(300, 700);
    // Frames centred on the cells.
    for (float x : {32.0f, 104.0f, 176.0f}) {
        EXPECT_TRUE(Has(quads, strip + PG50::TVec2(x - 40, -4), strip + PG50::TVec2(x + 40, 76), 0xFFFFFFFFu)) << x;
    }
    // The gear's own 128 x 64 picture fitted to 64 in its own colours; the
    // 20 x 10 screw and hammer black and never enlarged.
    EXPECT_TRUE(Has(quads, strip + PG50::TVec2(0, 20), strip + PG50::TVec2(64, 52), 0xFFFFFFFFu));
    EXPECT_TRUE(Has(quads, strip + PG50::TVec2(94, 31), strip + PG50::TVec2(114, 41), 0xFF000000u));
    EXPECT_TRUE(Has(quads, strip + PG50::TVec2(166, 31), strip + PG50::TVec2(186, 41), 0xFF000000u));

    const std::vector<cGraphics*>& counters = state->GetCounterPanel()->GetGraphics();
    EXPECT_TRUE(counters[0]->IsVisible());
    EXPECT_EQ(std::string(counters[0]->GetRawText()), "x 3");
    EXPECT_EQ(counters[0]->GetPosition(), strip + PG50::TVec2(30, 10)) << "the picture's corner moved by the offset";
    EXPECT_EQ(std::string(counters[1]->GetRawText()), "x 2");
    EXPECT_FALSE(counters[2]->IsVisible()) << "one hammer left: no count";
}

class ByFormOwnColours : public ByFormTest {
protected:
    ByFormOwnColours() : ByFormTest("<form size='64' visible_number='3' appear_speed='100' fill_with_color='false'/>") {}
};

TEST_F(ByFormOwnColours, WithoutFillASilhouetteShowsThePicturesColours) {
    Enter(Pickable("hammer", ""));
    Frame(0.04f);
    const std::vector<stQuad> quads = DrawStrip();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].colour, 0xFFFFFFFFu);
}

TEST_F(ByFormTest, APickFliesIntoItsCellAndTheLastOneUsesTheNextCentring) {
    Enter(Pickable("cup_a", "cup", 100, 100) + Pickable("cup_b", "cup", 200, 100) + Pickable("jug", "", 300, 100));
    const PG50::TVec2 strip(300, 700);
    Click("cup_a");
    EXPECT_TRUE(Obj("cup_a")->IsPicked());
    EXPECT_FALSE(Obj("cup_a")->IsVisible());
    ASSERT_NE(Form("cup")->flyAnimator, nullptr);
    const cAnimator& first = *Form("cup")->flyAnimator;
    EXPECT_FLOAT_EQ(first.GetDuration(), 0.5f) << "not the form's last object: the final effect";
    // From the picture's centre over the top right, back in from the left,
    // into cell 0 centred for the two shown forms.
    const PG50::TVec2 end = strip + PG50::TVec2(32 + 20, 36);
    EXPECT_EQ(first.GetPositionPath(),
              (std::vector<PG50::TVec2>{{110, 105}, {1024, 0}, {-100, end.y}, end}));
    EXPECT_EQ(first.GetScalePath(), (std::vector<PG50::TVec2>{{1, 1}, {1, 1}}));

    // While the flight lands (its end controller) the cup's cell is kept
    // empty: the jug stays in cell 1.
    Frames(0.2f);
    Form("cup")->flyAnimator->SetState(cAnimator::kStateEnd);
    const std::vector<stQuad> quads = DrawStrip();
    EXPECT_FALSE(Has(quads, strip + PG50::TVec2(22, 31), strip + PG50::TVec2(42, 41), 0xFF000000u));
    EXPECT_TRUE(Has(quads, strip + PG50::TVec2(94, 31), strip + PG50::TVec2(114, 41), 0xFF000000u));

    // The jug's only object: the pick effect, into cell 1 centred for the
    // two forms shown before the pick (the jug counts no longer but is
    // added back).
    Click("jug");
    const cAnimator& last = *Form("jug")->flyAnimator;
    EXPECT_FLOAT_EQ(last.GetDuration(), 1.0f);
    EXPECT_EQ(last.GetPositionPath().back(), strip + PG50::TVec2(104 + 20, 36));
}

TEST_F(ByFormTest, FinishedFlightsLeaveTogetherAndTheSceneCompletesOnce) {
    // A frozen clock: no run of quick picks among the awards.
    PG50::TPlatform::UseTestClock(true, 10000);
    Enter(Workshop() + "<object name='rag' pickable='true'><event type='OnMouseClick'>"
                       "<action type='CallFunction' function='PickObject'/></event></object>");
    Frame();
    Click("hammer");
    Frames(0.4f);
    Click("screw_1");
    Click("screw_2");
    Frames(0.8f);
    ASSERT_TRUE(Form("hammer")->flyAnimator->IsFinished());
    EXPECT_EQ(state->GetForms().size(), 5u) << "the finished flight waits for the screws'";
    Frames(0.4f);
    EXPECT_EQ(FormNames(), (std::vector<std::string>{"gear", "saw", "rag"})) << "both leave in one update";
    EXPECT_TRUE(Gui("ho_list")->IsVisible());

    // The rag has no picture, so no flight: it leaves with the others.
    for (const char* name : {"gear_a", "gear_b", "gear_c", "saw", "rag"}) Click(name);
    Frame();
    EXPECT_TRUE(controller->GetFlag("hog_locked") == false);
    EXPECT_FALSE(controller->GetFlag("complete_shed"));
    Frames(1.1f);
    EXPECT_TRUE(state->GetForms().empty());
    EXPECT_TRUE(controller->GetFlag("complete_shed"));
    EXPECT_EQ(Var("completes"), 1);
    EXPECT_TRUE(controller->IsInputAllowed());
    EXPECT_FALSE(controller->IsClickPenaltyEnabled());
    EXPECT_EQ(TakeAwards(), (std::vector<std::string>{"award_ho_without_hint_1", "award_ho_without_hint_2",
                                                      "award_ho_without_hint_3", "award_ho_without_hint_4",
                                                      "award_ho_without_hint_5"}));
    Frames(0.2f);
    EXPECT_EQ(Var("completes"), 1) << "once per visit";

    // Entered again complete: it completes once more; its awards were
    // counted.
    state->OnLeave();
    state->OnEnter();
    Frames(0.2f);
    EXPECT_EQ(Var("completes"), 2);
    EXPECT_TRUE(TakeAwards().empty());

    // In a new game it counts again, unless "awards_disabled" is up.
    for (const bool disabled : {true, false}) {
        controller->ResetGameFlags();
        controller->SetFlag("awards_disabled", disabled);
        state->OnLeave();
        state->OnEnter();
        Frames(0.2f);
        EXPECT_EQ(TakeAwards().size(), disabled ? 0u : 5u) << disabled;
    }
    PG50::TPlatform::UseTestClock(false);
}

TEST_F(ByFormTest, TheCountsFollowThePicks) {
    // The first pick is timed too: on the process's clock it could fall just
    // before the quick run below.
    PG50::TPlatform::UseTestClock(true, 0);
    Enter(Workshop());
    const int before = Var("messages");
    Frame();
    EXPECT_EQ(Var("available_ho_objects"), 7);
    EXPECT_EQ(Var("messages"), before + 1);
    Frame();
    EXPECT_EQ(Var("messages"), before + 1) << "recounted only after a pick";

    Gui("ho_list")->SetVisible(false, 0.0f, false);
    Click("gear_a");
    EXPECT_TRUE(Gui("ho_list")->IsVisible());
    EXPECT_FALSE(Gui("ho_objects_cnt")->IsVisible()) << "three forms left to show in three cells";
    EXPECT_EQ(Text(Gui("ho_objects_cnt")), "4");
    Frame();
    EXPECT_EQ(Var("available_ho_objects"), 6);
    EXPECT_EQ(Var("messages"), before + 2);

    // Quick picks: 101..999 ms apart lengthen the run.
    PG50::TPlatform::UseTestClock(true, 10000);
    Take();
    for (const auto& [name, gap] : std::vector<std::pair<const char*, uint32_t>>{
             {"gear_b", 0}, {"gear_c", 500}, {"hammer", 500}, {"saw", 500}, {"screw_1", 1000}, {"screw_2", 500}}) {
        PG50::TPlatform::AdvanceTestClock(gap);
        Click(name);
    }
    PG50::TPlatform::UseTestClock(false);
    EXPECT_EQ(TakeAwards(), (std::vector<std::string>{"award_ho_fast_picking", "award_ho_fast_picking_2"}));
}

TEST_F(ByFormTest, AFormsOwnPictureSlidesWhileSilhouettesJump) {
    Enter(Pickable("hammer", "", 300, 300) + "<object name='container' visible='false'>"
          "<graphics name='gear' source='gear.png'/></object>" + Pickable("gear_a", "gear") + Pickable("gear_b", "gear"));
    Frames(0.2f);
    DrawStrip();
    EXPECT_EQ(Form("gear")->position, PG50::TVec2(104 + 20, 36)) << "placed at once";

    // The hammer's cell empties at its pick: the gear's target is cell 0,
    // still centred for two forms while the hammer flies.
    Click("hammer");
    Frame(0.02f);
    DrawStrip();
    EXPECT_NEAR(Form("gear")->position.x, 124 + 0.6f * (52 - 124), 1e-3f) << "30/s x 0.02 s of the way";
    Frame(0.04f);
    DrawStrip();
    EXPECT_EQ(Form("gear")->position, PG50::TVec2(52, 36)) << "shift_speed x step above 1 jumps";
}

// No pick effect, no cell: the forms still leave and the scene completes.
// Bad sizes fall back with a debug line.
class ByFormBare : public ByFormTest {
protected:
    ByFormBare() : ByFormTest("<form size='-5' visible_number='-2'/>") {}
};

TEST_F(ByFormBare, WithoutCellsOrFlightsTheSceneStillCompletes) {
    Enter(Pickable("cup_a", "cup") + Pickable("cup_b", "cup"));
    EXPECT_EQ(state->GetSize(), 64.0f);
    EXPECT_EQ(state->GetVisibleNumber(), 0);
    EXPECT_EQ(state->GetObjectEffect(), "false");
    EXPECT_TRUE(DrawStrip().empty());
    Click("cup_a");
    Click("cup_b");
    EXPECT_EQ(Form("cup")->flyAnimator, nullptr);
    Frame();
    EXPECT_TRUE(controller->GetFlag("complete_shed"));
}

TEST_F(ByFormTest, APictureWithoutSizeDrawsAtScaleOne) {
    Enter("<object name='container' visible='false'><graphics name='nail'/></object>" + Pickable("n1", "nail") +
          Pickable("n2", "nail"));
    Frames(0.2f);
    DrawStrip();
    // The counter sits at the picture's corner: the cell's centre, since the
    // picture has no size.
    const PG50::TVec2 at = state->GetCounterPanel()->GetGraphics()[0]->GetPosition();
    EXPECT_EQ(at, PG50::TVec2(300 + 32 + 56 + 30, 700 + 36 - 10));
}

TEST_F(ByFormTest, TheHintPrefersFormsInViewAndLendsToolsWhenNoneIsLeft) {
    Enter(Pickable("far", "far", 2000, 100) + Pickable("near", "near", 100, 100) + Gaff());
    cHint& hint = controller->GetHint();
    auto ask = [] { return cHogByFormState::CmdShowHint(EventKind::None, nullptr); };

    hint.SetHintTime(30.0f);
    hint.SetCharge(0.0f);
    EXPECT_TRUE(ask());
    EXPECT_EQ(hint.GetTarget(), nullptr) << "not charged: nothing";
    EXPECT_TRUE(state->GetUsedHintRoots().empty());

    hint.Refill();
    EXPECT_TRUE(ask());
    EXPECT_EQ(hint.GetTarget(), Obj("near")) << "the one in view";
    EXPECT_EQ(state->GetUsedHintRoots(), (std::vector<std::string>{"shed"}));

    // Only the far one: the search finds nothing in view; still counted.
    hint.Cancel();
    hint.Refill();
    Click("near");
    EXPECT_TRUE(ask());
    EXPECT_NE(hint.GetTarget(), Obj("far"));
    EXPECT_EQ(state->GetUsedHintRoots().size(), 2u);

    // No form to point at: the gaff's item is lent for the moment.
    hint.Cancel();
    hint.Refill();
    Click("far");
    ask();
    EXPECT_EQ(controller->GetInventory().FindItemByName("gaff"), nullptr) << "taken back";
}

// A carried tool is back in its place, at once, before the hint chooses: with
// a form in view the hint shows the form, and with none left it shows what it
// shows with the tool lying there. It showed the tool's use while the tool
// was still carried, and the tool then flew home.
TEST_F(ByFormTest, TheHintPutsACarriedToolBackFirst) {
    Enter(Gaff() + Pickable("hammer", ""));
    cHint& hint = controller->GetHint();
    auto askCarrying = [&] {
        Click("gaff");
        Frame();
        ASSERT_TRUE(controller->GetFlag("hog_locked"));
        hint.Cancel();
        hint.Refill();
        EXPECT_TRUE(cHogByFormState::CmdShowHint(EventKind::None, nullptr));
        EXPECT_FALSE(state->GetHeldTools().IsBusy());
        EXPECT_TRUE(Obj("gaff")->IsVisible());
        EXPECT_FALSE(Obj("gaff_on_cursor")->IsVisible());
        EXPECT_EQ(controller->GetInventory().FindItemByName("gaff"), nullptr);
        EXPECT_FALSE(controller->GetFlag("hog_locked"));
    };
    askCarrying();
    EXPECT_EQ(hint.GetTarget(), Obj("hammer"));

    Click("hammer");
    hint.Cancel();
    hint.Refill();
    cHogByFormState::CmdShowHint(EventKind::None, nullptr);
    cObject* lying = hint.GetTarget();
    ASSERT_NE(lying, nullptr);
    askCarrying();
    EXPECT_EQ(hint.GetTarget(), lying);
}

TEST_F(ByFormTest, ToolsRideThePointerAndGoHome) {
    Enter(Gaff() + Pickable("hammer", ""));
    Click("gaff");
    ASSERT_TRUE(state->GetHeldTools().IsHolding());
    EXPECT_FALSE(Obj("gaff")->IsVisible());
    EXPECT_TRUE(Obj("gaff_on_cursor")->IsVisible());
    Frame();
    EXPECT_TRUE(controller->GetFlag("hog_locked"));
    // The scene draws the tool on the pointer; the item it put there is not
    // drawn again.
    ASSERT_NE(controller->GetSelectedItem(), nullptr);
    state->Draw();
    EXPECT_FALSE(controller->itemOnPointer);

    state->OnClick(1, nullptr);
    EXPECT_EQ(controller->GetInventory().FindSlotGraphic("gaff"), nullptr);
    Frames(0.5f);
    EXPECT_TRUE(Obj("gaff")->IsVisible()) << "back home";
    EXPECT_FALSE(controller->GetFlag("hog_locked"));
    controller->SelectItem(controller->GetInventory().AddItem("gaff", 1, false), false);
    state->Draw();
    EXPECT_TRUE(controller->itemOnPointer) << "no tool carries it";
    controller->RemoveFromInventory("gaff", false);

    // A use that takes the item: the tool stays hidden, found by its use.
    Click("gaff");
    Click("shelf");
    state->OnClick(0, Obj("shelf"));
    EXPECT_FALSE(Obj("gaff")->IsVisible());
    EXPECT_FALSE(state->GetHeldTools().IsBusy());

    // Saving puts a carried tool back first.
    Obj("gaff")->SetVisible(true, 0.0f, false);
    Click("gaff");
    Frame();
    ASSERT_TRUE(controller->GetFlag("hog_locked"));
    cSaveArchive archive;
    state->Save(archive);
    EXPECT_TRUE(Obj("gaff")->IsVisible());
    EXPECT_EQ(controller->GetInventory().FindItemByName("gaff"), nullptr);
    EXPECT_FALSE(controller->GetFlag("hog_locked")) << "saved with no tool carried";

    // Leaving puts it back too, and the scene's lock goes with it.
    Click("gaff");
    Frame();
    ASSERT_TRUE(controller->GetFlag("hog_locked"));
    state->OnLeave();
    EXPECT_TRUE(Obj("gaff")->IsVisible());
    EXPECT_FALSE(controller->GetFlag("hog_locked"));
}

TEST_F(ByFormTest, LeavingStopsARunningPenaltyAndTheMatchThreeListIsItsOwn) {
    Enter(Pickable("hammer", ""));
    cMultiClick& penalty = controller->GetClickPenalty();
    penalty.StartPenalty();
    ASSERT_TRUE(penalty.IsActive());
    state->OnLeave();
    EXPECT_FALSE(penalty.IsActive());
    state->OnEnter();

    cHogByFormState::GetMatchThreeScenes() = {{"shed", false}, {"other", false}};
    g_GameStates[GAME_STATE_MATCH_THREE]->PreInit();
    EXPECT_TRUE(cHogByFormState::GetMatchThreeScenes()[0].done);
    EXPECT_FALSE(cHogByFormState::GetMatchThreeScenes()[1].done);
    InitHogByFormMatchThreeScenes();
}

TEST_F(ByFormTest, UnderTheGalleryNothingIsRecordedAndTheGalleryReturns) {
    Enter(Pickable("hammer", ""));
    app->SetPendingState(GAME_STATE_HO_COLLECTOR);
    app->ApplyPendingState();
    app->SetPendingState(GAME_STATE_HOG_BY_FORM);
    app->ApplyPendingState();
    ASSERT_EQ(app->GetCurrentState(), state);
    EXPECT_FALSE(state->CanSave());
    Take();
    Click("hammer");
    Frames(1.2f);
    EXPECT_FALSE(controller->GetFlag("complete_shed"));
    EXPECT_EQ(Var("completes"), 0);
    EXPECT_TRUE(TakeAwards().empty());
    EXPECT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_HO_COLLECTOR);
}

}  // namespace
}  // namespace hoe_test
