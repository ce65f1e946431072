/*
 * Shows a timed text, either in the object's first child or, when it loads without children, as a
 * text over a coloured strip. Show sets the text and restarts the clock m_elapsed; Update advances
 * it, lets a click jump ahead and calls EndText near the end; Draw works out the strip's slide
 * from the same clock. Show and EndText also tell the guide wrapper, with g_guideToldShown pairing
 * each hide with an earlier show.
 */
#include "objects/message.h"

#include <algorithm>
#include <cmath>

#include "core/app_services.h"
#include "core/geometry.h"
#include "core/xml_document.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "objects/static_text.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "script/controller_services.h"
#include "script/script_host.h"

namespace GUI {

namespace {

// "$messageshow" went out and its "$messagehide" has not yet.
bool g_guideToldShown = false;

// Looked up whenever it is needed: the interface tree may be built again.
cObject* FindGuideWrapper() {
    cObject* root = GetScriptHost().GetGuiRoot();
    return root ? root->FindChild("guide_wrapper", true) : nullptr;
}

// A collapsed wrapper (5 pixels or less) is not told.
bool IsOpen(cObject* wrapper) {
    const PG50::TRect area = wrapper->GetAreaRect(true);
    return int64_t(area.bottom) - int64_t(area.top) > 5;
}

// In 64 bits: a box with nothing in it has edges at the ends of the int range.
float BoxWidth(const PG50::TRect& box) {
    return float(int64_t(box.right) - int64_t(box.left));
}

int32_t GameWidth() {
    PG50::TPoint size;
    return GetScriptHost().GetScreenSize(size) ? size.x : 0;
}

bool WidescreenShown() {
    const cDisplayConfig* config = GetAppDisplayConfig();
    return config && config->widescreenDefault && config->widescreenActive;
}

}  // namespace

cMessage::cMessage() {
    SetClassCode(kClassMessage);
}

cMessage::~cMessage() = default;

bool cMessage::IsGuideToldShown() {
    return g_guideToldShown;
}

cObject* cMessage::GetContent() const {
    // A script may have removed the content since.
    const std::vector<cObject*>& children = GetChildren();
    // Only addresses are compared, so a pointer to a deleted child is never followed.
    return std::find(children.begin(), children.end(), m_content) != children.end() ? m_content : nullptr;
}

// --- Loading ---

void cMessage::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    // Must come first: it loads the children, whose presence decides below between the content and
    // the strip. With a child the font and colour attributes are not read.
    cObject::LoadFromXml(document, element);
    if (!element) return;
    XmlGetFloat(element, "appear_time", m_appearTime);
    XmlGetFloat(element, "disappear_time", m_disappearTime);
    XmlGetBool(element, m_inCursorPosition, "in_cursor_position");
    if (!GetChildren().empty()) {
        m_content = ChildAt(0);
        return;
    }
    PG50::TPoint screen;
    if (GetScriptHost().GetScreenSize(screen)) {
        m_boxWidth = screen.x;
        m_boxHeight = screen.y;
    }
    std::string font;
    int size = 10;
    PG50::TColor fontColour{0.0f, 0.0f, 0.0f, 1.0f};
    XmlGetString(element, "font", font);
    XmlGetInt(element, "font_size", size);
    XmlGetColor("font_color", element, fontColour);
    XmlGetColor("back_color", element, m_backColor);
    m_text.reset(
        PG50::TTextGraphic::Create("", m_boxWidth, m_boxHeight, PG50::TTextGraphic::kHCenter, font, size, fontColour));
}

// --- Showing a text ---

void cMessage::RestartClock(float duration) {
    // Uses the old duration, so it has to run before the new one is stored. After a text that has
    // run out the clock starts at 0 and the new one appears gradually; during a running text it
    // starts at m_appearTime, so the new one is fully shown at once. With an appear time of 0.5
    // and an old duration of 3, an elapsed 4 gives 0 and an elapsed 2 gives 0.5.
    m_elapsed = m_duration < m_elapsed ? 0.0f : m_appearTime;
    m_duration = duration;
}

