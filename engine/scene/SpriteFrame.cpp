/*
 * Fills in sprite frames and the animations built from them. The create functions hand their
 * arguments to createAutoreleased, and the init methods tidy the input so that the getters can
 * return stored values unchecked.
 */
#include "engine/scene/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize)
{
    return createAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize)
{
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // Untrimmed frames: the rectangle is the whole picture.
    originalSize_ = (originalSize.width > 0.0f && originalSize.height > 0.0f) ? originalSize : rect.size;
    return true;
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops)
{
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops)
{
    // Clearing first lets init run again without piling up frames. Null entries are dropped: three
    // pointers with one null give a duration of two delays.
    frames_.clear();
    for (SpriteFrame* frame : frames) {
        if (frame != nullptr) {
            frames_.emplace_back(frame);
        }
    }
    delayPerUnit_ = delayPerUnit > 0.0f ? delayPerUnit : 0.0f;
    loops_ = loops;
    return true;
}

} // namespace engine
