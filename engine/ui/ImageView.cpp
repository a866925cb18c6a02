/*
 * Shows one picture through a child sprite and keeps widget size and sprite scale in step. Until a
 * size is set, the widget takes the picture's size; afterwards the picture is stretched to the
 * widget. The sprite's visibility doubles as the sign that a picture is loaded.
 */
#include "engine/ui/ImageView.h"

#include "engine/scene/Sprite.h"

namespace engine::ui {

ImageView* ImageView::create()
{
    return createAutoreleased<ImageView>();
}

ImageView* ImageView::create(const std::string& name, TextureResType type)
{
    return createAutoreleased<ImageView>(name, type);
}

bool ImageView::init()
{
    if (!Widget::init()) {
        return false;
    }
    renderer_ = Scale9Sprite::create();
    if (!renderer_) {
        return false;
    }
    Node::addChild(renderer_.get(), -1);
    return true;
}

bool ImageView::init(const std::string& name, TextureResType type)
{
    if (!init()) {
        return false;
    }
    loadTexture(name, type);
    return true;
}

void ImageView::loadTexture(const std::string& name, TextureResType type)
{
    textureName_ = name;
    // On failure the old picture is hidden, yet textureName_ already holds the new name.
    if (name.empty() || !applyPicture(*renderer_, name, type)) {
        renderer_->setVisible(false);
        return;
    }
    renderer_->setVisible(true);
    renderer_->setScale(1.0f);
    if (customSize_) {
        fitSpriteTo(*renderer_, getContentSize());
    } else {
        // Calls the base method, because the override would set customSize_ and pin this size for
        // later pictures.
        Widget::setContentSize(renderer_->getContentSize());
        fitSpriteTo(*renderer_, getContentSize());
    }
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    customSize_ = !ignore;
    if (ignore && renderer_->isVisible()) {
        renderer_->setScale(1.0f);
        Widget::setContentSize(renderer_->getContentSize());
        fitSpriteTo(*renderer_, getContentSize());
    }
}

void ImageView::setScale9Enabled(bool enabled)
{
    renderer_->setScale9Enabled(enabled);
    // With no picture there is nothing to fit; loadTexture() fits the next one.
    if (renderer_->isVisible()) {
        renderer_->setScale(1.0f);
        fitSpriteTo(*renderer_, getContentSize());
    }
}

bool ImageView::isScale9Enabled() const
{
    return renderer_->isScale9Enabled();
}

void ImageView::setCapInsets(const Rect& insets)
{
    renderer_->setCapInsets(insets);
}

const Rect& ImageView::getCapInsets() const
{
    return renderer_->getCapInsets();
}

void ImageView::setContentSize(const Size& size)
{
    customSize_ = true;
    Widget::setContentSize(size);
    // May be called before init() has made the renderer.
    if (renderer_ && renderer_->isVisible()) {
        renderer_->setScale(1.0f);
        fitSpriteTo(*renderer_, size);
    }
}

} // namespace engine::ui
