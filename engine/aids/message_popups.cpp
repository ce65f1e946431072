// cMessagePopups: the queue of popup messages, showing and closing the
// popups, the item's flight when an item popup closes, and the item icon.
#include "aids/message_popups.h"

#include <algorithm>
#include <cmath>

#include "aids/aid_host.h"
#include "aids/inventory.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

constexpr int kPrimaryButton = 0;

// The one set of popups whose icon the popup objects draw.
cMessagePopups* g_drawing = nullptr;

}  // namespace

// --- The held graphic ---

cHeldGraphics::cHeldGraphics(cGraphics* graphics) : m_graphics(graphics) {
    if (m_graphics) m_graphics->AddRef();
}

// Delegating takes a reference for the copy too. As copies are declared, no move operations are
// generated, so a message shifted inside the queue also goes through these counted copies.
cHeldGraphics::cHeldGraphics(const cHeldGraphics& other) : cHeldGraphics(other.m_graphics) {}

cHeldGraphics& cHeldGraphics::operator=(const cHeldGraphics& other) {
    if (other.m_graphics != m_graphics) {
        cGraphics* previous = m_graphics;
        m_graphics = other.m_graphics;
        if (m_graphics) m_graphics->AddRef();
        // Release comes last: it may destroy the old graphic, and m_graphics must already name the
        // new one by then.
        if (previous) previous->Release();
    }
    return *this;
}

cHeldGraphics::~cHeldGraphics() {
    if (m_graphics) m_graphics->Release();
}

// --- Life ---

cMessagePopups::cMessagePopups(cAidHost& host, cObject* popup, int32_t style) : m_host(host) {
    // The draw callback gets no more than the popup, so the static DrawItemIcon finds its instance
    // here; the instance made last is the one that draws.
    g_drawing = this;
    m_current.style = style;
    Register(popup, style);
}

cMessagePopups::~cMessagePopups() {
    for (cObject* popup : m_popups) {
        if (popup && popup->GetDrawCallback() == &cMessagePopups::DrawItemIcon) popup->SetDrawCallback(nullptr);
    }
    if (g_drawing == this) g_drawing = nullptr;
}

void cMessagePopups::Register(cObject* popup, int32_t style) {
    if (style < 0) return;
    if (size_t(style) >= m_popups.size()) m_popups.resize(size_t(style) + 1, nullptr);
    m_popups[size_t(style)] = popup;
    if (popup) popup->SetDrawCallback(&cMessagePopups::DrawItemIcon);
}

void cMessagePopups::ForgetObject(const cObject* object) {
    if (!object) return;
    for (cObject*& popup : m_popups) {
        // The slot is emptied, not erased: the index is the style, and erasing would shift the
        // later popups to another one.
        if (popup == object) popup = nullptr;
    }
    if (m_objectToNotify == object) m_objectToNotify = nullptr;
}

cObject* cMessagePopups::GetPopup(int32_t style) const {
    return style >= 0 && size_t(style) < m_popups.size() ? m_popups[size_t(style)] : nullptr;
}

// --- The queue ---

void cMessagePopups::Enqueue(cGraphics* item, const std::string& textId, bool showName, int32_t style) {
    // Nothing to show is always a removal, whatever the style: a request of
    // another style would otherwise queue an empty message for ever.
    const bool removal = (!item && style == kItemStyle) || (textId.empty() && style == kGoalStyle) ||
                         (!item && textId.empty());
    stPopupMessage request;
    request.item = cHeldGraphics(item);
    request.textId = textId;
    request.showName = showName;
    request.style = style;
    if (removal) {
        // The first waiting message is the current one, so a removal drops what was just shown.
        // With A and B queued it leaves B at the front.
        if (!m_queue.empty()) m_queue.erase(m_queue.begin());
    } else {
        m_queue.push_back(request);
    }
    // A message appended behind others does not become current. Once the queue runs empty, the
    // current message is the empty request, which keeps its style so that GetPopup still finds
    // that style's popup.
    m_current = m_queue.empty() ? request : m_queue.front();
    if (cGraphics* current = m_current.item.get(); current && !current->IsLoaded()) current->Load();
}

