/*
 * Finds pictures by name, puts them on sprites and fits the sprites to a widget's box.
 * fitSpriteTo() scales from the content size the sprite has at that moment, so a new picture must
 * be applied before the fit. setNodePicture() chooses the loading call by the node's runtime type
 * and looks the name up as an atlas frame.
 */
#include "engine/ui/PictureSource.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine::ui {

bool applyPicture(Sprite& sprite, const std::string& name, TextureResType type)
{
    if (type == TextureResType::Plist) {
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (frame == nullptr) {
            logError("ui: no atlas frame \"%s\"", name.c_str());
            return false;
        }
        sprite.setSpriteFrame(frame);
        return true;
    }
    // The cache logs a missing file and hands back an empty texture.
    Texture* texture = TextureCache::getInstance()->addImage(name);
    // As with a missing frame above, the sprite is not touched on failure and keeps the picture it
    // had.
    if (texture == nullptr || texture->isEmpty()) {
        return false;
    }
    sprite.setTexture(texture);
    return true;
}

void fitSpriteTo(Sprite& sprite, const Size& size)
{
    sprite.setAnchorPoint(Vec2{0.5f, 0.5f});
    sprite.setPosition(Vec2{size.width * 0.5f, size.height * 0.5f});
    if (auto* sliced = dynamic_cast<Scale9Sprite*>(&sprite); sliced != nullptr && sliced->isScale9Enabled()) {
        // Nine-sliced: the corners keep their size, so the box is drawn at scale 1.
        sliced->setScale(1.0f);
        sliced->setPreferredSize(size);
        return;
    }
    const Size& own = sprite.getContentSize();
    // An empty size would divide by zero, so the old scale stays. A 50 by 20 picture in a 100 by
    // 60 box gets scales 2 and 3.
    if (own.width > 0.0f && own.height > 0.0f) {
        sprite.setScale(size.width / own.width, size.height / own.height);
    }
}

void setNodePicture(Node& node, const std::string& frameName)
{
    if (auto* image = dynamic_cast<ImageView*>(&node)) {
        image->loadTexture(frameName, TextureResType::Plist);
    } else if (auto* button = dynamic_cast<Button*>(&node)) {
        button->loadTextureNormal(frameName, TextureResType::Plist);
    } else if (auto* sprite = dynamic_cast<Sprite*>(&node)) {
        applyPicture(*sprite, frameName, TextureResType::Plist);
    } else {
        logError("timeline: \"%s\" cannot show a picture", node.getName().c_str());
    }
}

} // namespace engine::ui
