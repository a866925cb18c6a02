#pragma once

#include <functional>
#include <mutex>
#include <cstddef>
#include <vector>

namespace engine {

// Work handed to the main thread from any thread; the director drains it
// once per frame, in arrival order.
class MainThreadQueue {
public:
    static MainThreadQueue& instance();

    void post(std::function<void()> work);
    // Runs what was queued before the call; work posted while draining waits for the next drain.
    size_t drain();
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

// Shorthand used by HTTP answers and host callbacks.
inline void runOnMainThread(std::function<void()> work) { MainThreadQueue::instance().post(std::move(work)); }

} // namespace engine
