// Scene objects: update order, fades, timers, visibility and the modal stack,
// pointer tests and tracking, controllers, delayed sounds, and walks that
// survive handlers changing the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/object_test_util.h"
#include "scene/transform_controller.h"

namespace {

using hoe_test::ChildNames;
using hoe_test::Handlers;
using hoe_test::ObjectTest;

class ObjectUpdate : public ObjectTest {};

TEST_F(ObjectUpdate, FadesContinueFromThePresentOpacity) {
    auto object = Load("<object/>");
    object->SetVisible(false, 2.0f, false);
    EXPECT_EQ(object->GetOpacity(), 1.0f);
    object->Update(0.5f);
    EXPECT_FLOAT_EQ(object->GetOpacity(), 0.75f);
    // Turning back continues without a jump and takes the time gone so far.
    object->SetVisible(true, 2.0f, false);
    EXPECT_FLOAT_EQ(object->GetOpacity(), 0.75f);
    object->Update(0.25f);
    EXPECT_FLOAT_EQ(object->GetOpacity(), 0.875f);
    object->Update(0.25f);
    EXPECT_EQ(object->GetOpacity(), 1.0f);
    object->Update(1.0f);
    EXPECT_EQ(object->GetOpacity(), 1.0f);

    object->SetVisible(false, 2.0f, false);
    for (int i = 0; i < 4; ++i) object->Update(0.5f);
    EXPECT_EQ(object->GetOpacity(), 0.0f);

    // No time, a negative time or NaN jump at once.
    for (float time : {0.0f, -1.0f, std::nanf("")}) {
        object->SetVisible(true, time, false);
        EXPECT_EQ(object->GetOpacity(), 1.0f) << time;
        object->SetVisible(false, time, false);
        EXPECT_EQ(object->GetOpacity(), 0.0f) << time;
    }
}

TEST_F(ObjectUpdate, SameVisibilityFiresNothingButReachesTheChildren) {
    auto parent = Load("<object name='p'>" + Handlers({"OnShow", "OnHide"}) + "<object name='c' visible='false'>" +
                       Handlers({"OnShow", "OnHide"}) + "</object></object>");
    cObject* child = parent->FindChild("c", false);
    parent->SetVisible(true, 0.0f, false);
    EXPECT_TRUE(host.runs.empty());
    parent->SetVisible(true, 0.0f, true);
    EXPECT_TRUE(Events(parent.get()).empty());
    EXPECT_EQ(Events(child), std::vector<int32_t>{EventKind::OnShow});
    parent->SetVisible(false, 1.0f, true);
    EXPECT_EQ(Events(parent.get()), std::vector<int32_t>{EventKind::OnHide});
    EXPECT_EQ(Events(child), (std::vector<int32_t>{EventKind::OnShow, EventKind::OnHide}));
}

TEST_F(ObjectUpdate, EnablingFiresOnChange) {
    auto object = Load("<object>" + Handlers({"OnEnabled", "OnDisabled"}) + "<object name='c'>" +
                       Handlers({"OnDisabled"}) + "</object></object>");
    object->SetEnabled(true, false);
    object->SetEnabled(false, false);
    object->SetEnabled(false, false);
    object->SetEnabledTree(false);
    EXPECT_EQ(Events(object.get()), std::vector<int32_t>{EventKind::OnDisabled});
    EXPECT_EQ(Events(object->FindChild("c", false)), std::vector<int32_t>{EventKind::OnDisabled});
}

TEST_F(ObjectUpdate, TimerFiresEachPeriodAndEndsWithoutAPeriodEvent) {
    auto object = Load("<object>" + Handlers({"OnTimer", "OnTimerEnd"}) + "</object>");
    object->SetTimer(1.0f, 0.3f, 0.0f);
    // Steps of 1/64 s add up exactly, so the frames are known: the first after
    // 0.3, 0.6 and 0.9 s, then the end at 1 s.
    std::vector<std::pair<int, int32_t>> fired;
    for (int frame = 1; frame <= 70; ++frame) {
        const size_t before = host.runs.size();
        object->Update(1.0f / 64.0f);
        for (size_t i = before; i < host.runs.size(); ++i) fired.emplace_back(frame, host.runs[i].event);
    }
    const std::vector<std::pair<int, int32_t>> expected = {
        {20, EventKind::OnTimer}, {39, EventKind::OnTimer}, {58, EventKind::OnTimer}, {64, EventKind::OnTimerEnd}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(object->GetTimerRemaining(), 0.0f);

    // A period of 0 fires in every update while the duration runs.
    host.runs.clear();
    object->SetTimer(0.35f, 0.0f, 0.0f);
    for (int i = 0; i < 5; ++i) object->Update(0.1f);
    EXPECT_EQ(Events(object.get()), (std::vector<int32_t>{EventKind::OnTimer, EventKind::OnTimer, EventKind::OnTimer,
                                                          EventKind::OnTimerEnd}));
}

TEST_F(ObjectUpdate, ModalObjectsJoinTheStackAndAHiddenOneUnloadsAtZero) {
    Picture("p.png", 4, 4);
    auto parent = Load(
        "<object name='p'><object name='other'/>"
        "<object name='dialog' modal='true' visible='false'><graphics source='p.png'/></object>"
        "<object name='last'/></object>");
    parent->LoadResources();
    cObject* dialog = parent->FindChild("dialog", false);
    EXPECT_FALSE(dialog->IsLoaded());
    dialog->SetVisible(true, 0.0f, false);
    EXPECT_TRUE(dialog->IsLoaded());
    EXPECT_EQ(host.modalStack, std::vector<cObject*>{dialog});
    EXPECT_TRUE(parent->HasModalChild());
    // The next update raises the shown modal above its siblings.
    parent->Update(0.0f);
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"other", "last", "dialog"}));
    EXPECT_FALSE(parent->HasModalChild());

    dialog->SetVisible(false, 1.0f, false);
    EXPECT_TRUE(host.modalStack.empty());
    EXPECT_EQ(host.modalCalls, (std::vector<std::string>{"push", "remove resume"}));
    parent->Update(0.5f);  // mid-fade: a hidden modal is still updated
    EXPECT_TRUE(dialog->IsLoaded());
    EXPECT_FLOAT_EQ(dialog->GetOpacity(), 0.5f);
    parent->Update(0.5f);  // the fade ends in the dialog's own update...
    parent->Update(0.0f);
    EXPECT_EQ(dialog->GetOpacity(), 0.0f);
    EXPECT_FALSE(dialog->IsLoaded());

    // RegisterModalChildren pushes the visible modal descendants again.
    dialog->SetVisible(true, 0.0f, false);
    host.modalStack.clear();
    parent->RegisterModalChildren();
    EXPECT_EQ(host.modalStack, std::vector<cObject*>{dialog});
}

