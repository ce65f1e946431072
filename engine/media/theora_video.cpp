// cTheoraVideo: opening (headers), demultiplexing, timing, looping and the
// conversions into textures.
#include "media/theora_video.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The file is read in blocks of this size.
constexpr long kBlockBytes = 8192;
// More frames than this are never due at once (a wide count, never reached).
constexpr double kMostDueFrames = 4.0e18;

thread_local uint64_t t_packetsDecoded = 0;

// The thread that decodes the videos' next frames, one job after another.
// It lives as long as the process: a stream waits for its job before it goes,
// so no job outlives its stream, and one ending at exit finds its thread.
class cVideoWorker {
public:
    static cVideoWorker& Get() {
        static cVideoWorker* worker = new cVideoWorker();
        return *worker;
    }

    void Post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    cVideoWorker() {
        std::thread thread([this] { Run(); });
        pthread_setname_np(thread.native_handle(), "video decode");
        thread.detach();
    }

    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_wake.wait(hold, [this] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
};

// Copies a picture's planes into `bytes`, top row first with positive
// strides, and points `copy` at them.
void HoldPicture(const stYuvPicture& picture, std::vector<uint8_t>& bytes, stYuvPicture& copy) {
    copy = picture;
    const size_t ySize = size_t(std::max(picture.frameWidth, 0)) * size_t(std::max(picture.frameHeight, 0));
    const size_t uvSize = size_t(std::max(picture.uvWidth, 0)) * size_t(std::max(picture.uvHeight, 0));
    bytes.resize(ySize + 2 * uvSize);
    const auto plane = [](const uint8_t* from, int32_t stride, int32_t width, int32_t height, uint8_t* to) {
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(to + size_t(row) * size_t(width), from + ptrdiff_t(row) * stride, size_t(width));
    };
    uint8_t* y = bytes.data();
    uint8_t* u = y + ySize;
    uint8_t* v = u + uvSize;
    plane(picture.y, picture.yStride, picture.frameWidth, picture.frameHeight, y);
    plane(picture.u, picture.uvStride, picture.uvWidth, picture.uvHeight, u);
    plane(picture.v, picture.uvStride, picture.uvWidth, picture.uvHeight, v);
    copy.y = y;
    copy.u = u;
    copy.v = v;
    copy.yStride = picture.frameWidth;
    copy.uvStride = picture.uvWidth;
}

}  // namespace

// Everything libogg and libtheora keep for one open stream. Zeroed before
// every open and after every close, so a half-made decoder is freed alike.
struct cTheoraVideo::stDecoder {
    ogg_stream_state stream;
    ogg_sync_state sync;
    ogg_page page;
    ogg_packet packet;
    theora_comment comment;
    theora_info info;
    theora_state state;
    yuv_buffer picture;
    // Which parts hold library memory.
    bool syncReady;
    bool infoReady;
    bool streamReady;
    bool stateReady;
    // Whether a packet has decoded into a frame: until then the decoder's
    // picture descriptors are not set and may hold stale pointers.
    bool pictureReady;
};

// A frame handed to the worker. While it runs the worker alone uses the
// decoder and the file; the owner's thread reads the position and the
// picture it shows from here.
struct cTheoraVideo::stAhead {
    std::mutex lock;
    std::condition_variable done;
    bool running = false;  // handed to the worker and not over
    bool ready = false;    // over and not taken
    // The step's outcome.
    stPosition position;
    bool rewound = false;
    bool got = false;
    // The picture shown when the step started, for conversions asked before
    // its frame is taken.
    bool held = false;
    stYuvPicture heldPicture;
    std::vector<uint8_t> heldBytes;
};

cTheoraVideo::cTheoraVideo() : m_decoder(std::make_unique<stDecoder>()), m_ahead(std::make_unique<stAhead>()) {
    std::memset(static_cast<void*>(m_decoder.get()), 0, sizeof(stDecoder));
}

uint64_t cTheoraVideo::GetPacketsDecodedOnThisThread() {
    return t_packetsDecoded;
}

cTheoraVideo::stPosition cTheoraVideo::GetPosition() const {
    stPosition p;
    p.frameTime = frameTime;
    p.playing = playing;
    p.loopsLeft = m_loopsLeft;
    p.currentFrame = m_currentFrame;
    p.previousFrame = m_previousFrame;
    p.passFrames = m_passFrames;
    p.passLength = m_passLength;
    return p;
}

