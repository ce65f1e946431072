// A video frame in the engine against the loops a program would write
// without it, on the same clips:
//   the engine: the player's Advance, the conversion into a video texture,
//     its upload, the texture drawn once, glFinish;
//   SDL2 (its default renderer on the same GL driver): libtheora's decode,
//     SDL_UpdateYUVTexture into a streaming IYUV texture, SDL_RenderCopy,
//     then SDL_RenderFlush and glFinish;
//   libtheora's decode loop alone (packet in, theora_decode_YUVout).
// Neither draws on a window anyone sees, so neither presents. Clips (the
// argument): 0 a 640 x 480 clip of 48 frames with motion and noise in every
// block, encoded here with libtheoraenc; 1 and 2 the demo's 128 x 96 clips
// (square.ogv, pond_alpha.ogv). Every loop plays its clip over and over.
//
// BM_VideoPeerRatio gives the figure: blocks of frames of the engine and of
// SDL2, alternated (the order swapped every round), each block timed on the
// wall clock and on the process's CPU clock (the driver's threads included);
// "ratio" is the median of the rounds' engine / SDL2 wall times, with
// "ratio_min" and "ratio_max" beside it, and "cpu_ratio" the median of the
// CPU time ratios.
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theora.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/gl_functions.h"
#include "media/theora_video.h"
#include "media/yuv_picture.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"
#include "support/theora_writer.h"

using namespace PG50;

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 48;

struct stClip {
    std::string name;  // under assets/
    std::string bytes;
};

struct stBench {
    gl::TGLDevice* device = nullptr;
    std::vector<stClip> clips;
};

