#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Vector that retains what it holds; the game's lists of bodies use it so a
// body removed from the scene lives on while a list still holds it.
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& other) : items_(other.items_) { retainAll(); }
    RefVector& operator=(const RefVector& other)
    {
        if (this != &other) {
            RefVector copy(other);
            std::swap(items_, copy.items_);
        }
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* object)
    {
        object->retain();
        items_.push_back(object);
    }

    // Removes the first occurrence; true when one was found.
    bool eraseObject(T* object)
    {
        auto it = std::find(items_.begin(), items_.end(), object);
        if (it == items_.end()) {
            return false;
        }
        items_.erase(it);
        object->release();
        return true;
    }

    void erase(size_t index)
    {
        T* object = items_.at(index);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        object->release();
    }

    void clear()
    {
        std::vector<T*> old;
        old.swap(items_);
        for (T* object : old) {
            object->release();
        }
    }

    bool contains(const T* object) const { return std::find(items_.begin(), items_.end(), object) != items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* at(size_t index) const { return items_.at(index); }
    T* operator[](size_t index) const { return items_[index]; }
    T* front() const { return items_.front(); }
    T* back() const { return items_.back(); }

    typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return items_.end(); }
    const std::vector<T*>& raw() const { return items_; }

private:
    void retainAll() { for (T* object : items_) object->retain(); }

    std::vector<T*> items_;
};

} // namespace engine
