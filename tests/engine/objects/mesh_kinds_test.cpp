// The four kinds in the object factory, and mutated object files of them that
// must load what they can and then update, draw, take events, copy, unload
// and load again without a crash or a sanitizer report. Deterministic: a
// fixed seed and a fixed number of rounds.
#include <random>

#include "engine/game/frame_fixture.h"
#include "engine/objects/mesh_fixture.h"
#include "objects/alpha_mask.h"
#include "objects/cloth.h"
#include "objects/distortion.h"
#include "objects/surface.h"
#include "support/fuzz_util.h"

namespace hoe_test {
namespace {

using MeshKinds = MeshTest;

// Creates each kind by its XML word and by its class code, and expects the same C++ class from
// both. The code reported by the object must match too, because the mutation test makes its copies
// with CreateObjectByClassCode(root->GetClassCode()).
TEST_F(MeshKinds, TheFactoryMakesTheFourKinds) {
    struct stKind {
        const char* word;
        int32_t code;
        // A dynamic_cast test; it gives false for a null object as well, so a kind that is not
        // registered fails the expectation.
        std::function<bool(cObject*)> is;
    };
    const stKind kinds[] = {
        {"cloth", kClassCloth, [](cObject* o) { return dynamic_cast<cCloth*>(o) != nullptr; }},
        {"alphamask", kClassAlphaMask, [](cObject* o) { return dynamic_cast<cAlphaMask*>(o) != nullptr; }},
        {"distortion", kClassDistortion, [](cObject* o) { return dynamic_cast<cDistortion*>(o) != nullptr; }},
        {"surface", kClassSurface, [](cObject* o) { return dynamic_cast<cSurface*>(o) != nullptr; }},
    };
    for (const stKind& kind : kinds) {
        // Names the kind in any failure message of this pass, since the expectations themselves
        // look the same for all four.
        SCOPED_TRACE(kind.word);
        std::unique_ptr<cObject> byWord(CreateObjectByType(kind.word));
        std::unique_ptr<cObject> byCode(CreateObjectByClassCode(kind.code));
        EXPECT_TRUE(kind.is(byWord.get()));
        EXPECT_TRUE(kind.is(byCode.get()));
        EXPECT_EQ(byWord->GetClassCode(), kind.code);
    }
}

// The starting texts, taken in turn by round number. Between them they nest the four kinds in one
// another and already hold unusual input, such as two alpha_mask graphics in one object and a
// source_rect that starts at -5 and is 70 wide on a picture of 64.
const char* kCorpus[] = {
    R"(<object name="root">
  <object type="cloth" name="c" grid_width="6" grid_height="5" elasticity="0.5" simulation_steps="4"
   snap_distance="40" reaction_force="30" anchor_side="top left">
    <transform><position x="10" y="10"/></transform><gravity x="0" y="40"/>
    <graphics source="p.png"/><graphics type="particle_system"/>
    <event type="OnDragged"><action type="ShowObject" value="false"/></event>
  </object>
  <object type="distortion" name="d" grid_width="5" grid_height="5" radius="6" distortion_speed="2">
    <texturing_options mode="1"/><graphics source="p.png" u_direction="0.5"><source_rect x="4" y="4" w="20" h="20"/>
    </graphics></object>
</object>)",
    R"(<object type="surface" name="s" width="120" height="80" triangles="24">
  <transform><position x="30" y="30"/><scale x="2" y="0.5"/></transform><graphics source="p.png"/>
  <object type="cloth" grid_width="3" grid_height="3"><graphics source="p.png"/></object>
  <object type="surface" width="20" height="20"><graphics source="m.png"/></object>
  <object type="alphamask"><graphics name="alpha_mask" source="m.png"/><graphics source="p.png" pos_x="5"/>
    <graphics source="p.png"><texture_mode width="90" height="90"/></graphics></object>
</object>)",
    R"(<object type="alphamask" name="w">
  <graphics name="alpha_mask" source="m.png" pos_x="3" pos_y="2"/><graphics name="alpha_mask" source="p.png"/>
  <graphics name="sky" source="p.png"><source_rect x="-5" y="3" w="70" h="9"/></graphics>
  <graphics type="animation"/><object type="distortion"><graphics type="particle_system"/></object>
</object>)",
};

