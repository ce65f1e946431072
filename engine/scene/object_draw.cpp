// cObject: drawing, clipping to the bounds, the render-target pool's pictures
// and the mask sequence.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/geometry.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/render_target_pool.h"
#include "script/script_host.h"

namespace {

// Truncates towards zero into the int range (NaN gives 0).
int32_t ToInt(float value) {
    // NaN is the one value unequal to itself. It must go first, because both range tests below are
    // false for it and the cast would then be undefined.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31, so anything that reaches it is clamped before
    // the cast could overflow.
    if (value >= 2147483520.0f) return INT_MAX;
    if (value <= -2147483520.0f) return -INT_MAX;
    return int32_t(value);
}

}  // namespace

void cObject::Draw() {
    // The negated test also turns away a NaN opacity. m_visible is not consulted: opacity and the
    // loaded flag alone decide.
    if (!(m_opacity > 0.0f) || !m_loaded) return;
    cObjectWalkGuard walk;
    // Must stay ahead of the clip push, since this return pops nothing.
    if (DrawFromRenderTarget()) return;

    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    // Kept in a local so that push and pop stay paired even if the flag changes while the children
    // draw.
    const bool clip = m_clipByBounds && renderer;
    if (clip) {
        const PG50::TRect bounds = GetBoundingRect(false);
        const PG50::TMat4 world = renderer->GetWorldMatrix();
        // Only scale and translation are taken from the matrix. With sx 0.5 and tx 20, a left edge
        // of 100 lands at 70.
        const float sx = world.m[0], sy = world.m[5], tx = world.m[12], ty = world.m[13];
        PG50::TRect rect(ToInt(float(bounds.left) * sx + tx), ToInt(float(bounds.top) * sy + ty),
                         ToInt(float(bounds.right) * sx + tx), ToInt(float(bounds.bottom) * sy + ty));
        rect.left = std::max(rect.left, 0);
        rect.top = std::max(rect.top, 0);
        PG50::TPoint screen;
        if (GetScriptHost().GetScreenSize(screen)) {
            rect.right = std::min(rect.right, ToInt(float(screen.x) * sx + tx));
            rect.bottom = std::min(rect.bottom, ToInt(float(screen.y) * sy + ty));
        }
        renderer->PushClippingRectangle(rect);
    }

    const cRenderTargetPool& pool = GetRenderTargetPool();
    float alpha = GetWorldAlpha();
    // While the pool renders this object, it draws at full strength; its opacity is applied once,
    // when DrawFromRenderTarget draws the finished texture. Other objects drawn in such a pass use
    // their own opacity without their ancestors' share, while a one-shot pass keeps the full world
    // alpha.
    if (m_useRenderTarget && pool.GetCurrentObject() == this) {
        alpha = 1.0f;
    } else if (pool.IsRendering() && !pool.IsRenderingOneShot()) {
        alpha = m_opacity;
    }

    if (m_maskSequenceActive) {
        if (m_maskTexture && !m_graphics.empty()) {
            cGraphics* first = m_graphics.front();
            first->GetWorldMatrix();
            stDrawParams params = first->GetDrawParams();
            params.alpha = first->GetOpacity() * alpha;
            params.sourceRect =
                PG50::TRect(0, 0, int32_t(m_maskTexture->GetWidth()), int32_t(m_maskTexture->GetHeight()));
            params.flags |= stDrawParams::kFlagSourceRect;
            // Only normal blending is swapped inside a render target; a graphic with another mode
            // keeps it.
            if (params.blendMode == PG50::kBlendNormal && pool.IsRendering()) {
                params.blendMode = PG50::kBlendRenderTarget;
            }
            m_maskTexture->Draw(params);
        }
        if (clip) renderer->PopClippingRectangle();
        // An active mask sequence replaces the whole drawing: the other graphics, the children and
        // the draw callback are skipped, even when there is no mask texture yet.
        return;
    }

    // Indexed loops that read the size again each pass survive a list that changes during drawing,
    // where iterators could dangle. Children come after graphics and so lie on top.
    for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->Draw(alpha);
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->Draw();
    if (clip) renderer->PopClippingRectangle();
    // Called through a copy, since the callback may clear the member, and after the pop, so its
    // drawing is not held to the bounds.
    if (DrawCallback callback = m_drawCallback) callback(this);
}

