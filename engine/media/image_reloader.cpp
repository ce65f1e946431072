/*
 * Remembers textures by the address of the owner's slot and repairs them after a refresh. AddImage
 * takes the pixel copy while the texture is still intact, and OnTexturesRefreshed later works
 * through the records in order. A record outlives the refresh and serves later ones too, until
 * RemoveImage takes it out.
 */
#include "media/image_reloader.h"

#include <algorithm>
#include <cstring>

#include "pg50/debug.h"

namespace {

cImageReloader g_imageReloader;

}  // namespace

cImageReloader& GetImageReloader() {
    return g_imageReloader;
}

cImageReloader::cImageReloader() {
    m_records.reserve(128);
}

void cImageReloader::AddImage(PG50::TTextureRef* slot, int mode, bool copyPixels, bool dropOnRefresh) {
    if (!slot) {
        PG50::pfWriteDbg("cImageReloader::AddImage: no texture slot");
        return;
    }
    stImageCopy record;
    record.mode = mode;
    record.slot = slot;
    record.dropOnRefresh = dropOnRefresh;
    PG50::TTexture* texture = slot->get();
    // Size and pixels are those of this moment: anything drawn into the texture later is not in
    // the copy.
    if (!dropOnRefresh && texture) {
        record.width = int32_t(texture->GetWidth());
        record.height = int32_t(texture->GetHeight());
        if (mode != 1 && copyPixels) {
            uint32_t pitch = 0;
            if (const uint32_t* pixels = texture->Lock(&pitch, PG50::TTexture::kLockRead)) {
                const size_t width = size_t(record.width);
                if (pitch >= width) {
                    record.pixels.resize(width * size_t(record.height));
                    for (size_t y = 0; y < size_t(record.height); ++y) {
                        // Pitch counts texels, not bytes, as it is added to a uint32_t pointer.
                        // The copy drops the row padding: with width 100 and pitch 128, row 2 is
                        // read from texel 256 and stored at 200.
                        std::memcpy(&record.pixels[y * width], pixels + y * pitch, width * sizeof(uint32_t));
                    }
                }
                texture->Unlock();
            }
        }
    }
    m_records.push_back(std::move(record));
}

void cImageReloader::RemoveImage(PG50::TTextureRef* slot) {
    std::erase_if(m_records, [slot](const stImageCopy& record) { return record.slot == slot; });
}

bool cImageReloader::OnTexturesRefreshed() {
    for (stImageCopy& record : m_records) {
        if (record.dropOnRefresh) {
            // The record stays, so a texture the owner renders anew into this slot is dropped
            // again at the next refresh.
            record.slot->reset();
            continue;
        }
        if (record.pixels.empty() || record.mode == 1) continue;
        PG50::TTexture* texture = record.slot->get();
        // The slot may hold another texture by now; only the one copied fits.
        if (!texture || texture->GetWidth() != uint32_t(record.width) ||
            texture->GetHeight() != uint32_t(record.height)) {
            continue;
        }
        uint32_t pitch = 0;
        uint32_t* pixels = texture->Lock(&pitch, PG50::TTexture::kLockWrite);
        if (!pixels) continue;
        const size_t width = size_t(record.width);
        if (pitch >= width) {
            for (size_t y = 0; y < size_t(record.height); ++y) {
                std::memcpy(pixels + y * pitch, &record.pixels[y * width], width * sizeof(uint32_t));
            }
        }
        texture->Unlock();
    }
    return true;
}
