#pragma once

#include "engine/scene/Sprite.h"

namespace engine::ui {

// A sprite that can draw its picture nine-sliced: the corners keep their pixel size, the edges
// stretch along one axis and the centre along both, so a panel or button of any size keeps its
// border. Off (the default) it is a plain sprite.
class Scale9Sprite : public Sprite {
public:
    static Scale9Sprite* create();

    void setScale9Enabled(bool enabled) { scale9Enabled_ = enabled; }
    bool isScale9Enabled() const { return scale9Enabled_; }
    // The stretching centre of the picture in its own pixels (x, y from the top-left corner, y
    // down, then width and height). An empty rect: the middle third each way.
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    // The box filled while nine-sliced, centred on the sprite's own box; (0, 0) draws nothing.
    void setPreferredSize(const Size& size) { preferredSize_ = size; }
    const Size& getPreferredSize() const { return preferredSize_; }

    void draw(Renderer& renderer, const DrawContext& self) override;
    const char* getDescription() const override { return "Sprite"; }

    // The nine-sliced triangles draw() submits (tests); empty when there is nothing to draw.
    std::vector<Vertex> buildSlices(const DrawContext& self) const;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Scale9Sprite() = default;

private:
    bool scale9Enabled_ = false;
    Rect capInsets_;
    Size preferredSize_;
};

} // namespace engine::ui
