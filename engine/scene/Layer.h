#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A full-screen container: the position is its lower-left corner.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    const char* getDescription() const override { return "Layer"; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    Layer() = default;
    ~Layer() override = default;
};

// A layer filled with one colour; the size defaults to the visible size.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const DrawContext& self) override;
    const char* getDescription() const override { return "LayerColor"; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    LayerColor() = default;
    ~LayerColor() override = default;
};

} // namespace engine
