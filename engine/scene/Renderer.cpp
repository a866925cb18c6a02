#include "engine/scene/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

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

float signedArea(const std::vector<Vec2>& polygon)
{
    float area = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        area += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
    }
    return area * 0.5f;
}

// Sutherland-Hodgman against one convex polygon; either winding.
void clipAgainst(const std::vector<Vec2>& clip, std::vector<Vertex>& shape)
{
    const float winding = signedArea(clip) >= 0.0f ? 1.0f : -1.0f;
    std::vector<Vertex> input;
    for (size_t e = 0; e < clip.size() && !shape.empty(); ++e) {
        const Vec2 from = clip[e];
        const Vec2 edge = clip[(e + 1) % clip.size()] - from;
        const auto side = [&](const Vertex& v) { return cross(edge, v.position - from) * winding; };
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
            if ((sc >= 0.0f) != (sn >= 0.0f)) {
                shape.push_back(lerpVertex(current, next, sc / (sc - sn)));
            }
        }
    }
}

} // namespace

void Renderer::drawTriangles(const Texture* texture, const std::vector<Vertex>& vertices, BlendMode blend)
{
    const size_t usable = vertices.size() - vertices.size() % 3;
    if (usable == 0) {
        return;
    }
    if (clipStack_.empty()) {
        trianglesThisFrame_ += usable / 3;
        if (usable == vertices.size()) {
            submit(texture, vertices, blend);
        } else {
            submit(texture, std::vector<Vertex>(vertices.begin(), vertices.begin() + usable), blend);
        }
        return;
    }
    std::vector<Vertex> out;
    std::vector<Vertex> shape;
    for (size_t i = 0; i < usable; i += 3) {
        shape.assign(vertices.begin() + static_cast<std::ptrdiff_t>(i),
                     vertices.begin() + static_cast<std::ptrdiff_t>(i + 3));
        for (const std::vector<Vec2>& clip : clipStack_) {
            if (clip.size() < 3) {
                shape.clear();
            }
            clipAgainst(clip, shape);
        }
        // The clipped piece is convex: a fan covers it.
        for (size_t k = 1; k + 1 < shape.size(); ++k) {
            out.push_back(shape[0]);
            out.push_back(shape[k]);
            out.push_back(shape[k + 1]);
        }
    }
    if (!out.empty()) {
        trianglesThisFrame_ += out.size() / 3;
        submit(texture, out, blend);
    }
}

void Renderer::drawQuad(const Texture* texture, const Vertex corners[4], BlendMode blend)
{
    // SDL's software renderer samples the wrong texels when a tall textured quad maps to rows far
    // down a tall atlas (its fixed-point stepping overflows), so tall quads go as bands.
    float top = corners[0].position.y;
    float bottom = top;
    for (int i = 1; i < 4; ++i) {
        top = std::max(top, corners[i].position.y);
        bottom = std::min(bottom, corners[i].position.y);
    }
    const int bands = texture == nullptr ? 1 : std::max(1, static_cast<int>(std::ceil((top - bottom) / kMaxBandHeight)));
    std::vector<Vertex> triangles;
    triangles.reserve(static_cast<size_t>(bands) * 6);
    // Corners run bottom-left, bottom-right, top-right, top-left: bands step from edge 0-1 to edge 3-2.
    Vertex lowLeft = corners[0];
    Vertex lowRight = corners[1];
    for (int band = 1; band <= bands; ++band) {
        const float t = static_cast<float>(band) / static_cast<float>(bands);
        const Vertex highLeft = band == bands ? corners[3] : lerpVertex(corners[0], corners[3], t);
        const Vertex highRight = band == bands ? corners[2] : lerpVertex(corners[1], corners[2], t);
        triangles.insert(triangles.end(), {lowLeft, lowRight, highRight, lowLeft, highRight, highLeft});
        lowLeft = highLeft;
        lowRight = highRight;
    }
    drawTriangles(texture, triangles, blend);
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
