/*
 * Checks how the battle layer composes waves, spawns their monsters and decides when the next wave
 * may start. Composing fills the spawn queue, sets the delay and moves the wave counter one past
 * the composed wave; the spawner then takes kinds from the queue, and the wave check waits until
 * the wave is drained and the field is empty. Because of that step, the tests set the counter to
 * wave + 1 when they spawn or finish a wave. Progress goes through a scratch store and platform
 * calls through a recording host, so both can be read back after each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/storage/KeyValueStore.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Hero.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

using engine::RefPtr;
using engine::Vec2;
using game::HelloWorld;
namespace keys = game::keys;

// A battle layer without a level: the hero, a sprite batch, a spawn point and a
// HUD; the store in a temporary directory and a host that records every call.
class WavesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        ASSERT_TRUE(store_.open("bh-waves"));
        // A fixed seed makes the random kinds, positions and gaps the same on every run.
        engine::Random::instance().seed(3);
        auto recording = std::make_unique<engine::RecordingHost>();
        // The raw pointer is taken before ownership moves to the bridge. It may be used only until
        // TearDown installs null there.
        host = recording.get();
        engine::HostBridge::install(std::move(recording));

        hud = game::HudLayer::create();
        world = HelloWorld::create();
        ASSERT_NE(world.get(), nullptr);
        world->hud = hud.get();
        world->batch = engine::SpriteBatchNode::create("bhImages.png");
        world->addChild(world->batch.get());
        world->hero = game::Hero::createHero(0, 1, 10.0f);
        world->spawnPoint = Vec2{200.0f, 300.0f};
        world->waveCounter = 1;
        // Starts with wave 1 due and the field empty, so a single WaveSchedule call can compose
        // it.
        world->waveDrained = true;
        // With both flags stored as seen, no tutorial pauses the battle; the tests about these
        // tutorials clear the flag again.
        game::writeBool(keys::TutorialShoot, true);
        game::writeBool(keys::TutorialCheckpoint, true);
    }

    void TearDown() override
    {
        // The layer goes before the HUD it points to, and both go before the shared game state is
        // torn down. The host and the store are closed last, so they are still there for anything
        // that runs during teardown.
        world = nullptr;
        hud = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::PoolFirst);
        engine::HostBridge::install(nullptr);
        store_.close();
    }

    // Composes wave c with the given last announced kind.
    void compose(int c, int lastNewKind)
    {
        // Emptied first, so the queue size afterwards counts this wave alone.
        world->spawnQueue.clear();
        world->waveCounter = c;
        world->lastNewKind = lastNewKind;
        world->loadWaveSchedule();
    }

    // Creates one monster of `kind` while wave `wave` is being created.
    game::EnemyBase* spawn(int wave, int kind)
    {
        world->spawnQueue = {kind};
        // Composing has already advanced the counter by the time monsters appear, so creating wave
        // 10 means a counter of 11.
        world->waveCounter = wave + 1;
        // With no delay left, the single tick below creates the monster at once.
        world->spawnTimer = 0.0f;
        world->CreatingEnemies(0.15f);
        // The newest monster is at the back. Null means that the field is empty, but older
        // monsters left in the list would be returned if nothing spawned, so clear the list first
        // when that matters.
        return world->enemies.empty() ? nullptr : world->enemies.back();
    }

    testsupport::ScratchStore store_;
    engine::RecordingHost* host = nullptr;
    RefPtr<game::HudLayer> hud;
    RefPtr<HelloWorld> world;
};

TEST_F(WavesTest, WaveCompositionBySizeAndKinds)
{
    struct Case {
        int wave;
        int maxKind;
        int minKind;
        int count;
    };
    // The lowest kind is three below the top one, but not under 0: wave 50 draws 12 to 15 and wave
    // 10 draws 0 to 3. The count uses the next wave's tens digit, so wave 9 already has 12
    // monsters, wave 98 has 52 and wave 99 drops back to 7.
    const Case cases[] = {
        {1, 0, 0, 7},    {2, 0, 0, 7},     {9, 2, 0, 12},   {10, 3, 0, 12},  {11, 3, 0, 12},
        {99, 30, 27, 7}, {101, 0, 0, 7},   {110, 3, 0, 12}, {50, 15, 12, 32}, {98, 30, 27, 52},
        {4, 1, 0, 7},    {20, 6, 3, 17},   {90, 27, 24, 52}, {97, 30, 27, 52}, {96, 29, 26, 52},
    };
    for (const Case& c : cases) {
        for (const bool fresh : {true, false}) {
            // A last kind of -1 makes the top kind count as new, while passing the top kind itself
            // makes it already seen.
            compose(c.wave, fresh ? -1 : c.maxKind);
            const std::vector<int>& queue = world->spawnQueue;
            // Half the count, rounded down, is added for a new kind: 7 gives 3 extras and 52 gives
            // 26, for 78 in all.
            const int extra = fresh ? c.count / 2 : 0;
            ASSERT_EQ(static_cast<int>(queue.size()), c.count + extra) << c.wave << (fresh ? " new" : " seen");
            // The new kind's extra monsters come first.
            for (int i = 0; i < extra; ++i) {
                EXPECT_EQ(queue[static_cast<size_t>(i)], c.maxKind) << c.wave;
            }
            for (const int kind : queue) {
                EXPECT_GE(kind, c.minKind) << c.wave;
                EXPECT_LE(kind, c.maxKind) << c.wave;
            }
            EXPECT_EQ(world->lastNewKind, c.maxKind) << c.wave;
            // A new kind gets a longer lead time, 5 seconds instead of 2.
            EXPECT_FLOAT_EQ(world->spawnTimer, fresh ? 5.0f : 2.0f) << c.wave;
            EXPECT_EQ(world->waveCounter, c.wave + 1) << c.wave;
            EXPECT_FALSE(world->waveDrained) << c.wave;
            EXPECT_EQ(hud->currentWave, c.wave) << c.wave;
        }
    }
}

TEST_F(WavesTest, HundredthWavesBringTheBossAlone)
{
    // The boss depends on the wave being a multiple of 100, so 200 and 1000 behave like 100.
    for (const int wave : {100, 200, 1000}) {
        compose(wave, -1);
        EXPECT_EQ(world->spawnQueue, std::vector<int>{game::kBossMonsterKind}) << wave;
        EXPECT_FLOAT_EQ(world->spawnTimer, 3.0f) << wave;
        EXPECT_EQ(world->lastNewKind, game::kBossMonsterKind);
        EXPECT_EQ(world->waveCounter, wave + 1);
        // A boss already announced comes at once.
        compose(wave, game::kBossMonsterKind);
        EXPECT_EQ(world->spawnQueue.size(), 1u);
        EXPECT_FLOAT_EQ(world->spawnTimer, 0.0f) << wave;
    }
}

TEST_F(WavesTest, EveryOrdinaryWaveDrawsKindsUpToThirtyOnly)
{
    // With the integer form of the top kind as the last announced one, no wave
    // may add new-kind extras: the single-precision top kind must agree with it.
    for (int wave = 1; wave < 1000; ++wave) {
        // Hundredth waves hold the boss alone, so the formulas below do not apply to them.
        if (wave % 100 == 0) {
            continue;
        }
        // Only the last two digits of the wave count: wave 297 gives 31 * 97 / 100 = 30, the
        // highest kind an ordinary wave reaches.
        const int maxKind = (31 * (wave % 100)) / 100;
        compose(wave, maxKind);
        // Wave 59 gives 60 / 10 * 5 + 7 = 37, and wave 199 wraps to 0 and gives 7. If the layer
        // took a different top kind from the one passed in, its extras would break this exact
        // count.
        const int count = (((wave + 1) % 100) / 10) * 5 + 7;
        ASSERT_EQ(static_cast<int>(world->spawnQueue.size()), count) << wave;
        const int top = *std::max_element(world->spawnQueue.begin(), world->spawnQueue.end());
        ASSERT_LE(top, 30) << wave;
        ASSERT_LE(top, maxKind) << wave;
    }
}

TEST_F(WavesTest, SpawnedEnergyAndSpeedByWaveAndKind)
{
    struct Case {
        int wave;
        int kind;
        int skill;
        int energy;
        int speed;
    };
    // Energy grows with the wave while speed depends on the kind: kind 3 goes from 10 to 24 energy
    // between waves 1 and 10 and stays at -5 speed. The rows past wave 100 check that energy keeps
    // growing although the kinds start over, as kind 0 has 1 energy in wave 1 and 230 in wave 101.
    const Case cases[] = {
        {1, 0, game::NORMAL, 1, 0},       {1, 3, game::STURDY, 10, -5},    {10, 3, game::STURDY, 24, -5},
        {50, 15, game::HARD, 138, 0},     {99, 30, game::HARD, 234, 0},    {100, 32, game::BOSS, 8619, -10},
        {101, 0, game::NORMAL, 230, 0},   {200, 32, game::BOSS, 14713, -10}, {1000, 32, game::BOSS, 63546, -10},
        {1, 2, game::SLIM, 4, 7},         {5, 8, game::LIGHT, 7, 23},      {60, 18, game::SKY, 39, 12},
        {20, 10, game::HEAVY, 100, -8},   {70, 21, game::FLAME, 191, 3},   {40, 13, game::ICE, 79, -3},
    };
    for (const Case& c : cases) {
        // Without this, a failed spawn would hand back the previous case's monster instead of
        // null.
        world->enemies.clear();
        game::EnemyBase* monster = spawn(c.wave, c.kind);
        ASSERT_NE(monster, nullptr) << c.wave << "/" << c.kind;
        EXPECT_EQ(monster->energy, c.energy) << c.wave << "/" << c.kind;
        EXPECT_EQ(monster->maxEnergy, c.energy) << c.wave << "/" << c.kind;
        EXPECT_EQ(monster->speed, c.speed) << c.wave << "/" << c.kind;
        EXPECT_EQ(monster->specialSkill, c.skill) << c.wave << "/" << c.kind;
        EXPECT_EQ(monster->getTag(), c.kind);
    }
}

TEST_F(WavesTest, TheSpawnerPlacesMonstersAtTheDoorAfterTheirDelay)
{
    world->spawnQueue = {0, 1};
    world->waveCounter = 5;
    // The first tick of 0.15 leaves 0.05 of the delay, so nothing appears; the second uses up the
    // rest and creates one monster.
    world->spawnTimer = 0.2f;
    world->CreatingEnemies(0.15f);
    EXPECT_TRUE(world->enemies.empty());
    world->CreatingEnemies(0.15f);
    ASSERT_EQ(world->enemies.size(), 1u);

    game::EnemyBase* monster = world->enemies.front();
    EXPECT_TRUE(world->gravityBodies.contains(monster));
    EXPECT_EQ(monster->getParent(), world->batch.get());
    EXPECT_EQ(monster->target.get(), world->hero.get());
    EXPECT_FALSE(monster->onGround);
    // The monster stands 1 to 10 units left of the spawn point at x 200.
    EXPECT_GE(monster->getPositionX(), 190.0f);
    EXPECT_LE(monster->getPositionX(), 199.0f);
    // The position is the sprite's centre, so half its height is added to put its lower edge on
    // the spawn point.
    EXPECT_FLOAT_EQ(monster->getPositionY(), 300.0f + monster->getContentSize().height / 2.0f);
    // Both positions start equal, so the monster has no pending move when it appears.
    EXPECT_EQ(monster->desiredPosition, monster->getPosition());
    // The next gap is one of 0.1 .. 0.5 s.
    EXPECT_GE(world->spawnTimer, 0.099f);
    EXPECT_LE(world->spawnTimer, 0.501f);
    // Kinds leave from the front of the queue, which is why extras placed first also appear first.
    EXPECT_EQ(world->spawnQueue, std::vector<int>{1});

    // An empty queue marks the wave drained; a paused battle does nothing at all.
    world->spawnQueue.clear();
    world->paused = true;
    world->waveDrained = false;
    world->CreatingEnemies(0.15f);
    EXPECT_FALSE(world->waveDrained);
    world->paused = false;
    world->CreatingEnemies(0.15f);
    EXPECT_TRUE(world->waveDrained);
}

TEST_F(WavesTest, TheCheckpointTutorialShowsOnceWhileWaveTenIsCreated)
{
    // SetUp stores this flag as seen, so it has to be cleared for the tutorial to show.
    game::writeBool(keys::TutorialCheckpoint, false);
    ASSERT_NE(spawn(10, 3), nullptr);
    EXPECT_TRUE(game::readBool(keys::TutorialCheckpoint));
    EXPECT_TRUE(world->paused);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_TUTORIAL);

    // Undoes the pause and the state by hand, so the second spawn would reveal a repeated
    // tutorial.
    world->paused = false;
    game::GameManager::getInstance()->uiState = game::SCENE_BATTLE;
    ASSERT_NE(spawn(10, 3), nullptr);
    EXPECT_FALSE(world->paused);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_BATTLE);
}

// Takes the three obstacles one by one: a wave not drained, a paused battle and a living monster.
// Each must leave the counter at 1 before the check is finally let through.
TEST_F(WavesTest, TheWaveCheckWaitsForAnEmptyDrainedField)
{
    world->waveDrained = false;
    world->WaveSchedule(0.5f);
    EXPECT_EQ(world->waveCounter, 1);

    world->waveDrained = true;
    world->paused = true;
    world->WaveSchedule(0.5f);
    EXPECT_EQ(world->waveCounter, 1);

    world->paused = false;
    game::EnemyBase* monster = spawn(0, 0);
    world->waveCounter = 1;
    // Nothing waits to spawn and the drained flag is still set, so the living monster is the only
    // thing left to hold the wave back.
    world->spawnQueue.clear();
    world->WaveSchedule(0.5f);
    EXPECT_EQ(world->waveCounter, 1);

    world->enemies.eraseObject(monster);
    world->coins = 37;
    world->WaveSchedule(0.5f);
    EXPECT_EQ(world->waveCounter, 2);
    // Wave 1 has 7 monsters, plus 7 / 2 = 3 extras because its kind is new.
    EXPECT_EQ(world->spawnQueue.size(), 10u);
    EXPECT_EQ(game::readInt(keys::CoinLeft), 37);
    ASSERT_EQ(host->callsTo("updateTopScoreLeaderboard").size(), 1u);
    // The reported value is the counter from before composing moved it to 2.
    EXPECT_EQ(std::get<int>(host->callsTo("updateTopScoreLeaderboard")[0].args[0]), 1);
}

TEST_F(WavesTest, TheFirstWaveEverWaitsForTheShootingTutorial)
{
    game::writeBool(keys::TutorialShoot, false);
    // The check is scheduled first, so finding it unscheduled afterwards proves that the tutorial
    // stopped it.
    world->startWaveSchedule();
    world->WaveSchedule(0.5f);
    EXPECT_TRUE(game::readBool(keys::TutorialShoot));
    EXPECT_TRUE(world->shootTutorialActive);
    EXPECT_TRUE(world->paused);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_TUTORIAL);
    EXPECT_FALSE(world->isScheduled("WaveSchedule"));
    EXPECT_TRUE(world->spawnQueue.empty());
    EXPECT_EQ(world->waveCounter, 1);
}

TEST_F(WavesTest, BestWavesWithoutHelpOnlyGrowAndAreReportedWhenTheyDo)
{
    // The first record is above the coming value of 3 and must stay, while the second has no
    // stored value and must rise. That is why exactly one achievement report is expected.
    game::writeInt(game::keyName(keys::Achievement, 1), 5);
    world->waveCounter = 3;
    world->WaveSchedule(0.5f);
    EXPECT_EQ(game::readInt(game::keyName(keys::Achievement, 1), keys::Achievement), 5);
    EXPECT_EQ(game::readInt(game::keyName(keys::Achievement, 2), keys::Achievement), 3);
    ASSERT_EQ(host->callsTo("updateAchievement").size(), 1u);
    EXPECT_EQ(std::get<int>(host->callsTo("updateAchievement")[0].args[1]), 3);

    // With the anti-air gun and traps used in this run nothing is recorded.
    host->clearCalls();
    game::writeBool(keys::AntiairUsed, true);
    game::writeBool(keys::TrapUsed, true);
    // The first check composed a wave, which filled the queue and cleared the drained flag; both
    // are put back so that the second check can run.
    world->spawnQueue.clear();
    world->waveDrained = true;
    // Counter 8 would beat both records, 5 and 3, so only the two used flags can keep them
    // unchanged. The leaderboard is still updated, as it does not depend on them.
    world->waveCounter = 8;
    world->WaveSchedule(0.5f);
    EXPECT_EQ(game::readInt(game::keyName(keys::Achievement, 1), keys::Achievement), 5);
    EXPECT_EQ(game::readInt(game::keyName(keys::Achievement, 2), keys::Achievement), 3);
    EXPECT_TRUE(host->callsTo("updateAchievement").empty());
    EXPECT_EQ(host->callsTo("updateTopScoreLeaderboard").size(), 1u);
}

TEST_F(WavesTest, CheckpointWavesStoreTheCheckpointAndOpenThePopup)
{
    struct Case {
        const char* name;
        int startWave;
        int counter;
        int storedBefore;
        int storedAfter;
        bool composed;
    };
    // A checkpoint wave stores its number and stops before composing. A run with startWave 19 that
    // reaches 20 has just begun there, so it gets its wave without the popup. With 50 stored,
    // reaching 30 still opens the popup but keeps the 50.
    const Case cases[] = {
        {"popup at 30", 0, 30, 1, 30, false},
        {"popup at 110", 0, 110, 101, 110, false},
        {"started at this checkpoint", 19, 20, 20, 20, true},
        {"never lowers the stored checkpoint", 0, 30, 50, 50, false},
        {"a hundredth is no checkpoint", 0, 100, 91, 91, true},
        {"an ordinary wave", 0, 31, 30, 30, true},
    };
    for (const Case& c : cases) {
        game::writeInt(keys::CheckPoint, c.storedBefore);
        world->startWave = c.startWave;
        world->waveCounter = c.counter;
        world->spawnQueue.clear();
        world->waveDrained = true;
        world->lastNewKind = -1;
        // A popup case leaves the check unscheduled, so it is scheduled anew for each case.
        world->startWaveSchedule();
        world->WaveSchedule(0.5f);
        EXPECT_EQ(game::readInt(keys::CheckPoint), c.storedAfter) << c.name;
        EXPECT_EQ(!world->spawnQueue.empty(), c.composed) << c.name;
        // Only composing advances the counter; behind the popup it still names the wave to come.
        EXPECT_EQ(world->waveCounter, c.composed ? c.counter + 1 : c.counter) << c.name;
        EXPECT_EQ(world->isScheduled("WaveSchedule"), c.composed) << c.name;
    }
}

TEST_F(WavesTest, WaveHundredClearsTheGameUnlessTheRunWasContinued)
{
    // Counter 101 means that wave 100 has been beaten and 101 is due.
    world->waveCounter = 101;
    world->startWaveSchedule();
    world->WaveSchedule(0.5f);
    EXPECT_TRUE(world->runEnded);
    EXPECT_EQ(game::readInt(keys::CheckPoint), 101);
    EXPECT_TRUE(world->spawnQueue.empty());
    EXPECT_FALSE(world->isScheduled("WaveSchedule"));

    // The same counter now leads on to wave 101, because this flag marks the run as continued past
    // the clear.
    game::writeBool(keys::ContinuedGame, true);
    world->runEnded = false;
    world->startWaveSchedule();
    world->WaveSchedule(0.5f);
    EXPECT_FALSE(world->runEnded);
    EXPECT_EQ(world->waveCounter, 102);
    ASSERT_FALSE(world->spawnQueue.empty());
    // Wave 101 starts the kinds over: 31 * 1 / 100 = 0, so a maximum of 0 means every monster is
    // of kind 0.
    EXPECT_EQ(*std::max_element(world->spawnQueue.begin(), world->spawnQueue.end()), 0);
}

TEST_F(WavesTest, BeatingWaveThousandStartsTheEnding)
{
    world->waveCounter = 1001;
    // Stored as true first, so reading false later proves that the ending withdrew the offer to
    // continue.
    game::writeBool(keys::ContinueAvailable, true);
    game::writeBool(keys::ContinuedGame, true);
    world->startWaveSchedule();
    world->WaveSchedule(0.5f);
    EXPECT_TRUE(world->runEnded);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_ENDING);
    EXPECT_FALSE(game::readBool(keys::ContinueAvailable));
    EXPECT_EQ(host->callsTo("unlockAchievement").size(), 1u);
    // The field holds still and the wave check stops, with the next wave composed behind.
    EXPECT_TRUE(world->paused);
    EXPECT_FALSE(world->isScheduled("WaveSchedule"));
    EXPECT_EQ(world->waveCounter, 1002);
    EXPECT_FALSE(world->spawnQueue.empty());
}

} // namespace
