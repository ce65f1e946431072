#include "pg50/texture_decode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "pg50/file.h"
#include "pg50/image_size.h"

namespace PG50::detail {

namespace {

// Files up to this size are read whole before they are decoded.
constexpr size_t kMaxBytesInMemory = 256u * 1024 * 1024;

uint64_t StampOf(const std::string& bytes) {
    const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    return uint64_t(bytes.size()) << 32 ^ uint64_t(crc);
}

struct TPngSource {
    const std::string* bytes = nullptr;
    size_t at = 0;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
    if (length > source->bytes->size() - source->at) png_error(png, "truncated");
    std::memcpy(out, source->bytes->data() + source->at, length);
    source->at += length;
}

void StopPng(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

// The decoder reports errors by jumping back to the setjmp of the call that
// started it; these two calls hold no C++ objects that such a jump would skip.
// The first reads the header and sets the transforms: true when the picture
// is 8-bit RGB or RGBA without a transparent colour (rows of BGRA pixels from
// here on), its size in *width and *height.
bool ReadPngHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA) ||
        png_get_valid(png, info, PNG_INFO_tRNS))
        return false;
    png_set_bgr(png);
    if (type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return png_get_rowbytes(png, info) == size_t(*width) * 4;
}

// Sizes the picture's pixels for width x height; false (and outOfMemory set)
// when the memory cannot be had, which a picture at the size limit (256 MB)
// may meet on a machine short of memory.
bool AllocatePixels(TDecodedPicture& picture, uint32_t width, uint32_t height) {
    try {
        picture.pixels.resize(size_t(width) * height);
        return true;
    } catch (const std::bad_alloc&) {
        TPixels().swap(picture.pixels);
        picture.outOfMemory = true;
        return false;
    }
}

bool ReadPngRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows);
    return true;
}

// An 8-bit RGB or RGBA PNG, the kind nearly every picture is, decoded straight
// into the picture's pixels: no intermediate surface of the image library to
// allocate, clear and convert. The same library decodes and the channels are
// only reordered, so the pixels are those of the general path. False (the
// general path then decides) for any other kind of file, and for a file the
// decoder stops on.
bool DecodePngInPlace(const std::string& bytes, uint32_t maxSide, TDecodedPicture& picture) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopPng, IgnorePngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    TPngSource source{&bytes, 0};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool ok = false;
    if (info) {
        png_set_read_fn(png, &source, ReadPngBytes);
        if (ReadPngHeader(png, info, &width, &height) && width > 0 && height > 0 && width <= maxSide &&
            height <= maxSide) {
            if (AllocatePixels(picture, width, height)) {
                std::vector<png_bytep> rows(height);
                for (png_uint_32 y = 0; y < height; ++y)
                    rows[y] = reinterpret_cast<png_bytep>(&picture.pixels[size_t(y) * width]);
                ok = ReadPngRows(png, rows.data());
            }
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        TPixels().swap(picture.pixels);
        return false;
    }
    picture.width = width;
    picture.height = height;
    return true;
}

// The decoder of the format the header was read as. The image library left
// to choose would choose by the content, and the decoder of another format
// allocates whatever its own header claims.
SDL_Surface* DecodeAs(TImageFormat format, SDL_RWops* source) {
    if (!source) return nullptr;
    SDL_Surface* loaded = nullptr;
    switch (format) {
        case TImageFormat::kPng:
            loaded = IMG_LoadPNG_RW(source);
            break;
        case TImageFormat::kJpeg:
            loaded = IMG_LoadJPG_RW(source);
            break;
        case TImageFormat::kBmp:
            loaded = IMG_LoadBMP_RW(source);
            break;
        case TImageFormat::kNone:
            break;
    }
    SDL_RWclose(source);
    return loaded;
}

}  // namespace

uint64_t FileStamp(const std::string& path) {
    std::string bytes;
    return TFile::ReadPath(path, bytes) ? StampOf(bytes) : 0;
}

