// GUI::cFrame: laying the skin out for a size.
#include <algorithm>
#include <cstdint>

#include "objects/frame.h"
#include "scene/graphics.h"

namespace GUI {

namespace {

// A part's size is its first graphic's (the tiling rectangle when tiled).
int32_t Width(const cObject* part) {
    const cGraphics* graphics = part ? part->GetGraphicsAt(0) : nullptr;
    return graphics ? graphics->GetWidth() : 0;
}

int32_t Height(const cObject* part) {
    const cGraphics* graphics = part ? part->GetGraphicsAt(0) : nullptr;
    return graphics ? graphics->GetHeight() : 0;
}

// The room between two edges of boxes; an empty box has edges at the ends of
// the int range.
int32_t Gap(int32_t from, int32_t to) {
    return int32_t(std::clamp<int64_t>(int64_t(from) - int64_t(to), INT32_MIN, INT32_MAX));
}

// The part's bounding rectangle as placed now.
PG50::TRect Box(cObject* part) {
    part->InvalidateTransform();
    return part->GetBoundingRect(true);
}

void SetX(cObject* part, float x) {
    part->SetPosition(PG50::TVec2(x, part->GetPosition().y));
}

void SetY(cObject* part, float y) {
    part->SetPosition(PG50::TVec2(part->GetPosition().x, y));
}

void ShowAtOnce(cObject* part, bool visible) {
    if (part->IsVisible() != visible) part->SetVisible(visible, 0.0f, false);
}

// Stretches the first graphic to the gap along x (horizontal) or y. A picture
// of no size keeps its scale: there is nothing to stretch.
void Stretch(cObject* part, int32_t gap, bool horizontal) {
    cGraphics* graphics = part->GetGraphicsAt(0);
    if (!graphics) return;
    if (graphics->IsTiled()) {
        graphics->SetTextureModeRect(horizontal ? PG50::TRect(0, 0, gap, graphics->GetHeight())
                                                : PG50::TRect(0, 0, graphics->GetWidth(), gap));
        return;
    }
    const int32_t size = horizontal ? graphics->GetWidth() : graphics->GetHeight();
    if (size == 0) return;
    const float factor = float(gap) / float(size);
    graphics->SetScale(horizontal ? PG50::TVec2(factor, 1.0f) : PG50::TVec2(1.0f, factor));
}

// The edge's children are centred in the frame along the edge.
void CentreChildren(cObject* edge, float frameSize, bool horizontal) {
    const PG50::TVec2& at = edge->GetPosition();
    for (size_t i = 0; i < edge->GetChildren().size(); ++i) {
        cObject* child = edge->ChildAt(i);
        const PG50::TRect box = Box(child);
        if (horizontal) {
            SetX(child, (frameSize - float(int64_t(box.right) - box.left)) * 0.5f - at.x);
        } else {
            SetY(child, (frameSize - float(int64_t(box.bottom) - box.top)) * 0.5f - at.y);
        }
    }
}

}  // namespace

void cFrame::SetSize(int32_t width, int32_t height, bool restore) {
    if (width == m_width && height == m_height) return;
    // The parts' "OnShow" and "OnHide" handlers may delete objects.
    cObjectWalkGuard walk;
    m_width = width;
    m_height = height;
    if (!m_skin) return;

    std::array<cObject*, kPartCount> part{};
    for (int32_t i = 0; i < kPartCount; ++i) part[size_t(i)] = FindPart(i);
    // A frame first laid out now (no size at load) has no positions to go
    // back to yet: it records them.
    const bool back = restore && m_basesRecorded;
    for (size_t i = 0; i < part.size(); ++i) {
        if (!part[i]) continue;
        if (back) {
            part[i]->SetPosition(m_basePositions[i]);
        } else {
            m_basePositions[i] = part[i]->GetPosition();
        }
    }
    if (cObject* button = part[kPartCloseButton]) {
        if (back) {
            button->SetScale(m_closeButtonBaseScale);
        } else {
            m_closeButtonBaseScale = button->GetScale();
        }
    }
    m_basesRecorded = true;
    InvalidateTransform();
    const float w = float(width);
    const float h = float(height);
    const PG50::TVec2* base = m_basePositions.data();

    // The top-right corner: with or without the close button.
    int32_t corner = kPartRightUp;
    if (m_useCloseButton) {
        if (cObject* plain = part[kPartRightUp]; plain && plain->IsVisible()) plain->SetVisible(false, 0.0f, false);
        corner = kPartRightUpButton;
        m_frameCloseButton = part[kPartCloseButton];
    } else {
        if (cObject* button = part[kPartCloseButton]) {
            if (button->IsVisible()) button->SetVisible(false, 0.0f, false);
            part[kPartCloseButton] = nullptr;
            DestroyObject(button);
        }
        if (cObject* withButton = part[kPartRightUpButton]; withButton && withButton->IsVisible()) {
            withButton->SetVisible(false, 0.0f, false);
        }
        m_frameCloseButton = nullptr;
    }
    cObject* topRight = part[size_t(corner)];
    cObject* topLeft = part[kPartLeftUp];
    cObject* bottomLeft = part[kPartLeftDown];
    cObject* bottomRight = part[kPartRightDown];

    if (topRight) {
        ShowAtOnce(topRight, true);
        SetX(topRight, w - float(Width(topRight)) + base[corner].x);
    }
    if (bottomLeft) SetY(bottomLeft, h - float(Height(bottomLeft)) + base[kPartLeftDown].y);
    if (bottomRight && topRight) {
        bottomRight->SetPosition(PG50::TVec2(w - float(Width(topRight)) + base[kPartRightDown].x,
                                             h - float(Height(bottomRight)) + base[kPartRightDown].y));
    }

    if (topLeft && topRight) {
        cObject* up = part[kPartUp];
        cObject* down = part[kPartDown];
        if (up && down) {
            const int32_t gap = Gap(Box(topRight).left, Box(topLeft).right);
            if (gap > 0) {
                up->SetPosition(
                    PG50::TVec2(float(Width(topLeft)) - topLeft->GetPivot().x + base[kPartUp].x, base[kPartUp].y));
                Stretch(up, gap, true);
                CentreChildren(up, w, true);
                ShowAtOnce(up, true);
            } else {
                ShowAtOnce(up, false);
            }
            if (bottomRight && bottomLeft) {
                const int32_t bottomGap = Gap(Box(bottomRight).left, Box(bottomLeft).right);
                if (bottomGap < 1) {
                    ShowAtOnce(down, false);
                } else {
                    down->SetPosition(
                        PG50::TVec2(float(Width(bottomLeft)) - bottomLeft->GetPivot().x + base[kPartDown].x,
                                    h - float(Height(down)) + base[kPartDown].y));
                    Stretch(down, bottomGap, true);
                    CentreChildren(down, w, true);
                    ShowAtOnce(down, true);
                }
            }
        }

        cObject* left = part[kPartLeft];
        cObject* right = part[kPartRight];
        if (left && right) {
            if (bottomLeft) {
                const int32_t gap = Gap(Box(bottomLeft).top, Box(topLeft).bottom);
                if (gap > 0) {
                    left->SetPosition(PG50::TVec2(base[kPartLeft].x,
                                                  float(Height(topLeft)) + base[kPartLeft].y - topLeft->GetPivot().y));
                    Stretch(left, gap, false);
                    CentreChildren(left, h, false);
                    ShowAtOnce(left, true);
                } else {
                    ShowAtOnce(left, false);
                }
            }
            // Measured from the plain corner, also while the one with the
            // close button is in use.
            cObject* plainCorner = part[kPartRightUp];
            if (bottomRight && plainCorner) {
                const int32_t gap = Gap(Box(bottomRight).top, Box(plainCorner).bottom);
                if (gap < 1) {
                    ShowAtOnce(right, false);
                } else {
                    right->SetPosition(
                        PG50::TVec2(w - float(Width(right)) + base[kPartRight].x,
                                    float(Height(topRight)) + base[kPartRight].y - topRight->GetPivot().y));
                    Stretch(right, gap, false);
                    CentreChildren(right, h, false);
                    ShowAtOnce(right, true);
                }
            }
        }
    }

    if (cObject* button = m_frameCloseButton) {
        PG50::TVec2 at = base[kPartCloseButton];
        if (button->GetParent() == m_skin) at.x += w;
        button->SetPosition(at);
        if (const cObject* parent = button->GetParent()) {
            // Undoes the parent's scale, so the button keeps its size; an
            // axis the parent flattens to 0 keeps the button's own.
            const PG50::TVec2& own = m_closeButtonBaseScale;
            const PG50::TVec2& by = parent->GetScale();
            button->SetScale(PG50::TVec2(by.x != 0.0f ? own.x / by.x : own.x, by.y != 0.0f ? own.y / by.y : own.y));
        }
    }

    if (cObject* background = part[kPartBack]) {
        const int32_t bw = Width(background);
        const int32_t bh = Height(background);
        const PG50::TVec2& scale = background->GetScale();
        background->SetScale(PG50::TVec2(bw != 0 ? w / float(bw) : scale.x, bh != 0 ? h / float(bh) : scale.y));
    }
    InvalidateTransform();
}

}  // namespace GUI