TEST_F(ObjectUpdate, TheTopmostOfOverlappingSiblingsIsPointed) {
    auto root = Load(
        "<object name='root'>"
        "<object name='below'><area x='0' y='0' w='100' h='100'/></object>"
        "<object name='above'><area x='50' y='50' w='100' h='100'/></object>"
        "<object name='elsewhere'><area x='300' y='300' w='10' h='10'/></object>"
        "<object name='disabled' enabled='false'><area x='0' y='0' w='200' h='200'/></object>"
        "</object>");
    root->LoadResources();
    host.hasPointer = true;
    host.pointer = PG50::TPoint(60, 60);
    root->Update(0.016f);
    ASSERT_EQ(host.pointed.size(), 1u);
    EXPECT_EQ(host.pointed[0], root->FindChild("above", false));

    // Edges: left and top are inside, right and bottom outside.
    struct Case {
        PG50::TPoint pointer;
        const char* expected;
    };
    for (const Case& c : {Case{{0, 0}, "below"}, Case{{99, 99}, "above"}, Case{{149, 10}, nullptr},
                          Case{{10, 100}, nullptr}, Case{{309, 309}, "elsewhere"}}) {
        host.pointed.clear();
        host.pointedObject = nullptr;
        host.pointer = c.pointer;
        root->Update(0.016f);
        if (!c.expected) {
            EXPECT_TRUE(host.pointed.empty()) << c.pointer.x << "," << c.pointer.y;
        } else {
            ASSERT_EQ(host.pointed.size(), 1u) << c.pointer.x << "," << c.pointer.y;
            EXPECT_EQ(host.pointed[0]->GetName(), c.expected);
        }
    }
    // Without input nothing is tested.
    host.pointed.clear();
    host.pointedObject = nullptr;
    host.inputAllowed = false;
    host.pointer = PG50::TPoint(60, 60);
    root->Update(0.016f);
    EXPECT_TRUE(host.pointed.empty());
}

