// Game data written to hurt, one row a case: each row builds its data, loads
// it the way the game does and runs frames of it. The table checks that the
// row's debug line was written and that no frame did more of the row's kind
// of work than its budget allows, counted by the engine's work counters
// (pg50/work_counters.h), never timed; the row itself checks the inert result
// the engine fell back to.
//
// A row: its name, the function that runs it, a part of the debug line it
// must write (null: the data is valid and writes no line), the work counted
// and the most one frame may do of it. Keep a row's set-up small and inside
// its function; frames it runs go through cHostileRun::Frame, and loading
// that may cost a frame's worth of work goes through it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/application.h"
#include "core/xml_document.h"
#include "engine/aids/items_fixture.h"
#include "engine/game/controller_fixture.h"
#include "engine/hog/match_three_fixture.h"
#include "engine/media/particles_fixture.h"
#include "engine/media/video_fixture.h"
#include "engine/objects/mesh_fixture.h"
#include "engine/scene/fake_host.h"
#include "engine/states/screen_fixture.h"
#include "game/cutscene.h"
#include "game/game_state_table.h"
#include "gl/recording_device.h"
#include "hog/hog_by_form_state.h"
#include "hog/match_three_level.h"
#include "objects/cloth.h"
#include "objects/mesh_kinds.h"
#include "objects/static_text.h"
#include "particles/emitter_description.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/script.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "pg50/window_manager.h"
#include "pg50/work_counters.h"
#include "scene/graphics.h"
#include "support/png_writer.h"
#include "support/test_util.h"
#include "support/texture_util.h"
#include "support/theora_writer.h"

using namespace hoe_test;

namespace {

// The frames of one row: the most work of the counted kind any of them did.
class cHostileRun {
public:
    explicit cHostileRun(PG50::EWork counted) : m_counted(counted) {}

    void Frame(const std::function<void()>& work) {
        const uint64_t before = PG50::GetWorkCount(m_counted);
        work();
        m_most = std::max(m_most, PG50::GetWorkCount(m_counted) - before);
        ++m_frames;
    }
    uint64_t Most() const { return m_most; }
    int Frames() const { return m_frames; }

private:
    PG50::EWork m_counted;
    uint64_t m_most = 0;
    int m_frames = 0;
};

struct stHostileCase {
    const char* name;
    void (*run)(cHostileRun&);
    const char* debugLine;
    PG50::EWork counted;
    uint64_t budget;
};

void PrintTo(const stHostileCase& c, std::ostream* out) {
    *out << c.name;
}

// --- Shared set-ups ---

// A recording renderer of the game's size over the life of a rig that has
// none of its own.
struct stRecordingScreen {
    stRecordingScreen() {
        PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
        cGraphics::ResetCoverState();
    }
    ~stRecordingScreen() {
        cGraphics::ResetCoverState();
        PG50::TRenderer::DestroyInstance();
    }
};

// The drawing of one frame.
void DrawFrame(const std::function<void()>& draw) {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    renderer->BeginDraw();
    draw();
    renderer->EndDraw();
}

// A working folder, a host double for scene graphics and a started particles
// manager.
struct stSceneRig : stRecordingScreen {
    ~stSceneRig() { particles.reset(); }
    // A particle graphic of the effect file, loaded.
    std::unique_ptr<cGraphics> ParticleGraphic(const std::string& source) {
        cXmlDocument doc(cXmlDocument::FromMemory{}, "<graphics type='particle_system' source='" + source + "'/>");
        auto graphic = std::make_unique<cGraphics>();
        graphic->LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
        graphic->Load();
        return graphic;
    }
    // A video graphic named "painting" of the clip, loaded.
    std::unique_ptr<cGraphics> VideoGraphic(const std::string& source) {
        cXmlDocument doc(cXmlDocument::FromMemory{},
                         "<graphics name='painting' type='video' source='" + source + "'/>");
        auto graphic = std::make_unique<cGraphics>();
        graphic->LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
        graphic->Load();
        return graphic;
    }
    // One frame of a graphic: its update and its drawing.
    static void Play(cGraphics& graphic) {
        graphic.Update(0.04f, false);
        DrawFrame([&] { graphic.Draw(1.0f); });
    }