void cTheoraVideo::SetPosition(const stPosition& p) {
    frameTime = p.frameTime;
    playing = p.playing;
    m_loopsLeft = p.loopsLeft;
    m_currentFrame = p.currentFrame;
    m_previousFrame = p.previousFrame;
    m_passFrames = p.passFrames;
    m_passLength = p.passLength;
}

void cTheoraVideo::StartAhead() {
    stAhead& a = *m_ahead;
    {
        std::lock_guard<std::mutex> hold(a.lock);
        if (a.running || a.ready) return;
        if (paused || !playing || !m_file.IsOpen() || !m_decoder->stateReady) return;
        a.position = GetPosition();
        a.running = true;
    }
    cVideoWorker::Get().Post([this] {
        stAhead& ahead = *m_ahead;
        stYuvPicture shown;
        ahead.held = GetDecodedPicture(shown);
        if (ahead.held) HoldPicture(shown, ahead.heldBytes, ahead.heldPicture);
        bool rewound = false;
        const bool got = StepFrame(ahead.position, rewound);
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.rewound = rewound;
        ahead.got = got;
        ahead.running = false;
        ahead.ready = true;
        ahead.done.notify_all();
    });
}

cTheoraVideo::~cTheoraVideo() {
    Reset();
    m_file.Close();
}

// --- Opening ---

bool cTheoraVideo::Open(const std::string& name, bool loop, int32_t loopsCount) {
    Close();
    clock = 0.0f;
    frameTime = 0.0f;
    playing = false;
    paused = false;
    width = 0;
    height = 0;
    frameDuration = 0.0f;
    m_currentFrame = -1;
    m_previousFrame = -1;
    m_loopsLeft = -1;
    m_headerBytes = 0;
    m_passFrames = 0;
    m_passLength = 0;
    m_refusal.clear();

    const std::string path = std::string(PG50::TFile::kAssetFolder) + name;
    if (!m_file.Open(path.c_str(), PG50::TFile::kRead)) {
        m_refusal = "the file is missing or cannot be read";
        return false;
    }
    if (!InitDecoder()) {
        // Whatever the header search allocated goes with the file.
        Reset();
        m_file.Close();
        return false;
    }
    m_loop = loop;
    m_loopsLeft = loopsCount;
    frameDuration = float(double(m_decoder->info.fps_denominator) / double(m_decoder->info.fps_numerator));
    playing = true;
    width = int32_t(m_decoder->info.frame_width);
    height = int32_t(m_decoder->info.frame_height);
    return true;
}

bool cTheoraVideo::InitDecoder() {
    Reset();
    stDecoder& d = *m_decoder;
    ogg_sync_init(&d.sync);
    d.syncReady = true;
    theora_comment_init(&d.comment);
    theora_info_init(&d.info);
    d.infoReady = true;
    if (!ReadHeaders()) return false;
    // A rate with a zero part gives no usable frame time; the frames are
    // converted by 2 x 2 blocks sharing one chroma sample.
    if (d.info.fps_numerator == 0 || d.info.fps_denominator == 0) {
        m_refusal = "its frame rate has a zero part";
        return false;
    }
    if (d.info.pixelformat != OC_PF_420) {
        m_refusal = d.info.pixelformat == OC_PF_422   ? "its chroma layout is 4:2:2, not 4:2:0"
                    : d.info.pixelformat == OC_PF_444 ? "its chroma layout is 4:4:4, not 4:2:0"
                                                      : "its chroma layout is not 4:2:0";
        return false;
    }
    // A picture no texture can hold is not decoded at all (nor allocated).
    if (d.info.frame_width == 0 || d.info.frame_height == 0) {
        m_refusal = "its picture is empty";
        return false;
    }
    if (d.info.width > PG50::TTexture::kMaxSize + 16 || d.info.height > PG50::TTexture::kMaxSize + 16) {
        m_refusal = "its frames are " + std::to_string(d.info.width) + " x " + std::to_string(d.info.height) +
                    ", too large for a texture";
        return false;
    }
    if (theora_decode_init(&d.state, &d.info) != 0) {
        m_refusal = "the decoder refuses its headers";
        return false;
    }
    d.stateReady = true;
    BuildYuvTables();
    return true;
}

