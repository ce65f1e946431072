// GUI::cMessage: the "message" widget, the box in which the game shows a
// short localised text for a while (the "ShowMessage" action). Two forms,
// chosen at load:
// - content: the element has child objects; the first is the content, shown
//   with a fade (beside the pointer with in_cursor_position) and given the
//   text through its descendant static text "text" or its graphic "text";
// - strip: no children; the widget draws a full-width strip at the top of the
//   screen in back_color with the text in font_color, sliding in and out.
// A click after the first two seconds skips to the disappearing phase. While
// a text is shown, the interface object "guide_wrapper" is told through the
// signal flags "$messageshow" and "$messagehide".
#pragma once

#include <cstdint>
#include <memory>

#include "core/quad_strip.h"
#include "pg50/math.h"
#include "pg50/str.h"
#include "scene/object.h"

namespace PG50 {
class TTextGraphic;
}

namespace GUI {

class cMessage : public cObject {
public:
    // A click skips the message only after this many seconds.
    static constexpr float kClickableAfter = 2.0f;
    // The disappearing phase a click skips to starts this much earlier.
    static constexpr float kSkipMargin = 0.2f;

    cMessage();
    ~cMessage() override;

    // The object element, then "appear_time", "disappear_time",
    // "in_cursor_position"; with children the first is the content, else
    // "font", "font_size", "font_color" and "back_color" make the strip.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // The strip while a text is on, then the object's own drawing.
    void Draw() override;
    // The clock, the strip's width, the click skip and the end of a text.
    void Update(float dt) override;

    // Shows the text of a string-table id (the id itself when the table lacks
    // it) for a duration in seconds. A text still on screen is replaced
    // without appearing again.
    void Show(const PG50::str& id, float duration);

    // The controller's message operations read and end the clock here.
    float GetElapsed() const { return m_elapsed; }
    void SetElapsed(float seconds) { m_elapsed = seconds; }
    float GetDuration() const { return m_duration; }
    float GetAppearTime() const { return m_appearTime; }
    float GetDisappearTime() const { return m_disappearTime; }
    bool IsInCursorPosition() const { return m_inCursorPosition; }
    // The content object (the first child, while it still is one); null in
    // the strip form.
    cObject* GetContent() const;
    // The strip's text; null in the content form.
    PG50::TTextGraphic* GetTextGraphic() const { return m_text.get(); }
    int32_t GetTextBoxWidth() const { return m_boxWidth; }
    int32_t GetTextBoxHeight() const { return m_boxHeight; }
    const PG50::TColor& GetBackColor() const { return m_backColor; }

    // Whether "$messageshow" was sent and its "$messagehide" is still due.
    static bool IsGuideToldShown();

private:
    // Elapsed at a new text: from the start when the last one has run out,
    // else from the end of its appearing phase.
    void RestartClock(float duration);
    // Hides what a text that has run out still shows.
    void EndText();

    cObject* m_content = nullptr;
    bool m_inCursorPosition = false;
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    int32_t m_boxWidth = 0;
    int32_t m_boxHeight = 0;
    PG50::TColor m_backColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_appearTime = 0.0f;
    float m_disappearTime = 0.0f;
    std::unique_ptr<PG50::TTextGraphic> m_text;
    cQuadStrip m_strip;
};

}  // namespace GUI
