/*
 * Keeps one object, read from XML, in step with the pause fade. The update, fade, draw and release
 * steps all do nothing while m_object is null.
 */
#include "app/pause_screen.h"

#include <algorithm>

#include "core/xml_document.h"
#include "scene/object.h"

cPauseScreen::cPauseScreen() = default;

cPauseScreen::~cPauseScreen() = default;

void cPauseScreen::Load(const std::string& path, const std::string& name) {
    if (m_object || name.empty()) return;
    cXmlDocument file(path);
    if (!file.IsLoaded()) return;
    const PG50::TiXmlNode* node = XmlFindNode(file.GetDocument(), "root/" + name);
    const PG50::TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (!element) return;
    auto object = std::make_shared<cObject>();
    object->LoadFromXml(&file, element);
    // Stored only after loading, so an early return above leaves the member null and a later Load
    // can try again.
    m_object = std::move(object);
}

void cPauseScreen::UpdateWhileInactive() {
    if (m_object) m_object->Update(0.0f);
}

void cPauseScreen::OnFadeFallen(float fade) {
    if (!m_object || fade > 0.0f) return;
    if (m_object->IsVisible()) m_object->SetVisible(false, 0.0f, false);
    // Runs at every call with the fade at 0, also when the object was already hidden.
    m_object->UnloadResources();
}

void cPauseScreen::Draw(float fade, bool fullscreen) {
    // Written as a negated comparison so that a NaN fade is turned away too.
    if (!m_object || !(fade > 0.0f) || fullscreen) return;
    // Shown first: showing at once sets the opacity to 1, which would flash
    // the whole screen for a frame.
    if (!m_object->IsVisible()) m_object->SetVisible(true, 0.0f, false);
    m_object->SetOpacity(std::clamp(fade, 0.0f, 1.0f));
    m_object->Draw();
}

void cPauseScreen::Release() {
    if (m_object) m_object->UnloadResources();
    m_object.reset();
}
