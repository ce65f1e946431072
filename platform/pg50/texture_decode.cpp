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

#include "pg50/image_size.h"

namespace PG50::detail {

uint64_t FileStamp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    return uint64_t(bytes.size()) << 32 ^ uint64_t(crc);
}

TDecodedPicture DecodePicture(const std::string& path, uint32_t maxSide, bool withStamp) {
    TDecodedPicture picture;
    if (path.empty()) return picture;
    // The decoder allocates what the header claims before it reads a pixel:
    // a picture that can never be a texture is refused by its header alone.
    if (ReadImageSize(path, picture.claimedWidth, picture.claimedHeight) &&
        (picture.claimedWidth > maxSide || picture.claimedHeight > maxSide)) {
        picture.refused = true;
        return picture;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return picture;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return picture;
    if (argb->w > 0 && argb->h > 0 && uint32_t(argb->w) <= maxSide && uint32_t(argb->h) <= maxSide &&
        SDL_LockSurface(argb) == 0) {
        picture.width = uint32_t(argb->w);
        picture.height = uint32_t(argb->h);
        picture.pixels.resize(size_t(picture.width) * picture.height);
        const auto* src = static_cast<const uint8_t*>(argb->pixels);
        for (uint32_t y = 0; y < picture.height; ++y)
            std::memcpy(&picture.pixels[size_t(y) * picture.width], src + size_t(y) * size_t(argb->pitch),
                        picture.width * 4u);
        SDL_UnlockSurface(argb);
        picture.ok = true;
    }
    SDL_FreeSurface(argb);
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

struct TJob {
    std::string path;
    uint32_t maxSide = 0;
    bool started = false;
    bool done = false;
    TDecodedPicture picture;
};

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
        picture = std::move(job->picture);
        return true;
    }

    size_t Drop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t bytes = 0;
        for (const auto& [path, job] : m_jobs)
            if (job->done) bytes += job->picture.pixels.size() * sizeof(uint32_t);
        m_waiting.clear();
        m_jobs.clear();
        return bytes;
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
            TDecodedPicture picture = DecodePicture(job->path, job->maxSide, true);
            lock.lock();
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

size_t DropQueuedPictures() {
    return DecodeQueue().Drop();
}

size_t QueuedPictureCount() {
    return DecodeQueue().Count();
}

}  // namespace PG50::detail
