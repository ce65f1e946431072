// cGraphics: life, references, state setters, copying and the cover state.
#include "scene/graphics.h"

#include "media/image_reloader.h"
#include "media/media_services.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"
#include "media/text_graphic.h"
#include "media/theora_video.h"
#include "pg50/platform.h"
#include "pg50/text_graphic.h"
#include "scene/appear_mask_effect.h"
#include "scene/glints_manager.h"
#include "script/script_host.h"

namespace {

// The draw-skip cover shared by every graphic, the scene objects and the
// screens that draw a location.
struct stCoverState {
    cGraphics* graphic = nullptr;
    bool mode = false;
};
stCoverState g_cover;

}  // namespace

cGraphics::cGraphics() {
    m_drawParams.flags = stDrawParams::kFlagGraphic;
}

cGraphics::~cGraphics() {
    // The effect goes before the mask it reads.
    m_particleEffect.reset();
    // The cover must never outlive its graphic.
    if (g_cover.graphic == this) g_cover.graphic = nullptr;
    ForgetReloaderRecord();
    // Both glint flags lead to the same removal. The manager keeps plain pointers and its Update
    // calls into them, so this graphic must leave its pending and location lists before the memory
    // goes.
    if (m_glint || m_glintHo) GetGlintsManager().RemoveGraphics(this);
    if (m_type == kGraphicsVideo) PG50::TPlatform::OrphanTextureRefreshListener(this);
}

void cGraphics::Release() {
    // The count starts at 1 for the creator, so a graphic that never had AddRef is deleted by its
    // first Release; after one AddRef the count goes 2, 1 and the graphic lives on.
    if (--m_refCount <= 0) delete this;
}

// --- The cover ---

cGraphics* cGraphics::GetCover() {
    return g_cover.graphic;
}

bool cGraphics::IsCoverMode() {
    return g_cover.mode;
}

void cGraphics::SetCoverMode(bool on) {
    // Switching the mode off leaves the nominated graphic in place; only ClearCover,
    // ResetCoverState and that graphic's destructor drop it.
    g_cover.mode = on;
}

void cGraphics::ClearCover() {
    g_cover.graphic = nullptr;
}

void cGraphics::ResetCoverState() {
    g_cover.graphic = nullptr;
    g_cover.mode = false;
}

void cGraphics::NominateCover() {
    // The first graphic to qualify stays the cover until it is cleared, so later calls return
    // here. The owner is needed because both host queries below take it.
    if (g_cover.graphic || !m_visible || !m_owner) return;
    if (m_drawParams.blendMode != PG50::kBlendNormal) return;
    cScriptHost& host = GetScriptHost();
    if (!host.FindGraphics(m_owner, "back_render_target")) return;
    // Both alphas must be full: an owner at 1.0 with this graphic at 0.5 gives 0.5 and does not
    // qualify, since what lies behind would still show through.
    if (host.GetObjectWorldAlpha(m_owner) * m_opacity >= 1.0f) g_cover.graphic = this;
}

// --- State ---

void cGraphics::ForgetReloaderRecord() {
    // The record is found by the address of this member, not by the texture it holds, so it
    // concerns this graphic alone even when others share the picture.
    GetImageReloader().RemoveImage(&m_texture);
}

void cGraphics::SetTexture(const PG50::TTextureRef& texture) {
    // Compared before the assignment: setting the same texture again keeps the reloader's record,
    // while a different one drops the record of the old picture.
    if (texture != m_texture) ForgetReloaderRecord();
    m_texture = texture;
    m_drawParams.sourceRect =
        texture ? PG50::TRect(0, 0, int32_t(texture->GetWidth()), int32_t(texture->GetHeight())) : PG50::TRect();
    m_boundsValid = false;
}

void cGraphics::SetSourceRect(const PG50::TRect& rect) {
    m_drawParams.sourceRect = rect;
    m_drawParams.flags |= stDrawParams::kFlagSourceRect;
    m_boundsValid = false;
}

int32_t cGraphics::GetWidth() const {
    return m_tiled ? m_textureModeRect.Width() : m_drawParams.sourceRect.Width();
}

int32_t cGraphics::GetHeight() const {
    return m_tiled ? m_textureModeRect.Height() : m_drawParams.sourceRect.Height();
}

void cGraphics::SetColor(const PG50::TColor& colour) {
    m_drawParams.r = colour.r;
    m_drawParams.g = colour.g;
    m_drawParams.b = colour.b;
    m_drawParams.a = colour.a;
}

void cGraphics::SetShadow(const PG50::TVec2& offset, const PG50::TColor& colour) {
    // The squared length is enough to tell zero from non-zero, whatever the signs: (-3, 0) gives
    // 9. A zero offset only switches the shadow off and leaves the last offset and colour stored.
    m_shadowOn = offset.x * offset.x + offset.y * offset.y > 0.0f;
    if (!m_shadowOn) return;
    m_shadowOffset = offset;
    m_shadowColor = colour;
}