bool cMessagePopups::Show(cGraphics* item, const std::string& textId, bool showName, int32_t style) {
    // ShowNext passes the current message itself, and this test keeps it from being queued a
    // second time. Just the graphic and the text are compared, not showName or style.
    if (item != m_current.item.get() || textId != m_current.textId) Enqueue(item, textId, showName, style);
    cObject* popup = GetPopup(m_current.style);
    if (!popup) {
        // ShowNext removes the message and calls Show for the next one. Each round shortens the
        // queue, so this ends at a message with a popup or at an empty queue.
        ShowNext();
        return false;
    }
    // A popup that is still moving keeps its texts. When a second message arrives while the first
    // is on view, this fills in the first again, since m_current is still the front of the queue.
    if (!popup->GetController()) {
        m_hasOkButton = popup->FindChild("ok_btn", true) != nullptr;
        // A popup the player must answer is answered even while input waits.
        if (m_hasOkButton) m_host.SetInputLocked(false);
        popup->SetVisible(true, 0.0f, false);
        if (cGraphics* message = popup->FindGraphics("message"); message && message->HasTextGraphic()) {
            message->SetText(m_current.textId, true, true);
        }
        if (cGraphics* name = popup->FindGraphics("item_name"); name && name->HasTextGraphic()) {
            cGraphics* shownItem = m_current.item.get();
            name->SetVisible(m_current.showName, 0.0f);
            name->SetText(m_current.showName && shownItem ? shownItem->GetName() : std::string(), true, true);
        }
    }
    return true;
}

void cMessagePopups::ShowNext() {
    // A style beyond the list is not carried over to the empty message that may be left; style 0
    // takes its place.
    const int32_t style =
        m_current.style >= 0 && size_t(m_current.style) < m_popups.size() ? m_current.style : kItemStyle;
    Enqueue(nullptr, std::string(), false, style);
    if (!m_queue.empty()) Show(m_current.item.get(), m_current.textId, m_current.showName, m_current.style);
}

void cMessagePopups::Hide(bool showNext) {
    if (cObject* popup = GetPopup(m_current.style)) popup->SetVisible(false, 0.0f, false);
    // Without showNext the message stays current, and Update does the closing work for it. With
    // showNext it is dropped here, and that work is not done.
    if (showNext) ShowNext();
}

bool cMessagePopups::IsActive() const {
    const cObject* popup = GetPopup(m_current.style);
    return popup && (popup->IsVisible() || popup->GetController());
}

// --- Per frame ---

void cMessagePopups::Update(float dt) {
    cObject* popup = GetPopup(m_current.style);
    if (!popup) return;
    if (cGraphics* item = m_current.item.get()) item->Update(dt, false);
    if (popup->GetController()) return;

    if (popup->IsVisible()) {
        const cInputManager* input = GetAppCursorManager();
        if (!m_hasOkButton && input && input->GetButtonState(kPrimaryButton) == cInputManager::kReleased) {
            // The message stays current, and visibility is read again below, so the closing can
            // follow in this same call.
            Hide(false);
        }
    }
    // An empty message has nothing to close; without this test a hidden popup would run the
    // closing steps on each frame.
    if (popup->IsVisible() || (!m_current.item && m_current.textId.empty())) return;

    // The popup has closed.
    if (m_current.style == kItemStyle) {
        CloseItemPopup();
    } else if (m_current.style == kGoalStyle) {
        m_host.SetNotificationShown(false);
    }
    // This must follow the closing steps, which read the item and style of m_current; ShowNext
    // replaces both.
    ShowNext();
}

void cMessagePopups::CloseItemPopup() {
    cGraphics* item = m_current.item.get();
    // The bar's own graphic of the item flies, from where the icon was last.
    if (cGraphics* own = item ? m_host.GetInventory().LookupEntryByName(item->GetName()) : nullptr) item = own;
    const bool flying = item && m_host.StartPopupItemFlight(item, m_iconPosition, m_iconScale);
    cScriptHost& host = GetScriptHost();
    // Read before the lock below, or it would see the popup's own lock. Input that was already
    // locked for another reason then stays locked after the close.
    m_unlockInputWhenClosed = host.IsInputAllowed();
    cObject* root = host.GetCurrentLocationRoot();
    m_objectToNotify = root;
    // A location that answers the close waits for it with input locked; the
    // landing of the flight sends it.
    if (root && root->GetHandler(EventKind::OnNotifyMessageClose)) m_host.SetInputLocked(true);
    if (!flying) {
        // No flight will land: the close is over now, and input never stays
        // locked.
        m_host.SetNotificationShown(false);
        NotifyClosed();
    }
}

