/*
 * Turns the Date line of raw header text into UTC seconds since the epoch. parse chains two steps:
 * value picks the line out, and parseValue checks and converts its text, leaning on small helpers
 * for trimming, splitting and digit checks. Failures come back as nullopt rather than as a special
 * number. Nothing is kept between calls.
 */
#include "game/services/DateHeader.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/base/Log.h"

namespace game {

namespace {

// The carriage return counts as a blank because value cuts lines at the line feed alone, which
// leaves "\r" behind on CRLF text. Text made only of blanks gives an empty string.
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
    // The sizes must be compared first: this form of std::equal takes its length from a alone and
    // would run past the end of a shorter b. The casts are needed because std::tolower is
    // undefined for negative char values.
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// With keepEmpty there is one piece more than there are separators, so the result is never empty:
// "00::21" gives "00", "" and "21". Without it, runs of separators collapse and empty text gives
// no pieces.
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
    // std::stoi cannot throw here, as the text is digits only and callers allow four at most. It
    // reads base ten, so "08" is 8.
    const int value = std::stoi(text);
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::string> DateHeader::value(const std::string& headers)
{
    size_t start = 0;
    // When the last line has no line feed, end is the text's size and start becomes size + 1,
    // which ends the loop.
    while (start <= headers.size()) {
        size_t end = headers.find('\n', start);
        if (end == std::string::npos) {
            end = headers.size();
        }
        const std::string line = headers.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && equalsIgnoringCase(trimmed(line.substr(0, colon)), "date")) {
            // Only the first colon splits the line, so those inside 00:30:21 stay in the value.
            return trimmed(line.substr(colon + 1));
        }
        start = end + 1;
    }
    return std::nullopt;
}

// "Mon, 21 Dec 2026 00:30:21 GMT" to seconds since the epoch, read as UTC.
// Logs the steps as the clock always has; nullopt for anything not a sound date.
std::optional<std::time_t> DateHeader::parseValue(const std::string& value, bool verbose)
{
    std::string text = value;
    // The comma is dropped, not turned into a blank: in "Mon, 21" the blank after it is what keeps
    // weekday and day apart.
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
    // Keeping empty pieces guarantees a clock[0] for the log below, which runs before the size is
    // checked.
    const std::vector<std::string> clock = splitOn(pieces[4], ':', true);
    if (verbose) {
        engine::log("timeVector size %d, %s, %s", static_cast<int>(clock.size()), clock[0].c_str(),
                    pieces[4].c_str());
    }
    if (clock.size() != 3) {
        return std::nullopt;
    }
    // The weekday in pieces[0] is never compared with the date.
    const std::optional<int> day = number(pieces[1], 2, 1, 31);
    const int month = DateHeader::monthIndex(pieces[2]);
    const std::optional<int> year = number(pieces[3], 4, 1970, 9999);
    const std::optional<int> hour = number(clock[0], 2, 0, 23);
    const std::optional<int> minute = number(clock[1], 2, 0, 59);
    const std::optional<int> second = number(clock[2], 2, 0, 59);
    if (!day || month < 1 || !year || !hour || !minute || !second) {
        return std::nullopt;
    }
    // std::tm counts years from 1900 and months from 0, so Dec 2026 is stored as 126 and 11.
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
    // The comparison uses the parsed numbers because timegm normalizes fields in place: 31 Feb
    // 2026 comes back as 3 March, and 3 differs from 31. A result of -1 can only mean failure,
    // since years start at 1970.
    if (seconds == static_cast<std::time_t>(-1) || gmtime_r(&seconds, &back) == nullptr ||
        back.tm_mday != *day || back.tm_mon != month - 1 || back.tm_year != *year - 1900) {
        return std::nullopt;
    }
    return seconds;
}

int DateHeader::monthIndex(const std::string& name)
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

std::optional<std::time_t> DateHeader::parse(const std::string& headers, bool verbose)
{
    const std::optional<std::string> found = value(headers);
    return found ? parseValue(*found, verbose) : std::nullopt;
}

} // namespace game
