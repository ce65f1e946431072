/*
 * Turns the profile's brightness option into a white or black layer drawn over the picture. Update
 * copies the option, and Draw picks the layer and its opacity from the distance to 50; without a
 * loaded overlay Draw does nothing.
 */
#include "scene/brightness_controller.h"

#include <cmath>

#include "core/app_services.h"
#include "core/profile_store.h"
#include "core/xml_document.h"
#include "scene/graphics.h"
#include "scene/object.h"

cBrightnessController::~cBrightnessController() = default;

void cBrightnessController::LoadOverlay(const std::string& path) {
    cXmlDocument file(path);
    if (!file.IsLoaded()) return;
    const PG50::TiXmlNode* node = XmlFindNode(file.GetDocument(), "root/object");
    auto overlay = std::make_shared<cObject>();
    overlay->LoadFromXml(&file, node ? node->ToElement() : nullptr);
    overlay->LoadResources();
    // Replaced only once the new object is fully loaded.
    m_overlay = std::move(overlay);
}

void cBrightnessController::Update(float) {
    const cProfileStore* profiles = GetAppProfileStore();
    // Without a profile store the last value stays, 50 at the start.
    if (!profiles) return;
    m_current = m_target = float(profiles->GetBrightness());
}

void cBrightnessController::Draw(float opacityFactor) {
    if (!m_overlay) return;
    const float d = m_current - 50.0f;
    // A brightness of 70 draws "white" at 0.2 times the factor, 30 draws "black" at 0.2; exactly
    // 50 picks "black" at opacity 0.
    cGraphics* graphics = m_overlay->FindGraphics(d > 0.0f ? "white" : "black");
    if (graphics) graphics->Draw(std::fabs(d) * 0.01f * opacityFactor);
}

void cBrightnessController::ReleaseOverlay() {
    m_overlay.reset();
}

cBrightnessController& GetBrightnessController() {
    static cBrightnessController controller;
    return controller;
}

float ApplySign(float value, float sign) {
    return sign > 0.0f ? std::fabs(value) : -std::fabs(value);
}
