/*
 * Loads, sets and draws a text widget: a string is looked up by id, adjusted and held in a text
 * graphic, with an optional shadow. Loading creates the graphic empty and then fills it through
 * SetText, so text from the document and text set later take the same path. Draw hands the graphic
 * to DrawWidgetText, which computes the position, scale and font size on the screen itself.
 */
#include "objects/static_text.h"

#include <algorithm>
#include <cmath>

#include "core/xml_document.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "script/event.h"

namespace GUI {

namespace {

// Only a to z change: the bytes of other letters stay as they are.
void UpperAscii(PG50::str& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

// Without a string table the result is kMissing, the same as for an unknown id, so callers have
// one case to test.
PG50::str TableText(const PG50::str& id) {
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    return table ? table->GetString(id) : PG50::str(PG50::TStringTable::kMissing);
}

// Truncates towards zero inside the int range (NaN gives 0).
int32_t ToInt(float value) {
    if (!(value == value)) return 0;
    // The bounds are the largest floats that fit in an int32_t; converting a float outside the int
    // range is undefined in C++.
    return int32_t(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

}  // namespace

// One horizontal and one vertical bit are combined: "right" with "bottom" gives 2 | 8 = 10. Any
// other word, or an empty one, adds no bit, and DrawWidgetText then shifts nothing on that axis.
int32_t TextAlignFlags(const std::string& halign, const std::string& valign) {
    int32_t flags = 0;
    if (halign == "center") {
        flags |= 1;
    } else if (halign == "right") {
        flags |= 2;
    }
    if (valign == "center") {
        flags |= 4;
    } else if (valign == "bottom") {
        flags |= 8;
    }
    return flags;
}

// An id with no entry comes back as the text itself, so it shows on the screen.
PG50::str LookUpWidgetText(const PG50::str& id) {
    PG50::str text = TableText(id);
    return text == PG50::TStringTable::kMissing ? id : text;
}

void DrawWidgetText(cObject& object, PG50::TTextGraphic& text, int32_t width, int32_t height, float opacity,
                    const PG50::TColor* shadowColour, const PG50::TVec2& shadowOffset) {
    // The position and scale are worked out in screen pixels, so the text is
    // drawn with the renderer's world matrix set aside.
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    const PG50::TMat4 screen = renderer ? renderer->GetWorldMatrix() : PG50::TMat4();
    const PG50::TMat3 m = object.GetWorldMatrix() * screen.To2D();
    const float sx = m.m[0][0];
    const float sy = m.m[1][1];
    // One scale serves both axes, and the smaller is taken so that the letters are not stretched
    // and do not outgrow the tighter side.
    const float s = std::min(sx, sy);

    const PG50::TVec2& pivot = object.GetPivot();
    text.SetRotation(object.GetRotation(), ToInt(pivot.x), ToInt(pivot.y));
    const int32_t flags = text.GetFlags();
    const float w = float(width);
    const float h = float(height);
    PG50::TVec2 offset(0.0f, 0.0f);
    if (flags & PG50::TTextGraphic::kHCenter) {
        // The text is aligned in a box of unscaled size, so the box is shifted to match the scaled
        // one. With width 200 and scale 0.5, centred text moves left by 50, which puts the middle
        // of both boxes at the same place; right-aligned text moves by 100.
        offset.x = (w - sx * w) * 0.5f;
    } else if (flags & PG50::TTextGraphic::kHRight) {
        offset.x = w - sx * w;
    }
    if (flags & PG50::TTextGraphic::kVCenter) {
        offset.y = (h - sy * h) * 0.5f;
    } else if (flags & PG50::TTextGraphic::kVBottom) {
        offset.y = h - sy * h;
    }
    const PG50::TVec2 translation = m.GetTranslation();
    const PG50::TVec2 position(translation.x - offset.x, translation.y - offset.y);
    // The size is truncated before the 2 is added: size 20 at scale 0.5 gives 12.
    const int32_t size = ToInt(s * float(text.GetSize())) + 2;

    if (renderer) renderer->SetWorldMatrix(PG50::TMat4::Identity());
    if (shadowColour) {
        // The shadow is the same graphic drawn first in another colour, so the text lands on top.
        // The colour must be put back, or the text itself would be drawn in the shadow's. The
        // offset is scaled by s to keep its proportion to the letters.
        const PG50::TColor own = text.GetColor();
        text.SetColor(*shadowColour);
        text.Draw(PG50::TVec2(position.x + shadowOffset.x * s, position.y + shadowOffset.y * s), size, s, opacity, 0,
                  0);
        text.SetColor(own);
    }
    text.Draw(position, size, s, opacity, 0, 0);
    // Whatever is drawn next relies on the matrix saved at the start, so an early return added
    // above would have to restore it too.
    if (renderer) renderer->SetWorldMatrix(screen);
}

cStaticText::cStaticText() {
    SetClassCode(kClassStaticText);
}

cStaticText::~cStaticText() = default;

void cStaticText::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    cObject::LoadFromXml(document, element);
    // A widget that already has its text graphic keeps its text, box and shadow; a second load
    // reaches only the base object.
    if (!element || m_text) return;

    std::string id;
    std::string font;
    int size = 10;
    int32_t flags = 0;
    if (const PG50::TiXmlElement* text = element->FirstChildElement("text")) {
        XmlGetString(text, "text", id);
        XmlGetString(text, "font", font);
        // The box a text graphic may have (see cGraphics::LoadTextAttributes).
        XmlGetIntInRange(text, "width", m_width, 0, cGraphics::kMaxTextSide);
        XmlGetIntInRange(text, "height", m_height, 0, cGraphics::kMaxTextSide);
        XmlGetInt(text, "size", size);
        XmlGetBool(text, m_toUpper, "to_upper");
        XmlGetBool(text, m_replaceConstants, "replace_constants");
        std::string halign;
        std::string valign;
        XmlGetString(text, "halign", halign);
        XmlGetString(text, "valign", valign);
        flags = TextAlignFlags(halign, valign);
    }
    if (const PG50::TiXmlElement* shadow = element->FirstChildElement("shadow")) {
        // The element's presence alone turns the shadow on, even with a zero offset, unlike
        // SetShadow. Alpha starts at 0, which is fully transparent.
        m_shadowOn = true;
        XmlGetFloat(shadow, "x", m_shadowOffset.x);
        XmlGetFloat(shadow, "y", m_shadowOffset.y);
        int r = 0, g = 0, b = 0, a = 0;
        XmlGetInt(shadow, "r", r);
        XmlGetInt(shadow, "g", g);
        XmlGetInt(shadow, "b", b);
        XmlGetInt(shadow, "a", a);
        // Channels are given as 0..255 and stored as 0..1, so 51 becomes 0.2.
        m_shadowColor = PG50::TColor{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
    }
    PG50::TColor colour{0.0f, 0.0f, 0.0f, 1.0f};
    XmlGetColor("color", element, colour);

    // Created even without a "text" element, with an empty string and size 10, so that SetText has
    // a graphic to fill later. It must come before the SetText call, which does nothing without
    // one.
    m_text.reset(PG50::TTextGraphic::Create("", m_width, m_height, flags, font, size, colour));
    SetText(id, this, true);
    if (!id.empty() && TableText(id) == PG50::TStringTable::kMissing) {
        PG50::pfWriteDbg("GraphicsText: strings.xml doesn't contain text for id %s", id.c_str());
    }
}

// Works on the widget passed in, not on this object; one that is null or not a static text is
// ignored.
void cStaticText::SetText(const PG50::str& id, cObject* widget, bool lookUp) {
    cStaticText* self = dynamic_cast<cStaticText*>(widget);
    if (!self || !self->m_text) return;
    PG50::str text = id;
    if (lookUp) {
        text = TableText(id);
        // Only looked-up text is put in capitals; text passed with lookUp false keeps its case.
        // This runs before ReplaceTextConstants, so it does not alter what that call puts in.
        if (self->m_toUpper) UpperAscii(text);
    }
    if (self->m_replaceConstants) text = ReplaceTextConstants(text);
    if (text == PG50::TStringTable::kMissing) text = id;
    self->m_text->SetText(text);
    // The parent is told on every call, also when the new text equals the old one and during
    // loading.
    if (cObject* parent = self->GetParent()) parent->FireEvent(EventKind::OnTextChanged, false);
}

void cStaticText::SetShadow(const PG50::TColor& colour, const PG50::TVec2& offset) {
    // A zero offset switches the shadow off and leaves the stored colour and offset as they were.
    // Negative offsets are valid, since only the squared length counts.
    m_shadowOn = offset.x * offset.x + offset.y * offset.y > 0.0f;
    if (!m_shadowOn) return;
    m_shadowOffset = offset;
    m_shadowColor = colour;
}

void cStaticText::Draw() {
    // Written as a negation so that a NaN opacity also draws nothing. The return skips the
    // children and the callback too.
    if (!(GetOpacity() > 0.0f)) return;
    cObjectWalkGuard walk;
    const float opacity = GetWorldAlpha();
    const std::vector<cGraphics*>& graphics = GetGraphics();
    for (size_t i = 0; i < graphics.size(); ++i) graphics[i]->Draw(opacity);
    if (m_text && !m_text->GetText().empty()) {
        DrawWidgetText(*this, *m_text, m_width, m_height, opacity, m_shadowOn ? &m_shadowColor : nullptr,
                       m_shadowOffset);
    }
    const std::vector<cObject*>& children = GetChildren();
    for (size_t i = 0; i < children.size(); ++i) children[i]->Draw();
    // Runs last, so whatever the callback draws lies over the graphics, the text and the children.
    if (DrawCallback callback = GetDrawCallback()) callback(this);
}

}  // namespace GUI
