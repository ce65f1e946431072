/*
 * Passes text to a graphic that exists only after Create; text set earlier waits in m_pending.
 */
#include "pg50/text.h"

namespace PG50 {

TText::TText(const str& name) : TWindow(name) {}
TText::~TText() = default;

void TText::Create(const str& text, int32_t width, int32_t height, int32_t flags, const str& font, int32_t size,
                   const TColor& color) {
    m_graphic.reset(TTextGraphic::Create(text.empty() ? m_pending : text, width, height, flags, font, size, color));
    m_pending.clear();
    // Gets the caller's text, not the pending one, so an override can tell that none was given.
    OnCreate(text);
}

void TText::SetText(const str& text) {
    if (m_graphic)
        m_graphic->SetText(text);
    else
        m_pending = text;
}

str TText::GetText() const {
    return m_graphic ? m_graphic->GetText() : m_pending;
}

}  // namespace PG50
