// Frames: the shared skin cache, attaching the skin, the layout of the nine
// parts, the close button and its action.
#include <filesystem>

#include "engine/objects/widget_test_util.h"
#include "objects/button.h"
#include "objects/frame.h"

namespace hoe_test {
namespace {

using GUI::cFrame;

// Corners 16 x 16, edges 8 x 16 with a 40 x 10 title on the top edge, a
// 32 x 32 background, and a 12 x 12 close button inside "ru_btn" whose own
// click plays a sound.
constexpr const char* kSkin = R"(<root><object name="skin">
  <object name="back"><graphics source="p/back.png"/></object>
  <object name="lu"><graphics source="p/corner.png"/></object>
  <object name="ru"><graphics source="p/corner.png"/></object>
  <object name="ru_btn"><graphics source="p/corner.png"/>
    <object name="close_btn" type="button"><transform><position x="2" y="2"/></transform>
      <graphics source="p/close.png"/>
      <event type="OnMouseClick"><action type="PlaySound" sound="click"/></event>
    </object>
  </object>
  <object name="ld"><graphics source="p/corner.png"/></object>
  <object name="rd"><graphics source="p/corner.png"/></object>
  <object name="u"><graphics source="p/edge.png"/><object name="title"><graphics source="p/title.png"/></object></object>
  <object name="d"><graphics source="p/edge.png"/></object>
  <object name="l"><graphics source="p/edge.png"/></object>
  <object name="r"><graphics source="p/edge.png"/></object>
</object></root>)";

// Writes a skin file and its pictures, loads frames that name the skin as their style, and reads
// the laid out parts back. The picture sizes are the base of the expected numbers: a corner takes
// 16 pixels off each end of a side, and the edge pictures are stretched over what is left. Loading
// fetches the skin through a cache shared by all frames and gives each frame its own copy. SetSize
// then lays that copy out again, and the close button's click is wired to the window it belongs
// to.
class FrameWidget : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Picture("p/back.png", 32, 32);
        Picture("p/corner.png", 16, 16);
        Picture("p/edge.png", 8, 16);
        Picture("p/title.png", 40, 10);
        Picture("p/close.png", 12, 12);
        dir.Write("skins/dialog.xml", kSkin);
    }
    // The children stand in the frame's own element, beside the skin that is added while loading,
    // so tests can check the order of the two.
    std::unique_ptr<cObject> LoadFrame(const std::string& attributes, const std::string& children = "") {
        return Load("<object type='frame' name='win' style='skins/dialog.xml' " + attributes + ">" + children +
                    "</object>");
    }
    // The position is relative to the part's parent, which is why the close button stays at (2, 2)
    // while its corner moves. The part must exist: FindPart returns null for a missing one, and
    // that is not checked here.
    static PG50::TVec2 At(cFrame& frame, int32_t part) { return frame.FindPart(part)->GetPosition(); }
    // The scale of the part object itself, which the background uses. It applies to the part's
    // children too.
    static PG50::TVec2 Scale(cFrame& frame, int32_t part) { return frame.FindPart(part)->GetScale(); }
    // The scale of the part's picture alone, which the edges use. That way the top edge can be
    // stretched 21 times while the title inside it keeps its 40 pixels.
    static PG50::TVec2 GraphicScale(cFrame& frame, int32_t part) { return frame.GetPartGraphic(part)->GetScale(); }
};