    TempWorkDir dir;
    cFakeHost host;
    std::unique_ptr<ScopedParticles> particles = std::make_unique<ScopedParticles>();
};

// --- Particle effects ---

void DeepEffectFile(cHostileRun& run) {
    stSceneRig rig;
    std::string deep = "<particles><emitter rate='100'>";
    for (int i = 0; i < 100000; ++i) deep += "<size>";
    rig.dir.Write("assets/fx/deep.xml", deep);
    std::unique_ptr<cGraphics> graphic;
    run.Frame([&] { graphic = rig.ParticleGraphic("fx/deep.xml"); });
    // Not read: the graphic plays on without an effect.
    EXPECT_EQ(graphic->GetParticleEffect(), nullptr);
    for (int i = 0; i < 3; ++i) run.Frame([&] { stSceneRig::Play(*graphic); });
}

// Each number within its own bound, together asking for thousands of
// screens a frame: the effect plays with fewer live particles.
void EffectOverItsPixelBudget(cHostileRun& run, const std::string& emitter, int live) {
    stSceneRig rig;
    rig.dir.Write("assets/fx/huge.xml", "<particles>" + emitter + "</particles>");
    std::unique_ptr<cGraphics> graphic;
    run.Frame([&] { graphic = rig.ParticleGraphic("fx/huge.xml"); });
    ASSERT_NE(graphic->GetParticleEffect(), nullptr);
    for (int i = 0; i < 5; ++i) run.Frame([&] { stSceneRig::Play(*graphic); });
    EXPECT_EQ(graphic->GetParticleEffect()->GetLiveParticles(), live);
}

void EveryNumberAtItsBound(cHostileRun& run) {
    // One particle of the largest size is over the budget alone.
    EffectOverItsPixelBudget(run,
                             "<emitter burst='2147483648' rate='2147483648' max_particles='2147483648' "
                             "life='2147483648' speed='0'><size value='2147483648'/></emitter>",
                             0);
}

void FarTooLargeParticles(cHostileRun& run) {
    EffectOverItsPixelBudget(run, "<emitter burst='100' rate='100' speed='0'><size value='3.4e38'/></emitter>", 0);
}

void ManyLargeParticles(cHostileRun& run) {
    // 50,000 of 64 x 64 pixels: held to the 1,280 the budget covers.
    EffectOverItsPixelBudget(
        run, "<emitter burst='50000' rate='0' max_particles='50000' life='60' speed='0'><size value='64'/></emitter>",
        1280);
}

// --- Meshes ---

// A working folder with a picture and the mesh kinds in the object factory.
struct stMeshRig : stRecordingScreen {
    stMeshRig() {
        RegisterMeshKinds();
        WritePng(dir.Path() + "/cloth.png", 300, 200, std::vector<uint32_t>(300 * 200, 0xFF804020u));
    }
    ~stMeshRig() {
        for (const char* word : {"cloth", "alphamask", "distortion", "surface"}) RegisterObjectKind(word, nullptr);
    }
    // One frame of an object: its update and its drawing.
    static void Play(cObject& object) {
        object.Update(0.04f);
        DrawFrame([&] { object.Draw(); });
    }

