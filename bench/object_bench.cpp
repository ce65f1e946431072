// A location of 1,000 scene objects read from XML: 100 groups of 9 items
// under a root with the hall's background. Items use the demo's sprites and
// candle animation through substitution values, carry relative areas, click
// and timer handlers with a conditional block, and a third of them run a
// timer. Measured: reading the location (parse and load, then with its
// resources), one update of the tree (pointer test and timers included) and
// one draw on the offscreen GL context, finished with glFinish.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/xml_document.h"
#include "engine/scene/fake_host.h"
#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/gl_functions.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/object.h"

using namespace PG50;

namespace {

// LocationXml builds the text of the location, ReadLocation turns it into an object tree, and
// GetScene does both once, together with the GL context, renderer and script host that the
// benchmarks share. The load benchmark reads fresh trees from the shared text, while the update
// and draw benchmarks work on the one shared tree, so its state carries over from one iteration to
// the next. GetScene has to come first in each benchmark, because the renderer and GL functions
// are set up there.
constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kGroups = 100;
constexpr int kItemsPerGroup = 9;

// The tests' double, with the object queries answered by the objects.
class cBenchHost : public hoe_test::cFakeHost {
public:
    // Not owned: it points at the tree held by Scene::location and stays null until GetScene has
    // loaded that tree.
    cObject* top = nullptr;
    cObject* GetTopObject() override { return top; }
    cObject* GetCurrentLocationRoot() override { return top; }
    cObject* ResolveObject(cObject* base, const std::string& path) override {
        // The qualified call bypasses virtual dispatch. An unqualified one would come back to this
        // override and recurse without end. The overrides below follow the same pattern.
        return cScriptHost::ResolveObject(base, path);
    }
    cGraphics* FindGraphics(cObject* object, const std::string& name) override {
        return cScriptHost::FindGraphics(object, name);
    }
    bool IsObjectVisible(cObject* object) override { return cScriptHost::IsObjectVisible(object); }
    bool IsObjectEnabled(cObject* object) override { return cScriptHost::IsObjectEnabled(object); }
    bool IsGraphicsVisible(cGraphics* graphics) override { return cScriptHost::IsGraphicsVisible(graphics); }
    bool IsGraphicsEnabled(cGraphics* graphics) override { return cScriptHost::IsGraphicsEnabled(graphics); }
    void FireEvent(cObject* object, int32_t event, bool recursive) override {
        cScriptHost::FireEvent(object, event, recursive);
    }
    TMat3 GetObjectWorldMatrix(cObject* object) override { return cScriptHost::GetObjectWorldMatrix(object); }
    bool IsObjectMatrixValid(cObject* object) override { return cScriptHost::IsObjectMatrixValid(object); }
    float GetObjectWorldAlpha(cObject* object) override { return cScriptHost::GetObjectWorldAlpha(object); }
    bool GetObjectArea(cObject* object, TRect& area) override { return cScriptHost::GetObjectArea(object, area); }
};

std::string LocationXml() {
    static const char* kSprites[] = {"key", "lamp", "door"};
    std::string xml = "<root><object name='bench_room'><graphics source='graphics/backgrounds/hall.png'/>";
    uint32_t seed = 2026;
    // The fixed seed makes the layout repeatable, so timings from different runs can be compared.
    // Results lie in 0 to range - 1, and range must not be zero.
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int g = 0; g < kGroups; ++g) {
        // Group positions stay 200 short of the screen's right and bottom edges, and items add at
        // most 159 to them. The farthest item origin is 823 + 159 = 982 across and 567 + 159 = 726
        // down, so every origin falls on the 1024 x 768 screen.
        xml += "<object name='group_" + std::to_string(g) + "'><transform><position x='" +
               std::to_string(next(kScreenW - 200)) + "' y='" + std::to_string(next(kScreenH - 200)) +
               "'/></transform>";
        for (int i = 0; i < kItemsPerGroup; ++i) {
            const std::string name = "item_" + std::to_string(g) + "_" + std::to_string(i);
            // The start tag is left open here, so that the optional index and user_data attributes
            // can still be added. Both branches below close it.
            xml += "<object name='" + name + "'";
            // Items 0, 4 and 8 of a group get the indices 0, 2 and 4.
            if (i % 4 == 0) xml += " index='" + std::to_string(i / 2) + "'";
            if (i == 8) {
                xml += "><graphics type='animation' source='graphics/anim/candle.xml'/>";
            } else {
                // The sprite name goes into user_data and the source path carries @ in its place.
                // Item 4 of group 1 gets (1 + 4) % 3 = 2, the door. Adding g shifts the sequence
                // from group to group, so neighbouring groups don't start with the same sprite.
                xml += std::string(" user_data='") + kSprites[(g + i) % 3] +
                       "'><graphics source='graphics/sprites/@.png'/>";
            }
            xml += "<transform><position x='" + std::to_string(next(160)) + "' y='" + std::to_string(next(160)) +
                   "'/><scale xy='0.5'/></transform>"
                   "<area x='0' y='0' w='64' h='64' relative='true'/>"
                   "<event type='OnMouseClick'><action type='AddToInventory' item='" +
                   name +
                   "'/><action type='ShowObject' value='false' fade_time='0.3'/></event>"
                   "<event type='OnTimer'><if condition='lit and not (night or storm)'>"
                   "<action type='SetFlag' flag='lit' value='false'/><else><action type='SetFlag' flag='lit'/>"
                   "</else></if></event></object>";
        }
        xml += "</object>";
    }
    xml += "</object></root>";
    return xml;
}

