// TTextEdit: a one-line text entry. It takes typed text (TEvent kTextInput)
// and the editing keys while it has the window manager's focus, and keeps
// its text graphic (TText::GetTextGraphic) showing the text, with a caret
// "|" at the insertion point while it is editable and has the focus. Its
// owner draws that graphic; the entry itself draws nothing.
//
// Characters count as code points in UTF-8 mode. Without it the entry holds
// one byte per character and takes printable ASCII only, so its text is
// valid UTF-8 for the graphic either way. Control characters and malformed
// UTF-8 are never taken, typed or set.
//
// Keys: Backspace and Delete remove the character before or after the caret,
// Left and Right move it by one character, Home and End to either end. Enter,
// Escape and every other key are left to others.
#pragma once

#include <cstdint>
#include <string>

#include "pg50/text.h"

namespace PG50 {

class TTextEdit : public TText {
public:
    static constexpr int32_t kDefaultMaxLength = 256;
    static constexpr char kCaret = '|';

    explicit TTextEdit(const str& name = str());
    ~TTextEdit() override;

    // Off at creation. Switching it filters the present text again.
    void SetUTF8Mode(bool utf8);
    bool IsUTF8Mode() const { return m_utf8; }
    // Characters that typing never enters (UTF-8 in UTF-8 mode). A text
    // handed to SetText keeps them.
    void SetIgnoreChars(const str& characters);
    // The most characters the entry holds (typed or set); a longer text is
    // cut. kDefaultMaxLength at creation; a negative count is refused.
    void SetMaxLength(int32_t characters);
    int32_t GetMaxLength() const { return m_maxLength; }
    // A read-only entry takes neither text nor keys and shows no caret.
    // Editable at creation.
    void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }

    // Replaces the text (filtered and cut as above); the caret goes to its end.
    void SetText(const str& text) override;
    // The text, UTF-8, without the caret.
    str GetText() const override;

    void Update(float dt) override;
    void Draw() override;
    bool OnEvent(const TEvent& event) override;

protected:
    void OnCreate(const str& text) override;

private:
    bool Takes(uint32_t c) const;
    void Insert(const str& typed);
    bool EditKey(int32_t code);
    // Hands the shown text, caret included, to the graphic when it changed.
    void Refresh();

    std::u32string m_chars;
    size_t m_caret = 0;  // characters before the caret
    std::u32string m_ignore;
    int32_t m_maxLength = kDefaultMaxLength;
    bool m_utf8 = false;
    bool m_editable = true;
};

}  // namespace PG50
