// cTutorial: the window, the message and its queue, placement around the main
// target, the clicks, and the single-target highlight.
#include "aids/tutorial.h"

#include <algorithm>
#include <cmath>

#include "aids/inventory.h"
#include "core/app_services.h"
#include "core/geometry.h"
#include "core/quad_strip.h"
#include "media/image_reloader.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "objects/frame.h"
#include "pg50/math.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

constexpr int kPrimaryButton = 0;

}  // namespace

cTutorial& GetTutorial() {
    static cTutorial tutorial;
    return tutorial;
}

// --- Life ---

cTutorial::cTutorial() {
    // The reloader keeps a record of our texture slot: it must outlive us.
    GetImageReloader();
    m_queue.reserve(2);
}

cTutorial::~cTutorial() {
    ReleaseHighlightTexture();
}

void cTutorial::Init(cObject* window) {
    m_window = window;
    m_highlight = nullptr;
    m_arrow = nullptr;
    m_arrowWidth = m_arrowHeight = 0;
    m_windowWidth = m_windowHeight = 0;
    if (!window) return;

    window->FireEvent(EventKind::OnStart, true);
    if (m_window != window) return;  // a handler let go of it
    window->SetPosition(PG50::TVec2(0.0f, 0.0f));
    window->SetPivot(PG50::TVec2(0.0f, 0.0f));
    window->SetScale(PG50::TVec2(1.0f, 1.0f));
    window->SetRotation(0.0f);

    if (const auto* frame = dynamic_cast<const GUI::cFrame*>(window)) {
        m_windowWidth = frame->GetFrameWidth();
        m_windowHeight = frame->GetFrameHeight();
    } else {
        if (!window->IsLoaded()) {
            window->SetVisible(true, 0.0f, false);
            window->LoadResources();
        }
        window->InvalidateBounds();
        const PG50::TRect bounds = window->GetBoundingRect(true);
        m_windowWidth = bounds.Width();
        m_windowHeight = bounds.Height();
    }

    m_highlight = window->FindGraphics("highlight");
    m_arrow = window->FindGraphics("arrow");
    if (m_arrow) {
        if (!m_arrow->IsLoaded()) m_arrow->Load();
        m_arrow->InvalidateBounds();
        const PG50::TRect arrow = m_arrow->GetBoundingRect();
        m_arrowWidth = arrow.Width();
        m_arrowHeight = arrow.Height();
    }
    window->SetVisible(false, 0.0f, false);
}

void cTutorial::Shutdown() {
    ReleaseHighlightTexture();
    m_window = nullptr;
    m_highlight = nullptr;
    m_arrow = nullptr;
    m_inventory = nullptr;
    m_active = false;
    m_closeReported = false;
    m_restored = false;
    m_queue.clear();
    m_current = cTutorialMessage();
}

void cTutorial::ForgetObject(const cObject* object) {
    if (!object || object != m_window) return;
    // Its graphics go with it; the messages stay for a window given later.
    ReleaseHighlightTexture();
    m_window = nullptr;
    m_highlight = nullptr;
    m_arrow = nullptr;
    m_active = false;
}

// --- Messages ---

void cTutorial::ShowMessage(const std::string& text, const std::string& actionText, const std::string& target,
                            bool highlighted, bool clickAnywhere, const PG50::TVec2& position,
                            const PG50::TVec2& arrowOffset, float arrowAngle) {
    if (!m_window) return;
    cTutorialMessage message;
    message.text = text;
    message.actionText = actionText;
    message.target = target;
    message.highlighted = highlighted;
    message.clickAnywhere = clickAnywhere;
    message.position = position;
    message.arrowOffset = arrowOffset;
    message.arrowAngle = arrowAngle;
    if (m_active || m_window->IsVisible() || m_window->GetController()) {
        m_queue.push_back(std::move(message));
        return;
    }
    m_current = std::move(message);
    DisplayMessage();
}

