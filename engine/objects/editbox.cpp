/*
 * Wraps the framework's text entry as a scene widget that shows, clears, filters and draws the
 * typed text. The entry belongs to the widget until the first "OnShow" puts it into a modal window
 * on the window stack; from then on it lives and dies with that window. The stack may drop the
 * window at any time, so code that uses either pointer goes through GetEntry or GetWindow, which
 * first forget both if the window is gone. Only the destructor asks the stack itself.
 */
#include "objects/editbox.h"

#include <cstring>

#include "core/xml_document.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "pg50/modal_window.h"
#include "pg50/text_edit.h"
#include "pg50/window_manager.h"
#include "scene/graphics.h"
#include "script/event.h"

namespace GUI {

cEditbox::cEditbox() : m_entry(new PG50::TTextEdit()) {
    SetClassCode(kClassEditbox);
    m_entry->SetUTF8Mode(true);
}

cEditbox::~cEditbox() {
    // Without a window the entry is either still owned here or already forgotten as null, and
    // deleting null does nothing.
    if (!m_window) {
        delete m_entry;
        return;
    }
    PG50::TWindowManager* windows = PG50::TWindowManager::GetInstance();
    // The window has left the stack and taken the entry with it, so neither pointer may be
    // touched.
    if (!windows->HasWindow(m_window)) return;
    const PG50::str name = m_window->GetName();
    if (windows->FindWindow(name) == m_window) {
        windows->PopModal(name);
    } else {
        // Popping by the name would take another box's window above it; this
        // one stays hidden until the stack is cleared.
        m_window->SetVisible(false);
    }
}

void cEditbox::CheckWindow() {
    // The stack is asked before anything is called on m_window, which may point to a window that
    // no longer exists.
    if (!m_window || PG50::TWindowManager::GetInstance()->HasWindow(m_window)) return;
    PG50::pfWriteDbg("cEditbox: the window of %s has left the window stack; the box takes no text now",
                     GetName().c_str());
    m_window = nullptr;
    m_entry = nullptr;
}

PG50::TTextEdit* cEditbox::GetEntry() {
    CheckWindow();
    return m_entry;
}

PG50::TModalWindow* cEditbox::GetWindow() {
    CheckWindow();
    return m_window;
}

// --- Loading ---

void cEditbox::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    cObject::LoadFromXml(document, element);
    if (!element) return;
    std::string font;
    int size = 10;
    int32_t flags = 0;
    if (const PG50::TiXmlElement* text = element->FirstChildElement("text")) {
        XmlGetString(text, "font", font);
        // The box a text graphic may have (see cGraphics::LoadTextAttributes).
        XmlGetIntInRange(text, "width", m_width, 0, cGraphics::kMaxTextSide);
        XmlGetIntInRange(text, "height", m_height, 0, cGraphics::kMaxTextSide);
        XmlGetInt(text, "size", size);
        std::string halign;
        std::string valign;
        XmlGetString(text, "halign", halign);
        XmlGetString(text, "valign", valign);
        flags = TextAlignFlags(halign, valign);
    }
    PG50::TColor colour{0.0f, 0.0f, 0.0f, 1.0f};
    XmlGetColor("color", element, colour);
    PG50::TTextEdit* entry = GetEntry();
    if (!entry) return;
    entry->Create("", m_width, m_height, flags, font, size, colour);
    if (const PG50::TiXmlElement* edit = element->FirstChildElement("edit")) {
        XmlGetBool(edit, m_onlyAlphaChars, "only_alpha_chars");
        std::string ignore;
        // An empty list leaves the entry's own setting as it is.
        if (XmlGetString(edit, "ignore_chars", ignore) && !ignore.empty()) entry->SetIgnoreChars(ignore);
        int maxLength = 0;
        if (XmlGetInt(edit, "max_length", maxLength)) entry->SetMaxLength(maxLength);
    }
}

// --- Events ---

void cEditbox::FireEvent(int32_t kind, bool recursive) {
    PG50::TWindowManager* windows = PG50::TWindowManager::GetInstance();
    // Also brings m_window up to date, so the cases below find it either on the stack or null.
    PG50::TTextEdit* entry = GetEntry();
    switch (kind) {
        case EventKind::OnShow:
            if (m_window) {
                // Later shows reuse the window. When the stack has dropped it the entry is null
                // too, so neither branch runs and no second window is made.
                m_window->SetVisible(true);
            } else if (entry) {
                m_window = new PG50::TModalWindow(GetName());
                m_window->AddChild(entry);
                m_window->SetDefaultFocus(entry);
                windows->PushModal(m_window);
            }
            if (entry) {
                // Every show starts with an empty box; a text meant to be seen has to be set
                // afterwards.
                entry->SetText("");
                windows->SetFocus(entry);
            }
            break;
        case EventKind::OnHide:
            // The window is hidden but stays on the stack, which keeps the entry and its text
            // alive.
            if (m_window) m_window->SetVisible(false);
            break;
        case EventKind::OnEnabled:
            if (entry) {
                entry->SetEditable(true);
                windows->SetFocus(entry);
            }
            break;
        case EventKind::OnDisabled:
            if (entry) entry->SetEditable(false);
            break;
        default:
            break;
    }
    cObject::FireEvent(kind, recursive);
}

// --- Text ---

const PG50::str& cEditbox::GetText() {
    // Refreshes the copy that is handed out by reference, so a later call can change the text a
    // caller still refers to.
    if (PG50::TTextEdit* entry = GetEntry()) m_text = entry->GetText();
    return m_text;
}

void cEditbox::SetText(const PG50::str& text) {
    if (PG50::TTextEdit* entry = GetEntry()) entry->SetText(text);
}

// --- Per frame ---

void cEditbox::Update(float dt) {
    // A handler run by the update may destroy this object: not before we are done.
    cObjectWalkGuard walk;
    cObject::Update(dt);
    if (!IsVisible() || !IsEnabled() || !m_onlyAlphaChars) return;
    PG50::TTextEdit* entry = GetEntry();
    if (!entry) return;
    const PG50::str text = entry->GetText();
    // Byte by byte: every byte of a longer UTF-8 character lies outside the
    // alphabet, so the whole character goes.
    std::string kept;
    kept.reserve(text.size());
    // strchr also finds the zero that ends the alphabet, so a zero byte has to be refused before
    // the search.
    for (char c : text)
        if (c != '\0' && std::strchr(kAlphabet, c)) kept.push_back(c);
    // Bytes are only dropped, never replaced, so equal sizes mean nothing changed and the entry is
    // left alone. "Ann-7" shrinks from 5 bytes to 4 and is written back as "Ann7".
    if (kept.size() != text.size()) entry->SetText(kept);
}

// --- Drawing ---

void cEditbox::Draw() {
    // Written as a negation so that an opacity that is not a number also draws nothing.
    if (!(GetOpacity() > 0.0f)) return;
    PG50::TTextEdit* entry = GetEntry();
    PG50::TTextGraphic* graphic = entry ? entry->GetTextGraphic() : nullptr;
    if (graphic && !graphic->GetText().empty()) DrawWidgetText(*this, *graphic, m_width, m_height, GetWorldAlpha());
    cObject::Draw();
}

}  // namespace GUI
