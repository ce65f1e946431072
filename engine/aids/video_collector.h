// The video collector: the extras page of unlocked videos. Its object (the
// GUI's "video_collector") holds one thumbnail object per video; unlocked
// thumbnails are shown page by page, either in a grid or on placeholder
// spots (the children of "video_collector_thumbs"), with "diary_next" and
// "diary_prev" and a "count" text of unlocked against total videos.
//
// It is a diary whose pages are the unlocked thumbnails' names, saved in the
// diary format as "game_video_collector". There is one for the process; the
// diary actions reach it when their diary name is empty.
#pragma once

#include <cstdint>
#include <string>

#include "aids/diary.h"

class cVideoCollector : public cDiary {
public:
    static cVideoCollector& GetInstance();
    // Drops the process's collector (tests and shut-down).
    static void ResetInstance();

    cVideoCollector() = default;

    // The game whose file the settings come from; none is fine.
    void SetHost(cAidHost* host) { m_host = host; }
    void ForgetHost(const cAidHost* host) {
        if (m_host == host) m_host = nullptr;
    }

    // Attaches the collector's object and reads "root/video_collector" of
    // the host's game file.
    void Load(cObject* object);
    using cDiary::Load;
    // False without an object, for a name that is no descendant of it, or
    // for one unlocked already; otherwise shows the page it lands on.
    bool Unlock(const std::string& name);
    bool UnlockPage(const std::string& name) override { return Unlock(name); }
    void Clear() override;
    void ForgetObject(const cObject* object) override;

    // Shows the current page's thumbnails and sets buttons and counter.
    void RefreshPage();
    // With placeholders: one page on when the page exists; nothing else.
    void StepPage(int32_t step);
    // With placeholders: steps towards the page, stopping at either end.
    void SetPage(int32_t index);

    // The object's visible in its hierarchy (the page is on screen).
    bool IsShown() const;
    cObject* GetSubtitlesObject() const { return m_subtitles; }
    cObject* GetThumbsContainer() const { return m_thumbs; }
    int32_t GetPageCount() const { return m_pageCount; }
    int32_t GetPerPage() const { return m_gridWidth * m_gridHeight; }
    bool UsesPlaceholders() const { return m_placeholders; }

private:
    void PlaceOnGrid(int32_t page);
    // The "count" text: unlocked against total.
    void ShowCount();
    void PlaceOnPlaceholders();

    int32_t m_totalNumber = 0;
    int32_t m_pageCount = 0;
    cObject* m_thumbs = nullptr;
    cObject* m_subtitles = nullptr;
    bool m_placeholders = false;
    int32_t m_gridWidth = 1;
    int32_t m_gridHeight = 1;
    int32_t m_cellWidth = 0;
    int32_t m_cellHeight = 0;
};
