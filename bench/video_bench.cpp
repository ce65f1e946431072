// A 640 x 480 clip of 48 frames, with motion and noise in every block, encoded
// here with libtheoraenc. Per frame: the engine's player (Advance, the
// conversion into a video texture, its upload, the texture drawn once and
// glFinish) against a plain libtheora loop over the same packets (packet in,
// theora_decode_YUVout), in the same process. Both loop the clip.
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theora.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/gl_functions.h"
#include "media/theora_video.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"
#include "support/theora_writer.h"

using namespace PG50;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 48;

struct stBench {
    std::string file;
    std::string folder;
};

stBench* GetBench() {
    static stBench* bench = [] {
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        auto context = gl::TGLContext::CreateOffscreen(1024, 768);
        if (!context) return static_cast<stBench*>(nullptr);
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return static_cast<stBench*>(nullptr);
        TRenderer::CreateInstance(std::move(device));
        auto* b = new stBench;
        hoe_test::stTheoraClip clip;
        clip.frameWidth = kWidth;
        clip.frameHeight = kHeight;
        clip.quality = 48;
        clip.keyframeInterval = kFrames;
        uint32_t seed = 2024;
        b->file = hoe_test::EncodeOggTheora(clip, kFrames, [&](int f, hoe_test::stPlanes& p) {
            // A diagonal gradient moving 3 pixels a frame, with noise everywhere.
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    p.Y(x, y) = uint8_t(16 + ((x + y + 3 * f) % 180) + int(seed >> 28));
                }
            for (int y = 0; y < kHeight; y += 2)
                for (int x = 0; x < kWidth; x += 2) {
                    seed = seed * 1664525u + 1013904223u;
                    p.U(x, y) = uint8_t(96 + ((x - 2 * f) & 63) + int(seed >> 29));
                    p.V(x, y) = uint8_t(96 + ((y + 2 * f) & 63) + int(seed >> 29));
                }
        });
        b->folder = (std::filesystem::temp_directory_path() / "hoe-video-bench").string();
        std::filesystem::create_directories(b->folder + "/assets");
        std::ofstream(b->folder + "/assets/bench.ogv", std::ios::binary) << b->file;
        std::filesystem::current_path(b->folder);
        return b;
    }();
    return bench;
}

// Argument 1: the frame as a game draws it; 0: the same without the draw, to
// show the rasteriser's share apart.
void BM_VideoEngineFrame(benchmark::State& state) {
    stBench* b = GetBench();
    if (!b) {
        state.SkipWithError("no GL context");
        return;
    }
    cTheoraVideo video;
    if (!video.Open("bench.ogv", true, -1)) {
        state.SkipWithError("the clip does not open");
        return;
    }
    TTextureRef texture = TTexture::Create(uint32_t(video.width), uint32_t(video.height), true,
                                           TTexture::kTypeVideo);
    TRenderer* r = TRenderer::GetInstance();
    const auto& gl = *gl::Functions();
    TDrawParams params;
    const bool draw = state.range(0) != 0;
    for (auto _ : state) {
        if (video.Advance(video.frameDuration)) video.DecodeFrame(texture);
        if (draw) {
            r->BeginDraw();
            r->Begin2d();
            texture->Draw(params);
            r->End2d();
            r->EndDraw(false);
        }
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoEngineFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same clip's packets decoded by libtheora alone, looping from the first
// frame packet (a key frame) after the last.
void BM_VideoPlainDecode(benchmark::State& state) {
    stBench* b = GetBench();
    if (!b) {
        state.SkipWithError("no GL context");
        return;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(b->file.size()));
    b->file.copy(buffer, b->file.size());
    ogg_sync_wrote(&sync, long(b->file.size()));
    ogg_stream_state stream;
    bool streamReady = false;
    std::vector<std::string> packets;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!streamReady) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamReady = true;
        }
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
            packets.push_back(std::string(reinterpret_cast<const char*>(packet.packet), size_t(packet.bytes)));
    }
    if (streamReady) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);

    theora_info info;
    theora_comment comment;
    theora_info_init(&info);
    theora_comment_init(&comment);
    const auto asPacket = [&](size_t i) {
        ogg_packet p{};
        p.packet = reinterpret_cast<unsigned char*>(packets[i].data());
        p.bytes = long(packets[i].size());
        p.b_o_s = i == 0;
        p.granulepos = -1;
        p.packetno = ogg_int64_t(i);
        return p;
    };
    bool headers = packets.size() > 3;
    for (size_t i = 0; headers && i < 3; ++i) {
        ogg_packet p = asPacket(i);
        headers = theora_decode_header(&info, &comment, &p) >= 0;
    }
    theora_state decoder;
    if (!headers || theora_decode_init(&decoder, &info) != 0) {
        theora_comment_clear(&comment);
        theora_info_clear(&info);
        state.SkipWithError("the clip does not decode");
        return;
    }
    yuv_buffer picture;
    size_t next = 3;
    for (auto _ : state) {
        ogg_packet p = asPacket(next);
        theora_decode_packetin(&decoder, &p);
        theora_decode_YUVout(&decoder, &picture);
        benchmark::DoNotOptimize(picture.y);
        next = next + 1 < packets.size() ? next + 1 : 3;
    }
    state.SetItemsProcessed(state.iterations());
    theora_clear(&decoder);
    theora_comment_clear(&comment);
    theora_info_clear(&info);
}
BENCHMARK(BM_VideoPlainDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
