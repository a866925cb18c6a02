/*
 * Lets a headless script write, check and dump a KeyValueStore. Writing takes the type from the
 * script line, while checking and dumping ask the store which type a key was last stored under and
 * pick the matching getter. Both commands convert text with the same parsers, so one text gives
 * the same value whether it is set or expected. A handler that returns false has put the reason in
 * error.
 */
#include "engine/storage/StoreScriptCommands.h"

#include "engine/platform/ScriptRunner.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

bool parseBool(const std::string& text, bool& out)
{
    if (text == "true" || text == "1") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

bool parseInt(const std::string& text, int& out)
{
    // strtol would read an empty text as 0 and leave end on the terminator, which the test below
    // accepts, so it is refused first.
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // A long can be wider than an int: there 2147483648 parses without an error and is caught by
    // the INT_MAX test, while a 32-bit long reports it through errno. In "12x" end stops at the x.
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// The whole text must be consumed. strtod also reads "nan" and "inf", which is why sameValue and
// writeReal deal with values that are not finite.
bool parseDouble(const std::string& text, double& out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// Rounds straight to float, so "0.1" gives the float nearest to 0.1 and can be compared exactly
// with a stored one.
bool parseFloat(const std::string& text, float& out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return *end == '\0';
}

// These are the words set-store takes as its type argument, so an error message can be copied back
// into a script.
const char* typeName(StoreType type)
{
    switch (type) {
    case StoreType::Bool:
        return "bool";
    case StoreType::Integer:
        return "int";
    case StoreType::Float:
        return "float";
    case StoreType::Double:
        return "double";
    }
    return "?";
}

std::string formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The stored value as a script would write it.
std::string storedText(const KeyValueStore& store, const std::string& key, StoreType type)
{
    switch (type) {
    case StoreType::Bool:
        return store.getBoolForKey(key) ? "true" : "false";
    case StoreType::Integer:
        return std::to_string(store.getIntegerForKey(key));
    case StoreType::Float:
        // Nine significant digits tell any two floats apart, and 17 do so for doubles; 0.1f comes
        // out as 0.100000001.
        return formatted("%.9g", store.getFloatForKey(key));
    case StoreType::Double:
        return formatted("%.17g", store.getDoubleForKey(key));
    }
    return "";
}

// Exact comparison without a tolerance. NaN differs from itself under ==, so two NaNs are matched
// separately; floats widen to double without loss.
bool sameValue(double stored, double expected)
{
    return stored == expected || (std::isnan(stored) && std::isnan(expected));
}

bool setStore(KeyValueStore& store, const ScriptLine& line, std::string& error)
{
    if (line.args.size() != 3) {
        error = "expects KEY bool|int|float|double VALUE";
        return false;
    }
    // The setters return nothing, so a closed store has to be reported before one is called.
    if (!store.isOpen()) {
        error = "the store is not open";
        return false;
    }
    const std::string& key = line.args[0];
    const std::string& type = line.args[1];
    const std::string& text = line.args[2];
    if (type == "bool") {
        bool value = false;
        if (!parseBool(text, value)) {
            error = "a bool is true, false, 1 or 0";
            return false;
        }
        store.setBoolForKey(key, value);
    } else if (type == "int") {
        int value = 0;
        if (!parseInt(text, value)) {
            error = "not a 32-bit integer: " + text;
            return false;
        }
        store.setIntegerForKey(key, value);
    } else if (type == "float") {
        float value = 0.0f;
        if (!parseFloat(text, value)) {
            error = "not a number: " + text;
            return false;
        }
        store.setFloatForKey(key, value);
    } else if (type == "double") {
        double value = 0.0;
        if (!parseDouble(text, value)) {
            error = "not a number: " + text;
            return false;
        }
        store.setDoubleForKey(key, value);
    } else {
        error = "the type is bool, int, float or double";
        return false;
    }
    return true;
}

// The stored type decides how the text is read: with an int 5 stored, "5" matches but "5.0" is
// refused as not an int, and a stored true matches both "true" and "1".
bool expectStore(const KeyValueStore& store, const ScriptLine& line, std::string& error)
{
    if (line.args.size() != 2) {
        error = "expects KEY VALUE";
        return false;
    }
    const std::string& key = line.args[0];
    const std::string& text = line.args[1];
    const std::optional<StoreType> type = store.typeForKey(key);
    // Without this a missing key would read as the getter's default, and expecting 0 or false
    // would pass.
    if (!type) {
        error = "nothing is stored under " + key;
        return false;
    }
    bool parsed = false;
    bool equal = false;
    switch (*type) {
    case StoreType::Bool: {
        bool value = false;
        parsed = parseBool(text, value);
        equal = parsed && store.getBoolForKey(key) == value;
        break;
    }
    case StoreType::Integer: {
        int value = 0;
        parsed = parseInt(text, value);
        equal = parsed && store.getIntegerForKey(key) == value;
        break;
    }
    case StoreType::Float: {
        float value = 0.0f;
        parsed = parseFloat(text, value);
        equal = parsed && sameValue(store.getFloatForKey(key), value);
        break;
    }
    case StoreType::Double: {
        double value = 0.0;
        parsed = parseDouble(text, value);
        equal = parsed && sameValue(store.getDoubleForKey(key), value);
        break;
    }
    }
    // Kept apart from a plain mismatch, so the script's author learns whether the text or the
    // value is wrong.
    if (!parsed) {
        error = key + " holds a " + typeName(*type) + " and " + text + " is not one";
        return false;
    }
    if (!equal) {
        error = key + " is " + typeName(*type) + " " + storedText(store, key, *type) + ", expected " + text;
        return false;
    }
    return true;
}

// JSON has no NaN or infinity: those go out as strings, so the dump stays valid.
template <typename Writer>
void writeReal(Writer& writer, double value)
{
    if (std::isfinite(value)) {
        writer.Double(value);
    } else {
        // What is neither finite nor NaN is an infinity, so its sign is enough to name it.
        writer.String(std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity");
    }
}

// Builds one JSON object with the keys in the byte order keys() gives, so dumps of equal stores
// can be compared as text.
std::string dumpStore(const KeyValueStore& store)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const std::string& key : store.keys()) {
        const std::optional<StoreType> type = store.typeForKey(key);
        if (!type) {
            continue;
        }
        // The length is passed along, so a key containing a zero byte is not cut short.
        writer.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        switch (*type) {
        case StoreType::Bool:
            writer.Bool(store.getBoolForKey(key));
            break;
        case StoreType::Integer:
            writer.Int(store.getIntegerForKey(key));
            break;
        case StoreType::Float:
            writeReal(writer, store.getFloatForKey(key));
            break;
        case StoreType::Double:
            writeReal(writer, store.getDoubleForKey(key));
            break;
        }
    }
    writer.EndObject();
    return buffer.GetString();
}

} // namespace

// The lambdas hold the store by reference: it must outlive the last command or dump the runner
// carries out.
void registerStoreScriptCommands(ScriptRunner& runner, KeyValueStore& store)
{
    runner.addCommand("set-store", [&store](const ScriptLine& line, std::string& error) {
        return setStore(store, line, error);
    });
    runner.addCommand("expect-store", [&store](const ScriptLine& line, std::string& error) {
        return expectStore(store, line, error);
    });
    runner.addDumpSection("store", [&store] { return dumpStore(store); });
}

} // namespace engine
