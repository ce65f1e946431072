/*
 * Arranges the descendants whose names contain "_slot" as a horizontal strip inside a clipped
 * view, scrolls it, and lets slots shrink or grow as they are hidden or shown. The first Update
 * measures the slots and fixes the rectangles in InitSlots; from then on Update runs the pending
 * notice, the layout, the flights and the base object, in that order. AddItem picks a scroll
 * target and starts either a timed notice or a flight, both ending in OnAnimationEnd on the slot.
 * Until these are done m_pointerScroll is off and the strip eases to the target instead of
 * following the pointer. The scroll is counted in view widths, not pixels.
 */
#include "objects/panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/geometry.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "objects/game_link.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// The easing towards a slot and the notice time run at this point of the
// curve.
constexpr float kEasingPoint = 0.8f;

// "x1, y1, x2, y2": exactly four pieces, each a non-empty run of digits and
// signs, blanks anywhere.
bool ParseClip(const std::string& text, cPanel::stClip& clip) {
    // Blanks go before the split, so "1 0, 5, 20, 30" reads as 10, 5, 20, 30.
    std::string compact;
    for (char c : text) {
        if (c != ' ' && c != '\t') compact += c;
    }
    std::vector<std::string> pieces;
    SplitString(compact, ",", pieces, false);
    if (pieces.size() != 4) return false;
    int32_t values[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        const std::string& piece = pieces[i];
        if (piece.empty() || piece.find_first_not_of("0123456789+-") != std::string::npos) return false;
        values[i] = std::atoi(piece.c_str());
    }
    // Written only when the four pieces have passed, so a bad text leaves the caller's rectangle
    // as it was.
    clip = cPanel::stClip{values[0], values[1], values[2], values[3]};
    return true;
}

// The difference is taken in 64 bits and then clamped, so far apart edges cannot overflow. A
// reversed pair gives a negative span, which callers treat as no width.
int32_t Span(int32_t low, int32_t high) {
    return int32_t(std::clamp<int64_t>(int64_t(high) - low, INT32_MIN, INT32_MAX));
}

}  // namespace

// An S curve: about 0.002 at 0, 0.5 at 0.6, 0.88 at 0.8 and 0.98 at 1. It serves as a speed factor
// that rises smoothly with u.
float cPanel::Logistic(float u) {
    return 1.0f / (std::exp(6.0f - 10.0f * u) + 1.0f);
}

cPanel::cPanel() = default;

cPanel::~cPanel() = default;

// --- Loading ---

void cPanel::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    if (element) {
        std::string align;
        XmlGetString(element, "align", align);
        m_alignTop = align == "Top";
        XmlGetString(element, "drop_src", m_dropSource);
        float percent = 0.0f;
        // A percentage of the panel's width: 15 is kept as 0.15. Without the attribute the present
        // value stays.
        if (XmlGetFloat(element, "mouse_border", percent)) m_mouseBorder = percent / 100.0f;
        XmlGetFloat(element, "speed", m_speed);
        XmlGetFloat(element, "padding", m_padding);
        XmlGetFloat(element, "border", m_border);
        XmlGetFloat(element, "compress_time", m_compressTime);
        XmlGetBool(element, m_fullSlots, "full_slots");
        std::string clip;
        // These numbers count from the panel's top left corner until InitSlots shifts them by the
        // panel's rectangle.
        if (XmlGetString(element, "clip", clip) && !ParseClip(clip, m_clip)) {
            PG50::pfWriteDbg("cPanel: clip \"%s\" is not four numbers; the panel's own rectangle is the view",
                             clip.c_str());
        }
    }
    cObject::LoadFromXml(document, element);
    SetTracksPointer(true);
}

// --- Saved state ---

void cPanel::SaveKindKeys(cSaveArchive& own) {
    own.PutString("drop_src", m_dropSource);
    own.PutFloat("speed", m_speed);
    own.PutFloat("padding", m_padding);
    own.PutFloat("border", m_border);
    own.PutFloat("compress_time", m_compressTime);
    own.PutBool("full_slots", m_fullSlots);
    // The rectangles mean something only once the first update has made
    // them; before that a load measures them afresh.
    if (!m_initialised) return;
    // By now InitSlots has turned the speed saved above into view widths per second. A load that
    // finds these keys sets m_geometryRestored, which keeps InitSlots from dividing the speed or
    // shifting the clip a second time.
    own.PutInt("clipX1", m_clip.x1);
    own.PutInt("clipX2", m_clip.x2);
    own.PutInt("clipY1", m_clip.y1);
    own.PutInt("clipY2", m_clip.y2);
    own.PutInt("BBoxX1", m_panelRect.left);
    own.PutInt("BBoxX2", m_panelRect.right);
    own.PutInt("BBoxY1", m_panelRect.top);
    own.PutInt("BBoxY2", m_panelRect.bottom);
    own.PutFloat("height", m_viewHeight);
    own.PutFloat("width", m_panelWidth);
}

