// cGraphics: the text kind. Its attributes, setting the text (string table,
// upper case, constants), the appearing text, the text box and bounds, and
// the text texture a framework text is rendered into.
#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_services.h"
#include "core/profile_store.h"
#include "core/xml_document.h"
#include "media/image_reloader.h"
#include "media/text_graphic.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "script/controller_services.h"
#include "script/event.h"

namespace {

// The table's text for an id; the id itself when the table lacks it, so
// "#####" never shows.
PG50::str LookUpText(const PG50::str& id) {
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    if (!table) return id;
    PG50::str text = table->GetString(id);
    return text == PG50::TStringTable::kMissing ? id : text;
}

bool IsInStringTable(const PG50::str& id) {
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    return table && table->GetString(id) != PG50::TStringTable::kMissing;
}

// Only a to z change: other bytes, UTF-8 sequences included, stay.
PG50::str UpperAscii(PG50::str text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// The first characters of the text, the cut moved past a markup tag it would
// fall into.
PG50::str CutForAppearing(const PG50::str& text, int32_t characters) {
    size_t cut = text.byte_offset_u(size_t(std::max(characters, 0)));
    const size_t open = text.rfind('<', cut);
    if (open != std::string::npos) {
        const size_t close = text.find('>', open);
        if (close != std::string::npos && close >= cut) cut = close + 1;
    }
    return PG50::str(text.substr(0, cut));
}

// The smallest power of two of at least 2 that is not below size; false
// above the largest side.
bool TextTextureSide(int32_t size, uint32_t& side) {
    if (size > cGraphics::kMaxTextSide) return false;
    side = 2;
    while (int64_t(side) < int64_t(size)) side <<= 1;
    return true;
}

int32_t GameVariable(const std::string& name) {
    const cControllerServices* controller = GetControllerServices();
    return controller ? controller->GetVar(name) : 0;
}

// Replaces each word that begins with `start` at a searched byte (up to the
// next space) by the value of the variable it names, the first `skip` bytes
// left out of the name. Every replacement takes a '$' away, so it ends.
void ReplaceWords(std::string& text, std::vector<bool>& searched, std::string_view start, size_t skip) {
    size_t from = 0;
    for (;;) {
        size_t at = text.find(start, from);
        while (at != std::string::npos && !searched[at]) at = text.find(start, at + 1);
        if (at == std::string::npos) return;
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string value = std::to_string(GameVariable(text.substr(at + skip, end - at - skip)));
        text.replace(at, end - at, value);
        searched.erase(searched.begin() + std::ptrdiff_t(at), searched.begin() + std::ptrdiff_t(end));
        searched.insert(searched.begin() + std::ptrdiff_t(at), value.size(), true);
        from = at + value.size();
    }
}

}  // namespace

PG50::str ReplaceTextConstants(const PG50::str& text) {
    static constexpr std::string_view kUserName = "$USERNAME$";
    const cProfileStore* profiles = GetAppProfileStore();
    const std::string name = profiles ? profiles->GetCurrentUserName() : std::string();
    // The player's name is inserted as it is: a "$" in it is not a word.
    std::string out;
    std::vector<bool> searched;
    size_t pos = 0;
    for (;;) {
        const size_t at = text.find(kUserName, pos);
        const size_t end = at == std::string::npos ? text.size() : at;
        out.append(text, pos, end - pos);
        searched.insert(searched.end(), end - pos, true);
        if (at == std::string::npos) break;
        out += name;
        searched.insert(searched.end(), name.size(), false);
        pos = at + kUserName.size();
    }
    ReplaceWords(out, searched, "_$", 2);
    ReplaceWords(out, searched, "$", 0);
    return PG50::str(std::move(out));
}

// --- Loading ---

void cGraphics::LoadTextAttributes(const PG50::TiXmlNode* element) {
    std::string text;
    std::string font;
    XmlGetString(element, "text", text);
    XmlGetString(element, "font", font);
    // A box is no wider than its texture can be; a negative side is no box,
    // and at the int bound it overflowed the alignment.
    int value = 0;
    if (XmlGetIntInRange(element, "width", value, 0, kMaxTextSide)) m_drawParams.sourceRect.right = value;
    if (XmlGetIntInRange(element, "height", value, 0, kMaxTextSide)) m_drawParams.sourceRect.bottom = value;
    int size = 10;
    XmlGetInt(element, "size", size);
    XmlGetBool(element, m_toUpper, "to_upper");
    XmlGetInt(element, "char_spacing", m_charSpacing);
    // Tight lines may overlap a little; a gap beyond a text box's side means
    // nothing, and at the int bound it overflowed the text's height.
    const bool hasPadding = XmlGetIntInRange(element, "line_padding", m_linePadding, -kMaxTextSide, kMaxTextSide);
    XmlGetBool(element, m_useBmFont, "use_bm_font");
    XmlGetBool(element, m_replaceConstants, "replace_constants");
    if (XmlGetFloat(element, "appear_char_time", m_appearCharTime)) m_appearingText = true;
    int32_t flags = 0;
    std::string word;
    if (XmlGetString(element, "halign", word)) {
        if (word == "center") flags |= cTextGraphic::kAlignCenter;
        if (word == "right") flags |= cTextGraphic::kAlignRight;
    }
    if (XmlGetString(element, "valign", word)) {
        if (word == "center") flags |= cTextGraphic::kAlignVCenter;
        if (word == "bottom") flags |= cTextGraphic::kAlignBottom;
    }

    m_fontName = font;
    m_fontSize = size;
    const int32_t width = m_drawParams.sourceRect.right;
    const int32_t height = m_drawParams.sourceRect.bottom;
    const PG50::TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    m_frameworkText.reset();
    m_bitmapText.reset();
    if (m_useBmFont) {
        m_bitmapText.reset(CreateTextGraphic("", width, height, flags, m_fontName, size, white));
        m_bitmapText->SetCharSpacing(m_charSpacing);
        m_bitmapText->SetLineSpacing(m_linePadding);
    } else {
        m_frameworkText.reset(PG50::TTextGraphic::Create("", width, height, flags, m_fontName, size, white));
        if (hasPadding) m_frameworkText->SetLinePadding(m_linePadding);
    }
    if (!text.empty()) {
        SetText(text, true, true);
        if (!IsInStringTable(text)) {
            PG50::pfWriteDbg("GraphicsText: strings.xml doesn't contain text for id %s", text.c_str());
        }
    }
}

// --- Setting the text ---

void cGraphics::SetText(const PG50::str& text, bool lookUp, bool reset) {
    if (!HasTextGraphic()) return;
    if (reset) m_appearTimer = 0.0f;
    PG50::str shown = lookUp ? LookUpText(text) : text;
    if (m_toUpper) shown = UpperAscii(std::move(shown));
    if (m_replaceConstants) {
        m_constantText = shown;
        shown = ReplaceTextConstants(shown);
    }
    if (reset) {
        m_totalChars = int32_t(std::min<size_t>(shown.length_u(), INT32_MAX));
        m_rawText = text;
        m_shownChars = m_appearingText ? 0 : m_totalChars;
    }
    if (m_appearingText) shown = CutForAppearing(shown, m_shownChars);
    if (shown != GetShownText()) {
        if (m_bitmapText) {
            m_bitmapText->SetText(shown);
        } else {
            m_frameworkText->SetText(shown);
        }
        m_textDirty = true;
    }
    FireOwnerEvent(EventKind::OnTextChanged);
}

PG50::str cGraphics::GetShownText() const {
    if (m_bitmapText) return m_bitmapText->GetRawText();
    if (m_frameworkText) return m_frameworkText->GetText();
    return PG50::str();
}

void cGraphics::RefreshConstants() {
    if (!HasTextGraphic() || !m_replaceConstants) return;
    PG50::str text = ReplaceTextConstants(m_constantText);
    // The count follows the new words (a text loaded before the player had a
    // name typed out only that many letters of the named one). Typed out, it
    // stays whole; half typed, it goes on from where it is.
    const int32_t total = int32_t(std::min<size_t>(text.length_u(), INT32_MAX));
    if (m_appearingText) {
        m_shownChars = m_shownChars > 0 && m_shownChars >= m_totalChars ? total : std::min(m_shownChars, total);
        text = CutForAppearing(text, m_shownChars);
    } else {
        m_shownChars = total;
    }
    m_totalChars = total;
    if (m_frameworkText) {
        m_frameworkText->SetText(text);
    } else {
        m_bitmapText->SetText(text);
    }
    m_textDirty = true;
}

// --- Box and bounds ---

void cGraphics::SetTextRect(int32_t width, int32_t height) {
    if (m_frameworkText) m_frameworkText->SetTextRect(width, height);
    if (m_bitmapText && width != 0 && height != 0) m_bitmapText->SetBox(width, height);
    m_drawParams.sourceRect.right = width;
    m_drawParams.sourceRect.bottom = height;
    m_boundsValid = false;
    // Only a text texture goes: another kind's picture is not the box's.
    if (!HasTextGraphic()) return;
    if (m_texture) {
        ForgetReloaderRecord();
        m_texture.reset();
    }
    m_textDirty = true;
}

bool cGraphics::GetTextBounds(PG50::TRect& rect) const {
    if (m_bitmapText) {
        rect = m_bitmapText->Measure(1.0f);
        return true;
    }
    if (m_frameworkText) {
        rect = m_frameworkText->GetTextBounds(1.0f);
        return true;
    }
    return false;
}

// --- Update and drawing ---

void cGraphics::UpdateText(float dt) {
    if (m_appearingText && m_shownChars < m_totalChars) {
        m_appearTimer += dt;
        if (m_appearTimer >= m_appearCharTime) {
            // Bounded by the text's length, whatever the time per character.
            while (m_appearTimer >= m_appearCharTime && m_shownChars < m_totalChars) {
                ++m_shownChars;
                m_appearTimer -= m_appearCharTime;
            }
            const PG50::str raw = m_rawText;
            SetText(raw, true, false);
        }
    }
    RenderTextWhenDue();
}

void cGraphics::RenderPendingText() {
    // A hidden pick mask renders its text when its update tests the pointer.
    if (m_opacity > 0.0f) RenderTextWhenDue();
}

void cGraphics::RenderTextWhenDue() {
    if (m_frameworkText && (m_textDirty || (!m_texture && !m_frameworkText->GetText().empty()))) {
        RenderTextTexture();
        m_textDirty = false;
    }
}

void cGraphics::RenderTextTexture() {
    if (!HasTextGraphic()) return;
    if (!m_texture) {
        uint32_t width = 0, height = 0;
        if (!TextTextureSide(GetWidth(), width) || !TextTextureSide(GetHeight(), height)) {
            PG50::pfWriteDbg("GraphicsText: a text box of %dx%d is too large for a texture", GetWidth(), GetHeight());
            return;
        }
        PG50::TTextureRef texture = PG50::TTexture::Create(width, height, true, PG50::TTexture::kTypeRenderTarget);
        if (!texture) return;
        // A record left by an earlier refresh goes first.
        ForgetReloaderRecord();
        m_texture = texture;
        m_boundsValid = false;
        // Dropped on a texture refresh; the next update renders it again.
        GetImageReloader().AddImage(&m_texture, 0, false, true);
    }
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer) return;
    renderer->FillRect(PG50::TRect(0, 0, int32_t(m_texture->GetWidth()), int32_t(m_texture->GetHeight())),
                       PG50::TColor(0.0f, 0.0f, 0.0f, 0.0f), m_texture);
    if (!renderer->BeginRenderTarget(m_texture)) return;
    const bool in2d = renderer->Begin2d();
    PG50::TEffect* effect = renderer->GetEffect();
    effect->SetBlendMode(PG50::kBlendRenderTarget);
    if (m_bitmapText) {
        // In white, as made: the texture is tinted by the draw colour.
        const PG50::TColor colour = m_bitmapText->GetColor();
        const PG50::TMat3 transform = m_bitmapText->GetTransform();
        const int32_t blend = m_bitmapText->GetBlendMode();
        m_bitmapText->SetColor(PG50::TColor(1.0f, 1.0f, 1.0f, 1.0f));
        m_bitmapText->SetTransform(PG50::TMat3());
        m_bitmapText->SetBlendMode(PG50::kBlendRenderTarget);
        m_bitmapText->Draw(PG50::TVec2(0.0f, 0.0f), 0, 1.0f, 1.0f);
        m_bitmapText->SetColor(colour);
        m_bitmapText->SetTransform(transform);
        m_bitmapText->SetBlendMode(blend);
    } else {
        m_frameworkText->Draw(PG50::TVec2(0.0f, 0.0f), m_frameworkText->GetSize(), 1.0f, 1.0f);
    }
    effect->SetBlendMode(PG50::kBlendNormal);
    if (in2d) renderer->End2d();
    renderer->EndRenderTarget();
}

