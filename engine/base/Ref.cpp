/*
 * Counts owners and deletes the object when the last one releases it, with a shared flag telling
 * weak holders of its death.
 */
#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

Ref::~Ref()
{
    if (alive_) {
        *alive_ = false;
    }
}

void Ref::retain()
{
    assert(refCount_ > 0);
    ++refCount_;
}

void Ref::release()
{
    assert(refCount_ > 0);
    if (--refCount_ == 0) {
        delete this;
    }
}

Ref* Ref::autorelease()
{
    AutoreleasePool::current().add(this);
    return this;
}

std::shared_ptr<bool> Ref::aliveFlag() const
{
    // Made on first request, so objects without weak holders allocate nothing.
    if (!alive_) {
        alive_ = std::make_shared<bool>(true);
    }
    return alive_;
}

} // namespace engine
