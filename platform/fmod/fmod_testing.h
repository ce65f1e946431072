// Test hooks of the sound library: drive the no-sound output by hand.
#pragma once

#include <cstdint>

#include "fmod/fmod.h"

namespace FMOD::Testing {

// Mixes the next frames frames of an initialised system on the no-sound
// output into out (interleaved stereo floats at 44.1 kHz, 2 * frames values;
// null discards them). Plays that reach their end stop playing at the next
// System::update, as they do on a device. Refused on a device output.
FMOD_RESULT MixFrames(System* system, unsigned int frames, float* out);

// Whether the sound's content is decoded (a streamed sound always counts).
bool IsDecoded(const Sound* sound);

// Sounds held in memory decoded on the calling thread so far.
uint64_t DecodesOnThisThread();
// Blocks until the decodes asked ahead are over.
void WaitForDecodesAhead(System* system);

}  // namespace FMOD::Testing
