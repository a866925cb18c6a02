/*
 * Looks up property text and converts it on each call, giving the fallback when the key is missing
 * or no value can be read from the text.
 */
#include "engine/tilemap/PropertyMap.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace engine {

std::string PropertyMap::getString(const std::string& key, const std::string& fallback) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

int PropertyMap::getInt(const std::string& key, int fallback) const
{
    const auto it = values_.find(key);
    if (it == values_.end() || it->second.empty()) {
        return fallback;
    }
    const char* text = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Trailing text is ignored, so "12px" gives 12; "px", where nothing was read, and numbers
    // outside the int range give the fallback.
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return fallback;
    }
    return static_cast<int>(value);
}

float PropertyMap::getFloat(const std::string& key, float fallback) const
{
    const auto it = values_.find(key);
    if (it == values_.end() || it->second.empty()) {
        return fallback;
    }
    const char* text = it->second.c_str();
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    return end == text ? fallback : value;
}

// The two words are matched exactly and in lower case; other text is read as a number. "0.5" is
// true, "0" is false, and "yes" or an empty value gives the fallback.
bool PropertyMap::getBool(const std::string& key, bool fallback) const
{
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return fallback;
    }
    const std::string& text = it->second;
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    return end == start ? fallback : value != 0.0;
}

} // namespace engine
