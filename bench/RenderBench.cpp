/*
 * Measures drawing with the software renderer on a headless platform, first with a synthetic scene
 * of 500 sprites and then with a live battle. Both open the platform before building a scene,
 * advance the director with undrawn steps, and time only drawScene. The battle benchmark also
 * keeps the CPU time of each draw, so it can report the spread as well as the mean. At the end the
 * scene objects are released before the platform is closed.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/Texture.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/battle/HelloWorld.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace {

namespace fs = std::filesystem;

// A 48x48 picture with a soft edge, so blending does real work.
engine::Texture* makeTexture()
{
    constexpr int kSize = 48;
    std::vector<uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Distance to the nearest border. Alpha climbs 0, 60, 120, 180 over the outer four
            // pixels and is 255 from there inwards.
            const int edge = std::min(std::min(x, y), std::min(kSize - 1 - x, kSize - 1 - y));
            const uint32_t alpha = edge < 4 ? static_cast<uint32_t>(edge * 60) : 255u;
            const uint32_t red = static_cast<uint32_t>(x * 5);
            const uint32_t green = static_cast<uint32_t>(y * 5);
            // Red sits in the low byte and alpha in the high one: x = 10, y = 20 gives red 50,
            // green 100, blue 160, alpha 255, or 0xFFA06432. The largest colour value is 47 * 5 =
            // 235, so no channel spills into the next.
            pixels[static_cast<size_t>(y * kSize + x)] = red | (green << 8) | (160u << 16) | (alpha << 24);
        }
    }
    return engine::Texture::createFromPixels(kSize, kSize, std::move(pixels));
}

// One headless frame of 500 rotated, scaled, tinted sprites drawn by the software renderer.
void BM_HeadlessFrame500Sprites(benchmark::State& state)
{
    engine::Director::resetInstance();
    engine::SdlPlatform platform;
    engine::PlatformOptions options;
    options.headless = true;
    if (!platform.open(options)) {
        state.SkipWithError("cannot open the headless platform");
        return;
    }
    // Fixed seed, so every run lays out the same sprites and the times can be compared.
    engine::Random::instance().seed(1);
    engine::Director& director = *engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    engine::Texture* texture = makeTexture();
    for (int i = 0; i < 500; ++i) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setPosition(engine::Random::instance().nextFloat() * 640.0f,
                            engine::Random::instance().nextFloat() * 1136.0f);
        sprite->setRotation(engine::Random::instance().nextFloat() * 360.0f);
        sprite->setScale(0.5f + engine::Random::instance().nextFloat());
        // Opacity runs from 128 to 255, so most sprites are translucent and have to be blended.
        sprite->setOpacity(static_cast<uint8_t>(128 + i % 128));
        // Seven z orders in rotation, so the order of adding is not the order of drawing.
        scene->addChild(sprite, i % 7);
    }
    director.runWithScene(scene);
    // One undrawn step of zero length before timing starts, with nothing moved by it.
    director.stepFrame(0.0f, false);

    size_t triangles = 0;
    for (auto _ : state) {
        director.drawScene();
        triangles = platform.getRenderer()->trianglesThisFrame();
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    // The library divides this by the elapsed time, which turns the iteration count into frames
    // per second.
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
    // The director and the pool let go of the scene and its texture while the platform is still
    // open.
    engine::Director::resetInstance();
    engine::AutoreleasePool::current().clear();
    platform.close();
}
BENCHMARK(BM_HeadlessFrame500Sprites)->Unit(benchmark::kMillisecond);

// Eight kinds that act in a battle, each placed twice.
constexpr int kBattleTrapKinds[] = {game::Spike,    game::Freezer,  game::Wall,     game::GasBurner,
                                    game::TopSpike, game::MaceBall, game::Fire,     game::Hand};
// Frames played before the first measured draw, so that the battle is under way by then.
constexpr int kWarmUpFrames = 600;

// This thread's CPU time in milliseconds: other work on the machine does not count.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds are joined into milliseconds: 1 s and 500,000 ns give 1000.5. Only
    // differences between two calls mean anything here.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
// Number of measured draws, and so also the number of battle frames played between them.
constexpr int kDrawnFrames = 300;

// One live battle frame drawn headless by the software renderer: the real level at wave 20,
// sixteen traps of eight kinds, the hero firing at the nearest monster five times a second.
// Between draws (untimed) the battle runs one frame, so every build draws the same sequence
// of frames; each draw's CPU time is taken on its own and the spread is reported.
void BM_HeadlessBattleFrame(benchmark::State& state)
{
    engine::LogHistory::instance().setEchoToStderr(std::getenv("BH_BENCH_LOG") != nullptr);
    engine::Director::resetInstance();
    engine::SdlPlatform platform;
    engine::PlatformOptions options;
    options.headless = true;
    if (!platform.open(options)) {
        state.SkipWithError("cannot open the headless platform");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / "bh-battle-frame-bench";
    // Starts from an empty store, so values saved by an interrupted run cannot alter the battle.
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::KeyValueStore::getInstance()->open(dir.string());
    engine::FileUtils* const files = engine::FileUtils::getInstance();
    files->resetSearchPaths();
    files->setAssetRoot(BH_TEST_ASSET_DIR);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist");
    for (const char* path : {"Language", "fonts", "res", "sounds", "Logo"}) {
        files->addSearchPath(path);
    }
    engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist");
    engine::Random::instance().seed(20);
    for (const game::KeySpec& seen :
         {game::keys::TutorialShoot, game::keys::TutorialCheckpoint, game::keys::TutorialTrap,
          game::keys::TutorialUpgrade, game::keys::TutorialGameOver, game::keys::TutorialDone}) {
        game::writeBool(seen, true);
    }
    game::GameManager::getInstance()->newRun = true;
    engine::Director& director = *engine::Director::getInstance();
    engine::RefPtr<engine::Scene> scene = game::HelloWorld::scene(20);
    engine::RefPtr<game::HelloWorld> world =
        scene ? game::GameManager::getInstance()->getCurrentStageLayer() : nullptr;
    // world is null when no scene was made, so it is tested before its members.
    if (!world || !world->hero || !world->tileMap || !world->batch) {
        state.SkipWithError("the level did not load");
        return;
    }
    director.runWithScene(scene.get());
    director.stepFrame(0.0f, false);
    world->immortalTime = 1e9f;

    const std::vector<engine::Vec2> cells = world->trapAreaCells();
    const float rows = world->tileMap->getMapSize().height;
    // Two rounds over the eight kinds make sixteen attempts. The test for empty cells also
    // protects the remainder below from a zero divisor.
    for (size_t i = 0; i < 2 * std::size(kBattleTrapKinds) && !cells.empty(); ++i) {
        const engine::Vec2 tile = cells[(i * 7919) % cells.size()];
        // Centre of the cell, with the row turned over because tile rows count from the top: with
        // 60 rows, tile (3, 5) lies at (56, 872).
        const engine::Vec2 at{tile.x * 16.0f + 8.0f, (rows - tile.y) * 16.0f - 8.0f};
        game::Trap* const trap = game::TrapFactory::createTrap(kBattleTrapKinds[i % std::size(kBattleTrapKinds)], 3);
        if (trap == nullptr) {
            continue;
        }
        trap->setPosition(at);
        trap->desiredPosition = at;
        // The trap's position and its tile must name the same cell, so both come from tile.
        trap->tileCoord = tile;
        world->batch->addChild(trap);
        world->traps.pushBack(trap);
    }

    float sinceShot = 0.0f;
    // Advances the battle by one undrawn frame and plays the parts of the hero and the HUD: it
    // renews the immortality, fires at the front enemy once 0.2 s have passed, and restarts the
    // waves when the run is live and none is scheduled. Warm-up and measured loop share it, so the
    // battle goes on without a break between them.
    const auto runFrame = [&] {
        director.stepFrame(static_cast<float>(director.getAnimationInterval()), false);
        world->immortalTime = 1e9f;
        sinceShot += static_cast<float>(director.getAnimationInterval());
        if (sinceShot >= 0.2f && !world->enemies.empty()) {
            sinceShot = 0.0f;
            world->Shoot(world->enemies.front()->getPosition());
        }
        if (!world->runEnded && !world->paused && !world->isScheduled("WaveSchedule")) {
            world->loadWaveSchedule();
            world->startWaveSchedule();
        }
    };
    for (int i = 0; i < kWarmUpFrames; ++i) {
        runFrame();
    }

    std::vector<double> drawMs;
    size_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        runFrame();
        state.ResumeTiming();
        // Read close around the draw, so the cost of pausing and resuming the benchmark timer
        // stays out of these samples.
        const double start = threadCpuMs();
        director.drawScene();
        drawMs.push_back(threadCpuMs() - start);
        triangles = platform.getRenderer()->trianglesThisFrame();
        benchmark::ClobberMemory();
    }
    if (!drawMs.empty()) {
        std::sort(drawMs.begin(), drawMs.end());
        state.counters["min_ms"] = drawMs.front();
        // With an even count this is the upper of the two middle values: for 300 draws, index 150,
        // the 151st smallest.
        state.counters["median_ms"] = drawMs[drawMs.size() / 2];
        state.counters["max_ms"] = drawMs.back();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["monsters"] = static_cast<double>(world->enemies.size());
    state.counters["traps"] = static_cast<double>(world->traps.size());
    state.counters["wave"] = world->waveCounter;

    // These references would outlive the director's reset and hold the battle past the closing of
    // the store and platform, so they are dropped first.
    world = nullptr;
    scene = nullptr;
    engine::Director::resetInstance();
    engine::AutoreleasePool::current().clear();
    engine::KeyValueStore::getInstance()->close();
    files->resetSearchPaths();
    fs::remove_all(dir);
    platform.close();
    engine::LogHistory::instance().setEchoToStderr(true);
}
// The count is fixed because each iteration moves the battle on. Left to the library, a faster
// build would draw more frames and reach other parts of the battle.
BENCHMARK(BM_HeadlessBattleFrame)->Unit(benchmark::kMillisecond)->Iterations(kDrawnFrames);

} // namespace