    TempWorkDir dir;
    cMeshHost host;
};

void ClothOfManySteps(cHostileRun& run) {
    stMeshRig rig;
    std::unique_ptr<cObject> cloth;
    run.Frame([&] {
        cloth = LoadWidget(
            "<object type='cloth' name='c' grid_width='256' grid_height='256' "
            "simulation_steps='1000'><graphics source='cloth.png'/></object>");
        cloth->LoadResources();
    });
    auto* kind = dynamic_cast<cCloth*>(cloth.get());
    ASSERT_NE(kind, nullptr);
    // The whole grid still moves, with fewer passes a frame. Its rows lie on
    // one line (200 pixels over 255 cells rounds to none), so which way a
    // point goes is the links' doing more than gravity's.
    EXPECT_EQ(kind->GetPoints().size(), 65536u);
    EXPECT_EQ(kind->GetSimulationSteps(), 1);
    const PG50::TVec2 before = kind->GetPoints().back().position;
    for (int i = 0; i < 3; ++i) run.Frame([&] { stMeshRig::Play(*cloth); });
    EXPECT_NE(kind->GetPoints().back().position, before);
}

// --- Screens over the real controller ---

// One frame of the application: its update and its drawing.
void PlayFrame(cApplication& app) {
    app.Update(0.04f);
    app.Draw();
}

// The controller's fixture as a rig a row builds.
struct stControllerRig final : ControllerTest, stRecordingScreen {
    using ControllerTest::app;
    using ControllerTest::dir;
    using ControllerTest::Enter;
    using ControllerTest::LoadList;
    using ControllerTest::Root;
    using ControllerTest::WriteLocation;
    void TestBody() override {}
};

// The silhouette strip over the "ho_list" panel, with a frame per cell and a
// counter per cell.
struct stByFormRig final : ScreenTest {
    using ScreenTest::app;
    explicit stByFormRig(const std::string& form)
        : ScreenTest("<root><game_controller gui='gui.xml' default_fade_time='0'/><hog_by_form>" + form +
                     "</hog_by_form></root>") {
        WritePng(dir.Path() + "/pic.png", 20, 10, std::vector<uint32_t>(200, 0xFF8040C0u));
        WritePng(dir.Path() + "/frame.png", 80, 80, std::vector<uint32_t>(80 * 80, 0xFF0000FFu));
        dir.Write("gui.xml",
                  "<root><object name='gui'><object name='ho_list'><transform><position x='300' y='700'/>"
                  "</transform><object name='ho_form_counters'><graphics name='ho_form_counter_' type='text' "
                  "size='12' width='40' height='20'/></object></object></object></root>");
        controller->LoadConfiguration();
        controller->realFrame = true;
        std::string objects;
        for (const char* name : {"hammer", "saw", "screw"}) {
            objects += std::string("<object name='") + name +
                       "' pickable='true'><graphics name='g' source='pic.png'/>"
                       "</object>";
        }
        EnterFirst({{"shed", "hog_by_form", "<object name='shed'>" + objects + "</object>"}});
        for (int id : {int(GAME_STATE_PLAY), int(GAME_STATE_HOG_BY_FORM)}) {
            app->SetPendingState(id);
            app->ApplyPendingState();
        }
        state = dynamic_cast<cHogByFormState*>(app->GetCurrentState());
    }
    void TestBody() override {}

    cHogByFormState* state = nullptr;
};

void StripOfManyCells(cHostileRun& run) {
    std::unique_ptr<stByFormRig> rig;
    run.Frame(
        [&] { rig = std::make_unique<stByFormRig>("<form size='64' visible_number='100000' frame='frame.png'/>"); });
    ASSERT_NE(rig->state, nullptr);
    EXPECT_EQ(rig->state->GetVisibleNumber(), cHogByFormState::kMaxVisibleNumber);
    // A counter for each cell the strip keeps, and the template.
    EXPECT_EQ(rig->state->GetCounterPanel()->GetGraphics().size(), size_t(cHogByFormState::kMaxVisibleNumber) + 1);
    for (int i = 0; i < 3; ++i) run.Frame([&] { PlayFrame(*rig->app); });
}

// A cutscene over a location, with its subtitle in the bottom bar.
struct stCutsceneRig final : ControllerTest, stRecordingScreen {
    explicit stCutsceneRig(const std::string& subtitle) {
        WriteLocation("yard", "", "name='yard'");
        LoadList("<location id='yard' source='yard.xml'/>");
        Enter("yard");
        PG50::TPlatform::GetStringTable()->Clear();
        PG50::TPlatform::GetStringTable()->LoadFromText("<strings><string id='line' text='" + subtitle +
                                                        "'/></strings>");
        dir.Write("scene.xml",
                  "<root duration='10' bar_height='60' appear_time='0' disappear_time='0'><subtitles font='sans' "
                  "font_size='16'><subtitle start_time='0' text='line'/></subtitles></root>");
        player = std::make_unique<cCutscene>("scene.xml", nullptr);
    }
    ~stCutsceneRig() override {
        player.reset();
        PG50::TPlatform::GetStringTable()->Clear();
    }
    void TestBody() override {}
    // The subtitle's frame: the player's step and its drawing.
    void Play() {
        player->Update(0.04f);
        player->Draw();
    }

