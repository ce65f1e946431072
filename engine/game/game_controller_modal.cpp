// cGameController: the object carried by the pointer (taken, snapping after
// the pointer, dropped back home), the GUI messages, and the small GUI
// lookups around the modal stack.
#include <algorithm>

#include "aids/inventory.h"
#include "core/geometry.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "objects/frame.h"
#include "objects/message.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

// Beyond this squared distance a snapping object still moves; within it, it
// sticks to the pointer.
constexpr float kStickDistanceSquared = 25.0f;

}  // namespace

// --- The object on the pointer ---

void cGameController::SetCursorObject(cObject* object, float snapTime, bool dropOnClick, cObject* bounds, bool fireDrop,
                                      bool dropOnSecondaryClick, cObject* anchor) {
    if (object == m_cursorObject) return;
    // Handlers of the events below may destroy either object; deletions wait.
    cObjectWalkGuard walk;

    if (cObject* carried = m_cursorObject) {
        if (fireDrop) carried->FireEvent(EventKind::OnDrop, true);
        // A handler may have put something else on the pointer meanwhile.
        if (m_cursorObject != carried) return;
        // The screen that put it on the pointer may set it down itself.
        cGameState* screen = GetCurrentPlayableState();
        const bool putDown = screen && screen->PutDownCursorObject(carried);
        if (m_cursorObject != carried) return;
        if (!putDown && !carried->GetController()) {
            cObject* second = m_secondCursorObject;
            const PG50::TVec2 secondHome = m_homePosition * m_secondObjectScale;
            if (snapTime > 0.0f) {
                PG50::TVec2 home = m_homePosition;
                if (cObject* anchorObject = m_anchorObject) {
                    home = anchorObject->GetPosition() - anchorObject->GetPivot() - carried->GetPivot();
                }
                cTransformation::AnimateProperty(carried, kPropertyPosition, snapTime, false, false, false, home.x,
                                                 home.y);
                if (second) {
                    cTransformation::AnimateProperty(second, kPropertyPosition, snapTime, false, false, false,
                                                     secondHome.x, secondHome.y);
                }
            } else {
                carried->SetPosition(m_homePosition);
                if (second) second->SetPosition(secondHome);
                carried->FireEvent(EventKind::OnTransformEnd, false);
            }
        }
    }

    if (object) {
        if (object->IsEnabled()) object->SetEnabled(false, false);
        if (!object->IsVisible()) object->SetVisible(true, 0.0f, false);
        if (!m_toolCursor.empty() && (!IsCustomMode() || m_gameplaySettings.contextCursorsOn)) SetCursor(m_toolCursor);
    } else {
        m_keepItemOnCursor = false;
        if (!m_toolCursor.empty()) ShowEmptyHandCursor();
    }

    ForgetCursorObject();
    if (!object) return;
    m_cursorObject = object;
    m_boundsObject = bounds;
    m_homePosition = object->GetPosition();
    m_snapTime = snapTime;
    m_dropOnClick = dropOnClick;
    m_dropOnSecondaryClick = dropOnSecondaryClick;
    m_anchorObject = anchor;

    if (snapTime == 0.0f) UpdateCursorObject(0.0f);
}

void cGameController::ShowEmptyHandCursor() {
    // The default first: a name the cursor file lacks changes nothing, and
    // the carry cursor stayed on an empty hand over the chess's empty squares.
    SetDefaultCursor();
    if (m_pointed && !m_pointed->GetCursor().empty() && AreContextCursorsOn()) SetCursor(m_pointed->GetCursor());
}

void cGameController::ForgetCursorObject() {
    // How a thing is let go belongs to the thing: a puzzle that emptied the
    // hand with the right click off left every later tool deaf to it.
    m_cursorObject = nullptr;
    m_secondCursorObject = nullptr;
    m_secondObjectScale = 1.0f;
    m_anchorObject = nullptr;
    m_boundsObject = nullptr;
    m_homePosition = PG50::TVec2(0.0f, 0.0f);
    m_snapTime = 0.0f;
    m_dropOnClick = false;
    m_dropOnSecondaryClick = true;
}

