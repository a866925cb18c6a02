/*
 * Keeps the time of a web server and lets the device clock carry it on between requests.
 * getHttpTime sends a request, onHttpRequestCompleted reads the Date header of the answer, and
 * sync stores the seconds together with the device reading of that moment; getCurrentTime adds the
 * device seconds gone by since. A refused address or a bad answer goes through failed to the
 * scheduler, which calls getHttpTime again after a growing delay. Each request clears timeReady,
 * and the stored values are stale until it is set again.
 */
#include "game/services/TimeManager.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/time/Scheduler.h"
#include "game/services/DateHeader.h"
#include "game/services/GameConfig.h"

namespace game {

TimeManager* TimeManager::m_mySingleton = nullptr;

namespace {

constexpr const char* kRetryKey = "timeRetry";
constexpr long kSecondsPerDay = 86400;
// Enough of a page body for the log; the rest tells nothing.
constexpr size_t kLoggedBodyBytes = 200;

bool allowPlainHttpLoopback = false;
bool headlessDefaults = false;
TimeManager::DeviceClock headlessClock;

long long wallClock()
{
    return static_cast<long long>(std::time(nullptr));
}

// Splits in UTC, so the day turns at the same moment whatever the device's time zone; 0 seconds
// gives day 1, month 0, year 70.
CalendarDate dateOf(std::time_t seconds)
{
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return CalendarDate{fields.tm_mday, fields.tm_mon, fields.tm_year};
}

// The url must begin with scheme. A loopback name matches only when the text ends there or a port
// or path follows, so localhost:8080 matches and localhosts does not.
bool isLoopbackHost(const std::string& url, const std::string& scheme)
{
    const std::string rest = url.substr(scheme.size());
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
        const std::string name(host);
        if (rest.starts_with(name) &&
            (rest.size() == name.size() || rest[name.size()] == ':' || rest[name.size()] == '/')) {
            return true;
        }
    }
    return false;
}

} // namespace

TimeManager::TimeManager()
{
    if (headlessDefaults) {
        deviceClock_ = headlessClock;
    } else {
        serverUrl_ = GameConfig::get().timeServerUrl;
    }
}

TimeManager::~TimeManager()
{
    // The scheduled retry holds a bare this, so it must not outlast the object.
    cancelRetry();
}

TimeManager* TimeManager::create()
{
    return engine::createAutoreleased<TimeManager>();
}

TimeManager* TimeManager::getInstance()
{
    if (m_mySingleton == nullptr) {
        m_mySingleton = create();
        m_mySingleton->retain();
        m_mySingleton->webTime = -1;
    }
    return m_mySingleton;
}

void TimeManager::destroyInstanceForTests()
{
    if (m_mySingleton != nullptr) {
        TimeManager* const old = m_mySingleton;
        // Cleared before the release, so a getInstance call during teardown makes a new instance
        // instead of returning the old one. The retry is cancelled by hand because release
        // destroys the object only if no one else holds it.
        m_mySingleton = nullptr;
        old->cancelRetry();
        old->release();
    }
}

bool TimeManager::init()
{
    return engine::Layer::init();
}

void TimeManager::setAllowPlainHttpLoopback(bool allow)
{
    allowPlainHttpLoopback = allow;
}

void TimeManager::setHeadlessDefaults(DeviceClock clock)
{
    headlessDefaults = true;
    headlessClock = std::move(clock);
}

bool TimeManager::acceptsServerUrl(const std::string& url)
{
    if (url.starts_with("https://") && url.size() > 8) {
        return true;
    }
    return allowPlainHttpLoopback && url.starts_with("http://") && isLoopbackHost(url, "http://");
}

void TimeManager::getHttpTime()
{
    requestPending = true;
    timeReady = false;
    // A send now supersedes a retry that was waiting.
    engine::Director::getInstance()->getScheduler()->unschedule(kRetryKey, this);

    // Nothing was sent, so inFlight_ stays as it is. failed can still schedule a retry, and that
    // try reads serverUrl_ afresh, including one set in the meantime.
    if (serverUrl_.empty()) {
        failed("no time server");
        return;
    }
    if (!acceptsServerUrl(serverUrl_)) {
        failed("time server " + serverUrl_ + " is not an https address");
        return;
    }
    engine::HttpRequest request;
    request.url = serverUrl_;
    request.method = engine::HttpMethod::Get;
    request.tag = kRequestTag;
    request.maxBodyBytes = kMaxBodyBytes;
    // The answer may come after a test dropped the clock.
    request.callback = [self = engine::WeakPtr<TimeManager>(this)](const engine::HttpResponse& response) {
        if (TimeManager* const clock = self.get()) {
            clock->onHttpRequestCompleted(engine::HttpClient::getInstance(), response);
        }
    };
    ++inFlight_;
    engine::HttpClient::getInstance()->send(std::move(request));
}

