// cCutscene: drawing. Everything fades with one factor that follows the
// phases. A framework text is placed in display pixels, so its position goes
// through the screen transform; a scene text is placed in game units.
#include <algorithm>
#include <cmath>

#include "core/app_services.h"
#include "core/geometry.h"
#include "game/cutscene.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// The 2D part of the application's screen matrix; identity without one.
PG50::TMat3 ScreenTransform() {
    const PG50::TMat4* screen = GetAppScreenMatrix();
    return screen ? screen->To2D() : PG50::TMat3::Identity();
}

}  // namespace

float cCutscene::GetPhaseFactor() const {
    // With an appear time of 0 this test fails for a clock of 0 or more, so the division never
    // meets a zero divisor.
    if (m_playTime < m_appearTime) return m_playTime / m_appearTime;
    if (m_playTime > m_disappearStart) {
        const float disappear = m_length - m_disappearStart;
        // Without a disappear phase the cutscene is simply gone.
        if (!(disappear > 0.0f)) return 0.0f;
        // Length 10 and a disappear start of 9 give 0.75 at clock 9.25. Past the length the result
        // goes below 0 (-0.5 at 10.5), so callers that need an opacity must clamp it.
        return 1.0f - (m_playTime - m_disappearStart) / disappear;
    }
    return 1.0f;
}

void cCutscene::Draw() {
    const float k = GetPhaseFactor();
    // Opacities take the clamped factor; the bars below use the raw one, where a value below 0
    // merely puts them further out of view.
    const float shown = std::clamp(k, 0.0f, 1.0f);
    const PG50::TMat3 screen = ScreenTransform();
    const float sx = screen.m[0][0];
    const float tx = screen.m[2][0];

    if (m_barHeight != 0) {
        m_bars.SetColor(m_barColor);
        const PG50::TDisplayMode* game = GetAppGameResolution();
        const float width = game ? float(game->width) : 1024.0f;
        const float height = game ? float(game->height) : 768.0f;
        const float bar = float(m_barHeight);
        // From the display's left edge, in game units.
        const float left = sx != 0.0f ? -tx / sx : 0.0f;
        // Both bars move by the same share: with a height of 100 and k at 0.25 the top bar starts
        // at y -75 and the bottom one 25 units above the lower edge.
        m_bars.Draw(left, -bar * (1.0f - k), width, bar);
        m_bars.Draw(left, height - bar * k, width, bar);
    }

    if (m_back) {
        m_back->SetOpacity(shown);
        m_back->Draw();
    }

    // DrawText dereferences the current subtitle without a test of its own, so this check has to
    // stay in front of the call.
    if (GetCurrentSubtitle()) DrawText(k);

    // The buttons are drawn last so that neither the back plate nor the text covers them.
    for (cObject* button : {m_skip, m_skipAll}) {
        if (!button) continue;
        button->SetOpacity(shown);
        button->Draw();
    }
}

