/*
 * Steps a platform towards one of its two points and works out where its box goes next. The same
 * shift is added to the rider's desired position, and a rider beyond either edge is let go.
 * Arrival switches the target, so the next step heads back unless the platform is triggered.
 */
#include "game/actors/MovingPlatform.h"

#include "game/actors/Droppable.h"

namespace game {

namespace {

// One axis: `step` toward `to`, held there once passed.
float approach(float from, float to, float step)
{
    // A step of 5 from 98 towards 100 gives 103, held at 100. Equal values take the lower branch
    // and come out unchanged.
    if (from < to) {
        const float next = from + step;
        return next > to ? to : next;
    }
    const float next = from - step;
    return next < to ? to : next;
}

} // namespace

MovingPlatform* MovingPlatform::create(const char* frameName, const engine::Vec2& a, const engine::Vec2& b)
{
    return engine::createAutoreleased<MovingPlatform>(frameName, a, b);
}

bool MovingPlatform::init(const char* frameName, const engine::Vec2& a, const engine::Vec2& b)
{
    Sprite::init();
    initWithSpriteFrameName(frameName != nullptr ? frameName : "");
    pointA = a;
    pointB = b;
    return true;
}

void MovingPlatform::updatePosition(float dt)
{
    const engine::Vec2 c = getPosition();
    if (triggered && (!running || c == pointB)) {
        return;
    }
    const engine::Vec2 t = towardB ? pointB : pointA;
    const float step = 50.0f * dt;
    const engine::Vec2 next{approach(c.x, t.x, step), approach(c.y, t.y, step)};
    // Exact comparison works because approach returns the target itself. Both axes must be there:
    // over 100 by 40 points y arrives after 0.8 s and waits while x needs 2 s.
    if (next == t) {
        towardB = !towardB;
        running = false;
    }
    const engine::Vec2 delta = next - c;
    nextRect = RectOffset(getBoundingBox(), delta.x, delta.y);

    Droppable* const body = rider.get();
    if (body == nullptr) {
        return;
    }
    // Shifted first, since a box such as Hero's is built on desiredPosition.
    body->desiredPosition += delta;
    const engine::Rect box = body->collisionBoundingBox();
    const engine::Rect own = getBoundingBox();
    if (box.getMinX() > own.getMaxX() || box.getMinX() + body->getBoundingBox().size.width < own.getMinX()) {
        rider = nullptr;
        body->ridingPlatform = nullptr;
    }
}

engine::Rect MovingPlatform::RectOffset(const engine::Rect& rect, float dx, float dy)
{
    return engine::Rect{rect.origin.x + dx, rect.origin.y + dy, rect.size.width, rect.size.height};
}

} // namespace game
