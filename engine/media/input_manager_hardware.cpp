// The hardware cursor manager: cursor files on the desktop's pointer.
#include <algorithm>
#include <cmath>

#include "media/input_manager_impl.h"
#include "pg50/file.h"

using PG50::desktop::TCursor;
using PG50::desktop::TCursorRef;

template <>
TCursorRef cHardwareCursorManager::LoadImage(const std::string& source) {
    const std::string still = source + ".cur";
    return TCursor::Load(PG50::TFile::Exists(still.c_str()) ? still : source + ".ani");
}

TCursorRef MakeAlphaCopy(const TCursorRef& cursor, float alpha) {
    if (!cursor || cursor->GetFrames().empty()) return TCursorRef();
    // An animated cursor is copied as the picture of its first step.
    const size_t frame = cursor->GetSteps().empty() ? 0 : cursor->GetSteps().front().frame;
    const TCursor::stFrame& source = cursor->GetFrames()[frame];
    if (source.width == 0 || source.height == 0) return TCursorRef();
    std::vector<uint32_t> pixels = source.pixels;
    for (uint32_t& pixel : pixels) {
        const uint32_t a = uint32_t(std::trunc(float(pixel >> 24) * alpha));
        pixel = (pixel & 0x00FFFFFFu) | (std::min<uint32_t>(a, 255) << 24);
    }
    return TCursor::Create(source.width, source.height, source.hotspot, std::move(pixels));
}

template <>
void cHardwareCursorManager::ApplyCursor() {
    // With nothing to show, the pointer keeps what it has: clearing it would
    // leave the framework's pointer hidden with nothing to bring it back.
    if (!m_currentImage) return;
    if (cursorAlpha == 1.0f) {
        PG50::desktop::SetCursor(m_currentImage);
        return;
    }
    const auto key = std::make_pair(m_currentCursorName, cursorAlpha);
    auto it = m_alphaCopies.find(key);
    if (it == m_alphaCopies.end()) {
        TCursorRef copy = MakeAlphaCopy(m_currentImage, cursorAlpha);
        it = m_alphaCopies.emplace(key, copy ? copy : m_currentImage).first;
    }
    PG50::desktop::SetCursor(it->second);
}

template <>
void cHardwareCursorManager::ShowSystemCursor(bool show) {
    PG50::desktop::ShowCursor(show);
}

template <>
bool cHardwareCursorManager::IsCustomCursorShown() const {
    return m_currentImage && cursorVisible && customCursors && !m_animating;
}

template <>
void cHardwareCursorManager::DrawCursor() {}

template <>
void cHardwareCursorManager::InstallGuard() {
    PG50::desktop::SetCursorGuard(&m_guard);
}

template <>
void cHardwareCursorManager::RemoveGuard() {
    PG50::desktop::ClearCursorGuard(&m_guard);
}
