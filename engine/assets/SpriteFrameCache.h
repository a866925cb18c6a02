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
    // Frames the last addSpriteFramesWithFile skipped as bad (each logged), plus 1 when the sheet failed.
    unsigned getLastLoadProblems() const { return lastLoadProblems_; }

private:
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    unsigned lastLoadProblems_ = 0;
};

} // namespace engine
