// cGraphics: the world matrix and drawing (cover, shadow and strokes, body,
// frame cross-fades, tiled and scrolling quads, screen draws).
#include <algorithm>
#include <cmath>

#include "media/particle_effect.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/appear_mask_effect.h"
#include "scene/graphics.h"
#include "scene/render_target_pool.h"
#include "scene/transform_controller.h"
#include "script/script_host.h"

namespace {

// More stroke copies per side than this are not drawn: an outline is a few
// pixels wide, and a huge offset from data must not stall the frame.
constexpr int32_t kMaxStrokeSteps = 64;

// Calls draw(t) for the stroke positions along one axis of offset s: from -s
// to s in steps of s / (whole part of s), leaving out 0. An offset below 1
// has no whole part and gives the single copy at -s.
template <typename Draw>
void ForEachStrokeStep(float s, Draw draw) {
    if (!(s > 0.0f)) return;
    const float whole = std::floor(s);
    if (whole < 1.0f) {
        draw(-s);
        return;
    }
    int32_t steps = kMaxStrokeSteps;
    if (whole < float(kMaxStrokeSteps)) {
        steps = int32_t(whole);
    } else {
        static bool said = false;
        if (!said) {
            said = true;
            PG50::pfWriteDbg("Graphics stroke of %g pixels drawn with %d copies per side", double(s), kMaxStrokeSteps);
        }
    }
    const float step = s / float(steps);
    for (int32_t k = -steps; k <= steps; ++k) {
        if (k != 0) draw(float(k) * step);
    }
}

}  // namespace

// --- World matrix ---

const PG50::TMat3& cGraphics::GetWorldMatrix() {
    cScriptHost* host = m_owner ? &GetScriptHost() : nullptr;
    const bool ownerValid = !host || host->IsObjectMatrixValid(m_owner);
    if (m_matrixValid && ownerValid && !m_overrideMatrix && m_type != kGraphicsAnimation) return m_drawParams.matrix;

    // The owner first: rebuilding its matrix may mark this one stale.
    const PG50::TMat3 ownerMatrix = host ? host->GetObjectWorldMatrix(m_owner) : PG50::TMat3();
    if (!m_overrideMatrix && !m_matrixValid) UpdateMatrix();
    const PG50::TMat3& base = m_overrideMatrix ? *m_overrideMatrix : m_localMatrix;
    PG50::TMat3 m = base;
    if (m_type == kGraphicsAnimation) {
        const int32_t current = m_animation.currentFrame;
        if (current >= 0 && size_t(current) < m_animation.frames.size()) {
            const stAnimationFrame& frame = m_animation.frames[size_t(current)];
            m = PG50::TMat3::Translation(frame.xOffset, frame.yOffset) * base;
        }
    }
    if (host) m *= ownerMatrix;
    m_drawParams.matrix = m;
    m_boundsValid = false;
    m_matrixValid = true;
    return m_drawParams.matrix;
}

const PG50::TRect& cGraphics::GetBoundingRect() {
    GetWorldMatrix();
    if (!m_boundsValid) {
        m_boundingRect = TransformRectBounds(PG50::TRect(0, 0, GetWidth(), GetHeight()), m_drawParams.matrix);
        m_boundsValid = true;
    }
    return m_boundingRect;
}

// --- One draw ---

void cGraphics::Draw(float parentAlpha) {
    cGraphics* cover = GetCover();
    if (IsCoverMode() && cover) {
        if (cover != this) return;
        ClearCover();
    } else if (!IsCoverMode() && cover == this) {
        ClearCover();
    }
    if (m_overrideOpacity && m_visible) SetOpacity(*m_overrideOpacity);
    if (!(m_opacity > 0.0f && parentAlpha > 0.0f)) return;
    if (m_shadowOn) DrawShadow(parentAlpha);

    GetWorldMatrix();
    m_drawParams.alpha = m_opacity * parentAlpha;
    const int32_t storedBlend = m_drawParams.blendMode;
    if (storedBlend == PG50::kBlendNormal && GetRenderTargetPool().IsRendering()) {
        m_drawParams.blendMode = PG50::kBlendRenderTarget;
    }
    DrawBody();
    // A bitmap text is drawn glyph by glyph unless it was rendered into a
    // texture (as a particle mask).
    if (m_bitmapText && !m_texture) DrawBitmapText();
    DrawParticles();
    if (m_appearMask && !m_appearMask->IsEnded()) {
        m_appearMask->SetMatrix(m_drawParams.matrix);
        m_appearMask->Draw();
    }
    m_drawParams.blendMode = storedBlend;
}

