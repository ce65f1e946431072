// The tasks board: the paged journal of every goal given, each a task that
// is marked completed when its goal is removed. Its rows are the board's
// objects "tasks/0", "tasks/1", ... (a text, a strike line and a picture
// each); "task_prev", "task_next" and "page_counter" page through it. One
// instance for the process; it outlives controllers, so the board object is
// dropped when destroyed (ForgetObject). Saved as "game_goals_list".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class cAidHost;
class cObject;
class cSaveArchive;

struct stTask {
    std::string textId;
    bool completed = false;
};

class cTasksBoard {
public:
    static cTasksBoard& GetInstance();
    // Tests start from a fresh board.
    static void ResetInstance();

    // The game in progress: the goal popup and the rows' signals. Nothing is
    // signalled without one.
    void SetHost(cAidHost* host) { m_host = host; }
    void ForgetHost(const cAidHost* host) {
        if (m_host == host) m_host = nullptr;
    }

    // Takes the board object. A board never loaded is shown and hidden at
    // once with object sounds off, so it is loaded unseen and unheard. Then
    // the page size is read from "tasks" and page 0 is built.
    void Attach(cObject* board);
    cObject* GetBoard() const { return m_board; }

    // Appends a task unless its id is empty or already listed; no rebuild.
    void Add(const std::string& textId, bool completed);
    // The first open task of the id is completed; with notify the goal popup
    // shows its text. No rebuild.
    void Complete(const std::string& textId, bool notify);
    // No tasks, page 0; no rebuild.
    void Clear();
    // Lays out page p; a page past the last is ignored.
    void Build(int32_t page);

    // 1 without rows or tasks.
    int32_t GetPageCount() const;
    int32_t GetCurrentPage() const { return m_page; }
    int32_t GetRowsPerPage() const { return m_rowsPerPage; }
    const std::vector<stTask>& GetTasks() const { return m_tasks; }

    // The paging callbacks.
    void NextPage();
    void PrevPage();
    void LastPage();

    // "%d.text" and "%d.completed" per task.
    void Save(cSaveArchive& record) const;
    // Adds the record's tasks (the list is not emptied first); no rebuild.
    void Load(const cSaveArchive& record);

    void ForgetObject(cObject* object);

private:
    static std::unique_ptr<cTasksBoard>& Slot();
    void BuildRow(cObject* tasks, cObject* row, int32_t index);
    void PlaceImage(cObject* tasks, cObject* row, const std::string& textId);

    cAidHost* m_host = nullptr;
    cObject* m_board = nullptr;
    std::vector<stTask> m_tasks;
    int32_t m_page = 0;
    int32_t m_rowsPerPage = 0;
    // Per row, the template its picture was copied from; rows absent here
    // show the picture of their own file.
    std::map<const cObject*, std::string> m_copiedImages;
};
