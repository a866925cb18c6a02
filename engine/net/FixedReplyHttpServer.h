#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace engine {

// A tiny HTTP server on 127.0.0.1 (an ephemeral port) that answers every
// request with one fixed reply and closes the connection. Headless scripts
// use it to stand in for a web server; it never listens beyond the loopback.
class FixedReplyHttpServer {
public:
    // headerLines: extra header lines, each ending in "\r\n".
    FixedReplyHttpServer(int status, std::string headerLines, std::string body);
    ~FixedReplyHttpServer();
    FixedReplyHttpServer(const FixedReplyHttpServer&) = delete;
    FixedReplyHttpServer& operator=(const FixedReplyHttpServer&) = delete;

    bool ok() const { return listenFd_ >= 0; }
    // "http://127.0.0.1:PORT/".
    std::string url() const;
    int requestCount() const { return requests_.load(); }

private:
    void serve();
    void answer(int fd);

    std::string reply_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

} // namespace engine
