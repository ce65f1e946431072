// What an effect file says of one emitter, checked and bounded, and the
// reader of the file format (see docs/DECISIONS.md for the format).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "particles/pyro.h"

namespace PyroParticles {

enum class ESpawnShape { kPoint, kCircle, kRect, kLine };

// Bounds on what data may ask for, so a file cannot stall or exhaust the game.
constexpr int kMaxEmittersPerFile = 64;
constexpr int kMaxKeysPerTrack = 64;
constexpr int kMaxLiveCap = 50000;
constexpr float kMaxRate = 100000.0f;
constexpr float kMinLife = 0.01f;
constexpr float kMaxLife = 600.0f;
constexpr float kMaxSize = 4096.0f;
constexpr float kMaxSpeed = 100000.0f;
constexpr float kMaxDuration = 1000000.0f;
constexpr float kMaxExtent = 100000.0f;
// What one effect may draw at once: its emitters' live particles times the
// area of their largest size, in pixels, summed. Each bound above is sane
// alone, but together they would let one file fill the screen tens of
// thousands of times a frame. About seven screens: a pile of 20,000 particles
// of the default size still fits.
constexpr uint64_t kMaxEffectPixels = 5u << 20;

// Size and colour over a particle's life, sampled at kTrackSamples evenly
// spaced life fractions (0 and 1 included) and interpolated between them.
constexpr int kTrackSamples = 64;

struct CEmitterDescription final : public IPyroParticleEmitter {
    const char* GetName() const override { return name.c_str(); }

    std::string name;
    // The picture's file, resolved against the effect file's folder; empty
    // draws the library's own soft dot.
    std::string picture;
    bool additive = false;
    float rate = 10.0f;
    int32_t burst = 0;
    float duration = 0.0f;  // <= 0: endless
    bool loop = false;
    float life = 1.0f;
    float lifeSpread = 0.0f;
    float speed = 50.0f;
    float speedSpread = 0.0f;
    float direction = -90.0f;  // degrees, 0 along +x, 90 along +y (down)
    float spread = 0.0f;       // half-angle in degrees
    ESpawnShape shape = ESpawnShape::kPoint;
    float width = 0.0f;   // rect and line: width; circle: radius
    float height = 0.0f;  // rect
    float gravityX = 0.0f;
    float gravityY = 0.0f;
    float airFactor = 1.0f;
    float spin = 0.0f;
    float spinSpread = 0.0f;
    int32_t liveCap = 1000;

    // Sampled tracks: sizes in pixels; colours as r, g, b, a (0..1).
    std::array<float, kTrackSamples> size{};
    std::array<std::array<float, 4>, kTrackSamples> color{};

    // Made by CPyroFile::CreateTextures; owned by the file. An instance
    // reads it only while the library has a device.
    PyroGraphics::ITexture* texture = nullptr;
    // Its place in the file (SetBlendMode's layer).
    int index = 0;
};

// Live particles times the area of their largest size, summed over the
// emitters: the most pixels the effect may cover in a frame.
uint64_t EffectPixels(const std::vector<std::shared_ptr<CEmitterDescription>>& emitters);
// Holds the emitters' live particles to kMaxEffectPixels, each in the same
// proportion; answers what the file asked for (unchanged when it fits).
uint64_t HoldToPixelBudget(std::vector<std::shared_ptr<CEmitterDescription>>& emitters);

// Reads an effect file's text; name is the file's, for the debug output.
// The pictures are looked up in folder (ends with '/' or is empty). False,
// with the reason in error, when the text is not XML or is nested too deep,
// its root is not `particles`, or it has no `emitter`. Everything
// else is taken with its default or held within its bounds.
bool ReadEffectFile(const std::string& text, const std::string& name, const std::string& folder,
                    std::vector<std::shared_ptr<CEmitterDescription>>& emitters, std::string& error);

}  // namespace PyroParticles
