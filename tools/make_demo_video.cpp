// Draws the demo game's clips and encodes them as Ogg/Theora with
// libtheoraenc (through the tests' writer, tests/support/theora_writer.h):
//
//   make_demo_video <out folder>    (writes video/square.ogv, video/pond_alpha.ogv)
//
// square.ogv: a bright square stepping one cell per frame over a dark ground,
// on a grid of 4 x 3 cells of 32 pixels, 12 frames at 8 a second.
// pond_alpha.ogv: its grey alpha clip, an oval with a soft edge, as long.
// Everything is drawn from numbers, so the files are the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "support/theora_writer.h"

namespace {

constexpr int kCell = 32;
constexpr int kColumns = 4;
constexpr int kRows = 3;
constexpr int kFrames = kColumns * kRows;
constexpr int kWidth = kCell * kColumns;
constexpr int kHeight = kCell * kRows;

struct stYuv {
    uint8_t y, u, v;
};

// Studio-range BT.601, the inverse of what the engine shows.
stYuv FromRgb(double r, double g, double b) {
    const auto clamp = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    return {clamp(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0),
            clamp(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0),
            clamp(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0)};
}

bool Write(const std::string& path, const std::string& data) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
    return std::fclose(out) == 0 && ok;
}

hoe_test::stTheoraClip Clip() {
    hoe_test::stTheoraClip clip;
    clip.frameWidth = kWidth;
    clip.frameHeight = kHeight;
    clip.fpsNumerator = 8;
    clip.fpsDenominator = 1;
    clip.quality = 48;
    clip.keyframeInterval = kFrames;
    return clip;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_video <out folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/video/";
    const stYuv ground = FromRgb(28, 34, 52);
    const stYuv square = FromRgb(250, 226, 120);

    const std::string colour = hoe_test::EncodeOggTheora(Clip(), kFrames, [&](int f, hoe_test::stPlanes& p) {
        p.Fill(0, 0, kWidth, kHeight, ground.y, ground.u, ground.v);
        const int x = (f % kColumns) * kCell;
        const int y = (f / kColumns) * kCell;
        p.Fill(x + 4, y + 4, kCell - 8, kCell - 8, square.y, square.u, square.v);
    });

    const std::string alpha = hoe_test::EncodeOggTheora(Clip(), kFrames, [&](int, hoe_test::stPlanes& p) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const double dx = (x + 0.5 - kWidth / 2.0) / (kWidth / 2.0 - 2.0);
                const double dy = (y + 0.5 - kHeight / 2.0) / (kHeight / 2.0 - 2.0);
                // 1 inside the oval, 0 outside, over a band of a few pixels.
                const double inside = std::clamp((1.0 - std::sqrt(dx * dx + dy * dy)) * 12.0, 0.0, 1.0);
                p.Y(x, y) = uint8_t(std::lround(16.0 + 219.0 * inside));
            }
        }
    });

    if (colour.empty() || alpha.empty() || !Write(folder + "square.ogv", colour) ||
        !Write(folder + "pond_alpha.ogv", alpha)) {
        std::fprintf(stderr, "make_demo_video: cannot write into %s\n", folder.c_str());
        return 1;
    }
    std::printf("wrote %s (%zu bytes), %s (%zu bytes)\n", (folder + "square.ogv").c_str(), colour.size(),
                (folder + "pond_alpha.ogv").c_str(), alpha.size());
    return 0;
}
