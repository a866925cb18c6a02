/*
 * Builds named animations from a plist and keeps them in one shared map. Frame names are resolved
 * through the SpriteFrameCache while loading, so the sprite sheets must already be there. A bad
 * entry is counted and skipped while the others still load, and lookups hand out the map's own
 * pointer without passing ownership.
 */
#include "engine/assets/AnimationCache.h"

#include "engine/assets/PlistReader.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"

namespace engine {

AnimationCache* AnimationCache::getInstance()
{
    static AnimationCache instance;
    return &instance;
}

bool AnimationCache::addAnimationsWithFile(const std::string& plistFile)
{
    // Starts at 1 so that both early returns below already report a failed file; it drops to 0
    // once the "animations" dict is known to exist.
    lastLoadProblems_ = 1;
    const PlistValue set = PlistReader::readFile(plistFile);
    if (set.isNone()) {
        return false;
    }
    if (!set["animations"].isDict()) {
        logError("animation set %s: needs an \"animations\" dict", plistFile.c_str());
        return false;
    }
    lastLoadProblems_ = 0;
    const SpriteFrameCache& frames = *SpriteFrameCache::getInstance();
    for (const auto& [name, entry] : set["animations"].asDict()) {
        const double delay = entry["delay"].asDouble(0.1);
        const long long loops = entry["loops"].asInt(1);
        // Written as !(delay > 0.0) so that a NaN delay is refused along with zero and negative
        // ones.
        if (!entry["frames"].isArray() || entry["frames"].size() == 0 || !(delay > 0.0) || loops < 0 ||
            loops > 1000000) {
            logError("animation set %s: %s needs frames, a positive delay and loops >= 0", plistFile.c_str(),
                     name.c_str());
            ++lastLoadProblems_;
            continue;
        }
        std::vector<SpriteFrame*> sequence;
        std::string unknown;
        for (const PlistValue& frameName : entry["frames"].asArray()) {
            SpriteFrame* frame = frames.getSpriteFrameByName(frameName.asString());
            if (frame == nullptr) {
                unknown = frameName.asString();
                break;
            }
            sequence.push_back(frame);
        }
        // Comparing sizes also catches an unknown frame whose name is empty, which testing the
        // unknown string would miss. With three names and the second unknown, the sequence holds 1
        // against 3.
        if (sequence.size() != entry["frames"].size()) {
            logError("animation set %s: %s names unknown frame \"%s\"", plistFile.c_str(), name.c_str(),
                     unknown.c_str());
            ++lastLoadProblems_;
            continue;
        }
        Animation* animation = Animation::create(sequence, static_cast<float>(delay), static_cast<unsigned>(loops));
        if (animation == nullptr) {
            ++lastLoadProblems_;
            continue;
        }
        animation->setRestoreOriginalFrame(entry["restoreOriginalFrame"].asBool(false));
        // A repeated name replaces the earlier animation, while a skipped entry leaves an earlier
        // one in place.
        animations_[name] = animation;
    }
    return true;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    if (animation != nullptr) {
        animations_[name] = animation;
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    const auto found = animations_.find(name);
    return found != animations_.end() ? found->second.get() : nullptr;
}

void AnimationCache::removeAll()
{
    animations_.clear();
}

} // namespace engine