void cPanel::LoadKindKeys(cSaveArchive& own) {
    own.GetString("drop_src", m_dropSource);
    own.GetFloat("speed", m_speed);
    own.GetFloat("padding", m_padding);
    own.GetFloat("border", m_border);
    own.GetFloat("compress_time", m_compressTime);
    own.GetBool("full_slots", m_fullSlots);
    // Read into copies, so a save that lacks one of the eight keys leaves both rectangles
    // untouched.
    stClip clip = m_clip;
    PG50::TRect rect = m_panelRect;
    const bool geometry = own.GetInt("clipX1", clip.x1) && own.GetInt("clipX2", clip.x2) &&
                          own.GetInt("clipY1", clip.y1) && own.GetInt("clipY2", clip.y2) &&
                          own.GetInt("BBoxX1", rect.left) && own.GetInt("BBoxX2", rect.right) &&
                          own.GetInt("BBoxY1", rect.top) && own.GetInt("BBoxY2", rect.bottom);
    if (geometry) {
        m_clip = clip;
        m_panelRect = rect;
        own.GetFloat("height", m_viewHeight);
        own.GetFloat("width", m_panelWidth);
        m_geometryRestored = true;
    }
    // The slots are measured again at the next update.
    m_initialised = false;
}

// --- The first update ---

void cPanel::CollectSlots(cObject* parent) {
    // Depth first in child order, which becomes the order of the strip from left to right. A
    // slot's own children are not searched, so a slot nested in another one is not listed.
    for (cObject* child : parent->GetChildren()) {
        if (child->GetName().find("_slot") != std::string::npos) {
            m_slots.push_back(stSlot{child, 0.0f, 0.0f, 0.0f});
        } else if (!child->GetChildren().empty()) {
            CollectSlots(child);
        }
    }
}

