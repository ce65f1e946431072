// The texture cursor manager: the engine draws the cursor itself.
#include "core/app_services.h"
#include "core/geometry.h"
#include "media/input_manager_impl.h"

using PG50::TTextureRef;

template <>
TTextureRef cTextureCursorManager::LoadImage(const std::string& source) {
    TTextureRef texture = PG50::TTexture::Get(source);
    // A texture that did not load becomes an empty reference, which is what ReadCursor tests for.
    return texture && texture->IsLoaded() ? texture : TTextureRef();
}

// Nothing to push: DrawCursor reads the current image and the alpha afresh on each call.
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
    const stInterfaceFlags* flags = GetAppInterfaceFlags();
    const PG50::TMat4* screenMatrix = GetAppScreenMatrix();
    if (!flags || !screenMatrix) return;
    if (!flags->drawDefaultPointer && m_currentCursorName == m_defaultCursorName) return;
    if (!cursorVisible || !customCursors || !m_currentImage) return;
    // The hotspot is taken off before the matrix is applied, while both are in pointer
    // coordinates: pointer (100, 50) with hotspot (1, 1) puts the corner at (99, 49).
    const PG50::TPoint corner(pointer.x - hotspot.x, pointer.y - hotspot.y);
    const PG50::TVec2 screen = TransformPointProjective(corner, screenMatrix->To2D());
    m_currentImage->Draw(MakeDrawParams(screen, cursorAlpha, 1.0f));
}

template <>
void cTextureCursorManager::InstallGuard() {}

template <>
void cTextureCursorManager::RemoveGuard() {}