long cTheoraVideo::ReadBlock() {
    stDecoder& d = *m_decoder;
    char* buffer = ogg_sync_buffer(&d.sync, kBlockBytes);
    if (!buffer) return 0;
    const size_t bytes = m_file.Read(buffer, size_t(kBlockBytes));
    if (bytes > 0 && ogg_sync_wrote(&d.sync, long(bytes)) != 0) return 0;
    return long(bytes);
}

bool cTheoraVideo::ReadHeaders() {
    stDecoder& d = *m_decoder;
    int64_t bytes = 0;
    int headers = 0;
    bool damagedTheora = false;

    // The beginning pages come first: adopt the first stream whose first
    // packet is a Theora header. The first page of data ends the search.
    bool searching = true;
    while (searching) {
        if (ReadBlock() <= 0) break;
        for (;;) {
            const int got = ogg_sync_pageout(&d.sync, &d.page);
            if (got == 0) break;  // another block
            if (got < 0) continue;  // bytes skipped to the next page
            if (!ogg_page_bos(&d.page)) {
                QueuePage();
                searching = false;
                break;
            }
            ogg_stream_state test;
            if (ogg_stream_init(&test, ogg_page_serialno(&d.page)) != 0) continue;
            ogg_packet packet;
            if (ogg_stream_pagein(&test, &d.page) == 0 && ogg_stream_packetout(&test, &packet) == 1) {
                if (theora_decode_header(&d.info, &d.comment, &packet) >= 0) {
                    d.stream = test;
                    d.streamReady = true;
                    bytes += packet.bytes;
                    headers = 1;
                    searching = false;
                    break;
                }
                // Named a Theora header, and refused (a zero frame rate, a
                // bad size): the reason, should no stream play.
                if (packet.bytes >= 7 && packet.packet[0] == 0x80 && std::memcmp(packet.packet + 1, "theora", 6) == 0)
                    damagedTheora = true;
            }
            ogg_stream_clear(&test);
        }
    }
    if (headers == 0) {
        m_refusal = damagedTheora ? "its Theora headers are damaged or cut short" : "it holds no Theora stream";
        return false;
    }
    m_refusal = "its Theora headers are damaged or cut short";

    // The two other header packets, then one page (or block) more.
    for (;;) {
        while (headers < 3) {
            const int got = ogg_stream_packetout(&d.stream, &d.packet);
            if (got == 0) break;
            if (got < 0) return false;
            bytes += d.packet.bytes;
            if (theora_decode_header(&d.info, &d.comment, &d.packet) < 0) return false;
            ++headers;
        }
        if (ogg_sync_pageout(&d.sync, &d.page) > 0) {
            QueuePage();
        } else if (ReadBlock() <= 0) {
            return false;
        }
        if (headers == 3) break;
    }
    if (bytes > INT32_MAX) return false;
    m_headerBytes = int32_t(bytes);
    m_refusal.clear();
    return true;
}

// --- Reading ---

long cTheoraVideo::ReadPage() {
    stDecoder& d = *m_decoder;
    long consumed = 0;
    for (;;) {
        const int got = ogg_sync_pageout(&d.sync, &d.page);
        if (got > 0) return consumed + d.page.header_len + d.page.body_len;
        if (got < 0) {
            // Skipped bytes: ogg_sync_pageout does not report how many, and
            // nothing here needs the exact count.
            ++consumed;
            continue;
        }
        if (ReadBlock() <= 0) return -1;
    }
}

void cTheoraVideo::QueuePage() {
    stDecoder& d = *m_decoder;
    if (!d.streamReady) return;
    if (ogg_page_serialno(&d.page) != d.stream.serialno) return;
    ogg_stream_pagein(&d.stream, &d.page);
}

int cTheoraVideo::DecodePacket(int32_t& frame, double& time) {
    stDecoder& d = *m_decoder;
    const int got = ogg_stream_packetout(&d.stream, &d.packet);
    if (got <= 0) return got;
    ++t_packetsDecoded;
    if (theora_decode_packetin(&d.state, &d.packet) == 0) d.pictureReady = true;
    frame = int32_t(theora_granule_frame(&d.state, d.state.granulepos));
    time = theora_granule_time(&d.state, d.state.granulepos);
    return time < 0.0 ? -1 : 1;
}