void cPanel::InitSlots() {
    // InitSlots runs again after a load, so the old records must go before the new ones are
    // collected.
    m_slots.clear();
    CollectSlots(this);
    const float clipHeight = float(Span(m_clip.y1, m_clip.y2));
    for (stSlot& slot : m_slots) {
        cObject* object = slot.object;
        const bool hidden = !object->IsVisible();
        // Measured as shown; a hidden slot hears of it. A slot of a panel
        // that is itself hidden has not loaded its pictures yet: it loads them
        // to be measured, or the strip would pile up when the panel shows.
        if (hidden) object->SetVisible(true, 0.0f, false);
        if (!object->IsLoaded()) object->LoadResources();
        object->InvalidateTransform();
        const PG50::TRect bounds = object->ComputeBoundingRect(false);
        // Empty or inverted bounds count as zero, so a slot without a picture cannot pull its
        // neighbours back.
        slot.width = bounds.right > bounds.left ? float(int64_t(bounds.right) - bounds.left) : 0.0f;
        slot.height = bounds.bottom > bounds.top ? float(int64_t(bounds.bottom) - bounds.top) : 0.0f;
        // A hidden slot starts fully shrunk; it takes no room and does not play its shrinking at
        // the first layout.
        slot.compression = hidden ? m_compressTime : 0.0f;
        if (hidden) object->SetVisible(false, 0.0f, false);

        if (m_fullSlots) {
            // The whole cell, padding included, takes the pointer. A cell
            // wider than an int holds (a padding near the int limit) keeps
            // the widest width an int holds, from its left edge.
            const int64_t left = TruncateToInt(-m_padding / 2.0f);
            const int64_t right = std::clamp<int64_t>(TruncateToInt(slot.width + m_padding / 2.0f),
                                                      left + INT32_MIN, left + INT32_MAX);
            // With a width of 100 and a padding of 10 the cell runs from -5 to 105. The next slot
            // stands 110 further on and its cell begins at 105, so neighbouring cells meet without
            // a gap.
            object->SetArea(PG50::TRect(int32_t(left), 0, int32_t(right), TruncateToInt(clipHeight)), true);
            object->SetPivot(PG50::TVec2(0.0f, slot.height / 2.0f));
        } else if (m_alignTop) {
            object->SetPivot(PG50::TVec2(slot.width / 2.0f, 0.0f));
        } else {
            object->SetPivot(PG50::TVec2(0.0f, slot.height / 2.0f));
        }
        object->SetPosition(PG50::TVec2(0.0f, slot.height / 2.0f));
        object->InvalidateBounds();
    }

    if (m_geometryRestored) {
        // The saved rectangle already holds the area.
        SetArea(PG50::TRect(), true);
    } else {
        const PG50::TRect area = GetArea();
        // Equal edges mean that no area was set, so the panel's bounding rectangle serves instead.
        if (area.left == area.right) {
            InvalidateBounds();
            m_panelRect = GetBoundingRect(true);
        } else {
            const PG50::TMat3& world = GetWorldMatrix();
            const int32_t tx = TruncateToInt(world.m[2][0]);
            const int32_t ty = TruncateToInt(world.m[2][1]);
            // The area is local and is moved by the world translation: a left edge of 10 in a
            // panel at 200 becomes 210.
            m_panelRect = PG50::TRect(area.left + tx, area.top + ty, area.right + tx, area.bottom + ty);
            SetPivot(PG50::TVec2(0.0f, 0.0f));
            SetPosition(PG50::TVec2(float(area.left), float(area.top)));
            SetArea(PG50::TRect(), true);
        }
        // A view narrower than one pixel stands for no clip, and the whole panel becomes the view.
        if (Span(m_clip.x1, m_clip.x2) < 1) {
            m_clip = stClip{m_panelRect.left, m_panelRect.top, m_panelRect.right, m_panelRect.bottom};
        } else {
            // From panel coordinates to the same space as m_panelRect: a clip from 10 to 410 in a
            // panel whose left edge is 200 becomes 210 to 610.
            m_clip = stClip{m_clip.x1 + m_panelRect.left, m_clip.y1 + m_panelRect.top, m_clip.x2 + m_panelRect.left,
                            m_clip.y2 + m_panelRect.top};
        }
        m_viewHeight = float(Span(m_clip.y1, m_clip.y2));
        // A view wider than the panel stretches the panel's right edge to its own, so the pointer
        // test in ScrollByPointer covers the view up to that edge.
        if (Span(m_clip.x1, m_clip.x2) > Span(m_panelRect.left, m_panelRect.right)) m_panelRect.right = m_clip.x2;
        // Pixels per second become view widths per second; a view without
        // width does not scroll.
        const int32_t clipWidth = Span(m_clip.x1, m_clip.x2);
        // 400 pixels per second in a view 800 wide become 0.5.
        m_speed = clipWidth > 0 ? m_speed / float(clipWidth) : 0.0f;
        m_panelWidth = float(Span(m_panelRect.left, m_panelRect.right));
    }
    m_initialised = true;
}

// --- Every frame ---

void cPanel::Update(float dt) {
    // Handlers of the notices may hide, move or destroy objects; deletions
    // wait until the update is over.
    cObjectWalkGuard walk;
    if (!m_initialised) InitSlots();
    // Zero means that no notice is pending. A negative time is pending too and runs out at the
    // next update, which is how AddItem asks for an immediate notice.
    if (m_notifyTime != 0.0f) {
        m_notifyTime -= dt;
        if (!(m_notifyTime > 0.0f)) {
            m_notifyTime = 0.0f;
            // Set before the notice goes out: a handler that calls AddItem turns it off again, and
            // that must last.
            m_pointerScroll = true;
            NotifyNow();
        }
    }
    if (!m_alignTop) LayoutSlots(dt);
    UpdateFlights(dt);
    // Flights do not switch the pointer back on when they land; it returns here once no flight and
    // no notice is left.
    if (!m_pointerScroll && m_flights.empty() && m_notifyTime == 0.0f) m_pointerScroll = true;
    cObject::Update(dt);
}

void cPanel::NotifyNow() {
    // The member is cleared before the event, so a handler may store a new object there without
    // losing it, and the same notice is not sent twice.
    cObject* object = m_notifyObject;
    m_notifyObject = nullptr;
    if (object) object->FireEvent(EventKind::OnAnimationEnd, false);
}

