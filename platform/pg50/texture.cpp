#include "pg50/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <boost/weak_ptr.hpp>

#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/image_size.h"
#include "pg50/renderer.h"
#include "pg50/test_controls.h"
#include "pg50/texture_decode.h"

namespace PG50 {

namespace {

constexpr const char kDynamicSuffix[] = "?dynamic";

size_t g_releasedBytes = 0;

// Shared textures by resolved path, so names differing only in case or
// separators share one texture.
std::map<std::string, boost::weak_ptr<TTexture>>& Cache() {
    static std::map<std::string, boost::weak_ptr<TTexture>> cache;
    return cache;
}

// The shared pictures alive now, by resolved path, for the decoding thread
// to leave out what is loaded already. A texture counts from when it enters
// the cache until it is destroyed; paths are counted, so one loaded again
// while an older copy still lives stays known until both are gone. Looking
// a path up here costs the thread a lock, where a copy of every loaded path
// cost the frame of each move a walk of the cache.
class TLivePaths {
public:
    void Add(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counts[path];
    }
    void Remove(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_counts.find(path);
        if (found != m_counts.end() && --found->second == 0) m_counts.erase(found);
    }
    bool Contains(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counts.count(path) != 0;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, uint32_t> m_counts;
};

// Never destroyed: textures held by other static objects may go after it.
TLivePaths& LivePaths() {
    static TLivePaths* paths = new TLivePaths();
    return *paths;
}

// A name whose last component has no extension names a picture that may have
// one: ".png", then ".jpg", then the name as it stands.
std::string WithPictureExtension(const std::string& file) {
    const size_t slash = file.find_last_of("/\\");
    const size_t dot = file.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (file.empty() || dot != std::string::npos) return file;
    for (const char* extension : {".png", ".jpg"}) {
        const std::string candidate = file + extension;
        if (TFile::Exists(candidate.c_str())) return candidate;
    }
    return file;
}

// File textures by when they were last asked for, oldest first. The list
// holds a reference, so a picture stays loaded after its last user lets go;
// only those no one else holds count against the budget. `used` is the scene
// change count when the picture was last asked for or last held.
struct TKeptPicture {
    TTextureRef texture;
    uint32_t used = 0;
    TTexture* get() const { return texture.get(); }
};

std::deque<TKeptPicture>& Kept() {
    static std::deque<TKeptPicture> kept;
    return kept;
}

uint32_t g_sceneChanges = 0;

size_t PixelBytes(const TTexture& texture) {
    return size_t(texture.GetWidth()) * texture.GetHeight() * 4u;
}

bool IsKept(const TTexture* texture) {
    const auto& kept = Kept();
    return std::any_of(kept.begin(), kept.end(), [&](const TKeptPicture& k) { return k.get() == texture; });
}

// Takes the texture out of the kept pictures; null when it was not there.
TTextureRef TakeKept(const TTexture* texture) {
    auto& kept = Kept();
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const TKeptPicture& k) { return k.get() == texture; });
    if (found == kept.end()) return TTextureRef();
    TTextureRef taken = found->texture;
    kept.erase(found);
    return taken;
}

// Forgets the cache's entries whose texture is gone. A sweep walks the
// whole cache, hundreds of pictures: it runs once the cache has grown by half
// since the last one, so a picture added pays a small share of one rather
// than a walk each (tens of microseconds in the frame that shows it). An
// entry whose texture is gone answers no lookup meanwhile.
void DropExpired() {
    auto& cache = Cache();
    static size_t sweptAt = 0;
    constexpr size_t kFewest = 64;
    if (cache.size() < std::max(kFewest, sweptAt + sweptAt / 2)) return;
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.expired())
            it = cache.erase(it);
        else
            ++it;
    }
    sweptAt = cache.size();
}

bool StartsWithUserPrefix(const std::string& name) {
    constexpr std::string_view kUser = "user:";
    if (name.size() < kUser.size()) return false;
    for (size_t i = 0; i < kUser.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kUser[i]) return false;
    return true;
}

// The file a name given to Get stands for; `dynamic` tells a private copy.
std::string ResolvePictureName(const std::string& name, bool& dynamic) {
    std::string file = name;
    dynamic = false;
    const size_t suffixLen = sizeof(kDynamicSuffix) - 1;
    if (file.size() >= suffixLen && file.compare(file.size() - suffixLen, suffixLen, kDynamicSuffix) == 0) {
        dynamic = true;
        file.resize(file.size() - suffixLen);
    }
    return file.empty() ? std::string() : TFile::ResolvePath(WithPictureExtension(file));
}