namespace {

TFileIdentity IdentityOf(const struct stat& info) {
    TFileIdentity identity;
    identity.device = uint64_t(info.st_dev);
    identity.inode = uint64_t(info.st_ino);
    identity.size = int64_t(info.st_size);
    identity.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.changedNs = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    // The change time cannot be set back: any write after now moves it on.
    identity.settled = info.st_ctim.tv_sec < std::time(nullptr) - TFile::kSettledSeconds;
    return identity;
}

}  // namespace

TFileIdentity FileIdentity(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return TFileIdentity();
    return IdentityOf(info);
}

bool UnchangedSince(const TFileIdentity& before, const std::string& path) {
    if (!before.settled || before.size < 0) return false;
    const TFileIdentity now = FileIdentity(path);
    return now.device == before.device && now.inode == before.inode && now.size == before.size &&
           now.modifiedNs == before.modifiedNs && now.changedNs == before.changedNs;
}

TDecodedPicture DecodePicture(const std::string& path, uint32_t maxSide, bool withStamp) {
    TDecodedPicture picture;
    if (path.empty()) return picture;
    // Before the bytes are read: a write in between makes the identity older
    // than the bytes, which only costs a reading of the file later.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return picture;
    const uintmax_t size = uintmax_t(info.st_size);
    if (withStamp) picture.identity = IdentityOf(info);
    // The decoder allocates what the header claims before it reads a pixel:
    // a picture that can never be a texture is refused by its header alone,
    // and so is a file whose header gives no size (no PNG, JPEG or BMP).
    TImageFormat fileFormat = TImageFormat::kNone;
    if (!ReadImageSize(path, picture.claimedWidth, picture.claimedHeight, &fileFormat) ||
        picture.claimedWidth > maxSide || picture.claimedHeight > maxSide) {
        picture.refused = true;
        return picture;
    }
    // A picture file is read once: the stamp and the decoder take the same
    // bytes. One too large for that is decoded from the file as it streams.
    std::string bytes;
    const bool inMemory = size <= uintmax_t(kMaxBytesInMemory) && TFile::ReadPath(path, bytes);
    if (inMemory && DecodePngInPlace(bytes, maxSide, picture)) {
        picture.ok = true;
        if (withStamp) picture.stamp = StampOf(bytes);
        return picture;
    }
    // The general decoder would allocate as much again.
    if (picture.outOfMemory) return picture;
    SDL_Surface* loaded = DecodeAs(fileFormat, inMemory ? SDL_RWFromConstMem(bytes.data(), int(bytes.size()))
                                                        : SDL_RWFromFile(path.c_str(), "rb"));
    if (!loaded) return picture;
    if (loaded->w <= 0 || loaded->h <= 0 || uint32_t(loaded->w) > maxSide || uint32_t(loaded->h) > maxSide) {
        SDL_FreeSurface(loaded);
        return picture;
    }
    const uint32_t width = uint32_t(loaded->w);
    const uint32_t height = uint32_t(loaded->h);
    const uint32_t format = loaded->format->format;
    // Straight into place when no colour key or palette asks for a whole
    // surface conversion: the same blit, without a second copy.
    if (!SDL_ISPIXELFORMAT_INDEXED(format) && SDL_ISPIXELFORMAT_ALPHA(format) && !SDL_HasColorKey(loaded) &&
        SDL_LockSurface(loaded) == 0) {
        picture.ok = AllocatePixels(picture, width, height) &&
                     SDL_ConvertPixels(int(width), int(height), format, loaded->pixels, loaded->pitch,
                                       SDL_PIXELFORMAT_ARGB8888, picture.pixels.data(), int(width * 4)) == 0;
        SDL_UnlockSurface(loaded);
        SDL_FreeSurface(loaded);
    } else {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!argb) return picture;
        if (SDL_LockSurface(argb) == 0) {
            if (AllocatePixels(picture, width, height)) {
                const auto* src = static_cast<const uint8_t*>(argb->pixels);
                for (uint32_t y = 0; y < height; ++y)
                    std::memcpy(&picture.pixels[size_t(y) * width], src + size_t(y) * size_t(argb->pitch),
                                width * 4u);
                picture.ok = true;
            }
            SDL_UnlockSurface(argb);
        }
        SDL_FreeSurface(argb);
    }
    if (!picture.ok) {
        TPixels().swap(picture.pixels);
        return picture;
    }
    picture.width = width;
    picture.height = height;
    if (withStamp) picture.stamp = inMemory ? StampOf(bytes) : FileStamp(path);
    return picture;
}

