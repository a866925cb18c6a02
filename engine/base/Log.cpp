/*
 * Formats log lines and passes them through one shared history that keeps them, marks watched
 * texts, echoes to stderr and feeds an optional sink. One mutex guards all of the history's state,
 * so threads may log at the same time. The sink runs after that mutex is released.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

constexpr size_t kMaxKeptLines = 20000;

std::mutex& logMutex()
{
    // Built on first use, so a line logged during static initialization finds the mutex ready.
    static std::mutex mutex;
    return mutex;
}

std::string formatLine(const char* prefix, const char* format, va_list args)
{
    char buffer[1024];
    // Output past 1023 characters is cut, leaving room for the terminator. The prefix is added
    // afterwards and does not count towards that.
    vsnprintf(buffer, sizeof(buffer), format, args);
    return std::string(prefix) + buffer;
}

} // namespace

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = formatLine("", format, args);
    va_end(args);
    LogHistory::instance().append(line);
}

void logError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = formatLine("error: ", format, args);
    va_end(args);
    LogHistory::instance().append(line);
}

LogHistory& LogHistory::instance()
{
    static LogHistory history;
    return history;
}

void LogHistory::append(const std::string& line)
{
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard<std::mutex> lock(logMutex());
        if (lines_.size() >= kMaxKeptLines) {
            // Drops the oldest 10000 lines in one go, so the cost of shifting the vector is spread
            // over many appends instead of paid on each one.
            lines_.erase(lines_.begin(), lines_.begin() + kMaxKeptLines / 2);
        }
        lines_.push_back(line);
        for (auto& [text, seen] : watched_) {
            // Recorded as the line arrives, because the line itself may be trimmed later.
            seen = seen || line.find(text) != std::string::npos;
        }
        // Copied under the lock and called outside it: the mutex is not recursive, so a sink that
        // logs or reads the history would otherwise deadlock.
        sink = sink_;
        if (echo_) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    if (sink) {
        sink(line);
    }
}

bool LogHistory::contains(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(logMutex());
    for (const auto& [watchedText, seen] : watched_) {
        // Needs the exact watched text; a part of it, or a text not yet seen, falls through to the
        // search of kept lines.
        if (seen && watchedText == text) {
            return true;
        }
    }
    for (const std::string& line : lines_) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void LogHistory::watch(const std::string& text)
{
    std::lock_guard<std::mutex> lock(logMutex());
    for (const auto& entry : watched_) {
        // Watching the same text again keeps the existing entry and its flag.
        if (entry.first == text) {
            return;
        }
    }
    bool seen = false;
    for (const std::string& line : lines_) {
        seen = seen || line.find(text) != std::string::npos;
    }
    watched_.emplace_back(text, seen);
}

std::vector<std::string> LogHistory::lines() const
{
    std::lock_guard<std::mutex> lock(logMutex());
    return lines_;
}

void LogHistory::clear()
{
    std::lock_guard<std::mutex> lock(logMutex());
    lines_.clear();
    for (auto& entry : watched_) {
        // Watches stay registered but start over, so an earlier match no longer counts.
        entry.second = false;
    }
}

void LogHistory::setSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(logMutex());
    sink_ = std::move(sink);
}

void LogHistory::setEchoToStderr(bool echo)
{
    std::lock_guard<std::mutex> lock(logMutex());
    echo_ = echo;
}

ScopedLogCapture::ScopedLogCapture()
{
    // The sink holds this object's address, hence no copying. There is one sink slot, so captures
    // must not overlap: a second one replaces the first.
    LogHistory::instance().setSink([this](const std::string& line) { lines_.push_back(line); });
}

ScopedLogCapture::~ScopedLogCapture()
{
    LogHistory::instance().setSink(nullptr);
}

bool ScopedLogCapture::contains(const std::string& text) const
{
    for (const std::string& line : lines_) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace engine