TEST_F(ObjectUpdate, RelativeAreasFollowTheWorldMatrix) {
    auto root = Load(
        "<object><transform><position x='100' y='0'/><scale xy='2'/></transform>"
        "<object name='r'><area x='0' y='0' w='10' h='10' relative='true'/></object></object>");
    root->LoadResources();
    host.hasPointer = true;
    host.pointer = PG50::TPoint(115, 15);  // (7.5, 7.5) in the child's space
    root->Update(0.0f);
    ASSERT_EQ(host.pointed.size(), 1u);
    cObject* r = root->FindChild("r", false);
    EXPECT_EQ(host.pointed[0], r);
    EXPECT_EQ(r->GetAreaRect(true), PG50::TRect(100, 0, 120, 20));
    EXPECT_EQ(r->GetAreaRect(false), PG50::TRect(0, 0, 10, 10));
}

TEST_F(ObjectUpdate, TrackingFiresEveryFrameAndCursorsFollow) {
    auto root = Load(
        "<object name='root'><object name='t' tracking_mouse_by_self='true' cursor='hand'>"
        "<area x='0' y='0' w='10' h='10'/>" +
        Handlers({"OnMouseEnter", "OnMouseLeave"}) + "</object></object>");
    root->LoadResources();
    cObject* tracker = root->FindChild("t", false);
    host.top = root.get();
    host.hasPointer = true;
    host.pointer = PG50::TPoint(5, 5);
    root->Update(0.0f);
    root->Update(0.0f);
    host.pointer = PG50::TPoint(50, 5);
    root->Update(0.0f);
    EXPECT_EQ(Events(tracker),
              (std::vector<int32_t>{EventKind::OnMouseEnter, EventKind::OnMouseEnter, EventKind::OnMouseLeave}));
    EXPECT_FALSE(tracker->IsPointerOver());
    EXPECT_EQ(host.cursorCalls, (std::vector<std::string>{"hand", "hand", "default"}));

    // While something is carried under the cursor the events leave it alone;
    // without input the object only hears that the pointer left.
    host.carrying = true;
    host.inputAllowed = false;
    host.pointer = PG50::TPoint(5, 5);
    root->Update(0.0f);
    EXPECT_EQ(Events(tracker).back(), EventKind::OnMouseLeave);
    EXPECT_EQ(host.cursorCalls.size(), 3u);

    // An object outside the top object's tree does not track.
    auto other = Load("<object name='other'/>");
    host.top = other.get();
    host.inputAllowed = true;
    const size_t before = host.runs.size();
    root->Update(0.0f);
    EXPECT_EQ(host.runs.size(), before);
}

// A pointed object's cursor changed by a puzzle or a script shows at once,
// but not over what is carried: the carry cursor stays until the hand is
// empty, and the object keeps the new name for then.
TEST_F(ObjectUpdate, CursorChangedUnderThePointer) {
    auto root = Load("<object name='root'><object name='place' cursor='hand'/><object name='other'/></object>");
    cObject* place = root->FindChild("place", false);
    host.pointedObject = place;
    place->SetCursor("gears");
    root->FindChild("other", false)->SetCursor("look");
    place->SetCursor("");
    EXPECT_EQ(host.cursorCalls, (std::vector<std::string>{"gears", "default"}));

    host.carrying = true;
    place->SetCursor("hand");
    place->SetCursor("");
    EXPECT_EQ(host.cursorCalls.size(), 2u);
    EXPECT_EQ(place->GetCursor(), "");
}

TEST_F(ObjectUpdate, CanReceiveInput) {
    auto location = Load("<object name='loc'><object name='a'/><object name='hidden' visible='false'/></object>");
    auto gui = Load("<object name='gui'><object name='menu' modal='true'><object name='b'/></object></object>");
    cObject* a = location->FindChild("a", false);
    cObject* menu = gui->FindChild("menu", false);
    host.guiRoot = gui.get();
    host.top = location.get();
    EXPECT_TRUE(a->CanReceiveInput());
    EXPECT_FALSE(location->FindChild("hidden", false)->CanReceiveInput());
    EXPECT_TRUE(gui->CanReceiveInput());
    host.top = menu;
    EXPECT_FALSE(a->CanReceiveInput());
    EXPECT_FALSE(gui->CanReceiveInput());
    EXPECT_TRUE(menu->FindChild("b", false)->CanReceiveInput());
}

