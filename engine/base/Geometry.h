/*
 * Defines the small value types that carry positions, boxes, colours and 2D transforms. They own
 * no resources and share no mutable state, so they can be copied freely. Rect is built from a Vec2
 * and a Size and derives its edges on demand, while AffineTransform maps Vec2 points and, through
 * its corners, whole Rects. Most of the work is inline and constexpr.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    // Declared because the two-value constructor below would otherwise suppress the implicit
    // default one.
    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact float comparison with no tolerance, so results reached by different arithmetic may
    // differ in the last bit and compare unequal.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Spares the square root when lengths are merely compared; compare it with a squared limit, so
    // 25 for a distance of 5.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    Vec2 normalized() const
    {
        const float len = length();
        // The zero vector has no direction and comes back as zero instead of dividing by zero. {3,
        // 4} has length 5 and gives {0.6, 0.8}.
        return len > 0.0f ? Vec2{x / len, y / len} : Vec2{};
    }
    // Angle of the vector in radians, from the +x axis.
    float angle() const { return std::atan2(y, x); }
};

// Lets the scalar stand on the left, which a member operator cannot do.
constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// Stored as one corner plus a size, so moving origin shifts both edges. The min and max getters do
// not sort, so their names hold for sizes of zero or more.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    // Edges count as inside, as the battle's boxes expect.
    constexpr bool containsPoint(const Vec2& p) const
    {
        // {0, 0, 10, 10} holds the point (10, 10), and a rectangle of zero size still holds its
        // own origin.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const
    {
        // Two boxes are apart when a gap separates them on either axis. The comparisons are
        // strict, so touching counts: {0, 0, 10, 10} meets {10, 0, 5, 5}.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // Compares the stored fields exactly, with no tolerance for rounding.
    constexpr bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    constexpr bool operator==(const Rect& r) const { return equals(r); }
    // Smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const;
};

struct Color3B {
    // Defaults to white, as do the two colour types below.
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B RED;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B YELLOW;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Widens a three-channel colour; alpha has to be given, so opacity is a choice at the call.
    constexpr Color4B(const Color3B& c, uint8_t alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
};

struct Color4F {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Channels outside 0 to 1 are clamped before rounding, so brighter-than-white values are lost.
    Color4B toColor4B() const;
    // Maps 255 to 1.0; converting back with toColor4B() restores the same bytes, since rounding
    // absorbs the float error.
    static Color4F fromColor4B(const Color4B& c);
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // These defaults are the identity matrix, and identity() relies on them by returning an empty
    // initializer.
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    static constexpr AffineTransform identity() { return {}; }

    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after other: result(p) = this(other(p)).
    constexpr AffineTransform concat(const AffineTransform& other) const
    {
        // Order matters. A scale by 2 concat a move by 10 gives tx = 2 * 10 = 20, so x = 1 maps to
        // 22; the move concat the scale gives 12.
        return {a * other.a + c * other.b,   b * other.a + d * other.b,   a * other.c + c * other.d,
                b * other.c + d * other.d,   a * other.tx + c * other.ty + tx, b * other.tx + d * other.ty + ty};
    }
    // Returns the identity when the determinant is exactly zero, so the result alone does not tell
    // a caller that inversion was impossible.
    AffineTransform inverted() const;
    // Axis-aligned box of the transformed rectangle (always a positive size).
    Rect applyToRect(const Rect& r) const;
};

} // namespace engine
