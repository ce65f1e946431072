// cGraphics: the per-frame update, the frame animation, playback control, the
// pointer test and the saved state.
#include <algorithm>
#include <cmath>

#include "core/save_archive.h"
#include "media/particle_effect.h"
#include "media/theora_video.h"
#include "scene/appear_mask_effect.h"
#include "scene/graphics.h"
#include "scene/transform_controller.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// Holds one more reference for a scope: an event handler run from inside the
// update may release the owner's hold on the graphic.
class cReferenceGuard {
public:
    // The destructor's Release pairs with this AddRef on every return path of Update, so members
    // stay valid after a handler has run.
    explicit cReferenceGuard(cGraphics& graphics) : m_graphics(graphics) { m_graphics.AddRef(); }
    ~cReferenceGuard() { m_graphics.Release(); }
    cReferenceGuard(const cReferenceGuard&) = delete;
    cReferenceGuard& operator=(const cReferenceGuard&) = delete;

private:
    cGraphics& m_graphics;
};

// A scroll component beyond one texture size in either direction loses its
// whole turns.
float WrapScroll(float value) {
    // Truncation keeps the sign: 1.25 becomes 0.25 and -2.5 becomes -0.5, while exactly 1 stays.
    // Keeping the value small preserves float precision over a long scroll.
    return std::fabs(value) > 1.0f ? value - std::trunc(value) : value;
}

uint32_t PackColor(const PG50::TColor& colour) {
    return PG50::TColor32(colour).argb;
}

}  // namespace

void cGraphics::FireOwnerEvent(int32_t event) {
    if (m_owner) GetScriptHost().FireEvent(m_owner, event, false);
}

// --- Update ---

void cGraphics::Update(float dt, bool testPointer) {
    cReferenceGuard hold(*this);
    // The controller and the fade run before the opacity test below; otherwise a graphic at zero
    // opacity could never fade in.
    UpdateController(dt);
    UpdateFade(dt);
    // A pick mask may be invisible and still has to answer the pointer, so it goes on updating at
    // zero opacity.
    const bool pickTest = testPointer && m_owner && m_enabled && m_pickMask;
    // For a graphic that returns here, the frame animation, particles, video, text and scroll all
    // stand still. The negated comparison also stops on a NaN opacity.
    if (!(m_opacity > 0.0f) && !pickTest) return;

    if (m_appearMask) {
        if (!m_appearMask->IsEnded()) m_appearMask->Update(dt);
        if (m_appearMask->IsEnded()) {
            // Gone before the event, so a handler may start a new one.
            m_appearMask.reset();
            FireOwnerEvent(EventKind::OnEffectEnd);
        }
    }
    if (m_type == kGraphicsAnimation && m_animation.playing) {
        if (!AdvanceAnimation(dt * m_animationSpeed)) {
            // Stopped before the event, so a handler that calls Play isn't undone by this Stop.
            Stop();
            FireOwnerEvent(EventKind::OnAnimationEnd);
        }
    }
    UpdateParticles(dt);
    if (m_type == kGraphicsVideo) UpdateVideo(dt);
    if (HasTextGraphic()) UpdateText(dt);
    // Tested after the text update, which may have just created the texture that this condition
    // and HitTest need.
    if (testPointer && m_owner && m_enabled && (m_visible || m_pickMask) && m_texture) {
        cScriptHost& host = GetScriptHost();
        PG50::TPoint pointer;
        if (host.GetPointerPosition(pointer) && HitTest(pointer)) host.SetPointedObject(m_owner);
    }
    m_uvOffset.x = WrapScroll(m_uvOffset.x + m_uvDirection.x * dt);
    m_uvOffset.y = WrapScroll(m_uvOffset.y + m_uvDirection.y * dt);
}

void cGraphics::UpdateController(float dt) {
    // A hidden graphic's controller pauses unless m_controllerRunning is set.
    if (!m_controller || !(m_visible || m_controllerRunning)) return;
    if (m_controller->Update(dt)) return;
    // Released before the event, so a handler may attach the next animation.
    ReleaseController();
    FireOwnerEvent(EventKind::OnTransformEnd);
}