void cPanel::UpdateFlights(float dt) {
    // A landing handler may add flights: they join at the end.
    for (size_t i = 0; i < m_flights.size();) {
        cAnimator* animator = m_flights[i].animator.get();
        animator->Update(dt);
        // The animator forgets a slot that was destroyed; so does the record.
        if (!animator->GetEndObject()) m_flights[i].target = nullptr;
        const int32_t state = animator->GetState();
        if (state == cAnimator::kStateFinished) {
            // A flight that passes its end within one update still lands.
            cObject* target = m_flights[i].target;
            animator->SetEndObject(nullptr, PG50::TVec2(0.0f, 0.0f));
            // The record goes before the event, so the handler sees the list without it. The index
            // stays, as the next flight has moved into this place.
            m_flights.erase(m_flights.begin() + std::ptrdiff_t(i));
            if (target) target->FireEvent(EventKind::OnAnimationEnd, false);
            continue;
        }
        if (state == cAnimator::kStateEnd && m_flights[i].target) {
            cObject* target = m_flights[i].target;
            // Forgetting the target here keeps the finished state, reached in a later update, from
            // sending the notice again.
            m_flights[i].target = nullptr;
            target->FireEvent(EventKind::OnAnimationEnd, false);
        }
        ++i;
    }
}

// The part of a slot's width in use, from 0 to 1: with a compress time of 0.5 and a compression of
// 0.2 it is 0.6. Without a compress time a slot is either whole or gone, which also avoids
// dividing by zero.
float cPanel::Shown(const stSlot& slot) const {
    if (!(m_compressTime > 0.0f)) return slot.compression > 0.0f ? 0.0f : 1.0f;
    return std::clamp(1.0f - slot.compression / m_compressTime, 0.0f, 1.0f);
}

// Returns the strip's width with one padding after each slot; fullWidth receives the share of
// slots that are visible and not shrunk. With two slots of 100, a padding of 10 and the second
// half shown, full is 110 and the result 165. It also refreshes m_paddingSum, which AddItem reads
// after calling it.
float cPanel::ContentWidth(float* fullWidth) {
    float full = 0.0f;
    float partial = 0.0f;
    m_paddingSum = 0.0f;
    for (const stSlot& slot : m_slots) {
        const bool visible = slot.object->IsVisible();
        if (visible && !(slot.compression > 0.0f)) {
            full += slot.width + m_padding;
            m_paddingSum += m_padding;
        } else if ((visible && slot.compression > 0.0f) || (!visible && slot.compression < m_compressTime)) {
            const float shown = Shown(slot);
            partial += shown * m_padding + shown * slot.width;
            m_paddingSum += m_padding * shown;
        }
    }
    if (fullWidth) *fullWidth = full;
    return partial + full;
}

void cPanel::LayoutSlots(float dt) {
    const float view = float(Span(m_clip.x1, m_clip.x2)) - 1.0f;
    // The padding after the last slot does not count as content.
    const float content = ContentWidth() - m_padding;
    float start = 0.0f;
    if (content <= view) {
        // Centred, measured from the panel's own left edge.
        start = (view - content) / 2.0f;
    } else if (!(view > 0.0f)) {
        m_scroll = 0.0f;
        start = float(int64_t(m_clip.x1) - m_panelRect.left);
    } else {
        // A disabled panel ignores the pointer but still eases to its target.
        if (IsEnabled() && m_pointerScroll) {
            ScrollByPointer(dt);
        } else if (m_scroll != m_targetScroll) {
            // A constant pace of about 0.88 view widths per second. The min and max below stop
            // exactly at the target, so the strip does not swing around it.
            const float step = Logistic(kEasingPoint) * dt;
            m_scroll = m_scroll < m_targetScroll ? std::min(m_scroll + step, m_targetScroll)
                                                 : std::max(m_scroll - step, m_targetScroll);
        }
        // The strip never scrolls past its end.
        if (content < view + m_scroll * view) m_scroll = (content - view) / view;
        if (m_scroll < 0.0f) m_scroll = 0.0f;
        // With a view of 500, content of 1200 and both left edges at 200, the last scroll is 1.4.
        // The strip then starts at -700 and its end meets the view's right edge at 500.
        start = float(m_clip.x1) - view * m_scroll - float(m_panelRect.left);
    }
    PlaceSlots(start, dt);
}

