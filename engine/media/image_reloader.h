// cImageReloader: keeps textures the engine fills itself (effect copies,
// rendered texts, particle textures) alive across a texture refresh of the
// framework, such as after the display device was reset.
//
// Each record names the owner's texture member (the slot). On a refresh a
// record either writes its CPU copy of the pixels back into the slot's
// texture, or empties the slot so the owner renders the texture again. Owners
// remove their records before they release or replace the texture.
//
// One process-wide reloader (GetImageReloader) is registered as the
// framework's texture-refresh listener for the whole run.
#pragma once

#include <cstdint>
#include <vector>

#include "pg50/task.h"
#include "pg50/texture.h"

struct stImageCopy {
    // Texels per row and rows of the copy; 0 without one.
    int32_t width = 0;
    int32_t height = 0;
    // 1: never copied nor restored.
    int32_t mode = 0;
    // The owner's member holding the texture; not owned.
    PG50::TTextureRef* slot = nullptr;
    // On refresh the slot is emptied instead of restored.
    bool dropOnRefresh = false;
    // width x height texels, row by row; empty when there is no copy.
    std::vector<uint32_t> pixels;
};

class cImageReloader : public PG50::TTask {
public:
    cImageReloader();
    ~cImageReloader() override = default;
    cImageReloader(const cImageReloader&) = delete;
    cImageReloader& operator=(const cImageReloader&) = delete;

    // Registers the slot's texture. With dropOnRefresh the record keeps no
    // copy. Otherwise it records the texture's size and, when copyPixels is
    // set and mode is not 1, a copy of its pixels (none when the texture
    // cannot be locked).
    void AddImage(PG50::TTextureRef* slot, int mode, bool copyPixels, bool dropOnRefresh);
    // Removes every record of the slot.
    void RemoveImage(PG50::TTextureRef* slot);
    // The framework recreated its textures: empties drop-on-refresh slots and
    // writes every copy back into its slot's texture. A slot that is empty or
    // holds a texture of another size is skipped. Answers true.
    bool OnTexturesRefreshed() override;

    const std::vector<stImageCopy>& GetRecords() const { return m_records; }

private:
    std::vector<stImageCopy> m_records;
};

// The process-wide reloader, built before the program starts.
cImageReloader& GetImageReloader();