void cGraphics::UpdateFade(float dt) {
    // A finished fade has time equal to length and stops here, leaving the opacity to other
    // callers. A zero length never gets as far as the division.
    if (!(m_fadeTime < m_fadeLength) || !(m_fadeLength > 0.0f)) return;
    m_fadeTime = std::min(m_fadeTime + dt, m_fadeLength);
    const float done = m_fadeTime / m_fadeLength;
    // With a length of 2 and a time reaching 0.5, done is 0.25: a visible graphic gets opacity
    // 0.25, one being hidden 0.75. The clamp above makes the last step land exactly on 1 or 0.
    SetOpacity(m_visible ? done : 1.0f - done);
}

// --- Frame animation ---

void cGraphics::ShowAnimationFrame(int32_t index) {
    const stFrameAnimation& a = m_animation;
    // A bad index keeps the picture already shown, unlike a bad texture index below, which clears
    // it.
    if (index < 0 || size_t(index) >= a.frames.size()) return;
    const stAnimationFrame& frame = a.frames[size_t(index)];
    // A texture_id outside the texture list shows nothing.
    const int32_t t = frame.textureIndex;
    m_texture = (t >= 0 && size_t(t) < a.textures.size()) ? a.textures[size_t(t)] : PG50::TTextureRef();
    m_drawParams.sourceRect = frame.rect;
    m_boundsValid = false;
}

// Returns false when the animation is over, on which Update stops it and fires the end event. Time
// always counts forward; reverse play only mirrors the frame index.
bool cGraphics::AdvanceAnimation(float dt) {
    stFrameAnimation& a = m_animation;
    if (!a.IsPlayable()) {
        // Nothing to show: no frames, or no positive fps.
        m_texture.reset();
        a.nextFrame = -1;
        // With nothing to show, a looping animation stays playing and any other ends at once.
        return a.loop;
    }
    const int32_t count = int32_t(a.frames.size());
    a.time += dt;
    // A negative speed can take the time below zero; the negated test catches NaN as well.
    if (!(a.time >= 0.0f)) a.time = 0.0f;
    if (a.time >= a.length) {
        if (!a.loop) {
            // Set outright, since a long dt may jump past the last frame without ever showing it.
            a.currentFrame = a.reverse ? 0 : count - 1;
            ShowAnimationFrame(a.currentFrame);
            a.nextFrame = -1;
            return false;
        }
        // Drops whole loops, however many dt covered: with a length of 2, a time of 5.5 becomes
        // 1.5.
        a.time -= a.length * std::floor(a.time / a.length);
    }
    // Frames counted by the frame duration, with a hair of slack, so a time
    // set to an exact frame start (start_frame) shows that frame despite
    // float rounding.
    const float position = a.time / a.frameDuration + 1e-4f;
    int32_t f = 0;
    // The slack can lift a time just short of the end up to count, which would index past the last
    // frame.
    if (position >= float(count)) {
        f = count - 1;
    } else if (position > 0.0f) {
        f = int32_t(position);
    }
    // With 5 frames, f = 1 shows frame 1 forward and frame 3 in reverse.
    a.currentFrame = a.reverse ? count - f - 1 : f;
    ShowAnimationFrame(a.currentFrame);

    int32_t next = a.reverse ? a.currentFrame - 1 : a.currentFrame + 1;
    if (next >= count) next = a.loop ? 0 : a.currentFrame;
    if (next < 0) next = a.loop ? count - 1 : a.currentFrame;
    // The last frame without a loop, or a loop of a single frame, has no successor; -1 says so.
    if (next == a.currentFrame) {
        a.nextFrame = -1;
    } else {
        a.nextFrame = next;
        // How far the time is into the current frame: at 0.25 with frames of 0.1, f is 2 and the
        // fraction 0.5. The slack may pick a frame slightly early, giving a tiny negative value
        // that the clamp removes.
        a.nextFraction = std::clamp((a.time - a.frameDuration * float(f)) / a.frameDuration, 0.0f, 1.0f);
    }
    return true;
}

// --- Playback ---

void cGraphics::Play(bool reversed) {
    stFrameAnimation& a = m_animation;
    a.time = 0.0f;
    a.playing = true;
    a.nextFrame = -1;
    a.nextFraction = 0.0f;
    m_ended = false;
    a.reverse = reversed ? 1 : 0;
    // Only the index is set; the picture changes at the next AdvanceAnimation. With no frames a
    // reversed start gives -1, which is never used because AdvanceAnimation returns first.
    a.currentFrame = reversed ? int32_t(a.frames.size()) - 1 : 0;
    if (m_type == kGraphicsVideo) PlayVideo();
}

