// cTheoraVideo: plays one Ogg/Theora file into a texture, without sound; the
// video graphics and the splash screen own one each.
//
// Only what the splash screen calls is declared so far. Until the player is
// built, Open writes "cTheoraVideo::Open: not built yet" once and answers
// false, so no stream is ever open and the other calls do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "pg50/texture.h"

class cTheoraVideo {
public:
    cTheoraVideo() = default;
    ~cTheoraVideo();
    cTheoraVideo(const cTheoraVideo&) = delete;
    cTheoraVideo& operator=(const cTheoraVideo&) = delete;

    // Plays "assets/" + name from its start; loopsCount -1 is without end.
    // Not built yet: false.
    bool Open(const std::string& name, bool loop, int32_t loopsCount);
    void Close();
    bool IsOpen() const { return m_open; }
    // Moves the clock by dt seconds; true when a new frame became due.
    bool Advance(float dt);
    // Copies the due frame into the texture, opaque.
    void DecodeFrame(const PG50::TTextureRef& texture);

    // The picture size; 0 until a stream opens.
    int32_t width = 0;
    int32_t height = 0;

private:
    bool m_open = false;
};
