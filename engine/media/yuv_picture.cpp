#include "media/yuv_picture.h"

#include <algorithm>
#include <cstddef>

namespace {

struct stYuvTables {
    int32_t luma[256];
    int32_t blueU[256];
    int32_t greenU[256];
    int32_t greenV[256];
    int32_t redV[256];
    // Indexes -384 .. 639, clamped to 0 .. 255.
    uint8_t clampStore[1024];
};

stYuvTables g_tables;
// Null until the tables are built.
const uint8_t* g_clamp = nullptr;

// An arithmetic shift: a floor division by 256 for negative sums too.
constexpr int32_t Shift8(int32_t value) {
    return value >> 8;
}

// The chroma terms a 2 x 2 block shares.
struct stChroma {
    int32_t red;
    int32_t green;
    int32_t blue;
};

inline stChroma ChromaOf(uint8_t u, uint8_t v) {
    return {g_tables.redV[v], g_tables.greenU[u] + g_tables.greenV[v], g_tables.blueU[u]};
}

inline uint32_t Rgb(int32_t luma, const stChroma& c) {
    return uint32_t(g_clamp[luma + c.red]) << 16 | uint32_t(g_clamp[luma - c.green]) << 8 |
           uint32_t(g_clamp[luma + c.blue]);
}

inline uint32_t Blue(int32_t luma, const stChroma& c) {
    return g_clamp[luma + c.blue];
}

// Plane rows, with signed strides.
inline const uint8_t* Row(const uint8_t* plane, int32_t stride, int32_t row) {
    return plane + ptrdiff_t(row) * ptrdiff_t(stride);
}

// Whether the planes can be read where the picture's region lies: the luma
// plane from the offset over the region, the chroma planes at half that.
bool PlanesCover(const stYuvPicture& p, int32_t width, int32_t height) {
    if (!p.y || !p.u || !p.v || p.offsetX < 0 || p.offsetY < 0) return false;
    if (int64_t(p.offsetX) + width > p.frameWidth || int64_t(p.offsetY) + height > p.frameHeight) return false;
    return (int64_t(p.offsetX) + width + 1) / 2 <= p.uvWidth && (int64_t(p.offsetY) + height + 1) / 2 <= p.uvHeight;
}

// One texel written from the luma of its sample and its block's chroma terms;
// for kAlphaFromVideo also from the alpha picture's luma and blue term.
template <EYuvWrite kWrite>
inline void Put(uint32_t& texel, int32_t luma, const stChroma& c, int32_t alphaLuma, int32_t alphaBlue) {
    if constexpr (kWrite == EYuvWrite::kOpaque) {
        texel = 0xFF000000u | Rgb(luma, c);
    } else if constexpr (kWrite == EYuvWrite::kKeepAlpha) {
        texel = (texel & 0xFF000000u) | Rgb(luma, c);
    } else if constexpr (kWrite == EYuvWrite::kAlphaFromVideo) {
        texel = uint32_t(g_clamp[alphaLuma + alphaBlue]) << 24 | Rgb(luma, c);
    } else {
        texel = (texel & 0x00FFFFFFu) | uint32_t(g_clamp[luma + c.blue]) << 24;
    }
}

// One row pair (or a last single row) of the region: 2 x 2 blocks sharing a
// chroma sample, then a last odd column on its own.
template <EYuvWrite kWrite, bool kPair>
void ConvertRows(const stYuvPicture& p, const stYuvPicture* alpha, int32_t r, int32_t width, uint32_t* t0,
                 uint32_t* t1) {
    const int32_t* luma = g_tables.luma;
    const int32_t row = p.offsetY + r;
    const uint8_t* y0 = Row(p.y, p.yStride, row) + p.offsetX;
    const uint8_t* y1 = kPair ? Row(p.y, p.yStride, row + 1) + p.offsetX : y0;
    const uint8_t* u = Row(p.u, p.uvStride, row / 2);
    const uint8_t* v = Row(p.v, p.uvStride, row / 2);
    const uint8_t* ay0 = nullptr;
    const uint8_t* ay1 = nullptr;
    const uint8_t* au = nullptr;
    if constexpr (kWrite == EYuvWrite::kAlphaFromVideo) {
        const int32_t arow = alpha->offsetY + r;
        ay0 = Row(alpha->y, alpha->yStride, arow) + alpha->offsetX;
        ay1 = Row(alpha->y, alpha->yStride, arow + 1) + alpha->offsetX;
        au = Row(alpha->u, alpha->uvStride, arow / 2);
    }
    auto block = [&](int32_t c, bool pairColumn) {
        const int32_t ci = (p.offsetX + c) / 2;
        const stChroma chroma = ChromaOf(u[ci], v[ci]);
        if constexpr (kWrite == EYuvWrite::kAlphaFromVideo) {
            // Alpha pictures pair only whole blocks (odd regions are refused).
            const int32_t blue = g_tables.blueU[au[(alpha->offsetX + c) / 2]];
            Put<kWrite>(t0[c], luma[y0[c]], chroma, luma[ay0[c]], blue);
            Put<kWrite>(t0[c + 1], luma[y0[c + 1]], chroma, luma[ay0[c + 1]], blue);
            Put<kWrite>(t1[c], luma[y1[c]], chroma, luma[ay1[c]], blue);
            Put<kWrite>(t1[c + 1], luma[y1[c + 1]], chroma, luma[ay1[c + 1]], blue);
        } else {
            Put<kWrite>(t0[c], luma[y0[c]], chroma, 0, 0);
            if (pairColumn) Put<kWrite>(t0[c + 1], luma[y0[c + 1]], chroma, 0, 0);
            if constexpr (kPair) {
                Put<kWrite>(t1[c], luma[y1[c]], chroma, 0, 0);
                if (pairColumn) Put<kWrite>(t1[c + 1], luma[y1[c + 1]], chroma, 0, 0);
            }
        }
    };
    const int32_t evenWidth = width & ~1;
    for (int32_t c = 0; c < evenWidth; c += 2) block(c, true);
    if (evenWidth < width) block(evenWidth, false);
}

template <EYuvWrite kWrite>
void Convert(const stYuvPicture& p, const stYuvPicture* alpha, int32_t width, int32_t height, uint32_t* texels,
             uint32_t pitch) {
    for (int32_t r = 0; r < height; r += 2) {
        uint32_t* t0 = texels + size_t(r) * pitch;
        if (r + 1 < height) {
            ConvertRows<kWrite, true>(p, alpha, r, width, t0, t0 + pitch);
        } else {
            ConvertRows<kWrite, false>(p, alpha, r, width, t0, t0);
        }
    }
}

}  // namespace

