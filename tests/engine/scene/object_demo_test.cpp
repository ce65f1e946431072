// The demo's locations are object files: they load with their templates and
// substitution values, run their scripts' entry points, and update and draw.
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/pause_screen.h"
#include "media/font_manager.h"
#include "media/text_graphic.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "engine/app/app_doubles.h"
#include "engine/scene/object_test_util.h"
#include "scene/controller_library.h"
#include "scene/glints_manager.h"
#include "scene/part_animation.h"

namespace {

using hoe_test::ChildNames;
using hoe_test::ObjectTest;
using hoe_test::ScopedChdir;

class DemoLocations : public ObjectTest {
protected:
    // The demo's own screen: text is drawn only where the target can show it.
    void SetUp() override {
        ObjectTest::SetUp();
        // Fonts are kept by name for the process, read from whatever folder
        // was current then; these tests run from the demo's own.
        cFontManager::GetInstance().Clear();
        auto device = std::make_unique<PG50::gl::TRecordingDevice>(1024, 768);
        dev = device.get();
        PG50::TRenderer::CreateInstance(std::move(device));
    }
    std::unique_ptr<cObject> LoadLocation(const std::string& path) {
        cXmlDocument file(path);
        EXPECT_TRUE(file.IsLoaded()) << path;
        auto root = std::make_unique<cObject>();
        const PG50::TiXmlNode* node = XmlFindNode(file.GetDocument(), "root/object");
        root->LoadFromXml(&file, node ? node->ToElement() : nullptr);
        return root;
    }
};

TEST_F(DemoLocations, HallAndGardenLoadUpdateAndDraw) {
    ScopedChdir assets(std::string(HOE_SOURCE_DIR) + "/demo/assets");
    PG50::pfDebugCaptureBegin();
    auto hall = LoadLocation("locations/hall.xml");
    auto garden = LoadLocation("locations/garden.xml");
    hall->ReportDuplicateNames();
    garden->ReportDuplicateNames();
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(debug.find("template"), std::string::npos) << debug;
    EXPECT_EQ(debug.find("duplicated"), std::string::npos) << debug;

    // The candle asks for the second place.
    EXPECT_EQ(ChildNames(*hall),
              (std::vector<std::string>{"garden", "candle", "painting_frame", "dimmer_plate", "lamp", "lamp_glow",
                                        "lamp_percent", "lamp_slider", "lamp_reset", "curtain", "key", "sparks",
                                        "hint_text", "tutorial_steps", "sign", "crate_corner", "coin", "gold_coin",
                                        "map_piece_1", "cellar", "court", "study", "music_box", "ending_due"}));
    // The sprite template's bare picture name, from the user's value, in the
    // template's own folder; the door's own area wins over the template's.
    cObject* door = hall->FindChild("garden", false);
    EXPECT_EQ(door->FindGraphics("picture")->GetSource(), "graphics/sprites/door.png");
    EXPECT_EQ(door->GetCursor(), "hand");
    EXPECT_EQ(door->GetArea(), PG50::TRect(0, 0, 128, 256));
    EXPECT_EQ(hall->FindChild("key", false)->FindGraphics("#0")->GetSource(), "graphics/sprites/key.png");
    // The flicker template's flag name comes from each lamp's own pair.
    for (cObject* lamp : {hall->FindChild("lamp", false), garden->FindChild("gate_lamp", false)}) {
        const cEvent* timer = lamp->GetHandler(EventKind::OnTimer);
        ASSERT_TRUE(timer) << lamp->GetName();
        ASSERT_EQ(timer->GetBlocks().size(), 1u);
        EXPECT_EQ(timer->GetBlocks()[0]->GetTerms()[0].name,
                  lamp == hall->FindChild("lamp", false) ? "lamp_lit" : "gate_lamp_lit");
        EXPECT_TRUE(lamp->GetHandler(EventKind::OnStart));
    }

    hall->LoadResources();
    EXPECT_TRUE(door->GetGraphicsAt(0)->GetTexture());
    EXPECT_FALSE(hall->FindChild("hint_text", false)->IsLoaded());
    host.location = host.top = hall.get();
    hall->FireEvent(EventKind::OnStart, true);
    // The hall's own first entry (the journal's page, the explorer's award,
    // the painting's clip for the extras' videos), then the lamp's timer; the
    // slider holds the glow's fade at its value.
    EXPECT_EQ(host.executed,
              (std::vector<std::string>{"UnlockDiaryPage:journal", "IncAwardValue:award_explorer",
                                        "UnlockVideo:thumb_painting", "StartTimer:", "StartTransform:",
                                        "SyncTransform:"}));

    // The lamp's timer (started by hand: the actions do not run here) fires
    // its period, and its fade runs.
    cObject* lamp = hall->FindChild("lamp", false);
    lamp->SetTimer(10.0f, 1.5f, 0.0f);
    for (int i = 0; i < 100; ++i) hall->Update(0.02f);
    // One period in 2 s: the handler's own (empty) actions, then its block's.
    EXPECT_EQ(Events(lamp), (std::vector<int32_t>{EventKind::OnStart, EventKind::OnTimer, EventKind::OnTimer}));
    lamp->SetVisible(false, 0.4f, false);
    hall->Update(0.2f);
    EXPECT_FLOAT_EQ(lamp->GetOpacity(), 0.5f);
    hall->Draw();
    EXPECT_FALSE(dev->draws.empty());
    EXPECT_EQ(hall->FindChild("candle", false)->GetGraphicsAt(0)->GetAnimation().frames.size(), 4u);
}

TEST_F(DemoLocations, HallTextsComeFromTheStringTable) {
    // Where the engine runs: asset names resolve under "assets/".
    ScopedChdir demo(std::string(HOE_SOURCE_DIR) + "/demo");
    ASSERT_TRUE(PG50::TPlatform::GetStringTable()->Load("assets/strings.xml"));
    // Its own application, so the player it makes current goes with it.
    hoe_test::cScopedApplication app;
    g_Application->GetProfileStore().Load();
    ASSERT_TRUE(g_Application->GetProfileStore().CreateUser("Ada"));
    PG50::pfDebugCaptureBegin();
    auto hall = LoadLocation("locations/hall.xml");
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(debug.find("GraphicsText"), std::string::npos) << debug;

    // The sign: rich text in two faces, its hall name in gold serif.
    cGraphics* sign = hall->FindChild("sign", false)->FindGraphics("title");
    ASSERT_NE(sign->GetBitmapText(), nullptr);
    const cTextGraphic& text = *sign->GetBitmapText();
    EXPECT_EQ(text.GetText(), "The Hollow Lantern hall");
    const cTextGraphic::stStyle plain = text.GetStyleAt(0);
    const cTextGraphic::stStyle name = text.GetStyleAt(4);
    ASSERT_TRUE(plain.font && name.font);
    EXPECT_NE(plain.font, name.font);
    EXPECT_TRUE(name.hasColor);
    EXPECT_EQ(PG50::TColor32(name.color).argb, 0xFFFFD27Fu);
    // Drawn glyph by glyph inside its box: white and gold.
    hall->FindChild("sign", false)->LoadResources();
    dev->Clear();
    hall->FindChild("sign", false)->Draw();
    int white = 0, gold = 0;
    for (const auto& d : dev->draws) {
        for (const auto& v : d.vertices) {
            EXPECT_GE(v.pos.x, 312.0f);
            EXPECT_LE(v.pos.x, 712.0f);
            EXPECT_GE(v.pos.y, 24.0f);
            EXPECT_LE(v.pos.y, 72.0f);
        }
        white += d.vertices[0].color.argb == 0xFFFFFFFFu;
        gold += d.vertices[0].color.argb == 0xFFFFD27Fu;
    }
    EXPECT_GE(white, 7);  // "The" and "hall"
    EXPECT_GE(gold, 13);  // "Hollow Lantern"

    // The hint types itself out with the player's name.
    cObject* hint = hall->FindChild("hint_text", false);
    cGraphics* line = hint->FindGraphics("line");
    hint->SetVisible(true, 0.0f, false);
    EXPECT_EQ(line->GetFrameworkText()->GetText(), "");
    hall->Update(0.21f);
    EXPECT_EQ(line->GetFrameworkText()->GetText(), "Ada, ");
    for (int i = 0; i < 100; ++i) hall->Update(0.04f);
    EXPECT_EQ(line->GetFrameworkText()->GetText(), "Ada, the key opens the garden door.");
    PG50::TPlatform::GetStringTable()->Clear();
}

TEST_F(DemoLocations, GlintsSparkleInTheHallAndTheMillTurnsInTheGarden) {
    ScopedChdir assets(std::string(HOE_SOURCE_DIR) + "/demo/assets");
    hoe_test::ScopedController controller("game.xml");
    cGlintsManager& glints = GetGlintsManager();
    glints.Reset();
    ResetControllerLibraryForTests();

    // The door's own glint, and the key's, the coin's and the map piece's
    // from the game file's default.
    auto hall = LoadLocation("locations/hall.xml");
    glints.BuildLocationLists();
    cGraphics* door = hall->FindChild("garden", false)->FindGraphics("glint");
    cGraphics* key = hall->FindChild("key", false)->FindGraphics("glint");
    cGraphics* coin = hall->FindChild("coin", false)->FindGraphics("glint");
    cGraphics* piece = hall->FindChild("map_piece_1", false)->FindGraphics("glint");
    ASSERT_TRUE(door && key && coin && piece);
    EXPECT_EQ(*glints.GetList(hall.get()), (std::vector<cGraphics*>{door, key, coin, piece}));
    EXPECT_EQ(hall->FindChild("candle", false)->GetGraphics().size(), 1u);
    hall->LoadResources();
    host.location = hall.get();
    for (cGraphics* glint : {door, key}) {
        EXPECT_TRUE(glint->GetTexture()) << glint->GetOwner()->GetName();
        EXPECT_FALSE(glint->IsPlaying()) << glint->GetOwner()->GetName();
        EXPECT_EQ(glint->GetAnimation().currentFrame, 0);  // the empty frame
    }
    // Their turns come one period apart; each sparkle plays once, in 0.6 s.
    std::vector<cGraphics*> started;
    for (int frame = 0; frame < 11 * 50; ++frame) {
        glints.Update(0.02f);
        hall->Update(0.02f);
        for (cGraphics* glint : {door, key}) {
            if (glint->IsPlaying() && (started.empty() || started.back() != glint)) started.push_back(glint);
        }
    }
    EXPECT_EQ(started, (std::vector<cGraphics*>{door, key}));
    EXPECT_FALSE(key->IsPlaying());
    EXPECT_EQ(key->GetAnimation().currentFrame, 5);

    // The mill starts its rig on entry ("StartAnimation"; played here as the
    // action would): the rig makes its three pictures.
    auto garden = LoadLocation("locations/garden.xml");
    cObject* mill = garden->FindChild("mill", false);
    ASSERT_TRUE(mill->GetHandler(EventKind::OnEnterLocation));
    garden->LoadResources();
    mill->PlayHierarchyAnimation("graphics/rigs/mill/mill.xml", true, true, 1.0f);
    std::vector<std::string> names;
    for (const cGraphics* g : mill->GetGraphics()) {
        names.push_back(g->GetName());
        EXPECT_TRUE(g->GetTexture()) << g->GetName();
        EXPECT_FALSE(g->IsEnabled()) << g->GetName();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"tower", "sails", "light"}));
    for (int frame = 0; frame < 9 * 50; ++frame) garden->Update(0.02f);  // 9 s: half a turn past one
    const PG50::TMat3& sails = mill->FindGraphics("sails")->GetWorldMatrix();
    // Half a turn about the pivot (80, 80), which stands at (32, 14) on the
    // tower: the picture's corner lands a pivot beyond that point.
    EXPECT_NEAR(sails.m[2][0], 80.0f + 32.0f + 80.0f, 0.05f);
    EXPECT_NEAR(sails.m[2][1], 300.0f + 40.0f + 14.0f + 80.0f, 0.05f);
    EXPECT_NEAR(sails.m[0][0], -1.0f, 1e-4f);
    EXPECT_NEAR(mill->GetPartAnimation()->GetTime(), 3.0f, 0.01f);
    dev->Clear();
    garden->Draw();
    EXPECT_GE(dev->draws.size(), 4u);  // the background and the mill's three parts at least
    glints.Reset();
    ResetControllerLibraryForTests();
}

TEST_F(DemoLocations, PauseScreenLoads) {
    ScopedChdir demo(std::string(HOE_SOURCE_DIR) + "/demo");
    cPauseScreen pause;
    pause.Load("assets/gui/pause_screen.xml", "pause");
    ASSERT_TRUE(pause.Exists());
    EXPECT_TRUE(pause.GetObject()->IsModal());
    pause.Draw(0.5f, false);
    EXPECT_EQ(host.modalStack, std::vector<cObject*>{pause.GetObject()});
    ASSERT_EQ(dev->draws.size(), 1u);
    pause.Release();
}

}  // namespace