    std::unique_ptr<cCutscene> player;
};

// What a subtitle's first frame lays out and renders, in characters.
uint64_t SubtitleCharacters(const std::string& subtitle) {
    stCutsceneRig rig(subtitle);
    const uint64_t before = PG50::GetWorkCount(PG50::EWork::kTextCharacters);
    rig.Play();
    return PG50::GetWorkCount(PG50::EWork::kTextCharacters) - before;
}

// A subtitle of a million characters costs what one that fills its bar does,
// and shows the bar full of its beginning.
void LongSubtitle(cHostileRun& run, const std::string& subtitle) {
    const uint64_t barFull = SubtitleCharacters(subtitle.substr(0, 2000));
    stCutsceneRig rig(subtitle);
    for (int i = 0; i < 3; ++i) run.Frame([&] { rig.Play(); });
    EXPECT_LE(run.Most(), barFull + barFull / 10);
    PG50::TTextGraphic* text = rig.player->GetFrameworkText();
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->GetLineCount(), 0);
    EXPECT_LE(int64_t(text->GetLineCount()) * text->GetLineHeight(), 60 + text->GetLineHeight());
    ASSERT_NE(text->GetTexture(), nullptr);
    EXPECT_LE(text->GetTexture()->GetWidth(), 1024u);
}

void SubtitleOfAMillionCharacters(cHostileRun& run) {
    std::string words;
    while (words.size() < 1000000) words += "a subtitle that goes on ";
    LongSubtitle(run, words.substr(0, 1000000));
}

void SubtitleOfOneMillionCharacterWord(cHostileRun& run) {
    LongSubtitle(run, std::string(1000000, 'W'));
}

// --- Numbers that are not numbers ---

// The lever box's levers at NaN and infinity: each keeps its default, and the
// box draws as if the numbers were not there.
void LeversAtNanAndInfinity(cHostileRun& run) {
    stControllerRig rig;
    WritePng(rig.dir.Path() + "/lever.png", 16, 32, std::vector<uint32_t>(16 * 32, 0xFF808080u));
    rig.WriteLocation("lever_box",
                      "<object name='lever_0'><transform><position x='nan' y='inf'/><scale x='-inf' y='1e39'/>"
                      "<pivot x='nan' y='0'/></transform><graphics name='up' source='lever.png' pos_x='nan' "
                      "pos_y='-inf'/></object>",
                      "name='lever_box'");
    rig.LoadList("<location id='lever_box' source='lever_box.xml'/>");
    rig.Enter("lever_box");
    cObject* lever = rig.Root("lever_box")->FindChild("lever_0", true);
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(lever->GetPosition(), PG50::TVec2(0.0f, 0.0f));
    EXPECT_EQ(lever->GetScale(), PG50::TVec2(1.0f, 1.0f));
    EXPECT_EQ(lever->GetGraphics().front()->GetPosition(), PG50::TVec2(0.0f, 0.0f));
    for (int i = 0; i < 3; ++i) {
        run.Frame([&] {
            rig.app->Update(0.04f);
            DrawFrame([&] { rig.Root("lever_box")->Draw(); });
        });
    }
    auto* device = static_cast<PG50::gl::TRecordingDevice*>(PG50::TRenderer::GetInstance()->GetDevice());
    ASSERT_EQ(device->draws.size(), 3u) << "the lever, once a frame";
    for (const auto& draw : device->draws)
        for (const auto& v : draw.vertices) ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
}

