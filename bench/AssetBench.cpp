/*
 * Measures loading of the generated art, once as a full cold load through the three asset caches
 * and once as a plist parse alone. Both point the file lookup at the generated asset tree first,
 * and report an error instead of a time when the files cannot be loaded.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/PlistReader.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/AutoreleasePool.h"

namespace {

void useGeneratedTree()
{
    engine::FileUtils::getInstance()->setAssetRoot(BH_TEST_ASSET_DIR);
}

// The whole atlas from cold: plist parse, PNG decode, every frame.
void BM_LoadFullAtlas(benchmark::State& state)
{
    useGeneratedTree();
    for (auto _ : state) {
        // All three caches are emptied inside the timed loop; anything left in one of them would
        // turn the next pass into a warm load.
        engine::AnimationCache::getInstance()->removeAll();
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::TextureCache::getInstance()->removeAllTextures();
        const bool loaded = engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist") &&
                            engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist");
        if (!loaded) {
            state.SkipWithError("generated assets missing: build runtime_assets");
            break;
        }
        // Lets go of what this pass autoreleased, so that memory does not build up from one load
        // to the next.
        engine::AutoreleasePool::current().clear();
    }
    state.counters["frames"] = static_cast<double>(engine::SpriteFrameCache::getInstance()->size());
}
BENCHMARK(BM_LoadFullAtlas)->Unit(benchmark::kMillisecond);

// The atlas plist alone, to tell parsing from decoding.
void BM_ParseAtlasPlist(benchmark::State& state)
{
    useGeneratedTree();
    std::string xml;
    // Read once before the loop, so disk access stays out of the parse time.
    if (!engine::FileUtils::getInstance()->readFile("bhImages.plist", xml)) {
        state.SkipWithError("generated assets missing: build runtime_assets");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::PlistReader::parse(xml, "bhImages.plist"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_ParseAtlasPlist);

} // namespace