std::string Generated640() {
    hoe_test::stTheoraClip clip;
    clip.frameWidth = kWidth;
    clip.frameHeight = kHeight;
    clip.quality = 48;
    clip.keyframeInterval = kFrames;
    uint32_t seed = 2024;
    return hoe_test::EncodeOggTheora(clip, kFrames, [&](int f, hoe_test::stPlanes& p) {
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
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

stBench* GetBench() {
    static stBench* bench = [] {
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        auto context = gl::TGLContext::CreateOffscreen(kScreenW, kScreenH);
        if (!context) return static_cast<stBench*>(nullptr);
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return static_cast<stBench*>(nullptr);
        auto* b = new stBench;
        b->device = device.get();
        TRenderer::CreateInstance(std::move(device));
        const std::string video = std::string(HOE_SOURCE_DIR) + "/demo/assets/video/";
        b->clips = {{"bench.ogv", Generated640()},
                    {"square.ogv", ReadFile(video + "square.ogv")},
                    {"pond_alpha.ogv", ReadFile(video + "pond_alpha.ogv")}};
        const std::string folder = (std::filesystem::temp_directory_path() / "hoe-video-bench").string();
        std::filesystem::create_directories(folder + "/assets");
        for (const stClip& c : b->clips) std::ofstream(folder + "/assets/" + c.name, std::ios::binary) << c.bytes;
        std::filesystem::current_path(folder);
        return b;
    }();
    return bench;
}

// The engine's frame: the player, its texture and one draw of it.
class cEngineLoop {
public:
    bool Open(const stClip& clip) {
        if (!m_video.Open(clip.name, true, -1)) return false;
        m_texture = TTexture::Create(uint32_t(m_video.width), uint32_t(m_video.height), true, TTexture::kTypeVideo);
        return bool(m_texture);
    }
    void Frame(bool draw) {
        if (m_video.Advance(m_video.frameDuration)) m_video.DecodeFrame(m_texture);
        if (draw) {
            TRenderer* r = TRenderer::GetInstance();
            r->BeginDraw();
            r->Begin2d();
            m_texture->Draw(m_params);
            r->End2d();
            r->EndDraw(false);
        }
        gl::Functions()->Finish();
    }

private:
    cTheoraVideo m_video;
    TTextureRef m_texture;
    TDrawParams m_params;
};

// libtheora alone over a clip's packets, looping from the first frame packet
// (a key frame) after the last.
class cDecodeLoop {
public:
    ~cDecodeLoop() {
        if (m_decoderReady) theora_clear(&m_decoder);
        theora_comment_clear(&m_comment);
        theora_info_clear(&m_info);
    }
    bool Open(const std::string& file) {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* buffer = ogg_sync_buffer(&sync, long(file.size()));
        file.copy(buffer, file.size());
        ogg_sync_wrote(&sync, long(file.size()));
        ogg_stream_state stream;
        bool streamReady = false;
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            if (!streamReady) {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                streamReady = true;
            }
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            while (ogg_stream_packetout(&stream, &packet) == 1)
                m_packets.push_back(std::string(reinterpret_cast<const char*>(packet.packet), size_t(packet.bytes)));
        }
        if (streamReady) ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
        bool headers = m_packets.size() > 3;
        for (size_t i = 0; headers && i < 3; ++i) {
            ogg_packet p = Packet(i);
            headers = theora_decode_header(&m_info, &m_comment, &p) >= 0;
        }
        m_decoderReady = headers && theora_decode_init(&m_decoder, &m_info) == 0;
        return m_decoderReady;
    }
    const yuv_buffer& Next() {
        ogg_packet p = Packet(m_next);
        theora_decode_packetin(&m_decoder, &p);
        theora_decode_YUVout(&m_decoder, &m_picture);
        m_next = m_next + 1 < m_packets.size() ? m_next + 1 : 3;
        return m_picture;
    }
    const theora_info& Info() const { return m_info; }

private:
    ogg_packet Packet(size_t i) {
        ogg_packet p{};
        p.packet = reinterpret_cast<unsigned char*>(m_packets[i].data());
        p.bytes = long(m_packets[i].size());
        p.b_o_s = i == 0;
        p.granulepos = -1;
        p.packetno = ogg_int64_t(i);
        return p;
    }

    std::vector<std::string> m_packets;
    theora_info m_info{};
    theora_comment m_comment{};
    theora_state m_decoder{};
    yuv_buffer m_picture{};
    bool m_decoderReady = false;
    size_t m_next = 3;
};

// SDL2's renderer in a hidden window of the screen's size, with GL contexts
// of its own.
struct stSdlPeer {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    void (*finish)() = nullptr;
    std::string name;
};

stSdlPeer* GetSdlPeer() {
    static stSdlPeer* peer = [] {
        if (!GetBench()) return static_cast<stSdlPeer*>(nullptr);
        auto* p = new stSdlPeer;
        p->window = SDL_CreateWindow("peer", 0, 0, kScreenW, kScreenH, SDL_WINDOW_HIDDEN);
        if (p->window) p->renderer = SDL_CreateRenderer(p->window, -1, SDL_RENDERER_ACCELERATED);
        if (!p->renderer) return static_cast<stSdlPeer*>(nullptr);
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(p->renderer, &info) == 0) p->name = info.name;
        p->finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        return p;
    }();
    return peer;
}

// The loop a program shows the clip with through SDL2.
class cSdlLoop {
public:
    explicit cSdlLoop(stSdlPeer& peer) : m_peer(peer) {}
    ~cSdlLoop() {
        if (m_texture) SDL_DestroyTexture(m_texture);
    }
    bool Open(const stClip& clip) {
        if (!m_decode.Open(clip.bytes)) return false;
        const theora_info& info = m_decode.Info();
        m_x = int(info.offset_x);
        m_y = int(info.offset_y);
        m_w = int(info.frame_width);
        m_h = int(info.frame_height);
        m_texture = SDL_CreateTexture(m_peer.renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, m_w, m_h);
        return m_texture != nullptr;
    }
    void Frame() {
        const yuv_buffer& b = m_decode.Next();
        const uint8_t* y = b.y + ptrdiff_t(m_y) * b.y_stride + m_x;
        const uint8_t* u = b.u + ptrdiff_t(m_y / 2) * b.uv_stride + m_x / 2;
        const uint8_t* v = b.v + ptrdiff_t(m_y / 2) * b.uv_stride + m_x / 2;
        const SDL_Rect dst{0, 0, m_w, m_h};
        if (b.y_stride > 0) {
            SDL_UpdateYUVTexture(m_texture, nullptr, y, b.y_stride, u, b.uv_stride, v, b.uv_stride);
            SDL_RenderCopy(m_peer.renderer, m_texture, nullptr, &dst);
        } else {
            // Rows kept bottom-up (a negative stride): handed from the bottom
            // row up and flipped by the draw, at the same cost.
            SDL_UpdateYUVTexture(m_texture, nullptr, y + ptrdiff_t(m_h - 1) * b.y_stride, -b.y_stride,
                                 u + ptrdiff_t(m_h / 2 - 1) * b.uv_stride, -b.uv_stride,
                                 v + ptrdiff_t(m_h / 2 - 1) * b.uv_stride, -b.uv_stride);
            SDL_RenderCopyEx(m_peer.renderer, m_texture, nullptr, &dst, 0.0, nullptr, SDL_FLIP_VERTICAL);
        }
        SDL_RenderFlush(m_peer.renderer);
        m_peer.finish();
    }

private:
    stSdlPeer& m_peer;
    cDecodeLoop m_decode;
    SDL_Texture* m_texture = nullptr;
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0;
};

const stClip* ClipOf(benchmark::State& state) {
    stBench* b = GetBench();
    if (!b) {
        state.SkipWithError("no GL context");
        return nullptr;
    }
    const stClip& clip = b->clips[size_t(state.range(0))];
    if (clip.bytes.empty()) {
        state.SkipWithError("no clip");
        return nullptr;
    }
    state.SetLabel(clip.name);
    return &clip;
}

// Argument 2, when 0: the frame without the draw, to show the rasteriser's
// share apart.
void BM_VideoEngineFrame(benchmark::State& state) {
    const stClip* clip = ClipOf(state);
    if (!clip) return;
    cEngineLoop engine;
    if (!engine.Open(*clip)) {
        state.SkipWithError("the clip does not open");
        return;
    }
    GetBench()->device->GetContext()->MakeCurrent();
    const bool draw = state.range(1) != 0;
    for (auto _ : state) engine.Frame(draw);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoEngineFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_VideoSdlFrame(benchmark::State& state) {
    const stClip* clip = ClipOf(state);
    if (!clip) return;
    stSdlPeer* peer = GetSdlPeer();
    if (!peer) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    cSdlLoop sdl(*peer);
    if (!sdl.Open(*clip)) {
        state.SkipWithError("the clip does not open");
        return;
    }
    state.SetLabel(clip->name + " " + peer->name);
    for (auto _ : state) sdl.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoSdlFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VideoPlainDecode(benchmark::State& state) {
    const stClip* clip = ClipOf(state);
    if (!clip) return;
    cDecodeLoop decode;
    if (!decode.Open(clip->bytes)) {
        state.SkipWithError("the clip does not decode");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(decode.Next().y);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoPlainDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conversion alone of one 640 x 480 picture into texels, its region at
// an even offset (the block loop) or at an odd one (pixel by pixel), by each
// write (EYuvWrite, the second argument; the alpha picture is the same one).
void BM_VideoConvert(benchmark::State& state) {
    const int offset = int(state.range(0));
    const auto write = EYuvWrite(state.range(1));
    const int w = kWidth + 16;
    const int h = kHeight + 16;
    std::vector<uint8_t> y(size_t(w * h), 120), u(size_t(w * h / 4), 100), v(size_t(w * h / 4), 160);
    for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(16 + i * 7 % 219);
    stYuvPicture p;
    p.y = y.data();
    p.u = u.data();
    p.v = v.data();
    p.yStride = w;
    p.uvStride = w / 2;
    p.frameWidth = w;
    p.frameHeight = h;
    p.uvWidth = w / 2;
    p.uvHeight = h / 2;
    p.offsetX = p.offsetY = offset;
    p.pictureWidth = kWidth;
    p.pictureHeight = kHeight;
    std::vector<uint32_t> texels(size_t(kWidth * kHeight));
    for (auto _ : state) {
        ConvertYuvPicture(p, &p, write, texels.data(), kWidth, kWidth, kHeight);
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoConvert)
    ->ArgsProduct({{8}, {int(EYuvWrite::kOpaque), int(EYuvWrite::kKeepAlpha), int(EYuvWrite::kAlphaFromVideo)}})
    ->Args({7, int(EYuvWrite::kOpaque)})
    ->Unit(benchmark::kMicrosecond);

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Argument 1: rounds (at least 5); each round one block of each.
void BM_VideoPeerRatio(benchmark::State& state) {
    const stClip* clip = ClipOf(state);
    if (!clip) return;
    stSdlPeer* peer = GetSdlPeer();
    if (!peer) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    cEngineLoop engine;
    cSdlLoop sdl(*peer);
    if (!engine.Open(*clip) || !sdl.Open(*clip)) {
        state.SkipWithError("the clip does not open");
        return;
    }
    // About half a second of frames per block on the 640 x 480 clip, as
    // many frames on the small ones.
    const int blockFrames = clip->name == "bench.ogv" ? 48 : 480;
    const int rounds = std::max(5, int(state.range(1)));
    gl::TGLContext* context = GetBench()->device->GetContext();
    const auto runEngine = [&] {
        context->MakeCurrent();
        for (int i = 0; i < blockFrames; ++i) engine.Frame(true);
    };
    const auto runSdl = [&] {
        for (int i = 0; i < blockFrames; ++i) sdl.Frame();
    };
    // Timed: wall seconds and process CPU seconds of one block.
    const auto timed = [](const auto& block, double& wall, double& cpu) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessSeconds();
        block();
        cpu = ProcessSeconds() - cpuStart;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Warm both up: textures made, the driver's shaders compiled.
    runEngine();
    runSdl();
    std::vector<double> ratios, cpuRatios, engineMs, sdlMs;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            double ew = 0, ec = 0, sw = 0, sc = 0;
            if (r % 2 == 0) {
                timed(runEngine, ew, ec);
                timed(runSdl, sw, sc);
            } else {
                timed(runSdl, sw, sc);
                timed(runEngine, ew, ec);
            }
            ratios.push_back(ew / sw);
            cpuRatios.push_back(ec / sc);
            engineMs.push_back(ew * 1e3 / blockFrames);
            sdlMs.push_back(sw * 1e3 / blockFrames);
        }
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["cpu_ratio"] = Median(cpuRatios);
    state.counters["engine_ms"] = Median(engineMs);
    state.counters["sdl_ms"] = Median(sdlMs);
    state.SetLabel(clip->name + " against " + peer->name + " (goal: ratio <= 1.0)");
}
BENCHMARK(BM_VideoPeerRatio)
    ->ArgsProduct({{0, 1, 2}, {15}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