void cGameController::UpdateCursorObject(float dt) {
    cObject* carried = m_cursorObject;
    if (!carried) return;
    if (!carried->IsVisibleInHierarchy()) {
        SetCursorObject(nullptr, 0.0f, false, nullptr, true, true, nullptr);
        return;
    }

    PG50::TPoint pointer;
    GetPointerPosition(pointer);
    PG50::TVec2 target(float(pointer.x), float(pointer.y));
    if (cObject* bounds = m_boundsObject) {
        const PG50::TRect& area = bounds->GetBoundingRect(true);
        target.x = std::clamp(target.x, float(area.left), std::max(float(area.left), float(area.right)));
        target.y = std::clamp(target.y, float(area.top), std::max(float(area.top), float(area.bottom)));
    }
    if (cObject* parent = carried->GetParent()) {
        target = TransformVec2Projective(InvertMatrix(parent->GetWorldMatrix()), target);
    }

    cObject* second = m_secondCursorObject;
    const PG50::TVec2 position = carried->GetPosition();
    const PG50::TVec2 remaining = target - position;
    if (remaining.Dot(remaining) > kStickDistanceSquared && m_snapTime > 0.0f) {
        const float share = std::clamp(dt / m_snapTime, 0.0f, 1.0f);
        const PG50::TVec2 moved = position + remaining * share;
        carried->SetPosition(moved);
        if (second) second->SetPosition(moved * m_secondObjectScale);
    } else {
        carried->SetPosition(target);
        m_snapTime = 0.0f;
        if (second) second->SetPosition(target * m_secondObjectScale);
    }
}

void cGameController::SyncCursorObjectWithTarget(cObject* object, float scale) {
    if (!m_cursorObject) return;
    m_secondCursorObject = object;
    m_secondObjectScale = scale;
}

void cGameController::DropCursorObjectBack() {
    SetCursorObject(nullptr, m_dropObjectTime, false, nullptr, true, true, nullptr);
}

void cGameController::PutCursorObjectBackAtOnce() {
    cObject* carried = m_cursorObject;
    if (!carried) return;
    // Handlers of the drop may delete it; deletions wait.
    cObjectWalkGuard walk;
    DropCursorObjectBack();
    // Its way home (or the way its screen sends it) is run to the end: under
    // a window of the interface the location stands still, and it would hang
    // where it was let go until the window closed.
    if (m_cursorObject != carried) carried->FinishTransformAnimation();
}

PG50::TVec2 cGameController::GetSelectedItemDrawPosition() {
    PG50::TPoint pointer;
    GetPointerPosition(pointer);
    PG50::TVec2 offset(0.0f, 0.0f);
    if (cGraphics* item = m_selectedItem; item && !m_inventory->GetItemOffset(item, offset)) {
        const PG50::TRect& shown = item->GetSourceRect();
        offset = PG50::TVec2(float(shown.Width()) * 0.5f, float(shown.Height()) * 0.5f);
    }
    return PG50::TVec2(float(pointer.x), float(pointer.y)) - offset;
}

// --- GUI messages ---

GUI::cMessage* cGameController::FindMessage(const std::string& name, bool alsoInLocation) {
    if (m_guiRoot) {
        if (auto* message = dynamic_cast<GUI::cMessage*>(m_guiRoot->FindChild(name, true))) return message;
    }
    if (!alsoInLocation) return nullptr;
    cObject* root = GetCurrentLocationRoot();
    return root ? dynamic_cast<GUI::cMessage*>(root->FindChild(name, true)) : nullptr;
}

void cGameController::ShowMessage(const std::string& textId, float duration, const std::string& messageName,
                                  bool alsoInLocation) {
    auto show = [&](cObject* holder) {
        auto* message = holder ? dynamic_cast<GUI::cMessage*>(holder->FindChild(messageName, true)) : nullptr;
        if (!message) return;
        if (holder->GetChildren().back() != message) holder->MoveChildToTop(message);
        message->Show(PG50::str(textId), duration);
    };
    show(m_guiRoot);
    if (alsoInLocation) show(GetCurrentLocationRoot());
}

bool cGameController::IsMessageAppearing(const std::string& messageName, bool alsoInLocation) {
    const GUI::cMessage* message = FindMessage(messageName, alsoInLocation);
    return message && !(message->GetElapsed() > message->GetAppearTime());
}

void cGameController::FinishMessages() {
    if (!m_guiRoot) return;
    for (size_t i = 0; i < m_guiRoot->GetChildren().size(); ++i) {
        if (auto* message = dynamic_cast<GUI::cMessage*>(m_guiRoot->ChildAt(i))) {
            message->SetElapsed(message->GetDuration());
        }
    }
}

cGraphics* GetFramePartGraphic(cObject* frame, int32_t part) {
    const auto* widget = dynamic_cast<const GUI::cFrame*>(frame);
    return widget ? widget->GetPartGraphic(part) : nullptr;
}

// --- Unlocks ---

void cGameController::UnlockVideo(const std::string& videoName) {
    if (UnlockVideoInCollector(videoName)) IncreaseAward("award_video_unlock", 1);
    if (cObject* notifier = FindGuiObject("diary_notifier")) notifier->SetVisible(true, 0.0f, false);
}
