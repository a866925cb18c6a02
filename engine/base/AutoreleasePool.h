#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// Holds one pending release per autorelease() call; the director clears it
// at the end of every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& current();

    void add(Ref* object);
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    bool clearing_ = false;
};

} // namespace engine
