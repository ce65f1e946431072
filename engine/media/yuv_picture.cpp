#include "media/yuv_picture.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Every write takes sixteen pixels (eight blocks) at a time. The tables'
// terms are computed in 16-bit lanes exactly as the tables hold them (each
// formula split so no lane overflows), and the saturating pack clamps to
// 0 .. 255 as the clamp table does: the same texels as the lookups.
constexpr int32_t kVectorColumns = 16;

// luma[i] = floor((298 i - 4768) / 256) = i + floor((42 i - 4768) / 256)
inline __m128i LumaOf(__m128i y) {
    return _mm_add_epi16(y, _mm_srai_epi16(_mm_sub_epi16(_mm_mullo_epi16(y, _mm_set1_epi16(42)),
                                                         _mm_set1_epi16(4768)), 8));
}

// redV[i] = floor(409 i / 256) - 204 = i + floor(153 i / 256) - 204
inline __m128i RedOf(__m128i v) {
    return _mm_sub_epi16(_mm_add_epi16(v, _mm_srli_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(153)), 8)),
                         _mm_set1_epi16(204));
}

// greenU[i] = floor((25 i - 3168) / 64), greenV[i] = floor((13 i - 1656) / 16)
inline __m128i GreenOf(__m128i u, __m128i v) {
    return _mm_add_epi16(
        _mm_srai_epi16(_mm_sub_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(25)), _mm_set1_epi16(3168)), 6),
        _mm_srai_epi16(_mm_sub_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(13)), _mm_set1_epi16(1656)), 4));
}

// blueU[i] = 2 i - 257 + floor((4 i - 128) / 256)
inline __m128i BlueOf(__m128i u) {
    return _mm_add_epi16(_mm_sub_epi16(_mm_add_epi16(u, u), _mm_set1_epi16(257)),
                         _mm_srai_epi16(_mm_sub_epi16(_mm_slli_epi16(u, 2), _mm_set1_epi16(128)), 8));
}

// One term of eight blocks, given for both columns of each block: the
// sixteen pixels' terms in two halves.
struct stPixelTerms {
    __m128i low;
    __m128i high;
};

inline stPixelTerms PerPixel(__m128i blockTerms) {
    return {_mm_unpacklo_epi16(blockTerms, blockTerms), _mm_unpackhi_epi16(blockTerms, blockTerms)};
}

// Eight chroma samples widened to 16-bit lanes.
inline __m128i Samples(const uint8_t* at) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), _mm_setzero_si128());
}

// Sixteen pixels' luma terms.
inline stPixelTerms LumaOfRow(const uint8_t* y) {
    const __m128i ys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    return {LumaOf(_mm_unpacklo_epi8(ys, _mm_setzero_si128())), LumaOf(_mm_unpackhi_epi8(ys, _mm_setzero_si128()))};
}

// Sixteen bytes: luma plus (or minus) a term, clamped.
inline __m128i Add(const stPixelTerms& luma, const stPixelTerms& term) {
    return _mm_packus_epi16(_mm_add_epi16(luma.low, term.low), _mm_add_epi16(luma.high, term.high));
}
inline __m128i Subtract(const stPixelTerms& luma, const stPixelTerms& term) {
    return _mm_packus_epi16(_mm_sub_epi16(luma.low, term.low), _mm_sub_epi16(luma.high, term.high));
}

// Sixteen texels from their channels' bytes; the bits under `kept` of the
// texels already there stay.
inline void StoreTexels(__m128i b, __m128i g, __m128i r, __m128i a, uint32_t kept, uint32_t* out) {
    const __m128i bgLow = _mm_unpacklo_epi8(b, g);
    const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i raLow = _mm_unpacklo_epi8(r, a);
    const __m128i raHigh = _mm_unpackhi_epi8(r, a);
    __m128i texels[4] = {_mm_unpacklo_epi16(bgLow, raLow), _mm_unpackhi_epi16(bgLow, raLow),
                         _mm_unpacklo_epi16(bgHigh, raHigh), _mm_unpackhi_epi16(bgHigh, raHigh)};
    for (int i = 0; i < 4; ++i) {
        __m128i* at = reinterpret_cast<__m128i*>(out + 4 * i);
        if (kept) texels[i] = _mm_or_si128(texels[i], _mm_and_si128(_mm_loadu_si128(at), _mm_set1_epi32(int32_t(kept))));
        _mm_storeu_si128(at, texels[i]);
    }
}

// The planes' rows of one row pair (y1 null: one row), each at the region's
// first column or block.
struct stRowPair {
    const uint8_t* y0;
    const uint8_t* y1;
    const uint8_t* u;
    const uint8_t* v;
    // kAlphaFromVideo: the alpha picture's.
    const uint8_t* alphaY0;
    const uint8_t* alphaY1;
    const uint8_t* alphaU;
};

