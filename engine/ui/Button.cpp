/*
 * Shows at most one of three overlapping picture sprites, chosen from the enabled, bright and
 * highlighted flags, with an optional title above them. init() makes the sprites, and the load
 * methods fill them and record which ones hold a picture. Loading, resizing and switching the
 * slicing end in refit(), which stretches the sprites to the button, centres the title and has
 * onPressStateChanged() choose the visible sprite again.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace engine::ui {

Button* Button::create()
{
    return createAutoreleased<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type)
{
    return createAutoreleased<Button>(normal, pressed, disabled, type);
}

bool Button::init()
{
    if (!Widget::init()) {
        return false;
    }
    normal_ = Scale9Sprite::create();
    pressed_ = Scale9Sprite::create();
    disabled_ = Scale9Sprite::create();
    if (!normal_ || !pressed_ || !disabled_) {
        return false;
    }
    for (Sprite* sprite : {normal_.get(), pressed_.get(), disabled_.get()}) {
        sprite->setVisible(false);
        // Below the title at 1 and children at 0. The three can share one level because no two are
        // visible together.
        Node::addChild(sprite, -2);
    }
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                  TextureResType type)
{
    if (!init()) {
        return false;
    }
    loadTextures(normal, pressed, disabled, type);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type)
{
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

bool Button::loadInto(Sprite& sprite, bool& loaded, const std::string& name, TextureResType type)
{
    // An empty name skips applyPicture() and marks the slot as having no picture.
    loaded = !name.empty() && applyPicture(sprite, name, type);
    return loaded;
}

void Button::loadTextureNormal(const std::string& name, TextureResType type)
{
    loadInto(*normal_, normalLoaded_, name, type);
    // Only the normal picture decides the button's size. The base method is called directly
    // because Button::setContentSize() would set customSize_ and stop later pictures from resizing
    // the button.
    if (normalLoaded_ && !customSize_) {
        Widget::setContentSize(normal_->getContentSize());
    }
    refit();
}

void Button::loadTexturePressed(const std::string& name, TextureResType type)
{
    loadInto(*pressed_, pressedLoaded_, name, type);
    refit();
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type)
{
    loadInto(*disabled_, disabledLoaded_, name, type);
    refit();
}

void Button::ignoreContentAdaptWithSize(bool ignore)
{
    customSize_ = !ignore;
    // Without a normal picture the current size stays until loadTextureNormal() succeeds.
    if (ignore && normalLoaded_) {
        Widget::setContentSize(normal_->getContentSize());
    }
    refit();
}

void Button::setContentSize(const Size& size)
{
    customSize_ = true;
    Widget::setContentSize(size);
    // The sprites do not exist before init(), and refit() dereferences them.
    if (normal_) {
        refit();
    }
}

void Button::setScale9Enabled(bool enabled)
{
    scale9Enabled_ = enabled;
    for (Scale9Sprite* sprite : {normal_.get(), pressed_.get(), disabled_.get()}) {
        sprite->setScale9Enabled(enabled);
        sprite->setScale(1.0f);
    }
    refit();
}

void Button::setCapInsets(const Rect& insets)
{
    capInsets_ = insets;
    for (Scale9Sprite* sprite : {normal_.get(), pressed_.get(), disabled_.get()}) {
        sprite->setCapInsets(insets);
    }
}

Sprite* Button::getShownRenderer() const
{
    for (Sprite* sprite : {normal_.get(), pressed_.get(), disabled_.get()}) {
        if (sprite != nullptr && sprite->isVisible()) {
            return sprite;
        }
    }
    return nullptr;
}

void Button::refit()
{
    const Size& size = getContentSize();
    for (Sprite* sprite : {normal_.get(), pressed_.get(), disabled_.get()}) {
        fitSpriteTo(*sprite, size);
    }
    if (title_) {
        title_->setPosition(Vec2{size.width * 0.5f, size.height * 0.5f});
    }
    // Comes last because the fitting above overwrites the press zoom, which this puts back.
    onPressStateChanged();
}

void Button::onPressStateChanged()
{
    if (!normal_) {
        return;
    }
    normal_->setVisible(false);
    pressed_->setVisible(false);
    disabled_->setVisible(false);
    // The pictures were fitted at scale s; pressing zooms the normal one by (1 + zoom).
    fitSpriteTo(*normal_, getContentSize());
    // Disabled or dimmed wins over pressed. The normal picture stands in for a missing disabled
    // one; with neither loaded, nothing is shown.
    if (!enabled_ || !bright_) {
        (disabledLoaded_ ? disabled_ : normal_)->setVisible(disabledLoaded_ || normalLoaded_);
        return;
    }
    if (highlighted_ && pressedLoaded_) {
        pressed_->setVisible(true);
        return;
    }
    normal_->setVisible(normalLoaded_);
    if (highlighted_ && pressedActionEnabled_) {
        // A fitted scale of 2 with zoom 0.1 becomes 2.2. The fresh fit above keeps repeated calls
        // from compounding it to 2.42.
        normal_->setScale(normal_->getScaleX() * (1.0f + zoomScale_), normal_->getScaleY() * (1.0f + zoomScale_));
    }
}

void Button::setTitleText(const std::string& text)
{
    titleText_ = text;
    rebuildTitle();
}

std::string Button::getTitleText() const
{
    return titleText_;
}

void Button::setTitleFontName(const std::string& font)
{
    titleFont_ = font;
    rebuildTitle();
}

void Button::setTitleFontSize(float size)
{
    titleFontSize_ = size;
    rebuildTitle();
}

void Button::setTitleColor(const Color3B& color)
{
    titleColor_ = color;
    rebuildTitle();
}

void Button::rebuildTitle()
{
    // The label is made by the first title setter called, from the values stored so far. If
    // creation fails, title_ stays null and the next setter tries again.
    if (!title_) {
        title_ = titleFont_.empty() ? Label::createWithSystemFont(titleText_, "", titleFontSize_)
                                    : Label::createWithTTF(titleText_, titleFont_, titleFontSize_);
        if (!title_) {
            return;
        }
        title_->setAnchorPoint(Vec2{0.5f, 0.5f});
        Node::addChild(title_.get(), 1);
    } else {
        if (!titleFont_.empty()) {
            title_->setTTFFont(titleFont_);
        }
        title_->setFontSize(titleFontSize_);
        title_->setString(titleText_);
    }
    title_->setTextColor(Color4B(titleColor_, 255));
    // Centred here as well as in refit(), since a title may arrive after the last size change.
    const Size& size = getContentSize();
    title_->setPosition(Vec2{size.width * 0.5f, size.height * 0.5f});
}

} // namespace engine::ui