// A board whose cells are infinitely large keeps the default cell size.
void MatchThreeCellsOfInfiniteSize(cHostileRun& run) {
    struct stRig final : MatchThreeTest {
        using MatchThreeTest::app;
        using MatchThreeTest::Cell;
        using MatchThreeTest::Level;
        using MatchThreeTest::screen;
        using MatchThreeTest::Start;
        using MatchThreeTest::stSetup;
        void TestBody() override {}
    } rig;
    stRig::stSetup setup;
    setup.levels = rig.Level({"0111", "1321", "1451", "1110"}, "type='1' cell_size='inf'");
    rig.Start(setup);
    const cMatchThreeLevel* level = rig.screen->FindLevel("board");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->cellSize, cMatchThreeLevel().cellSize);
    for (int i = 0; i < 3; ++i) run.Frame([&] { PlayFrame(*rig.app); });
    // The cells lie a default cell apart.
    const PG50::TVec2 first = rig.Cell(1, 1)->GetWorldMatrix().GetTranslation();
    const PG50::TVec2 next = rig.Cell(2, 1)->GetWorldMatrix().GetTranslation();
    EXPECT_EQ(next.x - first.x, cMatchThreeLevel().cellSize);
    EXPECT_EQ(next.y, first.y);
}

// --- Numbers at the int bound ---

// A box of -2^31 a side, its text centred or right-aligned, in a text graphic
// and in a text widget: the sides are refused, and each keeps its own box.
void TextBoxAtTheIntBound(cHostileRun& run) {
    stSceneRig rig;
    for (const std::string align : {"center", "right"}) {
        const std::string text =
            "text='12 of 40' size='12' width='-2147483648' height='-2147483648' halign='" + align + "' valign='bottom'";
        cXmlDocument graphicFile(cXmlDocument::FromMemory{}, "<graphics type='text' " + text + "/>", "counter.xml");
        cGraphics graphic;
        graphic.LoadFromXml(XmlFindNode(graphicFile.GetDocument(), "graphics"));
        run.Frame([&] { stSceneRig::Play(graphic); });
        EXPECT_EQ(graphic.GetWidth(), 0) << align;
        EXPECT_EQ(graphic.GetHeight(), 0) << align;

        cXmlDocument widgetFile(cXmlDocument::FromMemory{}, "<object><text " + text + "/></object>", "label.xml");
        GUI::cStaticText label;
        label.LoadFromXml(&widgetFile, XmlFindNode(widgetFile.GetDocument(), "object")->ToElement());
        run.Frame([&] { DrawFrame([&] { label.Draw(); }); });
        EXPECT_EQ(label.GetTextWidth(), 1) << align;
        EXPECT_EQ(label.GetTextHeight(), 1) << align;
    }
}

// Three lines with a gap of -2^31 between them: the gap is refused, and the
// text's height is its three lines'.
void TextLinePaddingAtTheIntBound(cHostileRun& run) {
    stSceneRig rig;
    cXmlDocument file(cXmlDocument::FromMemory{},
                      "<graphics type='text' text='one two six' size='12' width='40' height='200' "
                      "line_padding='-2147483648'/>",
                      "lines.xml");
    cGraphics graphic;
    graphic.LoadFromXml(XmlFindNode(file.GetDocument(), "graphics"));
    PG50::TRect bounds;
    run.Frame([&] {
        stSceneRig::Play(graphic);
        ASSERT_TRUE(graphic.GetTextBounds(bounds));
    });
    EXPECT_GT(bounds.Height(), 0);
    EXPECT_LT(bounds.Height(), 200);
}