TEST_F(FrameWidget, PartsAreLaidOutForTheSize) {
    auto object = LoadFrame("width='200' height='100'");
    cFrame& frame = *As<cFrame>(object.get());
    ASSERT_NE(frame.GetSkin(), nullptr);
    EXPECT_EQ(frame.GetSkin()->GetName(), "$skins/dialog.xml");
    EXPECT_FALSE(frame.GetSkin()->IsSavingEnabled());
    EXPECT_EQ(frame.GetFrameWidth(), 200);
    EXPECT_EQ(frame.GetFrameHeight(), 100);

    EXPECT_FALSE(frame.FindPart(cFrame::kPartRightUp)->IsVisible());  // the close-button corner instead
    // 200 - 16 = 184 across, and 100 - 16 = 84 down for the lower corners.
    EXPECT_EQ(At(frame, cFrame::kPartRightUpButton), PG50::TVec2(184, 0));
    EXPECT_EQ(At(frame, cFrame::kPartLeftDown), PG50::TVec2(0, 84));
    EXPECT_EQ(At(frame, cFrame::kPartRightDown), PG50::TVec2(184, 84));
    // Edges between the corners, stretched over the 168 and 68 pixels left.
    EXPECT_EQ(At(frame, cFrame::kPartUp), PG50::TVec2(16, 0));
    // The corners leave 200 - 2 * 16 = 168 pixels, and 168 / 8 = 21 for the 8 pixel wide edge
    // picture.
    EXPECT_EQ(GraphicScale(frame, cFrame::kPartUp), PG50::TVec2(21, 1));
    EXPECT_EQ(At(frame, cFrame::kPartDown), PG50::TVec2(16, 84));
    EXPECT_EQ(GraphicScale(frame, cFrame::kPartDown), PG50::TVec2(21, 1));
    EXPECT_EQ(At(frame, cFrame::kPartLeft), PG50::TVec2(0, 16));
    // 100 - 2 * 16 = 68 pixels of height over a picture 16 high give 4.25.
    EXPECT_EQ(GraphicScale(frame, cFrame::kPartLeft), PG50::TVec2(1, 4.25f));
    // The right edge is placed by its own width of 8, not by the corner's 16: 200 - 8 = 192.
    EXPECT_EQ(At(frame, cFrame::kPartRight), PG50::TVec2(192, 16));
    EXPECT_EQ(GraphicScale(frame, cFrame::kPartRight), PG50::TVec2(1, 4.25f));
    // The top edge's title is centred in the frame: 80 .. 120.
    cObject* title = frame.FindPart(cFrame::kPartUp)->FindChild("title", false);
    // The title's parent has moved, so its rectangle has to be worked out anew. It should start at
    // (200 - 40) / 2 = 80 in the frame, which is 64 from the start of the top edge at 16.
    title->InvalidateTransform();
    EXPECT_EQ(title->GetBoundingRect(true), PG50::TRect(80, 0, 120, 10));
    // The background covers the whole frame, corners included: 200 / 32 = 6.25 and 100 / 32 =
    // 3.125.
    EXPECT_EQ(Scale(frame, cFrame::kPartBack), PG50::TVec2(6.25f, 3.125f));
    EXPECT_EQ(frame.GetFrameCloseButton(), frame.FindPart(cFrame::kPartCloseButton));
    EXPECT_EQ(At(frame, cFrame::kPartCloseButton), PG50::TVec2(2, 2));
    // The background part puts the skin first, behind the frame's own children.
    EXPECT_EQ(frame.GetChildAt(0), frame.GetSkin());

    // Parts 5 to 8 give the tooltip sizing their pictures.
    EXPECT_EQ(frame.GetPartGraphic(cFrame::kPartLeft), frame.FindPart(cFrame::kPartLeft)->GetGraphicsAt(0));
    // An index outside the part range gives null rather than a read past the table, at the lower
    // end as well as at kPartCount.
    EXPECT_EQ(frame.GetPartGraphic(-1), nullptr);
    EXPECT_EQ(frame.GetPartGraphic(cFrame::kPartCount), nullptr);
    EXPECT_EQ(frame.FindPart(cFrame::kPartCount), nullptr);
}