void TimeManager::onHttpRequestCompleted(engine::HttpClient*, const engine::HttpResponse& response)
{
    // Lowered before any call to failed, because scheduleRetry does nothing while a request is
    // out. The floor of 0 covers a direct call that had no request behind it.
    inFlight_ = std::max(0, inFlight_ - 1);
    ++answers_;
    engine::log("time complete request http");
    if (!response.succeed) {
        failed(response.errorBuffer.empty() ? "status " + std::to_string(response.responseCode)
                                            : response.errorBuffer);
        return;
    }
    const std::string body(response.body.begin(),
                           response.body.begin() +
                               static_cast<std::ptrdiff_t>(std::min(response.body.size(), kLoggedBodyBytes)));
    engine::log("resposeData: %s", body.c_str());

    const std::optional<std::string> value = DateHeader::value(response.headers);
    const std::optional<std::time_t> seconds = value ? DateHeader::parseValue(*value, true) : std::nullopt;
    if (!seconds) {
        failed(value ? "time: unreadable Date header '" + *value + "'" : "time: the answer has no Date header");
        return;
    }
    sync(*seconds);
}

void TimeManager::sync(std::time_t seconds)
{
    webTime = static_cast<long>(seconds);
    engine::log("** web time: %ld", webTime);
    today = dateOf(seconds);
    // A UTC day is 86400 seconds in this count, so month and year ends need no special case: 1
    // March gives the last day of February.
    yesterday = dateOf(seconds - kSecondsPerDay);
    localAtSync = deviceNow();
    timeReady = true;
    retryDelay_ = kFirstRetrySeconds;
}

void TimeManager::failed(const std::string& why)
{
    engine::logError("%s", why.c_str());
    // An earlier request may have answered in the meantime.
    if (timeReady) {
        return;
    }
    scheduleRetry();
}

void TimeManager::scheduleRetry()
{
    engine::Scheduler* const scheduler = engine::Director::getInstance()->getScheduler();
    // One retry at most. A request still out brings its own answer, and if that fails too it comes
    // back here.
    if (inFlight_ > 0 || scheduler->isScheduled(kRetryKey, this)) {
        return;
    }
    // The waits run 2, 4, 8, 16, 32 and then 60 seconds until sync or cancelRetry resets them.
    const float delay = retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2.0f, kMaxRetrySeconds);
    engine::log("time: next try in %.0f s", static_cast<double>(delay));
    scheduler->schedule([this](float) { getHttpTime(); }, this, 0.0f, 0, delay, false, kRetryKey);
}

bool TimeManager::isRetryScheduled() const
{
    return engine::Director::getInstance()->getScheduler()->isScheduled(kRetryKey, this);
}

// A request already out is not stopped; if it fails, a new retry can still be scheduled.
void TimeManager::cancelRetry()
{
    engine::Director::getInstance()->getScheduler()->unschedule(kRetryKey, this);
    retryDelay_ = kFirstRetrySeconds;
}

int TimeManager::getMonthIndex(const std::string& name)
{
    return DateHeader::monthIndex(name);
}

std::optional<std::time_t> TimeManager::parseDateHeader(const std::string& headers)
{
    return DateHeader::parse(headers);
}

long TimeManager::getCurrentTime() const
{
    // With webTime 1000, a device reading of 500 at the sync and 530 now, the result is 1030.
    return webTime + static_cast<long>(deviceNow() - localAtSync);
}

void TimeManager::onLoadGameUserInfoComplete()
{
    timeReady = true;
    engine::log("web time: %ld", webTime);
    localAtSync = deviceNow();
}

long long TimeManager::deviceNow() const
{
    return deviceClock_ ? deviceClock_() : wallClock();
}

} // namespace game