// --- Timing ---

bool cTheoraVideo::NextFrame(bool& rewound) {
    {
        stAhead& a = *m_ahead;
        std::unique_lock<std::mutex> hold(a.lock);
        a.done.wait(hold, [&a] { return !a.running; });
        if (a.ready) {
            a.ready = false;
            SetPosition(a.position);
            rewound = a.rewound;
            return a.got;
        }
    }
    stPosition position = GetPosition();
    const bool got = StepFrame(position, rewound);
    SetPosition(position);
    return got;
}

bool cTheoraVideo::StepFrame(stPosition& p, bool& rewound) {
    rewound = false;
    int32_t frame = 0;
    double time = 0.0;
    while (DecodePacket(frame, time) <= 0) {
        if (ReadPage() >= 0) {
            QueuePage();
            continue;
        }
        // The end of the file.
        if (m_loop) {
            if (p.loopsLeft > 0) --p.loopsLeft;
            if (p.loopsLeft != 0) {
                p.passLength = p.passFrames;
                // A rewind that finds no frame ends the stream, as its end
                // does; one that finds a frame shows it (the pass starts
                // with its first picture).
                if (Rewind(p)) {
                    rewound = true;
                    p.passFrames = 1;
                    return true;
                }
            }
        }
        p.playing = false;
        return false;
    }
    if (frame != p.previousFrame) {
        p.frameTime = float(time);
        p.previousFrame = p.currentFrame;
        p.currentFrame = frame;
        ++p.passFrames;
        return true;
    }
    return time == 0.0;
}

bool cTheoraVideo::Rewind(stPosition& p) {
    stDecoder& d = *m_decoder;
    if (!m_file.Seek(long(m_headerBytes), PG50::TFile::kSeekStart)) return false;
    ogg_sync_reset(&d.sync);
    ogg_stream_reset(&d.stream);
    int32_t frame = 0;
    double time = 0.0;
    while (DecodePacket(frame, time) <= 0) {
        if (ReadPage() < 0) return false;
        QueuePage();
    }
    p.frameTime = float(time);
    p.currentFrame = time > 0.0 ? frame : 0;
    return true;
}

bool cTheoraVideo::Advance(float dt) {
    if (paused || !playing || !m_file.IsOpen()) return false;
    // A step that is not a number (or endless) moves nothing.
    if (!std::isfinite(dt)) return false;
    clock += dt;
    if (!(clock >= frameDuration)) return false;
    // A hair of slack, so a time saved as k frames seeks to frame k despite
    // float rounding.
    const double due = std::floor(double(clock) / double(frameDuration) + 1e-4);
    int64_t left = int64_t(std::min(due, kMostDueFrames));
    double rest = double(clock) - due * double(frameDuration);
    if (!(rest < double(frameDuration))) rest = std::fmod(double(clock), double(frameDuration));
    // A clock summed past the float range starts over.
    clock = std::isfinite(rest) && rest > 0.0 ? float(rest) : 0.0f;
    while (left > 0) {
        bool rewound = false;
        if (NextFrame(rewound)) --left;
        if (!playing) break;
        if (!rewound || m_passLength <= 0 || left <= m_passLength) continue;
        // Past the end of the stream by more than a pass: whole passes are
        // skipped, so the frames still due land where decoding them would.
        if (m_loopsLeft < 0) {
            left %= m_passLength;
        } else {
            const int64_t skip = std::min<int64_t>(m_loopsLeft - 1, left / m_passLength);
            if (skip > 0) {
                m_loopsLeft -= int32_t(skip);
                left -= skip * m_passLength;
            }
        }
    }
    return true;
}

// --- Converting ---

bool cTheoraVideo::GetPicture(stYuvPicture& picture) {
    // A frame decoded ahead and not taken yet is not shown: the picture shown
    // when its step started is.
    {
        std::unique_lock<std::mutex> hold(m_ahead->lock);
        m_ahead->done.wait(hold, [this] { return !m_ahead->running; });
        if (m_ahead->ready) {
            if (!m_ahead->held) return false;
            picture = m_ahead->heldPicture;
            return true;
        }
    }
    return GetDecodedPicture(picture);
}

