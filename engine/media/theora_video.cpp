#include "media/theora_video.h"

#include "pg50/debug.h"

cTheoraVideo::~cTheoraVideo() = default;

bool cTheoraVideo::Open(const std::string& name, bool, int32_t) {
    static bool said = false;
    if (!said) PG50::pfWriteDbg("cTheoraVideo::Open: not built yet");
    said = true;
    m_open = false;
    width = height = 0;
    return false;
}

void cTheoraVideo::Close() {
    m_open = false;
}

bool cTheoraVideo::Advance(float) {
    return false;
}

void cTheoraVideo::DecodeFrame(const PG50::TTextureRef&) {}
