// Mutated object files must load what they can and then update, draw, fire
// events, copy and unload without a crash or a sanitizer report.
// Deterministic: a fixed seed and a fixed number of rounds.
#include <gtest/gtest.h>

#include <random>

#include "app/application.h"
#include "engine/media/font_fixture.h"
#include "engine/scene/object_test_util.h"
#include "support/fuzz_util.h"

namespace {

using hoe_test::ObjectTest;

// Starting texts for the mutations. The first covers attributes, substitution, masks and events;
// with its values "@.png" and "$K.png" fit the two pictures the test writes. The second covers
// templates that include themselves and repeated names, the third render targets and both kinds of
// text.
const char* kCorpus[] = {
    R"(<object name="room" user_data="door" index="2" children_inversion="true" graphics_inversion="true">
  <user_data f="$K" val="key"/>
  <hint_offset x="1" y="2"/>
  <transform><position x="10" y="20"/><scale xy="2"/><opacity x="0.5"/></transform>
  <settings><visible>true</visible><hint_priority>5</hint_priority><cursor>hand</cursor></settings>
  <area x="0" y="0" w="100" h="50" relative="true"/>
  <graphics name="back_render_target" source="@.png" index="0"/>
  <graphics name="g" source="$K.png"/>
  <object name="a" index="1" template="t.xml"><graphics source="@.png"/></object>
  <object name="b" modal="true" visible="false"><object type="button" name="btn_close"/></object>
  <object name="c" clip_by_bbox="true" mask_sequence="a, b ,c" tracking_mouse_by_self="true">
    <graphics source="door.png"/><area x="1" y="1" w="5" h="5"/>
  </object>
  <event type="OnTimer"><action type="ShowObject" value="false" fade_time="1"/></event>
  <event type="OnMouseClick"><action type="AddToInventory" item="key"/></event>
</object>)",
    R"(<object template="self.xml" use_render_target="true" preload="true"><object name="x" template="t.xml"/>
  <object name="x"/><object name="$hidden"><object name="x"/></object></object>)",
    R"(<object name="panel"><graphics name="back_render_target" source="door.png" effect="blur"/>
  <graphics type="text" text="_$v $USERNAME$ $x" width="100" height="30" appear_char_time="0.1" to_upper="true"
   replace_constants="true" halign="center" valign="bottom" line_padding="3"><shadow x="1" y="1" stroke="true"/></graphics>
  <graphics type="text" use_bm_font="true" font="tf" text="a&lt;font color='FF0000FF'&gt;b&lt;/font&gt;" width="90"
   height="10" char_spacing="2" appear_char_time="0.05"/>
  <object name="fade" use_render_target="true"><transform><opacity x="0.5"/></transform><graphics source="key.png"/>
  </object></object>)",
};

// Fragments for the mutator to work into the texts. Loose quotes and brackets break the structure,
// open attributes swallow what follows them, and the numbers include a negative one, the largest
// signed 32-bit value and one that does not fit 32 bits.
const char* kTokens[] = {"<object>",
                         "</object>",
                         "<object/>",
                         "<graphics/>",
                         "index=\"",
                         "template=\"",
                         "t.xml",
                         "self.xml",
                         "user_data=\"",
                         "@",
                         "<user_data f=\"",
                         "mask_sequence=\"",
                         ",",
                         "\"",
                         "'",
                         "-1",
                         "2147483647",
                         "99999999999",
                         "<area w=\"1\"/>",
                         "modal=\"true\"",
                         "visible=\"false\"",
                         "<",
                         ">",
                         "/>",
                         "\xC3\xA9",
                         "type=\"text\"",
                         "appear_char_time=\"",
                         "use_bm_font=\"true\"",
                         "&lt;",
                         "$USERNAME$",
                         "_$",
                         "40000"};

// The generator is passed by reference so its sequence carries on from round to round. A copy
// would restart it and repeat the same choices.
std::string Mutate(std::string text, std::mt19937& rng) {
    return hoe_test::MutateText(std::move(text), rng, kTokens, 4, 48);
}

class ObjectFuzz : public ObjectTest {};

TEST_F(ObjectFuzz, MutatedObjectFilesRunClean) {
    Picture("door.png", 8, 8);
    Picture("key.png", 4, 4);
    // These templates form a cycle, t.xml to u.xml and back, and self.xml includes itself. Loading
    // has to end on both kinds even before any mutation.
    dir.Write("t.xml", "<root><object name='t' template='u.xml'><graphics source='key.png'/></object></root>");
    dir.Write("u.xml", "<root><object template='t.xml'><area x='0' y='0' w='3' h='3'/></object></root>");
    dir.Write("self.xml", "<root><object template='self.xml'/></root>");
    font_fixture::WriteTestFont("tf");
    // Small render textures: the pool draws every round.
    cApplicationConfig& config = g_Application->GetConfig();
    // The configuration is reached by reference and shared with the application, so a full copy is
    // kept to restore at the end.
    const cApplicationConfig saved = config;
    config.normalMode = PG50::TDisplayMode{64, 48, 32};
    host.hasPointer = true;
    host.pointer = PG50::TPoint(5, 5);
    std::mt19937 rng(20261212);
    int loaded = 0;
    for (int round = 0; round < 2000; ++round) {
        // The texts take turns: rounds 0, 1 and 2 use one each and round 3 starts over, so each
        // gets 666 or 667 of the 2000 rounds.
        const std::string text = Mutate(kCorpus[round % std::size(kCorpus)], rng);
        auto location = Load(text);
        host.location = host.top = location.get();
        // A root with at least one child shows that the parser got something usable out of the
        // mutated text. The check after the loop asks for this in more than a tenth of the rounds.
        loaded += location->GetChildren().empty() ? 0 : 1;
        location->LoadResources();
        for (int frame = 0; frame < 3; ++frame) {
            // The timer is set anew before each update, so every 0.4 s step has a fresh one to
            // advance.
            location->SetTimer(1.0f, 0.0f, 0.0f);
            location->Update(0.4f);
            location->UpdateInBackground(0.1f);
            // Render targets are filled before the draw that may show them.
            GetRenderTargetPool().RenderAll(nullptr);
            location->Draw();
            // The host keeps a plain pointer to the object under the pointer. It is cleared each
            // frame so that it cannot outlast the location.
            host.pointedObject = nullptr;
        }
        location->FireEvent(EventKind::OnTimer, true);
        // No update follows, so the copy below is taken from an object whose fade has just begun.
        location->SetVisible(false, 0.5f, true);
        location->ReportDuplicateNames();
        cObject copy;
        copy.CopyFrom(*location);
        // The original gives up its resources while the copy is still alive. The copy, declared
        // later, is destroyed first at the end of the round.
        location->UnloadResources();
        // The host's plain pointers into the location are dropped here, before the location is
        // destroyed at the end of the round.
        host.modalStack.clear();
        host.location = host.top = nullptr;
        // Without this the recorded draws of all the rounds would pile up.
        dev->Clear();
    }
    EXPECT_GT(loaded, 200);  // enough mutated files stay readable to reach past the parser
    // The pool is emptied before the configuration is restored, so no target made at the small
    // size is left for a later test.
    GetRenderTargetPool().Clear();
    config = saved;
}

}  // namespace
