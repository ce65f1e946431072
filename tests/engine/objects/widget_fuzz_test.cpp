// Mutated widget elements must load what they can and then update, draw,
// take events, resize, show texts, copy and unload without a crash or a
// sanitizer report. Deterministic: a fixed seed and a fixed number of rounds.
#include <random>

#include "engine/objects/widget_test_util.h"
#include "objects/frame.h"
#include "objects/message.h"
#include "support/fuzz_util.h"

namespace hoe_test {
namespace {

// Each seed is well-formed before mutation, so much of the text still reaches the widget code.
// Between them they nest frames, name a style file that does not exist, give a button five
// graphics and let a click hide the root it belongs to.
const char* kCorpus[] = {
    R"(<object name="ui" modal="true">
  <object type="frame" name="win" style="skin.xml" width="120" height="80" modal="true"><object name="body"/>
    <object type="text" name="title"><text text="t" width="100" height="20" halign="center" valign="bottom"
     to_upper="true" replace_constants="true"/><shadow x="1" y="1" a="200"/><color r="1" g="2" b="3"/></object>
  </object>
  <object type="button" name="close" state_switch_time="0.2" extended_graphics="true" check_by_bbox="false">
    <graphics source="b.png"/><graphics source="b.png"/><graphics source="b.png"/><graphics source="b.png"/>
    <graphics source="b.png"/><event type="OnMouseClick"><action type="ShowObject" object="ui" value="false"/></event>
  </object>
</object>)",
    R"(<object name="ui"><object type="message" name="m" appear_time="0.5" disappear_time="0.5"
  in_cursor_position="true"><object name="box" modal="true" visible="false"><graphics source="b.png"/>
  <object type="text" name="text"><text width="50" height="10"/></object></object></object>
  <object type="message" name="strip" appear_time="1" disappear_time="1" font_size="12">
    <font_color r="255"/><back_color b="255" a="255"/></object>
  <object type="skip" name="s"/>
  <object type="editbox" name="e" visible="false"><text width="80" height="20" halign="right" valign="center"/>
    <edit only_alpha_chars="true" ignore_chars="x" max_length="5"/></object></object>)",
    R"(<object type="frame" style="skin.xml" close_button="false" width="10" height="300">
  <object type="button" name="close"/><object type="frame" style="missing.xml"/></object>)",
};

// Pieces to splice in: whole elements, opening tags without their end, attributes cut off inside
// the quotes, and numbers at the edges such as -1, 0, the largest int32_t and nan.
const char* kTokens[] = {"<object type=\"frame\" style=\"skin.xml\" width=\"40\"/>",
                         "<object type=\"button\">",
                         "<object type=\"message\">",
                         "<object type=\"editbox\"/>",
                         "</object>",
                         "<graphics source=\"b.png\"/>",
                         "<graphics/>",
                         "modal=\"true\"",
                         "visible=\"false\"",
                         "enabled=\"false\"",
                         "width=\"",
                         "height=\"",
                         "-1",
                         "0",
                         "2147483647",
                         "nan",
                         "\"",
                         "<",
                         "/>",
                         "\xC3\xA9",
                         "style=\"skin.xml\""};

// Takes the text by value, so the corpus stays as it is, and draws only from the caller's
// generator, which keeps a run repeatable.
std::string Mutate(std::string text, std::mt19937& rng) {
    return hoe_test::MutateText(std::move(text), rng, kTokens, 4, 0);
}

// Every widget of the tree gets its own calls.
void Exercise(cObject* object, std::mt19937& rng) {
    // Mutation can change or drop a type, so the kind is asked of the object itself. The cast to
    // int32_t before the subtraction keeps the result signed: widths run from -50 to 349 and
    // heights from -50 to 249.
    if (auto* frame = dynamic_cast<GUI::cFrame*>(object)) {
        frame->SetSize(int32_t(rng() % 400) - 50, int32_t(rng() % 300) - 50, rng() % 2 == 0);
    }
    // Show times run from 0 to 4.9 seconds, zero included.
    if (auto* message = dynamic_cast<GUI::cMessage*>(object)) message->Show("t", float(rng() % 50) * 0.1f);
    // The count is read again on each pass, so a child list that changes during the calls is not
    // walked with a stale size.
    for (size_t i = 0; i < object->GetChildren().size(); ++i) Exercise(object->ChildAt(i), rng);
}

TEST_F(WidgetTest, MutatedWidgetElementsRunClean) {
    Picture("b.png", 16, 8);
    // The skin is uneven on purpose: some pieces have no graphics, one has graphics without a
    // source, and two carry children of their own.
    dir.Write("skin.xml",
              "<root><object><object name='back'><graphics source='b.png'/></object>"
              "<object name='lu'><graphics source='b.png'/></object><object name='ru_btn'><graphics source='b.png'/>"
              "<object name='close_btn' type='button'><graphics source='b.png'/></object></object>"
              "<object name='u'><graphics source='b.png'><texture_mode width='4' height='8'/></graphics>"
              "<object name='k'/></object><object name='d'><graphics/></object>"
              "<object name='ld'/><object name='rd'><graphics source='b.png'/></object>"
              "<object name='l'><graphics source='b.png'/></object><object name='r'/></object></root>");
    host.hasPointer = true;
    // A ShowObject action reached through an event now really changes visibility while that event
    // is still being handled.
    host.runShowObject = true;
    std::mt19937 rng(20261213);
    // 600 rounds over three seeds give each seed 200 mutations.
    for (int round = 0; round < 600; ++round) {
        const std::string text = Mutate(kCorpus[round % std::size(kCorpus)], rng);
        // When no object element survives the mutation, LoadWidget still creates an object from an
        // empty type and loads it from a null element, and the round goes on with that.
        auto root = Load(text);
        host.top = root.get();
        root->LoadResources();
        for (int frame = 0; frame < 3; ++frame) {
            host.pointer = PG50::TPoint(int32_t(rng() % 300), int32_t(rng() % 200));
            Exercise(root.get(), rng);
            // One step of 0.7 s outlasts the seeds' times of 0.2 and 0.5 s, and two outlast 1 s,
            // so three frames can cross the transitions.
            root->Update(0.7f);
            root->Draw();
            // The order of a full click: enter, press, release, click, leave.
            for (int32_t event : {EventKind::OnMouseEnter, EventKind::OnMouseDown, EventKind::OnMouseUp,
                                  EventKind::OnMouseClick, EventKind::OnMouseLeave}) {
                root->FireEvent(event, true);
            }
            host.pointedObject = nullptr;
        }
        root->SetVisible(false, 0.0f, true);
        root->SetEnabled(false, true);
        root->SetVisible(true, 0.0f, true);
        // The copy is made from the class code, so it has the root's own kind whatever the
        // mutation left. It stays alive while the root's resources are unloaded.
        std::unique_ptr<cObject> copy(CreateObjectByClassCode(root->GetClassCode()));
        copy->CopyFrom(*root);
        root->UnloadResources();
        // The host keeps plain pointers into the tree. They are cleared before root is destroyed
        // at the end of the round.
        host.modalStack.clear();
        host.top = nullptr;
        // Without this the recorded draws of all rounds would pile up.
        dev->Clear();
    }
    // This state belongs to the class and not to one message, so no destroyed message may have
    // left it set.
    EXPECT_FALSE(GUI::cMessage::IsGuideToldShown());
}

}  // namespace
}  // namespace hoe_test
