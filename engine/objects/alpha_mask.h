// cAlphaMask: the scene object kind "alphamask" (class code 14). Its graphic
// named "alpha_mask" is hidden and masks the others: every other textured
// graphic's alpha becomes its alpha as loaded times the mask's alpha at the
// same place, the two aligned by their positions; outside the mask it becomes
// transparent. A graphic moved by a keyframe controller is masked again every
// frame, so it can slide behind the mask's window.
//
// Each masked graphic gets a texture of its own at load (pictures are shared
// by file name, and others showing the same picture must stay as they are),
// kept across texture refreshes by the image reloader.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "pg50/texture.h"
#include "scene/object.h"

class cAlphaMask : public cObject {
public:
    // One row of alpha bytes per pixel row of a graphic's rectangle, clipped
    // to its texture.
    using AlphaRows = std::vector<std::vector<uint8_t>>;

    cAlphaMask();

    // The base update, then the graphics under a controller masked again.
    void Update(float dt) override;
    // The base unloading; the private copies go with the graphics' textures.
    void UnloadResources() override;
    // The base hook; then the mask is read and hidden, every other graphic
    // gets its own copy and its alpha read, and the mask is applied.
    void OnLoaded() override;

    // Appends the alpha of the graphic's rectangle, clipped to its texture;
    // false (nothing read) without a texture that can be read.
    static bool ReadAlpha(const cGraphics& graphics, AlphaRows& rows);
    // Rewrites the alpha of the graphic at that index from its loaded alpha
    // and the mask; only for the texture it had at load.
    void ApplyMask(size_t index);

    cGraphics* GetMaskGraphic() const { return m_maskGraphic; }
    const AlphaRows& GetMaskRows() const { return m_maskRows; }

private:
    struct stMasked {
        // The texture the alpha was read from; a graphic showing another one
        // (a new animation frame, a new text) is not written.
        PG50::TTextureRef texture;
        AlphaRows alpha;
    };

    void Forget();

    AlphaRows m_maskRows;
    // Where the mask's rows begin in its rectangle (its part off the texture
    // is not read).
    int64_t m_maskOriginX = 0;
    int64_t m_maskOriginY = 0;
    std::map<size_t, stMasked> m_loadedAlpha;
    // One of the object's graphics, not owned; null until load.
    cGraphics* m_maskGraphic = nullptr;
};