void BuildYuvTables() {
    if (g_clamp) return;
    for (int32_t i = 0; i < 256; ++i) {
        g_tables.luma[i] = Shift8(298 * i - 4768);
        g_tables.blueU[i] = Shift8(516 * i - 65920);
        g_tables.greenU[i] = Shift8(100 * i - 12672);
        g_tables.greenV[i] = Shift8(208 * i - 26496);
        g_tables.redV[i] = Shift8(409 * i - 52224);
    }
    for (int32_t i = 0; i < 1024; ++i) g_tables.clampStore[i] = uint8_t(std::clamp(i - 384, 0, 255));
    g_clamp = g_tables.clampStore + 384;
}

uint32_t YuvToRgb(uint8_t y, uint8_t u, uint8_t v) {
    BuildYuvTables();
    return Rgb(g_tables.luma[y], ChromaOf(u, v));
}

bool ConvertYuvPicture(const stYuvPicture& picture, const stYuvPicture* alpha, EYuvWrite write, uint32_t* texels,
                       uint32_t pitch, int32_t textureWidth, int32_t textureHeight) {
    if (!texels || textureWidth <= 0 || textureHeight <= 0 || int64_t(pitch) < textureWidth) return false;
    BuildYuvTables();
    const stYuvPicture& p = picture;
    int32_t width = 0;
    int32_t height = 0;
    if (write == EYuvWrite::kAlphaOnly) {
        width = std::min(textureWidth, p.frameWidth - p.offsetX);
        height = std::min(textureHeight, p.frameHeight - p.offsetY);
    } else {
        width = std::min({p.pictureWidth, p.frameWidth - p.offsetX, textureWidth});
        height = std::min({p.pictureHeight, p.frameHeight - p.offsetY, textureHeight});
    }
    if (width <= 0 || height <= 0) return false;
    const bool evenOnly = write == EYuvWrite::kAlphaFromVideo || write == EYuvWrite::kAlphaOnly;
    if (evenOnly && (width % 2 != 0 || height % 2 != 0)) return false;
    if (!PlanesCover(p, width, height)) return false;
    if (write == EYuvWrite::kAlphaFromVideo) {
        if (!alpha || alpha->frameWidth != p.frameWidth || alpha->frameHeight != p.frameHeight) return false;
        if (!PlanesCover(*alpha, width, height)) return false;
    }
    switch (write) {
        case EYuvWrite::kOpaque:
            Convert<EYuvWrite::kOpaque>(p, nullptr, width, height, texels, pitch);
            break;
        case EYuvWrite::kKeepAlpha:
            Convert<EYuvWrite::kKeepAlpha>(p, nullptr, width, height, texels, pitch);
            break;
        case EYuvWrite::kAlphaFromVideo:
            Convert<EYuvWrite::kAlphaFromVideo>(p, alpha, width, height, texels, pitch);
            break;
        case EYuvWrite::kAlphaOnly:
            Convert<EYuvWrite::kAlphaOnly>(p, nullptr, width, height, texels, pitch);
            break;
    }
    return true;
}
