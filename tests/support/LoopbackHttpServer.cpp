#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testsupport {

namespace {

int boundSocket(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one, which getsockname() then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool waitReadable(int fd, int milliseconds)
{
    pollfd entry{fd, POLLIN, 0};
    // Also true on a hangup or error; the recv() that follows then returns zero or less.
    return poll(&entry, 1, milliseconds) > 0;
}

void sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a client that has gone into an error here; SIGPIPE would end the
        // whole test process. A send may take part of the bytes, hence the loop.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler))
{
    listenFd_ = boundSocket(port_);
    if (listenFd_ >= 0 && listen(listenFd_, 16) != 0) {
        close(listenFd_);
        listenFd_ = -1;
    }
    if (listenFd_ >= 0) {
        // Started once the socket listens; if that failed there is no thread, so the destructor
        // asks joinable() first.
        thread_ = std::thread([this] { serve(); });
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop_ = true;
    if (thread_.joinable()) {
        // Joined before the close below, since the thread still uses listenFd_.
        thread_.join();
    }
    if (listenFd_ >= 0) {
        close(listenFd_);
    }
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackRequest> LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::serve()
{
    while (!stop_) {
        if (!waitReadable(listenFd_, 20)) {
            continue;
        }
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        answer(fd);
        close(fd);
    }
}

void LoopbackHttpServer::answer(int fd)
{
    std::string received;
    char buffer[4096];
    size_t end = std::string::npos;
    // Reads up to the blank line that ends the headers; a request body is not waited for.
    while (end == std::string::npos && received.size() < 65536) {
        if (stop_ || !waitReadable(fd, 2000)) {
            return;
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        received.append(buffer, static_cast<size_t>(n));
        end = received.find("\r\n\r\n");
    }
    if (end == std::string::npos) {
        return;
    }

    LoopbackRequest request;
    const size_t lineEnd = received.find("\r\n");
    const std::string requestLine = received.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    // Keeps the last header's line end but not the blank line. For "GET / HTTP/1.1\r\nA:
    // b\r\n\r\n", lineEnd is 14 and end is 20, so 6 characters from 16 on give "A: b\r\n".
    request.headers = received.substr(lineEnd + 2, end + 2 - (lineEnd + 2));
    {
        // Released before the handler runs, so the handler may call requests() without a deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }

    const LoopbackReply reply = handler_(request);
    if (!pause(fd, reply.delayMs) || stop_) {
        return;
    }
    std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    if (reply.sendContentLength) {
        bytes += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    bytes += "Connection: close\r\n";
    bytes += reply.headerLines;
    bytes += "\r\n";
    bytes += reply.body;
    sendAll(fd, bytes);
    // Closes the sending side alone: the client sees the end of the body, which it needs when no
    // Content-Length was sent.
    shutdown(fd, SHUT_WR);
    // Let the client read everything before the close.
    while (!stop_ && waitReadable(fd, 200) && recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}

bool LoopbackHttpServer::pause(int fd, int milliseconds) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!stop_ && std::chrono::steady_clock::now() < until) {
        // A client that gave up closes its end: stop waiting for it.
        char probe;
        // MSG_PEEK leaves the byte in place; 0 means the client closed, below 0 an error.
        if (waitReadable(fd, 5) && recv(fd, &probe, 1, MSG_PEEK) <= 0) {
            return false;
        }
    }
    return true;
}

LoopbackHttpServer::ClosedPort::ClosedPort()
{
    // Bound but not listening: connections are refused, and holding the socket keeps the port from
    // being handed to someone else.
    fd_ = boundSocket(port_);
}

LoopbackHttpServer::ClosedPort::~ClosedPort()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

} // namespace testsupport
