/*
 * Searches one list by name and loads a missing font on first request; an empty name with nothing
 * stored yet adds a font without loading.
 */
#include "media/font_manager.h"

cFontManager& cFontManager::GetInstance() {
    static cFontManager instance;
    return instance;
}

cFontManager::~cFontManager() = default;

cTextFontRef cFontManager::GetFont(const PG50::str& name) {
    for (const cTextFontRef& font : m_fonts)
        if (font->name == name) return font;
    if (name.empty() && !m_fonts.empty()) return m_fonts.front();

    cTextFontRef font(new cTextFont());
    if (!name.empty()) font->Load(name);
    m_fonts.push_back(font);
    return font;
}
