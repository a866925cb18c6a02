#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct LoopbackRequest {
    std::string method;
    std::string target;
    // Raw header block as received, CRLF lines.
    std::string headers;
};

struct LoopbackReply {
    int status = 200;
    std::string reason = "OK";
    // Written verbatim after the status line; each line must end in "\r\n".
    std::string headerLines;
    std::string body;
    // Without a length the body ends when the connection closes.
    bool sendContentLength = true;
    // Waits this long before answering (stops early when the server stops).
    int delayMs = 0;
};

// A tiny HTTP/1.1 server on 127.0.0.1 (an ephemeral port) answering one
// connection at a time on its own thread; every connection is closed after its answer.
class LoopbackHttpServer {
public:
    using Handler = std::function<LoopbackReply(const LoopbackRequest&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool ok() const { return listenFd_ >= 0; }
    int port() const { return port_; }
    std::string url(const std::string& path) const;
    std::vector<LoopbackRequest> requests() const;

    // A port with a bound socket that never listens: connecting to it is refused.
    class ClosedPort {
    public:
        ClosedPort();
        ~ClosedPort();
        ClosedPort(const ClosedPort&) = delete;
        ClosedPort& operator=(const ClosedPort&) = delete;
        int port() const { return port_; }

    private:
        int fd_ = -1;
        int port_ = 0;
    };

private:
    void serve();
    void answer(int fd);
    // False when the client hung up meanwhile.
    bool pause(int fd, int milliseconds) const;

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<LoopbackRequest> requests_;
    std::thread thread_;
};

} // namespace testsupport
