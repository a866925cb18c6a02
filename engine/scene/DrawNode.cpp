/*
 * Breaks shapes into coloured triangles when they are requested, then transforms and tints a copy
 * of them on every draw. Shapes are built from fans and bands, which both end in addTriangle().
 * The triangles stay in node space and pile up until clear(), so a shape is added once and not per
 * frame. Filled polygons also leave their outline in polygons_, which serves as clipping stencil.
 */
#include "engine/scene/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// The first point is not repeated at the end: radius 1, angle 0 and 4 segments give (1,0), (0,1),
// (-1,0), (0,-1). segments must not be zero, since it divides the full turn.
std::vector<Vec2> circlePoints(const Vec2& center, float radius, float angle, unsigned segments)
{
    std::vector<Vec2> points;
    points.reserve(segments);
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (unsigned i = 0; i < segments; ++i) {
        const float a = angle + step * static_cast<float>(i);
        points.push_back(Vec2{center.x + radius * std::cos(a), center.y + radius * std::sin(a)});
    }
    return points;
}

uint8_t scaleByte(uint8_t value, uint8_t by)
{
    // Widened first because the product does not fit a byte. The division rounds down: 200 scaled
    // by 128 is 25600 / 255, giving 100.
    return static_cast<uint8_t>(static_cast<unsigned>(value) * by / 255u);
}

} // namespace

DrawNode* DrawNode::create()
{
    return createAutoreleased<DrawNode>();
}

bool DrawNode::init()
{
    return Node::init();
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color)
{
    triangles_.push_back(Vertex{a, color, Vec2{}});
    triangles_.push_back(Vertex{b, color, Vec2{}});
    triangles_.push_back(Vertex{c, color, Vec2{}});
}

void DrawNode::addQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4B& color)
{
    // Both halves share the diagonal a-c, so the corners must be passed in order around the quad.
    addTriangle(a, b, c, color);
    addTriangle(a, c, d, color);
}

void DrawNode::addFan(const std::vector<Vec2>& points, const Color4B& color)
{
    // n points give n - 2 triangles around the first point, which fits convex outlines. Writing i
    // + 1 < size() avoids the unsigned wrap that size() - 1 has on an empty list.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        addTriangle(points[0], points[i], points[i + 1], color);
    }
}

void DrawNode::addBand(const Vec2& from, const Vec2& to, float halfWidth, const Color4B& color)
{
    const Vec2 along = (to - from).normalized();
    // A segment with no length has no direction to build a width from, so it adds nothing.
    if (along == Vec2{} || halfWidth <= 0.0f) {
        return;
    }
    // The direction turned a quarter left. From (0,0) to (10,0) with half-width 0.5, side is (0,
    // 0.5) and the band spans y -0.5 to 0.5.
    const Vec2 side = Vec2{-along.y, along.x} * halfWidth;
    addQuad(from - side, to - side, to + side, from + side, color);
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    if (vertices == nullptr || count < 3) {
        return;
    }
    drawPolygon(std::vector<Vec2>(vertices, vertices + count), fillColor, borderWidth, borderColor);
}

void DrawNode::drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    if (vertices.size() < 3) {
        return;
    }
    // Recorded before the alpha test, so a fully transparent polygon can still act as a stencil.
    polygons_.push_back(vertices);
    const Color4B fill = fillColor.toColor4B();
    if (fill.a > 0) {
        addFan(vertices, fill);
    }
    if (borderWidth > 0.0f) {
        const Color4B border = borderColor.toColor4B();
        for (size_t i = 0; i < vertices.size(); ++i) {
            // The modulo joins the last corner back to the first. Half the border width lies on
            // either side of the edge.
            addBand(vertices[i], vertices[(i + 1) % vertices.size()], borderWidth * 0.5f, border);
        }
    }
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    const std::vector<Vec2> corners{origin, Vec2{destination.x, origin.y}, destination, Vec2{origin.x, destination.y}};
    drawPolygon(corners, color, 0.0f, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    // Made of four lines, so unlike drawSolidRect() it adds no polygon for clipping.
    const Vec2 corners[4] = {origin, Vec2{destination.x, origin.y}, destination, Vec2{origin.x, destination.y}};
    for (int i = 0; i < 4; ++i) {
        drawLine(corners[i], corners[(i + 1) % 4], color);
    }
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    const Color4B c = color.toColor4B();
    // When both ends coincide the band is skipped and the dots alone remain, so the segment shows
    // as a disc.
    addBand(from, to, radius, c);
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color)
{
    addBand(from, to, 0.5f, color.toColor4B());
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color)
{
    if (radius <= 0.0f) {
        return;
    }
    addFan(circlePoints(position, radius, 0.0f, 24), color.toColor4B());
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                               const Color4F& color)
{
    if (radius <= 0.0f) {
        return;
    }
    // Fewer than three segments would enclose no area, so the count is raised to three.
    addFan(circlePoints(center, radius, angle, std::max(3u, segments)), color.toColor4B());
}

void DrawNode::clear()
{
    triangles_.clear();
    polygons_.clear();
}

void DrawNode::draw(Renderer& renderer, const DrawContext& self)
{
    if (triangles_.empty() || self.parentOpacity == 0) {
        return;
    }
    // A separate list keeps the stored triangles in node space with their own colours, ready for
    // the next draw under another transform or tint.
    std::vector<Vertex> world;
    world.reserve(triangles_.size());
    for (const Vertex& v : triangles_) {
        const Color4B tint{scaleByte(v.color.r, self.parentColor.r), scaleByte(v.color.g, self.parentColor.g),
                           scaleByte(v.color.b, self.parentColor.b), scaleByte(v.color.a, self.parentOpacity)};
        world.push_back(Vertex{self.transform.apply(v.position), tint, v.uv});
    }
    renderer.drawTriangles(nullptr, world, blend_);
}

} // namespace engine
