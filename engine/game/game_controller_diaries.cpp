// cGameController: the diary actions (which also turn the video collector's
// pages), the flight of picked objects into the diary book, and the dispatch
// of the tooltip, modal-order and diary kinds.
#include <algorithm>

#include "core/app_services.h"
#include "game/game_controller.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/action_params.h"

// Dispatches one action by its kind, reading each parameter from the record by name. A kind not
// listed here falls to the default and does nothing.
void cGameController::RunTooltipAndDiaryAction(const stActionRun& run) {
    const cActionRecord& record = run.record;
    // The sender flies into the book only when asked.
    auto dropped = [&](bool dropSender) { return dropSender ? run.sender : nullptr; };
    switch (record.kind) {
        case ActionKind::SetObjectTooltip:
            SetObjectTooltip(ActionText(record, ActionKind::SetObjectTooltip, "object"));
            break;
        case ActionKind::ResetObjectTooltip:
            ResetObjectTooltip();
            break;
        case ActionKind::MoveModalOnTop:
        case ActionKind::MoveModalOnBottom:
            // One call serves both kinds: the second argument is true for the top and false for
            // the bottom.
            MoveModal(record.object, record.kind == ActionKind::MoveModalOnTop);
            break;
        case ActionKind::UnlockDiaryPage:
            UnlockDiaryPage(ActionText(record, ActionKind::UnlockDiaryPage, "diary"),
                            ActionText(record, ActionKind::UnlockDiaryPage, "page"),
                            dropped(ActionFlag(record, ActionKind::UnlockDiaryPage, "drop_sender")));
            break;
        case ActionKind::UnlockDiaryNarrative:
            UnlockDiaryNarrative(ActionText(record, ActionKind::UnlockDiaryNarrative, "diary"),
                                 ActionText(record, ActionKind::UnlockDiaryNarrative, "narrative"),
                                 dropped(ActionFlag(record, ActionKind::UnlockDiaryNarrative, "drop_sender")));
            break;
        case ActionKind::NextDiaryPage:
            NextDiaryPage(ActionText(record, ActionKind::NextDiaryPage, "diary"));
            break;
        case ActionKind::PrevDiaryPage:
            PrevDiaryPage(ActionText(record, ActionKind::PrevDiaryPage, "diary"));
            break;
        case ActionKind::TurnDiaryPage: {
            // needed_page counts from 1; an index below 0 is refused later.
            const int32_t page = ActionInt(record, ActionKind::TurnDiaryPage, "needed_page");
            // The script's page 1 becomes index 0. INT32_MIN passes unchanged, since taking 1 from
            // it would overflow. A needed_page of 0 becomes -1, which TurnDiaryPage drops for a
            // named diary but still hands to the video collector when the diary name is empty.
            TurnDiaryPage(ActionText(record, ActionKind::TurnDiaryPage, "diary"),
                          page > INT32_MIN ? page - 1 : page);
            break;
        }
        case ActionKind::ClearDiary:
            ClearDiary();
            break;
        default:
            break;
    }
}

// --- Diary actions ---

namespace {

// A null root or a name that is not found shows nothing, so callers need not check either one
// first.
void ShowNotifier(cObject* guiRoot, const std::string& name) {
    cObject* notifier = guiRoot ? guiRoot->FindChild(name, true) : nullptr;
    if (notifier) notifier->SetVisible(true, 0.0f, false);
}

}  // namespace

void cGameController::UnlockDiaryPage(const std::string& diary, const std::string& page, cObject* sender) {
    // The award depends on what the unlock returns, while the notifier below is shown in either
    // case.
    if (DiaryUnlockPage(diary, page)) RaiseAward("award_diary_page_unlock");
    ShowNotifier(m_guiRoot, GetDiaryNotifierName(diary));
    // Without an animation file there is no flight to load, so the sender is not queued and stays
    // where it is.
    if (!sender || m_diaryPickFile.empty()) return;
    // A page and a narrative can be unlocked by the same sender; a second entry would start two
    // flights for one object.
    if (std::find(m_pendingDiaryPicks.begin(), m_pendingDiaryPicks.end(), sender) != m_pendingDiaryPicks.end()) return;
    RefreshModifyMarks();
    // The sender is only queued here. UpdateLocation later takes it from the front and hands it to
    // FlyObjectToDiary, so it waits as long as that method returns early.
    m_pendingDiaryPicks.push_back(sender);
}

// Works like UnlockDiaryPage and shares its queue, but raises no award and refreshes no marks.
void cGameController::UnlockDiaryNarrative(const std::string& diary, const std::string& narrative, cObject* sender) {
    DiaryUnlockNarrative(diary, narrative);
    ShowNotifier(m_guiRoot, GetDiaryNotifierName(diary));
    if (!sender || m_diaryPickFile.empty()) return;
    if (std::find(m_pendingDiaryPicks.begin(), m_pendingDiaryPicks.end(), sender) != m_pendingDiaryPicks.end()) return;
    m_pendingDiaryPicks.push_back(sender);
}

void cGameController::NextDiaryPage(const std::string& diary) {
    // An empty diary name selects the video collector; the same rule holds in PrevDiaryPage and
    // TurnDiaryPage.
    if (diary.empty()) {
        MoveVideoCollectorPage(+1);
    } else {
        MoveDiaryPage(diary, +1);
    }
}

