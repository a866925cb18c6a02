/*
 * Tests a clock that takes its time from the Date header of an HTTP answer, then carries it
 * forward with the device clock. The parsing and address rules are checked through static calls;
 * the rest runs against a loopback server whose reply each test sets first. A test sends with
 * getHttpTime(), then pumps the main-thread queue until the answer has been handled, and only then
 * reads the clock. Retries wait on the scheduler, so tests step game time instead of sleeping
 * through the delays.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "game/services/TimeManager.h"
#include "support/LoopbackHttpServer.h"

namespace {

using game::TimeManager;
using testsupport::LoopbackHttpServer;
using testsupport::LoopbackReply;
using testsupport::LoopbackRequest;

constexpr long kDec21At003021 = 1797813021; // Mon, 21 Dec 2026 00:30:21 GMT
constexpr long kJan1At000005 = 1767225605;  // Thu, 01 Jan 2026 00:00:05 GMT

// Sets TZ for the life of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) {
            // Takes a copy, because the pointer from getenv may no longer be valid once setenv has
            // changed the variable.
            old_ = old;
        }
        setenv("TZ", zone, 1);
        // The C library keeps its own zone data, so it has to be told to read TZ again, here and
        // after the restore.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty means TZ was not set at all, which the destructor must restore by unsetting it; a TZ
    // set to an empty string is a different state.
    std::optional<std::string> old_;
};

// A time server whose answer the test can change between requests.
class TimeServer {
public:
    TimeServer()
        : server_([this](const LoopbackRequest&) {
              std::lock_guard<std::mutex> lock(mutex_);
              return reply_;
          })
    {
    }
    void answer(int status, const std::string& headerLines)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Starts from a fresh reply so that nothing set for an earlier answer is carried over.
        reply_ = LoopbackReply{};
        reply_.status = status;
        reply_.reason = status == 200 ? "OK" : "Unavailable";
        reply_.headerLines = headerLines;
        reply_.body = "<html>time</html>";
    }
    bool ok() const { return server_.ok(); }
    std::string url() const { return server_.url("/"); }
    size_t requestCount() const { return server_.requests().size(); }

private:
    // The handler captures this and uses the mutex and the reply, so both are declared before the
    // server: they exist before it starts and outlive it on destruction.
    std::mutex mutex_;
    LoopbackReply reply_;
    LoopbackHttpServer server_;
};

class TimeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs leftovers from an earlier test now, before this test's clock exists and starts
        // counting answers.
        engine::MainThreadQueue::instance().drain();
        TimeManager::setAllowPlainHttpLoopback(true);
        ASSERT_TRUE(server_.ok());
        clock_ = TimeManager::getInstance();
        clock_->setServerUrl(server_.url());
        // The lambda reads the field on every call, so a test moves the device clock just by
        // changing deviceSeconds_.
        clock_->setDeviceClock([this] { return deviceSeconds_; });
    }
    void TearDown() override
    {
        // The clock goes first because its device clock lambda points into this fixture. The queue
        // is drained after the HTTP client has shut down, so work posted up to then does not reach
        // the next test.
        TimeManager::destroyInstanceForTests();
        TimeManager::setAllowPlainHttpLoopback(false);
        engine::HttpClient::getInstance()->shutdown();
        engine::MainThreadQueue::instance().drain();
        engine::Director::resetInstance();
        engine::AutoreleasePool::current().clear();
    }

    // Runs main-thread work until the clock has handled one more answer.
    void awaitAnswer()
    {
        // Reading the count after the send is early enough: answers are handled in drain() on this
        // thread, so none can be counted before the loop starts.
        const int before = clock_->getAnswerCount();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (clock_->getAnswerCount() == before && std::chrono::steady_clock::now() < deadline) {
            engine::MainThreadQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A fatal assertion leaves only this helper, not the calling test, which goes on with its
        // own checks.
        ASSERT_GT(clock_->getAnswerCount(), before) << "no answer from the time server";
    }

    // Moves game time on (the retry waits on the scheduler).
    void runFor(float seconds) { engine::Director::getInstance()->stepFrame(seconds, false); }

    TimeServer server_;
    TimeManager* clock_ = nullptr;
    long long deviceSeconds_ = 5000;
};

TEST(TimeManagerParse, DateHeaderCases)
{
    struct Case {
        const char* name;
        const char* headers;
        std::optional<long> seconds;
    };
    // The zone may be missing, but if present it must be GMT. The month may start with either
    // case, while its other letters must be lower case. A GMT in an earlier header must not be
    // taken for the end of the date, and numbers are checked for range as well as form, so 31 Feb
    // and hour 24 are refused.
    const Case cases[] = {
        {"client form", "Content-Type:text/html\nDate:Mon, 21 Dec 2026 00:30:21 GMT\n", kDec21At003021},
        {"blank after the colon", "Date: Thu, 01 Jan 2026 00:00:05 GMT\n", kJan1At000005},
        {"lower-case month", "Date:Mon, 21 dec 2026 00:30:21 GMT", kDec21At003021},
        {"GMT before Date", "X-Zone:GMT\nDate:Mon, 21 Dec 2026 00:30:21 GMT\n", kDec21At003021},
        {"CRLF lines, lower-case name", "server:x\r\ndate:Mon, 21 Dec 2026 00:30:21 GMT\r\n", kDec21At003021},
        {"no zone", "Date:Mon, 21 Dec 2026 00:30:21", kDec21At003021},
        {"no Date", "Content-Type:text/html\nX-Date-Like:GMT\n", std::nullopt},
        {"empty Date", "Date:\n", std::nullopt},
        {"unknown month", "Date:Mon, 21 Foo 2026 00:30:21 GMT", std::nullopt},
        {"capital month", "Date:Mon, 21 DEC 2026 00:30:21 GMT", std::nullopt},
        {"short time", "Date:Mon, 21 Dec 2026 00:30 GMT", std::nullopt},
        {"missing year", "Date:Mon, 21 Dec 00:30:21 GMT", std::nullopt},
        {"other zone", "Date:Mon, 21 Dec 2026 00:30:21 +0200", std::nullopt},
        {"day out of the month", "Date:Tue, 31 Feb 2026 00:00:00 GMT", std::nullopt},
        {"hour 24", "Date:Mon, 21 Dec 2026 24:00:00 GMT", std::nullopt},
        {"letters in the day", "Date:Mon, 2x Dec 2026 00:30:21 GMT", std::nullopt},
        {"signed minute", "Date:Mon, 21 Dec 2026 00:-3:21 GMT", std::nullopt},
        {"huge year", "Date:Mon, 21 Dec 99999999999 00:30:21 GMT", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::time_t> parsed = TimeManager::parseDateHeader(c.headers);
        // Stops at the first mismatch, so the value below is compared only when both sides have
        // one.
        ASSERT_EQ(parsed.has_value(), c.seconds.has_value());
        if (parsed) {
            EXPECT_EQ(static_cast<long>(*parsed), *c.seconds);
        }
    }
}

TEST(TimeManagerParse, MonthIndex)
{
    // The index counts from 1 and is -1 for no match, unlike the calendar months in the fixture
    // tests below, where December is 11.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Jan", 1}, {"jan", 1}, {"Jun", 6}, {"dec", 12}, {"Dec", 12},
        {"DEC", -1}, {"December", -1}, {"", -1}, {"jAn", -1},
    };
    for (const auto& [name, index] : cases) {
        EXPECT_EQ(TimeManager::getMonthIndex(name), index) << name;
    }
}

TEST(TimeManagerParse, OnlyHttpsOrASwitchedOnLoopbackIsAccepted)
{
    // The switch is static and outlives a test, so it is set explicitly before each group of
    // checks and turned off again at the end.
    TimeManager::setAllowPlainHttpLoopback(false);
    EXPECT_TRUE(TimeManager::acceptsServerUrl("https://example.com/"));
    EXPECT_FALSE(TimeManager::acceptsServerUrl("http://127.0.0.1:8080/"));
    EXPECT_FALSE(TimeManager::acceptsServerUrl("https://"));
    TimeManager::setAllowPlainHttpLoopback(true);
    EXPECT_TRUE(TimeManager::acceptsServerUrl("http://127.0.0.1:8080/"));
    EXPECT_TRUE(TimeManager::acceptsServerUrl("http://localhost/"));
    EXPECT_FALSE(TimeManager::acceptsServerUrl("http://example.com/"));
    // The whole host has to match: this one merely begins with the loopback address and belongs to
    // another domain.
    EXPECT_FALSE(TimeManager::acceptsServerUrl("http://127.0.0.1.example.com/"));
    EXPECT_FALSE(TimeManager::acceptsServerUrl("ftp://127.0.0.1/"));
    EXPECT_FALSE(TimeManager::acceptsServerUrl(""));
    TimeManager::setAllowPlainHttpLoopback(false);
}

TEST_F(TimeManagerTest, StartsNotReadyAndASendRaisesOnlyThePendingFlag)
{
    EXPECT_EQ(clock_, TimeManager::getInstance());
    EXPECT_EQ(clock_->webTime, -1);
    EXPECT_FALSE(clock_->timeReady);
    EXPECT_FALSE(clock_->requestPending);
    server_.answer(200, "Date: Mon, 21 Dec 2026 00:30:21 GMT\r\n");
    clock_->getHttpTime();
    EXPECT_TRUE(clock_->requestPending);
    EXPECT_FALSE(clock_->timeReady);
    awaitAnswer();
    EXPECT_TRUE(clock_->timeReady);
    // The flag stays up after a good answer, so it tells that a request was made, not that one is
    // still under way. timeReady is the one to test before using the time.
    EXPECT_TRUE(clock_->requestPending);
    EXPECT_FALSE(clock_->isRetryScheduled());
}

TEST_F(TimeManagerTest, TodayIsTheHeadersDateInEveryTimeZone)
{
    struct Case {
        const char* header;
        game::CalendarDate today;
        game::CalendarDate yesterday;
    };
    // Months count from 0 and years from 1900, so {21, 11, 126} is 21 December 2026. The second
    // case makes yesterday cross both a month and a year: 1 January 2026 gives {31, 11, 125}.
    const Case cases[] = {
        {"Date: Mon, 21 Dec 2026 00:30:21 GMT\r\n", {21, 11, 126}, {20, 11, 126}},
        {"Date: Thu, 01 Jan 2026 00:00:05 GMT\r\n", {1, 0, 126}, {31, 11, 125}},
    };
    // POSIX zone strings count hours west of Greenwich, so EST5EDT is behind UTC and JST-9 ahead
    // of it. At 00:30:21 GMT it is still 19:30:21 on the 20th in EST, so a date taken from local
    // time would be a day off.
    for (const char* zone : {"UTC0", "EST5EDT", "JST-9"}) {
        const ScopedTimeZone tz(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.header);
            server_.answer(200, c.header);
            clock_->getHttpTime();
            awaitAnswer();
            ASSERT_TRUE(clock_->timeReady);
            EXPECT_EQ(clock_->getDay(), c.today.day);
            EXPECT_EQ(clock_->getMonth(), c.today.month);
            EXPECT_EQ(clock_->getYear(), c.today.year);
            EXPECT_EQ(clock_->getYesterdayDay(), c.yesterday.day);
            EXPECT_EQ(clock_->getYesterdayMonth(), c.yesterday.month);
            EXPECT_EQ(clock_->getYesterdayYear(), c.yesterday.year);
        }
    }
    // The web time is true UTC seconds, whatever the zone was.
    EXPECT_EQ(clock_->webTime, kJan1At000005);
}

TEST_F(TimeManagerTest, CurrentTimeFollowsTheDeviceClockAfterTheSync)
{
    server_.answer(200, "Date: Mon, 21 Dec 2026 00:30:21 GMT\r\n");
    clock_->getHttpTime();
    awaitAnswer();
    EXPECT_EQ(clock_->getCurrentTime(), kDec21At003021);
    deviceSeconds_ += 30;
    EXPECT_EQ(clock_->getCurrentTime(), kDec21At003021 + 30);
    // Moving the device clock back moves the reading with it.
    deviceSeconds_ -= 100;
    // The reading is the web time plus the device time passed since the sync: 5000 + 30 - 100 =
    // 4930, which is 70 seconds before the sync point.
    EXPECT_EQ(clock_->getCurrentTime(), kDec21At003021 - 70);
}

TEST_F(TimeManagerTest, FailuresRetryWithADoublingBackOffThatNeverStops)
{
    server_.answer(503, "");
    clock_->getHttpTime();
    awaitAnswer();
    // Each failure doubles the wait until 64 would pass the limit of 60; from then on it stays at
    // 60.
    const float expected[] = {2, 4, 8, 16, 32, 60, 60, 60};
    for (const float delay : expected) {
        SCOPED_TRACE(delay);
        ASSERT_TRUE(clock_->isRetryScheduled());
        EXPECT_FALSE(clock_->timeReady);
        const size_t sent = server_.requestCount();
        // Nothing is sent before the delay is over.
        runFor(delay - 0.5f);
        EXPECT_EQ(server_.requestCount(), sent);
        runFor(0.5f);
        awaitAnswer();
        EXPECT_EQ(server_.requestCount(), sent + 1);
    }
    EXPECT_TRUE(clock_->isRetryScheduled());
    EXPECT_TRUE(clock_->requestPending);
}

TEST_F(TimeManagerTest, AnUnreadableDateKeepsTheClockNotReadyUntilAGoodOneArrives)
{
    const char* const bad[] = {"", "Date: Mon, 21 Foo 2026 00:30:21 GMT\r\n", "Date: soon\r\n"};
    for (const char* header : bad) {
        SCOPED_TRACE(header);
        // Status 200 is not enough: an answer without a readable date counts as a failure and
        // schedules a retry too.
        server_.answer(200, header);
        clock_->getHttpTime();
        awaitAnswer();
        EXPECT_FALSE(clock_->timeReady);
        EXPECT_EQ(clock_->webTime, -1);
        EXPECT_TRUE(clock_->isRetryScheduled());
    }
    server_.answer(200, "Date: Mon, 21 Dec 2026 00:30:21 GMT\r\n");
    // One step of this length reaches the scheduled retry, so the good answer is fetched without
    // another getHttpTime() call.
    runFor(clock_->getRetryDelay());
    awaitAnswer();
    EXPECT_TRUE(clock_->timeReady);
    EXPECT_EQ(clock_->webTime, kDec21At003021);
    EXPECT_FALSE(clock_->isRetryScheduled());
}

TEST_F(TimeManagerTest, RefusedAddressesFailWithoutSendingAndStillRetry)
{
    for (const char* url : {"", "http://example.com/"}) {
        SCOPED_TRACE(url);
        // Also puts the back-off at its start again, which is why both addresses end with the same
        // delay.
        clock_->cancelRetry();
        clock_->setServerUrl(url);
        const engine::ScopedLogCapture capture;
        clock_->getHttpTime();
        EXPECT_FALSE(clock_->timeReady);
        EXPECT_TRUE(clock_->isRetryScheduled());
        // The first wait is 2 seconds, as the back-off test shows, so after one failure this
        // already gives the doubled value for the next one.
        EXPECT_EQ(clock_->getRetryDelay(), 4.0f);
        EXPECT_FALSE(capture.lines().empty());
    }
    // The refusal happens inside getHttpTime() itself, which is why the loop checks the result
    // without awaiting an answer.
    EXPECT_EQ(server_.requestCount(), 0u);
}

} // namespace
