// The texture cursor manager: the engine draws the cursor itself.
#include "app/application.h"
#include "app/geometry.h"
#include "media/input_manager_impl.h"

using PG50::TTextureRef;

template <>
TTextureRef cTextureCursorManager::LoadImage(const std::string& source) {
    TTextureRef texture = PG50::TTexture::Get(source);
    return texture && texture->IsLoaded() ? texture : TTextureRef();
}

template <>
void cTextureCursorManager::ApplyCursor() {}

template <>
void cTextureCursorManager::ShowSystemCursor(bool) {}

template <>
bool cTextureCursorManager::IsCustomCursorShown() const {
    return false;
}

template <>
void cTextureCursorManager::DrawCursor() {
    if (!g_Application) return;
    if (!g_Application->GetInterfaceFlags().drawDefaultPointer && m_currentCursorName == m_defaultCursorName) return;
    if (!cursorVisible || !customCursors || !m_currentImage) return;
    const PG50::TPoint corner(pointer.x - hotspot.x, pointer.y - hotspot.y);
    const PG50::TVec2 screen = TransformPointProjective(corner, g_Application->GetScreenMatrix().To2D());
    m_currentImage->Draw(MakeDrawParams(screen, cursorAlpha, 1.0f));
}

template <>
void cTextureCursorManager::InstallGuard() {}

template <>
void cTextureCursorManager::RemoveGuard() {}