void cGameController::PrevDiaryPage(const std::string& diary) {
    if (diary.empty()) {
        MoveVideoCollectorPage(-1);
    } else {
        MoveDiaryPage(diary, -1);
    }
}

void cGameController::TurnDiaryPage(const std::string& diary, int32_t page) {
    if (diary.empty()) {
        // The index goes on unchecked here, negative values included; only the named diary below
        // filters them.
        SetVideoCollectorPage(page);
    } else if (page >= 0) {
        TurnDiaryToPage(diary, page);
    }
}

void cGameController::ClearDiary() {
    ClearAllDiaries();
    ClearVideoCollector();
}

// --- Flights into the diary book ---

namespace {

// The width and height an object flies with: its first graphic's size, else
// the size of its bounding rectangle with children.
PG50::TVec2 FlyingSize(cObject* object) {
    // The graphic's own size is used, without its scale.
    if (!object->GetGraphics().empty()) {
        const cGraphics* first = object->GetGraphics().front();
        return PG50::TVec2(float(first->GetWidth()), float(first->GetHeight()));
    }
    const PG50::TRect bounds = object->GetBoundingRect(true);
    return PG50::TVec2(float(bounds.Width()), float(bounds.Height()));
}

}  // namespace

void cGameController::FlyObjectToDiary(cObject* object, bool keepGraphics) {
    if (!object) return;
    cObject* book = m_guiRoot ? m_guiRoot->FindChild(m_diaryDropObject, true) : nullptr;
    // Both early returns come before the animator is allocated, so neither leaves one without an
    // owner.
    if (!book) return;
    auto* flight = new cAnimator();
    flight->Load(m_diaryPickFile);

    if (!keepGraphics) {
        // Full-screen backdrops stay behind.
        PG50::TPoint wide(1024, 768);
        // The 1024 by 768 above remains the limit when there is no display configuration.
        if (const cDisplayConfig* config = GetAppDisplayConfig()) {
            const PG50::TDisplayMode& mode = config->widescreenMode;
            wide = PG50::TPoint(int32_t(mode.width), int32_t(mode.height));
        }
        // Counts down because RemoveGraphics shortens the list: taking out index 1 of 3 shifts
        // only index 2, which has already been looked at.
        for (size_t i = object->GetGraphics().size(); i-- > 0;) {
            cGraphics* graphics = object->GetGraphics()[i];
            const float width = float(graphics->GetWidth()) * graphics->GetScale().x;
            const float height = float(graphics->GetHeight()) * graphics->GetScale().y;
            // Both scaled sides must reach the limit. Against 1024 by 768, a 512 by 384 graphic at
            // scale 2 is removed, while one of 1400 by 600 stays.
            if (width >= float(wide.x) && height >= float(wide.y)) {
                object->RemoveGraphics(graphics);
                graphics->Release();
            }
        }
    }
    if (object->IsModal() && object->IsVisible()) RemoveModal(object, true);

    // Measured after the backdrops are gone, so a full-screen graphic at the front of the list
    // does not set the size.
    const PG50::TVec2 size = FlyingSize(object);
    PG50::TVec2 bookSize;
    if (!book->GetGraphics().empty()) {
        const cGraphics* first = book->GetGraphics().front();
        bookSize = PG50::TVec2(float(first->GetWidth()), float(first->GetHeight()));
    } else {
        const PG50::TRect bounds = book->GetBoundingRect(false);
        bookSize = PG50::TVec2(float(bounds.Width()), float(bounds.Height()));
    }
    const PG50::TVec2 bookAt = book->GetWorldMatrix().GetTranslation();
    // Each axis is shifted by half the difference of the unscaled sizes. A book 200 wide at x 800
    // and an object 100 wide give 850; an object wider than the book gives a negative shift.
    const PG50::TVec2 destination(bookAt.x + (bookSize.x - size.x) * 0.5f, bookAt.y + (bookSize.y - size.y) * 0.5f);
    const PG50::TVec2 from = object->GetWorldMatrix().GetTranslation();

    if (!keepGraphics || object->GetGraphics().empty()) {
        // The whole object flies; the second argument is true when it has no graphics left to
        // animate.
        flight->SetTargetObject(object, object->GetGraphics().empty());
    } else {
        // With keepGraphics set, only the first graphic flies, not the object itself.
        flight->SetTargetGraphics(object->GetGraphics().front());
    }

    // Shrinks to the book's width; an object without width keeps its size.
    const float scale = size.x != 0.0f ? bookSize.x / size.x : 1.0f;
    flight->AddScalePoint(PG50::TVec2(1.0f, 1.0f));
    // One factor for both axes keeps the proportions. An object 400 wide and a book 100 wide give
    // 0.25; an object 50 wide would grow by 2.
    flight->AddScalePoint(PG50::TVec2(scale, scale));
    flight->AddPositionPoint(from);
    flight->AddPositionPoint(destination);
    // The list owns the animator from here on; DeleteDiaryFlights frees what is still in it.
    m_diaryFlights.push_back(flight);
}

void cGameController::DeleteDiaryFlights() {
    std::vector<cAnimator*> flights;
    // The member list is emptied before the first delete, so code reached from a destructor finds
    // no pointer to a flight already freed.
    flights.swap(m_diaryFlights);
    for (cAnimator* flight : flights) delete flight;
}