void cGraphics::DrawBody() {
    if (!m_texture) return;
    if (m_type == kGraphicsAnimation) {
        DrawAnimationFrame(m_drawParams.alpha);
        return;
    }
    if (m_type == kGraphicsVideo) UploadVideoFrame();
    DrawTexture(m_texture, m_drawParams);
}

void cGraphics::DrawTexture(const PG50::TTextureRef& texture, const stDrawParams& params) {
    if (!texture) return;
    if (m_uvOffset == PG50::TVec2(0.0f, 0.0f) && !m_tiled) {
        texture->Draw(params);
    } else {
        DrawQuad(texture, params);
    }
}

void cGraphics::DrawShadow(float parentAlpha) {
    const PG50::TColor savedColour = GetColor();
    const PG50::TVec2 savedPosition = m_position;
    // The nested draws must not draw a shadow of the shadow.
    m_shadowOn = false;
    SetColor(m_shadowColor);
    const float alpha = parentAlpha * m_shadowColor.a;
    if (!m_stroke) {
        SetPosition(savedPosition + m_shadowOffset);
        Draw(alpha);
    } else {
        ForEachStrokeStep(m_shadowOffset.x, [&](float t) {
            SetPosition(savedPosition + PG50::TVec2(t, 0.0f));
            Draw(alpha);
        });
        ForEachStrokeStep(m_shadowOffset.y, [&](float t) {
            SetPosition(savedPosition + PG50::TVec2(0.0f, t));
            Draw(alpha);
        });
    }
    SetColor(savedColour);
    m_shadowOn = true;
    SetPosition(savedPosition);
}

void cGraphics::DrawAnimationFrame(float alpha) {
    const stFrameAnimation& a = m_animation;
    const bool crossFade = m_drawParams.blendMode == PG50::kBlendAdditive && a.nextFrame >= 0 &&
                           size_t(a.nextFrame) < a.frames.size();
    if (!crossFade) {
        DrawTexture(m_texture, m_drawParams);
        return;
    }
    stDrawParams current = m_drawParams;
    current.alpha = alpha * (1.0f - a.nextFraction);
    DrawTexture(m_texture, current);

    const stAnimationFrame& next = a.frames[size_t(a.nextFrame)];
    const int32_t t = next.textureIndex;
    if (t < 0 || size_t(t) >= a.textures.size() || !a.textures[size_t(t)]) return;
    stDrawParams params = m_drawParams;
    params.alpha = alpha * a.nextFraction;
    params.sourceRect = next.rect;
    params.flags |= stDrawParams::kFlagSourceRect;
    PG50::TMat3 m = PG50::TMat3::Translation(next.xOffset, next.yOffset) * GetLocalMatrix();
    const bool movedByController = m_controller && m_controller->GetKeyCount(kPropertyPosition) > 0;
    if (m_owner && !movedByController) m *= GetScriptHost().GetObjectWorldMatrix(m_owner);
    params.matrix = m;
    DrawTexture(a.textures[size_t(t)], params);
}

bool cGraphics::GetTextureQuad(const stDrawParams& params, PG50::TVec2 corners[4], PG50::TVec2& uvTopLeft,
                               PG50::TVec2& uvBottomRight) const {
    return GetQuadOf(m_texture, params, corners, uvTopLeft, uvBottomRight);
}