TEST_F(FrameWidget, ResizingGoesBackToTheSkinPositionsFirst) {
    auto object = LoadFrame("width='200' height='100'");
    cFrame& frame = *As<cFrame>(object.get());
    // With true as the last argument the parts return to their skin positions before the new
    // layout. The corner is then at 300 - 16 = 284, with nothing of the earlier 184 added in.
    frame.SetSize(300, 100, true);
    EXPECT_EQ(At(frame, cFrame::kPartRightUpButton), PG50::TVec2(284, 0));
    EXPECT_EQ(At(frame, cFrame::kPartUp), PG50::TVec2(16, 0));
    // (300 - 32) / 8 = 33.5 for the edge, and 300 / 32 = 9.375 for the background below.
    EXPECT_EQ(GraphicScale(frame, cFrame::kPartUp), PG50::TVec2(33.5f, 1));
    EXPECT_EQ(Scale(frame, cFrame::kPartBack), PG50::TVec2(9.375f, 3.125f));

    // The same size again does nothing, with restore or not.
    frame.FindPart(cFrame::kPartUp)->SetPosition(PG50::TVec2(5, 5));
    // The part was moved to (5, 5) by hand as a marker. A layout run again would put it back at
    // 16, so its staying there proves that both calls return early.
    frame.SetSize(300, 100, true);
    frame.SetSize(300, 100, false);
    EXPECT_EQ(At(frame, cFrame::kPartUp), PG50::TVec2(5, 5));

    // So narrow that the top corners meet: the edges between them go.
    frame.SetSize(30, 100, true);
    // 30 - 16 = 14 lies left of the first corner's end at 16. The edge would have 30 - 32 = -2
    // pixels, so it is hidden instead of getting a negative scale.
    EXPECT_EQ(At(frame, cFrame::kPartRightUpButton), PG50::TVec2(14, 0));
    EXPECT_FALSE(frame.FindPart(cFrame::kPartUp)->IsVisible());
    EXPECT_FALSE(frame.FindPart(cFrame::kPartDown)->IsVisible());
    EXPECT_TRUE(frame.FindPart(cFrame::kPartLeft)->IsVisible());
    // Now the height is too small, 20 - 32 = -12, and the side edges go. The top edge, hidden by
    // the size before, has to come back, so each layout must set visibility both ways.
    frame.SetSize(200, 20, true);
    EXPECT_TRUE(frame.FindPart(cFrame::kPartUp)->IsVisible());
    EXPECT_FALSE(frame.FindPart(cFrame::kPartLeft)->IsVisible());
    EXPECT_FALSE(frame.FindPart(cFrame::kPartRight)->IsVisible());
}

TEST_F(FrameWidget, AFrameWithoutASizeAtLoadIsLaidOutByItsFirstResize) {
    // The tooltip's case: sized only at run time, with restore.
    auto object = LoadFrame("close_button='false'");
    cFrame& frame = *As<cFrame>(object.get());
    EXPECT_EQ(At(frame, cFrame::kPartRightUp), PG50::TVec2(0, 0));  // nothing laid out yet
    frame.SetSize(120, 60, true);
    EXPECT_EQ(At(frame, cFrame::kPartRightUp), PG50::TVec2(104, 0));
    EXPECT_EQ(At(frame, cFrame::kPartLeftDown), PG50::TVec2(0, 44));
    // The second size proves that the skin positions were remembered although nothing was laid out
    // at load: 100 - 16 = 84, not a value built on the 104 before.
    frame.SetSize(100, 60, true);
    EXPECT_EQ(At(frame, cFrame::kPartRightUp), PG50::TVec2(84, 0));
}

TEST_F(FrameWidget, WithoutACloseButtonThePlainCornerShowsAndTheButtonGoes) {
    auto object = LoadFrame("width='200' height='100' close_button='false'");
    cFrame& frame = *As<cFrame>(object.get());
    // The button is gone from the frame's copy altogether, so callers of either lookup have to be
    // ready for null.
    EXPECT_EQ(frame.FindPart(cFrame::kPartCloseButton), nullptr);
    EXPECT_EQ(frame.GetFrameCloseButton(), nullptr);
    EXPECT_TRUE(frame.FindPart(cFrame::kPartRightUp)->IsVisible());
    EXPECT_EQ(At(frame, cFrame::kPartRightUp), PG50::TVec2(184, 0));
    EXPECT_FALSE(frame.FindPart(cFrame::kPartRightUpButton)->IsVisible());
    // The cached skin keeps its button for the next frame.
    ASSERT_EQ(cFrame::GetSkinCache().size(), 1u);
    EXPECT_NE(cFrame::GetSkinCache()[0].skin->FindChild("close_btn", true), nullptr);
}

