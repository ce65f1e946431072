// GUI::cEditbox: the "editbox" widget, a one-line text entry (the player's
// profile name). The typing is done by the framework's text entry, which the
// widget owns; when the widget is first shown it puts the entry into a modal
// window of the framework's window stack, named after the object, so that the
// entry gets the keyboard. The widget draws the entry's text itself, like a
// static text, and with only_alpha_chars removes every character outside
// a-z, A-Z and 0-9 once per frame.
#pragma once

#include <cstdint>

#include "pg50/str.h"
#include "scene/object.h"

namespace PG50 {
class TTextEdit;
class TModalWindow;
}  // namespace PG50

namespace GUI {

class cEditbox : public cObject {
public:
    // What only_alpha_chars keeps.
    static constexpr const char* kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    // Makes the entry, in UTF-8 mode.
    cEditbox();
    // Pops the window by its name (the entry goes with it), or deletes the
    // entry when there never was a window.
    ~cEditbox() override;

    // The object element, then "text" (font, box, size, alignment), "color",
    // and "edit" (only_alpha_chars, ignore_chars, max_length).
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // The entry's text (with its caret while it has the focus), then the
    // object's own drawing over it.
    void Draw() override;
    // The object's update, then the only_alpha_chars cleaning while the box
    // is visible and enabled.
    void Update(float dt) override;
    // "OnShow" opens the window (the first time) or shows it again, clears the
    // text and gives the entry the focus; "OnHide" hides the window;
    // "OnEnabled"/"OnDisabled" make the entry editable or read-only. Then the
    // object's own handlers.
    void FireEvent(int32_t kind, bool recursive) override;

    // The typed text (UTF-8); what was last read when the entry is gone.
    const PG50::str& GetText();
    // Hands a text to the entry; nothing without one.
    void SetText(const PG50::str& text);

    // Null once the window stack has dropped the window (and the entry with
    // it).
    PG50::TTextEdit* GetEntry();
    PG50::TModalWindow* GetWindow();
    bool IsOnlyAlphaChars() const { return m_onlyAlphaChars; }
    int32_t GetTextWidth() const { return m_width; }
    int32_t GetTextHeight() const { return m_height; }

private:
    // Forgets the window and the entry when the window stack no longer holds
    // the window (cleared at the end of the run, or popped by another box of
    // the same name).
    void CheckWindow();

    bool m_onlyAlphaChars = false;
    PG50::TTextEdit* m_entry = nullptr;
    PG50::TModalWindow* m_window = nullptr;
    PG50::str m_text;
    int32_t m_width = 1;
    int32_t m_height = 1;
};

}  // namespace GUI