void cTutorial::DisplayMessage() {
    m_active = true;
    m_closeReported = false;
    cObject* window = m_window;
    if (!window) return;
    cObject* target = FindTarget(std::string());
    m_shownWithTarget = target != nullptr;

    if (!window->IsVisible()) {
        window->SetVisible(true, 0.0f, false);
        if (m_window != window) return;
    }
    SetWindowText("text", m_current.text);
    SetWindowText("action_text", m_current.actionText);
    if (m_highlight) m_highlight->SetVisible(false, 0.0f);
    if (m_arrow) m_arrow->SetVisible(target != nullptr, 0.0f);

    if (target) {
        const PG50::TRect rect = GetTargetRect(target);
        if (m_current.IsAutomatic()) {
            PlaceAutomatically(rect);
        } else {
            PlaceExplicitly(rect);
        }
        if (m_current.highlighted) ScaleHighlightGraphic(rect);
    }

    if (!m_current.extraTargets.empty() && !m_highlightTexture && m_current.highlighted && m_highlight) {
        m_highlight->SetScale(PG50::TVec2(0.0f, 0.0f));
        MakeHighlightTexture();
        if (m_highlightTexture) {
            if (target) CutHighlight(target->GetBoundingRect(true));
            for (size_t i = 0; i < m_current.extraTargets.size(); ++i) {
                if (cObject* extra = FindTarget(m_current.extraTargets[i].name)) CutHighlight(extra->GetBoundingRect(true));
            }
        }
    }
    window->InvalidateBounds();
}

void cTutorial::PlaceAutomatically(const PG50::TRect& t) {
    const PG50::TPoint screen = ScreenSize();
    const int32_t w = m_windowWidth, h = m_windowHeight, aw = m_arrowWidth;
    const float px = m_arrow ? m_arrow->GetPivot().x : 0.0f;
    const int32_t cx = (t.right - t.left) / 2 + t.left;
    const int32_t cy = (t.bottom - t.top) / 2 + t.top;
    int32_t wx = 0;
    int32_t wy = (t.bottom - h - t.top) / 2 + t.top;
    PG50::TVec2 arrow;
    float rotation = m_current.arrowAngle;
    const bool besideFits = wy + h < screen.y && wy > 0;
    if (t.left - aw - w > 0 && besideFits) {
        arrow = PG50::TVec2(float(t.left) - (float(aw) - px), float(cy));
        wx = t.left - w - aw;
    } else if (t.right + aw + w < screen.x && besideFits) {
        arrow = PG50::TVec2(float(t.right + aw) - px, float(cy));
        rotation += 180.0f;
        wx = t.right + aw;
    } else if (t.top - aw - h > 0) {
        arrow = PG50::TVec2(float(cx), float(t.top) - (float(aw) - px));
        rotation += 90.0f;
        wx = (t.right - t.left - w) / 2 + t.left;
        wy = t.top - aw - h;
    } else {
        arrow = PG50::TVec2(float(cx), float(t.bottom + aw) - px);
        rotation += 270.0f;
        wx = (t.right - t.left - w) / 2 + t.left;
        wy = t.bottom + aw;
    }
    if (wx < 0) {
        wx = 0;
    } else if (wx + w > screen.x) {
        wx = screen.x - w;
    }
    const PG50::TVec2 centre{float(cx), float(cy)};
    const PG50::TVec2 topLeft{float(wx), float(wy)};
    m_window->SetPosition(centre);
    // The top-left lands on (wx, wy) and any scaling of the window happens
    // around the target.
    m_window->SetPivot(centre - topLeft);
    if (m_arrow) {
        // The offset goes in twice; placements made for it rely on that.
        m_arrow->SetRotation(rotation);
        m_arrow->SetPosition(arrow + m_current.arrowOffset - topLeft + m_current.arrowOffset);
    }
}

void cTutorial::PlaceExplicitly(const PG50::TRect& t) {
    m_window->SetPosition(m_current.position);
    m_window->SetPivot(PG50::TVec2(0.0f, 0.0f));
    m_window->InvalidateBounds();
    if (!m_arrow) return;
    const PG50::TVec2 targetCentre((float(t.left) + float(t.right)) * 0.5f, (float(t.top) + float(t.bottom)) * 0.5f);
    const PG50::TVec2 toTarget = targetCentre - RectCenter(m_window->GetBoundingRect(true));
    const float length = toTarget.Length();
    // A target centred on the window gives no direction: the arrow stays.
    if (!(length > 0.0f)) return;
    const PG50::TVec2 direction = toTarget / length;
    m_arrow->SetRotation(GetVectorAngle(direction) - 90.0f + m_current.arrowAngle);
    m_arrow->SetPosition(targetCentre - direction * float(m_arrowHeight) - m_current.position + m_current.arrowOffset);
}

