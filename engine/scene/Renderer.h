#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Texture;

// One corner of a triangle in design points (y up), with its tint and texture coordinate (0..1, v down).
struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 uv;
};

// How a drawn colour mixes with the frame. Pictures are straight (not premultiplied) alpha, and
// so are vertex colours; the modes named after premultiplied factors are drawn with the
// straight-alpha equivalent, so a picture's opacity still fades it.
enum class BlendMode {
    Alpha,               // source alpha, one minus source alpha
    Additive,            // source alpha, one
    PremultipliedAlpha,  // source one, one minus source alpha, on premultiplied colour: the same look as Alpha
    OneDestinationAlpha, // source one, destination alpha, on premultiplied colour: adds where the frame is opaque
};

// Draws triangles into the current frame. Backends implement submit();
// this base clips against the stencil polygons pushed by clipping nodes
// (convex polygons, clipped on the CPU so every backend behaves the same).
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame(const Color4B& clearColor) = 0;
    virtual void endFrame() = 0;

    // texture may be null: plain coloured triangles.
    void drawTriangles(const Texture* texture, const std::vector<Vertex>& vertices,
                       BlendMode blend = BlendMode::Alpha);
    // Textured quads taller than this (design points) are drawn as bands of at most this height.
    static constexpr float kMaxBandHeight = 256.0f;
    // A textured quad: corners in order bottom-left, bottom-right, top-right, top-left.
    void drawQuad(const Texture* texture, const Vertex corners[4], BlendMode blend = BlendMode::Alpha);

    // Stencil: what is drawn until the matching pop lands only inside the polygon (world points).
    void pushClipPolygon(const std::vector<Vec2>& polygon);
    void popClipPolygon();
    bool hasClip() const { return !clipStack_.empty(); }

    // Design-space size of the frame being drawn.
    virtual Size getDesignSize() const = 0;

    // Triangles submitted since the last beginFrame (benchmarks and tests).
    size_t trianglesThisFrame() const { return trianglesThisFrame_; }

protected:
    virtual void submit(const Texture* texture, const std::vector<Vertex>& triangles, BlendMode blend) = 0;
    void resetFrameStats() { trianglesThisFrame_ = 0; }

private:
    std::vector<std::vector<Vec2>> clipStack_;
    size_t trianglesThisFrame_ = 0;
    // Scratch kept between calls: drawing a quad or clipping allocates nothing once warm.
    std::vector<Vertex> quad_;
    std::vector<Vertex> clipped_;
    std::vector<Vertex> shape_;
    std::vector<Vertex> clipInput_;
};

} // namespace engine
