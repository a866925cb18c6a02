#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

// One value of an XML property list: dict, array, string, integer, real or boolean.
// A missing key or a wrong type reads as None / the given default, so callers never branch on null.
class PlistValue {
public:
    enum class Type { None, Dict, Array, String, Integer, Real, Boolean };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    PlistValue(const char* text) : type_(Type::String), string_(text) {}
    PlistValue(std::string text) : type_(Type::String), string_(std::move(text)) {}
    PlistValue(int value) : type_(Type::Integer), integer_(value) {}
    PlistValue(long long value) : type_(Type::Integer), integer_(value) {}
    PlistValue(double value) : type_(Type::Real), real_(value) {}
    PlistValue(bool value) : type_(Type::Boolean), boolean_(value) {}
    PlistValue(Dict dict) : type_(Type::Dict), dict_(std::move(dict)) {}
    PlistValue(Array array) : type_(Type::Array), array_(std::move(array)) {}

    Type getType() const { return type_; }
    bool isNone() const { return type_ == Type::None; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    // Integers and reals convert into each other; anything else gives the default.
    long long asInt(long long fallback = 0) const;
    double asDouble(double fallback = 0.0) const;
    bool asBool(bool fallback = false) const;
    std::string asString(const std::string& fallback = "") const;

    // Empty containers when the value is not one.
    const Dict& asDict() const;
    const Array& asArray() const;
    // A None value for a missing key, an out-of-range index or a non-container.
    const PlistValue& operator[](const std::string& key) const;
    const PlistValue& operator[](size_t index) const;
    bool hasKey(const std::string& key) const { return isDict() && dict_.count(key) != 0; }
    size_t size() const;

    // Builders: turn this value into a container if it is not one yet.
    PlistValue& set(const std::string& key, PlistValue value);
    PlistValue& append(PlistValue value);

    bool operator==(const PlistValue& other) const;
    bool operator!=(const PlistValue& other) const { return !(*this == other); }

private:
    Type type_ = Type::None;
    std::string string_;
    long long integer_ = 0;
    double real_ = 0.0;
    bool boolean_ = false;
    Dict dict_;
    Array array_;
};

// Reads and writes our XML property lists (tinyxml2). A malformed document logs one
// error line naming the source and the fault and gives a None value.
class PlistReader {
public:
    // sourceName only labels the error line.
    static PlistValue parse(const std::string& xml, const std::string& sourceName);
    // Resolved through FileUtils.
    static PlistValue readFile(const std::string& filename);
    static std::string write(const PlistValue& value);
    static bool writeFile(const PlistValue& value, const std::string& path);
};

} // namespace engine
