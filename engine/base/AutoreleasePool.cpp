/*
 * Queues objects whose release is put off and releases them in insertion order on clear, once per
 * entry, so an object added twice loses two counts.
 */
#include "engine/base/AutoreleasePool.h"

#include <algorithm>
#include <cassert>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool& AutoreleasePool::current()
{
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object)
{
    objects_.push_back(object);
}

void AutoreleasePool::clear()
{
    assert(!clearing_);
    clearing_ = true;
    // Releases may autorelease new objects; those wait for the next clear.
    std::vector<Ref*> pending;
    // With the list moved out, an add() made by a destructor cannot reallocate the vector being
    // walked.
    pending.swap(objects_);
    for (Ref* object : pending) {
        object->release();
    }
    clearing_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

} // namespace engine
