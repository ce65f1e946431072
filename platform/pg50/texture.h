// TTexture: a picture the renderer can draw, shared through TTextureRef.
//
// A texture keeps a CPU copy of its pixels (32-bit, 0xAARRGGBB, rows top
// first). Lock hands out that copy; Unlock after a writing lock sends it to the
// device. A texture drawn into as a render target is read back from the device
// by the next Lock, so a lock always sees what was drawn or loaded.
// A shared picture file that nothing has locked or drawn into lets its CPU
// copy go once it is on the device: the device copy and the file hold the
// same pixels. Its first Lock reads them back from the device (or decodes the
// file again when the device is gone) and the copy stays from then on; a new
// device gets them from the file. Likewise a texture drawn into on the device
// lets its now stale CPU copy go; a lock reads the drawing back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "pg50/asset.h"
#include "pg50/draw_params.h"
#include "pg50/math.h"
#include "pg50/pixel_memory.h"
#include "pg50/str.h"
#include "pg50/texture_decode.h"

namespace PG50 {

class TTexture;
typedef boost::shared_ptr<TTexture> TTextureRef;

class TTexture : public TAsset {
public:
    // Lock modes: kLockRead only reads; both writing modes keep every texel the
    // caller does not write.
    enum ELockMode { kLockReadWrite = 0, kLockRead = 1, kLockWrite = 2 };
    // Texture types of Create. They all behave alike here: any texture can be
    // locked, drawn and drawn into. A video texture's device copy expects new
    // pixels frame after frame.
    enum EType { kTypeEffect = 0, kTypeRenderTarget = 1, kTypeVideo = 2 };

    static constexpr uint32_t kMaxSize = 8192;

    // The texture of an image file (PNG, JPEG, BMP ... through SDL2_image),
    // looked up like TFile names (any case, '\\' or '/'). Textures of one file
    // are shared while any reference lives. A name ending in "?dynamic" loads
    // the file without the suffix into a private texture of its own, for
    // callers that write into it. A file that is missing or not an image, or
    // whose header claims more than kMaxSize a side (refused before decoding,
    // with one debug line), gives a texture in the kFailed state: 0 x 0, not
    // lockable, draws nothing.
    // A name whose last component has no extension is looked up with ".png",
    // then ".jpg", then as it stands (part rigs name pictures by part id).
    // Pictures no one holds any more stay loaded for a while, up to
    // kKeptIdleBytes of pixels, most recently asked for first, and only while
    // the player is near the screens that used them (NoteSceneChange), so that
    // a screen entered again does not decode its files again. A texture written
    // through Lock is never kept that way, and a kept one whose file changed
    // is decoded again.
    static TTextureRef Get(const str& name);
    static constexpr size_t kKeptIdleBytes = 16u * 1024u * 1024u;
    // Lets go of the pictures kept while no one holds them (tests, shut-down).
    static void ForgetIdlePictures();
    // The game moved to another screen. A kept picture no one asked for or
    // held during the last kKeptSceneChanges changes goes.
    static void NoteSceneChange();
    // How many times NoteSceneChange was called.
    static uint32_t GetSceneChanges();
    static constexpr uint32_t kKeptSceneChanges = 4;

    // Starts decoding the files of `names` (as Get takes them) on worker
    // threads, so that the Get calls a screen makes while it loads find the
    // pixels ready; a Get whose picture is still being decoded waits for it.
    // Pictures loaded already and files in the player's folder are left out.
    // The worker looks the names of the game's data up, so the caller makes
    // no file-system call for them.
    // What the Get calls give is the same with or without it, debug lines
    // included. Pictures not taken stay until DropPrefetched, which the
    // caller calls once the screen has loaded.
    static void Prefetch(std::vector<std::string> names);
    static void DropPrefetched();
    // Pictures prefetched and not yet taken or dropped.
    static size_t GetPrefetchedCount();
    // Decodes the files of `names` on the worker after every prefetched
    // picture, in case a screen asks for them (objects not shown yet): Get
    // takes them as it takes prefetched ones. Each call replaces the set
    // (files in both stay); once kWarmBytes of their pixels are kept, the
    // rest are decoded when asked for. Game data does not change while it
    // is played, but "?dynamic" pictures may, so they are left out.
    // DropPrefetched leaves the warmed pictures; ForgetIdlePictures lets them
    // go.
    static void Warm(const std::vector<std::string>& names);
    static constexpr size_t kWarmBytes = 16u * 1024u * 1024u;
    // Pictures warmed and not yet taken or let go.
    static size_t GetWarmedCount();

    // A new texture of transparent black (opaque black without alpha); null
    // when a side is 0 or above kMaxSize.
    static TTextureRef Create(uint32_t width, uint32_t height, bool alpha, int type);