void cMessage::Show(const PG50::str& id, float duration) {
    cObjectWalkGuard walk;
    cScriptHost& host = GetScriptHost();
    if (cObject* wrapper = FindGuideWrapper(); wrapper && IsOpen(wrapper)) {
        if (cControllerServices* controller = GetControllerServices()) {
            controller->SendMessageWithFlag(wrapper, "$messageshow", false);
            g_guideToldShown = true;
        }
    }
    const PG50::str text = LookUpWidgetText(id);

    cObject* content = GetContent();
    if (!content) {
        if (m_text) m_text->SetText(text);
        RestartClock(duration);
        if (m_text) m_text->SetTextRect(m_boxWidth, m_boxHeight);
        return;
    }

    // Content already on screen is left alone, so a text that replaces another does not fade in
    // again.
    if (!content->IsVisible()) content->SetVisible(true, m_appearTime, false);
    PG50::TPoint pointer;
    if (m_inCursorPosition && host.GetPointerPosition(pointer)) {
        PG50::TVec2 at(float(pointer.x), float(pointer.y));
        if (cObject* parent = content->GetParent()) {
            // SetPosition works in the parent's space, so the screen pointer is taken back through
            // the parent's world matrix.
            at = TransformPointProjective(pointer, InvertMatrix(parent->GetWorldMatrix()));
        }
        content->InvalidateTransform();
        const float width = BoxWidth(content->GetBoundingRect(true));
        float x = at.x + 5.0f;
        // The content goes 5 to the right of the pointer if it fits, else to its left by the
        // message's own width and 5 more. In a game 1280 wide with both boxes 200 wide, a pointer
        // at 1000 gives 1005 and one at 1150 gives 945.
        if (!(at.x + width < float(GameWidth()))) {
            InvalidateTransform();
            x = at.x - BoxWidth(GetBoundingRect(true)) - 5.0f;
        }
        content->SetPosition(PG50::TVec2(x, at.y));
    }
    RestartClock(duration);
    cObject* label = content->FindChild("text", true);
    // A static text named "text" is preferred; a child of another type falls through to a graphic
    // of that name.
    if (label && dynamic_cast<cStaticText*>(label)) {
        cStaticText::SetText(text, label, true);
    } else if (cGraphics* graphics = content->FindGraphics("text")) {
        graphics->SetText(text, true, true);
    }
}

// --- Per frame ---

void cMessage::Update(float dt) {
    // Handlers run below may destroy this object: not before we are done.
    cObjectWalkGuard walk;
    m_elapsed += dt;
    cObject::Update(dt);

    const cDisplayConfig* config = GetAppDisplayConfig();
    const PG50::TMat4* screenMatrix = GetAppScreenMatrix();
    if (config && screenMatrix && GetChildren().empty()) {
        int32_t width = int32_t(config->normalMode.width);
        if (WidescreenShown()) {
            uint32_t displayWidth = 0;
            uint32_t displayHeight = 0;
            PG50::TPlatform::GetDrawableSize(displayWidth, displayHeight);
            const float scale = screenMatrix->m[0];
            // Display pixels divided by the horizontal scale give the width in game units: 1920 at
            // a scale of 1.5 is 1280. A scale of 0 or less gives 0, and the normal mode's width
            // stays. The upper bound keeps the conversion to int in range.
            const float strip = scale > 0.0f ? float(displayWidth) / scale : 0.0f;
            if (strip > 0.0f && strip < 1.0e9f) width = int32_t(strip);
        }
        if (width != m_boxWidth) {
            m_boxWidth = width;
            if (m_text) m_text->SetTextRect(m_boxWidth, m_boxHeight);
        }
    }

    // The point where hiding starts, a margin before the last m_disappearTime of the duration. A
    // click moves the clock here, so the test at the bottom ends the text in the same update.
    const float end = m_duration - m_disappearTime - kSkipMargin;
    if (m_elapsed > kClickableAfter && m_elapsed < end) {
        const cInputManager* input = GetAppCursorManager();
        bool pressed = false;
        for (int button = 0; input && button < 5 && !pressed; ++button) {
            // Only a fresh press counts; a button held since before the text became clickable does
            // not skip it.
            pressed = input->GetButtonState(button) == cInputManager::kPressed;
        }
        cScriptHost& host = GetScriptHost();
        if (pressed && !host.IsTutorialMessageOpen() && host.IsInputAllowed()) m_elapsed = end;
    }
    // True at every update from then on, so EndText has to bear being repeated.
    if (m_elapsed >= end) EndText();
}

