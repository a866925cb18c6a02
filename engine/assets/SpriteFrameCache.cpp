/*
 * Loads sprite-sheet plists and keeps their frames in one map by name. addSpriteFramesWithFile
 * resolves the plist, reads it through PlistReader, gets the picture from TextureCache and then
 * checks and stores the entries one by one. A bad sheet or picture stops the load, while a bad
 * frame is skipped and counted in lastLoadProblems_. Frames of different sheets share the map, so
 * names must be unique across sheets or the later one replaces the earlier.
 */
#include "engine/assets/SpriteFrameCache.h"

#include <filesystem>

#include "engine/assets/FileUtils.h"
#include "engine/assets/PlistReader.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// The sheet's picture sits beside the plist; otherwise it is looked up like any asset.
std::string picturePathFor(const std::string& plistPath, const std::string& textureName)
{
    // For ui/hud.plist and hud.png this tries ui/hud.png.
    const std::filesystem::path beside = std::filesystem::path(plistPath).parent_path() / textureName;
    std::error_code error;
    // The overload with an error code returns false for a missing path and does not throw.
    if (std::filesystem::is_regular_file(beside, error)) {
        return beside.string();
    }
    return textureName;
}

// Only the Integer type passes: a real such as 3.0, a string or a missing entry does not.
bool isWholeNumber(const PlistValue& value)
{
    return value.getType() == PlistValue::Type::Integer;
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    static SpriteFrameCache instance;
    return &instance;
}

// True means the sheet and its picture were usable, even if frames were skipped;
// getLastLoadProblems tells the difference.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile)
{
    // Set ahead of the checks so that each early return below reports one problem.
    lastLoadProblems_ = 1;
    const std::string plistPath = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (plistPath.empty()) {
        logError("sprite sheet %s: not found", plistFile.c_str());
        return false;
    }
    const PlistValue sheet = PlistReader::readFile(plistPath);
    // PlistReader has already logged the reason.
    if (sheet.isNone()) {
        return false;
    }
    // A missing metadata dict or texture entry reads as an empty string, which the next test
    // refuses.
    const std::string textureName = sheet["metadata"]["texture"].asString();
    if (!sheet["frames"].isDict() || textureName.empty()) {
        logError("sprite sheet %s: needs a \"frames\" dict and metadata.texture", plistFile.c_str());
        return false;
    }
    Texture* texture = TextureCache::getInstance()->addImage(picturePathFor(plistPath, textureName));
    if (texture->isEmpty()) {
        // The texture cache has already said why.
        return false;
    }

    // The sheet is good from here on, so the count starts again and now means skipped frames.
    lastLoadProblems_ = 0;
    const float textureWidth = static_cast<float>(texture->getWidth());
    const float textureHeight = static_cast<float>(texture->getHeight());
    for (const auto& [name, entry] : sheet["frames"].asDict()) {
        const PlistValue& x = entry["x"];
        const PlistValue& y = entry["y"];
        const PlistValue& w = entry["w"];
        const PlistValue& h = entry["h"];
        // An entry that is not a dict ends up here too, since its four lookups give None. The type
        // is tested before asInt, whose fallback 0 would let a missing x or y pass.
        if (!isWholeNumber(x) || !isWholeNumber(y) || !isWholeNumber(w) || !isWholeNumber(h) || w.asInt() <= 0 ||
            h.asInt() <= 0 || x.asInt() < 0 || y.asInt() < 0) {
            logError("sprite sheet %s: frame %s needs whole x, y and positive w, h", plistFile.c_str(), name.c_str());
            ++lastLoadProblems_;
            continue;
        }
        const bool rotated = entry["rotated"].asBool(false);
        const Rect rect(static_cast<float>(x.asInt()), static_cast<float>(y.asInt()), static_cast<float>(w.asInt()),
                        static_cast<float>(h.asInt()));
        // A rotated frame occupies h x w pixels of the atlas.
        const float spanX = rotated ? rect.size.height : rect.size.width;
        const float spanY = rotated ? rect.size.width : rect.size.height;
        // Ending exactly on the edge is allowed. In a 128 wide picture, a frame with x 100, w 30
        // and h 10 ends at 130 and is refused, but rotated it spans 10 and ends at 110.
        if (rect.origin.x + spanX > textureWidth || rect.origin.y + spanY > textureHeight) {
            logError("sprite sheet %s: frame %s lies outside the %dx%d picture", plistFile.c_str(), name.c_str(),
                     texture->getWidth(), texture->getHeight());
            ++lastLoadProblems_;
            continue;
        }
        const Vec2 offset(static_cast<float>(entry["offsetX"].asDouble(0.0)),
                          static_cast<float>(entry["offsetY"].asDouble(0.0)));
        // Without a source size the frame's own unrotated w and h are used.
        const Size original(static_cast<float>(entry["sourceW"].asDouble(rect.size.width)),
                            static_cast<float>(entry["sourceH"].asDouble(rect.size.height)));
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, original);
        if (frame == nullptr) {
            ++lastLoadProblems_;
            continue;
        }
        frame->setName(name);
        frames_[name] = frame;
    }
    return true;
}

// Replaces a frame already stored under the name; a null frame is ignored.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (frame == nullptr) {
        return;
    }
    frame->setName(name);
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    const auto found = frames_.find(name);
    return found != frames_.end() ? found->second.get() : nullptr;
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const
{
    return frames_.count(name) != 0;
}

// Leaves the problem count of the last load as it was.
void SpriteFrameCache::removeAll()
{
    frames_.clear();
}

} // namespace engine
