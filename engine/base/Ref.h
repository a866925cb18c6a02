#pragma once

#include <memory>
#include <new>
#include <utility>

namespace engine {

// Intrusive reference count. A fresh object has a count of 1; create() hands
// it to the autorelease pool so it dies at the end of the frame unless retained.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Shared flag that turns false when this object is destroyed (weak refs).
    std::shared_ptr<bool> aliveFlag() const;

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned refCount_ = 1;
    mutable std::shared_ptr<bool> alive_;
};

// Two-phase construction: allocate, init(args...), autorelease. Null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args)
{
    T* object = new (std::nothrow) T();
    if (object == nullptr) {
        return nullptr;
    }
    if (!object->init(std::forward<Args>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace engine
