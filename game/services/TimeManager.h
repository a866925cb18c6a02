#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class HttpClient;
struct HttpResponse;
} // namespace engine

namespace game {

// Calendar date in the C library's convention: day 1..31, month 0..11, years since 1900.
struct CalendarDate {
    int day = 0;
    int month = 0;
    int year = 0;
};

// The network clock: the date and time of a web server's Date header, then
// advanced by the device clock. The cool-downs and the daily reward read it;
// they wait while timeReady is clear. A layer only so it can own callbacks;
// it never joins a scene and lives for the whole run.
class TimeManager : public engine::Layer {
public:
    static constexpr const char* kRequestTag = "network time";
    static constexpr float kFirstRetrySeconds = 2.0f;
    static constexpr float kMaxRetrySeconds = 60.0f;
    // A Date page needs no more than this; anything longer fails the request.
    static constexpr size_t kMaxBodyBytes = 1024 * 1024;

    static TimeManager* create();
    // Made on first use with webTime -1 and both flags clear; kept for the run.
    static TimeManager* getInstance();
    // Drops the instance (tests only).
    static void destroyInstanceForTests();

    bool init() override;

    // Clears timeReady, sets requestPending and sends the time request.
    void getHttpTime();
    // The HTTP client's answer, on the main thread.
    void onHttpRequestCompleted(engine::HttpClient* sender, const engine::HttpResponse& response);

    // 1..12 for "Jan".."Dec" and "jan".."dec"; -1 for anything else.
    static int getMonthIndex(const std::string& name);
    // The Date header of one-per-line "Name:value" header text as seconds since
    // the epoch (UTC); nullopt when there is none or it is not a sound date.
    static std::optional<std::time_t> parseDateHeader(const std::string& headers);

    // webTime + device seconds since the sync. Meaningless before timeReady.
    long getCurrentTime() const;
    int getDay() const { return today.day; }
    int getMonth() const { return today.month; }
    int getYear() const { return today.year; }
    int getYesterdayDay() const { return yesterday.day; }
    int getYesterdayMonth() const { return yesterday.month; }
    int getYesterdayYear() const { return yesterday.year; }

    // Reached by nothing in the game.
    void onLoadGameUserInfoComplete();
    void onLoadGameUserInfoErrorComplete(const char*, const char*) {}

    // ---- configuration (start-up, tests and scripts) -------------------------
    // The time server; "" means none (every request fails at once, as headless runs want).
    void setServerUrl(const std::string& url) { serverUrl_ = url; }
    const std::string& getServerUrl() const { return serverUrl_; }
    // Plain http to a loopback address is accepted only while this is on.
    static void setAllowPlainHttpLoopback(bool allow);
    static bool acceptsServerUrl(const std::string& url);
    // The device clock in whole seconds (default: the system's wall clock).
    using DeviceClock = std::function<long long()>;
    void setDeviceClock(DeviceClock clock) { deviceClock_ = std::move(clock); }
    // Applied to every instance made from now on: no server and the given clock.
    static void setHeadlessDefaults(DeviceClock clock);

    // ---- retry state ----------------------------------------------------------
    bool isRetryScheduled() const;
    // How long the next failure waits before its retry (2 s, doubling to 60 s).
    float getRetryDelay() const { return retryDelay_; }
    // Drops a scheduled retry and starts the back-off over (a script pointing the clock elsewhere).
    void cancelRetry();
    // Answers handled so far (scripts wait on it).
    int getAnswerCount() const { return answers_; }

    // ---- state, written by this class only --------------------------------------
    long webTime = -1;
    long long localAtSync = 0;
    CalendarDate today;
    CalendarDate yesterday;
    bool timeReady = false;
    bool requestPending = false;

    static TimeManager* m_mySingleton;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    TimeManager();
    ~TimeManager() override;

private:
    void sync(std::time_t seconds);
    void failed(const std::string& why);
    void scheduleRetry();
    long long deviceNow() const;

    std::string serverUrl_;
    DeviceClock deviceClock_;
    float retryDelay_ = kFirstRetrySeconds;
    int inFlight_ = 0;
    int answers_ = 0;
};

} // namespace game