void cGraphics::Stop() {
    // Time and current frame are kept, so the picture stays where it stopped.
    m_animation.playing = false;
    if (m_particleEffect) m_particleEffect->Finish();
    if (m_type == kGraphicsVideo) StopVideo();
}

void cGraphics::Restart() {
    if (m_particleEffect) m_particleEffect->Restart();
    // Play resets the direction from its argument, so the current one is passed back in.
    if (m_type == kGraphicsAnimation) Play(m_animation.reverse != 0);
    if (m_type == kGraphicsVideo) RestartVideo();
    if (m_appearMask) m_appearMask->Spawn();
}

// An existing particle effect decides before the type does. Kinds with no playback, and a particle
// graphic without an effect, count as playing.
bool cGraphics::IsPlaying() const {
    if (m_particleEffect) return m_particleEffect->IsActive();
    if (m_type == kGraphicsAnimation) return m_animation.playing;
    if (m_type == kGraphicsVideo) return IsVideoPlaying();
    return true;
}

// --- Pointer ---

bool cGraphics::HitTest(const PG50::TPoint& point) {
    if (!m_loaded || !m_texture || !m_texture->IsLoaded()) return false;
    // The inverted world matrix brings the point into the graphic's own pixels, where its box
    // starts at 0,0 and has the source rectangle's size.
    const PG50::TVec2 local = TransformPointProjective(point, InvertMatrix(GetWorldMatrix()));
    const PG50::TRect& source = m_drawParams.sourceRect;
    if (!PointInRect(local, PG50::TRect(0, 0, source.Width(), source.Height()))) return false;
    if (!m_pickMask) return true;

    uint32_t pitch = 0;
    const uint32_t* pixels = m_texture->Lock(&pitch, PG50::TTexture::kLockRead);
    if (!pixels) return false;
    const int64_t width = m_texture->GetWidth();
    const int64_t height = m_texture->GetHeight();
    // From box to texture: with source.left 64 and local.x 10.7, the column is 74. The clamp keeps
    // the read inside the texture when the source rectangle reaches beyond it.
    const int64_t x = std::clamp<int64_t>(int64_t(source.left) + int64_t(local.x), 0, width - 1);
    const int64_t y = std::clamp<int64_t>(int64_t(source.top) + int64_t(local.y), 0, height - 1);
    // The pitch is used in pixels, not bytes, as it indexes 32-bit values. The top byte is alpha,
    // and any value above zero is a hit.
    const bool hit = (pixels[size_t(y) * pitch + size_t(x)] >> 24) != 0;
    m_texture->Unlock();
    return hit;
}

// --- Saved state ---

void cGraphics::SaveState(cSaveArchive& record, const std::string& prefix) {
    auto key = [&prefix](const char* name) { return prefix + name; };
    // An unloaded graphic saves this flag alone, and LoadState returns as soon as it reads it.
    if (m_unloaded) {
        record.PutBool(key("unloaded"), true);
        return;
    }
    {
        // Nested under one key, so the transformation's own key names can't clash with the
        // graphic's.
        cSaveArchive transformation;
        cTransformation::SaveState(transformation, std::string());
        record.PutObject(key("transformation"), transformation.GetRootObject());
    }
    record.PutBool(key("visible"), m_visible);
    record.PutBool(key("enabled"), m_enabled);
    record.PutBool(key("unloaded"), false);
    record.PutFloat(key("fade_max_time"), m_fadeLength);
    record.PutFloat(key("fade_curr_time"), m_fadeTime);
    record.PutFloat(key("u_direction"), m_uvDirection.x);
    record.PutFloat(key("v_direction"), m_uvDirection.y);
    // Only a controller lacking a source or an id has its data written out in full.
    if (m_controller && (m_controller->GetSource().empty() || m_controller->GetId().empty())) {
        record.PutBool(key("custom_controller"), true);
        cSaveArchive custom;
        SaveCustomController(custom, std::string());
        record.PutObject(key("custom_controller_data"), custom.GetRootObject());
    }
    if (m_uvOffset.x != 0.0f) record.PutFloat(key("u_offset"), m_uvOffset.x);
    if (m_uvOffset.y != 0.0f) record.PutFloat(key("v_offset"), m_uvOffset.y);
    record.PutUInt(key("color"), PackColor(GetColor()));
    switch (m_type) {
        case kGraphicsAnimation:
            record.PutFloat(key("time"), m_animation.time);
            record.PutBool(key("play"), m_animation.playing);
            // Under "type" goes the play direction, not the graphic's kind; LoadState reads it
            // back the same way.
            record.PutInt(key("type"), m_animation.reverse);
            break;
        case kGraphicsParticles:
            // Without an effect (unloaded) the values it left are kept.
            if (!m_glint) {
                record.PutBool(key("active"), m_particleEffect ? m_particleEffect->IsActive() : m_play);
                record.PutFloat(key("time"), m_particleEffect ? m_particleEffect->GetTime() : m_playbackTime);
            }
            break;
        case kGraphicsVideo:
            SaveVideoState(record, prefix);
            break;
        default:
            break;
    }
    if (m_appearMask) {
        record.PutBool(key("appear_mask"), true);
        record.PutFloat(key("appear_mask_time"), m_appearMask->GetElapsed());
    }
}

