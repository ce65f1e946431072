// cTutorial: the targets added to a message. Each gets a hole in a small
// darkening texture stretched over the screen (cut on the CPU only when a
// target comes or the texture is made again) and an arrow of its own, and an
// automatically placed window can move into the free area nearest to all
// the targets.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aids/tutorial.h"
#include "core/geometry.h"
#include "media/image_reloader.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation.h"

// --- The texture ---

void cTutorial::MakeHighlightTexture() {
    // Creation can fail and leave the member null, which the callers test before cutting.
    m_highlightTexture = PG50::TTexture::Create(kHighlightTextureWidth, kHighlightTextureHeight, true,
                                                PG50::TTexture::kTypeEffect);
    if (!m_highlightTexture) return;
    const PG50::TRect whole(0, 0, kHighlightTextureWidth, kHighlightTextureHeight);
    if (PG50::TRenderer* renderer = PG50::TRenderer::GetInstance()) {
        renderer->FillRect(whole, PG50::TColor(0.0f, 0.0f, 0.0f, 1.0f), m_highlightTexture);
    } else {
        uint32_t pitch = 0;
        // Without a renderer the same opaque black is written by hand. The pitch counts pixels,
        // not bytes, and can exceed the width, so the fill goes row by row.
        if (uint32_t* pixels = m_highlightTexture->Lock(&pitch, PG50::TTexture::kLockWrite)) {
            for (int32_t y = 0; y < kHighlightTextureHeight; ++y)
                std::fill_n(pixels + size_t(y) * pitch, size_t(kHighlightTextureWidth), 0xFF000000u);
            m_highlightTexture->Unlock();
        }
    }
    // A refresh of the device's textures drops it; the next update cuts it
    // again.
    if (!m_textureRegistered) {
        // The reloader is given the address of the member, not the texture itself, so one
        // registration serves each texture made later. The flag prevents a second one when the
        // texture is made again.
        GetImageReloader().AddImage(&m_highlightTexture, 0, false, true);
        m_textureRegistered = true;
    }
}

// Makes a wholly dark texture and cuts the main target's hole, which the empty name finds. Extra
// targets are left to the caller, as in RebuildHighlight.
void cTutorial::StartHighlightTexture() {
    MakeHighlightTexture();
    if (cObject* target = FindTarget(std::string())) {
        CutHighlight(target->GetBoundingRect(true));
        // At scale zero m_highlight draws nothing itself, so it does not darken the screen a
        // second time on top of the texture. CutHighlight can go on using it, because it reads
        // only its texture and source rectangle.
        if (m_highlight) m_highlight->SetScale(PG50::TVec2(0.0f, 0.0f));
    }
}

void cTutorial::ReleaseHighlightTexture() {
    if (m_textureRegistered) {
        // The reloader must let go of the member's address before the texture is dropped.
        GetImageReloader().RemoveImage(&m_highlightTexture);
        m_textureRegistered = false;
    }
    m_highlightTexture.reset();
}