TVec2 MapPoint(const TMat3& m, float x, float y) {
    const float w = m.m[0][2] * x + m.m[1][2] * y + m.m[2][2];
    const TVec2 p = m.Transform({x, y});
    if (std::fabs(w) < 0.00001f || w == 1.0f) return p;
    return p / w;
}

}  // namespace

void TTexture::KeepRecent(const TTextureRef& texture) {
    auto& kept = Kept();
    TakeKept(texture.get());
    if (!texture->m_written) kept.push_back({texture, g_sceneChanges});
    // The newest idle pictures stay within the budget; the older ones go.
    size_t idle = 0;
    for (auto it = kept.rbegin(); it != kept.rend();) {
        const bool held = it->texture.use_count() > 1;
        if (!held) idle += PixelBytes(*it->texture);
        if (!held && idle > kKeptIdleBytes) {
            it = std::make_reverse_iterator(kept.erase(std::next(it).base()));
        } else {
            ++it;
        }
    }
}

void TTexture::ForgetIdlePictures() {
    Kept().clear();
    detail::DropWarmPictures();
}

void TTexture::NoteSceneChange() {
    ++g_sceneChanges;
    // A picture still held counts as used now; an idle one not asked for
    // during the last kKeptSceneChanges changes is not what the screens near
    // the player need, and its memory is better handed back.
    auto& kept = Kept();
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->texture.use_count() > 1) {
            it->used = g_sceneChanges;
            ++it;
        } else if (g_sceneChanges - it->used > kKeptSceneChanges) {
            it = kept.erase(it);
        } else {
            ++it;
        }
    }
}

uint32_t TTexture::GetSceneChanges() {
    return g_sceneChanges;
}

TTextureRef TTexture::Get(const str& name) {
    bool dynamic = false;
    const std::string path = ResolvePictureName(name, dynamic);
    if (!dynamic && !path.empty()) {
        auto it = Cache().find(path);
        if (it != Cache().end()) {
            if (TTextureRef shared = it->second.lock()) {
                // Held by no one but the kept pictures: shared only while the
                // file is still the one decoded. The file system tells that
                // of a file that had settled; any other is read again.
                const bool idle = shared.use_count() == 2 && IsKept(shared.get());
                if (!idle || detail::UnchangedSince(shared->m_fileIdentity, path) ||
                    detail::FileStamp(path) == shared->m_fileStamp) {
                    KeepRecent(shared);
                    return shared;
                }
                TakeKept(shared.get());
            }
        }
    }

    TTextureRef texture(new TTexture());
    texture->m_name = name;
    bool refused = false;
    uint64_t stamp = 0;
    detail::TFileIdentity identity;
    if (!texture->LoadImageFile(path, refused, dynamic ? nullptr : &stamp, &identity)) {
        if (!refused) pfWriteDbg("TTexture: cannot load \"%s\"", name.c_str());
        texture->SetState(kFailed);
        return texture;
    }
    texture->SetState(kLoaded);
    detail::ReportPictureDecoded(path);
    if (!dynamic) {
        texture->m_fileStamp = stamp;
        texture->m_fileIdentity = identity;
        DropExpired();
        Cache()[path] = texture;
        texture->m_livePath = path;
        LivePaths().Add(path);
        // Pictures in the player's folder may be rewritten while shown (save
        // thumbnails); they keep their pixels rather than come back changed.
        if (!StartsWithUserPrefix(name)) texture->m_reloadPath = path;
        KeepRecent(texture);
    }
    return texture;
}

bool TTexture::LoadImageFile(const std::string& path, bool& refused, uint64_t* stamp,
                             detail::TFileIdentity* identity) {
    if (path.empty()) return false;
    detail::TDecodedPicture picture;
    if (!detail::TakeQueuedPicture(path, picture)) picture = detail::DecodePicture(path, kMaxSize, stamp != nullptr);
    if (picture.refused) {
        if (picture.claimedWidth == 0 && picture.claimedHeight == 0)
            pfWriteDbg("TTexture: \"%s\" has no PNG, JPEG or BMP header giving its size; not loaded", path.c_str());
        else
            pfWriteDbg("TTexture: \"%s\" claims %u x %u pixels, more than %u a side; not loaded", path.c_str(),
                       picture.claimedWidth, picture.claimedHeight, kMaxSize);
        refused = true;
        return false;
    }
    if (picture.outOfMemory) {
        pfWriteDbg("TTexture: \"%s\" (%u x %u pixels) does not fit in the memory left; not loaded", path.c_str(),
                   picture.claimedWidth, picture.claimedHeight);
        return false;
    }
    if (!picture.ok) return false;
    m_width = picture.width;
    m_height = picture.height;
    m_pixels = std::move(picture.pixels);
    m_blank = false;
    if (stamp) *stamp = picture.stamp;
    if (identity) *identity = picture.identity;
    return true;
}

