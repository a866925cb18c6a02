/*
 * Turns text into a tagged bool or int, trying the two exact boolean words before a leading
 * decimal number. The returned kind separates a real 0 from the 0 that stands for unusable text.
 */
#include "game/services/LoadedValue.h"

#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

namespace game {

LoadedValue LoadedValue::parse(const char* value)
{
    const std::string text = value != nullptr ? value : "";
    if (text == "true" || text == "false") {
        return {LoadedValue::Kind::Bool, text == "true", 0};
    }
    // The leading decimal number, as the saved games always held: "7x" is 7, no digits is 0.
    const char* at = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*at))) {
        ++at;
    }
    const char* const start = at;
    if (*at == '+' || *at == '-') {
        ++at;
    }
    if (!std::isdigit(static_cast<unsigned char>(*at))) {
        return {LoadedValue::Kind::NotANumber, false, 0};
    }
    // strtoll sets errno on overflow but never clears it, so a stale ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(start, &end, 10);
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return {LoadedValue::Kind::OutOfRange, false, 0};
    }
    // Skipped leading space also counts as extra text: " 7" is LeadingInt, "+7" is Int.
    const bool whole = *end == '\0' && start == text.c_str();
    return {whole ? LoadedValue::Kind::Int : LoadedValue::Kind::LeadingInt, false, static_cast<int>(number)};
}

} // namespace game