// Stretches the alpha of m_highlight's picture over the rectangle and merges it into the darkening
// texture. Alpha is only ever lowered here, so cutting the same hole twice changes nothing, but
// the hole of a target that has moved closes only when the texture is made anew.
void cTutorial::CutHighlight(const PG50::TRect& rect) {
    if (!m_highlightTexture || !m_highlight) return;
    const PG50::TTextureRef source = m_highlight->GetTexture();
    if (!source) return;
    const PG50::TPoint screen = ScreenSize();
    const PG50::TRect sourceRect = m_highlight->GetSourceRect();
    const int32_t gw = sourceRect.Width(), gh = sourceRect.Height();
    if (screen.x <= 0 || screen.y <= 0 || gw <= 0 || gh <= 0) return;

    const int32_t tw = int32_t(m_highlightTexture->GetWidth());
    const int32_t th = int32_t(m_highlightTexture->GetHeight());
    // sx and sy turn screen pixels into texels, stepX and stepY are the screen pixels one source
    // texel covers. With a screen 1000 wide, a texture of 250, and a picture of 50 texels over a
    // target of 200 pixels, sx is 0.25 and stepX is 4, so each source texel covers one texel
    // across.
    const float sx = float(tw) / float(screen.x), sy = float(th) / float(screen.y);
    const float stepX = float(rect.right - rect.left) / float(gw);
    const float stepY = float(rect.bottom - rect.top) / float(gh);
    // Only x takes the letterbox margin. DrawHighlightTexture moves the texture back by the same
    // amount, and the two must stay in step or the holes drift off their targets.
    const float ox = float(rect.left) + ScreenOffset(), oy = float(rect.top);

    uint32_t dstPitch = 0, srcPitch = 0;
    // Locked for reading as well, because the alpha already there decides the result.
    uint32_t* dst = m_highlightTexture->Lock(&dstPitch, PG50::TTexture::kLockReadWrite);
    if (!dst) return;
    const uint32_t* src = source->Lock(&srcPitch, PG50::TTexture::kLockRead);
    if (!src) {
        // The first lock has to be given back when the second one fails.
        m_highlightTexture->Unlock();
        return;
    }
    const int32_t sw = int32_t(source->GetWidth()), sh = int32_t(source->GetHeight());
    // Each source texel covers the texels from where it lands to where the
    // next one does (at least its own): a target larger than the picture
    // gets a whole hole, not a grid of dots.
    const auto span = [](float from, float to, int32_t limit, int32_t& first, int32_t& last) {
        // From 10.2 to 13.9 the texels 10, 11 and 12 are covered, and the next span starts at 13,
        // so neighbours meet without a gap. From 10.2 to 10.6 both ends floor to 10, and the max
        // still gives texel 10.
        first = int32_t(std::floor(from));
        last = std::max(first + 1, int32_t(std::floor(to)));
        // Holes of targets beyond the screen's edges are cut where they meet
        // it, and nowhere outside the texture.
        first = std::max(first, 0);
        last = std::min(last, limit);
        // False means that nothing of the span lies on the texture, and the caller skips that row
        // or column.
        return first < last;
    };
    for (int32_t i = 0; i < gh; ++i) {
        const int32_t sy0 = sourceRect.top + i;
        int32_t ty0 = 0, ty1 = 0;
        // The source rectangle may reach beyond its texture, so rows outside it are skipped before
        // any texel is read. The columns get the same test below.
        if (sy0 < 0 || sy0 >= sh ||
            !span((oy + float(i) * stepY) * sy, (oy + float(i + 1) * stepY) * sy, th, ty0, ty1))
            continue;
        for (int32_t j = 0; j < gw; ++j) {
            const int32_t sx0 = sourceRect.left + j;
            int32_t tx0 = 0, tx1 = 0;
            if (sx0 < 0 || sx0 >= sw ||
                !span((float(j) * stepX + ox) * sx, (float(j + 1) * stepX + ox) * sx, tw, tx0, tx1))
                continue;
            const uint32_t hole = src[size_t(sy0) * srcPitch + size_t(sx0)] >> 24;
            for (int32_t ty = ty0; ty < ty1; ++ty) {
                uint32_t* row = dst + size_t(ty) * dstPitch;
                for (int32_t tx = tx0; tx < tx1; ++tx) {
                    // The lower alpha wins, so the dark border of one picture cannot close a hole
                    // cut earlier: 40 in the texture against 255 in the picture stays 40. This
                    // also settles the case of several source texels landing on one texel.
                    const uint32_t alpha = std::min(row[tx] >> 24, hole);
                    row[tx] = (row[tx] & 0x00FFFFFFu) | (alpha << 24);
                }
            }
        }
    }
    source->Unlock();
    m_highlightTexture->Unlock();
}

// Restores the holes of the current message. A missing texture is first made with the main
// target's hole, then the extra targets are cut. Targets that cannot be found are passed over.
void cTutorial::RebuildHighlight() {
    if (!m_current.highlighted) return;
    if (!m_highlightTexture) StartHighlightTexture();
    if (!m_highlightTexture) return;
    for (size_t i = 0; i < m_current.extraTargets.size(); ++i) {
        if (cObject* target = FindTarget(m_current.extraTargets[i].name)) CutHighlight(target->GetBoundingRect(true));
    }
}

// Expects m_highlightTexture to exist, since it is used here without a test.
void cTutorial::DrawHighlightTexture(float alpha) {
    const PG50::TPoint screen = ScreenSize();
    if (screen.x <= 0 || screen.y <= 0) return;
    stDrawParams params = MakeDrawParams(PG50::TVec2(0.0f, 0.0f), alpha, 1.0f);
    // A texture 256 wide on a screen of 1024 is drawn at a scale of 4, the inverse of the factor
    // CutHighlight uses.
    params.matrix = PG50::TMat3::Scale(float(screen.x) / float(m_highlightTexture->GetWidth()),
                                       float(screen.y) / float(m_highlightTexture->GetHeight()));
    // Centred on the screen, the letterbox margin included.
    params.matrix.SetTranslation(PG50::TVec2(-ScreenOffset(), 0.0f));
    params.blendMode = PG50::kBlendNormal;
    m_highlightTexture->Draw(params);
}

// --- Adding a target ---

