/*
 * Runs a real HttpClient against a loopback server and checks what its callbacks receive. send()
 * hands over a request, the answer is placed on the main-thread queue, and the callback runs when
 * that queue is drained, so the tests have to drain it themselves. The path requested selects the
 * server's reply through route(). Shared state is the process-wide queue, which the fixture
 * empties before and after a test.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "support/LoopbackHttpServer.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using engine::HttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::MainThreadQueue;
using testsupport::LoopbackHttpServer;
using testsupport::LoopbackReply;
using testsupport::LoopbackRequest;

namespace {

// Generous bound so a broken client fails the test instead of hanging it.
constexpr auto kDeliveryDeadline = std::chrono::seconds(30);

// Builds the reply from its argument alone and touches no shared state. A path not listed, such as
// /nowhere, gets status 500.
LoopbackReply route(const LoopbackRequest& request)
{
    LoopbackReply reply;
    if (request.target == "/ok") {
        reply.headerLines = "Date: Sat, 26 Dec 2026 10:00:00 GMT\r\n";
        reply.body = "hello";
    } else if (request.target == "/missing") {
        reply.status = 404;
        reply.reason = "Not Found";
        reply.body = "no such page";
    } else if (request.target == "/slow") {
        // Well past the one-second time-out set in the failure table, yet within the 30-second
        // delivery deadline.
        reply.delayMs = 10000;
        reply.body = "late";
    } else if (request.target == "/big") {
        reply.body = std::string(1000, 'b');
    } else if (request.target == "/big-unsized") {
        reply.body = std::string(1000, 'b');
        // With no announced length the client cannot refuse the body up front and has to count
        // bytes as they arrive.
        reply.sendContentLength = false;
    } else if (request.target == "/moved") {
        reply.status = 302;
        reply.reason = "Found";
        reply.headerLines = "Location: /ok\r\n";
    } else if (request.target == "/headers") {
        // Holds padding, a tab, a repeated name, an empty value and a value folded onto a second
        // line.
        reply.headerLines = "X-One:    spaced   \r\n"
                            "X-Two:\tb\r\n"
                            "X-One: second\r\n"
                            "X-Empty:\r\n"
                            "X-Fold: a\r\n"
                            "  continued\r\n";
        reply.body = "h";
    } else {
        reply.status = 500;
        reply.reason = "Unknown";
    }
    return reply;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running without a server.
        ASSERT_TRUE(server_.ok());
        // Leftover tasks from earlier tests would otherwise upset the exact count of pending
        // answers.
        MainThreadQueue::instance().drain();
    }
    void TearDown() override
    {
        // The client stops before the last drain, so no answer can be queued behind it. Callbacks
        // that still run there find the fixture alive, which they need because they capture this.
        client_.shutdown();
        MainThreadQueue::instance().drain();
    }

    HttpRequest request(const std::string& path, const std::string& tag)
    {
        HttpRequest request;
        request.url = server_.url(path);
        request.tag = tag;
        // The response is passed by reference, so a copy is kept for the checks made later.
        request.callback = [this](const HttpResponse& response) { delivered_.push_back(response); };
        return request;
    }

    // Drains like the director does each frame until COUNT answers are in.
    void awaitDeliveries(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + kDeliveryDeadline;
        // Ends on the count or on the deadline, whichever comes first; the short sleep keeps the
        // loop from spinning.
        while (delivered_.size() < count && std::chrono::steady_clock::now() < deadline) {
            MainThreadQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(delivered_.size(), count);
    }

    HttpResponse fetch(HttpRequest request)
    {
        // Waiting for one more than the present number lets a test call fetch() repeatedly while
        // delivered_ keeps growing.
        const size_t before = delivered_.size();
        client_.send(std::move(request));
        awaitDeliveries(before + 1);
        // A fatal assertion leaves only the helper it is in, so this line is also reached after a
        // time-out. The check keeps back() from being called on an empty list.
        return delivered_.empty() ? HttpResponse{} : delivered_.back();
    }

    // Declared before client_ and so destroyed after it: the server is still there while the
    // client goes away.
    LoopbackHttpServer server_{route};
    HttpClient client_;
    std::vector<HttpResponse> delivered_;
};

std::string text(const std::vector<char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(HttpClientTest, SuccessHandsOverBodyAndDateHeader)
{
    const HttpResponse response = fetch(request("/ok", "time"));
    EXPECT_TRUE(response.succeed);
    EXPECT_EQ(response.responseCode, 200);
    EXPECT_EQ(response.tag, "time");
    EXPECT_EQ(text(response.body), "hello");
    EXPECT_TRUE(response.errorBuffer.empty());
    // Headers come back as "Name:value" with a bare newline: the blank after the colon and the
    // carriage return are gone.
    EXPECT_NE(response.headers.find("Date:Sat, 26 Dec 2026 10:00:00 GMT\n"), std::string::npos) << response.headers;
    EXPECT_EQ(response.headers.find("HTTP/"), std::string::npos) << "status line left out";
    EXPECT_EQ(response.headers.find('\r'), std::string::npos);

    const std::vector<LoopbackRequest> seen = server_.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_NE(seen[0].headers.find("User-Agent: Brackenhold\r\n"), std::string::npos) << seen[0].headers;
}

TEST_F(HttpClientTest, HeadersAreOnePerLineWithoutBlanksInArrivalOrder)
{
    const HttpResponse response = fetch(request("/headers", "h"));
    // The first two lines come from the server itself, the length being 1 for the body "h".
    // Repeated names stay separate, an empty value keeps its line, and the folded value is joined
    // with a single blank.
    EXPECT_EQ(response.headers, "Content-Length:1\n"
                                "Connection:close\n"
                                "X-One:spaced\n"
                                "X-Two:b\n"
                                "X-One:second\n"
                                "X-Empty:\n"
                                "X-Fold:a continued\n");
}

// A case with an error text is a failed transfer; one without it is a complete answer whose status
// is not a success. adjust may be empty, and path is blank where adjust replaces the whole
// address.
struct FailureCase {
    const char* name;
    std::string path;
    std::function<void(HttpRequest&)> adjust;
    // 0 when no status came back at all. The cases over the body cap expect 200, because the
    // status arrived before the body was cut off.
    long responseCode;
    bool hasErrorText;
};

TEST_F(HttpClientTest, FailuresAreDeliveredAndLoggedOnce)
{
    // Kept in scope for the whole loop, since the refused case relies on nothing listening on this
    // port.
    const LoopbackHttpServer::ClosedPort closed;
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(closed.port()) + "/";
    const FailureCase cases[] = {
        {"not found", "/missing", nullptr, 404, false},
        {"server error", "/nowhere", nullptr, 500, false},
        {"redirect not followed", "/moved", nullptr, 302, false},
        {"refused", "", [&](HttpRequest& r) { r.url = refusedUrl; }, 0, true},
        {"total time-out", "/slow", [](HttpRequest& r) { r.totalTimeoutSeconds = 1.0; }, 0, true},
        {"body over the cap", "/big", [](HttpRequest& r) { r.maxBodyBytes = 100; }, 200, true},
        {"unsized body over the cap", "/big-unsized", [](HttpRequest& r) { r.maxBodyBytes = 100; }, 200, true},
        {"not a web address", "", [](HttpRequest& r) { r.url = "file:///etc/hostname"; }, 0, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest r = request(c.path, c.name);
        if (c.adjust) {
            c.adjust(r);
        }
        // Made anew for each case, so the count of one log line covers this request alone. The
        // case name is also the request's tag, which is how it can be found in the log.
        engine::ScopedLogCapture capture;
        const HttpResponse response = fetch(std::move(r));
        EXPECT_FALSE(response.succeed);
        EXPECT_EQ(response.responseCode, c.responseCode);
        EXPECT_EQ(!response.errorBuffer.empty(), c.hasErrorText) << response.errorBuffer;
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains(c.name));
        if (c.hasErrorText) {
            EXPECT_TRUE(response.body.empty()) << "no partial body on a failed transfer";
        }
    }
    // Index 0 is the /missing case, so this line depends on that case staying first in the table.
    EXPECT_EQ(text(delivered_[0].body), "no such page") << "an HTTP error keeps its body";
}

TEST_F(HttpClientTest, RedirectIsFollowedOnlyWhenAskedAndKeepsTheFinalHeaders)
{
    HttpRequest r = request("/moved", "moved");
    r.followRedirects = true;
    const HttpResponse response = fetch(std::move(r));
    EXPECT_TRUE(response.succeed);
    EXPECT_EQ(text(response.body), "hello");
    // The first reply's headers are discarded: its Location is gone, while the Date sent by /ok is
    // present.
    EXPECT_EQ(response.headers.find("Location:"), std::string::npos) << response.headers;
    EXPECT_NE(response.headers.find("Date:"), std::string::npos);
}

TEST_F(HttpClientTest, PostSendsNoBody)
{
    HttpRequest r = request("/ok", "img");
    r.method = HttpMethod::Post;
    EXPECT_TRUE(fetch(std::move(r)).succeed);
    const std::vector<LoopbackRequest> seen = server_.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // The empty body is announced by an explicit length of zero, not by leaving the header out.
    EXPECT_NE(seen[0].headers.find("Content-Length: 0\r\n"), std::string::npos) << seen[0].headers;
}

TEST_F(HttpClientTest, AnswersWaitForTheMainThreadAndArriveInOrder)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> callers;
    constexpr int kRequests = 5;
    for (int i = 0; i < kRequests; ++i) {
        // Requests 0, 2 and 4 succeed while 1 and 3 get a 404, so the order is checked across both
        // outcomes.
        HttpRequest r = request(i % 2 == 0 ? "/ok" : "/missing", std::to_string(i));
        r.callback = [this, &callers](const HttpResponse& response) {
            callers.push_back(std::this_thread::get_id());
            delivered_.push_back(response);
        };
        client_.send(std::move(r));
    }
    const auto deadline = std::chrono::steady_clock::now() + kDeliveryDeadline;
    // Watches the queue without draining it, so all five answers pile up and can be seen waiting
    // before a callback has run.
    while (MainThreadQueue::instance().pending() < kRequests && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(MainThreadQueue::instance().pending(), static_cast<size_t>(kRequests));
    EXPECT_TRUE(delivered_.empty()) << "nothing runs before the main thread drains";

    MainThreadQueue::instance().drain();
    ASSERT_EQ(delivered_.size(), static_cast<size_t>(kRequests));
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(delivered_[i].tag, std::to_string(i));
        EXPECT_EQ(callers[i], mainThread);
    }
}

TEST_F(HttpClientTest, ShutdownAbortsWithoutCallbacksAndALaterSendWorks)
{
    HttpRequest slow = request("/slow", "slow");
    client_.send(std::move(slow));
    client_.send(request("/ok", "queued"));
    const auto deadline = std::chrono::steady_clock::now() + kDeliveryDeadline;
    // Shutdown should hit a request in progress, so the test waits until the server has seen one.
    while (server_.requests().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The second request has not reached the server yet, so the shutdown meets one request running
    // and one still queued.
    ASSERT_EQ(server_.requests().size(), 1u);

    client_.shutdown();
    // Would run the callbacks if the shutdown had let either answer into the queue.
    MainThreadQueue::instance().drain();
    EXPECT_TRUE(delivered_.empty());

    // The same client object is used again, so shutdown must not leave it unable to send.
    const HttpResponse response = fetch(request("/ok", "after"));
    EXPECT_EQ(response.tag, "after");
    EXPECT_TRUE(response.succeed);
}

} // namespace
