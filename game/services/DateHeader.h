#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace game {

// The Date header of a web server's answer, read as UTC ("Mon, 21 Dec 2026 00:30:21 GMT").
// Outside data: anything that is not a sound calendar moment reads as none.
class DateHeader {
public:
    DateHeader() = delete;

    // 1..12 for "Jan".."Dec" and "jan".."dec"; -1 for anything else.
    static int monthIndex(const std::string& name);
    // The first "Date" line of one-per-line "Name:value" header text, blanks around the value
    // removed (a client may hand over "Date: ..." as well as "Date:...").
    static std::optional<std::string> value(const std::string& headers);
    // A Date value to seconds since the epoch; `verbose` logs the steps.
    static std::optional<std::time_t> parseValue(const std::string& value, bool verbose);
    static std::optional<std::time_t> parse(const std::string& headers, bool verbose = false);
};

} // namespace game