void cTutorial::AddTarget(const std::string& name, const PG50::TVec2& arrowOffset, float arrowAngle) {
    if (!m_window) return;
    stTutorialTarget target;
    target.name = name;
    target.arrowOffset = arrowOffset;
    target.arrowAngle = arrowAngle;
    if (!m_queue.empty()) {
        // With messages waiting, the target belongs to the newest of them, so a target added
        // straight after queueing a message goes to that one. The message on screen is not
        // changed, and nothing is cut yet.
        m_queue.back().extraTargets.push_back(std::move(target));
        return;
    }
    m_current.extraTargets.push_back(std::move(target));
    // A closed message keeps the target for a restore, but nothing is cut
    // for it: a texture made now would darken the next message.
    if (!m_active) return;
    if (m_current.highlighted) {
        // A new texture starts with the main target's hole only, so this target's own is cut
        // afterwards in either case.
        if (!m_highlightTexture) StartHighlightTexture();
        if (m_highlightTexture) {
            if (cObject* object = FindTarget(name)) CutHighlight(object->GetBoundingRect(true));
        }
    }
    // The target must already be in m_current.extraTargets by now, because FindFreeRect reads the
    // list from there.
    if (m_replaceOnTargetAdd && m_current.IsAutomatic()) PlaceForTargets();
}

// --- The free area ---

void cTutorial::PlaceForTargets() {
    cObject* main = FindTarget(std::string());
    if (!main || !m_window || m_current.extraTargets.empty()) return;
    const PG50::TRect free = FindFreeRect();
    // An empty rectangle means no place was found. The window and its arrow then stay where they
    // are.
    if (free.Width() == 0 || free.Height() == 0) return;
    const PG50::TVec2 targetCentre = RectCenter(GetTargetRect(main));
    const PG50::TVec2 freeCentre = RectCenter(free);
    if (m_current.IsAutomatic()) {
        const PG50::TRect bounds = m_window->GetBoundingRect(true);
        // The pivot goes to the window's middle, so setting the position centres it on the free
        // place. Rounding down keeps both on whole pixels: a window 301 wide gets a pivot x of
        // 150.
        m_window->SetPivot(
            PG50::TVec2(std::floor(float(bounds.Width()) / 2.0f), std::floor(float(bounds.Height()) / 2.0f)));
        m_window->SetPosition(PG50::TVec2(std::floor(freeCentre.x), std::floor(freeCentre.y)));
        m_window->InvalidateBounds();
    }
    if (!m_arrow) return;
    const PG50::TVec2 toTarget = targetCentre - freeCentre;
    const float length = toTarget.Length();
    // The target in the free area's very centre gives no direction.
    if (!(length > 0.0f)) return;
    const PG50::TVec2 direction = toTarget / length;
    m_arrow->SetRotation(GetVectorAngle(direction) - 90.0f + m_current.arrowAngle);
    // The arrow stands its own height short of the target's centre, on the side facing the window.
    // That point is on the screen, while the arrow's position is relative to the window, hence the
    // position and pivot terms: with the window at (400, 300) and a pivot of (150, 100), screen
    // point (500, 300) becomes (250, 100).
    m_arrow->SetPosition(targetCentre - direction * float(m_arrowHeight) - m_window->GetPosition() +
                         m_window->GetPivot() + m_current.arrowOffset);
}