namespace {

// One worker: a location's pictures are decoded while the one before it
// fades out, which one thread keeps up with, and the main thread decodes any
// picture it asks for before a worker has started on it. Each worker's heap
// keeps its largest decode resident (the decoder's own copy of a full-screen
// picture), so more workers would cost memory for little.
constexpr size_t kWorkers = 1;

struct TJob {
    std::string path;
    uint32_t maxSide = 0;
    // Decoded in case it is asked for (WarmPictures), after every picture
    // a screen is known to load.
    bool warm = false;
    bool started = false;
    bool done = false;
    TDecodedPicture picture;
};

size_t PixelBytes(const TJob& job) {
    return job.done ? size_t(job.picture.width) * job.picture.height * 4 : 0;
}

// Workers start with the first queued picture and wait for more until the
// program ends.
class TDecodeQueue {
public:
    ~TDecodeQueue() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            m_waiting.clear();
        }
        m_workAvailable.notify_all();
        for (SDL_Thread* thread : m_threads) SDL_WaitThread(thread, nullptr);
    }

    void Queue(const std::vector<std::string>& paths, uint32_t maxSide) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            QueueLocked(paths, maxSide);
            StartWorkers();
        }
        m_workAvailable.notify_all();
    }

    void QueueNames(std::vector<std::string> names, uint32_t maxSide, TResolve resolve) {
        if (names.empty()) return;
        bool worker = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_names.push_back({std::move(names), maxSide, std::move(resolve), m_namesDropped});
            StartWorkers();
            worker = !m_threads.empty();
        }
        // Woken once the lock is let go, so the worker does not wake only to
        // wait for it (a move's click makes this call).
        if (worker) {
            m_workAvailable.notify_all();
            return;
        }
        // No worker: looked up here, and decoded when asked for.
        ResolveNames();
    }

    // Called with the lock held.
    void QueueLocked(const std::vector<std::string>& paths, uint32_t maxSide) {
            for (const std::string& path : paths) {
                if (path.empty()) continue;
                const auto found = m_jobs.find(path);
                if (found != m_jobs.end()) {
                    // Warmed already: now a picture the screen loads.
                    const std::shared_ptr<TJob> job = found->second;
                    if (!job->warm) continue;
                    job->warm = false;
                    if (job->started) continue;
                    std::erase(m_waiting, job);
                    m_waiting.insert(FirstWarm(), job);
                    continue;
                }
                auto job = std::make_shared<TJob>();
                job->path = path;
                job->maxSide = maxSide;
                m_jobs.emplace(path, job);
                m_waiting.insert(FirstWarm(), job);
            }
    }

    void Warm(const std::vector<std::string>& paths, uint32_t maxSide, size_t maxBytes) {
        std::vector<std::shared_ptr<TJob>> gone;  // freed outside the lock
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_warmBytes = maxBytes;
            for (auto it = m_jobs.begin(); it != m_jobs.end();) {
                if (it->second->warm && std::find(paths.begin(), paths.end(), it->first) == paths.end()) {
                    gone.push_back(it->second);
                    std::erase(m_waiting, it->second);
                    it = m_jobs.erase(it);
                } else {
                    ++it;
                }
            }
            for (const std::string& path : paths) {
                if (path.empty() || m_jobs.count(path)) continue;
                auto job = std::make_shared<TJob>();
                job->path = path;
                job->maxSide = maxSide;
                job->warm = true;
                m_jobs.emplace(path, job);
                m_waiting.push_back(job);
            }
            StartWorkers();
        }
        m_workAvailable.notify_all();
    }

    bool Take(const std::string& path, TDecodedPicture& picture) {
        std::unique_lock<std::mutex> lock(m_mutex);
        SettleNames(lock);
        const auto found = m_jobs.find(path);
        if (found == m_jobs.end()) return false;
        const std::shared_ptr<TJob> job = found->second;
        m_jobs.erase(found);
        if (!job->started) {
            std::erase(m_waiting, job);
            lock.unlock();
            picture = DecodePicture(job->path, job->maxSide, true);
            return true;
        }
        m_jobDone.wait(lock, [&] { return job->done; });
        picture = std::move(job->picture);
        return true;
    }

    void Drop(bool warm) {
        std::vector<std::shared_ptr<TJob>> gone;  // freed outside the lock
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!warm) {
            // Names being looked up are not queued when they come back.
            m_names.clear();
            ++m_namesDropped;
        }
        std::erase_if(m_waiting, [warm](const std::shared_ptr<TJob>& job) { return job->warm == warm; });
        for (auto it = m_jobs.begin(); it != m_jobs.end();) {
            if (it->second->warm == warm) {
                gone.push_back(it->second);
                it = m_jobs.erase(it);
            } else {
                ++it;
            }
        }
    }

    void WaitIdle() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobDone.wait(lock, [this] {
            return m_threads.empty() || (m_waiting.empty() && m_busy == 0 && m_names.empty() && m_resolving == 0);
        });
    }

    size_t Count(bool warm) {
        std::unique_lock<std::mutex> lock(m_mutex);
        SettleNames(lock);
        return size_t(std::count_if(m_jobs.begin(), m_jobs.end(),
                                    [warm](const auto& entry) { return entry.second->warm == warm; }));
    }

