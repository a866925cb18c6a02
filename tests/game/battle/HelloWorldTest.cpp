/*
 * Checks how a battle scene is built from stored values and a start wave, how its layer is torn
 * down, and how script commands start and inspect a battle. The plain stage tests write to the
 * store, call build, then read the layer directly, so stored values have to be in place before the
 * build. The script tests go through text commands instead and judge them by the runner's result.
 * Both kinds find the current layer and HUD through the shared GameManager, and the script tests
 * also rely on the Director's scene stack.
 */
#include "game/battle/StageFixture.h"

#include <set>

#include "engine/platform/ScriptRunner.h"
#include "game/actors/Hero.h"
#include "game/battle/BattleScriptCommands.h"
#include "game/hud/HudLayer.h"

namespace {

using battle_stage::StageTest;

TEST_F(StageTest, ReviveLevelsOutsideTheTableReadItemZero)
{
    // Different values for items 0 and 22 show which one was read: 22 still has its own entry and
    // gives 3, while 23 and -1 both fall back to 7.
    store().setIntegerForKey("ReviveItem0", 7);
    store().setIntegerForKey("ReviveItem22", 3);
    game::HelloWorld* const world = build(0, true);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getReviveLevel(22), 3);
    EXPECT_EQ(world->getReviveLevel(23), 7);
    EXPECT_EQ(world->getReviveLevel(-1), 7);
    // An id inside the table with nothing stored reads as 0; it does not fall back to item zero's
    // 7.
    EXPECT_EQ(world->getReviveLevel(1), 0);
}

// The counter is the start wave plus one: 0 gives 1, and 29 gives 30, which matches the stored
// checkpoint.
TEST_F(StageTest, WaveCounterStartsOneAfterTheStartWave)
{
    game::HelloWorld* const fresh = build(0, true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->waveCounter, 1);
    EXPECT_TRUE(fresh->waveDrained);
    // A restart from checkpoint 30 builds the scene with start wave 29.
    store().setIntegerForKey("CheckPoint", 30);
    game::HelloWorld* const restarted = build(29, false);
    ASSERT_NE(restarted, nullptr);
    EXPECT_EQ(restarted->startWave, 29);
    EXPECT_EQ(restarted->waveCounter, 30);
}

TEST_F(StageTest, SceneHoldsHudAndBattleLayerWithOneRandomTag)
{
    std::set<int> tags;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Fixed seeds make the twelve draws repeatable. A single build could not tell a drawn tag
        // from a constant one.
        engine::Random::instance().seed(seed);
        game::HelloWorld* const world = build(0, true);
        ASSERT_NE(world, nullptr);
        game::HudLayer* const hud = game::GameManager::getInstance()->getHudLayer();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(world->hud.get(), hud);
        EXPECT_EQ(hud->getParent(), scene_.get());
        EXPECT_EQ(hud->getLocalZOrder(), 10);
        EXPECT_EQ(world->getParent(), scene_.get());
        EXPECT_EQ(world->getLocalZOrder(), 0);
        EXPECT_EQ(hud->getTag(), world->getTag());
        EXPECT_GE(world->getTag(), 0);
        EXPECT_LT(world->getTag(), 50);
        tags.insert(world->getTag());
        EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_BATTLE);
    }
    // The tag is drawn, not fixed.
    EXPECT_GT(tags.size(), 1u);
}

TEST_F(StageTest, SceneClearsHeldKeysAndLayerStartsCleanState)
{
    game::GameManager* const hub = game::GameManager::getInstance();
    // Every key is held beforehand, so the loop below can only pass if building the scene released
    // them.
    std::fill(std::begin(hub->keyHeld), std::end(hub->keyHeld), true);
    store().setIntegerForKey("CoinLeft", 250);
    store().setIntegerForKey("FravikLevel", 4);
    game::HelloWorld* const world = build(0, true);
    ASSERT_NE(world, nullptr);
    for (bool held : hub->keyHeld) {
        EXPECT_FALSE(held);
    }
    EXPECT_EQ(world->coins, 250);
    EXPECT_EQ(world->startCoins, 250);
    EXPECT_EQ(world->killCount, 0);
    EXPECT_EQ(world->fravikLevel, 4);
    EXPECT_EQ(world->lastNewKind, -1);
    EXPECT_EQ(world->checkpointInterval, 10);
    EXPECT_FALSE(world->paused);
    EXPECT_TRUE(world->fireReleased);
    ASSERT_TRUE(world->aimMarker);
    EXPECT_FALSE(world->aimMarker->isVisible());
    EXPECT_EQ(world->aimOffsetY, 150.0f);
    // The speed toggle leaves the layer as it is, however often it is called.
    const float scale = world->getScale();
    // An odd number of calls matters: a toggle that did change the scale could be back at its
    // first value after an even number.
    for (int i = 0; i < 3; ++i) {
        world->changeSpeed();
    }
    EXPECT_EQ(world->getScale(), scale);
    EXPECT_TRUE(world->isScheduled("gravityUpdate"));
}

