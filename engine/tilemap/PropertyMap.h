#pragma once

#include <map>
#include <string>

namespace engine {

// Key-value properties of a map, layer, tile or object. Values are kept as
// the file wrote them; the typed getters convert and fall back to a default.
class PropertyMap {
public:
    using Storage = std::map<std::string, std::string>;

    void set(const std::string& key, const std::string& value) { values_[key] = value; }
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    bool empty() const { return values_.empty(); }
    size_t size() const { return values_.size(); }

    std::string getString(const std::string& key, const std::string& fallback = "") const;
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    // "true"/"false" as Tiled writes them; numbers count as true when not 0.
    bool getBool(const std::string& key, bool fallback = false) const;

    const Storage& values() const { return values_; }
    Storage::const_iterator begin() const { return values_.begin(); }
    Storage::const_iterator end() const { return values_.end(); }

private:
    Storage values_;
};

} // namespace engine
