#pragma once

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// Named animations from our animation-set plist; frames come from the SpriteFrameCache.
class AnimationCache {
public:
    static AnimationCache* getInstance();

    bool addAnimationsWithFile(const std::string& plistFile);
    void addAnimation(Animation* animation, const std::string& name);
    // Null when unknown.
    Animation* getAnimation(const std::string& name) const;
    size_t size() const { return animations_.size(); }
    void removeAll();
    // Animations the last addAnimationsWithFile skipped (each logged), plus 1 when the file failed.
    unsigned getLastLoadProblems() const { return lastLoadProblems_; }

private:
    std::map<std::string, RefPtr<Animation>> animations_;
    unsigned lastLoadProblems_ = 0;
};

} // namespace engine
