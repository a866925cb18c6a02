#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A TrueType label as a widget. Its size follows the text unless a text
// area is set, then the text wraps and aligns inside the area.
class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& font, float fontSize);
    bool init() override;
    bool init(const std::string& text, const std::string& font, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    // Size (0, 0) returns to the text's own size.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlign align);
    TextHAlign getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlign align);
    TextVAlign getTextVerticalAlignment() const;
    void enableOutline(const Color4B& color, int size = 1);
    void enableShadow(const Color4B& color = Color4B{0, 0, 0, 128}, const Size& offset = Size{2, -2});

    Label* getVirtualRenderer() const { return label_.get(); }
    void setContentSize(const Size& size) override;
    const char* getDescription() const override { return "Text"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Text() = default;

    // The widget takes the label's size and keeps the label centred in it.
    void fitToLabel();

    RefPtr<Label> label_;
    std::string fontName_;
};

} // namespace engine::ui