// The scene is allocated once and never deleted, so no tree or host is torn down among the exit
// handlers, after the renderer may have gone.
struct Scene {
    cBenchHost host;
    std::string xml;
    std::unique_ptr<cObject> location;
};

// The document lives only until the return, so the tree must not keep pointers into it after
// LoadFromXml. The caller owns the result, whose resources are not loaded yet.
std::unique_ptr<cObject> ReadLocation(const std::string& xml) {
    cXmlDocument document(cXmlDocument::FromMemory{}, xml);
    auto root = std::make_unique<cObject>();
    const TiXmlNode* node = XmlFindNode(document.GetDocument(), "root/object");
    root->LoadFromXml(&document, node ? node->ToElement() : nullptr);
    return root;
}

Scene* GetScene() {
    // The static runs the setup once, on the first call. A failure is kept as null too, so later
    // benchmarks skip and don't try again.
    static Scene* scene = [] {
        // An SDL video driver already set in the environment wins. It has to be settled before the
        // context is created.
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        pfDebugSetQuiet(true);
        // The graphics paths in the XML are relative to the demo's assets, so the working
        // directory must change before any resources are loaded. It stays changed for the rest of
        // the process.
        if (chdir(HOE_SOURCE_DIR "/demo/assets") != 0) return static_cast<Scene*>(nullptr);
        auto context = gl::TGLContext::CreateOffscreen(kScreenW, kScreenH);
        if (!context) return static_cast<Scene*>(nullptr);
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return static_cast<Scene*>(nullptr);
        TRenderer::CreateInstance(std::move(device));
        auto* s = new Scene;
        s->host.inputAllowed = true;
        s->host.hasPointer = true;
        s->xml = LocationXml();
        s->location = ReadLocation(s->xml);
        s->location->LoadResources();
        s->host.top = s->location.get();
        int n = 0;
        for (cObject* group : s->location->GetChildren()) {
            for (cObject* item : group->GetChildren()) {
                // The count runs on across the groups: 900 items give 300 timers, on items 0, 3
                // and 6 of each group, since 9 divides by 3.
                if (n++ % 3 == 0) item->SetTimer(1e30f, 0.25f, 0.0f);
            }
        }
        // One frame first, so device textures and shaders exist before timing.
        TRenderer* r = TRenderer::GetInstance();
        r->BeginDraw();
        r->Begin2d();
        s->location->Draw();
        r->End2d();
        r->EndDraw(false);
        gl::Functions()->Finish();
        return s;
    }();
    return scene;
}

void BM_LoadLocation(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no GL context or demo assets");
        return;
    }
    // Argument 0 times parsing and building the tree alone, and argument 1 adds LoadResources to
    // it.
    const bool resources = state.range(0) != 0;
    for (auto _ : state) {
        auto location = ReadLocation(s->xml);
        if (resources) location->LoadResources();
        benchmark::DoNotOptimize(location.get());
        // Destroying the tree is kept out of the measured time, and doing it in every iteration
        // keeps trees from piling up.
        state.PauseTiming();
        location.reset();
        state.ResumeTiming();
    }
    // One root, 100 groups and 900 items make 1,001 objects per iteration, so the rate reads as
    // objects per second.
    state.SetItemsProcessed(state.iterations() * (1 + kGroups * (1 + kItemsPerGroup)));
}
BENCHMARK(BM_LoadLocation)->Arg(0)->Arg(1)->ArgName("resources")->Unit(benchmark::kMillisecond);

void BM_UpdateFrame(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no GL context or demo assets");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // What the host gathered in the last frame is dropped first. Otherwise its records would
        // grow with the iteration count and later frames would start from a different state than
        // early ones.
        s->host.pointedObject = nullptr;
        // The pointer moves every frame, so the hit test meets different items and not one fixed
        // case. Frame 150 puts it at 1050 % 1024 = 26 across and 750 down, and the path repeats
        // after 3,072 frames.
        s->host.pointer = TPoint(int32_t(frame * 7 % kScreenW), int32_t(frame * 5 % kScreenH));
        s->host.runs.clear();
        s->host.executed.clear();
        s->location->Update(1.0f / 60.0f);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * (1 + kGroups * (1 + kItemsPerGroup)));
}
BENCHMARK(BM_UpdateFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawFrame(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no GL context or demo assets");
        return;
    }
    TRenderer* r = TRenderer::GetInstance();
    const auto& gl = *gl::Functions();
    for (auto _ : state) {
        r->BeginDraw();
        r->Begin2d();
        s->location->Draw();
        r->End2d();
        r->EndDraw(false);
        // GL may queue the drawing and return early. Waiting here charges each frame's work to its
        // own iteration, and the benchmark uses wall time because that work can run outside this
        // thread.
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * (1 + kGroups * (1 + kItemsPerGroup)));
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