void cTutorial::ScaleHighlightGraphic(const PG50::TRect& t) {
    if (!m_highlight) return;
    const PG50::TRect source = m_highlight->GetSourceRect();
    // A graphic without a picture keeps its scale rather than dividing by 0.
    if (source.Width() != 0 && source.Height() != 0) {
        m_highlight->SetScale(PG50::TVec2(float(t.Width()) / float(source.Width()) * 2.0f,
                                          float(t.Height()) / float(source.Height()) * 2.0f));
    }
    const PG50::TVec2 topLeft = m_window->GetPosition() - m_window->GetPivot();
    m_highlight->SetPosition(RectCenter(t) - topLeft);
}

void cTutorial::SetWindowText(const char* graphicName, const std::string& id) {
    cGraphics* graphics = m_window->FindGraphics(graphicName);
    if (graphics && graphics->HasTextGraphic()) graphics->SetText(id, true, true);
}

// --- Per frame ---

void cTutorial::Update(float dt) {
    cObject* window = m_window;
    if (!window) return;
    // Handlers below may destroy objects: not before we are done.
    cObjectWalkGuard walk;
    window->Update(dt);
    if (m_window != window) return;

    if (!window->IsVisible() && !window->GetController()) {
        if (m_active) {
            const bool reported = m_closeReported;
            m_closeReported = false;
            // Still active while the handler runs: a message it shows waits,
            // and is displayed below.
            cObject* target = FindTarget(std::string());
            if (target && !reported) target->FireEvent(EventKind::OnTutorialMessageClose, false);
            if (m_window != window) return;
            // The texture belongs to the message that closed.
            ReleaseHighlightTexture();
            m_current.extraTargets.clear();
            m_active = false;
        }
        if (!m_queue.empty()) {
            cTutorialMessage next = std::move(m_queue.front());
            m_queue.erase(m_queue.begin());
            cObject* target = next.target.empty() ? nullptr : FindTarget(next.target);
            if (target && target->IsLoaded() && target->GetWorldAlpha() > 0.0f) {
                m_current = std::move(next);
                if (target->IsVisible()) DisplayMessage();
            }
        }
    }
    if (!m_active || m_window != window) return;

    cObject* target = FindTarget(std::string());
    if (!target && m_shownWithTarget && window->IsVisible()) {
        // The target is gone: the step is passed (or can no longer be
        // taken). The waiting messages stay; the next update reports the
        // close and shows the next one whose target is there.
        window->SetVisible(false, 0.0f, false);
        if (m_window != window) return;
        ReleaseHighlightTexture();
        return;
    }
    if (!m_highlightTexture && !m_current.extraTargets.empty() && window->IsVisible()) RebuildHighlight();
    if (window->IsVisible() && target && target->IsVisible() && target->GetController()) DisplayMessage();

    const cInputManager* input = GetAppCursorManager();
    if (!input || input->GetButtonState(kPrimaryButton) != cInputManager::kPressed) return;
    cScriptHost& host = GetScriptHost();
    cObject* pointed = host.GetPointedObject();
    // Another object under the pointer is never pointed while a message is
    // open; a press on it is no press on empty space, and does nothing.
    const bool overNothing = !pointed && !host.IsObjectUnderPointer();
    if (m_current.clickAnywhere || (pointed ? IsTarget(pointed) : overNothing && IsTarget(nullptr))) {
        Hide();
    } else if (overNothing && m_window) {
        m_window->FireEvent(EventKind::OnFail, false);
    }
}

void cTutorial::Hide() {
    if (!m_window || !m_window->IsVisible()) return;
    cObject* pointed = GetScriptHost().GetPointedObject();
    // A click on the window's own parts leaves it to them.
    if (!pointed || pointed->GetRoot() != m_window) m_window->SetVisible(false, 0.0f, false);
    ReleaseHighlightTexture();
    if (!m_queue.empty()) m_queue.erase(m_queue.begin());
}

void cTutorial::RestoreCurrent() {
    if (m_active || !m_window) return;
    cObject* target = FindTarget(std::string());
    if (!target) return;
    if (target->IsVisible()) {
        DisplayMessage();
        if (m_restored && m_replaceOnTargetAdd) PlaceForTargets();
        m_restored = false;
    } else {
        target->FireEvent(EventKind::OnTutorialMessageClose, false);
    }
}

// --- Drawing ---

