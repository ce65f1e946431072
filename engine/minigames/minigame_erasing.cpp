/*
 * Rubs a picture's alpha away under the pointer and completes the puzzle once enough mask bytes
 * have fallen to 0. The first entry reads the settings, then captures the texture into a mask of
 * 255s and a copy of the alpha, from which the target count is worked out. Update follows the
 * pointer and hands its moves to Brush, which maps the screen point into the picture, lowers mask
 * bytes and rewrites the alpha of the same pixels. Mask and captured alpha share one row-by-row
 * index over m_region, so the three have to be refilled together. An empty mask means nothing was
 * captured, and both Update and ApplyMask then stop early.
 */
#include "minigames/minigame_erasing.h"

#include <algorithm>
#include <cmath>

#include "core/xml_document.h"
#include "game/game_controller.h"
#include "objects/cooldown.h"
#include "pg50/debug.h"
#include "pg50/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/play_state.h"

namespace {

// The point through the inverse of a (row-vector) matrix, with the
// perspective divide; false for a matrix that cannot be inverted.
bool InverseTransform(const PG50::TMat3& matrix, const PG50::TVec2& point, PG50::TVec2& result) {
    const auto& m = matrix.m;
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // The isfinite test also turns away a matrix holding NaN or infinity, which the comparison
    // with 0 would let through.
    if (det == 0.0 || !std::isfinite(det)) return false;
    // Rows of the inverse, from the adjugate.
    const double inv[3][3] = {
        {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
        {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
        {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det},
    };
    // A row vector times the inverse, so x takes column 0 and the translation sits in row 2. With
    // scale 2 and translation (100, 50), the point (140, 90) gives 140 * 0.5 - 50 = 20 and 90 *
    // 0.5 - 25 = 20.
    const double x = point.x * inv[0][0] + point.y * inv[1][0] + inv[2][0];
    const double y = point.x * inv[0][1] + point.y * inv[1][1] + inv[2][1];
    const double w = point.x * inv[0][2] + point.y * inv[1][2] + inv[2][2];
    if (w == 0.0 || !std::isfinite(x / w) || !std::isfinite(y / w)) return false;
    result = PG50::TVec2(float(x / w), float(y / w));
    return true;
}

}  // namespace

cMinigameErasing::cMinigameErasing() : cMinigameState("minigame_erasing") {
    RegisterStaticCallback("ShowHint", cPlayState::CmdShowHint);
}

cGameState* NewMinigameErasing() {
    return new cMinigameErasing();
}

// --- Entering ---

void cMinigameErasing::OnEnter() {
    if (m_active) return;
    cMinigameState::OnEnter();
    if (m_entered) {
        // The settings are not read again here; only the erased state is written back into the
        // texture.
        if (m_started && !m_complete) ApplyMask();
        return;
    }
    if (const PG50::TiXmlElement* settings = GetSettingsElement()) {
        cObject* window = GetPuzzleWindow();
        auto resolve = [&](const char* attribute) -> cObject* {
            std::string name;
            XmlGetString(settings, attribute, name);
            // An empty name would answer the window itself.
            return window && !name.empty() ? window->ResolveObject(name) : nullptr;
        };
        m_image = resolve("image");
        m_brush = resolve("brush");
        XmlGetFloat(settings, "brush_radius", m_brushRadius);
        XmlGetFloat(settings, "brush_opacity", m_brushOpacity);
        int percents = 0;
        XmlGetInt(settings, "visible_percents", percents);
        // A share above 100 would set a target larger than the number of opaque pixels.
        if (percents < 0 || percents > 100) {
            PG50::pfWriteDbg("%s: visible_percents %d held to 0..100", m_name.c_str(), percents);
            percents = std::clamp(percents, 0, 100);
        }
        m_visiblePercents = percents;
        // An object of another type fails the cast and is ignored, so the puzzle also runs without
        // a progress display.
        if (auto* progress = dynamic_cast<GUI::cCooldown*>(resolve("progress"))) {
            m_progress = progress;
            m_progress->SetTarget(0.0f);
        }
    }
    // This has to follow the settings, because CaptureAlpha works out the target from
    // m_visiblePercents.
    if (!m_complete) {
        if (cGraphics* graphic = ImageGraphic()) CaptureAlpha(graphic);
    }
    m_entered = true;
}

// --- Capture and mask ---

cGraphics* cMinigameErasing::ImageGraphic() const {
    if (!m_image || m_image->GetGraphics().empty()) return nullptr;
    return m_image->GetGraphics().front();
}

PG50::TRect cMinigameErasing::Region(cGraphics* graphic) const {
    const PG50::TTextureRef& texture = graphic->GetTexture();
    if (!texture) return PG50::TRect();
    const PG50::TRect whole(0, 0, int32_t(texture->GetWidth()), int32_t(texture->GetHeight()));
    // An atlas picture is its source rectangle within the sheet.
    PG50::TRect region = graphic->GetSourceRect();
    if (region.IsEmpty()) return whole;
    // Left and top are clamped first because they are the lower bounds for right and bottom, so
    // the size cannot turn negative. On a sheet 256 wide, a source of 200..300 becomes 200..256,
    // and 300..400 becomes the empty 256..256.
    region.left = std::clamp(region.left, 0, whole.right);
    region.right = std::clamp(region.right, region.left, whole.right);
    region.top = std::clamp(region.top, 0, whole.bottom);
    region.bottom = std::clamp(region.bottom, region.top, whole.bottom);
    return region;
}

bool cMinigameErasing::RegionChanged(cGraphics* graphic) const {
    const PG50::TRect region = Region(graphic);
    return region.Width() != m_region.Width() || region.Height() != m_region.Height() ||
           m_mask.size() != size_t(region.Width()) * size_t(region.Height());
}

void cMinigameErasing::CaptureAlpha(cGraphics* graphic) {
    // Everything is cleared before the first early return, so a capture that fails leaves empty
    // buffers and zero counts, not a mix of old and new. A repeated capture also drops the erasing
    // done so far.
    m_mask.clear();
    m_capturedAlpha.clear();
    m_erasedCount = 0;
    m_opaqueCount = 0;
    m_targetCount = 0;
    m_region = PG50::TRect();
    if (!graphic) return;
    graphic->Load();
    const PG50::TTextureRef texture = graphic->GetTexture();
    if (!texture) return;
    const PG50::TRect region = Region(graphic);
    const size_t count = size_t(std::max(region.Width(), 0)) * size_t(std::max(region.Height(), 0));
    m_mask.reserve(count);
    m_capturedAlpha.reserve(count);
    uint32_t pitch = 0;
    const uint32_t* pixels = texture->Lock(&pitch, PG50::TTexture::kLockRead);
    if (!pixels) return;
    for (int32_t y = region.top; y < region.bottom; ++y) {
        for (int32_t x = region.left; x < region.right; ++x) {
            // The pitch is used as a count of pixels, not bytes, since it indexes 32-bit values.
            // Alpha is the top byte.
            const uint8_t alpha = uint8_t(pixels[size_t(y) * pitch + size_t(x)] >> 24);
            m_mask.push_back(255);
            m_capturedAlpha.push_back(alpha);
            if (alpha > 0) ++m_opaqueCount;
        }
    }
    texture->Unlock();
    m_region = region;
    // The product is taken in 64 bits because the count times 100 can exceed 32 bits, and the
    // division rounds down: 333 opaque pixels at 50 percent give a target of 166.
    m_targetCount = uint32_t(uint64_t(m_opaqueCount) * uint64_t(m_visiblePercents) / 100u);
}

void cMinigameErasing::ApplyMask() {
    cGraphics* graphic = ImageGraphic();
    if (m_mask.empty() || m_capturedAlpha.empty() || !graphic) return;
    // A texture reloaded at another size no longer matches the mask.
    if (RegionChanged(graphic)) {
        PG50::pfWriteDbg("%s: the picture changed size; it is captured again", m_name.c_str());
        CaptureAlpha(graphic);
        return;
    }
    const PG50::TTextureRef texture = graphic->GetTexture();
    uint32_t pitch = 0;
    uint32_t* pixels = texture ? texture->Lock(&pitch, PG50::TTexture::kLockReadWrite) : nullptr;
    if (!pixels) return;
    const int32_t w = m_region.Width();
    for (int32_t y = 0; y < m_region.Height(); ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            uint32_t& pixel = pixels[size_t(m_region.top + y) * pitch + size_t(m_region.left + x)];
            const float v = std::clamp(float(m_mask[i]) / 255.0f, 0.0f, 1.0f);
            // The alpha is built from the captured value, not from what the texture holds now, so
            // applying the mask twice fades nothing further. A captured 200 under a mask byte of
            // 128 gives 100.
            pixel = (pixel & 0x00FFFFFFu) | (uint32_t(float(m_capturedAlpha[i]) * v) << 24);
        }
    }
    texture->Unlock();
}

// --- The brush ---

void cMinigameErasing::Update(float dt) {
    cMinigameState::Update(dt);
    cGameController* controller = m_controller;
    PG50::TPoint pointer;
    const bool known = controller && controller->GetPointerPosition(pointer);
    const bool moved = !m_pointerKnown || !known || !(pointer == m_lastPointer);
    // The position is stored before the early returns below, so movement is measured from the
    // previous frame even while the brush is not in the hand.
    m_lastPointer = pointer;
    m_pointerKnown = known;
    if (!m_started || m_complete || !m_brush || !ImageGraphic() || m_mask.empty() || !known) return;
    if (controller->GetCursorObject() != m_brush) return;
    if (!moved) {
        // A resting pointer ends the stroke once; m_stroking keeps the stop event from firing
        // again in the frames after.
        if (m_stroking) {
            m_brush->FireEvent(EventKind::OnDraggingStop, false);
            m_stroking = false;
        }
        return;
    }
    Brush(pointer);
}

void cMinigameErasing::SetProgress(float fraction) {
    if (m_progress) m_progress->SetTarget(fraction);
}

void cMinigameErasing::Brush(const PG50::TPoint& point) {
    bool changed = false;
    cGraphics* graphic = ImageGraphic();
    PG50::TVec2 local;
    bool reached = false;
    if (graphic && m_image) {
        const PG50::TRect& bounds = m_image->GetBoundingRect();
        const bool inside =
            point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top && point.y < bounds.bottom;
        if (inside && InverseTransform(graphic->GetWorldMatrix(), PG50::TVec2(float(point.x), float(point.y)), local)) {
            if (RegionChanged(graphic)) CaptureAlpha(graphic);
            // A negative or undefined radius is no brush at all.
            const double radius = std::isfinite(m_brushRadius) && m_brushRadius > 0.0f ? m_brushRadius : 0.0;
            const int32_t w = m_region.Width();
            const int32_t h = m_region.Height();
            // The centre may lie outside the region by less than the radius, since the brush's
            // edge still touches the picture then.
            if (-radius < local.x && local.x < w + radius && -radius < local.y && local.y < h + radius &&
                !m_mask.empty()) {
                const PG50::TTextureRef texture = graphic->GetTexture();
                uint32_t pitch = 0;
                uint32_t* pixels = texture ? texture->Lock(&pitch, PG50::TTexture::kLockReadWrite) : nullptr;
                reached = true;
                if (pixels) {
                    // The brush square, clipped to the picture first: the same
                    // pixels, but never more than the picture holds.
                    const int32_t y0 = int32_t(std::max(std::trunc(local.y - radius), 0.0));
                    // The end is exclusive: with local.y 10.5 and radius 4 the rows run from 6 to
                    // 13. A radius of 0 makes start and end equal, so the division by the radius
                    // below is not reached.
                    const int32_t y1 = int32_t(std::min(std::trunc(local.y + radius), double(h)));
                    const int32_t x0 = int32_t(std::max(std::trunc(local.x - radius), 0.0));
                    const int32_t x1 = int32_t(std::min(std::trunc(local.x + radius), double(w)));
                    for (int32_t y = y0; y < y1; ++y) {
                        for (int32_t x = x0; x < x1; ++x) {
                            const double d = std::hypot(double(x) - local.x, double(y) - local.y);
                            const double f = (1.0 - d / radius) * m_brushOpacity;
                            // Skips the corners of the square that lie outside the circle, and NaN
                            // as well, which a plain f <= 0 would let pass.
                            if (!(f > 0.0)) continue;
                            const size_t i = size_t(y) * size_t(w) + size_t(x);
                            // With radius 10, opacity 0.5 and a pixel 5 away, f is 0.25. A mask
                            // byte of 255 then gives v = 0.75 and m = 191.25, stored as 191, and a
                            // captured alpha of 200 is drawn as 150.
                            const double v = std::clamp(double(m_mask[i]) / 255.0 - f, 0.0, 1.0);
                            const double m = v * 255.0;
                            // A byte already at 0 cannot fall further and is skipped here, so it
                            // enters m_erasedCount only once.
                            if (!(m < double(m_mask[i]))) continue;
                            m_mask[i] = uint8_t(m);
                            // A byte at 0 looks erased, whatever v kept.
                            if (m_mask[i] == 0) ++m_erasedCount;
                            uint32_t& pixel = pixels[size_t(m_region.top + y) * pitch + size_t(m_region.left + x)];
                            pixel = (pixel & 0x00FFFFFFu) | (uint32_t(double(m_capturedAlpha[i]) * v) << 24);
                            changed = true;
                        }
                    }
                    texture->Unlock();
                }
            }
        }
    }
    if (reached) {
        // A target of 0 shows full progress without dividing by it, and the test below then
        // completes the puzzle on the first pass that reaches the picture.
        SetProgress(m_targetCount == 0 ? 1.0f : float(m_erasedCount) / float(m_targetCount));
        if (m_erasedCount >= m_targetCount) {
            CompleteMinigame(EventKind::None, nullptr);
            // Clearing the flag makes the code below end a running stroke with OnDraggingStop; if
            // none was running, neither event fires.
            changed = false;
        }
    }
    // Events fire only when the state flips: OnDragged on the first pass that erases something,
    // OnDraggingStop on the first that does not, even if the pointer is still moving.
    if (m_brush && m_stroking != changed) {
        m_brush->FireEvent(changed ? EventKind::OnDragged : EventKind::OnDraggingStop, false);
        m_stroking = changed;
    }
}

// --- Reset ---

void cMinigameErasing::Reset() {
    cMinigameState::Reset();
    // A radius of 0 erases nothing until the settings or SetBrushRadius give another.
    m_brushRadius = 0.0f;
    m_brushOpacity = 1.0f;
    m_stroking = false;
    m_brush = nullptr;
    m_image = nullptr;
    m_targetCount = 0;
    m_erasedCount = 0;
    m_opaqueCount = 0;
    m_visiblePercents = 0;
    m_mask.clear();
    m_capturedAlpha.clear();
    m_region = PG50::TRect();
    // The next frame's pointer counts as moved, whatever position was stored before.
    m_pointerKnown = false;
}

void cMinigameErasing::OnControllerGoing(const cGameController* controller) {
    // Only the puzzle's own controller matters here. Once the pointers are null, ImageGraphic
    // finds no graphic, Update returns before brushing and SetProgress does nothing.
    if (controller == m_controller) {
        m_brush = nullptr;
        m_image = nullptr;
        m_progress = nullptr;
    }
    cMinigameState::OnControllerGoing(controller);
}
