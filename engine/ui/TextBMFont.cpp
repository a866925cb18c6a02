/*
 * Shows text through a bitmap-font label that exists only after a font file has loaded. Until then
 * the string is kept in pendingText_, and setFntFile builds the label from it. Changing the font
 * replaces the label as a whole and carries its text over.
 */
#include "engine/ui/TextBMFont.h"

namespace engine::ui {

TextBMFont* TextBMFont::create()
{
    return createAutoreleased<TextBMFont>();
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile)
{
    return createAutoreleased<TextBMFont>(text, fntFile);
}

bool TextBMFont::init()
{
    return init("", "");
}

bool TextBMFont::init(const std::string& text, const std::string& fntFile)
{
    if (!Widget::init()) {
        return false;
    }
    pendingText_ = text;
    if (!fntFile.empty()) {
        // With an empty file name init still succeeds, and the widget simply has no label yet.
        setFntFile(fntFile);
    }
    return true;
}

void TextBMFont::setFntFile(const std::string& fntFile)
{
    fntFile_ = fntFile;
    const std::string text = label_ ? label_->getString() : pendingText_;
    if (label_) {
        // The old label leaves the tree before its replacement comes in, or both would be children
        // at once.
        label_->removeFromParent();
    }
    label_ = Label::createWithBMFont(fntFile, text);
    if (!label_) {
        // After a failed load the widget keeps its last size, and getString falls back to
        // pendingText_, which setString updates even while a label exists.
        return;
    }
    label_->setAnchorPoint(Vec2{0.5f, 0.5f});
    Node::addChild(label_.get(), -1);
    fitToLabel();
}

void TextBMFont::setString(const std::string& text)
{
    // Without a font yet the text waits for it.
    pendingText_ = text;
    if (label_) {
        label_->setString(text);
        fitToLabel();
    }
}

const std::string& TextBMFont::getString() const
{
    return label_ ? label_->getString() : pendingText_;
}

void TextBMFont::fitToLabel()
{
    Widget::setContentSize(label_->getContentSize());
    const Size& size = getContentSize();
    label_->setPosition(Vec2{size.width * 0.5f, size.height * 0.5f});
}

} // namespace engine::ui
