/*
 * Sets up containers sized to the visible area and, for the coloured kind, draws one untextured
 * quad over the content size. The LayerColor init overloads pass from fewest arguments to most and
 * end in Layer::init, so the size given to the last one replaces the visible size. The fill lives
 * in the node's own colour and opacity, which reach draw through its context.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"

namespace engine {

Layer* Layer::create()
{
    return createAutoreleased<Layer>();
}

bool Layer::init()
{
    if (!Node::init()) {
        return false;
    }
    // Position then ignores the anchor, but scale and rotation still pivot on the centre set next.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2{0.5f, 0.5f});
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

LayerColor* LayerColor::create()
{
    return createAutoreleased<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color)
{
    return createAutoreleased<LayerColor>(color);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    return createAutoreleased<LayerColor>(color, width, height);
}

bool LayerColor::init()
{
    // Alpha 0 makes draw return early until an opacity is set.
    return init(Color4B{0, 0, 0, 0});
}

bool LayerColor::init(const Color4B& color)
{
    const Size visible = Director::getInstance()->getVisibleSize();
    return init(color, visible.width, visible.height);
}

bool LayerColor::init(const Color4B& color, float width, float height)
{
    if (!Layer::init()) {
        return false;
    }
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(Size{width, height});
    return true;
}

void LayerColor::draw(Renderer& renderer, const DrawContext& self)
{
    const Size& size = getContentSize();
    if (self.parentOpacity == 0 || size.width <= 0.0f || size.height <= 0.0f) {
        return;
    }
    // Node::selfContext has already multiplied this layer's colour and opacity into these values.
    const Color4B tint{self.parentColor, self.parentOpacity};
    const Vertex corners[4] = {
        {self.transform.apply(Vec2{0.0f, 0.0f}), tint, Vec2{0.0f, 1.0f}},
        {self.transform.apply(Vec2{size.width, 0.0f}), tint, Vec2{1.0f, 1.0f}},
        {self.transform.apply(Vec2{size.width, size.height}), tint, Vec2{1.0f, 0.0f}},
        {self.transform.apply(Vec2{0.0f, size.height}), tint, Vec2{0.0f, 0.0f}},
    };
    renderer.drawQuad(nullptr, corners);
}

} // namespace engine
