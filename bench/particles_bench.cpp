// One particle effect of N live 16 x 16 additive particles, updated and drawn
// through the particle device and the renderer every frame, against a
// minimal raw OpenGL loop drawing N 16 x 16 additive quads in the same
// process and context. Each iteration is one frame, waited for with glFinish.
// Compare the two times at each N: the goal is the effect taking at most
// twice the raw loop's time (0.5 of its speed).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/gl_functions.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"
#include "pg50/renderer.h"
#include "raw_gl_program.h"

using namespace PG50;

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kSize = 16;

struct Scene {
    cParticlesManager* particles = nullptr;
    std::string folder;
};

Scene* GetScene() {
    static Scene* scene = [] {
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        auto context = gl::TGLContext::CreateOffscreen(kScreenW, kScreenH);
        if (!context) return static_cast<Scene*>(nullptr);
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return static_cast<Scene*>(nullptr);
        TRenderer::CreateInstance(std::move(device));
        auto* s = new Scene;
        // Effect files go under a folder of their own, made the working one.
        s->folder = (std::filesystem::temp_directory_path() / "hoe-particles-bench").string();
        std::filesystem::create_directories(s->folder + "/assets/fx");
        std::filesystem::current_path(s->folder);
        // Kept for the whole run, like the GL context: the device outlives
        // every effect.
        s->particles = new cParticlesManager();
        if (!s->particles->Init()) return static_cast<Scene*>(nullptr);
        return s;
    }();
    return scene;
}

// An effect holding n live particles spread over the screen, drifting slowly
// and living longer than any run.
std::unique_ptr<cParticleEffect> MakeEffect(Scene* s, int n) {
    const std::string name = "fx/steady" + std::to_string(n) + ".xml";
    if (FILE* f = std::fopen(("assets/" + name).c_str(), "w")) {
        std::fprintf(f,
                     "<particles><emitter blend='additive' burst='%d' rate='0' max_particles='%d' life='600' "
                     "speed='4' spread='180' shape='rect' width='%d' height='%d'><size value='%d'/>"
                     "<color r='255' g='200' b='120' a='160'/></emitter></particles>",
                     n, n, kScreenW - kSize, kScreenH - kSize, kSize);
        std::fclose(f);
    }
    std::unique_ptr<cParticleEffect> effect(s->particles->CreateEffect(name));
    if (effect) effect->Update(0.0f, kScreenW * 0.5f, kScreenH * 0.5f, true);
    return effect;
}

void BM_ParticleEffect(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    const int n = int(state.range(0));
    auto effect = MakeEffect(s, n);
    if (!effect || effect->GetLiveParticles() != n) {
        state.SkipWithError("no effect");
        return;
    }
    TRenderer* r = TRenderer::GetInstance();
    const auto& gl = *gl::Functions();
    for (auto _ : state) {
        r->BeginDraw();
        r->Begin2d();
        effect->Update(1.0f / 60.0f, kScreenW * 0.5f, kScreenH * 0.5f, true);
        effect->Render();
        r->End2d();
        r->EndDraw(false);
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ParticleEffect)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGLParticleQuads(benchmark::State& state) {
    if (!GetScene()) {
        state.SkipWithError("no GL context");
        return;
    }
    const int n = int(state.range(0));
    const auto& gl = *gl::Functions();
    const GLuint prog = bench::MakeRawQuadProgram(gl);

    std::vector<uint32_t> pixels(size_t(kSize) * kSize, 0xFFFFFFFFu);
    GLuint tex;
    gl.GenTextures(1, &tex);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, tex);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    bench::RawQuadBuffers buffers = bench::MakeRawQuadBuffers(gl, uint32_t(n));
    bench::UseRawQuadProgram(gl, prog, kScreenW, kScreenH, GL_ONE);

    std::vector<TVec2> positions;
    uint32_t seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float x = float((seed >> 8) % (kScreenW - kSize));
        seed = seed * 1664525u + 1013904223u;
        positions.push_back({x, float((seed >> 8) % (kScreenH - kSize))});
    }
    std::vector<bench::RawVertex> vertices(size_t(n) * 4);
    for (auto _ : state) {
        bench::RawVertex* v = vertices.data();
        for (const TVec2& p : positions) {
            const float x0 = p.x, y0 = p.y, x1 = p.x + kSize, y1 = p.y + kSize;
            *v++ = {x0, y0, 0xA0FFC878u, 0, 0};
            *v++ = {x1, y0, 0xA0FFC878u, 1, 0};
            *v++ = {x1, y1, 0xA0FFC878u, 1, 1};
            *v++ = {x0, y1, 0xA0FFC878u, 0, 1};
        }
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(bench::RawVertex)), vertices.data(),
                      GL_STREAM_DRAW);
        gl.DrawElements(GL_TRIANGLES, GLsizei(uint32_t(n) * 6), GL_UNSIGNED_INT, nullptr);
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * n);

    bench::DeleteRawQuadBuffers(gl, buffers);
    gl.DeleteTextures(1, &tex);
    gl.DeleteProgram(prog);
}
BENCHMARK(BM_RawGLParticleQuads)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
