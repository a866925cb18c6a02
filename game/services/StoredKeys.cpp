/*
 * Reads and writes saved values in the engine's key-value store, with a KeySpec giving the name,
 * default and range. Formatted keys are first built by keyName, or by trapRecordKey for trap
 * records, then passed to the overloads that take a string. Ranges apply to integer reads only;
 * writes store the value as given. The spec's type is not checked here, so callers must pick the
 * matching function.
 */
#include "game/services/StoredKeys.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/storage/KeyValueStore.h"

namespace game {

namespace {

engine::KeyValueStore& store()
{
    return *engine::KeyValueStore::getInstance();
}

int clampInt(const KeySpec& spec, int value)
{
    if (!spec.clamped) {
        return value;
    }
    // CheckPoint has the range 1 to 1001, so a stored 0 reads as 1 and a stored 5000 as 1001.
    return std::clamp(value, static_cast<int>(spec.minValue), static_cast<int>(spec.maxValue));
}

} // namespace

std::string keyName(const KeySpec& spec, int index)
{
    char buffer[96];
    // The spec's name is the format itself and must hold just one %d. A trap format also has %s,
    // which would read an argument that isn't passed.
    std::snprintf(buffer, sizeof(buffer), spec.name, index);
    return buffer;
}

std::string tileKey(int column, int row)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%d_%d", column, row);
    return buffer;
}

std::string trapRecordKey(const KeySpec& spec, int column, int row)
{
    char buffer[96];
    // The stage comes first, then the tile: column 3, row 7 with TrapType gives "0_3_7_Type".
    std::snprintf(buffer, sizeof(buffer), spec.name, 0, tileKey(column, row).c_str());
    return buffer;
}

bool readBool(const KeySpec& spec)
{
    return readBool(spec.name, spec);
}

bool readBool(const std::string& name, const KeySpec& spec)
{
    return store().getBoolForKey(name, spec.defaultValue != 0.0);
}

int readInt(const KeySpec& spec)
{
    return readInt(std::string(spec.name), spec);
}

int readInt(const KeySpec& spec, int defaultValue)
{
    // The caller's default replaces the spec's, yet is still clamped when the spec has a range.
    return clampInt(spec, store().getIntegerForKey(spec.name, defaultValue));
}

int readInt(const std::string& name, const KeySpec& spec)
{
    return clampInt(spec, store().getIntegerForKey(name, static_cast<int>(spec.defaultValue)));
}

float readFloat(const KeySpec& spec)
{
    return store().getFloatForKey(spec.name, static_cast<float>(spec.defaultValue));
}

double readDouble(const KeySpec& spec)
{
    return store().getDoubleForKey(spec.name, spec.defaultValue);
}

void writeBool(const KeySpec& spec, bool value)
{
    store().setBoolForKey(spec.name, value);
}

void writeInt(const KeySpec& spec, int value)
{
    store().setIntegerForKey(spec.name, value);
}

void writeFloat(const KeySpec& spec, float value)
{
    store().setFloatForKey(spec.name, value);
}

void writeDouble(const KeySpec& spec, double value)
{
    store().setDoubleForKey(spec.name, value);
}

void writeBool(const std::string& name, bool value)
{
    store().setBoolForKey(name, value);
}

void writeInt(const std::string& name, int value)
{
    store().setIntegerForKey(name, value);
}

void flushStore()
{
    store().flush();
}

int saturatingAdd(int a, int b)
{
    int result = 0;
    // Signed overflow is undefined in C++, so the builtin detects it. A sum overflows only when
    // both numbers have the same sign, so b alone tells the direction: INT_MAX plus 1 stays
    // INT_MAX.
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? INT_MAX : INT_MIN;
    }
    return result;
}

} // namespace game
