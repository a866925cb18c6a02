#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/ui/PictureSource.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A picture as a widget. Its size is the picture's unless one was set, then the picture stretches.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& name, TextureResType type = TextureResType::Local);
    bool init() override;
    bool init(const std::string& name, TextureResType type);

    void loadTexture(const std::string& name, TextureResType type = TextureResType::Local);
    const std::string& getTextureName() const { return textureName_; }
    Sprite* getRenderer() const { return renderer_.get(); }
    // Back to the picture's own size.
    void ignoreContentAdaptWithSize(bool ignore);
    // Nine-sliced stretching (see Scale9Sprite); insets in the picture's pixels.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const;
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const;

    void setContentSize(const Size& size) override;
    const char* getDescription() const override { return "ImageView"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    ImageView() = default;

    RefPtr<Scale9Sprite> renderer_;
    std::string textureName_;
    bool customSize_ = false;
};

} // namespace engine::ui
