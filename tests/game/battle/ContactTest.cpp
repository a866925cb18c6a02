/*
 * Checks what follows when a monster touches the hero: where contact begins, how long the hero
 * then stays untouchable, the knock-back, and how the last life ends the run. The fixture puts a
 * hero with 5 energy on a tile map in a running scene, and addMonster supplies the enemies. Tests
 * enter at different depths: hitTobble for the hit itself, enemyUpdate for the contact test,
 * gravityUpdate for a walking monster. A hit sets immortalTime to 1.6 and further hits are refused
 * while it is positive, so tests that hit repeatedly must reset it or run it down.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/BlueWorm.h"
#include "game/actors/Hero.h"
#include "game/battle/HelloWorld.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

using engine::RefPtr;
using engine::Vec2;
using game::HelloWorld;

// A battle layer in a running scene (so its schedules run) on the collision
// fixture, with the hero standing at (100, 32): its hit box is x 100..110, y 32..52.
class ContactTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        ASSERT_TRUE(store_.open("bh-contact"));
        engine::Random::instance().seed(11);

        scene = engine::Scene::create();
        world = HelloWorld::create();
        ASSERT_NE(world.get(), nullptr);
        scene->addChild(world.get());
        world->tileMap = engine::TileMap::create(BH_TEST_FIXTURE_DIR "/battle/motion_collision.tmx");
        world->stageLayer = world->tileMap->getLayer("Stage");
        world->addChild(world->tileMap.get(), -1);
        world->batch = engine::SpriteBatchNode::create("bhImages.png");
        world->tileMap->addChild(world->batch.get(), 5);

        world->hero = game::Hero::createHero(0, 5, 10.0f);
        world->batch->addChild(world->hero.get(), 10);
        world->hero->setPosition(Vec2{100.0f, 32.0f});
        // Position and desiredPosition name the same point before the first update; addMonster
        // does the same for monsters.
        world->hero->desiredPosition = world->hero->getPosition();

        engine::Director::getInstance()->runWithScene(scene.get());
        // A zero-length frame passes through the director before the test body starts, without
        // advancing time.
        frame(0.0f);
    }

    void TearDown() override
    {
        // The fixture drops its own references before the shared game state is torn down, and the
        // store closes last.
        world = nullptr;
        scene = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::PoolFirst);
        store_.close();
    }

    static void frame(float dt) { engine::Director::getInstance()->stepFrame(dt, false); }

    // A 16 x 16 monster: its hit box is the 10 x 10 square inside its picture,
    // shifted down by (anchor.y - 0.5) x 16 when it hangs from a higher anchor.
    game::BlueWorm* addMonster(const Vec2& position, float anchorY = 0.5f)
    {
        game::BlueWorm* monster = game::BlueWorm::create(0, 10, 0.0f, "monster0_0.png", 0, 1, 1, 1, 100);
        monster->setContentSize(engine::Size{16.0f, 16.0f});
        monster->setAnchorPoint(Vec2{0.5f, anchorY});
        monster->setPosition(position);
        monster->desiredPosition = position;
        world->batch->addChild(monster);
        // The monster joins enemies but not gravityBodies; a test that wants it to walk has to add
        // it there itself.
        world->enemies.pushBack(monster);
        return monster;
    }

    testsupport::ScratchStore store_;
    RefPtr<engine::Scene> scene;
    RefPtr<HelloWorld> world;
};

// At x 115 the monster's box spans 110 to 120 and touches the hero's edge at 110, which counts; at
// x 94 it ends at 99, short of 100. For the vertical reach, anchor 3.5 lowers the box by 48, so at
// y 82 it spans 29 to 39 and still overlaps, while the two positions are 82 - 32 = 50 apart.
TEST_F(ContactTest, ContactRule)
{
    struct Case {
        const char* name;
        Vec2 position;
        float anchorY;
        bool hits;
    };
    const Case cases[] = {
        {"overlapping", {105.0f, 40.0f}, 0.5f, true},
        {"touching the right edge", {115.0f, 40.0f}, 0.5f, true},
        {"just right of it", {115.01f, 40.0f}, 0.5f, false},
        {"touching the top edge", {105.0f, 57.0f}, 0.5f, true},
        {"on the hero's left half only", {94.0f, 40.0f}, 0.5f, false},
        // Hung from a high anchor, the box still overlaps; only the vertical reach decides.
        {"exactly 50 above", {105.0f, 82.0f}, 3.5f, true},
        {"just over 50 above", {105.0f, 82.01f}, 3.5f, false},
        {"exactly 50 below", {105.0f, -18.0f}, -2.5f, true},
        {"just over 50 below", {105.0f, -18.01f}, -2.5f, false},
    };
    for (const Case& c : cases) {
        // The previous case leaves its monster in the list and, after a hit, 1.6 s of
        // invulnerability. Either could decide the next case, so list, timer and energy start
        // afresh.
        world->enemies.clear();
        world->immortalTime = 0.0f;
        world->hero->energy = 5;
        addMonster(c.position, c.anchorY);
        world->enemyUpdate(0.023f);
        EXPECT_EQ(world->hero->energy, c.hits ? 4 : 5) << c.name;
        EXPECT_EQ(world->immortalTime, c.hits ? 1.6f : 0.0f) << c.name;
    }
}

TEST_F(ContactTest, NoContactWhileInvulnerableOrAfterTheRunEnded)
{
    addMonster(Vec2{105.0f, 40.0f});
    world->immortalTime = 0.05f;
    world->enemyUpdate(0.023f);
    EXPECT_EQ(world->hero->energy, 5);
    EXPECT_FALSE(world->hero->noControl);

    world->immortalTime = 0.0f;
    // With the timer back at zero, runEnded is the one thing left that can stop the contact.
    world->runEnded = true;
    world->enemyUpdate(0.023f);
    EXPECT_EQ(world->hero->energy, 5);
}

TEST_F(ContactTest, InvulnerabilityLastsSixteenCountdownSteps)
{
    ASSERT_TRUE(world->hitTobble());
    EXPECT_TRUE(world->isScheduled("immortalForAWhile"));
    // The countdown is called directly and no frame runs in between, so exactly 15 x 0.1 s are
    // taken off the 1.6.
    for (int i = 0; i < 15; ++i) {
        world->immortalForAWhile(0.1f);
    }
    // 1.5 s after the hit: still untouchable.
    EXPECT_FALSE(world->hitTobble());
    EXPECT_EQ(world->hero->energy, 4);
    // The sixteenth step uses up the time: the timer ends below zero, unschedules itself, and the
    // next hit takes energy from 4 to 3.
    world->immortalForAWhile(0.1f);
    EXPECT_LT(world->immortalTime, 0.0f);
    EXPECT_FALSE(world->isScheduled("immortalForAWhile"));
    EXPECT_TRUE(world->hitTobble());
    EXPECT_EQ(world->hero->energy, 3);
}

TEST_F(ContactTest, AHitKnocksBackAndTakesControlForAWhile)
{
    struct Case {
        bool facingLeft;
        bool inWater;
        Vec2 knockBack;
    };
    const Case cases[] = {
        {false, false, {-1000.0f, 220.0f}},
        {true, false, {1000.0f, 220.0f}},
        {false, true, {-1000.0f, 50.0f}},
    };
    for (const Case& c : cases) {
        world->immortalTime = 0.0f;
        world->hero->flipped = c.facingLeft;
        world->hero->inWater = c.inWater;
        world->hero->velocity = Vec2{0.0f, 0.0f};
        ASSERT_TRUE(world->hitTobble());
        EXPECT_TRUE(world->hero->noControl);
        // The push is delayed: it is absent 0.015 s after the hit and present at 0.03 s. Control
        // is still gone at 0.33 s and back by 0.43 s.
        frame(0.015f);
        EXPECT_EQ(world->hero->velocity, (Vec2{0.0f, 0.0f}));
        frame(0.015f);
        EXPECT_EQ(world->hero->velocity, c.knockBack);
        frame(0.3f);
        EXPECT_TRUE(world->hero->noControl);
        frame(0.1f);
        EXPECT_FALSE(world->hero->noControl);
        // The blink runs its 1.6 s and stops.
        EXPECT_TRUE(world->isScheduled("blinkingPlayer"));
        // Twelve more steps bring the total to 1.63 s, just past the blink's 1.6 s.
        for (int i = 0; i < 12; ++i) {
            frame(0.1f);
        }
        EXPECT_LE(world->heroBlinkTime, 0.0f);
        EXPECT_FALSE(world->isScheduled("blinkingPlayer"));
        EXPECT_EQ(world->hero->getColor(), engine::Color3B::WHITE);
    }
}

TEST_F(ContactTest, ShieldPointsTakeTheHitInsteadOfALife)
{
    world->hero->shieldPoints = 2;
    ASSERT_TRUE(world->hitTobble());
    EXPECT_EQ(world->hero->shieldPoints, 1);
    EXPECT_EQ(world->hero->energy, 5);
    EXPECT_TRUE(world->hero->noControl);
    EXPECT_FALSE(world->runEnded);
}

TEST_F(ContactTest, TheLastLifeEndsTheRun)
{
    world->hero->energy = 1;
    world->hero->maxEnergy = 1;
    addMonster(Vec2{105.0f, 40.0f});
    world->enemyUpdate(0.023f);
    EXPECT_EQ(world->hero->energy, 0);
    EXPECT_TRUE(world->runEnded);
    // Once ended nothing is tested any more.
    world->immortalTime = 0.0f;
    // The timer was cleared, so runEnded alone must keep the energy from falling below 0.
    world->enemyUpdate(0.023f);
    EXPECT_EQ(world->hero->energy, 0);
}

TEST_F(ContactTest, AMonsterWalkingIntoTheHeroEndsTheRunThroughTheTick)
{
    world->hero->energy = 1;
    world->gravityBodies.pushBack(world->hero.get());
    game::BlueWorm* monster = addMonster(Vec2{60.0f, 24.0f});
    world->gravityBodies.pushBack(monster);
    // A speed-0 walker makes 16 units a second: about 2.5 s to reach the hero's box.
    for (int i = 0; i < 200 && !world->runEnded; ++i) {
        // No frames run here, so the walk and the contact both have to come out of gravityUpdate.
        // The 200 steps cover 4.6 s, a bound that ends the loop if the monster never arrives.
        world->gravityUpdate(0.023f);
    }
    EXPECT_TRUE(world->runEnded);
    EXPECT_GT(monster->getPositionX(), 90.0f);
    EXPECT_EQ(world->hero->energy, 0);
}

} // namespace