void cMessagePopups::NotifyClosed() {
    if (m_current.style != kItemStyle) return;
    cObject* root = GetScriptHost().GetCurrentLocationRoot();
    // The recorded location must still be the current one. If the popup closed in one location and
    // the flight lands in another, nobody gets the event, but input is still handed back.
    cObject* target = m_objectToNotify ? (m_objectToNotify == root ? root : nullptr) : root;
    const bool unlock = m_unlockInputWhenClosed;
    // These are reset before the event fires, so values set by a handler that closes another popup
    // are not overwritten.
    m_unlockInputWhenClosed = true;
    m_objectToNotify = nullptr;
    if (target) target->FireEvent(EventKind::OnNotifyMessageClose, false);
    if (unlock) m_host.SetInputLocked(false);
}

void cMessagePopups::ShowCurrentAgain() {
    cObject* popup = GetPopup(m_current.style);
    if (popup && !popup->IsVisible()) popup->SetVisible(true, 0.0f, false);
}

void cMessagePopups::ClearCurrent() {
    m_current = stPopupMessage();
    m_current.style = kClearedStyle;
}

// --- The icon ---

void cMessagePopups::DrawItemIcon(cObject* popup) {
    if (g_drawing) g_drawing->DrawIcon(popup);
}

void cMessagePopups::DrawIcon(cObject* drawn) {
    cObject* popup = GetPopup(m_current.style);
    cGraphics* icon = m_current.item.get();
    if (!popup || popup != drawn || !icon) return;
    const float iconWidth = float(icon->GetWidth()), iconHeight = float(icon->GetHeight());
    // A popup fading out keeps the icon where it was last.
    PG50::TMat3 matrix = PG50::TMat3::Scale(m_iconScale.x, m_iconScale.y);
    matrix.SetTranslation(m_iconPosition);
    if (popup->IsVisible()) {
        const PG50::TRect area = popup->GetAreaRect(true);
        const float areaWidth = float(area.Width()), areaHeight = float(area.Height());
        if (areaWidth == 0.0f && areaHeight == 0.0f) {
            // Centred on the popup's picture, 45 above its middle unless the
            // area's top says otherwise.
            const cGraphics* picture = popup->GetGraphicsAt(0);
            const float pictureWidth = picture ? float(picture->GetWidth()) : 0.0f;
            const float pictureHeight = picture ? float(picture->GetHeight()) : 0.0f;
            const float top = float(area.top);
            const float oy = std::fabs(top) >= 0.01f ? top : -45.0f;
            // With a 400 x 300 picture, a 100 x 60 icon and a top of 0, the offset is 150 across
            // and 120 - 45 = 75 down, before the popup's own transform.
            matrix = PG50::TMat3::Translation((pictureWidth - iconWidth) / 2.0f,
                                              (pictureHeight - iconHeight) / 2.0f + oy);
            matrix *= popup->GetWorldMatrix();
            m_iconPosition = PG50::TVec2(matrix.m[2][0], matrix.m[2][1]);
            m_iconScale = PG50::TVec2(1.0f, 1.0f);
        } else {
            // Fitted into the area: scaled down when larger, never up.
            float scale = 1.0f;
            // The size tests also keep the divisions from a zero. An icon of 200 x 100 in an area
            // of 100 x 100 gets the smaller of 0.5 and 1, so it is drawn 100 x 50 and sits 25
            // below the area's top.
            if ((iconWidth > areaWidth || iconHeight > areaHeight) && iconWidth > 0.0f && iconHeight > 0.0f) {
                scale = std::min(areaWidth / iconWidth, areaHeight / iconHeight);
            }
            m_iconPosition = PG50::TVec2(float(area.left) + (areaWidth - iconWidth * scale) / 2.0f,
                                         float(area.top) + (areaHeight - iconHeight * scale) / 2.0f);
            m_iconScale = PG50::TVec2(scale, scale);
            matrix = PG50::TMat3::Scale(scale, scale);
            matrix.SetTranslation(m_iconPosition);
        }
    }
    if (icon->GetType() == kGraphicsVideo) icon->UploadVideoFrame();
    icon->DrawWithTransform(matrix, 0xFFFFFFFFu, popup->GetOpacity());
}