void cGraphics::SetVisible(bool visible, float fadeTime) {
    if (visible == m_visible) return;
    m_visible = visible;
    const bool instant = !(fadeTime > 0.0f);
    // An instant show restarts even a running effect, while a fading show leaves an active one
    // undisturbed. Glints are left out because the glints manager restarts them in turn.
    if (visible && m_particleEffect && m_enabled && !m_glint && (instant || !m_particleEffect->IsActive())) {
        m_particleEffect->Restart();
    }
    if (fadeTime > 0.0f) {
        // Resume from the present opacity, so turning back mid-fade never jumps.
        m_fadeLength = fadeTime;
        // With a fade of 2 seconds and opacity 0.25, showing starts at 0.5 seconds and hiding at
        // 1.5, the share of the fade already covered in that direction.
        m_fadeTime = (visible ? m_opacity : 1.0f - m_opacity) * fadeTime;
    } else {
        m_fadeLength = 0.0f;
        m_fadeTime = 0.0f;
        SetOpacity(visible ? 1.0f : 0.0f);
    }
}

void cGraphics::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // Unlike an instant show, enabling never restarts an effect that is still active.
    if (enabled && m_visible && m_particleEffect && !m_particleEffect->IsActive()) m_particleEffect->Restart();
}

bool cGraphics::OnTexturesRefreshed() {
    if (m_type == kGraphicsText) m_textDirty = true;
    if (m_type == kGraphicsVideo) m_frameDirty = true;
    return true;
}

void cGraphics::CopyFrom(const cGraphics& other) {
    // Copying onto itself would destroy its own effect and drop a text or video texture.
    if (&other == this) return;
    CopyTransform(other);
    m_type = other.m_type;
    m_maskObject = other.m_maskObject;
    m_maskGraphics = other.m_maskGraphics;
    m_particleTarget = other.m_particleTarget;
    m_moveInto = other.m_moveInto;
    // A copy runs its own effect of the same file, its masks found anew.
    m_particleMask.Clear();
    m_particleEffect.reset();
    if (m_type == kGraphicsParticles && other.m_particleEffect) {
        // The path comes from the other graphic because m_source is not copied until further down.
        // Without a particles manager the copy has no effect.
        if (cParticlesManager* particles = GetAppParticlesManager()) m_particleEffect.reset(particles->CreateEffect(other.m_source));
    }
    m_alphaMask = other.m_alphaMask;
    m_alphaVideo = other.m_alphaVideo;
    m_loop = other.m_loop;
    m_loopsCount = other.m_loopsCount;
    if (m_type == kGraphicsVideo) CopyVideoFrom(other);
    CopyTextFrom(other);
    m_name = other.m_name;
    m_animation = other.m_animation;
    m_visible = other.m_visible;
    m_enabled = other.m_enabled;
    m_pickMask = other.m_pickMask;
    m_loaded = other.m_loaded;
    m_drawParams = other.m_drawParams;
    // Must run before m_texture is replaced, while the old and new textures can still be compared.
    if (m_texture != other.m_texture) ForgetReloaderRecord();
    // A text or video texture is not shared: the copy fills its own.
    const bool ownTexture = other.HasTextGraphic() || m_type == kGraphicsVideo;
    m_texture = ownTexture ? PG50::TTextureRef() : other.m_texture;
    m_source = other.m_source;
    m_textureModeRect = other.m_textureModeRect;
    m_tiled = other.m_tiled;
    m_index = -1;
    m_boundsValid = false;
    if (m_type == kGraphicsVideo) {
        // Its own streams, opened as a load opens them.
        m_loaded = false;
        if (other.m_loaded) Load();
    }
}

void CopyColor4(const float colour[4], cGraphics* graphics) {
    if (!graphics || !colour) return;
    graphics->SetColor(PG50::TColor(colour[0], colour[1], colour[2], colour[3]));
}

void CenterAllGraphicPivots(const std::vector<cGraphics*>& graphics) {
    if (graphics.empty()) return;
    cGraphics* first = graphics.front();
    for (cGraphics* g : graphics) {
        if (!g) continue;
        if (g->GetType() == kGraphicsParticles) {
            // When the first graphic is not a particle system, its pivot was already centred in
            // the first pass: a 100 x 60 picture puts later particle systems at (50, 30). A null
            // first entry leaves them where they are.
            if (first) g->SetPosition(first->GetPivot());
        } else {
            // The size is converted before halving, so an odd width keeps its half: 101 gives
            // 50.5.
            g->SetPivot(PG50::TVec2(float(g->GetWidth()) * 0.5f, float(g->GetHeight()) * 0.5f));
        }
        g->InvalidateMatrix();
    }
}
