#include "pg50/texture_decode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/mman.h>

#include "pg50/image_size.h"

namespace PG50::detail {

uint64_t FileStamp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    return uint64_t(bytes.size()) << 32 ^ uint64_t(crc);
}

namespace {

// Decodes into the memory `allocate(texels)` gives; the picture's fields but
// its pixels are filled in.
template <typename Allocate>
void DecodeInto(const std::string& path, uint32_t maxSide, TDecodedPicture& picture, Allocate allocate) {
    if (path.empty()) return;
    // The decoder allocates what the header claims before it reads a pixel:
    // a picture that can never be a texture is refused by its header alone.
    if (ReadImageSize(path, picture.claimedWidth, picture.claimedHeight) &&
        (picture.claimedWidth > maxSide || picture.claimedHeight > maxSide)) {
        picture.refused = true;
        return;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return;
    if (loaded->w <= 0 || loaded->h <= 0 || uint32_t(loaded->w) > maxSide || uint32_t(loaded->h) > maxSide) {
        SDL_FreeSurface(loaded);
        return;
    }
    const uint32_t width = uint32_t(loaded->w);
    const uint32_t height = uint32_t(loaded->h);
    // Straight into place when no colour key or palette asks for a whole
    // surface conversion: the same blit, without a second copy.
    if (!SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) && SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) &&
        !SDL_HasColorKey(loaded) && SDL_LockSurface(loaded) == 0) {
        uint32_t* out = allocate(size_t(width) * height);
        picture.ok = out && SDL_ConvertPixels(int(width), int(height), loaded->format->format, loaded->pixels,
                                              loaded->pitch, SDL_PIXELFORMAT_ARGB8888, out, int(width * 4)) == 0;
        SDL_UnlockSurface(loaded);
        SDL_FreeSurface(loaded);
    } else {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!argb) return;
        if (SDL_LockSurface(argb) == 0) {
            if (uint32_t* out = allocate(size_t(width) * height)) {
                const auto* src = static_cast<const uint8_t*>(argb->pixels);
                for (uint32_t y = 0; y < height; ++y)
                    std::memcpy(out + size_t(y) * width, src + size_t(y) * size_t(argb->pitch), width * 4u);
                picture.ok = true;
            }
            SDL_UnlockSurface(argb);
        }
        SDL_FreeSurface(argb);
    }
    if (!picture.ok) return;
    picture.width = width;
    picture.height = height;
}

}  // namespace

TDecodedPicture DecodePicture(const std::string& path, uint32_t maxSide, bool withStamp) {
    TDecodedPicture picture;
    DecodeInto(path, maxSide, picture, [&](size_t texels) {
        picture.pixels.resize(texels);
        return picture.pixels.data();
    });
    if (!picture.ok) picture.pixels.clear();
    if (picture.ok && withStamp) picture.stamp = FileStamp(path);
    return picture;
}

namespace {

// Enough threads to matter, few enough to leave the main thread its core;
// one even on a single or unknown core count, since the main thread mostly
// waits for the device meanwhile.
unsigned WorkerCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
}

// Pixels a worker decoded, in pages of their own: the picture's texture
// copies them into its own memory when it takes them, and dropped or taken
// they go straight back to the system. Left in the worker's own heap, the
// largest set of pictures it ever held would stay resident for good.
class TPixelBlock {
public:
    TPixelBlock() = default;
    TPixelBlock(const TPixelBlock&) = delete;
    TPixelBlock& operator=(const TPixelBlock&) = delete;
    ~TPixelBlock() { Release(); }
    uint32_t* Allocate(size_t texels) {
        Release();
        void* pages = mmap(nullptr, texels * sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) return nullptr;
        m_texels = static_cast<uint32_t*>(pages);
        m_count = texels;
        return m_texels;
    }
    void Release() {
        if (m_texels) munmap(m_texels, m_count * sizeof(uint32_t));
        m_texels = nullptr;
        m_count = 0;
    }
    const uint32_t* Texels() const { return m_texels; }
    size_t Count() const { return m_count; }

private:
    uint32_t* m_texels = nullptr;
    size_t m_count = 0;
};

struct TJob {
    std::string path;
    uint32_t maxSide = 0;
    bool started = false;
    bool done = false;
    TDecodedPicture picture;  // all but the pixels, which are in `block`
    TPixelBlock block;
};

void DecodeJob(TJob& job) {
    DecodeInto(job.path, job.maxSide, job.picture, [&](size_t texels) { return job.block.Allocate(texels); });
    if (!job.picture.ok) {
        job.block.Release();
        return;
    }
    job.picture.stamp = FileStamp(job.path);
}

// Workers start on the first queue and wait for more until the program ends.
class TDecodeQueue {
public:
    ~TDecodeQueue() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            m_waiting.clear();
        }
        m_workAvailable.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }

    void Queue(const std::vector<std::string>& paths, uint32_t maxSide) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const std::string& path : paths) {
                if (path.empty() || m_jobs.count(path)) continue;
                auto job = std::make_shared<TJob>();
                job->path = path;
                job->maxSide = maxSide;
                m_jobs.emplace(path, job);
                m_waiting.push_back(job);
            }
            if (m_waiting.empty()) return;
            // The loaders set themselves up at their first use; do that here,
            // on one thread, before workers race to it.
            static const bool loadersReady = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG), true);
            (void)loadersReady;
            const size_t wanted = std::min<size_t>(WorkerCount(), m_threads.size() + m_waiting.size());
            while (m_threads.size() < wanted) m_threads.emplace_back([this] { Work(); });
        }
        m_workAvailable.notify_all();
    }

    bool Take(const std::string& path, TDecodedPicture& picture) {
        std::unique_lock<std::mutex> lock(m_mutex);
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
        lock.unlock();
        picture = std::move(job->picture);
        picture.pixels.assign(job->block.Texels(), job->block.Texels() + job->block.Count());
        job->block.Release();
        return true;
    }

    void Drop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.clear();
        m_jobs.clear();
    }

    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_jobs.size();
    }

private:
    void Work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_workAvailable.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_stopping) return;
            std::shared_ptr<TJob> job = m_waiting.front();
            m_waiting.pop_front();
            job->started = true;
            lock.unlock();
            DecodeJob(*job);
            lock.lock();
            job->done = true;
            m_jobDone.notify_all();
            // A job dropped meanwhile is held by nothing else: its pixels go
            // here, outside the lock.
            lock.unlock();
            job.reset();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_jobDone;
    // Every job not yet taken or dropped, by resolved path; the waiting ones
    // also in the order they were queued.
    std::map<std::string, std::shared_ptr<TJob>> m_jobs;
    std::deque<std::shared_ptr<TJob>> m_waiting;
    std::vector<std::thread> m_threads;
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

bool TakeQueuedPicture(const std::string& path, TDecodedPicture& picture) {
    return DecodeQueue().Take(path, picture);
}

void DropQueuedPictures() {
    DecodeQueue().Drop();
}

size_t QueuedPictureCount() {
    return DecodeQueue().Count();
}

}  // namespace PG50::detail
