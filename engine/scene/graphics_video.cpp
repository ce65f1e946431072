// cGraphics: the video kind. A colour stream and an optional alpha stream
// (or, under mask_graphics_by_alpha, an alpha stream alone that writes the
// alpha of a still picture) are opened by Load with their position restored,
// advanced by the update, written into the texture at the next draw after a
// new picture, and closed by Unload with their position kept.
#include <algorithm>
#include <cmath>

#include "core/save_archive.h"
#include "media/theora_video.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "scene/graphics.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// Each stream that exists, colour first.
template <typename Each>
void ForEachStream(cTheoraVideo* video, cTheoraVideo* alpha, Each each) {
    if (video) each(*video);
    if (alpha) each(*alpha);
}

bool SizeFits(const PG50::TTextureRef& texture, const cTheoraVideo* stream) {
    return stream && int64_t(texture->GetWidth()) == stream->width && int64_t(texture->GetHeight()) == stream->height;
}

// Opens a stream; a clip refused says which file and why.
bool OpenStream(cTheoraVideo& stream, const std::string& graphic, const char* role, const std::string& path,
                bool loop, int32_t loopsCount) {
    if (stream.Open(path, loop, loopsCount)) return true;
    PG50::pfWriteDbg("Video graphics \"%s\": %s%s does not play: %s", graphic.c_str(), role, path.c_str(),
                     stream.GetRefusal().c_str());
    return false;
}

}  // namespace

cTheoraVideo* cGraphics::GetDrivingStream() const {
    return m_maskGraphicsByAlpha ? m_alphaStream.get() : m_videoStream.get();
}

void cGraphics::CreateVideoStreams() {
    if (!m_maskGraphicsByAlpha && !m_videoStream) m_videoStream = std::make_unique<cTheoraVideo>();
    if (!m_alphaVideo.empty() && !m_alphaStream) m_alphaStream = std::make_unique<cTheoraVideo>();
}

// --- Opening and closing ---

void cGraphics::OpenVideo() {
    m_frameDirty = false;
    m_videoTextureRefused = false;
    if (m_videoStream) OpenStream(*m_videoStream, m_name, "", m_source, m_loop, m_loopsCount);
    if (m_alphaStream) OpenStream(*m_alphaStream, m_name, "alpha ", m_alphaVideo, m_loop, m_loopsCount);
    if (!(m_videoStream && m_videoStream->IsOpen()) && !m_maskGraphicsByAlpha) return;

    RestoreVideoPosition();
    CreateVideoTexture();
    if (m_playbackTime > 0.0f) m_frameDirty = true;
    if (m_texture && !(m_drawParams.flags & stDrawParams::kFlagSourceRect)) {
        m_drawParams.sourceRect = PG50::TRect(0, 0, int32_t(m_texture->GetWidth()), int32_t(m_texture->GetHeight()));
        m_boundsValid = false;
    }
}

void cGraphics::RestoreVideoPosition() {
    cTheoraVideo* video = m_videoStream.get();
    cTheoraVideo* alpha = m_alphaStream.get();
    const float time = m_playbackTime;
    const bool play = m_play;
    if (!play || (time == 0.0f && !m_ended) || (time > 0.0f && m_loop)) {
        // From the start: the first picture decoded at once.
        ForEachStream(video, alpha, [play](cTheoraVideo& s) {
            s.paused = false;
            s.Advance(s.frameDuration);
            s.paused = !play;
        });
        m_frameDirty = true;
    } else if (m_ended) {
        // The last picture: decoded up to the end, which lies at the saved
        // time. A second more than that is enough; a stream still playing
        // after it (a damaged record, or one that never ends) stays there.
        const float bound = std::max(time + 1.0f, 1.0f);
        bool reached = true;
        ForEachStream(video, alpha, [&](cTheoraVideo& s) {
            s.paused = false;
            s.Advance(bound);
            if (s.IsPlaying()) reached = false;
            s.paused = !play;
        });
        if (!reached)
            PG50::pfWriteDbg("Video graphics \"%s\": saved as ended at %g s, still playing %g s in", m_name.c_str(),
                             double(time), double(bound));
        m_frameDirty = true;
    } else if (time > 0.0f) {
        // Seeking by decoding: every frame up to the saved time.
        const cTheoraVideo* driving = GetDrivingStream();
        if (driving && time > driving->frameDuration) {
            ForEachStream(video, alpha, [time](cTheoraVideo& s) {
                s.paused = false;
                s.Advance(time);
            });
            m_frameDirty = true;
        }
        if (!play) ForEachStream(video, alpha, [](cTheoraVideo& s) { s.paused = true; });
    }
}

void cGraphics::CreateVideoTexture() {
    PG50::TTextureRef texture;
    if (m_alphaMaskTexture) {
        texture = PG50::TTexture::Get(m_alphaMask);
        if (texture && !SizeFits(texture, m_videoStream.get())) {
            PG50::pfWriteDbg("Video graphics \"%s\": alpha mask %s is %ux%u, not the video's size; nothing is drawn",
                             m_name.c_str(), m_alphaMask.c_str(), texture->GetWidth(), texture->GetHeight());
            texture.reset();
            m_videoTextureRefused = true;
        }
    } else if (m_maskGraphicsByAlpha) {
        texture = PG50::TTexture::Get(m_source);
        if (texture && !SizeFits(texture, m_alphaStream.get())) {
            PG50::pfWriteDbg("Video graphics \"%s\": %s is %ux%u, not the alpha video's size; nothing is drawn",
                             m_name.c_str(), m_source.c_str(), texture->GetWidth(), texture->GetHeight());
            texture.reset();
            m_videoTextureRefused = true;
        }
    } else if (m_videoStream && m_videoStream->width > 0 && m_videoStream->height > 0) {
        texture = PG50::TTexture::Create(uint32_t(m_videoStream->width), uint32_t(m_videoStream->height), true,
                                         PG50::TTexture::kTypeVideo);
    }
    if (texture != m_texture) ForgetReloaderRecord();
    m_texture = texture;
    m_boundsValid = false;
    if (m_texture) PG50::TPlatform::AdoptTextureRefreshListener(this);
}

