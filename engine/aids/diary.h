// Diaries: books in the GUI whose pages are descendants of one object, shown
// one at a time. Scripts unlock pages by name; the player turns through the
// unlocked ones with "diary_next" and "diary_prev" while "page_counter" says
// where they are. cDiaryMultipleNarratives adds narratives (objects that stay
// shown once unlocked); cBestiary (aids/bestiary.h) pages through all of its
// creature pages.
//
// The diary registry below owns every diary the game file lists; actions
// reach a diary by the name of its object, and each diary is saved as a
// record of that name. The registry is process-wide: the game controller
// builds it at configuration and destroys it with itself. Diaries never own
// the GUI objects they point at; the controller tells the registry when one
// is destroyed (ForgetDiaryObject).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cAidHost;
class cObject;
class cProfileStore;
class cSaveArchive;

class cDiary {
public:
    explicit cDiary(cAidHost& host) : m_host(&host) {}
    virtual ~cDiary() = default;
    cDiary(const cDiary&) = delete;
    cDiary& operator=(const cDiary&) = delete;

    // Binds the diary object, finds its buttons and counter and hides the
    // buttons.
    virtual void Attach(cObject* object);
    // False when there is no object, no descendant of that name, the name is
    // one of the book's controls (with a debug line), or the page is unlocked
    // already; otherwise the page becomes the current one.
    virtual bool UnlockPage(const std::string& name);
    virtual void Save(cSaveArchive& record) const;
    // Clears, then unlocks what the record names.
    virtual void Load(const cSaveArchive& record);
    // Locks everything again and pulses "$clear" on the diary object.
    virtual void Clear();
    virtual std::string GetNotifierName() const { return "diary_notifier"; }
    // Lets go of pointers to an object being destroyed (its pages are found
    // by name each time, so only the bound objects matter).
    virtual void ForgetObject(const cObject* object);

    // Steps from the current page; nothing when the step leaves the pages.
    // A step of 0 shows the current page again.
    void MovePage(int32_t step);
    void TurnToPage(int32_t index);
    void UpdatePageCounter();

    cObject* GetObject() const { return m_object; }
    int32_t GetCurrentPage() const { return m_currentPage; }
    const std::vector<std::string>& GetPages() const { return m_pages; }

protected:
    // The descendant of the diary object of that name; null when none.
    cObject* FindPage(const std::string& name) const;
    // The book's arrows and page counter, and what lies inside them: never
    // pages, though they are descendants of the diary object too.
    bool IsControl(const cObject* object) const;
    // Shows page n alone, sets the buttons and the counter.
    void ShowPage(int32_t n);
    // Hides at once each visible object named in the list.
    void HideNamed(const std::vector<std::string>& names);
    void HideButtons();

    // Diaries without a host of their own (the video collector, made before
    // any game) get one later or do without: every use checks.
    cDiary() = default;

    cAidHost* m_host = nullptr;
    cObject* m_object = nullptr;
    int32_t m_currentPage = -1;
    cObject* m_nextButton = nullptr;
    cObject* m_prevButton = nullptr;
    cObject* m_pageCounter = nullptr;
    std::vector<std::string> m_pages;
};

class cDiaryMultipleNarratives : public cDiary {
public:
    using cDiary::cDiary;

    void Save(cSaveArchive& record) const override;
    void Load(const cSaveArchive& record) override;
    void Clear() override;
    // Shows the narrative's object and keeps it shown; false as UnlockPage.
    virtual bool UnlockNarrative(const std::string& name);

    const std::vector<std::string>& GetNarratives() const { return m_narratives; }

private:
    std::vector<std::string> m_narratives;
};

// --- The registry ---

// Reads the game file's "diaries/diary" elements and creates one diary for
// each whose "object_name" lies under the diary root. Starts from an empty
// registry; nothing without a root or a game file.
void BuildDiaries(cAidHost& host, cObject* diaryRoot);
// The first registered diary of that object name; null when none.
cDiary* FindDiary(const std::string& name);
// The diary object's name, or "#none".
std::string GetDiaryName(const cDiary* diary);
bool UnlockDiaryPage(const std::string& diary, const std::string& page);
// False also when the diary has no narratives.
bool UnlockDiaryNarrative(const std::string& diary, const std::string& narrative);
// "diary_notifier" when there is no such diary.
std::string GetDiaryNotifierName(const std::string& diary);
void ClearAllDiaries();
// One record per diary, named like it.
void SaveDiaries(cProfileStore& store);
// Diaries without a record are left as they are.
void LoadDiaries(cProfileStore& store);
// The diary root is shown through its whole hierarchy and so is the object
// of at least one diary.
bool IsAnyDiaryVisible();
void HideDiaryRoot(float fadeTime);
void ForgetDiaryObject(const cObject* object);
const std::vector<cDiary*>& GetDiaries();
// The host the registry was built with; null while there is none.
const cAidHost* GetDiaryHost();
// Deletes every diary and forgets the root.
void DestroyDiaryRegistry();