TEST_F(ObjectUpdate, ControllerEndReleasesAndFiresOnce) {
    auto object = Load("<object>" + Handlers({"OnTransformEnd"}) + "</object>");
    cTransformation::AnimateProperty(object.get(), kPropertyPosition, 0.5f, false, false, false, 40.0f, 0.0f);
    ASSERT_TRUE(object->GetController());
    object->Update(0.25f);
    EXPECT_FLOAT_EQ(object->GetPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(object->GetWorldMatrix().GetTranslation().x, 20.0f);
    object->Update(0.5f);
    EXPECT_FALSE(object->GetController());
    EXPECT_FALSE(object->IsControllerRunning());
    EXPECT_EQ(object->GetPosition().x, 40.0f);
    object->Update(0.5f);
    EXPECT_EQ(Events(object.get()), std::vector<int32_t>{EventKind::OnTransformEnd});

    // A hidden object's controller waits unless it was started running.
    object->SetVisible(false, 0.0f, false);
    cTransformation::AnimateProperty(object.get(), kPropertyPosition, 0.5f, false, false, false, 0.0f, 0.0f);
    EXPECT_FALSE(object->IsControllerRunning());  // attached at opacity 0
    object->Update(0.25f);
    EXPECT_EQ(object->GetPosition().x, 40.0f);
}

TEST_F(ObjectUpdate, BackgroundUpdateRunsTimersAndControllersButNoPointerTests) {
    Picture("p.png", 4, 4);
    auto root = Load(
        "<object name='root'>"
        "<object name='top' modal='true'>" +
        Handlers({"OnTimer"}) +
        "</object>"
        "<object name='b'><graphics name='back_render_target' source='p.png'/><area x='0' y='0' w='50' h='50'/>" +
        Handlers({"OnTimer", "OnTransformEnd"}) + "</object></object>");
    root->LoadResources();
    cObject* top = root->FindChild("top", false);
    cObject* b = root->FindChild("b", false);
    host.modalStack = {top};
    host.hasPointer = true;
    host.pointer = PG50::TPoint(10, 10);
    top->SetTimer(5.0f, 0.0f, 0.0f);
    b->SetTimer(5.0f, 0.0f, 0.0f);
    root->UpdateInBackground(0.1f);
    EXPECT_EQ(Events(top), std::vector<int32_t>{});  // the modal top is skipped with its subtree
    EXPECT_EQ(Events(b), std::vector<int32_t>{EventKind::OnTimer});
    EXPECT_TRUE(host.pointed.empty());
    EXPECT_EQ(cGraphics::GetCover(), b->GetBackRenderTarget());

    // A hidden object's controller runs here only when started running; the
    // visible one's waits for the running scene.
    cTransformation::AnimateProperty(b, kPropertyPosition, 0.2f, false, false, false, 10.0f, 0.0f);
    root->UpdateInBackground(0.1f);
    EXPECT_EQ(b->GetPosition().x, 0.0f);
    b->SetVisible(false, 0.0f, false);
    b->SetControllerRunning(true);
    root->UpdateInBackground(0.1f);
    root->UpdateInBackground(0.2f);
    EXPECT_EQ(b->GetPosition().x, 10.0f);
    const std::vector<int32_t> events = Events(b);
    EXPECT_EQ(std::count(events.begin(), events.end(), EventKind::OnTransformEnd), 1);
}

// A window over the scene stops its motion, not its words: a text the game
// changes below the window shows at once (the main menu's greeting under the
// players' list), where a hidden one waits until it is shown.
TEST_F(ObjectUpdate, BackgroundUpdateRendersTheTextsChangedBelowAWindow) {
    auto root = Load(
        "<object name='root'><object name='top' modal='true'/>"
        "<object name='greeting'><graphics name='name' type='text' width='120' height='30'/></object>"
        "<object name='hidden' visible='false'><graphics name='name' type='text' width='120' height='30'/>"
        "</object></object>");
    root->LoadResources();
    host.modalStack = {root->FindChild("top", false)};
    cGraphics* shown = root->FindChild("greeting", false)->FindGraphics("name");
    cGraphics* hidden = root->FindChild("hidden", false)->FindGraphics("name");
    shown->SetText("Ada", false, true);
    hidden->SetText("Ada", false, true);
    ASSERT_TRUE(shown->IsTextDirty());
    root->UpdateInBackground(0.1f);
    EXPECT_FALSE(shown->IsTextDirty());
    EXPECT_TRUE(shown->GetTexture());
    EXPECT_TRUE(hidden->IsTextDirty());
}

TEST_F(ObjectUpdate, WorldMatrixAndAlphaCombineTheParents) {
    auto root = Load(
        "<object><transform><position x='10' y='20'/><opacity x='0.5'/></transform>"
        "<object name='c'><transform><position x='1' y='2'/><opacity x='0.5'/></transform></object></object>");
    cObject* child = root->FindChild("c", false);
    EXPECT_EQ(child->GetWorldMatrix().GetTranslation(), PG50::TVec2(11, 22));
    EXPECT_FLOAT_EQ(child->GetWorldAlpha(), 0.25f);
    root->SetPosition(PG50::TVec2(100, 0));
    root->GetWorldMatrix();  // a stale parent marks its subtree stale
    EXPECT_FALSE(child->IsMatrixValid());
    EXPECT_EQ(child->GetWorldMatrix().GetTranslation(), PG50::TVec2(101, 2));
}

TEST_F(ObjectUpdate, DelayedSoundsWaitForTheirTime) {
    auto object = Load("<object/>");
    object->PlaySound("bell", true, true, 0.5f, false);
    object->PlaySound("gong", true, true, 1.0f, false);
    object->PlaySound("ignored", true, false, 0.5f, false);  // no delay without "multiple"
    ASSERT_EQ(object->GetDelayedSounds().size(), 2u);
    for (int i = 0; i < 3; ++i) object->Update(0.125f);
    EXPECT_EQ(object->GetDelayedSounds().size(), 2u);
    object->Update(0.125f);  // 0.5 s reached
    ASSERT_EQ(object->GetDelayedSounds().size(), 1u);
    EXPECT_EQ(object->GetDelayedSounds()[0].name, "gong");
    object->PlaySound("gong", false, false, 0.0f, false);  // a stop drops the waiting one
    EXPECT_TRUE(object->GetDelayedSounds().empty());
}

// --- Walks that survive handlers changing the tree ---

TEST_F(ObjectUpdate, HandlersMayDeleteOrReorderDuringUpdate) {
    // Every child fires "OnTimer" in the same update; the handlers delete the
    // siblings, the parent's other children and the running object itself.
    auto root = Load(
        "<object name='root'><object name='a'/><object name='b'/><object name='c'/>"
        "<object name='d'/><object name='e'/></object>");
    for (cObject* child : root->GetChildren()) {
        child->SetTimer(10.0f, 0.0f, 0.0f);
        cXmlDocument doc(cXmlDocument::FromMemory{}, "<event type='OnTimer'><action type='ShowObject'/></event>");
        child->LoadEvent(&doc, doc.GetDocument()->RootElement());
    }
    cObject* rootPtr = root.get();
    host.onExecute = [&](cObject* sender, int32_t) {
        if (sender->GetName() == "e") {
            DestroyObject(sender);                          // itself, mid-update
            DestroyObject(rootPtr->FindChild("d", false));  // the next one to update
        } else if (sender->GetName() == "c") {
            rootPtr->MoveChildToTop(rootPtr->FindChild("a", false));
            DestroyObject(rootPtr->FindChild("b", false));
        }
    };
    root->Update(0.1f);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"c", "a"}));
    root->Update(0.1f);  // and it goes on
}

