/*
 * Wraps one Label child in a widget. Setters hand their value to the label, and those that can
 * change its measured size then call fitToLabel, so the widget's size and the label's position
 * stay in step; colour, alignment and shadow skip that step. The label is made in init, and apart
 * from setContentSize the methods use it without a check, so they need a successful init first.
 */
#include "engine/ui/Text.h"

namespace engine::ui {

Text* Text::create()
{
    return createAutoreleased<Text>();
}

Text* Text::create(const std::string& text, const std::string& font, float fontSize)
{
    return createAutoreleased<Text>(text, font, fontSize);
}

bool Text::init()
{
    return init("", "", 20.0f);
}

bool Text::init(const std::string& text, const std::string& font, float fontSize)
{
    if (!Widget::init()) {
        return false;
    }
    fontName_ = font;
    // An empty font name selects the system font; a non-empty one is taken as a TrueType font.
    label_ = font.empty() ? Label::createWithSystemFont(text, "", fontSize)
                          : Label::createWithTTF(text, font, fontSize);
    if (!label_) {
        return false;
    }
    label_->setAnchorPoint(Vec2{0.5f, 0.5f});
    Node::addChild(label_.get(), -1);
    fitToLabel();
    return true;
}

void Text::fitToLabel()
{
    // The base version is named explicitly: Text's own override would set the label's dimensions
    // and call back here without end.
    Widget::setContentSize(label_->getContentSize());
    const Size& size = getContentSize();
    // A label of 80 x 20 goes to (40, 10); with its anchor in the middle it covers the widget
    // exactly.
    label_->setPosition(Vec2{size.width * 0.5f, size.height * 0.5f});
}

void Text::setContentSize(const Size& size)
{
    // A size given from outside is a text area.
    if (label_) {
        label_->setDimensions(size);
        fitToLabel();
    } else {
        // Before the label exists only the widget's own size changes, and init later replaces it
        // with the label's size.
        Widget::setContentSize(size);
    }
}

void Text::setString(const std::string& text)
{
    label_->setString(text);
    fitToLabel();
}

const std::string& Text::getString() const
{
    return label_->getString();
}

void Text::setFontName(const std::string& font)
{
    fontName_ = font;
    label_->setTTFFont(font);
    fitToLabel();
}

void Text::setFontSize(float size)
{
    label_->setFontSize(size);
    fitToLabel();
}

float Text::getFontSize() const
{
    return label_->getFontSize();
}

void Text::setTextColor(const Color4B& color)
{
    label_->setTextColor(color);
}

const Color4B& Text::getTextColor() const
{
    return label_->getTextColor();
}

void Text::setTextAreaSize(const Size& size)
{
    label_->setDimensions(size);
    fitToLabel();
}

const Size& Text::getTextAreaSize() const
{
    return label_->getDimensions();
}

void Text::setTextHorizontalAlignment(TextHAlign align)
{
    label_->setHorizontalAlignment(align);
}

TextHAlign Text::getTextHorizontalAlignment() const
{
    return label_->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlign align)
{
    label_->setVerticalAlignment(align);
}

TextVAlign Text::getTextVerticalAlignment() const
{
    return label_->getVerticalAlignment();
}

void Text::enableOutline(const Color4B& color, int size)
{
    label_->enableOutline(color, size);
    fitToLabel();
}

void Text::enableShadow(const Color4B& color, const Size& offset)
{
    label_->enableShadow(color, offset);
}

} // namespace engine::ui