TEST_F(FrameWidget, TheSkinFileIsLoadedOnceAndFreedWithTheLastFrame) {
    auto first = LoadFrame("width='200' height='100'");
    // With the file deleted, the second frame can get its skin from the cache alone. The path is
    // built in full because std::filesystem knows nothing of the engine's own file lookup.
    std::filesystem::remove(dir.Path() + "/skins/dialog.xml");
    auto second = LoadFrame("width='100' height='50'");
    ASSERT_NE(As<cFrame>(second.get())->GetSkin(), nullptr);  // from the cache
    ASSERT_EQ(cFrame::GetSkinCache().size(), 1u);
    // The count follows the living frames: two here, one after the first is deleted, and the entry
    // goes with the last.
    EXPECT_EQ(cFrame::GetSkinCache()[0].uses, 2);
    EXPECT_EQ(cFrame::GetSkinCache()[0].skin->GetName(), "$skins/dialog.xml");
    // Each frame lays out its own copy.
    EXPECT_EQ(At(*As<cFrame>(first.get()), cFrame::kPartRightDown), PG50::TVec2(184, 84));
    // The second frame's corner is at 100 - 16 = 84 and 50 - 16 = 34. If both frames shared one
    // skin object, the first would have moved too.
    EXPECT_EQ(At(*As<cFrame>(second.get()), cFrame::kPartRightDown), PG50::TVec2(84, 34));
    first.reset();
    ASSERT_EQ(cFrame::GetSkinCache().size(), 1u);
    EXPECT_EQ(cFrame::GetSkinCache()[0].uses, 1);
    // This also sets up the last part: with the cache empty and the file still deleted, the next
    // frame has to load from disk and fails.
    second.reset();
    EXPECT_TRUE(cFrame::GetSkinCache().empty());

    // A skin that does not load leaves the frame without one.
    auto missing = LoadFrame("width='200' height='100'");
    EXPECT_EQ(As<cFrame>(missing.get())->GetSkin(), nullptr);
    // A failed load must not leave an entry behind in the cache.
    EXPECT_TRUE(cFrame::GetSkinCache().empty());
}

TEST_F(FrameWidget, WithoutAStyleNothingIsLaidOut) {
    auto object = Load(
        "<object type='frame' width='200' height='100' modal='true'><object name='own'/>"
        "<graphics source='p/back.png'/></object>");
    cFrame& frame = *As<cFrame>(object.get());
    EXPECT_EQ(frame.GetSkin(), nullptr);
    EXPECT_EQ(ChildNames(frame), (std::vector<std::string>{"own"}));
    EXPECT_EQ(frame.GetGraphics().size(), 1u);
    EXPECT_FALSE(frame.IsModal());  // one child and one graphic make no window
    // The size is kept even when there is no skin to lay out.
    frame.SetSize(50, 50, true);
    EXPECT_EQ(frame.GetFrameWidth(), 50);
}

TEST_F(FrameWidget, PicturesOfNoSizeLeaveTheScalesAlone) {
    // The edges and the background have a graphics element without a source, so their pictures
    // measure zero, while the corners are real and leave 168 and 68 pixels to fill.
    dir.Write("skins/empty.xml", R"(<root><object>
      <object name="lu"><graphics source="p/corner.png"/></object>
      <object name="ru_btn"><graphics source="p/corner.png"/></object>
      <object name="ld"><graphics source="p/corner.png"/></object>
      <object name="rd"><graphics source="p/corner.png"/></object>
      <object name="u"><graphics/></object><object name="d"><graphics/></object>
      <object name="l"><graphics/></object><object name="r"><graphics/></object>
      <object name="back"><graphics/></object></object></root>)");
    auto object = Load("<object type='frame' style='skins/empty.xml' width='200' height='100'/>");
    cFrame& frame = *As<cFrame>(object.get());
    // Dividing the space by the picture size would be 168 / 0 here. Such a part must keep the
    // scale of 1 it was loaded with.
    for (int32_t part : {cFrame::kPartUp, cFrame::kPartDown, cFrame::kPartLeft, cFrame::kPartRight}) {
        EXPECT_EQ(GraphicScale(frame, part), PG50::TVec2(1, 1)) << cFrame::kPartNames[size_t(part)];
    }
    EXPECT_EQ(Scale(frame, cFrame::kPartBack), PG50::TVec2(1, 1));
    // The background part still decides the skin's place among the children, even with nothing to
    // show.
    EXPECT_EQ(frame.GetChildAt(0), frame.GetSkin());
}