std::vector<std::string> TTexture::PicturesToDecode(const std::vector<std::string>& names, bool withDynamic) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        // Pictures in the player's folder may be rewritten before they are
        // asked for (save thumbnails); they are read when asked for.
        if (StartsWithUserPrefix(name)) continue;
        bool dynamic = false;
        std::string path = ResolvePictureName(name, dynamic);
        if (path.empty()) continue;
        if (dynamic && !withDynamic) continue;
        // A shared picture still loaded (held or kept) needs no decode.
        if (!dynamic) {
            const auto it = Cache().find(path);
            if (it != Cache().end() && !it->second.expired()) continue;
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

void TTexture::Prefetch(std::vector<std::string> names) {
    // A lookup costs several file-system calls, and a move asks for tens of
    // pictures in the frame of the click: the worker looks up the names of
    // the game's data. Absolute names and names that climb are looked up
    // here, as their lookup may read the settings or write a debug line.
    std::vector<std::string> here, onWorker;
    for (std::string& name : names) {
        const bool plain = !name.empty() && name[0] != '/' && name[0] != '\\' && name.find("..") == std::string::npos;
        (plain && !StartsWithUserPrefix(name) ? onWorker : here).push_back(std::move(name));
    }
    if (!here.empty()) detail::QueuePictures(PicturesToDecode(here, true), kMaxSize);
    if (onWorker.empty()) return;
    // A shared picture loaded when the worker looks its name up needs no
    // decode (one loaded after that is decoded for nothing, and dropped with
    // the pictures not asked for).
    detail::QueuePictureNames(std::move(onWorker), kMaxSize, [](const std::string& name) {
        bool dynamic = false;
        std::string path = ResolvePictureName(name, dynamic);
        if (!dynamic && LivePaths().Contains(path)) path.clear();
        return path;
    });
}

void TTexture::Warm(const std::vector<std::string>& names) {
    detail::WarmPictures(PicturesToDecode(names, false), kMaxSize, kWarmBytes);
}

void TTexture::DropPrefetched() {
    detail::DropQueuedPictures();
}

size_t TTexture::GetWarmedCount() {
    return detail::WarmPictureCount();
}

size_t TTexture::GetPrefetchedCount() {
    return detail::QueuedPictureCount();
}

TTextureRef TTexture::Create(uint32_t width, uint32_t height, bool alpha, int type) {
    if (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize) {
        pfWriteDbg("TTexture::Create: no texture of %ux%u", width, height);
        return TTextureRef();
    }
    TTextureRef texture(new TTexture());
    texture->m_width = width;
    texture->m_height = height;
    texture->m_alpha = alpha;
    texture->m_type = type;
    texture->m_blank = true;
    texture->SetState(kLoaded);
    return texture;
}

TTexture::~TTexture() {
    if (!m_livePath.empty()) LivePaths().Remove(m_livePath);
    g_releasedBytes += m_pixels.size() * sizeof(uint32_t);
    if (m_deviceHandle) g_releasedBytes += size_t(m_width) * m_height * sizeof(uint32_t);
    if (TRenderer* renderer = TRenderer::GetInstance()) renderer->ForgetTexture(*this);
}

size_t TTexture::TakeReleasedBytes() {
    return std::exchange(g_releasedBytes, 0);
}

bool TTexture::RestorePixels(bool keep) {
    if (keep) m_keepPixels = true;
    if (!m_pixels.empty()) return true;
    if (!IsLoaded() || m_width == 0 || m_height == 0) return false;
    if (m_blank) {
        m_blank = false;
        m_pixels.assign(size_t(m_width) * m_height, m_alpha ? 0u : 0xFF000000u);
        return true;
    }
    TRenderer* renderer = TRenderer::GetInstance();
    if (renderer && renderer->ReadBackPixels(*this)) return true;
    if (m_reloadPath.empty()) {
        // Drawn on a device that is gone: what was drawn went with it.
        pfWriteDbg("TTexture: what was drawn into \"%s\" went with its device", m_name.c_str());
        m_pixels.assign(size_t(m_width) * m_height, m_alpha ? 0u : 0xFF000000u);
        m_deviceNewer = false;
        return true;
    }
    const uint32_t width = m_width;
    const uint32_t height = m_height;
    bool refused = false;
    if (LoadImageFile(m_reloadPath, refused) && m_width == width && m_height == height) return true;
    pfWriteDbg("TTexture: cannot read the pixels of \"%s\" again", m_name.c_str());
    TPixels().swap(m_pixels);
    m_width = width;
    m_height = height;
    m_keepPixels = false;
    return false;
}

void TTexture::ReleaseUploadedPixels() {
    TPixels released;
    TakeUploadedPixels(released);
}

bool TTexture::TakeUploadedPixels(TPixels& out) {
    if (m_keepPixels || m_locked || m_reloadPath.empty() || m_cpuNewer || m_deviceNewer) return false;
    g_releasedBytes += m_pixels.size() * sizeof(uint32_t);
    out.swap(m_pixels);
    TPixels().swap(m_pixels);
    return true;
}

void TTexture::DropStalePixels() {
    if (m_locked || !m_deviceNewer || m_pixels.empty()) return;
    if (m_readBack) {
        m_readBack = false;
        return;
    }
    g_releasedBytes += m_pixels.size() * sizeof(uint32_t);
    TPixels().swap(m_pixels);
}

uint32_t* TTexture::Lock(uint32_t* pitch, int mode) {
    if (!IsLoaded() || m_width == 0) return nullptr;
    if (m_locked) {
        pfWriteDbg("TTexture::Lock: \"%s\" is locked already", m_name.c_str());
        return nullptr;
    }
    if (!RestorePixels(true)) return nullptr;
    if (m_deviceNewer) {
        TRenderer* renderer = TRenderer::GetInstance();
        if (!renderer) {
            m_deviceNewer = false;  // its device is gone with the renderer
        } else if (!renderer->DownloadTexture(*this)) {
            pfWriteDbg("TTexture::Lock: cannot read \"%s\" back", m_name.c_str());
            return nullptr;
        }
    }
    m_locked = true;
    m_lockMode = mode;
    if (pitch) *pitch = m_width;
    return m_pixels.data();
}

void TTexture::Unlock() {
    if (!m_locked) return;
    m_locked = false;
    if (m_lockMode == kLockRead) return;
    // Written, it is no longer the file's picture and must not outlive its
    // users; a kept reference lets go only after the upload below.
    TTextureRef kept;
    if (!m_written) {
        m_written = true;
        kept = TakeKept(this);
    }
    m_cpuNewer = true;
    if (TRenderer* renderer = TRenderer::GetInstance()) renderer->UploadTexture(*this);
}

bool TTexture::GetQuad(const TDrawParams& params, TVec2 corners[4], TVec2& uvTopLeft, TVec2& uvBottomRight) const {
    if (!IsLoaded() || m_width == 0 || m_height == 0) return false;
    const TRect src = (params.flags & TDrawParams::kFlagSourceRect)
                          ? params.sourceRect
                          : TRect(0, 0, int32_t(m_width), int32_t(m_height));
    const float x0 = params.point.x;
    const float y0 = params.point.y;
    const float x1 = x0 + float(src.right - src.left);
    const float y1 = y0 + float(src.bottom - src.top);
    corners[0] = MapPoint(params.matrix, x0, y0);
    corners[1] = MapPoint(params.matrix, x1, y0);
    corners[2] = MapPoint(params.matrix, x1, y1);
    corners[3] = MapPoint(params.matrix, x0, y1);
    const float w = float(m_width);
    const float h = float(m_height);
    uvTopLeft = TVec2(float(src.left) / w, float(src.top) / h);
    uvBottomRight = TVec2(float(src.right) / w, float(src.bottom) / h);
    return true;
}

void TTexture::Draw(const TDrawParams& params) {
    if (TRenderer* renderer = TRenderer::GetInstance()) renderer->DrawTexture(*this, params);
}

}  // namespace PG50

namespace PG50 {

bool TTexture::Save(const std::string& name) {
    uint32_t pitch = 0;
    const uint32_t* pixels = Lock(&pitch, kLockRead);
    if (!pixels) return false;
    const std::string path = TFile::ResolvePath(name);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), int(m_width), int(m_height), 32,
                                           int(pitch * 4), SDL_PIXELFORMAT_ARGB8888);
    bool saved = false;
    if (surface) {
        std::string lower = path;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const auto endsWith = [&lower](const char* suffix) {
            const size_t n = std::strlen(suffix);
            return lower.size() >= n && lower.compare(lower.size() - n, n, suffix) == 0;
        };
        saved = (endsWith(".jpg") || endsWith(".jpeg")) ? IMG_SaveJPG(surface, path.c_str(), 90) == 0
                                                        : IMG_SavePNG(surface, path.c_str()) == 0;
        if (!saved) pfWriteDbg("TTexture::Save: %s: %s", path.c_str(), IMG_GetError());
        SDL_FreeSurface(surface);
    }
    Unlock();
    return saved;
}

}  // namespace PG50