    ~TTexture() override;
    // Bytes of pixel memory (CPU and device copies) textures let go since the
    // last call; the run loop uses it to hand freed memory back.
    static size_t TakeReleasedBytes();
    TTexture(const TTexture&) = delete;
    TTexture& operator=(const TTexture&) = delete;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    bool HasAlpha() const { return m_alpha; }
    int GetType() const { return m_type; }
    // The name it was loaded under; empty for created textures.
    const std::string& GetName() const { return m_name; }

    // The pixels and, in *pitch, the row pitch in 32-bit units. Null when the
    // texture did not load, is locked already, or what was drawn into it
    // cannot be read back.
    uint32_t* Lock(uint32_t* pitch, int mode = kLockReadWrite);
    // Ends a lock; after a writing lock the pixels go to the device.
    void Unlock();
    // Writes the pixels (what was drawn into it included) to a file: JPEG
    // (quality 90) for a name ending in ".jpg" or ".jpeg", PNG otherwise.
    // The name goes through TFile::ResolvePath ("user:" included); missing
    // folders are made. False when the texture cannot be read or the file
    // cannot be written.
    bool Save(const std::string& name);
    bool IsLocked() const { return m_locked; }
    // Whether the CPU copy of the pixels is held now (see above).
    bool HoldsPixels() const { return !m_pixels.empty() || m_blank; }

    // Draws the texture as a quad through the renderer: the source rectangle
    // (the whole texture unless kFlagSourceRect is set) at params.point in
    // local space, through params.matrix and then the renderer's world matrix,
    // tinted by r, g, b and a x alpha, with params.blendMode. Texture
    // coordinates outside the texture clamp to its edge. Nothing without a
    // renderer or when the texture did not load.
    void Draw(const TDrawParams& params);

    // The quad Draw would draw, before the renderer's world matrix: corners
    // top-left, top-right, bottom-right, bottom-left, and the texture
    // coordinates of the top-left and bottom-right corners. A source rectangle
    // larger than the texture gives coordinates beyond 0..1. False when the
    // texture did not load.
    bool GetQuad(const TDrawParams& params, TVec2 corners[4], TVec2& uvTopLeft, TVec2& uvBottomRight) const;

private:
    // The resolved files of `names` that a Get would decode: not in the
    // player's folder, not loaded already; "?dynamic" ones only when asked.
    static std::vector<std::string> PicturesToDecode(const std::vector<std::string>& names, bool withDynamic);
    friend class TRenderer;

    TTexture() = default;
    // `refused` is set (and the reason said) when the header alone rules the
    // picture out. A non-null `stamp` gets the file's stamp, `identity` its
    // identity.
    bool LoadImageFile(const std::string& path, bool& refused, uint64_t* stamp = nullptr,
                       detail::TFileIdentity* identity = nullptr);
    // Moves a file texture to the newest end of the kept pictures.
    static void KeepRecent(const TTextureRef& texture);
    // The CPU copy for a texture that let it go: read back from the device,
    // else decoded from its file again. False (with a debug line) when neither
    // gives the pixels. `keep` holds the copy from then on (it is read or
    // written by the engine, not only drawn).
    bool RestorePixels(bool keep);
    // After an upload: lets the CPU copy go when the file can give it back.
    void ReleaseUploadedPixels();
    // Moves the pixels into out when ReleaseUploadedPixels would free them.
    bool TakeUploadedPixels(TPixels& out);
    // The device copy was just drawn into, so the CPU copy is stale: lets it
    // go unless a lock read the last drawing back (it will read the next).
    void DropStalePixels();

    std::string m_name;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_alpha = true;
    int m_type = kTypeEffect;
    TPixels m_pixels;
    // Made by Create and neither drawn, filled, locked nor uploaded since:
    // every pixel is the fill Create gives, so the copy is made only when
    // first needed (a screen-sized texture kept spare may never be).
    bool m_blank = false;
    // The resolved file of a shared picture whose pixels may be let go; empty
    // for every other texture.
    std::string m_reloadPath;
    // The resolved file of a shared picture; empty for every other texture.
    std::string m_livePath;
    bool m_keepPixels = false;
    bool m_readBack = false;  // a lock read the device copy since it was last drawn into
    bool m_locked = false;
    int m_lockMode = kLockRead;
    // Written through Lock: no longer the file's picture.
    bool m_written = false;
    // The file's stamp when it was decoded (size and CRC of its bytes), and
    // what the file system said of it then.
    uint64_t m_fileStamp = 0;
    detail::TFileIdentity m_fileIdentity;

    // Device copy. cpuNewer: the pixels changed since the last upload;
    // deviceNewer: the device copy was drawn into since the last read-back.
    uint64_t m_deviceSerial = 0;
    uint32_t m_deviceHandle = 0;
    bool m_cpuNewer = true;
    bool m_deviceNewer = false;
};

}  // namespace PG50
