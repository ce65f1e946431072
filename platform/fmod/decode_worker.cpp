/*
 * Runs queued decodes one at a time on a lazily started thread and passes each result back through
 * a PendingDecode. The worker's lock guards the queue and its flags, while each PendingDecode has
 * its own lock for the result. The queue holds requests weakly, so dropping the last holder
 * cancels one that hasn't started.
 */
#include "fmod/decode_worker.h"

namespace FMOD::detail {

FMOD_RESULT PendingDecode::Wait(std::shared_ptr<const SoundData>& out) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_done.wait(lock, [this] { return m_over; });
    out = m_data;
    return m_result;
}

DecodeWorker::~DecodeWorker() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    // Joined with the lock released, since Run must take it to see m_stopping.
    if (m_thread.joinable()) m_thread.join();
}

std::shared_ptr<PendingDecode> DecodeWorker::Queue(std::shared_ptr<const SoundData> deferred) {
    auto pending = std::make_shared<PendingDecode>();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.emplace_back(std::move(deferred), pending);
        // Started under the lock, so Run can't look at the queue before this entry is in it.
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
    return pending;
}

bool DecodeWorker::Withdraw(const std::shared_ptr<PendingDecode>& pending) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->second.lock() != pending) continue;
        m_queue.erase(it);
        return true;
    }
    return false;
}

void DecodeWorker::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_idle.wait(lock, [this] { return m_stopping || (m_queue.empty() && !m_busy); });
}

void DecodeWorker::Run() {
    for (;;) {
        std::shared_ptr<const SoundData> deferred;
        std::shared_ptr<PendingDecode> pending;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_busy = false;
            m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) return;
            deferred = std::move(m_queue.front().first);
            // From here the strong reference keeps the request alive until its result is stored.
            pending = m_queue.front().second.lock();
            m_queue.pop_front();
            // Set under the same lock as the pop, so WaitIdle can't see an empty queue while a
            // decode is about to start.
            m_busy = pending != nullptr;
        }
        if (!pending) continue;  // its sound went
        std::shared_ptr<const SoundData> decoded;
        // Decoded with no lock held, so Queue and Withdraw don't wait for it.
        const FMOD_RESULT result = DecodeDeferredQuietly(*deferred, decoded);
        {
            std::lock_guard<std::mutex> lock(pending->m_lock);
            pending->m_result = result;
            pending->m_data = std::move(decoded);
            pending->m_over = true;
        }
        pending->m_done.notify_all();
    }
}

}  // namespace FMOD::detail
