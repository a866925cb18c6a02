/*
 * Swaps the root and search paths of the shared FileUtils for a test and empties the asset caches.
 * mount() saves what restore() puts back, so the two go in pairs: a second mount() in between
 * would save the test's own root as the old one.
 */
#include "tests/support/BattleSceneSetup.h"

#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"

namespace testsupport {

void TestAssetRoot::mount()
{
    engine::FileUtils& files = *engine::FileUtils::getInstance();
    savedRoot_ = files.getAssetRoot();
    savedPaths_ = files.getSearchPaths();
    files.resetSearchPaths();
    files.setAssetRoot(BH_TEST_ASSET_DIR);
}

void TestAssetRoot::restore()
{
    engine::FileUtils& files = *engine::FileUtils::getInstance();
    files.resetSearchPaths();
    files.setAssetRoot(savedRoot_);
    for (const std::string& path : savedPaths_) {
        files.addSearchPath(path);
    }
}

void dropCachedAssets()
{
    engine::AnimationCache::getInstance()->removeAll();
    engine::SpriteFrameCache::getInstance()->removeAll();
    engine::TextureCache::getInstance()->removeAllTextures();
}

} // namespace testsupport
