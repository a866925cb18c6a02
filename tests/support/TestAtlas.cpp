/*
 * Builds throwaway sprite frames and animations for tests and registers them in the shared caches.
 * Frames have to be cached before an animation is made from them, because the animation looks them
 * up by name at once.
 */
#include "tests/support/TestAtlas.h"

#include <cstdint>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/scene/SpriteFrame.h"

namespace testsupport {

engine::RefPtr<engine::Texture> TestAtlas::build(const int width, const int height,
                                                 const std::span<const AtlasFrame> frames, const float gap)
{
    // One 32-bit pixel per position with every bit set.
    engine::RefPtr<engine::Texture> texture = engine::Texture::createFromPixels(
        width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0xffffffffu));
    float x = 0.0f;
    for (const AtlasFrame& frame : frames) {
        // With widths 10 and 20 and a gap of 2, the frames start at x = 0 and x = 12; x is not
        // checked against the texture width.
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::create(texture.get(), engine::Rect{x, 0.0f, frame.width, frame.height}), frame.name);
        x += frame.width + gap;
    }
    return texture;
}

void TestAtlas::addAnimation(const std::string& name, const std::vector<std::string>& frameNames, const float delay,
                             const unsigned loops)
{
    std::vector<engine::SpriteFrame*> frames;
    for (const std::string& frameName : frameNames) {
        frames.push_back(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
    }
    engine::AnimationCache::getInstance()->addAnimation(engine::Animation::create(frames, delay, loops), name);
}

} // namespace testsupport
