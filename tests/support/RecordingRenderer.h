#pragma once

#include <vector>

#include "engine/scene/Renderer.h"
#include "engine/scene/Texture.h"

namespace testsupport {

// Keeps every submitted batch of triangles (after clipping) for inspection.
// beginFrame forgets the previous frame.
class RecordingRenderer : public engine::Renderer {
public:
    struct Batch {
        const engine::Texture* texture = nullptr;
        unsigned textureId = 0;
        engine::BlendMode blend = engine::BlendMode::Alpha;
        std::vector<engine::Vertex> vertices;
    };

    explicit RecordingRenderer(const engine::Size& designSize = engine::Size{640.0f, 1136.0f})
        : designSize_(designSize)
    {
    }

    void beginFrame(const engine::Color4B& clearColor) override;
    void endFrame() override { ++framesEnded_; }
    engine::Size getDesignSize() const override { return designSize_; }

    const std::vector<Batch>& batches() const { return batches_; }
    // Every vertex of the frame in submission order.
    std::vector<engine::Vertex> allVertices() const;
    size_t triangleCount() const;
    // Textures in submission order (null for plain colour).
    std::vector<const engine::Texture*> textures() const;
    void clear() { batches_.clear(); }

    unsigned framesBegun() const { return framesBegun_; }
    unsigned framesEnded() const { return framesEnded_; }
    const engine::Color4B& lastClearColor() const { return clearColor_; }

protected:
    void submit(const engine::Texture* texture, const std::vector<engine::Vertex>& triangles,
                engine::BlendMode blend) override;

private:
    engine::Size designSize_;
    std::vector<Batch> batches_;
    unsigned framesBegun_ = 0;
    unsigned framesEnded_ = 0;
    engine::Color4B clearColor_;
};

} // namespace testsupport
