// cGameController: the object tooltip that scripts show and hide and that
// follows the pointer, the location tooltip over hovered exits, and the
// reordering of the modal stack.
#include <algorithm>

#include <fmt/printf.h>

#include "core/app_services.h"
#include "core/geometry.h"
#include "game/game_controller.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/action_params.h"

namespace {

// The left margin the wide-screen layout leaves beside the normal one, when
// the game shows it by default.
float WidescreenMargin() {
    const cDisplayConfig* config = GetAppDisplayConfig();
    if (!config) return 0.0f;
    if (!config->widescreenActive || !config->widescreenDefault) return 0.0f;
    return (float(config->widescreenMode.width) - float(config->normalMode.width)) * 0.5f;
}

// The pointer's x kept so that a box of half width w around it stays within
// the game's width (less the wide-screen margin).
float ClampToScreen(float x, int32_t halfWidth, float gameWidth) {
    const float margin = WidescreenMargin();
    const float w = float(halfWidth);
    if (w - margin > x) return w - margin;
    if (x > (gameWidth - w) - margin) return (gameWidth - w) - margin;
    return x;
}

// The tooltip format with the location's name; a format that does not take
// one text gives itself unchanged.
std::string FormatLocationTooltip(const std::string& format, const std::string& location) {
    try {
        return fmt::sprintf(format, location);
    } catch (const fmt::format_error&) {
        return format;
    }
}

std::string LocalisedText(const std::string& id) {
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    return table ? std::string(table->GetString(id)) : std::string(PG50::TStringTable::kMissing);
}

}  // namespace

// --- The object tooltip ---

void cGameController::SetObjectTooltip(const std::string& name) {
    if (name.empty()) return;
    cObject* tooltip = m_guiRoot ? m_guiRoot->FindChild(name, true) : nullptr;
    if (!tooltip) {
        cObject* root = GetCurrentLocationRoot();
        tooltip = root ? root->ResolveObject(name) : nullptr;
    }
    // A name found nowhere forgets the old tooltip without hiding it.
    LetGoOfObjectTooltip();
    m_currentObjectTooltip = tooltip;
    if (!tooltip) return;
    tooltip->SetPointerTransparent(true);
    tooltip->SetVisible(true, m_defaultFadeTime, false);
}

void cGameController::ResetObjectTooltip() {
    cObject* tooltip = m_currentObjectTooltip;
    LetGoOfObjectTooltip();
    if (tooltip && tooltip->IsVisible()) tooltip->SetVisible(false, m_defaultFadeTime, false);
}

void cGameController::LetGoOfObjectTooltip() {
    cObject* tooltip = m_currentObjectTooltip;
    m_currentObjectTooltip = nullptr;
    // Any object may serve as the tooltip for a while; afterwards it takes
    // the pointer again, unless it is one of the interface's own tooltips.
    if (tooltip && tooltip != m_tooltip && tooltip != m_locationTooltip) tooltip->SetPointerTransparent(false);
}

void cGameController::PositionTooltip() {
    cObject* tooltip = m_currentObjectTooltip;
    if (!tooltip || !tooltip->IsVisible()) return;
    const PG50::TRect bounds = tooltip->GetBoundingRect(false);
    const int32_t halfWidth = bounds.Width() / 2;
    PG50::TPoint pointer;
    PG50::TPoint screen;
    if (!GetPointerPosition(pointer) || !GetScreenSize(screen)) return;
    PG50::TVec2 at(ClampToScreen(float(pointer.x), halfWidth, float(screen.x)), float(pointer.y));
    if (cObject* parent = tooltip->GetParent()) at = InvertMatrix(parent->GetWorldMatrix()).Transform(at);
    // Centred above the pointer, its bottom edge on it.
    tooltip->SetPosition(PG50::TVec2(at.x - float(halfWidth), at.y - float(bounds.Height())));
}

// --- The location tooltip ---

void cGameController::UpdateLocationTooltip() {
    cObject* tooltip = m_locationTooltip;
    if (!tooltip) return;
    cObject* hovered = m_hovered;
    if (!hovered) {
        tooltip->SetVisible(false, m_defaultFadeTime, false);
        return;
    }
    const std::string& id = hovered->GetName();
    const std::string locationName = LocalisedText(id);
    const bool named = FindLocation(id) && locationName != PG50::TStringTable::kMissing;
    tooltip->SetVisible(named, m_defaultFadeTime, false);
    if (!tooltip->IsVisible()) return;

    const PG50::TRect exit = hovered->GetBoundingRect(false);
    if (!tooltip->GetGraphics().empty()) {
        // Stretched over the exit; a graphic without size keeps a scale of 1.
        cGraphics* frame = tooltip->GetGraphics().front();
        const int32_t width = frame->GetWidth();
        const int32_t height = frame->GetHeight();
        frame->SetScale(PG50::TVec2(width != 0 ? float(exit.Width()) / float(width) : 1.0f,
                                    height != 0 ? float(exit.Height()) / float(height) : 1.0f));
        frame->SetPosition(PG50::TVec2(float(exit.left), float(exit.top)));
    }
    if (tooltip->GetChildren().empty()) return;

    cObject* panel = tooltip->GetChildren().front();
    const PG50::TRect box = panel->GetBoundingRect(false);
    const int32_t width = box.Width();
    const int32_t height = box.Height();
    PG50::TPoint pointer;
    PG50::TPoint screen;
    if (!GetPointerPosition(pointer) || !GetScreenSize(screen)) return;
    const float x = ClampToScreen(float(pointer.x), width / 2, float(screen.x));
    const float y = float(pointer.y);
    const std::string& cursor = hovered->GetCursor();
    PG50::TVec2 at;
    if (cursor.find("go_back") != std::string::npos) {
        at = PG50::TVec2(x - float(width / 2) - 24.0f, y - float(height) - 48.0f);
    } else if (cursor.find("go_front") != std::string::npos) {
        at = PG50::TVec2(x - float(width / 2) - 24.0f, y);
    } else if (cursor.find("go_left") != std::string::npos) {
        at = PG50::TVec2(x, y - float(height / 2) - 24.0f);
    } else if (cursor.find("go_right") != std::string::npos) {
        at = PG50::TVec2(x - float(width) - 48.0f, y - float(height / 2) - 24.0f);
    } else {
        tooltip->SetVisible(false, m_defaultFadeTime, false);
        return;
    }
    panel->SetPosition(at);

    const std::string text = FormatLocationTooltip(LocalisedText("LOCATION_TOOLTIP"), locationName);
    const std::vector<cObject*>& lines = panel->GetChildren();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i]->GetClassCode() == kClassStaticText) SetStaticText(lines[i], text, false);
    }
}

// --- Modal order ---

void cGameController::MoveModal(const std::string& name, bool toTop) {
    auto it = std::find_if(m_modalStack.begin(), m_modalStack.end(),
                           [&name](const cObject* modal) { return modal->GetName() == name; });
    if (it == m_modalStack.end()) return;
    cObject* modal = *it;
    m_modalStack.erase(it);
    if (toTop) {
        m_modalStack.push_back(modal);
    } else {
        m_modalStack.insert(m_modalStack.begin(), modal);
    }
}
