#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

namespace game {

class Droppable;

// A platform sprite (not a body) that shuttles between two points at 50
// points/s per axis and carries its rider; a triggered one waits for a rider
// and stops for good at pointB.
class MovingPlatform : public engine::Sprite {
public:
    static MovingPlatform* create(const char* frameName, const engine::Vec2& a, const engine::Vec2& b);
    bool init(const char* frameName, const engine::Vec2& a, const engine::Vec2& b);

    // The platform step: works out nextRect and moves the rider; the sprite itself stays.
    void updatePosition(float dt);
    static engine::Rect RectOffset(const engine::Rect& rect, float dx, float dy);

    const char* getDescription() const override { return "MovingPlatform"; }

    engine::Vec2 pointA;
    engine::Vec2 pointB;
    engine::Rect nextRect;
    // Not owned.
    engine::WeakPtr<Droppable> rider;
    bool towardB = false;
    bool triggered = false;
    bool running = false;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    MovingPlatform() = default;
    ~MovingPlatform() override = default;
};

} // namespace game
