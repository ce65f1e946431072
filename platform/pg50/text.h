// TText: a window holding one piece of framework-drawn text (the text entry
// builds on it). It holds one TTextGraphic, made by Create; its owner draws
// that graphic where it wants it, so the window itself draws nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "pg50/math.h"
#include "pg50/str.h"
#include "pg50/text_graphic.h"
#include "pg50/window.h"

namespace PG50 {

class TText : public TWindow {
public:
    explicit TText(const str& name = str());
    ~TText() override;

    // Makes the text graphic (replacing one made before) with the text, its
    // box, alignment flags, font, size and colour.
    void Create(const str& text, int32_t width, int32_t height, int32_t flags, const str& font, int32_t size,
                const TColor& color);
    // Null until Create.
    TTextGraphic* GetTextGraphic() const { return m_graphic.get(); }

    // The shown text; before Create it is kept and handed to Create's graphic
    // only when Create gets an empty text.
    virtual void SetText(const str& text);
    virtual str GetText() const;

protected:
    // Called by Create once the graphic exists, with Create's text.
    virtual void OnCreate(const str& text) {}

private:
    std::unique_ptr<TTextGraphic> m_graphic;
    str m_pending;
};

}  // namespace PG50
