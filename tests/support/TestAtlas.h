#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Texture.h"

namespace testsupport {

struct AtlasFrame {
    const char* name;
    float width;
    float height;
};

// A white texture with named frames laid side by side along its top edge, each `gap` units after
// the last, put in the sprite frame cache; distinct rects let a test tell the pictures apart.
class TestAtlas {
public:
    static engine::RefPtr<engine::Texture> build(int width, int height, std::span<const AtlasFrame> frames,
                                                 float gap = 0.0f);
    // An animation in the animation cache over cached frames, by name.
    static void addAnimation(const std::string& name, const std::vector<std::string>& frameNames, float delay,
                             unsigned loops);
};

} // namespace testsupport