TEST_F(FrameWidget, ACloseClickHidesOnlyItsOwnWindow) {
    auto root = Load(
        "<object name='screen'>"
        "<object type='frame' name='win_a' style='skins/dialog.xml' width='200' height='100' modal='true'>"
        "<object name='body'/></object>"
        "<object type='frame' name='win_b' style='skins/dialog.xml' width='200' height='100' modal='true'>"
        "<object name='body'/></object></object>");
    root->LoadResources();
    cFrame& a = *As<cFrame>(root->FindChild("win_a", false));
    cFrame& b = *As<cFrame>(root->FindChild("win_b", false));
    // The \"body\" child matters: together with the skin it gives each frame two children, whereas
    // one child and one graphic made no window in the test above.
    ASSERT_TRUE(a.IsModal());
    cObject* closeA = a.GetFrameCloseButton();
    cObject* closeB = b.GetFrameCloseButton();
    ASSERT_TRUE(closeA && closeB);
    // The skin's button serves as the window's own close button, since neither window brings one.
    EXPECT_EQ(a.GetCloseButton(), closeA);
    EXPECT_EQ(b.GetCloseButton(), closeB);
    // Each button holds the skin's action and its own hide; the cached skin's
    // handler is untouched.
    const cEvent* clickA = closeA->GetHandler(EventKind::OnMouseClick);
    const cEvent* clickB = closeB->GetHandler(EventKind::OnMouseClick);
    ASSERT_TRUE(clickA && clickB);
    // Both buttons are copies from one cached skin. If they shared its handler, it would gather
    // both hide actions and one click would close both windows.
    EXPECT_NE(clickA, clickB);
    // The order counts: the skin's own sound comes first and the hide is added behind it.
    ASSERT_EQ(clickA->GetActions().Size(), 2u);
    EXPECT_EQ(clickA->GetActions()[0]->kind, ActionKind::PlaySound);
    EXPECT_EQ(clickA->GetActions()[1]->kind, ActionKind::ShowObject);
    EXPECT_EQ(clickA->GetActions()[1]->object, "win_a");
    // A ShowObject action with its first flag off hides the named object.
    EXPECT_FALSE(clickA->GetActions()[1]->flags[0]);
    EXPECT_EQ(clickB->GetActions()[1]->object, "win_b");
    const cObject* cached = cFrame::GetSkinCache()[0].skin->FindChild("close_btn", true);
    // One action means that the hides went to the copies. Otherwise every later frame made from
    // this skin would inherit them.
    EXPECT_EQ(cached->GetHandler(EventKind::OnMouseClick)->GetActions().Size(), 1u);

    // Has the test host carry the ShowObject action out, so that the click changes the windows'
    // visibility.
    host.runShowObject = true;
    closeA->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_FALSE(a.IsVisible());
    EXPECT_TRUE(b.IsVisible());
}