// Vocabulary for MutateText. The attribute names stop after the opening quote, and bare values,
// lone quotes and unclosed tags stand beside them, so a mutated text can be badly formed as well
// as out of range. The numbers include both ends of int32, 256 with its neighbour 257, and float
// text such as nan and inf. The file missing.png is never written by the test.
const char* kTokens[] = {"grid_width=\"",
                         "grid_height=\"",
                         "simulation_steps=\"",
                         "snap_distance=\"",
                         "reaction_force=\"",
                         "elasticity=\"",
                         "anchor_side=\"",
                         "radius=\"",
                         "distortion_speed=\"",
                         "width=\"",
                         "height=\"",
                         "triangles=\"",
                         "-1",
                         "0",
                         "1",
                         "2",
                         "256",
                         "257",
                         "65536",
                         "2147483647",
                         "-2147483648",
                         "1e30",
                         "nan",
                         "inf",
                         "bottom right",
                         "\"",
                         "<",
                         "/>",
                         "</object>",
                         "<gravity x=\"1e30\" y=\"-5\"/>",
                         "<graphics name=\"alpha_mask\" source=\"m.png\"/>",
                         "<graphics source=\"p.png\"/>",
                         "<graphics source=\"missing.png\"/>",
                         "<texture_mode width=\"300\" height=\"-4\"/>",
                         "<source_rect x=\"-9\" y=\"60\" w=\"2000000000\" h=\"3\"/>",
                         "<object type=\"cloth\">",
                         "<object type=\"distortion\">",
                         "<object type=\"surface\" width=\"40\" height=\"30\">",
                         "<object type=\"alphamask\">",
                         "type=\"surface\"",
                         "type=\"cloth\""};

// Walks the tree from the given object down, moving graphics of alpha masks and firing OnShow at
// random. It draws from the same generator as the mutations, so adding or removing an rng call
// here changes every later round.
void Exercise(cObject* object, std::mt19937& rng) {
    if (dynamic_cast<cAlphaMask*>(object)) {
        for (cGraphics* g : object->GetGraphics()) {
            if (rng() % 2) {
                // The remainder is turned into an int before 20 is taken away, since the unsigned
                // result of rng() would wrap below zero. The offsets run from -20 to 19.
                cTransformation::AnimateProperty(g, kPropertyPosition, 1.0f, true, false, false,
                                                 float(int(rng() % 40) - 20), float(int(rng() % 40) - 20));
            }
        }
    }
    if (rng() % 5 == 0) object->FireEvent(EventKind::OnShow, false);
    // Uses an index and reads the size again on each pass, so a child list that changes while
    // events run leaves no stale iterator behind.
    for (size_t i = 0; i < object->GetChildren().size(); ++i) Exercise(object->ChildAt(i), rng);
}

TEST_F(MeshKinds, MutatedObjectFilesRunClean) {
    // The factors keep each channel within a byte: 63 * 4 is 252 and 47 * 5 is 235. In the mask
    // below, alpha rises from 0 at the top left to 62 * 4 = 248 at the bottom right, so it has
    // clear, partial and nearly opaque texels.
    Picture("p.png", 64, 48, [](int x, int y) { return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5); });
    Picture("m.png", 32, 32, [](int x, int y) { return uint32_t((x + y) * 4) << 24; });
    // The pointer the cloths feel.
    cScopedApplication app;
    auto owned = std::make_unique<cFrameInput>();
    // The application takes ownership of the input, so a plain pointer is kept for moving the
    // cursor later.
    cFrameInput* input = owned.get();
    app->SetCursorManager(std::move(owned));
    // One generator serves all rounds, so a failing round can only be repeated by running the
    // rounds before it too.
    std::mt19937 rng(20261232);
    for (int round = 0; round < 800; ++round) {
        const std::string text = MutateText(kCorpus[round % std::size(kCorpus)], rng, kTokens, 2, 0);
        auto root = LoadWidget(text);
        // The host only borrows the root; the pointer is cleared at the end of the round, before
        // the root is destroyed.
        host.top = root.get();
        root->LoadResources();
        for (int frame = 0; frame < 3; ++frame) {
            // The old position is saved before the new one is set, so each frame shows a pointer
            // movement between the two.
            input->previousPointer = input->pointer;
            input->pointer = PG50::TPoint(int32_t(rng() % 200), int32_t(rng() % 150));
            // About one frame in four runs under another screen name, so the name can change in
            // the middle of a round.
            host.stateName = rng() % 4 == 0 ? "cutscene" : "play";
            Exercise(root.get(), rng);
            // The middle frame is five times as long as the others, to exercise a sudden large
            // time step.
            root->Update(frame == 1 ? 0.1f : 0.02f);
            root->Draw();
        }
        // Hides the tree, updates it while hidden and shows it again, with the matching event
        // fired by hand each time.
        root->SetVisible(false, 0.0f, true);
        root->FireEvent(EventKind::OnHide, true);
        root->Update(0.02f);
        root->SetVisible(true, 0.0f, true);
        root->FireEvent(EventKind::OnShow, true);
        // The copy is updated and drawn without a LoadResources call of its own. It stays alive
        // until the end of the round, so the source unloads and loads again while the copy still
        // exists.
        std::unique_ptr<cObject> copy(CreateObjectByClassCode(root->GetClassCode()));
        copy->CopyFrom(*root);
        copy->Update(0.02f);
        copy->Draw();
        root->UnloadResources();
        root->LoadResources();
        root->Update(0.02f);
        root->Draw();
        // The host and the recording device outlive the round. Without this the host would keep
        // pointers into the destroyed tree, and the recorded draws would pile up over 800 rounds.
        host.modalStack.clear();
        host.top = nullptr;
        dev->Clear();
    }
}

}  // namespace
}  // namespace hoe_test
