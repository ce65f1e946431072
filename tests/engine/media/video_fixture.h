// Clips for the video tests, encoded in the test: a "steps" clip whose frame f
// is one flat grey level (so the shown frame can be read off the picture),
// and flat single-colour clips. Files are written under the working folder's
// assets/, where cTheoraVideo::Open looks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/theora_video.h"
#include "media/yuv_picture.h"
#include "pg50/debug.h"
#include "support/test_util.h"
#include "support/texture_util.h"
#include "support/theora_writer.h"

namespace hoe_test {

// Frame f of a steps clip is grey level 40 + 20 f (at most 9 frames).
inline FrameFiller StepFiller() {
    return [](int f, stPlanes& p) { p.Fill(0, 0, p.width, p.height, uint8_t(40 + 20 * f), 128, 128); };
}

// A 32 x 32 steps clip at 25 frames a second.
inline std::string Steps(int frames) {
    return EncodeOggTheora(stTheoraClip{}, frames, StepFiller());
}

// Two frames of one colour; pictureWidth 0 is the whole frame.
inline std::string FlatClip(int frameWidth, int frameHeight, int pictureWidth, uint8_t y, uint8_t u, uint8_t v) {
    stTheoraClip clip;
    clip.frameWidth = frameWidth;
    clip.frameHeight = frameHeight;
    clip.pictureWidth = pictureWidth;
    return EncodeOggTheora(clip, 2, [&](int, stPlanes& p) { p.Fill(0, 0, p.width, p.height, y, u, v); });
}

// The step a player shows now, read from the middle of its picture; -1
// without a picture.
inline int ShownStep(cTheoraVideo& video) {
    stYuvPicture p;
    if (!video.GetPicture(p)) return -1;
    const int x = p.offsetX + p.pictureWidth / 2;
    const int y = p.offsetY + p.pictureHeight / 2;
    const int luma = p.y[ptrdiff_t(y) * p.yStride + x];
    return int(std::lround((luma - 40) / 20.0));
}

// Each channel of two texels within tol.
inline bool Near(uint32_t a, uint32_t b, int tol) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tol) return false;
    return true;
}

// What a texel must hold: its own luma and the chroma of the frame's 2 x 2
// block it lies in, at frame coordinates (x, y) of the picture.
inline uint32_t ExpectedTexel(const stYuvPicture& p, const stYuvPicture* alpha, EYuvWrite write, int x, int y,
                              uint32_t before) {
    const auto sample = [](const stYuvPicture& q, int fx, int fy) {
        return YuvToRgb(q.y[ptrdiff_t(fy) * q.yStride + fx], q.u[ptrdiff_t(fy / 2) * q.uvStride + fx / 2],
                        q.v[ptrdiff_t(fy / 2) * q.uvStride + fx / 2]);
    };
    const uint32_t rgb = sample(p, p.offsetX + x, p.offsetY + y);
    switch (write) {
        case EYuvWrite::kOpaque: return 0xFF000000u | rgb;
        case EYuvWrite::kKeepAlpha: return (before & 0xFF000000u) | rgb;
        case EYuvWrite::kAlphaFromVideo:
            return (sample(*alpha, alpha->offsetX + x, alpha->offsetY + y) & 0xFFu) << 24 | rgb;
        case EYuvWrite::kAlphaOnly: return (before & 0xFFFFFFu) | (rgb & 0xFFu) << 24;
    }
    return 0;
}

// Counts the texels of a w x h region that differ from ExpectedTexel.
inline int WrongTexels(const stYuvPicture& p, const stYuvPicture* alpha, EYuvWrite write,
                       const std::vector<uint32_t>& texels, int pitch, int w, int h, uint32_t before) {
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            wrong += texels[size_t(y * pitch + x)] != ExpectedTexel(p, alpha, write, x, y, before);
    return wrong;
}

class VideoTest : public testing::Test {
protected:
    void SetUp() override { PG50::pfDebugSetQuiet(true); }
    void TearDown() override { PG50::pfDebugSetQuiet(false); }

    void WriteSteps(const std::string& name, int frames) { dir.Write("assets/" + name, Steps(frames)); }
    void WriteFlat(const std::string& path, int frameWidth, int frameHeight, int pictureWidth, uint8_t y, uint8_t u,
                   uint8_t v) {
        dir.Write(path, FlatClip(frameWidth, frameHeight, pictureWidth, y, u, v));
    }

    TempWorkDir dir;
};

}  // namespace hoe_test
