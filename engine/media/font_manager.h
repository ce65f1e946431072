// cFontManager: every bitmap font ever asked for, by name, kept for the life
// of the process and shared by every text that uses it.
#pragma once

#include <vector>

#include "media/text_font.h"
#include "pg50/str.h"

class cFontManager {
public:
    static cFontManager& GetInstance();

    virtual ~cFontManager();

    // The font loaded under that name, loading it on first request (a name no
    // file describes gives an empty font, kept like any other). An empty name
    // answers the first font ever loaded.
    cTextFontRef GetFont(const PG50::str& name);

    // Forgets every font; for tests.
    void Clear() { m_fonts.clear(); }

private:
    cFontManager() = default;

    std::vector<cTextFontRef> m_fonts;
};
