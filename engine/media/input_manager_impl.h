// cInputManagerImpl: the two cursor managers. Both read one cursor file format
// into the same two tables (custom cursors and system cursors), select cursors
// by name and play their frame animations; they differ in what an image is and
// how it reaches the screen:
// - cHardwareCursorManager: cursor files (".cur", ".ani") put on the desktop's
//   pointer, with alpha-reduced copies, and a guard that keeps other code from
//   hiding the pointer while the engine's own cursor shows;
// - cTextureCursorManager: textures the engine draws at the pointer at the end
//   of every frame.
// With the custom cursors off (the player's option) the system cursors' images
// go to the framework's pointer instead (PG50::TPlatform::SetCursor).
//
// The cursor file, "gui/cursors/cursors.xml":
//   <root default_cursor="arrow">
//     <cursor id="arrow" source="gui/cursors/arrow" hotspot_x="1" hotspot_y="1"/>
//     <cursor id="busy" source="gui/cursors/busy0" fps="8" loop="true">
//       <frame source="gui/cursors/busy1"/> ...
//     </cursor>
//     <cursor id="arrow" system="true" source="gui/cursors/arrow.png"/>
//   </root>
// The hardware kind loads source + ".cur" when that file exists, else
// source + ".ani"; the texture kind and system cursors load source as it is.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/xml_document.h"
#include "desktop/cursor.h"
#include "media/input_manager.h"
#include "pg50/texture.h"

template <class TImage>
class cInputManagerImpl : public cInputManager {
public:
    // One "cursor" element.
    struct stCursor {
        PG50::TPoint hotspot;
        PG50::TPoint attachPoint;
        TImage image;
        // The framework's image of a system cursor.
        PG50::TTextureRef systemTexture;
        std::vector<TImage> frames;
        float frameTime = 0.25f;
        float elapsed = 0.0f;
        bool loop = false;
    };
    using CursorTable = std::map<std::string, stCursor>;

    cInputManagerImpl();
    ~cInputManagerImpl() override;

    void StartAnimation() override;
    void Update(float dt) override;
    void ApplyCursor() override;
    void ShowSystemCursor(bool show) override;
    bool IsCustomCursorShown() const override;
    void SetCursorAlpha(float alpha) override;
    void SetDefaultCursor() override;
    void LoadCursors(const std::string& fileName) override;
    void SetCursor(const std::string& name) override;
    void DrawCursor() override;
    PG50::TPoint& GetAttachPointPosition(PG50::TPoint& point) override;

    // Makes the image current with its hotspot and the flags, stops a looping
    // animation, and shows it: on the desktop's pointer with the custom
    // cursors on, else the system texture on the framework's pointer.
    void SwitchCursor(const TImage& image, const PG50::TPoint& cursorHotspot, bool visible, bool custom,
                      const PG50::TTextureRef& systemTexture);

    const TImage& GetCurrentImage() const { return m_currentImage; }
    const stCursor* GetCurrentRecord() const { return m_currentRecord; }
    const std::string& GetCurrentCursorName() const { return m_currentCursorName; }
    const std::string& GetDefaultCursorName() const { return m_defaultCursorName; }
    bool IsAnimating() const { return m_animating != nullptr; }
    const CursorTable& GetCustomCursors() const { return m_customCursors; }
    const CursorTable& GetSystemCursors() const { return m_systemCursors; }

private:
    // The guard that refuses to hide the pointer while the engine's own
    // cursor is visible (hardware kind).
    class cPointerGuard : public PG50::desktop::TCursorGuard {
    public:
        explicit cPointerGuard(const cInputManager& owner) : m_owner(owner) {}
        bool KeepsPointer() const override { return m_owner.cursorVisible && m_owner.customCursors; }

    private:
        const cInputManager& m_owner;
    };

    // An image of the kind from a cursor file's "source"; empty on failure.
    static TImage LoadImage(const std::string& source);
    void ReadCursor(PG50::TiXmlNode* node, cXmlDocument* document);
    void InstallGuard();
    void RemoveGuard();

    TImage m_currentImage;
    std::string m_defaultCursorName;
    stCursor* m_currentRecord = nullptr;
    std::string m_currentCursorName;
    stCursor* m_animating = nullptr;
    CursorTable m_customCursors;
    CursorTable m_systemCursors;
    // Hardware kind: alpha-reduced copies by cursor name and alpha.
    std::map<std::pair<std::string, float>, TImage> m_alphaCopies;
    cPointerGuard m_guard{*this};
};

using cHardwareCursorManager = cInputManagerImpl<PG50::desktop::TCursorRef>;
using cTextureCursorManager = cInputManagerImpl<PG50::TTextureRef>;

// What differs between the kinds (input_manager_hardware.cpp and
// input_manager_texture.cpp).
template <>
PG50::desktop::TCursorRef cHardwareCursorManager::LoadImage(const std::string& source);
template <>
void cHardwareCursorManager::ApplyCursor();
template <>
void cHardwareCursorManager::ShowSystemCursor(bool show);
template <>
bool cHardwareCursorManager::IsCustomCursorShown() const;
template <>
void cHardwareCursorManager::DrawCursor();
template <>
void cHardwareCursorManager::InstallGuard();
template <>
void cHardwareCursorManager::RemoveGuard();

template <>
PG50::TTextureRef cTextureCursorManager::LoadImage(const std::string& source);
template <>
void cTextureCursorManager::ApplyCursor();
template <>
void cTextureCursorManager::ShowSystemCursor(bool show);
template <>
bool cTextureCursorManager::IsCustomCursorShown() const;
template <>
void cTextureCursorManager::DrawCursor();
template <>
void cTextureCursorManager::InstallGuard();
template <>
void cTextureCursorManager::RemoveGuard();

// A copy of the cursor (its first picture) with every pixel's alpha
// multiplied by alpha and truncated; null when it has no picture.
PG50::desktop::TCursorRef MakeAlphaCopy(const PG50::desktop::TCursorRef& cursor, float alpha);

extern template class cInputManagerImpl<PG50::desktop::TCursorRef>;
extern template class cInputManagerImpl<PG50::TTextureRef>;
