/*
 * Holds one touch's start, previous and current positions, which setTouchInfo moves forward
 * together.
 */
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// The finger (or mouse) in design points, y up.
class Touch : public Ref {
public:
    Touch() = default;
    bool init() { return true; }

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previousLocation_; }
    Vec2 getStartLocation() const { return startLocation_; }
    Vec2 getDelta() const { return location_ - previousLocation_; }

    void setTouchInfo(int id, const Vec2& location)
    {
        id_ = id;
        // The first call has no earlier position, so the delta is zero. Calls with (10, 10) and
        // then (13, 14) give a delta of (3, 4).
        previousLocation_ = started_ ? location_ : location;
        if (!started_) {
            startLocation_ = location;
            started_ = true;
        }
        location_ = location;
    }

private:
    int id_ = 0;
    Vec2 location_;
    Vec2 previousLocation_;
    Vec2 startLocation_;
    bool started_ = false;
};

} // namespace engine
