// Writes the demo's extras under <assets>/extras/: the wallpapers (JPEG, a
// 4:3 picture and a "_wide" 16:9 twin of each), the calendar's pictures and
// two short MP3 tracks of silence, plus the concept art, the credits' and the
// video collector's pictures under <assets>/graphics/extras/.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Painter = uint32_t (*)(int x, int y, int w, int h, int variant);

bool Save(const std::string& path, int w, int h, int variant, Painter paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = paint(x, y, w, h, variant);
    }
    const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    const int rc = jpeg ? IMG_SaveJPG(s, path.c_str(), 88) : IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) std::fprintf(stderr, "%s: %s\n", path.c_str(), IMG_GetError());
    return rc == 0;
}

uint32_t Argb(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// A dusk sky over hills; variant 2 is a night sky with a moon. The sun and
// the moon stand left of the middle: the calendar's sheet takes the right,
// and its white month and year would not read over them.
uint32_t Wallpaper(int x, int y, int w, int h, int variant) {
    const float fy = float(y) / float(h), fx = float(x) / float(w);
    const float hill = 0.72f + 0.08f * std::sin(fx * 6.0f + float(variant));
    if (fy > hill) return variant == 1 ? Argb(255, 40, 90, 40) : Argb(255, 20, 40, 30);
    const float dx = fx - 0.22f, dy = (fy - 0.25f) * float(h) / float(w);
    if (dx * dx + dy * dy < 0.004f) return variant == 1 ? Argb(255, 255, 200, 90) : Argb(255, 235, 235, 210);
    const int top = variant == 1 ? 90 : 10, bottom = variant == 1 ? 230 : 60;
    const int v = int(float(top) + (float(bottom) - float(top)) * fy);
    return variant == 1 ? Argb(255, v, v / 2 + 40, 120) : Argb(255, v / 3, v / 2, v + 40);
}

uint32_t Solid(int, int, int, int, int variant) {
    return uint32_t(variant);
}

// The video collector's board: opaque, so the extras under it do not show
// through, with a thin gilt edge like the extras' own.
uint32_t Board(int x, int y, int w, int h, int) {
    if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) return Argb(255, 214, 172, 60);
    return Argb(255, 45, 30, 20);
}

// Concept art: a framed sketch in sepia, one shape per picture.
uint32_t Concept(int x, int y, int w, int h, int variant) {
    if (x < 6 || y < 6 || x >= w - 6 || y >= h - 6) return Argb(255, 90, 60, 30);
    const float cx = float(x - w / 2), cy = float(y - h / 2);
    bool ink = false;
    if (variant == 1) ink = std::fabs(std::sqrt(cx * cx + cy * cy) - 50.0f) < 3.0f;
    if (variant == 2) ink = std::fabs(cx) < 60 && std::fabs(cy) < 40 && (std::fabs(std::fabs(cx) - 60) < 3 || std::fabs(std::fabs(cy) - 40) < 3);
    if (variant == 3) ink = std::fabs(cy + std::fabs(cx) * 0.8f - 20.0f) < 3.0f && std::fabs(cx) < 60;
    return ink ? Argb(255, 70, 45, 20) : Argb(255, 230, 210, 170);
}

// A still of a clip the video collector plays (tools/make_demo_video.cpp): the
// bright square on its dark ground, on the grid of 4 x 3 cells, in the second
// cell of the middle row. Variant 1 is the hall's painting in its gilt frame on
// the hall's wall; variant 2 the garden's pond, the clip seen through its oval
// on the grass.
uint32_t ClipStill(int x, int y, int w, int h, int variant) {
    const int left = (w - 120) / 2, right = left + 120;
    const bool painting = variant == 1;
    bool inside = false;
    if (painting) {
        if (x < left || x >= right) return Argb(255, 118, 83, 55);
        if (x < left + 6 || x >= right - 6 || y < 6 || y >= h - 6) return Argb(255, 214, 172, 60);
        inside = true;
    } else {
        const float dx = (float(x) + 0.5f - float(w) / 2.0f) / 58.0f;
        const float dy = (float(y) + 0.5f - float(h) / 2.0f) / 43.0f;
        inside = dx * dx + dy * dy < 1.0f;
        if (!inside) return Argb(255, 50, 112, 48);
    }
    // The clip's 128 x 96 picture fitted into the 120 x 90 middle.
    const int cx = (x - left) * 128 / 120, cy = y * 96 / h;
    const int cellX = cx % 32, cellY = cy % 32;
    const bool square = cx / 32 == 1 && cy / 32 == 1 && cellX >= 4 && cellX < 28 && cellY >= 4 && cellY < 28;
    return square ? Argb(255, 250, 226, 120) : Argb(255, 28, 34, 52);
}

bool WriteMp3(const std::string& path, int frames) {
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, no padding: 417-byte frames of
    // silence after a bare ID3v2 header. Players read it; the engine never does.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const unsigned char id3[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    std::fwrite(id3, 1, sizeof id3, f);
    std::vector<unsigned char> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0x04;
    for (int i = 0; i < frames; ++i) std::fwrite(frame.data(), 1, frame.size(), f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const std::string a = argv[1];
    bool ok = true;
    for (int n = 1; n <= 2; ++n) {
        ok &= Save(a + "/extras/wp/" + std::to_string(n) + ".jpg", 640, 480, n, Wallpaper);
        ok &= Save(a + "/extras/wp/" + std::to_string(n) + "_wide.jpg", 960, 540, n, Wallpaper);
        ok &= Save(a + "/graphics/extras/wp_" + std::to_string(n) + ".png", 240, 135, n, Wallpaper);
    }
    for (int n = 1; n <= 3; ++n)
        ok &= Save(a + "/graphics/extras/concept_" + std::to_string(n) + ".png", 240, 180, n, Concept);
    // The calendar's grid backdrop: 7 x 6 cells of 120 x 90 at 1920 x 1080.
    ok &= Save(a + "/extras/calendar/grid_back.png", 840, 540, int(Argb(255, 40, 90, 160)), Solid);
    ok &= Save(a + "/extras/calendar/cell.png", 120, 90, int(Argb(255, 40, 90, 160)), Solid);
    // The credits' badge itself is drawn by tools/make-demo-graphics.
    ok &= Save(a + "/graphics/extras/plate.png", 320, 40, int(Argb(160, 30, 20, 10)), Solid);
    // The credits' and the video collector's backs, and the thumbnails of its
    // two clips.
    ok &= Save(a + "/graphics/extras/credits_back.png", 600, 700, int(Argb(255, 25, 20, 35)), Solid);
    ok &= Save(a + "/graphics/extras/videos_back.png", 520, 210, 0, Board);
    ok &= Save(a + "/graphics/extras/thumb_pond.png", 160, 90, 2, ClipStill);
    ok &= Save(a + "/graphics/extras/thumb_painting.png", 160, 90, 1, ClipStill);
    ok &= WriteMp3(a + "/extras/music/track_1.mp3", 40);
    ok &= WriteMp3(a + "/extras/music/track_2.mp3", 60);
    return ok ? 0 : 1;
}