// Returns a window-sized rectangle, not the whole free area, or an empty one if there is no place.
// The edges of the screen and of the enlarged targets serve as cutting lines, and each pair of x
// lines with each pair of y lines makes a candidate. The work grows with the fourth power of the
// targets: three give 8 lines per axis, 28 pairs each, and so 784 candidates.
PG50::TRect cTutorial::FindFreeRect() {
    if (!m_window) return PG50::TRect();
    std::vector<cObject*> targets;
    if (cObject* main = FindTarget(std::string())) targets.push_back(main);
    for (size_t i = 0; i < m_current.extraTargets.size(); ++i) {
        if (cObject* extra = FindTarget(m_current.extraTargets[i].name)) targets.push_back(extra);
    }
    if (targets.empty()) return PG50::TRect();

    const PG50::TPoint screen = ScreenSize();
    const PG50::TRect windowRect = GetTargetRect(m_window);
    const int32_t ww = windowRect.Width(), wh = windowRect.Height();

    std::vector<PG50::TRect> grown;
    std::vector<PG50::TVec2> centres;
    std::vector<int32_t> xs{0, screen.x};
    std::vector<int32_t> ys{0, screen.y};
    PG50::TVec2 sum(0.0f, 0.0f);
    for (cObject* target : targets) {
        PG50::TRect t = GetTargetRect(target);
        // Targets grow by the arrow's size on each side, which leaves room for an arrow between
        // target and window.
        t.left -= m_arrowWidth;
        t.right += m_arrowWidth;
        t.top -= m_arrowHeight;
        t.bottom += m_arrowHeight;
        grown.push_back(t);
        centres.push_back(RectCenter(t));
        sum += centres.back();
        // The lines lie one pixel outside the enlarged target, so an area ending there does not
        // touch it.
        xs.push_back(t.left - 1);
        xs.push_back(t.right + 1);
        ys.push_back(t.top - 1);
        ys.push_back(t.bottom + 1);
    }
    const PG50::TVec2 average = sum / float(targets.size());
    // The loops take the later line as the right or bottom edge, which holds only for sorted
    // lines.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());

    // A candidate must score below the square of the screen's width to be taken at all. At a width
    // of 1000 that is 1000000, so an area 800 pixels from each of two targets, scoring 1280000, is
    // passed over.
    float best = float(screen.x) * float(screen.x);
    PG50::TRect found;
    for (size_t i = 0; i < xs.size(); ++i) {
        for (size_t j = i + 1; j < xs.size(); ++j) {
            if (xs[j] - xs[i] < ww) continue;
            for (size_t k = 0; k < ys.size(); ++k) {
                for (size_t l = k + 1; l < ys.size(); ++l) {
                    if (ys[l] - ys[k] < wh) continue;
                    const PG50::TRect candidate(xs[i], ys[k], xs[j], ys[l]);
                    bool overlaps = false;
                    for (const PG50::TRect& t : grown) {
                        if (candidate.Overlaps(t)) {
                            overlaps = true;
                            break;
                        }
                    }
                    if (overlaps) continue;
                    const PG50::TVec2 centre = RectCenter(candidate);
                    float score = 0.0f;
                    // The score is the sum of squared distances from the area's centre to the
                    // target centres, so one far target weighs more than several near ones.
                    for (const PG50::TVec2& c : centres) {
                        const PG50::TVec2 d = centre - c;
                        score += d.Dot(d);
                    }
                    // Being strict, the test keeps the first of several equal candidates, which
                    // makes the choice repeatable.
                    if (score < best) {
                        best = score;
                        found = candidate;
                    }
                }
            }
        }
    }
    if (found.IsEmpty()) return PG50::TRect();

    // The window starts centred on the average of the target centres and then moves the least
    // distance that brings it inside the area. With an average x of 500 and a width of 200 it
    // spans 400 to 600, and an area of 620 to 1000 shifts it by 220, to 620 to 820.
    const int32_t px = int32_t(average.x - float(ww) * 0.5f);
    const int32_t py = int32_t(average.y - float(wh) * 0.5f);
    PG50::TRect window(px, py, px + ww, py + wh);
    const auto shift = [](int32_t low, int32_t high, int32_t areaLow, int32_t areaHigh) {
        // One shift per axis is enough, because the area was required to be at least as large as
        // the window.
        if (low < areaLow) return areaLow - low;
        if (high > areaHigh) return areaHigh - high;
        return 0;
    };
    const int32_t dx = shift(window.left, window.right, found.left, found.right);
    const int32_t dy = shift(window.top, window.bottom, found.top, found.bottom);
    return PG50::TRect(window.left + dx, window.top + dy, window.right + dx, window.bottom + dy);
}

// --- The extra arrows ---

void cTutorial::DrawTargetArrows() {
    // The one arrow object is drawn again for each extra target with a transformation of its own.
    // m_arrow itself is not changed, so the main target's arrow keeps its place.
    if (!m_arrow || !m_window) return;
    const PG50::TVec2 windowCentre = RectCenter(m_window->GetBoundingRect(true));
    // The arrows take the window's opacity and so fade together with it.
    const float alpha = m_window->GetOpacity();
    for (size_t i = 0; i < m_current.extraTargets.size(); ++i) {
        const stTutorialTarget& extra = m_current.extraTargets[i];
        cObject* target = FindTarget(extra.name);
        if (!target) continue;
        const PG50::TVec2 targetCentre = RectCenter(target->GetBoundingRect(true));
        const PG50::TVec2 toTarget = targetCentre - windowCentre;
        const float length = toTarget.Length();
        // A target centred on the window has no direction to point in.
        if (!(length > 0.0f)) continue;
        const PG50::TVec2 direction = toTarget / length;
        cTransformation placement;
        // The copy brings along whatever else m_arrow's transformation holds. Only rotation and
        // position are replaced.
        placement.CopyTransform(*m_arrow);
        placement.SetRotation(extra.arrowAngle + GetVectorAngle(direction) - 90.0f);
        // This stays in screen coordinates, without the window terms of PlaceForTargets, because
        // the matrix is handed straight to the draw call.
        placement.SetPosition(targetCentre - direction * float(m_arrowHeight) + extra.arrowOffset);
        m_arrow->DrawWithTransform(placement.GetMatrix(), 0xFFFFFFFFu, alpha);
    }
}
