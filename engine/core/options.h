// cOptions: the options a player chooses, kept per profile.
#pragma once

#include <cstdint>

struct cOptions {
    int32_t musicVolume = 50;  // 0..100
    int32_t sfxVolume = 50;    // 0..100
    int32_t voVolume = 50;     // 0..100
    int32_t brightness = 50;   // 0..100, 50 neutral
    bool fullscreen = true;
    bool customCursors = true;
    bool widescreen = true;

    bool operator==(const cOptions&) const = default;
};