TEST_F(FrameWidget, AWindowWithItsOwnCloseObjectKeepsItAndTheFrameLosesItsButton) {
    // The frame is the window, with a close button of its own.
    auto object = LoadFrame("width='200' height='100' modal='true'", "<object type='button' name='close'/>");
    cFrame& frame = *As<cFrame>(object.get());
    // An object named \"close\" among the frame's own children is taken as the window's button,
    // and the one from the skin is dropped so that there are not two.
    EXPECT_EQ(frame.GetCloseButton(), frame.FindChild("close", false));
    EXPECT_EQ(frame.GetFrameCloseButton(), nullptr);
    EXPECT_EQ(frame.FindPart(cFrame::kPartCloseButton), nullptr);
    // The hide action is added to the skin's button only. An object's own close button keeps just
    // the handlers its XML gives it, here none.
    EXPECT_EQ(frame.GetCloseButton()->GetHandler(EventKind::OnMouseClick), nullptr);

    // A frame inside a window that already has a close object.
    auto window = Load("<object name='dialog' modal='true'><object type='button' name='close'/><object/></object>");
    cObject* own = window->GetCloseButton();
    ASSERT_NE(own, nullptr);
    auto* inner = new cFrame();
    // The frame is put into the window before it is loaded, because while loading it has to find
    // the window above it and see that a close object is already there.
    window->AddChild(inner);
    cXmlDocument doc(cXmlDocument::FromMemory{},
                     "<object type='frame' style='skins/dialog.xml' width='100' height='60'/>");
    inner->LoadFromXml(&doc, XmlFindNode(doc.GetDocument(), "object")->ToElement());
    EXPECT_EQ(inner->GetFrameCloseButton(), nullptr);
    EXPECT_EQ(inner->FindPart(cFrame::kPartCloseButton), nullptr);
    EXPECT_EQ(window->GetCloseButton(), own);

    // Without a close button and with its own close object, the skin goes
    // in just before that object.
    auto kept = LoadFrame("width='200' height='100' modal='true' close_button='false'",
                          "<object name='body'/><object type='button' name='close'/><object name='after'/>");
    // This skin has a background part, which would otherwise put it first. The window's own close
    // object takes precedence, so \"body\" ends up behind the skin and the close button stays
    // above it.
    EXPECT_EQ(ChildNames(*kept), (std::vector<std::string>{"body", "$skins/dialog.xml", "close", "after"}));
}

TEST_F(FrameWidget, ASkinWithoutBackgroundGoesOverTheChildrenAndTheButtonKeepsItsSize) {
    // A skin with no background and no edges, whose close button lies directly in the skin at a
    // negative x. The layout has to cope with the missing parts.
    dir.Write("skins/bare.xml", R"(<root><object>
      <object name="lu"><graphics source="p/corner.png"/></object>
      <object name="ru_btn"><graphics source="p/corner.png"/></object>
      <object name="close_btn"><transform><position x="-20" y="4"/></transform></object>
    </object></root>)");
    auto object = Load(
        "<object type='frame' style='skins/bare.xml' width='200' height='100'><transform><scale x='2' y='4'/>"
        "</transform><object name='body'/></object>");
    cFrame& frame = *As<cFrame>(object.get());
    // Without a background part the skin is added after the existing children and so lies over
    // them.
    EXPECT_EQ(ChildNames(frame), (std::vector<std::string>{"body", "$skins/bare.xml"}));
    // A close button right in the skin moves with the width.
    EXPECT_EQ(At(frame, cFrame::kPartCloseButton), PG50::TVec2(180, 4));
    // Not a window: the button's click hides nothing.
    EXPECT_EQ(frame.GetFrameCloseButton()->GetHandler(EventKind::OnMouseClick), nullptr);
    // Scaled back against its parent, and not again on a resize.
    frame.GetSkin()->SetScale(PG50::TVec2(2, 4));
    frame.SetSize(150, 100, true);
    // The skin was scaled by 2 and 4, so the button gets 1 / 2 and 1 / 4 and shows at its normal
    // size.
    EXPECT_EQ(Scale(frame, cFrame::kPartCloseButton), PG50::TVec2(0.5f, 0.25f));
    frame.SetSize(160, 100, true);
    // Scaling back the already corrected value once more would give 0.25 and 0.0625.
    EXPECT_EQ(Scale(frame, cFrame::kPartCloseButton), PG50::TVec2(0.5f, 0.25f));
    // The new width is added to the skin's position, -20 + 160 = 140. Without the return to that
    // position, the earlier widths would be counted in as well.
    EXPECT_EQ(At(frame, cFrame::kPartCloseButton), PG50::TVec2(140, 4));
}

}  // namespace
}  // namespace hoe_test