TEST_F(ObjectUpdate, HandlersMayDeleteDuringRecursiveEventsAndDraws) {
    auto root = Load(
        "<object name='root'><object name='a'/><object name='b'><object name='b1'/></object>"
        "<object name='c'/></object>");
    root->LoadResources();
    cObject* rootPtr = root.get();
    for (cObject* child : root->GetChildren()) {
        cXmlDocument doc(cXmlDocument::FromMemory{}, "<event type='OnMessage'><action type='ShowObject'/></event>");
        child->LoadEvent(&doc, doc.GetDocument()->RootElement());
    }
    host.onExecute = [&](cObject* sender, int32_t) {
        if (sender->GetName() == "a") DestroyObject(rootPtr->FindChild("b", false));
        if (sender->GetName() == "c") DestroyObject(sender);
    };
    root->FireEvent(EventKind::OnMessage, true);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a"}));

    // A draw callback that deletes the object being drawn and a sibling.
    auto tree = Load("<object><object name='x'/><object name='y'/></object>");
    tree->LoadResources();
    static cObject* s_tree = nullptr;
    s_tree = tree.get();
    tree->FindChild("x", false)->SetDrawCallback([](cObject* self) {
        DestroyObject(s_tree->FindChild("y", false));
        DestroyObject(self);
    });
    tree->Draw();
    EXPECT_TRUE(tree->GetChildren().empty());
}

TEST_F(ObjectUpdate, DestructionLeavesTheControllerAndTheStack) {
    auto root = Load("<object><object name='m' modal='true'/></object>");
    cObject* modal = root->FindChild("m", false);
    host.modalStack = {modal};
    host.pointedObject = modal;
    root.reset();
    EXPECT_TRUE(host.modalStack.empty());
    EXPECT_EQ(host.forgotten.size(), 2u);
}

}  // namespace