void cMessage::EndText() {
    if (g_guideToldShown) {
        cObject* wrapper = FindGuideWrapper();
        cControllerServices* controller = GetControllerServices();
        // The flag is cleared only once the hide has gone out. While the wrapper is collapsed or
        // has a controller, the message stays pending and the next update tries again.
        if (wrapper && controller && IsOpen(wrapper) && !wrapper->GetController()) {
            controller->SendMessageWithFlag(wrapper, "$messagehide", false);
            g_guideToldShown = false;
        }
    }
    if (cObject* content = GetContent(); content && content->IsVisible()) {
        content->SetVisible(false, m_disappearTime, false);
    }
}

// --- Drawing ---

void cMessage::Draw() {
    // EndText does not touch the strip: it goes on being drawn until the clock reaches m_duration,
    // which leaves time for the slide out.
    if (m_text && !GetContent() && m_elapsed < m_duration) {
        const PG50::TRect bounds = m_text->GetTextBounds(1.0f);
        const float h = float(int64_t(bounds.bottom) - bounds.top + 2);
        float shown = 1.0f;
        // The share of the strip in view. With a duration of 3 and both times 0.5, an elapsed 0.25
        // gives 0.5, 2 gives 1 and 2.75 gives 0.5. The strict comparisons keep a time of 0 from
        // being divided by.
        if (m_elapsed < m_appearTime) {
            shown = m_elapsed / m_appearTime;
        } else if (m_elapsed > m_duration - m_disappearTime) {
            shown = 1.0f - (m_elapsed - (m_duration - m_disappearTime)) / m_disappearTime;
        }
        // The screen matrix is the renderer's world matrix while the screen
        // draws.
        PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
        const PG50::TMat4 world = renderer ? renderer->GetWorldMatrix() : PG50::TMat4();
        const float sx = world.m[0];
        const float sy = world.m[5];
        const float tx = world.m[12];
        const float ty = world.m[13];
        m_strip.SetColor(PG50::TColor32(PG50::TColor{m_backColor.r, m_backColor.g, m_backColor.b, 1.0f}));
        // The x of -tx / sx cancels the world offset, so the strip starts at the left edge of the
        // display. At half shown, a strip with h 40 lies at y -20.
        m_strip.Draw(sx != 0.0f ? -tx / sx : 0.0f, -(1.0f - shown) * h, float(GameWidth()), h * (1.0f + sx - sy));
        if (shown > 0.0f && renderer) {
            // Our framework draws a text from its box's top-left: the text
            // ends where the strip does, at (0, h).
            const float box = float(m_text->GetWidth());
            const float x = (WidescreenShown() ? 0.0f : tx) - (box - box * sx) * 0.5f;
            const float y = (h - float(bounds.bottom) - 1.0f) * sy + ty;
            // The position above already contains scale and offset, so the text is drawn under the
            // identity matrix. The old matrix must be back before cObject::Draw, which draws under
            // it.
            renderer->SetWorldMatrix(PG50::TMat4::Identity());
            m_text->Draw(PG50::TVec2(x, y), m_text->GetSize() + 2, sx, 1.0f, 0, 0);
            renderer->SetWorldMatrix(world);
        }
    }
    cObject::Draw();
}

}  // namespace GUI
