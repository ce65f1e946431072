// The erasing puzzle's brush pass on a 512 x 512 picture (radius 40: lock,
// erase with the fall-off, unlock with the upload) against a bare write
// lock and unlock of the same texture, in one program on the offscreen GL
// device. The ratio of the two is what the brush adds to the upload.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "minigames/minigame_erasing.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"

using namespace PG50;

namespace {

constexpr uint32_t kSide = 512;

struct Fixture {
    cObject image;
    cGraphics* graphic = nullptr;
    cMinigameErasing erasing;
};

Fixture* GetFixture() {
    static Fixture* fixture = [] {
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        auto context = gl::TGLContext::CreateOffscreen(640, 480);
        if (!context) return static_cast<Fixture*>(nullptr);
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return static_cast<Fixture*>(nullptr);
        TRenderer::CreateInstance(std::move(device));
        auto* f = new Fixture;
        TTextureRef texture = TTexture::Create(kSide, kSide, true, TTexture::kTypeEffect);
        uint32_t pitch = 0;
        uint32_t* pixels = texture->Lock(&pitch, TTexture::kLockWrite);
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) pixels[y * pitch + x] = 0xFF000000u | (x << 8) | y;
        texture->Unlock();
        // Drawn once, so the texture has its device copy and every writing
        // unlock uploads.
        texture->Draw(TDrawParams());
        f->graphic = new cGraphics();
        f->graphic->SetTexture(texture);
        f->image.AddGraphics(f->graphic);
        f->erasing.SetImage(&f->image);
        f->erasing.CaptureAlpha(f->graphic);
        f->erasing.SetStarted(true);
        f->erasing.SetBrushRadius(40.0f);
        // A light brush: the mask keeps falling over thousands of passes.
        f->erasing.SetBrushOpacity(0.001f);
        return f;
    }();
    return fixture;
}

void BM_BrushPass(benchmark::State& state) {
    Fixture* f = GetFixture();
    if (!f) {
        state.SkipWithError("no offscreen GL device");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // Across the picture, so every pass meets fresh and worn pixels.
        const int32_t x = 60 + (step * 37) % 392;
        const int32_t y = 60 + (step * 53) % 392;
        f->erasing.Brush(TPoint(x, y));
        ++step;
    }
}
BENCHMARK(BM_BrushPass)->Unit(benchmark::kMicrosecond);

void BM_BareLockUnlock(benchmark::State& state) {
    Fixture* f = GetFixture();
    if (!f) {
        state.SkipWithError("no offscreen GL device");
        return;
    }
    const TTextureRef& texture = f->graphic->GetTexture();
    for (auto _ : state) {
        uint32_t pitch = 0;
        uint32_t* pixels = texture->Lock(&pitch, TTexture::kLockWrite);
        benchmark::DoNotOptimize(pixels);
        texture->Unlock();
    }
}
BENCHMARK(BM_BareLockUnlock)->Unit(benchmark::kMicrosecond);

}  // namespace
