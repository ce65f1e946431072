// Makes Ogg/Theora files in memory with libtheoraenc, for video fixtures, the
// video benchmark and the demo's clips. Pictures are given as planes: luma at
// the frame size, chroma at half of it both ways (4:2:0), or as the clip's
// chroma layout says.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hoe_test {

struct stTheoraClip {
    // The coded frame: multiples of 16.
    int frameWidth = 32;
    int frameHeight = 32;
    // The picture inside it, from the top-left; 0 means the whole frame.
    int pictureWidth = 0;
    int pictureHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    uint32_t fpsNumerator = 25;
    uint32_t fpsDenominator = 1;
    // 0 .. 63; 63 keeps flat areas within a step or two of their values.
    int quality = 63;
    int serial = 1;
    // At most this many frames between key frames.
    uint32_t keyframeInterval = 64;
    // TH_PF_420, TH_PF_422 or TH_PF_444.
    th_pixel_fmt pixelFormat = TH_PF_420;
};

struct stPlanes {
    std::vector<uint8_t> y, u, v;
    int width = 0;
    int height = 0;
    // Chroma samples cover 1 << shift luma pixels each way.
    int xShift = 1;
    int yShift = 1;
    uint8_t& Y(int x, int yy) { return y[size_t(yy) * size_t(width) + size_t(x)]; }
    uint8_t& U(int x, int yy) { return u[ChromaIndex(x, yy)]; }
    uint8_t& V(int x, int yy) { return v[ChromaIndex(x, yy)]; }
    size_t ChromaIndex(int x, int yy) const {
        return size_t(yy >> yShift) * size_t(width >> xShift) + size_t(x >> xShift);
    }
    // Fills a rectangle of the frame (x, y, w, h in luma pixels) with one
    // sample; chroma covers the blocks the rectangle touches.
    void Fill(int x0, int y0, int w, int h, uint8_t yv, uint8_t uv, uint8_t vv) {
        for (int yy = y0; yy < y0 + h; ++yy)
            for (int x = x0; x < x0 + w; ++x) {
                Y(x, yy) = yv;
                U(x, yy) = uv;
                V(x, yy) = vv;
            }
    }
};

// Called for each frame with planes of the frame size, set to studio black.
using FrameFiller = std::function<void(int frame, stPlanes& planes)>;

// The clip's pages, in order, each page header and body together.
inline std::vector<std::string> EncodeTheoraPages(const stTheoraClip& clip, int frames, const FrameFiller& fill) {
    std::vector<std::string> pages;
    th_info info;
    th_info_init(&info);
    info.frame_width = uint32_t(clip.frameWidth);
    info.frame_height = uint32_t(clip.frameHeight);
    info.pic_width = uint32_t(clip.pictureWidth > 0 ? clip.pictureWidth : clip.frameWidth);
    info.pic_height = uint32_t(clip.pictureHeight > 0 ? clip.pictureHeight : clip.frameHeight);
    info.pic_x = uint32_t(clip.offsetX);
    info.pic_y = uint32_t(clip.offsetY);
    info.fps_numerator = clip.fpsNumerator;
    info.fps_denominator = clip.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = clip.pixelFormat;
    info.target_bitrate = 0;
    info.quality = clip.quality;
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder) return pages;
    ogg_uint32_t interval = clip.keyframeInterval;
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));

    ogg_stream_state stream;
    ogg_stream_init(&stream, clip.serial);
    ogg_page page;
    auto take = [&](int (*out)(ogg_stream_state*, ogg_page*)) {
        while (out(&stream, &page) != 0)
            pages.push_back(std::string(reinterpret_cast<const char*>(page.header), size_t(page.header_len)) +
                            std::string(reinterpret_cast<const char*>(page.body), size_t(page.body_len)));
    };
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    // The first header alone on the first page, the others on their own.
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first) take(ogg_stream_flush);
        first = false;
    }
    take(ogg_stream_flush);
    th_comment_clear(&comment);

    stPlanes planes;
    planes.width = clip.frameWidth;
    planes.height = clip.frameHeight;
    planes.xShift = clip.pixelFormat == TH_PF_444 ? 0 : 1;
    planes.yShift = clip.pixelFormat == TH_PF_420 ? 1 : 0;
    const int chromaWidth = clip.frameWidth >> planes.xShift;
    const int chromaHeight = clip.frameHeight >> planes.yShift;
    for (int f = 0; f < frames; ++f) {
        const size_t chromaSize = size_t(chromaWidth) * size_t(chromaHeight);
        planes.y.assign(size_t(clip.frameWidth) * size_t(clip.frameHeight), 16);
        planes.u.assign(chromaSize, 128);
        planes.v.assign(chromaSize, 128);
        fill(f, planes);
        th_ycbcr_buffer buffer;
        buffer[0] = {clip.frameWidth, clip.frameHeight, clip.frameWidth, planes.y.data()};
        buffer[1] = {chromaWidth, chromaHeight, chromaWidth, planes.u.data()};
        buffer[2] = {chromaWidth, chromaHeight, chromaWidth, planes.v.data()};
        if (th_encode_ycbcr_in(encoder, buffer) != 0) break;
        while (th_encode_packetout(encoder, f + 1 == frames ? 1 : 0, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            take(ogg_stream_pageout);
        }
    }
    take(ogg_stream_flush);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return pages;
}

inline std::string EncodeOggTheora(const stTheoraClip& clip, int frames, const FrameFiller& fill) {
    std::string file;
    for (const std::string& page : EncodeTheoraPages(clip, frames, fill)) file += page;
    return file;
}

// The pages of an Ogg file, in order.
inline std::vector<std::string> SplitOggPages(const std::string& file) {
    std::vector<std::string> pages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(file.size()));
    file.copy(buffer, file.size());
    ogg_sync_wrote(&sync, long(file.size()));
    ogg_page page;
    int got = 0;
    while ((got = ogg_sync_pageout(&sync, &page)) != 0) {
        if (got < 0) continue;
        pages.push_back(std::string(reinterpret_cast<const char*>(page.header), size_t(page.header_len)) +
                        std::string(reinterpret_cast<const char*>(page.body), size_t(page.body_len)));
    }
    ogg_sync_clear(&sync);
    return pages;
}

}  // namespace hoe_test
