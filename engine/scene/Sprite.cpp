/*
 * Shows a texture, or a region of one, as a quad. The factories and init methods end in
 * setTexture(), setTextureRect() or setSpriteFrame(), which store the region, its rotation and
 * trim offset and set the content size. draw() then has buildQuad() work out corners from that
 * state and passes them to the renderer. frame_ must agree with these fields: setting a frame
 * stores it, setting a rectangle clears it, and getSpriteFrame() makes one on demand.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"

namespace engine {

Sprite* Sprite::create()
{
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& file)
{
    Sprite* sprite = create();
    if (sprite != nullptr) {
        sprite->initWithFile(file);
    }
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture)
{
    Sprite* sprite = create();
    if (sprite != nullptr) {
        sprite->initWithTexture(texture);
    }
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect)
{
    Sprite* sprite = create();
    if (sprite != nullptr) {
        sprite->initWithTexture(texture, rect);
    }
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    Sprite* sprite = create();
    if (sprite != nullptr) {
        sprite->initWithSpriteFrame(frame);
    }
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    Sprite* sprite = create();
    if (sprite != nullptr) {
        sprite->initWithSpriteFrameName(name);
    }
    return sprite;
}

Sprite::~Sprite()
{
    // While this is still a whole Sprite: an animation's stop may restore a frame on it.
    stopAllActions();
}

bool Sprite::init()
{
    if (!Node::init()) {
        return false;
    }
    // Position, scale and rotation then refer to the middle of the picture.
    setAnchorPoint(Vec2{0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& file)
{
    // The cache logs a missing file and hands back an empty texture.
    setTexture(TextureCache::getInstance()->addImage(file));
    return true;
}

bool Sprite::initWithTexture(Texture* texture)
{
    setTexture(texture);
    return true;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect)
{
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    // Still reports success: the sprite is usable, and without a texture draw() skips it.
    if (frame == nullptr) {
        logError("sprite: no sprite frame");
        return true;
    }
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name)
{
    setSpriteFrame(name);
    return true;
}

// Null leaves the current picture in place. The content size is the untrimmed size, so frames
// trimmed differently keep the same box and the anchor does not jump during an animation.
void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr) {
        return;
    }
    frame_ = frame;
    texture_ = frame->getTexture();
    rect_ = frame->getRect();
    rectRotated_ = frame->isRotated();
    frameOffset_ = frame->getOffset();
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name)
{
    SpriteFrame* const frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame == nullptr) {
        logError("sprite frame %s: not found", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    // Built once from the current fields and kept until the rectangle or texture changes, so
    // repeated calls return the same object.
    if (!frame_) {
        frame_ = SpriteFrame::create(texture_.get(), rect_, rectRotated_, frameOffset_, getContentSize());
    }
    return frame_.get();
}

// Compares the region rather than the pointer, so a different frame object for the same region
// also matches. Offset and untrimmed size play no part.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const
{
    return frame != nullptr && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_;
}

void Sprite::setTexture(Texture* texture)
{
    texture_ = texture;
    // A null texture gives an empty rectangle and a zero content size.
    const Size size = texture != nullptr ? texture->getContentSize() : Size{};
    setTextureRect(Rect{Vec2{}, size});
}

void Sprite::setTexture(const std::string& file)
{
    setTexture(TextureCache::getInstance()->addImage(file));
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    // The old frame no longer describes what is shown; keeping it would make getSpriteFrame()
    // return a stale one.
    frame_ = nullptr;
    rect_ = rect;
    rectRotated_ = rotated;
    frameOffset_ = Vec2{};
    setContentSize(untrimmedSize);
}

void Sprite::buildQuad(const DrawContext& self, Vertex corners[4]) const
{
    const Size& box = getContentSize();
    Vec2 offset = frameOffset_;
    if (flippedX_) {
        offset.x = -offset.x;
    }
    if (flippedY_) {
        offset.y = -offset.y;
    }
    // Centres the trimmed picture in its box, then shifts it. A 60 x 40 picture in a 100 x 80 box
    // with offset (5, -10) spans x 25..85 and y 10..50; flipped in x it spans 15..75, its mirror
    // image about the box centre.
    const float x0 = (box.width - rect_.size.width) * 0.5f + offset.x;
    const float y0 = (box.height - rect_.size.height) * 0.5f + offset.y;
    const float x1 = x0 + rect_.size.width;
    const float y1 = y0 + rect_.size.height;

    const float texW = texture_ ? static_cast<float>(texture_->getWidth()) : 1.0f;
    const float texH = texture_ ? static_cast<float>(texture_->getHeight()) : 1.0f;
    // A rotated frame spans h x w pixels of the atlas.
    const float spanX = rectRotated_ ? rect_.size.height : rect_.size.width;
    // rect_ keeps the upright size, so only the atlas span swaps: a rotated 60 x 40 picture covers
    // 40 x 60 pixels there.
    const float spanY = rectRotated_ ? rect_.size.width : rect_.size.height;
    const float u0 = rect_.origin.x / texW;
    const float u1 = (rect_.origin.x + spanX) / texW;
    const float v0 = rect_.origin.y / texH;
    const float v1 = (rect_.origin.y + spanY) / texH;

    // Texture coordinates of the corners bottom-left, bottom-right, top-right, top-left.
    Vec2 uv[4];
    if (rectRotated_) {
        // Turned clockwise into the atlas: the picture's top edge lies along the region's right edge.
        uv[0] = {u0, v0};
        uv[1] = {u0, v1};
        uv[2] = {u1, v1};
        uv[3] = {u1, v0};
    } else {
        // v runs down while y runs up, so the bottom corners take the larger v.
        uv[0] = {u0, v1};
        uv[1] = {u1, v1};
        uv[2] = {u1, v0};
        uv[3] = {u0, v0};
    }
    // Flipping exchanges texture coordinates between corners and leaves the positions alone, so it
    // works the same for rotated frames, and the corner order drawQuad() expects is kept.
    if (flippedX_) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (flippedY_) {
        std::swap(uv[0], uv[3]);
        std::swap(uv[1], uv[2]);
    }

    // In `self` the parent fields already hold this sprite's own displayed colour and opacity.
    const Color4B tint{self.parentColor, self.parentOpacity};
    const Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        corners[i] = Vertex{self.transform.apply(local[i]), tint, uv[i]};
    }
}

void Sprite::draw(Renderer& renderer, const DrawContext& self)
{
    // Also keeps the size of an empty texture from being used as a divisor in buildQuad().
    if (!texture_ || texture_->isEmpty() || rect_.size.width <= 0.0f || rect_.size.height <= 0.0f) {
        return;
    }
    Vertex corners[4];
    buildQuad(self, corners);
    renderer.drawQuad(texture_.get(), corners, blend_);
}

} // namespace engine
