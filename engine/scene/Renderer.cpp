/*
 * Turns textured quads and loose triangles into triangle lists and hands them to the backend's
 * submit(). drawQuad() splits its quad into triangles and passes them to drawTriangles(), which
 * cuts each one against every polygon on the clip stack before submitting what is left. Clip
 * polygons are pushed and popped around the drawing they limit, and nested ones intersect. The
 * scratch vectors are overwritten by each call, so their contents mean nothing between calls.
 */
#include "engine/scene/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Rounds to the nearest value: 255 to 0 at t 0.25 gives 191.25, stored as 191. t must stay within
// 0..1 or the result may not fit a byte.
uint8_t lerpByte(uint8_t a, uint8_t b, float t)
{
    return static_cast<uint8_t>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - a) * t));
}

Vertex lerpVertex(const Vertex& a, const Vertex& b, float t)
{
    Vertex v;
    v.position = a.position + (b.position - a.position) * t;
    v.uv = a.uv + (b.uv - a.uv) * t;
    v.color = Color4B{lerpByte(a.color.r, b.color.r, t), lerpByte(a.color.g, b.color.g, t),
                      lerpByte(a.color.b, b.color.b, t), lerpByte(a.color.a, b.color.a, t)};
    return v;
}

float cross(const Vec2& a, const Vec2& b)
{
    return a.x * b.y - a.y * b.x;
}

// Shoelace formula, positive for counter-clockwise points with y up: the square (0,0) (1,0) (1,1)
// (0,1) gives 1, and -1 when listed backwards.
float signedArea(const std::vector<Vec2>& polygon)
{
    float area = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        area += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
    }
    return area * 0.5f;
}

// Sutherland-Hodgman against one convex polygon; either winding.
void clipAgainst(const std::vector<Vec2>& clip, std::vector<Vertex>& shape, std::vector<Vertex>& input)
{
    // Flips the sign of the side test for clockwise polygons, so that inside is never negative.
    const float winding = signedArea(clip) >= 0.0f ? 1.0f : -1.0f;
    for (size_t e = 0; e < clip.size() && !shape.empty(); ++e) {
        const Vec2 from = clip[e];
        const Vec2 edge = clip[(e + 1) % clip.size()] - from;
        const auto side = [&](const Vertex& v) { return cross(edge, v.position - from) * winding; };
        // The result of the previous edge becomes the input of this one. Swapping keeps both
        // buffers' capacity, and the two must be different vectors.
        input.swap(shape);
        shape.clear();
        for (size_t i = 0; i < input.size(); ++i) {
            const Vertex& current = input[i];
            const Vertex& next = input[(i + 1) % input.size()];
            const float sc = side(current);
            const float sn = side(next);
            if (sc >= 0.0f) {
                shape.push_back(current);
            }
            // The side crosses the clip edge, so a vertex is added where they meet. Distances 3
            // and -1 give t = 3 / 4. The signs differ here, so the divisor cannot be zero.
            if ((sc >= 0.0f) != (sn >= 0.0f)) {
                shape.push_back(lerpVertex(current, next, sc / (sc - sn)));
            }
        }
    }
}

} // namespace

void Renderer::drawTriangles(const Texture* texture, const std::vector<Vertex>& vertices, BlendMode blend)
{
    // Leftover vertices that make no whole triangle are dropped: 7 vertices draw as 6.
    const size_t usable = vertices.size() - vertices.size() % 3;
    if (usable == 0) {
        return;
    }
    if (clipStack_.empty()) {
        trianglesThisFrame_ += usable / 3;
        if (usable == vertices.size()) {
            submit(texture, vertices, blend);
        } else {
            clipped_.assign(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(usable));
            submit(texture, clipped_, blend);
        }
        return;
    }
    clipped_.clear();
    for (size_t i = 0; i < usable; i += 3) {
        shape_.assign(vertices.begin() + static_cast<std::ptrdiff_t>(i),
                      vertices.begin() + static_cast<std::ptrdiff_t>(i + 3));
        for (const std::vector<Vec2>& clip : clipStack_) {
            // An empty polygon has no edges to cut with and would let the triangle through whole,
            // so anything under three points hides everything instead.
            if (clip.size() < 3) {
                shape_.clear();
            }
            clipAgainst(clip, shape_, clipInput_);
        }
        // The clipped piece is convex: a fan covers it.
        for (size_t k = 1; k + 1 < shape_.size(); ++k) {
            clipped_.push_back(shape_[0]);
            clipped_.push_back(shape_[k]);
            clipped_.push_back(shape_[k + 1]);
        }
    }
    if (!clipped_.empty()) {
        trianglesThisFrame_ += clipped_.size() / 3;
        submit(texture, clipped_, blend);
    }
}

void Renderer::drawQuad(const Texture* texture, const Vertex corners[4], BlendMode blend)
{
    // Unturned quads go whole: the software backend blits them, which samples right at any height.
    const bool unturned = (corners[0].position.y == corners[1].position.y && corners[2].position.y == corners[3].position.y &&
                           corners[0].position.x == corners[3].position.x && corners[1].position.x == corners[2].position.x) ||
                          (corners[0].position.x == corners[1].position.x && corners[2].position.x == corners[3].position.x &&
                           corners[0].position.y == corners[3].position.y && corners[1].position.y == corners[2].position.y);
    // SDL's software renderer samples the wrong texels when a tall textured quad maps to rows far
    // down a tall atlas (its fixed-point stepping overflows), so tall turned quads go as bands.
    float top = corners[0].position.y;
    float bottom = top;
    for (int i = 1; i < 4; ++i) {
        top = std::max(top, corners[i].position.y);
        bottom = std::min(bottom, corners[i].position.y);
    }
    // The height is that of the turned quad's bounds: 600 points give ceil(600 / 256) = 3 bands.
    // Untextured quads have no texels to sample, so one band is enough.
    const int bands = texture == nullptr || unturned
                          ? 1
                          : std::max(1, static_cast<int>(std::ceil((top - bottom) / kMaxBandHeight)));
    // Each band is two triangles sharing its corners 0 and 2; the backend may reorder them.
    quad_.clear();
    // Corners run bottom-left, bottom-right, top-right, top-left: bands step from edge 0-1 to edge 3-2.
    Vertex lowLeft = corners[0];
    Vertex lowRight = corners[1];
    for (int band = 1; band <= bands; ++band) {
        const float t = static_cast<float>(band) / static_cast<float>(bands);
        // The last band takes the real corners, so rounding in the interpolation cannot move the
        // quad's far edge.
        const Vertex highLeft = band == bands ? corners[3] : lerpVertex(corners[0], corners[3], t);
        const Vertex highRight = band == bands ? corners[2] : lerpVertex(corners[1], corners[2], t);
        quad_.insert(quad_.end(), {lowLeft, lowRight, highRight, lowLeft, highRight, highLeft});
        lowLeft = highLeft;
        lowRight = highRight;
    }
    // quad_ has to stay separate from clipped_, which drawTriangles() rewrites while still reading
    // this list.
    drawTriangles(texture, quad_, blend);
}

void Renderer::pushClipPolygon(const std::vector<Vec2>& polygon)
{
    clipStack_.push_back(polygon);
}

void Renderer::popClipPolygon()
{
    if (!clipStack_.empty()) {
        clipStack_.pop_back();
    }
}

} // namespace engine
