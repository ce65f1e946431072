// cBestiary: a diary of creature pages that pages through all of them from
// the start, locked ones included. Every page is told "$lock" when the
// bestiary is attached or cleared and "$unlock" when its creature is found,
// so that the page's own script switches its look. The pages are the
// children of the diary object's first child; unlocked pages are kept and
// saved as indices into them.
#pragma once

#include "aids/diary.h"

class cBestiary : public cDiary {
public:
    using cDiary::cDiary;

    // Binds the object, then locks and lists every page and shows the first.
    void Attach(cObject* object) override;
    // False for a name already found, or no descendant of that name. A
    // descendant that is no page is told "$unlock" and shows no page.
    bool UnlockPage(const std::string& name) override;
    void Save(cSaveArchive& record) const override;
    void Load(const cSaveArchive& record) override;
    void Clear() override;
    std::string GetNotifierName() const override { return "bestiary_notifier"; }

    const std::vector<int32_t>& GetUnlocked() const { return m_unlocked; }

private:
    std::vector<int32_t> m_unlocked;
};