void cTutorial::Draw() {
    if (!m_window) return;
    if (m_current.highlighted && m_highlight) {
        const float alpha = std::min(m_window->GetOpacity(), m_maxHighlightOpacity);
        if (!m_current.extraTargets.empty() && m_highlightTexture) {
            DrawHighlightTexture(alpha);
        } else {
            DrawDarkening(alpha);
        }
    }
    m_window->Draw();
    if (m_arrow && !m_current.extraTargets.empty()) DrawTargetArrows();
}

void cTutorial::DrawDarkening(float alpha) {
    m_highlight->SetVisible(true, 0.0f);
    if (m_highlight->GetType() == kGraphicsParticles) m_highlight->Restart();
    m_highlight->Draw(alpha);
    m_highlight->SetVisible(false, 0.0f);

    const PG50::TPoint screen = ScreenSize();
    const PG50::TMat3& matrix = m_highlight->GetWorldMatrix();
    const float gx = matrix.m[2][0], gy = matrix.m[2][1];
    const float kx = matrix.m[0][0], ky = matrix.m[1][1];
    const PG50::TRect source = m_highlight->GetSourceRect();
    const float gw = float(source.Width()), gh = float(source.Height());
    const float off = std::floor(ScreenOffset() + 0.5f);
    const float sw = float(screen.x), sh = float(screen.y);
    const float bottom = gy + gh * ky;
    const float right = gx + gw * kx;

    cQuadStrip strip;
    strip.SetColor(PG50::TColor32(0, 0, 0, uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)));
    const auto fill = [&strip](float x, float y, float w, float h) {
        if (w > 0.0f && h > 0.0f) strip.Draw(x, y, w, h);
    };
    fill(-off, 0.0f, sw, gy);
    fill(-off, bottom, sw, sh - bottom);
    if (gx > -off) fill(-off, gy, std::fabs(gx + off), gh * ky);
    fill(right, gy, sw - right, gh * ky);
}

// --- Targets ---

namespace {

// A plain name resolves to an object of that very name or to none, so an
// object named otherwise is no target, and the tree searches of a resolution
// (run for every graphic under the pointer, each frame) can be skipped. The
// names that resolve to something else: "$..." names, "<location>:<name>",
// and "inv_<item>", the item's slot.
bool MayResolveTo(const std::string& wanted, const cObject* object) {
    if (!object || wanted.empty() || wanted[0] == '$' || wanted.rfind("inv_", 0) == 0 ||
        wanted.find(':') != std::string::npos) {
        return true;
    }
    return object->GetName() == wanted;
}

}  // namespace

bool cTutorial::IsTarget(const cObject* object) {
    if (MayResolveTo(m_current.target, object) && FindTarget(std::string()) == object) return true;
    for (size_t i = 0; i < m_current.extraTargets.size(); ++i) {
        const std::string& name = m_current.extraTargets[i].name;
        // An empty extra name means the main target, as FindTarget reads it.
        if (!MayResolveTo(name.empty() ? m_current.target : name, object)) continue;
        if (FindTarget(name) == object) return true;
    }
    return false;
}

cObject* cTutorial::FindTarget(const std::string& name) {
    const std::string& wanted = name.empty() ? m_current.target : name;
    if (wanted.empty()) return nullptr;
    if (m_inventory && wanted.rfind("inv_", 0) == 0) {
        if (stItemDefinition* item = m_inventory->FindItemByName(wanted)) {
            if (cObject* slot = m_inventory->ScrollToItem(item->item)) return slot;
        } else if (m_inventory->FindDefinition(wanted)) {
            // An item not held has no place on screen to point at.
            return nullptr;
        }
    }
    return ResolveName(wanted);
}

cObject* cTutorial::ResolveName(const std::string& name) {
    cObject* top = GetScriptHost().GetTopObject();
    return top ? top->ResolveObject(name) : nullptr;
}

PG50::TRect cTutorial::GetTargetRect(cObject* object) {
    if (!object) return PG50::TRect();
    const PG50::TRect area = object->GetAreaRect(true);
    if (area.Width() != 0 && area.Height() != 0) return area;
    return object->GetBoundingRect(true);
}

// --- The screen ---

PG50::TPoint cTutorial::ScreenSize() {
    PG50::TPoint size(0, 0);
    GetScriptHost().GetScreenSize(size);
    return size;
}

float cTutorial::ScreenOffset() {
    const PG50::TMat4* screen = GetAppScreenMatrix();
    if (!screen || screen->m[0] == 0.0f) return 0.0f;
    return screen->m[12] / screen->m[0];
}
