#include "game/services/TimeManager.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/time/Scheduler.h"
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

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return {};
    }
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The value of the first "Date" header line, blanks around it removed (a
// client may hand over "Date: ..." as well as "Date:...").
std::optional<std::string> dateValue(const std::string& headers)
{
    size_t start = 0;
    while (start <= headers.size()) {
        size_t end = headers.find('\n', start);
        if (end == std::string::npos) {
            end = headers.size();
        }
        const std::string line = headers.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && equalsIgnoringCase(trimmed(line.substr(0, colon)), "date")) {
            return trimmed(line.substr(colon + 1));
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> splitOn(const std::string& text, char separator, bool keepEmpty)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        const std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (keepEmpty || !piece.empty()) {
            pieces.push_back(piece);
        }
        if (at == std::string::npos) {
            return pieces;
        }
        start = at + 1;
    }
}

// A short run of decimal digits within [low, high]; nullopt otherwise.
std::optional<int> number(const std::string& text, size_t maxDigits, int low, int high)
{
    if (text.empty() || text.size() > maxDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// "Mon, 21 Dec 2026 00:30:21 GMT" to seconds since the epoch, read as UTC.
// Logs the steps as the clock always has; nullopt for anything not a sound date.
std::optional<std::time_t> parseDateValue(const std::string& value, bool verbose)
{
    std::string text = value;
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    if (verbose) {
        engine::log("substr %s", text.c_str());
    }
    const std::vector<std::string> pieces = splitOn(text, ' ', false);
    if (verbose) {
        engine::log("vector size %d", static_cast<int>(pieces.size()));
    }
    // Weekday, day, month, year, time and the zone, which must be GMT when given.
    if (pieces.size() < 5 || pieces.size() > 6 ||
        (pieces.size() == 6 && pieces[5] != "GMT" && pieces[5] != "UTC")) {
        return std::nullopt;
    }
    const std::vector<std::string> clock = splitOn(pieces[4], ':', true);
    if (verbose) {
        engine::log("timeVector size %d, %s, %s", static_cast<int>(clock.size()), clock[0].c_str(),
                    pieces[4].c_str());
    }
    if (clock.size() != 3) {
        return std::nullopt;
    }
    const std::optional<int> day = number(pieces[1], 2, 1, 31);
    const int month = TimeManager::getMonthIndex(pieces[2]);
    const std::optional<int> year = number(pieces[3], 4, 1970, 9999);
    const std::optional<int> hour = number(clock[0], 2, 0, 23);
    const std::optional<int> minute = number(clock[1], 2, 0, 59);
    const std::optional<int> second = number(clock[2], 2, 0, 59);
    if (!day || month < 1 || !year || !hour || !minute || !second) {
        return std::nullopt;
    }
    std::tm fields{};
    fields.tm_year = *year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = *day;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
    const std::time_t seconds = timegm(&fields);
    // timegm rolls 31 Feb over into March: such a date is refused, not moved.
    std::tm back{};
    if (seconds == static_cast<std::time_t>(-1) || gmtime_r(&seconds, &back) == nullptr ||
        back.tm_mday != *day || back.tm_mon != month - 1 || back.tm_year != *year - 1900) {
        return std::nullopt;
    }
    return seconds;
}

CalendarDate dateOf(std::time_t seconds)
{
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return CalendarDate{fields.tm_mday, fields.tm_mon, fields.tm_year};
}

bool isLoopbackHost(const std::string& url, const std::string& scheme)
{
    const std::string rest = url.substr(scheme.size());
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
        const std::string name(host);
        if (startsWith(rest, name) &&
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
    if (startsWith(url, "https://") && url.size() > 8) {
        return true;
    }
    return allowPlainHttpLoopback && startsWith(url, "http://") && isLoopbackHost(url, "http://");
}

void TimeManager::getHttpTime()
{
    requestPending = true;
    timeReady = false;
    // A send now supersedes a retry that was waiting.
    engine::Director::getInstance()->getScheduler()->unschedule(kRetryKey, this);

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

    const std::optional<std::string> value = dateValue(response.headers);
    const std::optional<std::time_t> seconds = value ? parseDateValue(*value, true) : std::nullopt;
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
    if (inFlight_ > 0 || scheduler->isScheduled(kRetryKey, this)) {
        return;
    }
    const float delay = retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2.0f, kMaxRetrySeconds);
    engine::log("time: next try in %.0f s", static_cast<double>(delay));
    scheduler->schedule([this](float) { getHttpTime(); }, this, 0.0f, 0, delay, false, kRetryKey);
}

bool TimeManager::isRetryScheduled() const
{
    return engine::Director::getInstance()->getScheduler()->isScheduled(kRetryKey, this);
}

void TimeManager::cancelRetry()
{
    engine::Director::getInstance()->getScheduler()->unschedule(kRetryKey, this);
    retryDelay_ = kFirstRetrySeconds;
}

int TimeManager::getMonthIndex(const std::string& name)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        std::string lower = kMonths[i];
        lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
        if (name == kMonths[i] || name == lower) {
            return i + 1;
        }
    }
    return -1;
}

std::optional<std::time_t> TimeManager::parseDateHeader(const std::string& headers)
{
    const std::optional<std::string> value = dateValue(headers);
    return value ? parseDateValue(*value, false) : std::nullopt;
}

long TimeManager::getCurrentTime() const
{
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
