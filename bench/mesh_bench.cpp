// The mesh and texture kinds per frame on the offscreen GL context, each
// against the plain drawing it replaces, in the same run: a 32 x 32 cloth at
// 10 passes (at the usual 16 ms frame, and at the longest, 40 ms, over which
// the cloth runs its 16 ms ticks 2 or 3 times) and a 32 x 32 distortion over
// a 512 x 512 picture, each updated and drawn, against the picture drawn as
// one quad through the renderer; a 512 x 384 surface of 20 sprites, rendered
// and drawn, against the 20 sprites drawn directly. Each iteration is one
// frame, finished with glFinish.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/xml_document.h"
#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/gl_functions.h"
#include "objects/mesh_kinds.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"

using namespace PG50;

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kSprites = 20;

TTextureRef MakePicture(uint32_t w, uint32_t h, uint32_t tint, bool disc) {
    TTextureRef t = TTexture::Create(w, h, true, TTexture::kTypeEffect);
    uint32_t pitch = 0;
    uint32_t* p = t->Lock(&pitch, TTexture::kLockWrite);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float dx = (float(x) + 0.5f) / float(w) - 0.5f, dy = (float(y) + 0.5f) / float(h) - 0.5f;
            const uint32_t a = !disc || dx * dx + dy * dy < 0.25f ? 0xFFu : 0x00u;
            p[y * pitch + x] = (a << 24) | ((tint + x * 0x10101u / 4u + y) & 0xFFFFFFu);
        }
    t->Unlock();
    return t;
}

// An object tree from XML whose graphics (in order of appearance) show the
// given pictures, loaded.
std::unique_ptr<cObject> MakeObject(const std::string& xml, const std::vector<TTextureRef>& pictures) {
    cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
    const TiXmlElement* element = XmlFindNode(doc.GetDocument(), "object")->ToElement();
    std::string type;
    XmlGetString(element, "type", type);
    std::unique_ptr<cObject> object(CreateObjectByType(type));
    object->LoadFromXml(&doc, element);
    size_t next = 0;
    const auto give = [&](cObject& o, auto& self) -> void {
        for (cGraphics* g : o.GetGraphics()) g->SetTexture(pictures[next++ % pictures.size()]);
        for (cObject* child : o.GetChildren()) self(*child, self);
    };
    give(*object, give);
    object->LoadResources();
    return object;
}

struct Scene {
    TTextureRef picture;
    std::vector<TTextureRef> sprites;
    std::unique_ptr<cObject> quad, cloth, distortion, surface, direct;
};

std::string SpriteChildren() {
    std::string xml;
    for (int i = 0; i < kSprites; ++i) {
        xml += "<object><transform><position x='" + std::to_string((i % 5) * 96 + 8) + "' y='" +
               std::to_string((i / 5) * 90 + 10) + "'/></transform><graphics/></object>";
    }
    return xml;
}

Scene* GetScene() {
    static Scene* scene = [] {
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        auto context = gl::TGLContext::CreateOffscreen(kScreenW, kScreenH);
        if (!context) return static_cast<Scene*>(nullptr);
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return static_cast<Scene*>(nullptr);
        TRenderer::CreateInstance(std::move(device));
        pfDebugSetQuiet(true);
        RegisterMeshKinds();
        auto* s = new Scene;
        s->picture = MakePicture(512, 512, 0x305070u, false);
        for (int i = 0; i < 4; ++i) s->sprites.push_back(MakePicture(80, 80, 0x402010u * uint32_t(i + 1), true));
        const std::string at = "<transform><position x='200' y='100'/></transform>";
        s->quad = MakeObject("<object>" + at + "<graphics/></object>", {s->picture});
        s->cloth = MakeObject("<object type='cloth' grid_width='32' grid_height='32' simulation_steps='10'>" + at +
                                  "<gravity x='0' y='40'/><graphics/></object>",
                              {s->picture});
        s->distortion = MakeObject(
            "<object type='distortion' grid_width='32' grid_height='32' radius='4'>" + at + "<graphics/></object>",
            {s->picture});
        s->surface = MakeObject("<object type='surface' width='512' height='384'>" + at + SpriteChildren() +
                                    "</object>",
                                s->sprites);
        s->direct = MakeObject("<object>" + at + SpriteChildren() + "</object>", s->sprites);
        return s;
    }();
    return scene;
}

// One frame of the scene's object: the update by the step, then the draw.
void Frame(benchmark::State& state, std::unique_ptr<cObject> Scene::*which, float step = 0.016f) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    cObject& object = *(s->*which);
    TRenderer* r = TRenderer::GetInstance();
    const auto& gl = *gl::Functions();
    const auto frame = [&] {
        object.Update(step);
        r->BeginDraw();
        r->Begin2d();
        object.Draw();
        r->End2d();
        r->EndDraw(false);
        gl.Finish();
    };
    // Twice first, so device textures exist before timing.
    frame();
    frame();
    for (auto _ : state) frame();
}

void BM_PictureAsOneQuad(benchmark::State& state) {
    Frame(state, &Scene::quad);
}
void BM_Cloth32x32Steps10(benchmark::State& state) {
    Frame(state, &Scene::cloth);
}
void BM_Cloth32x32Steps10LongFrames(benchmark::State& state) {
    Frame(state, &Scene::cloth, 0.04f);
}
void BM_Distortion32x32(benchmark::State& state) {
    Frame(state, &Scene::distortion);
}
void BM_TwentySpritesDirect(benchmark::State& state) {
    Frame(state, &Scene::direct);
}
void BM_SurfaceOfTwentySprites(benchmark::State& state) {
    Frame(state, &Scene::surface);
}

}  // namespace

BENCHMARK(BM_PictureAsOneQuad)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Cloth32x32Steps10)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Cloth32x32Steps10LongFrames)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Distortion32x32)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TwentySpritesDirect)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SurfaceOfTwentySprites)->Unit(benchmark::kMicrosecond)->UseRealTime();