// A slot stride of -2^31, then an item taken: the stride is refused, no slot
// is in view, and the item is held.
void SlotStrideAtTheIntBound(cHostileRun& run) {
    struct stRig final : ItemsTest {
        using ItemsTest::Bar;
        using ItemsTest::Configure;
        using ItemsTest::dir;
        using ItemsTest::Frame;
        void TestBody() override {}
    } rig;
    std::string slots = ReadFile(rig.dir.Path() + "/slots.xml");
    const std::string stride = "slot_stride='80'";
    slots.replace(slots.find(stride), stride.size(), "slot_stride='-2147483648'");
    rig.dir.Write("slots.xml", slots);
    rig.Configure();
    EXPECT_EQ(rig.Bar().GetVisibleSlotCount(), 0);
    run.Frame([&] { EXPECT_NE(rig.Bar().AddItem("wand", 1, false), nullptr); });
    for (int i = 0; i < 3; ++i) run.Frame([&] { rig.Frame(); });
    EXPECT_EQ(rig.Bar().GetHeldItems().size(), 1u);
}

// --- Video ---

// A clip of another chroma layout is refused: the graphic keeps no texture
// and draws nothing.
void ClipOfFourTwoTwoChroma(cHostileRun& run) {
    stSceneRig rig;
    stTheoraClip clip;
    clip.pixelFormat = TH_PF_422;
    rig.dir.Write("assets/wide.ogv", EncodeOggTheora(clip, 3, StepFiller()));
    std::unique_ptr<cGraphics> graphic;
    run.Frame([&] { graphic = rig.VideoGraphic("wide.ogv"); });
    for (int i = 0; i < 3; ++i) run.Frame([&] { stSceneRig::Play(*graphic); });
    EXPECT_FALSE(graphic->GetTexture());
    EXPECT_FALSE(graphic->IsPlaying());
}

// A picture at an odd offset inside its frame starts inside a chroma block:
// every texel of every frame shown holds its own luma and the chroma of the
// frame block it lies in, read from the decoded planes.
void ClipAtAnOddOffset(cHostileRun& run) {
    stSceneRig rig;
    stTheoraClip clip;
    clip.frameWidth = 64;
    clip.frameHeight = 48;
    clip.pictureWidth = 45;
    clip.pictureHeight = 31;
    clip.offsetX = 7;
    clip.offsetY = 9;
    // Chroma that changes every second block, so a block off by one shows.
    rig.dir.Write("assets/odd.ogv", EncodeOggTheora(clip, 3, [](int f, stPlanes& p) {
                      for (int y = 0; y < p.height; ++y)
                          for (int x = 0; x < p.width; ++x) {
                              p.Y(x, y) = uint8_t(60 + (x + 2 * y + 9 * f) % 120);
                              p.U(x, y) = (x / 4) % 2 ? 60 : 196;
                              p.V(x, y) = (y / 4) % 2 ? 70 : 186;
                          }
                  }));
    std::unique_ptr<cGraphics> graphic;
    run.Frame([&] { graphic = rig.VideoGraphic("odd.ogv"); });
    cTheoraVideo* stream = graphic->GetVideoStream();
    ASSERT_NE(stream, nullptr);
    for (int i = 0; i < 3; ++i) {
        run.Frame([&] { stSceneRig::Play(*graphic); });
        stYuvPicture planes;
        ASSERT_TRUE(stream->GetPicture(planes));
        ASSERT_EQ(planes.offsetX, 7);
        ASSERT_TRUE(graphic->GetTexture());
        EXPECT_EQ(WrongTexels(planes, nullptr, EYuvWrite::kOpaque, Pixels(graphic->GetTexture()), 45, 45, 31, 0), 0)
            << "frame " << i;
    }
}

// --- Scripts and file names that reach past the game ---

