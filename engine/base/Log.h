#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// printf-style log line to stderr (a newline is added).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Same, prefixed "error: ".
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Every line logged so far is kept (bounded) so headless scripts and tests can look back.
class LogHistory {
public:
    static LogHistory& instance();

    bool contains(const std::string& text) const;
    // Remembers for good whether any line (logged before or after) holds `text`, so
    // contains(text) answers past the bound on kept lines.
    void watch(const std::string& text);
    std::vector<std::string> lines() const;
    void clear();

    // Optional sink called for each line (tests capture with it); stderr output stays unless muted.
    void setSink(std::function<void(const std::string&)> sink);
    void setEchoToStderr(bool echo);

    void append(const std::string& line);

private:
    std::vector<std::string> lines_;
    std::vector<std::pair<std::string, bool>> watched_;
    std::function<void(const std::string&)> sink_;
    bool echo_ = true;
};

// Captures the lines logged during its lifetime (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& text) const;

private:
    std::vector<std::string> lines_;
};

} // namespace engine
