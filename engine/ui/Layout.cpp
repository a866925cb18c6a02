/*
 * Draws a panel's background and, when asked, clips what is drawn inside it. visit() wraps the
 * normal traversal in a clip polygon, and draw() paints the solid colour first and the picture
 * over it. The picture sprite is made on first use by whichever background setter runs first, so
 * slicing and insets can be set before a picture is.
 */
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
    if (!Widget::init()) {
        return false;
    }
    // Panels and lists are placed by their lower-left corner.
    setAnchorPoint(Vec2{0.0f, 0.0f});
    return true;
}

void Layout::setBackGroundImage(const std::string& name, TextureResType type)
{
    if (!backgroundImage_) {
        backgroundImage_ = Scale9Sprite::create();
        if (!backgroundImage_) {
            return;
        }
    }
    // An empty or failed name keeps the sprite with its slicing and insets; the flag alone stops
    // draw() from showing it.
    backgroundImageLoaded_ = !name.empty() && applyPicture(*backgroundImage_, name, type);
    backgroundImage_->setScale(1.0f);
    fitSpriteTo(*backgroundImage_, getContentSize());
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (!backgroundImage_) {
        backgroundImage_ = Scale9Sprite::create();
    }
    backgroundImage_->setScale9Enabled(enabled);
    backgroundImage_->setScale(1.0f);
    fitSpriteTo(*backgroundImage_, getContentSize());
}

bool Layout::isBackGroundImageScale9Enabled() const
{
    return backgroundImage_ && backgroundImage_->isScale9Enabled();
}

void Layout::setBackGroundImageCapInsets(const Rect& insets)
{
    if (!backgroundImage_) {
        backgroundImage_ = Scale9Sprite::create();
    }
    backgroundImage_->setCapInsets(insets);
}

const Rect& Layout::getBackGroundImageCapInsets() const
{
    // Static, so the returned reference stays valid when there is no sprite.
    static const Rect none;
    return backgroundImage_ ? backgroundImage_->getCapInsets() : none;
}

void Layout::setContentSize(const Size& size)
{
    Widget::setContentSize(size);
    if (backgroundImage_) {
        fitSpriteTo(*backgroundImage_, size);
    }
}

void Layout::visit(Renderer& renderer, const DrawContext& parent)
{
    if (!clippingEnabled_ || !isVisible()) {
        Widget::visit(renderer, parent);
        return;
    }
    // The polygon is in world coordinates, so a rotated panel clips to its rotated shape.
    // Widget::visit() still gets the parent's context, not this transform.
    const AffineTransform world = parent.transform.concat(getNodeToParentTransform());
    const Size& size = getContentSize();
    const std::vector<Vec2> polygon{world.apply(Vec2{0.0f, 0.0f}), world.apply(Vec2{size.width, 0.0f}),
                                    world.apply(Vec2{size.width, size.height}),
                                    world.apply(Vec2{0.0f, size.height})};
    renderer.pushClipPolygon(polygon);
    Widget::visit(renderer, parent);
    // Must match the push above, or the clip would go on affecting whatever is drawn next.
    renderer.popClipPolygon();
}

void Layout::draw(Renderer& renderer, const DrawContext& self)
{
    const Size& size = getContentSize();
    // An empty panel paints no background.
    if (size.width <= 0.0f || size.height <= 0.0f) {
        return;
    }
    drawBackgroundColor(renderer, self);
    if (backgroundImage_ && backgroundImageLoaded_) {
        // The sprite is not in the child list, so it is visited by hand with the context a child
        // would get.
        backgroundImage_->visit(renderer, childContext(self));
    }
}

void Layout::drawBackgroundColor(Renderer& renderer, const DrawContext& self)
{
    if (backgroundType_ != BackgroundColorType::Solid) {
        return;
    }
    const Size& size = getContentSize();
    // Scales the colour's opacity by the inherited one: 128 * 128 / 255 gives 64 after truncation.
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
