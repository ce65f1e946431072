// Decodes sounds held in memory on a thread of its own, ahead of their first
// play, one after another in the order asked.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "fmod/sound_data.h"

namespace FMOD::detail {

// One decode handed to the worker. The main thread waits for it at the
// sound's first play; one whose sound was released is skipped if it has not
// started, else finishes alone.
class PendingDecode {
public:
    // Blocks until the decode is over; its result, and the data on success.
    FMOD_RESULT Wait(std::shared_ptr<const SoundData>& out);

private:
    friend class DecodeWorker;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_over = false;
    FMOD_RESULT m_result = FMOD_OK;
    std::shared_ptr<const SoundData> m_data;
};

class DecodeWorker {
public:
    DecodeWorker() = default;
    // Finishes the decode under way; the ones not started are dropped (their
    // sounds went before the worker).
    ~DecodeWorker();
    DecodeWorker(const DecodeWorker&) = delete;
    DecodeWorker& operator=(const DecodeWorker&) = delete;

    // Queues the decode of a deferred sound; the thread starts with the first.
    // A decode whose every holder let go before it started is skipped.
    std::shared_ptr<PendingDecode> Queue(std::shared_ptr<const SoundData> deferred);
    // Takes a decode the thread has not started out of the queue, so that its
    // caller decodes it at once instead of waiting behind the others; false
    // when it is under way or over.
    bool Withdraw(const std::shared_ptr<PendingDecode>& pending);
    // Blocks until nothing is queued or under way (test hook).
    void WaitIdle();

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::pair<std::shared_ptr<const SoundData>, std::weak_ptr<PendingDecode>>> m_queue;
    bool m_stopping = false;
    bool m_busy = false;  // a decode under way
    std::condition_variable m_idle;
    std::thread m_thread;
};

}  // namespace FMOD::detail
