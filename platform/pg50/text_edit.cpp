/*
 * Keeps the entry's text as code points with a caret index that stays between 0 and their count.
 * Events change these through Insert and EditKey, SetText replaces them, and Refresh then encodes
 * them back to UTF-8 for the graphic, with the caret put in as a character while the entry is
 * editable and focused.
 */
#include "pg50/text_edit.h"

#include <string_view>

#include "pg50/debug.h"

namespace PG50 {

namespace {

constexpr uint32_t kMalformed = 0xFFFFFFFFu;

// The next code point, or kMalformed (one byte used) for a broken, overlong
// or surrogate sequence.
uint32_t NextChar(std::string_view s, size_t& pos) {
    const size_t start = pos;
    const uint32_t c = pf_utf8::decode(s, pos);
    std::string encoded;
    pf_utf8::append(encoded, c);
    // A valid sequence encodes back to the length it was read from. A stray 0xFF does not: decode
    // gives value 0xFF for one byte, which encodes as two.
    if (encoded.size() != pos - start || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        pos = start + 1;
        return kMalformed;
    }
    return c;
}

bool IsControl(uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace

TTextEdit::TTextEdit(const str& name) : TText(name) {}
TTextEdit::~TTextEdit() = default;

void TTextEdit::SetUTF8Mode(bool utf8) {
    if (utf8 == m_utf8) return;
    m_utf8 = utf8;
    // Filters the present text again, so leaving UTF-8 mode drops characters beyond ASCII for good
    // and moves the caret to the end.
    SetText(GetText());
}

void TTextEdit::SetIgnoreChars(const str& characters) {
    m_ignore.clear();
    for (size_t pos = 0; pos < characters.size();) {
        const uint32_t c = NextChar(characters, pos);
        if (c != kMalformed) m_ignore += char32_t(c);
    }
}

void TTextEdit::SetMaxLength(int32_t characters) {
    if (characters < 0) {
        pfWriteDbg("TTextEdit::SetMaxLength: %d refused, the entry keeps %d characters", characters, m_maxLength);
        return;
    }
    m_maxLength = characters;
    if (m_chars.size() > size_t(m_maxLength)) {
        m_chars.resize(size_t(m_maxLength));
        // A caret past the end would make the next insert or erase throw.
        if (m_caret > m_chars.size()) m_caret = m_chars.size();
        Refresh();
    }
}

void TTextEdit::SetEditable(bool editable) {
    m_editable = editable;
    Refresh();
}

bool TTextEdit::Takes(uint32_t c) const {
    return c != kMalformed && !IsControl(c) && (m_utf8 || c < 0x80);
}

void TTextEdit::SetText(const str& text) {
    m_chars.clear();
    for (size_t pos = 0; pos < text.size() && m_chars.size() < size_t(m_maxLength);) {
        const uint32_t c = NextChar(text, pos);
        // m_ignore is not applied here; it filters only typed input.
        if (Takes(c)) m_chars += char32_t(c);
    }
    m_caret = m_chars.size();
    Refresh();
}

str TTextEdit::GetText() const {
    str text;
    // Built from m_chars, since the graphic's text may hold the caret.
    for (char32_t c : m_chars) pf_utf8::append(text, uint32_t(c));
    return text;
}

void TTextEdit::Update(float dt) {
    // Picks up a change of focus since the last call, which shows or hides the caret.
    Refresh();
    TWindow::Update(dt);
}

void TTextEdit::Draw() {
    Refresh();
    TWindow::Draw();
}

bool TTextEdit::OnEvent(const TEvent& event) {
    if (!m_editable) return false;
    if (event.type == TEvent::kTextInput) {
        Insert(event.text);
        return true;
    }
    return event.type == TEvent::kKeyDown && EditKey(event.code);
}

void TTextEdit::OnCreate(const str& text) {
    if (text.empty())
        Refresh();
    else
        SetText(text);
}

void TTextEdit::Insert(const str& typed) {
    for (size_t pos = 0; pos < typed.size() && m_chars.size() < size_t(m_maxLength);) {
        const uint32_t c = NextChar(typed, pos);
        if (!Takes(c) || m_ignore.find(char32_t(c)) != std::u32string::npos) continue;
        m_chars.insert(m_caret, 1, char32_t(c));
        ++m_caret;
    }
    Refresh();
}

bool TTextEdit::EditKey(int32_t code) {
    switch (code) {
        case TEvent::kBackspace:
            // With "abc" and the caret at 2 this erases index 1 and leaves "ac" with the caret at
            // 1.
            if (m_caret > 0) m_chars.erase(--m_caret, 1);
            break;
        case TEvent::kDelete:
            if (m_caret < m_chars.size()) m_chars.erase(m_caret, 1);
            break;
        case TEvent::kLeft:
            if (m_caret > 0) --m_caret;
            break;
        case TEvent::kRight:
            if (m_caret < m_chars.size()) ++m_caret;
            break;
        case TEvent::kHome:
            m_caret = 0;
            break;
        case TEvent::kEnd:
            m_caret = m_chars.size();
            break;
        default:
            return false;
    }
    Refresh();
    return true;
}

void TTextEdit::Refresh() {
    std::u32string shown = m_chars;
    if (m_editable && HasFocus()) shown.insert(m_caret, 1, char32_t(kCaret));
    str text;
    for (char32_t c : shown) pf_utf8::append(text, uint32_t(c));
    // The qualified call matters: the virtual SetText would come back to TTextEdit::SetText, which
    // calls Refresh, without end. Equal text is not set again.
    if (!GetTextGraphic() || GetTextGraphic()->GetText() != text) TText::SetText(text);
}

}  // namespace PG50
