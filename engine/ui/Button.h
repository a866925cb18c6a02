#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/ui/PictureSource.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
} // namespace engine

namespace engine::ui {

// Normal, pressed and disabled pictures and an optional title. Without a
// pressed picture the normal one is shown, zoomed while pressed when asked.
// A button with no picture is an invisible touch area: sized to the screen,
// it is the "block" that swallows every touch behind a popup.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::Local);
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled,
              TextureResType type);

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::Local);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::Local);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::Local);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::Local);

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& font);
    const std::string& getTitleFontName() const { return titleFont_; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const { return titleColor_; }
    // Null until a title is set.
    Label* getTitleLabel() const { return title_.get(); }

    // Zoom on press when there is no pressed picture.
    void setPressedActionEnabled(bool enabled) { pressedActionEnabled_ = enabled; }
    bool isPressedActionEnabled() const { return pressedActionEnabled_; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }

    // Back to the normal picture's size.
    void ignoreContentAdaptWithSize(bool ignore);
    // Nine-sliced stretching of all three pictures (see Scale9Sprite); insets in the pictures' pixels.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setContentSize(const Size& size) override;

    Sprite* getNormalRenderer() const { return normal_.get(); }
    Sprite* getPressedRenderer() const { return pressed_.get(); }
    Sprite* getDisabledRenderer() const { return disabled_.get(); }
    // The renderer shown now, or null when none has a picture.
    Sprite* getShownRenderer() const;

    const char* getDescription() const override { return "Button"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Button() = default;

    void onPressStateChanged() override;
    bool loadInto(Sprite& sprite, bool& loaded, const std::string& name, TextureResType type);
    void refit();
    void rebuildTitle();

    RefPtr<Scale9Sprite> normal_;
    RefPtr<Scale9Sprite> pressed_;
    RefPtr<Scale9Sprite> disabled_;
    bool normalLoaded_ = false;
    bool pressedLoaded_ = false;
    bool disabledLoaded_ = false;
    bool customSize_ = false;
    bool pressedActionEnabled_ = false;
    bool scale9Enabled_ = false;
    Rect capInsets_;
    float zoomScale_ = 0.1f;

    RefPtr<Label> title_;
    std::string titleText_;
    std::string titleFont_;
    float titleFontSize_ = 14.0f;
    Color3B titleColor_ = Color3B::WHITE;
};

} // namespace engine::ui