void cGraphics::LoadState(cSaveArchive& record, const std::string& prefix) {
    auto key = [&prefix](const char* name) { return prefix + name; };
    bool unloaded = false;
    if (record.GetBool(key("unloaded"), unloaded) && unloaded) {
        m_unloaded = true;
        m_visible = false;
        // With both at zero UpdateFade has nothing to run, so it can't raise the opacity set
        // below.
        m_fadeLength = 0.0f;
        m_fadeTime = 0.0f;
        SetOpacity(0.0f);
        m_enabled = false;
        m_particleEffect.reset();
        m_particleMask.Clear();
        for (cTheoraVideo* stream : {m_videoStream.get(), m_alphaStream.get()})
            if (stream) stream->Close();
        return;
    }
    cSaveArchive transformation;
    if (transformation.ReadNested(record, key("transformation")))
        cTransformation::LoadState(transformation, std::string());
    record.GetBool(key("visible"), m_visible);
    record.GetBool(key("enabled"), m_enabled);
    record.GetFloat(key("fade_max_time"), m_fadeLength);
    record.GetFloat(key("fade_curr_time"), m_fadeTime);
    record.GetFloat(key("u_direction"), m_uvDirection.x);
    record.GetFloat(key("v_direction"), m_uvDirection.y);
    bool custom = false;
    if (record.GetBool(key("custom_controller"), custom) && custom) {
        cSaveArchive data;
        if (data.ReadNested(record, key("custom_controller_data"))) LoadCustomController(data, std::string());
        // The draw takes its blend mode from m_drawParams, so the restored controller's mode has
        // to be copied there.
        if (m_controller) m_drawParams.blendMode = m_controller->GetBlendingMode();
    }
    record.GetFloat(key("u_offset"), m_uvOffset.x);
    record.GetFloat(key("v_offset"), m_uvOffset.y);
    uint32_t colour = 0;
    if (record.GetUInt(key("color"), colour)) SetColor(PG50::TColor32(colour).ToColor());
    switch (m_type) {
        case kGraphicsAnimation: {
            record.GetFloat(key("time"), m_animation.time);
            record.GetBool(key("play"), m_animation.playing);
            int32_t reverse = 0;
            if (record.GetInt(key("type"), reverse)) m_animation.reverse = reverse != 0 ? 1 : 0;
            break;
        }
        case kGraphicsParticles:
            if (!m_glint) {
                // Kept for LoadParticleEffect, which reads both to finish the effect or pre-run
                // it.
                record.GetBool(key("active"), m_play);
                record.GetFloat(key("time"), m_playbackTime);
            }
            break;
        case kGraphicsVideo:
            LoadVideoState(record, prefix);
            break;
        default:
            break;
    }
    if (m_appearMask) {
        bool running = false;
        float elapsed = 0.0f;
        if (record.GetBool(key("appear_mask"), running) && running) {
            record.GetFloat(key("appear_mask_time"), elapsed);
            // A saved mask isn't created here: one must already exist, and it is moved forward by
            // the saved time in a single step. If the save had none running, the existing one is
            // dropped.
            m_appearMask->Update(elapsed);
        } else {
            m_appearMask.reset();
        }
    }
    // The loaded transformation makes the cached matrix and bounds stale.
    m_matrixValid = false;
    m_boundsValid = false;
}
