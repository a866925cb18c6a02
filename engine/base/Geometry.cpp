/*
 * Holds the out-of-line maths behind the value types: box union, byte and float colour conversion,
 * and inverting a transform or boxing its result.
 */
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

// Built by a constexpr constructor from constants, so these are ready before any dynamic
// initializer runs.
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::ORANGE{255, 127, 0};
const Color3B Color3B::GRAY{166, 166, 166};

Rect Rect::unionWithRect(const Rect& r) const
{
    // An empty rectangle still counts as a point: Rect{} joined with {10, 10, 5, 5} gives {0, 0,
    // 15, 15}.
    const float minX = std::min(getMinX(), r.getMinX());
    const float minY = std::min(getMinY(), r.getMinY());
    const float maxX = std::max(getMaxX(), r.getMaxX());
    const float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

static uint8_t toByte(float v)
{
    // Clamping comes first because converting an out-of-range float to a byte is undefined. Adding
    // 0.5 rounds to nearest: 0.5 gives 128, and 1.0 gives 255.5, cut to 255.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Color4B Color4F::toColor4B() const
{
    return {toByte(r), toByte(g), toByte(b), toByte(a)};
}

Color4F Color4F::fromColor4B(const Color4B& c)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

AffineTransform AffineTransform::inverted() const
{
    const float det = a * d - b * c;
    // A transform that flattens the plane, such as a zero scale, has no inverse.
    if (det == 0.0f) {
        return identity();
    }
    const float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The inverse matrix applied to the negated translation. With scale 2 and tx 10, det is 4 and
    // this gives -20 * 0.25 = -5, so 10 maps back to 0.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect AffineTransform::applyToRect(const Rect& rect) const
{
    // Rotation or skew can make any corner the extreme one, so all four are mapped. A quarter turn
    // takes {0, 0, 2, 1} to {-1, 0, 1, 2}.
    const Vec2 p[4] = {apply({rect.getMinX(), rect.getMinY()}), apply({rect.getMaxX(), rect.getMinY()}),
                       apply({rect.getMinX(), rect.getMaxY()}), apply({rect.getMaxX(), rect.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine
