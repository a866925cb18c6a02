/*
 * Runs the real battle layer without drawing and measures it at three scales: a full physics tick,
 * the land bodies alone, and ten minutes of play. BattleRig builds the store, assets and level in
 * its constructor and takes them down in its destructor, so a benchmark that returns early still
 * cleans up. The two tick benchmarks place their bodies on cells chosen by findPlaces and pick,
 * then call gravityUpdate directly; the long run goes through the director's frame step instead.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/BlueWorm.h"
#include "game/actors/Hero.h"
#include "game/actors/Missile.h"
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/battle/HelloWorld.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace {

namespace fs = std::filesystem;

// Step handed to gravityUpdate by the two tick benchmarks, in seconds; kFrame is the longer run's
// director step.
constexpr float kTick = 0.023f;
constexpr float kFrame = 0.02f;

// The game's assets, a fresh store and a battle in the real level, running as
// the program runs it headless; the tutorials are marked seen and the hero
// cannot be hurt, so a long run keeps going.
class BattleRig {
public:
    // The order matters: the store is open before the flags are written, and the assets, seed and
    // flags are all in place before the scene is built. If the scene cannot be made, world stays
    // null and ready() reports it, so callers must check ready() before they touch world.
    explicit BattleRig(const char* name)
    {
        // Log lines reach stderr only when BH_BENCH_LOG is set, since printing would add to the
        // measured time; the destructor turns the echo back on.
        engine::LogHistory::instance().setEchoToStderr(std::getenv("BH_BENCH_LOG") != nullptr);
        engine::Director::resetInstance();
        dir_ = fs::temp_directory_path() / (std::string("bh-battle-bench-") + name);
        // Leftovers of an earlier run are removed, so saved values cannot change how this battle
        // starts.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::KeyValueStore::getInstance()->open(dir_.string());
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->resetSearchPaths();
        files->setAssetRoot(BH_TEST_ASSET_DIR);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist");
        for (const char* path : {"Language", "fonts", "res", "sounds", "Logo"}) {
            files->addSearchPath(path);
        }
        engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist");
        engine::Director::getInstance()->setDesignResolutionFixedHeight(640.0f, 1136.0f);
        // A fixed seed, so that what draws on this generator starts from the same sequence in
        // every run.
        engine::Random::instance().seed(1);

        for (const game::KeySpec& seen : {game::keys::TutorialShoot, game::keys::TutorialCheckpoint, game::keys::TutorialTrap,
                                          game::keys::TutorialUpgrade, game::keys::TutorialGameOver,
                                          game::keys::TutorialDone}) {
            game::writeBool(seen, true);
        }
        game::writeBool(game::keys::ContinuedGame, true);
        game::GameManager::getInstance()->newRun = true;

        scene = game::HelloWorld::scene(0);
        if (scene) {
            world = game::GameManager::getInstance()->getCurrentStageLayer();
            engine::Director::getInstance()->runWithScene(scene.get());
            // A step of zero length, undrawn, so the scene has been through one frame before a
            // benchmark uses it.
            engine::Director::getInstance()->stepFrame(0.0f, false);
        }
        if (world && world->hero) {
            // A billion seconds. The benchmarks that run long set it again as they go, so it does
            // not run down.
            world->immortalTime = 1e9f;
        }
    }

    // The rig's own references go first, then the director and the pool, so the battle can be
    // released while the store is still open. The directory is deleted only after the store has
    // closed.
    ~BattleRig()
    {
        world = nullptr;
        scene = nullptr;
        engine::Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        engine::KeyValueStore::getInstance()->close();
        engine::FileUtils::getInstance()->resetSearchPaths();
        fs::remove_all(dir_);
        engine::LogHistory::instance().setEchoToStderr(true);
    }

    // True only when the level, its hero and its tile map all exist, which is what the benchmarks
    // dereference without further checks.
    bool ready() const { return world && world->hero && world->tileMap; }

    // Store directory of this rig, named after the benchmark so that two rigs with different names
    // do not share saved data.
    fs::path dir_;
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<game::HelloWorld> world;
};

// Cell centres of the level: standing places (an empty cell over a floor) and
// open air (an empty cell with two empty cells under it, clear of any standing body).
struct Places {
    std::vector<engine::Vec2> standing;
    std::vector<engine::Vec2> air;
};

// Scans the stage layer and sorts its empty cells into the two lists. A cell over a solid or
// one-way tile counts as standing; a cell that fits neither rule is left out. Either list can come
// back empty, and pick cannot take an empty list.
Places findPlaces(const game::HelloWorld& world)
{
    Places places;
    const engine::Size tiles = world.tileMap->getMapSize();
    const int columns = static_cast<int>(tiles.width);
    const int rows = static_cast<int>(tiles.height);
    const auto id = [&](int x, int y) {
        return static_cast<int>(world.stageLayer->getTileGIDAt(engine::Vec2{static_cast<float>(x), static_cast<float>(y)}));
    };
    // The bounds keep every lookup inside the map: the furthest cells read are y + 3 below and x -
    // 1 and x + 1 to the sides.
    for (int y = 1; y + 3 < rows; ++y) {
        for (int x = 1; x + 1 < columns; ++x) {
            if (id(x, y) != 0) {
                continue;
            }
            // Tile rows count down from the top while positions count up from the bottom, hence
            // rows - y. With 60 rows, cell (2, 10) has its centre at (40, 792).
            const engine::Vec2 centre{x * 16.0f + 8.0f, (rows - y) * 16.0f - 8.0f};
            const int below = id(x, y + 1);
            if (world.IsBlock(below) || world.IsOneWay(below)) {
                places.standing.push_back(centre);
            } else if (below == 0 && id(x, y + 2) == 0 && id(x, y + 3) == 0 && id(x - 1, y) == 0 &&
                       id(x + 1, y) == 0) {
                places.air.push_back(centre);
            }
        }
    }
    return places;
}

// Spreads consecutive indices over the list instead of taking neighbours: with 100 cells, i = 0,
// 1, 2 gives cells 0, 19, 38. The same i gives the same cell every time. The list must not be
// empty, as its size is the divisor, and i must be small enough for i * 7919 to fit an int; the
// callers stay below 200.
engine::Vec2 pick(const std::vector<engine::Vec2>& from, int i)
{
    return from[static_cast<size_t>(i * 7919) % from.size()];
}

// One physics tick with 100 monsters, 40 traps and 200 straight projectiles.
// Between iterations (untimed) every body is put back, so each tick sees the same field.
void BM_PhysicsTick(benchmark::State& state)
{
    BattleRig rig("tick");
    if (!rig.ready()) {
        state.SkipWithError("the level did not load");
        return;
    }
    game::HelloWorld& world = *rig.world;
    // Stops the layer's own scheduled callbacks; from here on the benchmark calls the tick itself.
    world.unscheduleAll();

    // A body with the state it is put back to before each tick. The RefPtr keeps the body alive
    // even after the tick has taken it out of the scene.
    struct Placed {
        engine::RefPtr<game::Droppable> body;
        engine::Vec2 position;
        engine::Vec2 velocity;
    };
    const Places places = findPlaces(world);
    if (places.standing.empty() || places.air.empty()) {
        state.SkipWithError("the level has no room");
        return;
    }
    std::vector<Placed> monsters;
    std::vector<Placed> shots;
    engine::RefVector<game::Trap> traps;
    for (int i = 0; i < 100; ++i) {
        game::BlueWorm* monster = game::BlueWorm::create(i % 31, 1000000, 0.0f, "monster0_0.png", 0, 1, 1, 1, 100);
        monster->setTarget(world.hero.get());
        monsters.push_back({monster, pick(places.standing, i), engine::Vec2{0.0f, -100.0f}});
    }
    for (int i = 0; i < 40; ++i) {
        game::Trap* trap = game::TrapFactory::createTrap(i % game::kTrapKindCount, 3);
        // A kind may yield no trap, so fewer than 40 can be placed; the traps counter reports how
        // many there really are.
        if (trap == nullptr) {
            continue;
        }
        // The offset of 101 starts the traps at a different point of the pick sequence from the
        // monsters, which use 0 to 99.
        trap->setPosition(pick(places.standing, i + 101));
        trap->tileCoord = world.tileCoordForPosition(trap->getPosition());
        world.batch->addChild(trap);
        traps.pushBack(trap);
    }
    for (int i = 0; i < 200; ++i) {
        // 53 and 360 share no factor, so the 200 values passed here all differ: 0, 53 and on to
        // 318, then 11.
        game::Missile* shot = game::Missile::createMissile(3, 1, (i * 53) % 360, 90.0f, "heroWeapon0_0.png");
        shot->bulletSource = 912;
        shots.push_back({shot, pick(places.air, i), engine::Vec2{}});
    }

    // Rebuilds the world's lists from the kept bodies, as a tick may have removed some of them.
    // The lists are cleared first, otherwise each round would enter every body a second time.
    const auto reset = [&] {
        world.enemies.clear();
        world.straightBodies.clear();
        world.heroMissiles.clear();
        world.traps.clear();
        world.gravityBodies.clear();
        world.gravityBodies.pushBack(world.hero.get());
        for (Placed& placed : monsters) {
            game::Droppable& body = *placed.body;
            // Only bodies that the last tick detached are added again; the others still have their
            // parent.
            if (body.getParent() == nullptr) {
                world.batch->addChild(&body);
            }
            body.setPosition(placed.position);
            // Set together with the position, so that no movement left from the last tick carries
            // into the next.
            body.desiredPosition = placed.position;
            body.velocity = placed.velocity;
            body.energy = 1000000;
            // The cast relies on monsters holding nothing but the BlueWorm objects created above.
            world.enemies.pushBack(static_cast<game::EnemyBase*>(&body));
            world.gravityBodies.pushBack(&body);
        }
        for (Placed& placed : shots) {
            game::Droppable& body = *placed.body;
            if (body.getParent() == nullptr) {
                world.batch->addChild(&body);
            }
            body.setPosition(placed.position);
            body.desiredPosition = placed.position;
            world.straightBodies.pushBack(&body);
            world.heroMissiles.pushBack(&body);
        }
        for (game::Trap* trap : traps) {
            if (trap->getParent() == nullptr) {
                world.batch->addChild(trap);
            }
            world.traps.pushBack(trap);
        }
        // A tick that ended or paused the run would otherwise affect the ones after it.
        world.runEnded = false;
        world.paused = false;
        world.immortalTime = 1e9f;
    };

    for (auto _ : state) {
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        world.gravityUpdate(kTick);
    }
    // No reset follows the last tick, so this is the number of shots that one tick took out, not a
    // total over the run.
    state.counters["removed"] = static_cast<double>(200 - world.straightBodies.size());
    state.counters["monsters"] = 100;
    state.counters["traps"] = static_cast<double>(traps.size());
    state.counters["projectiles"] = 200;
}
BENCHMARK(BM_PhysicsTick)->Unit(benchmark::kMicrosecond);

// The land part of the tick alone: 100 monsters and the hero stepped and resolved against the tiles.
void BM_LandBodiesTick(benchmark::State& state)
{
    BattleRig rig("land");
    if (!rig.ready()) {
        state.SkipWithError("the level did not load");
        return;
    }
    game::HelloWorld& world = *rig.world;
    world.unscheduleAll();
    const Places places = findPlaces(world);
    if (places.standing.empty()) {
        state.SkipWithError("the level has no room");
        return;
    }
    std::vector<engine::RefPtr<game::BlueWorm>> monsters;
    for (int i = 0; i < 100; ++i) {
        game::BlueWorm* monster = game::BlueWorm::create(i % 31, 1000000, 0.0f, "monster0_0.png", 0, 1, 1, 1, 100);
        world.batch->addChild(monster);
        monsters.emplace_back(monster);
    }
    // Only gravityBodies is refilled here. The monsters never enter the enemies list, and no traps
    // or shots are placed, which leaves the tick with little besides land movement.
    for (auto _ : state) {
        state.PauseTiming();
        world.gravityBodies.clear();
        world.gravityBodies.pushBack(world.hero.get());
        for (size_t i = 0; i < monsters.size(); ++i) {
            const engine::Vec2 at = pick(places.standing, static_cast<int>(i));
            monsters[i]->setPosition(at);
            monsters[i]->desiredPosition = at;
            world.gravityBodies.pushBack(monsters[i].get());
        }
        state.ResumeTiming();
        world.gravityUpdate(kTick);
    }
}
BENCHMARK(BM_LandBodiesTick)->Unit(benchmark::kMicrosecond);

// Ten minutes of game time, headless and undrawn, as the frame loop runs it:
// waves spawn and walk the level, the hero fires at the nearest monster every
// 0.2 s, and a closed checkpoint popup restarts the waves as the HUD would.
void BM_TenMinutesOfBattle(benchmark::State& state)
{
    BattleRig rig("ten-minutes");
    if (!rig.ready()) {
        state.SkipWithError("the level did not load");
        return;
    }
    game::HelloWorld& world = *rig.world;
    engine::Director* director = engine::Director::getInstance();
    // 600 s at 0.02 s a frame makes 30,000 frames.
    const int frames = static_cast<int>(600.0f / kFrame);
    for (auto _ : state) {
        float sinceShot = 0.0f;
        for (int frame = 0; frame < frames; ++frame) {
            director->stepFrame(kFrame, false);
            // Renewed every frame, so neither the passing of time nor a change made by the battle
            // can leave the hero open to harm.
            world.immortalTime = 1e9f;
            sinceShot += kFrame;
            // The timer keeps growing while there are no enemies, so the hero fires on the first
            // frame one appears. The target is the front of the list, read only once the list is
            // known not to be empty.
            if (sinceShot >= 0.2f && !world.enemies.empty()) {
                sinceShot = 0.0f;
                world.Shoot(world.enemies.front()->getPosition());
            }
            // Waves are restarted only when the run is live and no wave callback is scheduled;
            // restarting during a pause or after the end would disturb those states.
            if (!world.runEnded && !world.paused && !world.isScheduled("WaveSchedule")) {
                world.loadWaveSchedule();
                world.startWaveSchedule();
            }
        }
    }
    const int lastWave = world.waveCounter - 1;
    state.counters["kills"] = world.killCount;
    state.counters["wave"] = lastWave;
}
// One iteration is the whole ten minutes. A second would carry on from the battle the first left
// behind, and so measure something else.
BENCHMARK(BM_TenMinutesOfBattle)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
