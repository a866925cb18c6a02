/*
 * Wraps Ref objects in two pointer kinds: a strong one that holds a count for as long as it points
 * somewhere, and a weak one that checks the object's shared flag before giving out the address.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

// Strong, retaining pointer to a Ref.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds its own count, so a fresh object goes from 1 to 2 and the creator's count still has to
    // be released.
    RefPtr(T* object) : object_(object) { if (object_) object_->retain(); }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ~RefPtr() { if (object_) object_->release(); }

    RefPtr& operator=(const RefPtr& other) { reset(other.object_); return *this; }
    // Swapping leaves the old object in other, which releases it when it is destroyed or
    // reassigned.
    RefPtr& operator=(RefPtr&& other) noexcept { std::swap(object_, other.object_); return *this; }
    RefPtr& operator=(T* object) { reset(object); return *this; }

    void reset(T* object = nullptr)
    {
        // Retaining first keeps an object of count 1 alive when it is reset to itself. The old one
        // goes last, so a destructor that looks back here finds the new pointer.
        if (object) object->retain();
        T* old = object_;
        object_ = object;
        if (old) old->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const RefPtr& other) const { return object_ == other.object_; }
    bool operator==(const T* other) const { return object_ == other; }

private:
    T* object_ = nullptr;
};

// Weak pointer: reads null once the object is destroyed. Does not retain.
template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(std::nullptr_t) {}
    WeakPtr(T* object) { reset(object); }
    WeakPtr& operator=(T* object) { reset(object); return *this; }

    void reset(T* object = nullptr)
    {
        object_ = object;
        alive_ = object ? object->aliveFlag() : nullptr;
    }

    // The flag outlives the object, so it can be read when object_ already dangles.
    T* get() const { return (alive_ && *alive_) ? object_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* object_ = nullptr;
    std::shared_ptr<bool> alive_;
};

} // namespace engine
