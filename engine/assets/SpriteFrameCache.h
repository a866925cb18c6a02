#pragma once

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// Named frames of the sprite sheets loaded so far (our sprite-sheet plist).
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads every frame of the sheet; false (and one error line) when the sheet or its picture is bad.
    bool addSpriteFramesWithFile(const std::string& plistFile);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when unknown (callers log).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const;
    size_t size() const { return frames_.size(); }
    void removeAll();

private:
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
};

} // namespace engine