private:
    static int Run(void* queue) {
        static_cast<TDecodeQueue*>(queue)->Work();
        return 0;
    }

    void Work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_workAvailable.wait(lock, [this] { return m_stopping || !m_waiting.empty() || !m_names.empty(); });
            if (m_stopping) return;
            if (!m_names.empty()) {
                // Names first: the pictures they give go before those waiting.
                lock.unlock();
                ResolveNames();
                lock.lock();
                continue;
            }
            std::shared_ptr<TJob> job = m_waiting.front();
            m_waiting.pop_front();
            if (job->warm && WarmBytes() >= m_warmBytes) {
                // Enough pixels kept in case they are asked for; the rest
                // are decoded when asked for.
                m_jobs.erase(job->path);
                lock.unlock();
                job.reset();
                lock.lock();
                m_jobDone.notify_all();
                continue;
            }
            job->started = true;
            ++m_busy;
            lock.unlock();
            TDecodedPicture picture = DecodePicture(job->path, job->maxSide, true);
            lock.lock();
            --m_busy;
            job->picture = std::move(picture);
            job->done = true;
            m_jobDone.notify_all();
            // A job dropped meanwhile is held by nothing else: its pixels go
            // here, outside the lock.
            lock.unlock();
            job.reset();
            lock.lock();
        }
    }

    // The first waiting job that is only warmed; pictures a screen loads
    // go before it.
    std::deque<std::shared_ptr<TJob>>::iterator FirstWarm() {
        return std::find_if(m_waiting.begin(), m_waiting.end(), [](const auto& job) { return job->warm; });
    }

    size_t WarmBytes() const {
        size_t bytes = 0;
        for (const auto& entry : m_jobs)
            if (entry.second->warm) bytes += PixelBytes(*entry.second);
        return bytes;
    }

    // Looks up the names queued, one batch at a time, and queues their
    // pictures; on a worker, or on the caller when there is none.
    void ResolveNames() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_names.empty()) {
            stNames batch = std::move(m_names.front());
            m_names.pop_front();
            ++m_resolving;
            lock.unlock();
            std::vector<std::string> paths;
            paths.reserve(batch.names.size());
            for (const std::string& name : batch.names) {
                std::string path = batch.resolve(name);
                if (!path.empty()) paths.push_back(std::move(path));
            }
            TResolve().swap(batch.resolve);
            lock.lock();
            --m_resolving;
            if (batch.dropped == m_namesDropped) QueueLocked(paths, batch.maxSide);
            m_jobDone.notify_all();
        }
    }

    // Called with the lock held: until no names wait to be looked up. Names
    // no worker has started on are looked up here, rather than waited for
    // behind a picture the worker is decoding.
    void SettleNames(std::unique_lock<std::mutex>& lock) {
        if (!m_names.empty()) {
            lock.unlock();
            ResolveNames();
            lock.lock();
        }
        m_jobDone.wait(lock, [this] { return m_names.empty() && m_resolving == 0; });
    }

    // Called with the lock held.
    void StartWorkers() {
        if (m_waiting.empty() && m_names.empty()) return;
        // The loaders set themselves up at their first use; that happens
        // here, on one thread, before any worker decodes.
        static const bool loadersReady = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG), true);
        (void)loadersReady;
        const size_t wanted = std::min(kWorkers, m_threads.size() + m_waiting.size() + m_names.size());
        while (m_threads.size() < wanted) {
            // An SDL thread, so the library's per-thread state (its error
            // text) goes with it.
            SDL_Thread* thread = SDL_CreateThread(&TDecodeQueue::Run, "picture decode", this);
            if (!thread) break;  // the pictures are decoded when asked for
            m_threads.push_back(thread);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_jobDone;
    // Every job not yet taken or dropped, by resolved path; those no worker
    // has started also in the order they were queued.
    std::map<std::string, std::shared_ptr<TJob>> m_jobs;
    std::deque<std::shared_ptr<TJob>> m_waiting;
    // Names not yet looked up (QueueNames), with what a drop had reached
    // when they came: a batch a drop overtook queues nothing.
    struct stNames {
        std::vector<std::string> names;
        uint32_t maxSide = 0;
        TResolve resolve;
        uint64_t dropped = 0;
    };
    std::deque<stNames> m_names;
    size_t m_resolving = 0;  // batches being looked up
    uint64_t m_namesDropped = 0;
    std::vector<SDL_Thread*> m_threads;
    size_t m_warmBytes = 0;
    size_t m_busy = 0;  // jobs being decoded
    bool m_stopping = false;
};

TDecodeQueue& DecodeQueue() {
    static TDecodeQueue queue;
    return queue;
}

}  // namespace

void QueuePictures(const std::vector<std::string>& paths, uint32_t maxSide) {
    DecodeQueue().Queue(paths, maxSide);
}

void QueuePictureNames(std::vector<std::string> names, uint32_t maxSide, TResolve resolve) {
    DecodeQueue().QueueNames(std::move(names), maxSide, std::move(resolve));
}

bool TakeQueuedPicture(const std::string& path, TDecodedPicture& picture) {
    return DecodeQueue().Take(path, picture);
}

void DropQueuedPictures() {
    DecodeQueue().Drop(false);
}

size_t QueuedPictureCount() {
    return DecodeQueue().Count(false);
}

void WarmPictures(const std::vector<std::string>& paths, uint32_t maxSide, size_t maxBytes) {
    DecodeQueue().Warm(paths, maxSide, maxBytes);
}

void DropWarmPictures() {
    DecodeQueue().Drop(true);
}

size_t WarmPictureCount() {
    return DecodeQueue().Count(true);
}

void WaitForPictureWorker() {
    DecodeQueue().WaitIdle();
}

}  // namespace PG50::detail
