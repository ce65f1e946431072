// Counts of the work that grows with what game data asks for, kept where the
// work is done. A test holds a frame of hostile data to a budget by counting
// this work, never by timing it. Counting is one relaxed addition per call
// site, cheap enough to stay on in every build.
#pragma once

#include <cstdint>

namespace PG50 {

enum class EWork : int {
    // Triangles the renderer handed to its device.
    kTriangles,
    // The area of the particle quads handed to the renderer, in target pixels.
    kParticlePixels,
    // Mesh points moved, once per point and simulation pass.
    kMeshPointSteps,
    // Characters the framework's text handed to the font engine to measure or
    // render.
    kTextCharacters,
    // Lua instructions run.
    kScriptInstructions,
    kCount
};

// Adds to a count; any thread may call it.
void CountWork(EWork kind, uint64_t amount);
// The count since the process started.
uint64_t GetWorkCount(EWork kind);

}  // namespace PG50