void cPanel::ScrollByPointer(float dt) {
    const stPointerState input = ReadPointerState();
    if (!input.known) return;
    const PG50::TRect& r = m_panelRect;
    const PG50::TPoint& p = input.pointer;
    // Being inside the rectangle also proves that its width is above zero, which the division
    // below relies on.
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return;
    const float border = m_mouseBorder;
    if (!(border > 0.0f)) return;
    const float at = float(int64_t(p.x) - r.left) / float(int64_t(r.right) - r.left);
    // With a border of 0.2 and the pointer at 0.05 the depth is 0.75 and the factor about 0.82, so
    // scrolling quickens towards the edge.
    if (at < border) m_scroll -= dt * Logistic((border - at) / border) * m_speed;
    if (at > 1.0f - border) m_scroll += Logistic((at - (1.0f - border)) / border) * dt * m_speed;
    // Just the lower end is held here; LayoutSlots limits the upper one, as it knows the content's
    // width.
    if (m_scroll < 0.0f) m_scroll = 0.0f;
}

void cPanel::PlaceSlots(float start, float dt) {
    float x = start;
    for (stSlot& slot : m_slots) {
        cObject* object = slot.object;
        if (object->IsVisible()) {
            object->SetPosition(PG50::TVec2(x, m_viewHeight / 2.0f));
            // The growing step below may end under zero. Shown clamps that for the frame, and the
            // next one counts the slot as whole.
            if (slot.compression < 0.0f) slot.compression = 0.0f;
            if (slot.compression == 0.0f) {
                x += slot.width + m_padding;
                continue;
            }
            slot.compression -= dt;  // it grows back
        } else {
            // A hidden slot that has shrunk completely takes no room and keeps its old position.
            if (slot.compression >= m_compressTime) continue;
            object->SetPosition(PG50::TVec2(x, m_viewHeight / 2.0f));
            slot.compression = std::min(slot.compression + dt, m_compressTime);  // it shrinks
        }
        // Computed after the step, so the slots to the right already move in this frame. A slot of
        // 100 with a padding of 10, half shown, advances x by 55.
        const float shown = Shown(slot);
        x += slot.width * shown + shown * m_padding;
    }
}

// --- Drawing ---

void cPanel::Draw() {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (renderer) {
        // The clip through the scale and translation of the screen matrix.
        const PG50::TMat4 world = renderer->GetWorldMatrix();
        const float sx = world.m[0], sy = world.m[5], tx = world.m[12], ty = world.m[13];
        // The scaled value is truncated before the shift is added, and the sum again: 15 at scale
        // 1.5 with a shift of 0.7 gives 22, where a single truncation would give 23.
        const auto edge = [](int32_t value, float scale, float shift) {
            return TruncateToInt(float(TruncateToInt(float(value) * scale)) + shift);
        };
        renderer->PushClippingRectangle(PG50::TRect(edge(m_clip.x1, sx, tx), edge(m_clip.y1, sy, ty),
                                                    edge(m_clip.x2, sx, tx), edge(m_clip.y2, sy, ty)));
        cObject::Draw();
        renderer->PopClippingRectangle();
    } else {
        cObject::Draw();
    }
    // Drawn after the clip is popped, so a flight is not cut at the view's edge and appears over
    // the slots.
    for (const stFlight& flight : m_flights) flight.animator->Draw(false);
}

// --- Items ---