// The caller must have made sure that a subtitle shows. The exact comparison of k with 1 below
// works because GetPhaseFactor returns the literal 1 between the two phases.
void cCutscene::DrawText(float k) {
    const stSubtitle& subtitle = *GetCurrentSubtitle();
    const bool bars = m_barHeight != 0;
    // With bars the text waits until they are fully in.
    if (bars && k != 1.0f) return;
    if (!m_frameworkText && !m_sceneText) return;

    PG50::TMat3 screen = ScreenTransform();
    const float sx = screen.m[0][0];
    const float sy = screen.m[1][1];
    const cDisplayConfig* config = GetAppDisplayConfig();
    const float videoWidth = config ? float(config->normalMode.width) : 1024.0f;
    const float videoHeight = config ? float(config->normalMode.height) : 768.0f;
    cGraphics* plate = GetBackPlate();
    // Padding is ordered top, left, bottom, right, hence index 1 for x and 0 for y. A back object
    // at x 100, its plate at x 10 and a left padding of 12 put the text at x 122. Without a plate,
    // the padding has no effect here.
    const bool onPlate = HasPadding() && plate;
    const PG50::TVec2 platePosition =
        onPlate ? PG50::TVec2(m_back->GetPosition().x + plate->GetPosition().x + float(m_padding[1]),
                              m_back->GetPosition().y + plate->GetPosition().y + float(m_padding[0]))
                : PG50::TVec2();

    PG50::TVec2 position;
    if (bars) {
        // The width taken by the icons moves the text to the right and narrows its box: icons
        // ending at 100 leave 924 of a 1024-wide screen.
        float iconWidth = 0.0f;
        cObject* holder = GetIconHolder();
        if (m_back && !m_back->GetChildren().empty() && holder && holder->IsVisible() && !subtitle.icons.empty()) {
            // A holder with nothing shown has no edge to speak of.
            iconWidth = std::clamp(float(holder->GetBoundingRect().right), 0.0f, videoWidth);
        }
        int32_t boxWidth = int32_t(videoWidth - iconWidth);
        if (config && config->widescreenDefault && config->widescreenActive) {
            // Letterboxed: the text spans the whole display, from its edge.
            uint32_t displayWidth = 0, displayHeight = 0;
            bool fullscreen = false;
            PG50::TPlatform::GetDisplay(displayWidth, displayHeight, fullscreen);
            const float wide = sx != 0.0f ? float(displayWidth) / sx : 0.0f;
            // The width is in game units: a display of 1600 pixels at scale 1.25 gives 1280. The
            // bounds reject the 0 of a missing scale and values too large to convert to an int;
            // the width computed above then stays.
            if (wide > 0.0f && wide < 1.0e9f) boxWidth = int32_t(wide);
            // The local copy of the transform loses its horizontal shift, so x 0 lands on the
            // display's own left edge.
            screen.m[2][0] = 0.0f;
        }
        m_textBoxWidth = uint32_t(std::max(boxWidth, 0));
        const int32_t boxHeight = int32_t(std::trunc(sy * float(m_barHeight)));
        if (m_frameworkText) m_frameworkText->SetTextRect(boxWidth, boxHeight);
        if (m_sceneText) m_sceneText->SetTextRect(boxWidth, boxHeight);

        // An alignment other than kAlignBottom counts as top. With a 768-high screen and bars of
        // 100, bottom text starts at y 668.
        position = PG50::TVec2(iconWidth, subtitle.align == kAlignBottom ? videoHeight - float(m_barHeight) : 0.0f);
        position.x += subtitle.offset.x;
        position.y += subtitle.offset.y;
        // A padded plate overrides the bar alignment, the icon width and the subtitle's offset,
        // all worked out just above.
        if (onPlate) {
            position = platePosition;
            if (m_frameworkText) position = TransformVec2Projective(screen, position);
        } else if (m_frameworkText) {
            position = TransformVec2Projective(screen, position);
            const float w = float(m_frameworkText->GetWidth());
            const float h = float(m_frameworkText->GetHeight());
            position.x -= (w - w * sx) * 0.5f;
            position.y += (h - h * sy) * 0.5f;
        }
    } else {
        position = onPlate ? platePosition : m_boxPosition;
        if (m_frameworkText) {
            position = TransformVec2Projective(screen, position);
            const float w = float(m_boxWidth);
            const float h = float(m_boxHeight);
            // The shifts follow the alignment flags, and left or top alignment gets none. For a
            // box 400 wide at scale 1.5, centred text moves 100 pixels to the right and
            // right-aligned text 200; at scale 1 the shifts are 0.
            if (m_textFlags & PG50::TTextGraphic::kHCenter) position.x -= (w - w * sx) * 0.5f;
            if (m_textFlags & PG50::TTextGraphic::kHRight) position.x -= w - w * sx;
            if (m_textFlags & PG50::TTextGraphic::kVCenter) position.y -= (h - h * sy) * 0.5f;
            if (m_textFlags & PG50::TTextGraphic::kVBottom) position.y -= h - h * sy;
        }
    }

    if (m_frameworkText) {
        // Display pixels: the renderer draws this one without the screen
        // matrix.
        PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
        if (!renderer) return;
        const PG50::TMat4 world = renderer->GetWorldMatrix();
        renderer->SetWorldMatrix(PG50::TMat4::Identity());
        m_frameworkText->Draw(position, m_frameworkText->GetSize(), sx, 1.0f);
        // The world matrix must be put back because Draw goes on to the buttons right after this
        // text.
        renderer->SetWorldMatrix(world);
    } else {
        // Reached when there is no framework text, which takes precedence if both exist. The
        // position is still in game units here, as the transforms above were applied for the
        // framework text alone.
        m_sceneText->SetOpacity(std::clamp(k, 0.0f, 1.0f));
        m_sceneText->SetPosition(position);
        m_sceneText->Draw(1.0f);
    }
}
