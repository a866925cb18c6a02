#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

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
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/battle/HelloWorld.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace {

namespace fs = std::filesystem;

constexpr float kTick = 0.023f;
constexpr int kTrapCount = 40;
// The largest wave.
constexpr int kMonsterCount = 52;
constexpr int kEnergy = 100000000;

// Every kind that acts in the tick; the Flask acts only as a thrown body, when it lands.
constexpr int kActingKinds[] = {game::Spike,    game::Freezer, game::Wall,   game::WallSpike,
                                game::GasBurner, game::TopSpike, game::Bomb,  game::IceBall,
                                game::MaceBall, game::Fire,     game::Hand,   game::Cactus};

// The real level from the game's assets with a fresh store, tutorials seen, schedules
// stopped: the benchmark drives the tick itself.
class TrapField {
public:
    TrapField()
    {
        engine::LogHistory::instance().setEchoToStderr(std::getenv("BH_BENCH_LOG") != nullptr);
        engine::Director::resetInstance();
        dir_ = fs::temp_directory_path() / "bh-trap-tick-bench";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::KeyValueStore::getInstance()->open(dir_.string());
        engine::FileUtils* const files = engine::FileUtils::getInstance();
        files->resetSearchPaths();
        files->setAssetRoot(BH_TEST_ASSET_DIR);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist");
        for (const char* path : {"Language", "fonts", "res", "sounds", "Logo"}) {
            files->addSearchPath(path);
        }
        engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist");
        engine::Director::getInstance()->setDesignResolutionFixedHeight(640.0f, 1136.0f);
        engine::Random::instance().seed(1);
        for (const game::KeySpec& seen :
             {game::keys::TutorialShoot, game::keys::TutorialCheckpoint, game::keys::TutorialTrap,
              game::keys::TutorialUpgrade, game::keys::TutorialGameOver, game::keys::TutorialDone}) {
            game::writeBool(seen, true);
        }
        game::GameManager::getInstance()->newRun = true;

        scene_ = game::HelloWorld::scene(0);
        if (!scene_) {
            return;
        }
        world = game::GameManager::getInstance()->getCurrentStageLayer();
        engine::Director::getInstance()->runWithScene(scene_.get());
        engine::Director::getInstance()->stepFrame(0.0f, false);
        if (world && world->hero) {
            world->unscheduleAll();
            world->immortalTime = 1e9f;
            world->tutorialDone = true;
        }
    }

    ~TrapField()
    {
        world = nullptr;
        scene_ = nullptr;
        engine::Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        engine::KeyValueStore::getInstance()->close();
        engine::FileUtils::getInstance()->resetSearchPaths();
        fs::remove_all(dir_);
        engine::LogHistory::instance().setEchoToStderr(true);
    }

    bool ready() const { return world && world->hero && world->tileMap && world->batch; }

    // Centres of the trap area's cells, where the player's traps stand.
    std::vector<engine::Vec2> trapCells() const
    {
        std::vector<engine::Vec2> cells;
        const float rows = world->tileMap->getMapSize().height;
        for (const engine::Vec2& tile : world->trapAreaCells()) {
            cells.push_back(engine::Vec2{tile.x * 16.0f + 8.0f, (rows - tile.y) * 16.0f - 8.0f});
        }
        return cells;
    }

    engine::RefPtr<game::HelloWorld> world;

private:
    fs::path dir_;
    engine::RefPtr<engine::Scene> scene_;
};

struct Placed {
    engine::RefPtr<game::Trap> trap;
    engine::Vec2 position;
};

// 40 traps of twelve kinds, each with monsters in its rectangle; before every tick (untimed)
// the field is put back so that every trap acts: the cool-downs end on the tick (the freezers,
// hands and wall spikes open their windows, the spike droppers and guns shoot), bombs are lit
// by the touch, maces are rolling and squash, burners and fire ignite, walls throw back. A bomb
// blast and a mace's first touch write the store once in a trap's life, so they stay out of it.
class TrapTickRig {
public:
    explicit TrapTickRig(TrapField& field) : world_(*field.world)
    {
        const std::vector<engine::Vec2> cells = field.trapCells();
        if (cells.size() < static_cast<size_t>(kTrapCount)) {
            return;
        }
        for (int i = 0; i < kTrapCount; ++i) {
            const engine::Vec2 at = cells[static_cast<size_t>(i * 7919) % cells.size()];
            const int kind = kActingKinds[i % static_cast<int>(std::size(kActingKinds))];
            game::Trap* const trap = game::TrapFactory::createTrap(kind, 3);
            trap->setPosition(at);
            trap->desiredPosition = at;
            trap->tileCoord = world_.tileCoordForPosition(at);
            trap->SetAttackRect(static_cast<int>(at.x) - 8, static_cast<int>(at.y) - 8, 16, 16);
            world_.batch->addChild(trap);
            traps_.push_back({trap, at});
        }
        for (int i = 0; i < kMonsterCount; ++i) {
            const int kind = i % 31;
            game::BlueWorm* const monster =
                game::BlueWorm::create(kind, kEnergy, 0.0f, "monster0_0.png", 0, 1, 1, 1, 100);
            monster->specialSkill = game::GameManager::GetSpecialSkill(kind);
            world_.batch->addChild(monster);
            monsters_.pushBack(monster);
            spots_.push_back(traps_[static_cast<size_t>(i) % traps_.size()].position);
        }
        for (engine::Node* child : world_.batch->getChildren()) {
            kept_.insert(child);
        }
    }

    bool ready() const { return !traps_.empty(); }

    // Monsters that something hurt since the last reset.
    int hurtCount() const
    {
        int hurt = 0;
        for (const game::EnemyBase* monster : monsters_) {
            hurt += monster->energy < kEnergy ? 1 : 0;
        }
        return hurt;
    }

    void reset()
    {
        // Effects and shots of the last tick go; the flashes go back to their pool.
        for (engine::Sprite* flash : engine::RefVector<engine::Sprite>(world_.whiteExplodeActive)) {
            world_.whiteExplodeMoveDone(flash);
        }
        world_.heroMissiles.clear();
        world_.straightBodies.clear();
        world_.fallingBodies.clear();
        std::vector<engine::Node*> stray;
        for (engine::Node* child : world_.batch->getChildren()) {
            if (kept_.count(child) == 0 && !world_.whiteExplodePool.contains(static_cast<engine::Sprite*>(child))) {
                stray.push_back(child);
            }
        }
        for (engine::Node* child : stray) {
            child->stopAllActions();
            child->removeFromParentAndCleanup(true);
        }

        world_.enemies.clear();
        world_.gravityBodies.clear();
        world_.gravityBodies.pushBack(world_.hero.get());
        for (size_t i = 0; i < monsters_.size(); ++i) {
            game::EnemyBase& monster = *monsters_[i];
            monster.stopAllActions();
            monster.resume();
            monster.setScaleX(1.0f);
            monster.setScaleY(1.0f);
            monster.setAnchorPoint(engine::Vec2{0.5f, 0.5f});
            monster.setColor(engine::Color3B::WHITE);
            monster.setPosition(spots_[i]);
            monster.desiredPosition = spots_[i];
            monster.velocity = engine::Vec2{30.0f, -100.0f};
            monster.energy = kEnergy;
            monster.noControl = false;
            monster.burnPoints = 0;
            monster.burnTick = 0.0f;
            monster.freezeTime = 0.0f;
            monster.squashTime = 0.0f;
            monster.spikeHitCooldown = 0.0f;
            monster.handHitCooldown = 0.0f;
            monster.wallHitCooldown = 0.0f;
            monster.dropThroughRow = 0;
            world_.enemies.pushBack(&monster);
            world_.gravityBodies.pushBack(&monster);
        }

        world_.traps.clear();
        for (Placed& placed : traps_) {
            game::Trap& trap = *placed.trap;
            // Their actions of the last tick go too, or they pile up over the iterations.
            trap.stopAllActions();
            trap.setPosition(placed.position);
            trap.desiredPosition = placed.position;
            trap.ready = true;
            trap.cooldownTimer = 0.001f;
            trap.activeTimer = trap.kind == game::Bomb ? 1000.2f : 0.0f;
            trap.rolling = trap.kind == game::MaceBall;
            trap.energy = trap.maxEnergy = kEnergy;
            world_.traps.pushBack(&trap);
        }
        world_.runEnded = false;
        world_.paused = false;
        world_.immortalTime = 1e9f;
    }

private:
    game::HelloWorld& world_;
    std::vector<Placed> traps_;
    engine::RefVector<game::EnemyBase> monsters_;
    std::vector<engine::Vec2> spots_;
    std::unordered_set<engine::Node*> kept_;
};

// The main road's physics tick (land step, falling bodies, hero contact, the combat
// step, trails, straight flight) with the 40 traps all acting.
void BM_TickWithFortyActingTraps(benchmark::State& state)
{
    TrapField field;
    if (!field.ready()) {
        state.SkipWithError("the level did not load");
        return;
    }
    TrapTickRig rig(field);
    if (!rig.ready()) {
        state.SkipWithError("the level has too few trap cells");
        return;
    }
    size_t shots = 0;
    int hurt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
        field.world->gravityUpdate(kTick);
        state.PauseTiming();
        shots = field.world->heroMissiles.size();
        hurt = rig.hurtCount();
        state.ResumeTiming();
    }
    state.counters["traps"] = kTrapCount;
    state.counters["monsters"] = kMonsterCount;
    state.counters["hurt"] = hurt;
    state.counters["shots"] = static_cast<double>(shots);
}
BENCHMARK(BM_TickWithFortyActingTraps)->Unit(benchmark::kMicrosecond);

// The combat step alone on the same field.
void BM_CombatStepWithFortyActingTraps(benchmark::State& state)
{
    TrapField field;
    if (!field.ready()) {
        state.SkipWithError("the level did not load");
        return;
    }
    TrapTickRig rig(field);
    if (!rig.ready()) {
        state.SkipWithError("the level has too few trap cells");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
        field.world->missileUpdate(kTick);
    }
}
BENCHMARK(BM_CombatStepWithFortyActingTraps)->Unit(benchmark::kMicrosecond);

} // namespace