// A location whose start runs the script and then sets a flag: the flag
// shows that the game went on past the script.
void StartScript(cHostileRun& run, stControllerRig& rig, const std::string& script) {
    rig.WriteLocation("yard",
                      "<event type='OnStart'><action type='RunScript' script=\"" + script +
                          "\"/><action type='SetFlag' flag='went_on'/></event>",
                      "name='yard'");
    rig.LoadList("<location id='yard' source='yard.xml'/>");
    run.Frame([&] { rig.Enter("yard"); });
    EXPECT_TRUE(rig.app->GetGameController()->GetFlag("went_on"));
    for (int i = 0; i < 2; ++i) run.Frame([&] { PlayFrame(*rig.app); });
    PG50::TWindowManager::GetInstance()->GetScript()->Reset();
}

void EndlessScript(cHostileRun& run) {
    stControllerRig rig;
    StartScript(run, rig, "while true do end");
}

// Each step copies the whole string: inside the instruction budget alone it
// would run for minutes; its bytes stop it.
void StringGrownWithoutEnd(cHostileRun& run) {
    stControllerRig rig;
    StartScript(run, rig, "local s = '' while true do s = s .. 'x' end");
}

void PrecompiledScript(cHostileRun& run) {
    stControllerRig rig;
    rig.dir.Write("assets/common/compiled.lua", std::string("\033LuaQ\0\1\4\10\4\10\0", 12) + "ran = true");
    StartScript(run, rig, "Load('compiled.lua', 'common') assert(ran == nil)");
}

// A picture named past the game's folders is not opened: the graphic draws
// nothing, as for a missing file.
void PictureOutsideTheGame(cHostileRun& run, bool absolute) {
    stSceneRig rig;
    const std::string outside = MakeTempDir("hoe-outside-");
    WritePng(outside + "/pic.png", 8, 8, std::vector<uint32_t>(64, 0xFF00FF00u));
    std::string name = outside + "/pic.png";
    if (!absolute) {
        name = name.substr(1);
        for (char c : rig.dir.Path())
            if (c == '/') name = "../" + name;
    }
    cXmlDocument doc(cXmlDocument::FromMemory{}, "<graphics source='" + name + "'/>");
    cGraphics graphic;
    graphic.LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
    run.Frame([&] { graphic.Load(); });
    for (int i = 0; i < 2; ++i) run.Frame([&] { stSceneRig::Play(graphic); });
    std::filesystem::remove_all(outside);
}

void PictureAboveTheGameFolder(cHostileRun& run) {
    PictureOutsideTheGame(run, false);
}

void PictureAtAnAbsolutePath(cHostileRun& run) {
    PictureOutsideTheGame(run, true);
}

