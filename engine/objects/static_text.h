// GUI::cStaticText: the "text" widget. A scene object that shows one line or
// block of localised text through the framework's text rendering, aligned in
// its own box, optionally in capitals, with text constants replaced and a
// drop shadow. Screens, sliders, messages and counters change the text at run
// time through SetText.
#pragma once

#include <cstdint>
#include <memory>

#include "pg50/math.h"
#include "pg50/str.h"
#include "scene/object.h"

namespace PG50 {
class TTextGraphic;
}

namespace GUI {

class cStaticText : public cObject {
public:
    cStaticText();
    ~cStaticText() override;

    // The object element, then the text settings of its "text", "shadow" and
    // "color" children. A second load keeps the first text settings.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // Graphics, then the text (its shadow first), then the children and the
    // draw callback.
    void Draw() override;

    // Shows a text on a static text widget: with lookUp the id is a
    // string-table id (the id itself shows when the table lacks it), else it
    // is shown as given; to_upper and replace_constants apply. Fires
    // "OnTextChanged" on the widget's parent, changed or not. Nothing for a
    // widget that is not a loaded static text.
    static void SetText(const PG50::str& id, cObject* widget, bool lookUp);
    // The shadow is on when the offset is not (0, 0); only then are offset
    // and colour stored.
    void SetShadow(const PG50::TColor& colour, const PG50::TVec2& offset);

    // Null until loaded. Callers may set its colour directly.
    PG50::TTextGraphic* GetTextGraphic() const { return m_text.get(); }
    int32_t GetTextWidth() const { return m_width; }
    int32_t GetTextHeight() const { return m_height; }
    bool IsToUpper() const { return m_toUpper; }
    bool ReplacesConstants() const { return m_replaceConstants; }
    bool HasShadow() const { return m_shadowOn; }
    const PG50::TVec2& GetShadowOffset() const { return m_shadowOffset; }
    const PG50::TColor& GetShadowColor() const { return m_shadowColor; }

private:
    std::unique_ptr<PG50::TTextGraphic> m_text;
    bool m_toUpper = false;
    bool m_replaceConstants = false;
    int32_t m_width = 1;
    int32_t m_height = 1;
    bool m_shadowOn = false;
    PG50::TVec2 m_shadowOffset{0.0f, 0.0f};
    PG50::TColor m_shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
};

// The alignment flags of a "halign" and a "valign" word: 1 "center", 2
// "right"; 4 "center", 8 "bottom" (exact words; anything else is 0).
int32_t TextAlignFlags(const std::string& halign, const std::string& valign);

// Draws a framework text as text widgets place it: the object's world matrix
// followed by the screen matrix (the renderer's world matrix while the screen
// draws), rotated about the object's pivot, moved by the alignment inside a
// box of width x height at the matrix's scale, at scale min(x scale, y scale)
// and the given opacity. With a shadow colour, the text is first drawn in
// that colour at the offset (scaled), and its own colour is restored.
void DrawWidgetText(cObject& object, PG50::TTextGraphic& text, int32_t width, int32_t height, float opacity,
                    const PG50::TColor* shadowColour = nullptr, const PG50::TVec2& shadowOffset = PG50::TVec2());

// The text the widgets show for an id: the string-table text, or the id
// itself when the table lacks it.
PG50::str LookUpWidgetText(const PG50::str& id);

}  // namespace GUI
