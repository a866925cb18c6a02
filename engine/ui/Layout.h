#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/ui/PictureSource.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A panel: groups widgets, may fill its rect with a colour and a picture (stretched to the rect,
// nine-sliced when asked) and clip its children to it; with its touch flag on it blocks what
// lies under it.
class Layout : public Widget {
public:
    enum class BackgroundColorType { None, Solid };

    static Layout* create();
    bool init() override;

    void setBackGroundColorType(BackgroundColorType type) { backgroundType_ = type; }
    BackgroundColorType getBackGroundColorType() const { return backgroundType_; }
    void setBackGroundColor(const Color3B& color) { backgroundColor_ = color; }
    const Color3B& getBackGroundColor() const { return backgroundColor_; }
    void setBackGroundColorOpacity(uint8_t opacity) { backgroundOpacity_ = opacity; }
    uint8_t getBackGroundColorOpacity() const { return backgroundOpacity_; }

    // The picture over the colour, filling the rect; "" removes it.
    void setBackGroundImage(const std::string& name, TextureResType type = TextureResType::Local);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const;
    void setBackGroundImageCapInsets(const Rect& insets);
    const Rect& getBackGroundImageCapInsets() const;
    // Null until a picture is set.
    Scale9Sprite* getBackGroundImageRenderer() const { return backgroundImage_.get(); }

    void setContentSize(const Size& size) override;

    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const { return clippingEnabled_; }
    bool isClippingChildren() const override { return clippingEnabled_; }

    void visit(Renderer& renderer, const DrawContext& parent) override;
    void draw(Renderer& renderer, const DrawContext& self) override;
    const char* getDescription() const override { return "Layout"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Layout() = default;

    void drawBackgroundColor(Renderer& renderer, const DrawContext& self);

    BackgroundColorType backgroundType_ = BackgroundColorType::None;
    Color3B backgroundColor_ = Color3B::WHITE;
    uint8_t backgroundOpacity_ = 255;
    bool clippingEnabled_ = false;
    // Not a child: drawn by draw() right after the colour, under every child.
    RefPtr<Scale9Sprite> backgroundImage_;
    bool backgroundImageLoaded_ = false;
};

} // namespace engine::ui