void cPanel::AddItem(const std::string& slot, const std::string& targetObject, const std::string& targetGraphic,
                     const std::string& dropSource) {
    cObjectWalkGuard walk;
    cObject* target = FindChild(slot, true);

    float full = 0.0f;
    // Besides the full width this call brings m_paddingSum up to date for the travel time below.
    ContentWidth(&full);
    const float clipWidth = float(Span(m_clip.x1, m_clip.x2));
    if (full + 2.0f * m_border > clipWidth && clipWidth > 0.0f) {
        // The slot's centre comes to the view's centre.
        float before = 0.0f;
        for (const stSlot& record : m_slots) {
            if (record.object->GetName() == slot) {
                // With 660 before the slot, a width of 100, a padding of 10 and a view of 500 this
                // is 715 / 500 - 0.5 = 0.93. The target may lie past the strip's end; LayoutSlots
                // stops the scroll there.
                const float scroll = (before + (record.width + m_padding) / 2.0f) / clipWidth - 0.5f;
                m_targetScroll = std::max(scroll, 0.0f);
                break;
            }
            if (record.object->IsVisible()) before += record.width + m_padding;
        }
    }
    m_pointerScroll = false;

    std::unique_ptr<cObject> clone;
    if (!targetObject.empty()) {
        cScriptHost& host = GetScriptHost();
        cObject* source = nullptr;
        // The current location is searched before the interface, so its object wins when both have
        // one of that name.
        if (cObject* root = host.GetCurrentLocationRoot()) source = root->ResolveObject(targetObject);
        if (!source) {
            if (cObject* gui = host.GetGuiRoot()) source = gui->ResolveObject(targetObject);
        }
        if (source) {
            clone = std::make_unique<cObject>();
            clone->CopyFrom(*source);
        } else {
            PG50::pfWriteDbg("cPanel %s: no object \"%s\" to fly into %s", GetName().c_str(), targetObject.c_str(),
                             slot.c_str());
        }
    }

    if (dropSource == "none") {
        const float distance = m_targetScroll - m_scroll;
        float width = (full + 2.0f * m_border) - m_paddingSum;
        // Takes the sign of the distance, so scrolling left gives a positive travel as well.
        if (distance < 0.0f) width = -width;
        const float travel = distance * width;
        float time = -1.0f;  // at the next update
        // Half a view of scrolling over a width of 1000 is a travel of 500; with a panel 1000 wide
        // the notice comes after 0.5 / 0.88, about 0.57 seconds.
        if (travel != 0.0f && m_panelWidth > 0.0f) time = (travel / m_panelWidth) / Logistic(kEasingPoint);
        // Zero would read as no notice in Update, and an infinite time would not run out; both
        // become -1.
        m_notifyTime = std::isfinite(time) && time != 0.0f ? time : -1.0f;
        // There is room for one pending notice, so an earlier slot gets its own now, before it is
        // replaced. A null target sends nothing, yet the timer still gives the pointer back.
        NotifyNow();
        m_notifyObject = target;
        return;
    }

    if (!target) {
        PG50::pfWriteDbg("cPanel %s: no slot \"%s\"; nothing flies", GetName().c_str(), slot.c_str());
        return;
    }
    cGraphics* graphic = nullptr;
    if (!targetGraphic.empty()) {
        // The graphic is looked up in the copy if there is one, else in the slot itself.
        graphic = (clone ? clone.get() : target)->FindGraphics(targetGraphic);
        if (!graphic) {
            PG50::pfWriteDbg("cPanel %s: no graphic \"%s\" to fly into %s", GetName().c_str(), targetGraphic.c_str(),
                             slot.c_str());
        }
    }

    auto animator = std::make_unique<cAnimator>();
    std::string file = dropSource;
    // The effect named by the caller comes first, then the panel's own, then the game's default.
    if (file.empty()) file = m_dropSource;
    if (file.empty()) file = GetGameDropEffect();
    if (!file.empty()) animator->Load(file);
    if (!targetGraphic.empty()) {
        // The graphic flies on its own; the copy it came from is not needed.
        animator->SetTargetGraphics(graphic);
        clone.reset();
    } else if (clone) {
        animator->SetTargetObject(clone.release(), true);
    }
    const PG50::TVec2 offset = graphic ? graphic->GetPosition() : PG50::TVec2(0.0f, 0.0f);
    animator->SetEndObject(target, offset);

    const PG50::TPoint pointer = ReadPointerState().pointer;
    const PG50::TMat3& world = target->GetWorldMatrix();
    const PG50::TVec2 slotAt(world.m[2][0], world.m[2][1]);
    animator->AddPositionPoint(PG50::TVec2(float(pointer.x), float(pointer.y)));
    animator->AddPositionPoint(PG50::TVec2(100.0f, -100.0f));
    // For a slot whose origin is at (400, 650) this point is (400, 50); the last one is the origin
    // plus the slot's pivot.
    animator->AddPositionPoint(slotAt - PG50::TVec2(0.0f, 600.0f));
    animator->AddPositionPoint(slotAt + target->GetPivot());
    // The record keeps the slot beside the animator, because UpdateFlights needs it to send the
    // landing notice.
    m_flights.push_back(stFlight{target, std::move(animator)});
}
