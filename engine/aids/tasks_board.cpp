/*
 * Keeps a list of tasks, each an id and a completed mark, and shows it page by page on a board
 * object from the GUI. Attach takes the board, counts its rows and builds the first page; the page
 * turns then go through Build, which fills each row from the list. Adding, completing, clearing
 * and loading change only the list and its page number, so the board shows them at the next Build.
 * The list does not depend on the board and remains when the board is forgotten.
 */
#include "aids/tasks_board.h"

#include <algorithm>
#include <cstdio>

#include "aids/aid_host.h"
#include "core/save_archive.h"
#include "media/sound_manager.h"
#include "objects/static_text.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// A row's name is its place on the page: "0", "1", ...; -1 for any other
// name (the picture templates beside the rows).
int32_t RowNumber(const std::string& name) {
    // Six digits at most keep the number within 999999, far from an overflow.
    if (name.empty() || name.size() > 6) return -1;
    int32_t number = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The places on a page: one past the highest row number, so the picture
// templates kept in "tasks" take no place and a missing row leaves a gap.
int32_t CountRows(const cObject& tasks) {
    int32_t rows = 0;
    // Any other name gives -1 + 1 = 0 and changes nothing. Rows "0", "1" and "3" make four places.
    for (const cObject* child : tasks.GetChildren()) rows = std::max(rows, RowNumber(child->GetName()) + 1);
    return rows;
}

// A non-empty text other than the missing mark.
bool HasText(const std::string& id) {
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    if (!table) return false;
    const PG50::str text = table->GetString(PG50::str(id));
    return !text.empty() && text != PG50::TStringTable::kMissing;
}

void ShowAtOnce(cObject* object, bool visible) {
    if (object) object->SetVisible(visible, 0.0f, false);
}

}  // namespace

std::unique_ptr<cTasksBoard>& cTasksBoard::Slot() {
    static std::unique_ptr<cTasksBoard> instance;
    return instance;
}

cTasksBoard& cTasksBoard::GetInstance() {
    std::unique_ptr<cTasksBoard>& instance = Slot();
    // After ResetInstance the next call makes a new, empty board; references taken before it are
    // no longer valid.
    if (!instance) instance = std::make_unique<cTasksBoard>();
    return *instance;
}

void cTasksBoard::ResetInstance() {
    Slot().reset();
}

void cTasksBoard::Attach(cObject* board) {
    m_board = board;
    // The keys are rows of the previous board.
    m_copiedImages.clear();
    if (!board) return;
    if (!board->IsLoaded()) {
        cSoundManager* sounds = GetSoundManager();
        const bool soundsWere = sounds && sounds->AreObjectSoundsEnabled();
        if (sounds) sounds->SetObjectSoundsEnabled(false);
        board->SetVisible(true, 0.0f, false);
        if (m_board == board) board->LoadResources();
        if (m_board == board) board->SetVisible(false, 0.0f, false);
        // Put back before the check below, so an early return does not leave the object sounds
        // off.
        if (sounds) sounds->SetObjectSoundsEnabled(soundsWere);
        if (m_board != board) return;
    }
    if (cObject* tasks = board->FindChild("tasks", true)) {
        m_rowsPerPage = CountRows(*tasks);
        Build(0);
    }
}

void cTasksBoard::Add(const std::string& textId, bool completed) {
    if (textId.empty()) return;
    // A known id is ignored together with its flag: adding it as completed does not complete it.
    if (std::any_of(m_tasks.begin(), m_tasks.end(), [&](const stTask& t) { return t.textId == textId; })) return;
    m_tasks.push_back({textId, completed});
}

void cTasksBoard::Complete(const std::string& textId, bool notify) {
    if (textId.empty()) return;
    // Only an open task matches, so completing one twice shows a single popup.
    auto open = std::find_if(m_tasks.begin(), m_tasks.end(),
                             [&](const stTask& t) { return t.textId == textId && !t.completed; });
    if (open == m_tasks.end()) return;
    open->completed = true;
    if (notify && m_host) m_host->ShowGoalPopup(textId);
}

void cTasksBoard::Clear() {
    m_tasks.clear();
    m_page = 0;
}

int32_t cTasksBoard::GetPageCount() const {
    // The empty list is handled first, since size() - 1 would wrap around.
    if (m_rowsPerPage <= 0 || m_tasks.empty()) return 1;
    // Rounds up: with 3 rows a page, 6 tasks give 5 / 3 + 1 = 2 pages and 7 give 3.
    return int32_t((m_tasks.size() - 1) / size_t(m_rowsPerPage)) + 1;
}

void cTasksBoard::NextPage() {
    if (m_page < GetPageCount() - 1) Build(m_page + 1);
}

