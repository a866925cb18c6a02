/*
 * Answers connections on a loopback port with one reply built in the constructor, whatever was
 * requested. A single background thread serves them one after another; the destructor sets stop_,
 * joins that thread and only then closes the listening socket. If socket setup fails, no thread is
 * started.
 */
#include "engine/net/FixedReplyHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr size_t kMaxRequestBytes = 64 * 1024;

bool readable(int fd, int milliseconds)
{
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, milliseconds) > 0;
}

} // namespace

FixedReplyHttpServer::FixedReplyHttpServer(int status, std::string headerLines, std::string body)
{
    // headerLines sits right before the blank line that ends the head, so each header in it must
    // bring its own CRLF.
    reply_ = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") + "\r\n" +
             "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + headerLines +
             "\r\n" + body;

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, so the system picks a free one and getsockname writes it back into
    // address.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    port_ = ntohs(address.sin_port);
    listenFd_ = fd;
    thread_ = std::thread([this] { serve(); });
}

FixedReplyHttpServer::~FixedReplyHttpServer()
{
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    if (listenFd_ >= 0) {
        close(listenFd_);
    }
}

std::string FixedReplyHttpServer::url() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void FixedReplyHttpServer::serve()
{
    while (!stop_) {
        // The short wait lets an idle loop notice stop_ within about 20 ms.
        if (!readable(listenFd_, 20)) {
            continue;
        }
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            answer(fd);
            close(fd);
        }
    }
}

void FixedReplyHttpServer::answer(int fd)
{
    // Read up to the end of the request head; the request itself does not matter.
    std::string received;
    char buffer[4096];
    while (received.find("\r\n\r\n") == std::string::npos && received.size() < kMaxRequestBytes) {
        if (stop_ || !readable(fd, 2000)) {
            return;
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        received.append(buffer, static_cast<size_t>(n));
    }
    // Reached with a complete head or once 64 KiB has arrived; a client that closes or stalls for
    // 2 seconds before that is not counted.
    ++requests_;
    size_t sent = 0;
    while (sent < reply_.size()) {
        const ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
    // Ends the reply, then drains what the client still sends, since closing with unread data can
    // reset the connection and lose the reply.
    shutdown(fd, SHUT_WR);
    while (!stop_ && readable(fd, 200) && recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}

} // namespace engine