bool cTheoraVideo::GetDecodedPicture(stYuvPicture& picture) {
    stDecoder& d = *m_decoder;
    if (!m_file.IsOpen() || !d.stateReady || !d.pictureReady) return false;
    if (theora_decode_YUVout(&d.state, &d.picture) < 0) return false;
    const yuv_buffer& b = d.picture;
    picture.y = b.y;
    picture.u = b.u;
    picture.v = b.v;
    picture.yStride = b.y_stride;
    picture.uvStride = b.uv_stride;
    picture.frameWidth = b.y_width;
    picture.frameHeight = b.y_height;
    picture.uvWidth = b.uv_width;
    picture.uvHeight = b.uv_height;
    picture.offsetX = int32_t(std::min<ogg_uint32_t>(d.info.offset_x, INT32_MAX));
    picture.offsetY = int32_t(std::min<ogg_uint32_t>(d.info.offset_y, INT32_MAX));
    picture.pictureWidth = width;
    picture.pictureHeight = height;
    return true;
}

namespace {

// Locks the texture, converts, unlocks; nothing when the lock fails.
void ConvertInto(const PG50::TTextureRef& texture, int lockMode, const stYuvPicture& picture,
                 const stYuvPicture* alpha, EYuvWrite write) {
    if (!texture) return;
    uint32_t pitch = 0;
    uint32_t* texels = texture->Lock(&pitch, lockMode);
    if (!texels) return;
    ConvertYuvPicture(picture, alpha, write, texels, pitch, int32_t(texture->GetWidth()),
                      int32_t(texture->GetHeight()));
    texture->Unlock();
}

}  // namespace

void cTheoraVideo::DecodeToTexture(const PG50::TTextureRef& texture, bool replaceAlpha, cTheoraVideo* alphaVideo) {
    if (!m_file.IsOpen()) return;
    if (!replaceAlpha) {
        DecodeFrameKeepAlpha(texture);
    } else if (alphaVideo) {
        DecodeFrameWithAlphaVideo(texture, *alphaVideo);
    } else {
        DecodeFrame(texture);
    }
}

// Each conversion hands the next frame to the worker once the picture is
// written.
void cTheoraVideo::DecodeFrame(const PG50::TTextureRef& texture) {
    stYuvPicture picture;
    if (GetPicture(picture)) ConvertInto(texture, PG50::TTexture::kLockWrite, picture, nullptr, EYuvWrite::kOpaque);
    StartAhead();
}

void cTheoraVideo::DecodeFrameWithAlphaVideo(const PG50::TTextureRef& texture, cTheoraVideo& alphaVideo) {
    stYuvPicture picture;
    stYuvPicture alpha;
    if (GetPicture(picture) && alphaVideo.GetPicture(alpha))
        ConvertInto(texture, PG50::TTexture::kLockWrite, picture, &alpha, EYuvWrite::kAlphaFromVideo);
    StartAhead();
    alphaVideo.StartAhead();
}

void cTheoraVideo::DecodeFrameKeepAlpha(const PG50::TTextureRef& texture) {
    stYuvPicture picture;
    if (GetPicture(picture))
        ConvertInto(texture, PG50::TTexture::kLockReadWrite, picture, nullptr, EYuvWrite::kKeepAlpha);
    StartAhead();
}

void cTheoraVideo::DecodeFrameToAlpha(const PG50::TTextureRef& texture) {
    stYuvPicture picture;
    if (GetPicture(picture)) ConvertInto(texture, PG50::TTexture::kLockWrite, picture, nullptr, EYuvWrite::kAlphaOnly);
    StartAhead();
}

// --- Closing ---

void cTheoraVideo::Close() {
    if (!m_file.IsOpen()) return;
    Reset();
    m_file.Close();
}

void cTheoraVideo::Reset() {
    // A frame decoded ahead goes with the decoder.
    {
        std::unique_lock<std::mutex> hold(m_ahead->lock);
        m_ahead->done.wait(hold, [this] { return !m_ahead->running; });
        m_ahead->ready = false;
    }
    stDecoder& d = *m_decoder;
    if (d.stateReady) theora_clear(&d.state);
    if (d.infoReady) {
        theora_comment_clear(&d.comment);
        theora_info_clear(&d.info);
    }
    if (d.streamReady) ogg_stream_clear(&d.stream);
    if (d.syncReady) ogg_sync_clear(&d.sync);
    std::memset(static_cast<void*>(&d), 0, sizeof(stDecoder));
}