void cGraphics::DrawBitmapText() {
    const stDrawParams& p = m_drawParams;
    m_bitmapText->SetColor(PG50::TColor(p.r, p.g, p.b, p.a));
    m_bitmapText->SetTransform(p.matrix);
    m_bitmapText->SetBlendMode(p.blendMode);
    m_bitmapText->Draw(PG50::TVec2(0.0f, 0.0f), 0, 1.0f, p.alpha);
}

// --- Copying ---

void cGraphics::CopyTextFrom(const cGraphics& other) {
    m_frameworkText.reset();
    m_bitmapText.reset();
    m_constantText = other.m_constantText;
    m_replaceConstants = other.m_replaceConstants;
    m_toUpper = other.m_toUpper;
    m_useBmFont = other.m_useBmFont;
    m_charSpacing = other.m_charSpacing;
    m_linePadding = other.m_linePadding;
    m_appearingText = other.m_appearingText;
    m_appearCharTime = other.m_appearCharTime;
    m_appearTimer = other.m_appearTimer;
    m_shownChars = other.m_shownChars;
    m_totalChars = other.m_totalChars;
    m_rawText = other.m_rawText;
    m_fontName = other.m_fontName;
    m_fontSize = other.m_fontSize;
    if (!other.HasTextGraphic()) return;
    if (const PG50::TTextGraphic* text = other.m_frameworkText.get()) {
        m_frameworkText.reset(PG50::TTextGraphic::Create(text->GetText(), text->GetWidth(), text->GetHeight(),
                                                         text->GetFlags(), text->GetFontName(), text->GetSize(),
                                                         text->GetColor()));
        m_frameworkText->SetLinePadding(text->GetLinePadding());
    }
    if (const cTextGraphic* text = other.m_bitmapText.get()) {
        m_bitmapText.reset(CreateTextGraphic(text->GetRawText(), text->GetWidthLimit(), text->GetBoxHeight(),
                                             text->GetFlags(), m_fontName, m_fontSize, text->GetColor()));
        m_bitmapText->SetCharSpacing(text->GetCharSpacing());
        m_bitmapText->SetLineSpacing(text->GetLineSpacing());
    }
    m_shadowOn = other.m_shadowOn;
    m_stroke = other.m_stroke;
    m_shadowOffset = other.m_shadowOffset;
    m_shadowColor = other.m_shadowColor;
    // The copy renders a texture of its own: drawing its text into the
    // other's would change the other's picture.
    m_textDirty = true;
}