const stHostileCase kCases[] = {
    {"DeepEffectFile", DeepEffectFile, "XML assets/fx/deep.xml is nested deeper than", PG50::EWork::kParticlePixels, 0},
    {"EveryNumberAtItsBound", EveryNumberAtItsBound, "Particles: assets/fx/huge.xml asks to draw",
     PG50::EWork::kParticlePixels, PyroParticles::kMaxEffectPixels},
    {"FarTooLargeParticles", FarTooLargeParticles, "Particles: assets/fx/huge.xml asks to draw",
     PG50::EWork::kParticlePixels, PyroParticles::kMaxEffectPixels},
    {"ManyLargeParticles", ManyLargeParticles, "Particles: assets/fx/huge.xml asks to draw",
     PG50::EWork::kParticlePixels, PyroParticles::kMaxEffectPixels},
    {"ClothOfManySteps", ClothOfManySteps, "cloth c: 1000 passes over 65536 points", PG50::EWork::kMeshPointSteps,
     cCloth::kMaxPointSteps},
    // Three cells' worth of a frame, a form and a counter, for each of the
    // hundred cells a strip keeps.
    {"StripOfManyCells", StripOfManyCells, "visible_number 100000 is more cells than a strip holds",
     PG50::EWork::kTriangles, 2 * 3 * 100 + 200},
    // A bar's four lines, their words measured as they wrap: about 5,000.
    {"SubtitleOfAMillionCharacters", SubtitleOfAMillionCharacters, "(1000000 bytes) is more than its",
     PG50::EWork::kTextCharacters, 20000},
    {"SubtitleOfOneMillionCharacterWord", SubtitleOfOneMillionCharacterWord, "(1000000 bytes) is more than its",
     PG50::EWork::kTextCharacters, 20000},
    // The lever's picture.
    {"LeversAtNanAndInfinity", LeversAtNanAndInfinity, "<position x=\"nan\"> is not a finite number",
     PG50::EWork::kTriangles, 2},
    {"MatchThreeCellsOfInfiniteSize", MatchThreeCellsOfInfiniteSize, "<scene cell_size=\"inf\"> is not a finite number",
     PG50::EWork::kTriangles, 64},
    // The text's eight characters, laid out once a frame (twice at most).
    {"TextBoxAtTheIntBound", TextBoxAtTheIntBound, "XML counter.xml: <graphics width=\"-2147483648\"> is outside",
     PG50::EWork::kTextCharacters, 16},
    // Eleven characters wrapped into three lines: the words measured as they
    // wrap, then the lines laid out (43 in all).
    {"TextLinePaddingAtTheIntBound", TextLinePaddingAtTheIntBound,
     "XML lines.xml: <graphics line_padding=\"-2147483648\"> is outside", PG50::EWork::kTextCharacters, 48},
    // The few quads of the room and the bar.
    {"SlotStrideAtTheIntBound", SlotStrideAtTheIntBound,
     "XML slots.xml: <geometry slot_stride=\"-2147483648\"> is outside", PG50::EWork::kTriangles, 16},
    // Nothing drawn.
    {"ClipOfFourTwoTwoChroma", ClipOfFourTwoTwoChroma,
     "Video graphics \"painting\": wide.ogv does not play: its chroma layout is 4:2:2, not 4:2:0",
     PG50::EWork::kTriangles, 0},
    // Valid data, so no line; the picture's quad.
    {"ClipAtAnOddOffset", ClipAtAnOddOffset, nullptr, PG50::EWork::kTriangles, 2},
    // The budget, and the last step the counting hook takes past it.
    {"EndlessScript", EndlessScript, "stopped: it ran more than 10000000 instructions",
     PG50::EWork::kScriptInstructions, PG50::TScript::kInstructionBudget + 2000},
    {"StringGrownWithoutEnd", StringGrownWithoutEnd, "stopped: it asked for more than 268435456 bytes",
     PG50::EWork::kScriptInstructions, PG50::TScript::kInstructionBudget / 10},
    {"PrecompiledScript", PrecompiledScript, "common/compiled.lua: precompiled chunks are not run",
     PG50::EWork::kScriptInstructions, 1000},  // under one step of the count
    {"PictureAboveTheGameFolder", PictureAboveTheGameFolder, "lies outside the game's folders", PG50::EWork::kTriangles,
     0},
    {"PictureAtAnAbsolutePath", PictureAtAnAbsolutePath, "lies outside the game's folders", PG50::EWork::kTriangles, 0},
};

class HostileData : public testing::TestWithParam<stHostileCase> {
protected:
    void SetUp() override {
        PG50::pfDebugSetQuiet(true);
        PG50::pfDebugCaptureBegin();
    }
    void TearDown() override {
        PG50::pfDebugCaptureEnd();
        PG50::pfDebugSetQuiet(false);
    }
};

TEST_P(HostileData, WritesItsLineAndKeepsEachFrameWithinItsBudget) {
    const stHostileCase& c = GetParam();
    cHostileRun run(c.counted);
    c.run(run);
    const std::string debug = PG50::pfDebugCaptureText();
    if (c.debugLine)
        EXPECT_NE(debug.find(c.debugLine), std::string::npos) << debug.substr(0, 4000);
    else
        EXPECT_EQ(debug, "");
    EXPECT_GT(run.Frames(), 0);
    EXPECT_LE(run.Most(), c.budget);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileData, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<stHostileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
