/*
 * Posting threads append to one mutex-guarded list, which drain swaps out whole and runs as a
 * batch.
 */
#include "engine/base/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::instance()
{
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
}

size_t MainThreadQueue::drain()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
    }
    // The lock is already released here, so work that itself calls post() or pending() cannot
    // deadlock on the non-recursive mutex.
    for (auto& work : batch) {
        work();
    }
    return batch.size();
}

size_t MainThreadQueue::pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

} // namespace engine