// Columns 0 .. count (a multiple of kVectorColumns) of a row pair.
template <EYuvWrite kWrite>
void ConvertColumnsSse2(const stRowPair& rows, uint32_t* t0, uint32_t* t1, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    for (int32_t c = 0; c < count; c += kVectorColumns) {
        const __m128i us = Samples(rows.u + c / 2);
        const stPixelTerms blue = PerPixel(BlueOf(us));
        stPixelTerms red{}, green{}, alphaBlue{};
        if constexpr (kWrite != EYuvWrite::kAlphaOnly) {
            const __m128i vs = Samples(rows.v + c / 2);
            red = PerPixel(RedOf(vs));
            green = PerPixel(GreenOf(us, vs));
        }
        if constexpr (kWrite == EYuvWrite::kAlphaFromVideo) alphaBlue = PerPixel(BlueOf(Samples(rows.alphaU + c / 2)));
        for (int32_t row = 0; row < 2; ++row) {
            const uint8_t* y = row == 0 ? rows.y0 : rows.y1;
            if (!y) break;
            uint32_t* out = (row == 0 ? t0 : t1) + c;
            const stPixelTerms luma = LumaOfRow(y + c);
            if constexpr (kWrite == EYuvWrite::kAlphaOnly) {
                StoreTexels(zero, zero, zero, Add(luma, blue), 0x00FFFFFFu, out);
                continue;
            }
            __m128i a = zero;
            uint32_t kept = 0;
            if constexpr (kWrite == EYuvWrite::kOpaque) a = _mm_set1_epi8(char(0xFF));
            if constexpr (kWrite == EYuvWrite::kKeepAlpha) kept = 0xFF000000u;
            if constexpr (kWrite == EYuvWrite::kAlphaFromVideo)
                a = Add(LumaOfRow((row == 0 ? rows.alphaY0 : rows.alphaY1) + c), alphaBlue);
            StoreTexels(Add(luma, blue), Subtract(luma, green), Add(luma, red), a, kept, out);
        }
    }
}
#endif

// One row pair (or a last single row) of a region at even offsets: 2 x 2
// blocks sharing a chroma sample, then a last odd column on its own.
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
    int32_t c = 0;
#if defined(__SSE2__)
    c = width / kVectorColumns * kVectorColumns;
    stRowPair rows{y0, kPair ? y1 : nullptr, u + p.offsetX / 2, v + p.offsetX / 2, ay0, ay1, nullptr};
    if constexpr (kWrite == EYuvWrite::kAlphaFromVideo) rows.alphaU = au + alpha->offsetX / 2;
    ConvertColumnsSse2<kWrite>(rows, t0, kPair ? t1 : nullptr, c);
#endif
    const int32_t evenWidth = width & ~1;
    for (; c < evenWidth; c += 2) block(c, true);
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

// Any offset: every pixel takes the chroma sample of the 2 x 2 block of the
// frame it lies in, so an odd offset pairs no rows or columns across blocks.
template <EYuvWrite kWrite>
void ConvertAtAnyOffset(const stYuvPicture& p, const stYuvPicture* alpha, int32_t width, int32_t height,
                        uint32_t* texels, uint32_t pitch) {
    const int32_t* luma = g_tables.luma;
    for (int32_t r = 0; r < height; ++r) {
        const int32_t row = p.offsetY + r;
        const uint8_t* y = Row(p.y, p.yStride, row) + p.offsetX;
        const uint8_t* u = Row(p.u, p.uvStride, row / 2);
        const uint8_t* v = Row(p.v, p.uvStride, row / 2);
        const uint8_t* ay = nullptr;
        const uint8_t* au = nullptr;
        if constexpr (kWrite == EYuvWrite::kAlphaFromVideo) {
            const int32_t arow = alpha->offsetY + r;
            ay = Row(alpha->y, alpha->yStride, arow) + alpha->offsetX;
            au = Row(alpha->u, alpha->uvStride, arow / 2);
        }
        uint32_t* t = texels + size_t(r) * pitch;
        for (int32_t c = 0; c < width; ++c) {
            const int32_t ci = (p.offsetX + c) / 2;
            int32_t alphaLuma = 0;
            int32_t alphaBlue = 0;
            if constexpr (kWrite == EYuvWrite::kAlphaFromVideo) {
                alphaLuma = luma[ay[c]];
                alphaBlue = g_tables.blueU[au[(alpha->offsetX + c) / 2]];
            }
            Put<kWrite>(t[c], luma[y[c]], ChromaOf(u[ci], v[ci]), alphaLuma, alphaBlue);
        }
    }
}

template <EYuvWrite kWrite>
void ConvertRegion(const stYuvPicture& p, const stYuvPicture* alpha, int32_t width, int32_t height,
                   uint32_t* texels, uint32_t pitch) {
    // Even offsets put the region's 2 x 2 blocks on the frame's: the block
    // loop shares each chroma sample among its four pixels.
    bool even = p.offsetX % 2 == 0 && p.offsetY % 2 == 0;
    if constexpr (kWrite == EYuvWrite::kAlphaFromVideo) even = even && alpha->offsetX % 2 == 0 && alpha->offsetY % 2 == 0;
    if (even) {
        Convert<kWrite>(p, alpha, width, height, texels, pitch);
    } else {
        ConvertAtAnyOffset<kWrite>(p, alpha, width, height, texels, pitch);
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
            ConvertRegion<EYuvWrite::kOpaque>(p, nullptr, width, height, texels, pitch);
            break;
        case EYuvWrite::kKeepAlpha:
            ConvertRegion<EYuvWrite::kKeepAlpha>(p, nullptr, width, height, texels, pitch);
            break;
        case EYuvWrite::kAlphaFromVideo:
            ConvertRegion<EYuvWrite::kAlphaFromVideo>(p, alpha, width, height, texels, pitch);
            break;
        case EYuvWrite::kAlphaOnly:
            ConvertRegion<EYuvWrite::kAlphaOnly>(p, nullptr, width, height, texels, pitch);
            break;
    }
    return true;
}
