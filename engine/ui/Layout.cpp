#include "engine/ui/Layout.h"

#include <vector>

#include "engine/scene/Renderer.h"

namespace engine::ui {

Layout* Layout::create()
{
    return createAutoreleased<Layout>();
}

bool Layout::init()
{
    return Widget::init();
}

void Layout::visit(Renderer& renderer, const DrawContext& parent)
{
    if (!clippingEnabled_ || !isVisible()) {
        Widget::visit(renderer, parent);
        return;
    }
    const AffineTransform world = parent.transform.concat(getNodeToParentTransform());
    const Size& size = getContentSize();
    const std::vector<Vec2> polygon{world.apply(Vec2{0.0f, 0.0f}), world.apply(Vec2{size.width, 0.0f}),
                                    world.apply(Vec2{size.width, size.height}),
                                    world.apply(Vec2{0.0f, size.height})};
    renderer.pushClipPolygon(polygon);
    Widget::visit(renderer, parent);
    renderer.popClipPolygon();
}

void Layout::draw(Renderer& renderer, const DrawContext& self)
{
    if (backgroundType_ != BackgroundColorType::Solid) {
        return;
    }
    const Size& size = getContentSize();
    if (size.width <= 0.0f || size.height <= 0.0f) {
        return;
    }
    const auto alpha = static_cast<uint8_t>(backgroundOpacity_ * self.parentOpacity / 255);
    const Color4B color(backgroundColor_, alpha);
    const Vertex corners[4] = {
        {self.transform.apply(Vec2{0.0f, 0.0f}), color, Vec2{0.0f, 1.0f}},
        {self.transform.apply(Vec2{size.width, 0.0f}), color, Vec2{1.0f, 1.0f}},
        {self.transform.apply(Vec2{size.width, size.height}), color, Vec2{1.0f, 0.0f}},
        {self.transform.apply(Vec2{0.0f, size.height}), color, Vec2{0.0f, 0.0f}},
    };
    renderer.drawQuad(nullptr, corners);
}

} // namespace engine::ui