bool cGraphics::GetQuadOf(const PG50::TTextureRef& texture, const stDrawParams& params, PG50::TVec2 corners[4],
                          PG50::TVec2& uvTopLeft, PG50::TVec2& uvBottomRight) const {
    if (!texture) return false;
    stDrawParams quad = params;
    if (m_tiled) {
        // A rectangle larger than the texture gives coordinates beyond 0..1,
        // which the repeating map mode tiles.
        quad.sourceRect = m_textureModeRect;
        quad.flags |= stDrawParams::kFlagSourceRect;
    }
    if (!texture->GetQuad(quad, corners, uvTopLeft, uvBottomRight)) return false;
    uvTopLeft += m_uvOffset;
    uvBottomRight += m_uvOffset;
    const int32_t height = GetHeight();
    if (height > 0) {
        uvTopLeft.y += 1.0f / float(height);
        uvBottomRight.y -= 1.0f / float(height);
    }
    return true;
}

void cGraphics::DrawQuad(const PG50::TTextureRef& texture, const stDrawParams& params) {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer) return;
    PG50::TVec2 corners[4];
    PG50::TVec2 uvTopLeft, uvBottomRight;
    if (!GetQuadOf(texture, params, corners, uvTopLeft, uvBottomRight)) return;
    PG50::TTransformedLitVert vertices[4];
    const PG50::TColor32 colour(PG50::TColor(params.r, params.g, params.b, params.a * params.alpha));
    PG50::CreateVertsFromRect(vertices, corners, uvTopLeft, uvBottomRight, colour);
    // An axis repeats only where the picture is tiled past its own size or
    // scrolls. Along one it spans once, the filter would carry its far edge
    // onto its near one: a frame's side edge, tiled down and clear but for
    // its rim, drew a faint copy of the rim inside the frame wherever it
    // stood off the pixel grid (a half-pixel place, a scaled screen).
    const auto repeats = [](float from, float to, float offset, float direction) {
        return offset != 0.0f || direction != 0.0f || std::min(from, to) < 0.0f || std::max(from, to) > 1.0f;
    };
    const bool repeatU = repeats(uvTopLeft.x, uvBottomRight.x, m_uvOffset.x, m_uvDirection.x);
    const bool repeatV = repeats(uvTopLeft.y, uvBottomRight.y, m_uvOffset.y, m_uvDirection.y);
    PG50::TBasicEffect* effect = renderer->GetDefault2dEffect();
    effect->SetTexture(texture);
    effect->SetTextureMapMode(repeatU ? PG50::TBasicEffect::kMapRepeat : PG50::TBasicEffect::kMapNormal,
                              repeatV ? PG50::TBasicEffect::kMapRepeat : PG50::TBasicEffect::kMapNormal);
    effect->SetBlendMode(params.blendMode);
    renderer->DrawVertices(PG50::TRenderer::kTriangleFan, PG50::TVertexSet(vertices, 4));
    effect->SetTextureMapMode(PG50::TBasicEffect::kMapNormal, PG50::TBasicEffect::kMapNormal);
    effect->SetBlendMode(PG50::kBlendNormal);
    effect->SetTexture(PG50::TTextureRef());
}

// --- Screen draws ---

void cGraphics::DrawAt(const PG50::TVec2& position) {
    if (!m_texture && !m_particleEffect) return;
    stDrawParams params = m_drawParams;
    params.matrix = PG50::TMat3::Translation(position.x, position.y);
    params.r = params.g = params.b = params.a = 1.0f;
    params.alpha = 1.0f;
    if (m_texture) m_texture->Draw(params);
    if (m_particleEffect && m_particleEffect->IsActive()) {
        m_particleEffect->SetTransform(params.matrix);
        m_particleEffect->Render();
    }
}

void cGraphics::DrawWithTransform(const PG50::TMat3& matrix, uint32_t colour, float alpha,
                                  const PG50::TRect* sourceRect) {
    if (!m_texture || !(alpha > 0.0f)) return;
    stDrawParams params = m_drawParams;
    params.matrix = matrix;
    const PG50::TColor c = PG50::TColor32(colour).ToColor();
    params.r = c.r;
    params.g = c.g;
    params.b = c.b;
    params.a = c.a;
    params.alpha = alpha;
    if (sourceRect) {
        params.sourceRect = *sourceRect;
        params.flags |= stDrawParams::kFlagSourceRect;
    }
    m_texture->Draw(params);
}