void cTasksBoard::PrevPage() {
    if (m_page > 0) Build(m_page - 1);
}

void cTasksBoard::LastPage() {
    Build(GetPageCount() - 1);
}

void cTasksBoard::Build(int32_t page) {
    const int32_t pages = GetPageCount();
    if (page < 0 || page >= pages || !m_board) return;
    m_page = page;
    cObject* board = m_board;
    cObject* tasks = board->FindChild("tasks", true);
    if (!tasks) return;
    const int32_t rows = CountRows(*tasks);
    // On page 2 with 4 rows, row "1" shows task 2 x 4 + 1 = 9; pages, rows and tasks are all
    // counted from 0 here.
    for (int32_t u = 0; u < rows; ++u) {
        if (cObject* row = tasks->FindChild(std::to_string(u), true)) BuildRow(tasks, row, page * rows + u);
        // A row's handler may have taken the board away.
        if (m_board != board) return;
    }
    ShowAtOnce(board->FindChild("task_prev", true), page > 0);
    ShowAtOnce(board->FindChild("task_next", true), page < pages - 1);
    if (cObject* counter = board->FindChild("page_counter", true)) {
        if (dynamic_cast<GUI::cStaticText*>(counter)) {
            char text[32];
            std::snprintf(text, sizeof text, "%d / %d", int(page + 1), int(pages));
            GUI::cStaticText::SetText(PG50::str(text), counter, true);
        }
    }
}

void cTasksBoard::BuildRow(cObject* tasks, cObject* row, int32_t index) {
    const bool hasTask = index < int32_t(m_tasks.size());
    // A copy: the row's handlers may change the list.
    const stTask task = hasTask ? m_tasks[size_t(index)] : stTask();
    const bool completed = hasTask && task.completed;
    ShowAtOnce(row, hasTask);
    if (hasTask) {
        PlaceImage(tasks, row, task.textId);
        std::string shown = task.textId;
        // A completed task prefers its "_done" text, then like an open one its "_full" text, then
        // the plain id.
        if (completed && HasText(task.textId + "_done"))
            shown = task.textId + "_done";
        else if (HasText(task.textId + "_full"))
            shown = task.textId + "_full";
        if (cGraphics* text = row->FindGraphics("text")) text->SetText(PG50::str(shown), true, true);
    }
    cGraphics* line = row->FindGraphics("line");
    if (!line) line = row->FindGraphics("done");
    if (line) line->SetVisible(completed, 0.0f);
    if (m_host) m_host->SendMessageWithFlag(row, completed ? "$completed" : "$", false);
}

void cTasksBoard::PlaceImage(cObject* tasks, cObject* row, const std::string& textId) {
    cGraphics* image = row->FindGraphics("image");
    if (!image) return;
    const std::string templateName = textId + "_image";
    const cObject* holder = tasks->FindChild(templateName, true);
    const cGraphics* source = holder ? holder->GetGraphicsAt(0) : nullptr;
    // An entry means the row's picture was copied from that template; no entry means it is the
    // row's own or still empty.
    auto copied = m_copiedImages.find(row);
    if (copied == m_copiedImages.end()) {
        // The row's own picture stays; an empty place takes the template's.
        if (image->GetTexture() || !source) return;
    } else if (!source) {
        // The picture copied for another task does not belong to this one.
        image->SetVisible(false, 0.0f);
        return;
    } else if (copied->second == templateName) {
        image->SetVisible(true, 0.0f);
        return;
    }
    image->Unload();
    image->CopyFrom(*source);
    image->SetVisible(true, 0.0f);
    image->Load();
    // The next page finds the graphic by this name, so it must bear it after the copy.
    image->SetName("image");
    m_copiedImages[row] = templateName;
}

void cTasksBoard::Save(cSaveArchive& record) const {
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        record.PutString(std::to_string(i) + ".text", m_tasks[i].textId);
        record.PutBool(std::to_string(i) + ".completed", m_tasks[i].completed);
    }
}

void cTasksBoard::Load(const cSaveArchive& record) {
    const int count = record.GetMemberCount();
    // Save writes two members for a task, so the count is more than enough: 3 tasks give 6 passes,
    // and the last three read an empty text, which Add ignores.
    for (int i = 0; i < count; ++i) {
        std::string text;
        bool completed = false;
        record.GetString(std::to_string(i) + ".text", text);
        record.GetBool(std::to_string(i) + ".completed", completed);
        // Tasks already in the list stay, so a caller who wants just the saved ones clears it
        // first.
        Add(text, completed);
    }
}

void cTasksBoard::ForgetObject(cObject* object) {
    if (!object) return;
    if (m_board == object) m_board = nullptr;
    // The object may be a row; a new one at the same address would otherwise pass for one with a
    // copied picture.
    m_copiedImages.erase(object);
}