void cGraphics::CloseVideo() {
    PG50::TPlatform::OrphanTextureRefreshListener(this);
    m_texture.reset();
    if (const cTheoraVideo* driving = GetDrivingStream()) {
        m_playbackTime = driving->frameTime;
        m_play = !driving->paused;
    }
    ForEachStream(m_videoStream.get(), m_alphaStream.get(), [](cTheoraVideo& s) { s.Close(); });
}

// --- Update and drawing ---

void cGraphics::UpdateVideo(float dt) {
    const float step = dt * m_animationSpeed;
    cTheoraVideo* video = m_videoStream.get();
    cTheoraVideo* alpha = m_alphaStream.get();
    const auto running = [](const cTheoraVideo* s) { return s && s->IsPlaying() && !s->paused; };
    bool alphaPicture = false;
    if (!m_maskGraphicsByAlpha && running(alpha)) alphaPicture = alpha->Advance(step);
    if ((video || m_maskGraphicsByAlpha) && !m_texture && m_loaded && !m_videoTextureRefused) {
        CreateVideoTexture();
        m_frameDirty = (video && video->IsOpen()) || (alpha && alpha->IsOpen());
    }

    // The driving stream: its new pictures mark the frame dirty, its end is
    // the video's. Under mask_graphics_by_alpha only the alpha stream drives
    // (otherwise it has moved already in this step).
    cTheoraVideo* driving = nullptr;
    if (running(video)) {
        driving = video;
    } else if (m_maskGraphicsByAlpha && running(alpha)) {
        driving = alpha;
    }
    if (!driving) return;
    if (driving->Advance(step) || alphaPicture) m_frameDirty = true;
    if (driving->IsPlaying()) return;
    m_play = true;
    m_playbackTime = driving->frameTime;
    m_ended = true;
    FireOwnerEvent(EventKind::OnVideoEnd);
}

void cGraphics::UploadVideoFrame() {
    if (!m_frameDirty || !m_texture) return;
    m_frameDirty = false;
    if (m_maskGraphicsByAlpha) {
        if (m_alphaStream) m_alphaStream->DecodeFrameToAlpha(m_texture);
    } else if (m_videoStream) {
        m_videoStream->DecodeToTexture(m_texture, !m_alphaMaskTexture, m_alphaStream.get());
    }
}

// --- Playback ---

void cGraphics::PlayVideo() {
    const auto start = [this](cTheoraVideo* s, const char* role, const std::string& path) {
        if (!s) return;
        if (s->paused && s->IsPlaying()) {
            s->paused = false;
            return;
        }
        if (!m_loaded) return;
        if (OpenStream(*s, m_name, role, path, m_loop, m_loopsCount) && s->Advance(s->frameDuration))
            m_frameDirty = true;
    };
    start(m_videoStream.get(), "", m_source);
    start(m_alphaStream.get(), "alpha ", m_alphaVideo);
}

void cGraphics::RestartVideo() {
    ForEachStream(m_videoStream.get(), m_alphaStream.get(), [](cTheoraVideo& s) { s.Close(); });
    Play(false);
}

void cGraphics::StopVideo() {
    ForEachStream(m_videoStream.get(), m_alphaStream.get(), [](cTheoraVideo& s) { s.paused = true; });
}

bool cGraphics::IsVideoPlaying() const {
    if (const cTheoraVideo* driving = GetDrivingStream()) return driving->IsPlaying();
    return m_maskGraphicsByAlpha;
}

// --- Saved state ---

void cGraphics::SaveVideoState(cSaveArchive& record, const std::string& prefix) const {
    const cTheoraVideo* video = m_videoStream.get();
    const bool live = video && video->IsOpen();
    record.PutFloat(prefix + "time", live ? video->frameTime : m_playbackTime);
    record.PutBool(prefix + "play", live ? !video->paused : m_play);
    record.PutBool(prefix + "ended", live ? !video->playing : m_ended);
}

void cGraphics::LoadVideoState(cSaveArchive& record, const std::string& prefix) {
    float time = m_playbackTime;
    if (record.GetFloat(prefix + "time", time)) {
        // A damaged time would seek without end or before the start.
        m_playbackTime = std::isfinite(time) && time > 0.0f ? time : 0.0f;
    }
    record.GetBool(prefix + "play", m_play);
    record.GetBool(prefix + "ended", m_ended);
}

// --- Copying ---

void cGraphics::CopyVideoFrom(const cGraphics& other) {
    m_maskGraphicsByAlpha = other.m_maskGraphicsByAlpha;
    m_alphaMaskTexture = other.m_alphaMaskTexture;
    m_videoStream.reset();
    m_alphaStream.reset();
    if (!m_maskGraphicsByAlpha) m_videoStream = std::make_unique<cTheoraVideo>();
    if (other.m_alphaStream) m_alphaStream = std::make_unique<cTheoraVideo>();
    // The other's position, as its saved state would give it.
    const cTheoraVideo* video = other.m_videoStream.get();
    const bool live = video && video->IsOpen();
    m_playbackTime = live ? video->frameTime : other.m_playbackTime;
    m_play = live ? !video->paused : other.m_play;
    m_ended = live ? !video->playing : other.m_ended;
    m_frameDirty = false;
}
