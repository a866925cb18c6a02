#pragma once

#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

// Sends requests one after another on a worker thread of its own (started on
// first use); answers come back through the main-thread queue in order.
class HttpClient {
public:
    static HttpClient* getInstance();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Never blocks on the network.
    void send(HttpRequest request);
    // Drops queued requests, aborts the running one and joins the worker; their
    // callbacks never run. A later send starts a new worker.
    void shutdown();

private:
    void run();
    HttpResponse perform(const HttpRequest& request) const;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<HttpRequest> queue_;
    std::thread worker_;
    std::atomic<bool> stopping_{false};
};

} // namespace engine