cScopedGameClip::cScopedGameClip(const PG50::TRect& area) {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer || area.Width() <= 0 || area.Height() <= 0) return;
    const PG50::TMat4 world = renderer->GetWorldMatrix();
    const float sx = world.m[0], sy = world.m[5], tx = world.m[12], ty = world.m[13];
    // A pixel is inside when its middle is: edges round to the nearest.
    const auto edge = [](float value) { return ToInt(std::floor(value + 0.5f)); };
    const PG50::TRect in = renderer->GetClippingRectangle();
    PG50::TRect clip(std::max(in.left, edge(float(area.left) * sx + tx)),
                     std::max(in.top, edge(float(area.top) * sy + ty)),
                     std::min(in.right, edge(float(area.right) * sx + tx)),
                     std::min(in.bottom, edge(float(area.bottom) * sy + ty)));
    // Without overlap the edges cross: a clip in force of 0 to 100 and an area of 150 to 200 give
    // left 150 and right 100. Right becomes 150, an empty width rather than a negative one.
    if (clip.right < clip.left) clip.right = clip.left;
    if (clip.bottom < clip.top) clip.bottom = clip.top;
    renderer->PushClippingRectangle(clip);
    m_pushed = true;
}

cScopedGameClip::~cScopedGameClip() {
    if (!m_pushed) return;
    if (PG50::TRenderer* renderer = PG50::TRenderer::GetInstance()) renderer->PopClippingRectangle();
}

void cObject::DrawInLocalSpace() {
    // Copied by value, because the returned matrix is cached in the member overwritten below.
    const PG50::TMat3 world = GetWorldMatrix();
    InvalidateTransform();
    m_worldMatrix = PG50::TMat3();
    // Marking the identity as valid stops GetWorldMatrix from recomputing it. The invalidation has
    // to come first, so that children and graphics derive their matrices anew from the identity.
    // The qualified Draw call bypasses a kind's override, which may itself be the caller.
    m_matrixValid = true;
    cObject::Draw();
    m_worldMatrix = world;
    InvalidateTransform();
}

bool cObject::DrawFromRenderTarget() {
    cRenderTargetPool& pool = GetRenderTargetPool();
    if (m_useRenderTarget && !pool.IsRendering()) {
        if (const PG50::TTextureRef texture = pool.ReleaseEveryFrame(this)) {
            // Back by exactly the shift it was rendered with.
            const float shift = pool.GetRenderShift();
            texture->Draw(MakeDrawParams(PG50::TVec2(-shift, 0.0f), m_opacity, 1.0f));
            return true;
        }
    }
    // Once the back target is marked as drawn, every later object reports itself handled, which
    // ends the picture at that point.
    if (pool.IsBackTargetDrawn()) return true;
    if (m_backRenderTarget && !m_useRenderTarget && pool.IsRendering() && pool.GetCurrentObject() == this) {
        // The one-shot picture holds everything drawn before this object.
        pool.SetBackTargetDrawn(true);
        return true;
    }
    return false;
}

void cObject::RenderToTexture() {
    CreateMaskTexture();
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!m_maskTexture || m_graphics.empty() || !renderer) return;
    // From here on no path may return early, or the render target would stay bound.
    if (!renderer->BeginRenderTarget(m_maskTexture)) return;
    const bool in2d = renderer->Begin2d();
    // Cleared first: the masks multiply, so last frame's picture must not
    // stay under this one.
    renderer->FillRect(PG50::TRect(0, 0, int32_t(m_maskTexture->GetWidth()), int32_t(m_maskTexture->GetHeight())),
                       PG50::TColor{0.0f, 0.0f, 0.0f, 0.0f});
    m_graphics.front()->DrawAt(PG50::TVec2(0.0f, 0.0f));
    for (size_t i = 0; i < m_maskObjects.size(); ++i) {
        cObject* mask = m_maskObjects[i];
        // A mask needs a graphic of its own to multiply with.
        if (!mask->m_enabled || mask->m_graphics.empty()) continue;
        mask->m_graphics.front()->SetBlendMode(PG50::kBlendMultiply);
        const bool hidden = !mask->m_visible;
        // Draw needs opacity above zero and loaded resources, so a hidden mask is shown without a
        // fade for this one draw and hidden again afterwards. The call is not recursive, so its
        // children keep their own visibility.
        if (hidden) mask->SetVisible(true, 0.0f, false);
        mask->Draw();
        if (hidden) mask->SetVisible(false, 0.0f, false);
    }
    if (in2d) renderer->End2d();
    renderer->EndRenderTarget();
}
