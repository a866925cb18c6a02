#pragma once

#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"

namespace engine {

// Shapes kept as coloured triangles in node space until clear().
class DrawNode : public Node {
public:
    static DrawNode* create();
    bool init() override;

    // Filled convex polygon with an optional border of borderWidth points centred on its edges.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // Outline one point wide.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // Thick line with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color);
    void clear();

    // Every polygon given to drawPolygon/drawSolidRect, in node space (clipping stencils).
    const std::vector<std::vector<Vec2>>& getPolygons() const { return polygons_; }
    const std::vector<Vertex>& getTriangles() const { return triangles_; }

    void setBlendMode(BlendMode mode) { blend_ = mode; }
    void draw(Renderer& renderer, const DrawContext& self) override;
    const char* getDescription() const override { return "DrawNode"; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    DrawNode() = default;
    ~DrawNode() override = default;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    void addQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4B& color);
    void addFan(const std::vector<Vec2>& points, const Color4B& color);
    // A band of the given half-width along a segment.
    void addBand(const Vec2& from, const Vec2& to, float halfWidth, const Color4B& color);

    std::vector<Vertex> triangles_;
    std::vector<std::vector<Vec2>> polygons_;
    BlendMode blend_ = BlendMode::Alpha;
};

} // namespace engine