TEST_F(StageTest, RemoveUsedAssetsEmptiesTheLayerAndTheRegistry)
{
    game::HelloWorld* const world = build(0, true);
    ASSERT_NE(world, nullptr);
    // Holds a reference across the teardown, so the layer can still be read afterwards even if the
    // scene lets go of it.
    const engine::RefPtr<game::HelloWorld> keep(world);
    world->removeUsedAssets();
    EXPECT_TRUE(world->getChildren().empty());
    EXPECT_FALSE(world->isScheduled("WaveSchedule"));
    // The hero hangs below the sprite batch, not directly under the layer, so the empty child list
    // above does not prove it was detached.
    EXPECT_EQ(world->hero->getParent(), nullptr);
    EXPECT_EQ(game::GameManager::getInstance()->getCurrentStageLayer(), nullptr);
    EXPECT_EQ(game::GameManager::getInstance()->getHudLayer(), nullptr);
}

class BattleScriptTest : public StageTest {
protected:
    // Each call uses a new runner, but the battle lives in the shared singletons, so a later
    // script can inspect what an earlier one started. The result is 0 when the script passes and 1
    // when a line fails.
    int run(const std::string& text)
    {
        engine::ScriptRunner runner;
        game::registerBattleScriptCommands(runner);
        runner.setFrameStepper([](bool) { engine::Director::getInstance()->stepFrame(0.02f, false); });
        runner.loadText(text, "battle.script");
        return runner.run();
    }
};

TEST_F(BattleScriptTest, StartBattlePushesTheSceneAndSetsNewRun)
{
    // A running title scene gives the battle something to be pushed onto, hence the stack size of
    // 2 below.
    engine::Scene* const title = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(title);
    engine::Director::getInstance()->stepFrame(0.02f, false);

    // Start wave 4 makes the wave counter 5, and "continue" leaves newRun false.
    EXPECT_EQ(run("start-battle 4 continue\nwait 0.1\n"), 0);
    game::GameManager* const hub = game::GameManager::getInstance();
    EXPECT_FALSE(hub->newRun);
    ASSERT_NE(hub->getCurrentStageLayer(), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 2u);
    EXPECT_EQ(hub->getCurrentStageLayer()->getParent(), engine::Director::getInstance()->getRunningScene());
    // Wave 5 satisfies all five comparison operators. The hero's x of 56 comes from the marker in
    // column 3: 16 * 3 + 8.
    EXPECT_EQ(run("expect-battle wave = 5\n"
                  "expect-battle wave >= 5\n"
                  "expect-battle wave <= 5\n"
                  "expect-battle wave > 4\n"
                  "expect-battle wave < 6\n"
                  "expect-battle paused = false\n"
                  "expect-battle runEnded = false\n"
                  "expect-battle monsters = 0\n"
                  "expect-battle kills = 0\n"
                  "expect-battle heroX = 56\n"
                  "expect-battle heroY > 0\n"),
              0);
    EXPECT_EQ(run("start-battle 0 new\n"), 0);
    EXPECT_TRUE(hub->newRun);
}

TEST_F(BattleScriptTest, BadLinesAndUnmetExpectationsFail)
{
    // No battle yet: nothing to read.
    EXPECT_EQ(run("expect-battle wave = 1\n"), 1);
    // This battle is at wave 1, so the first three expectations below are well formed and fail on
    // their value alone.
    ASSERT_EQ(run("start-battle 0 new\n"), 0);
    const char* const failing[] = {
        "expect-battle wave = 2\n",      "expect-battle wave > 1\n",  "expect-battle wave < 1\n",
        "expect-battle coins >= 1\n",    "expect-battle lives = 1\n", "expect-battle wave != 1\n",
        "expect-battle wave = one\n",    "expect-battle wave =\n",    "expect-battle paused = true\n",
        "start-battle -1 new\n",         "start-battle 3 maybe\n",    "start-battle\n",
    };
    for (const char* line : failing) {
        SCOPED_TRACE(line);
        // Lines run one at a time, so a failure cannot hide the result of the next.
        EXPECT_EQ(run(line), 1);
    }
    // A level that cannot be built fails the line and pushes nothing.
    useLevel("no_such_level");
    // The size is compared with itself before the failed start, so the check does not depend on
    // how many scenes are already stacked.
    const size_t stack = engine::Director::getInstance()->getSceneStackSize();
    EXPECT_EQ(run("start-battle 0 new\n"), 1);
    EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), stack);
}

} // namespace
