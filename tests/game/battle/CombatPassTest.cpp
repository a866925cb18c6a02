/*
 * Checks that hits within a single missileUpdate call see the monsters as the hits before them
 * left them. Each test places monsters, shots or traps by hand in the layer's lists, makes one
 * call and reads the outcome from the lists and from the monster's position, energy or burnPoints.
 * Shots and traps are added in the order in which they have to act. Tests that go through several
 * cases empty the field after each, as the layer lives as long as the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/Texture.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/BlueWorm.h"
#include "game/actors/Droppable.h"
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/battle/HelloWorld.h"
#include "game/services/GameManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"
#include "tests/support/TestAtlas.h"

// One combat step in which an earlier hit changes what a later shot or trap meets: a hit
// pushes a monster 2 up, a kill takes it out of the list. Whatever the step remembers of
// the monsters between hits must follow.
namespace {

using engine::RefPtr;
using engine::Vec2;
using game::BlueWorm;

// The bottom row of 97s spans y 0..16. A monster 40 high centred at y 36 therefore stands with its
// feet on the floor's top, 36 - 20 = 16.
const char* kMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.2" orientation="orthogonal" renderorder="right-down" width="12" height="8" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="tiles" tilewidth="16" tileheight="16" tilecount="256" columns="16"/>
 <layer name="Stage" width="12" height="8">
  <data encoding="csv">
0,0,0,0,0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,0,0,0,0,
97,97,97,97,97,97,97,97,97,97,97,97
</data>
 </layer>
</map>
)";

constexpr float kTick = 0.023f;
// A 48 x 40 monster: its damage box is x 92..108, y 16..48 before a push, y 18..50 after.
const Vec2 kMonsterAt{100.0f, 36.0f};
// 8 x 8 shots centred here meet only the pushed box (y 49..57) or only the unpushed one (y 9..17).
const Vec2 kAboveBox{100.0f, 53.0f};
// Both spots work by a margin of one unit. The upper shot starts at 49, past the unpushed top of
// 48 but under the pushed 50; the lower one ends at 17, past the unpushed bottom of 16 but short
// of the pushed 18. Changing the push, the box or the shot's size breaks them.
const Vec2 kBelowBox{100.0f, 13.0f};

const testsupport::AtlasFrame kFrames[] = {
    {"monster0_0.png", 48, 40}, {"whiteExplode.png", 16, 16}, {"particle.png", 6, 6},   {"explosion0.png", 32, 32},
    {"critical.png", 36, 24},   {"coin0.png", 32, 32},        {"fire0_0.png", 16, 16},  {"energyBar.png", 18, 4},
    {"energyBarGreen.png", 2, 2}, {"energyBarYellow.png", 2, 2}, {"energyBarRed.png", 2, 2}, {"spike.png", 16, 16},
    {"gasBurner.png", 16, 8},   {"heroWeapon0_0.png", 8, 8},  {"0.png", 22, 32},        {"1.png", 22, 32},
    {"2.png", 22, 32},          {"3.png", 22, 32},            {"4.png", 22, 32},        {"5.png", 22, 32},
    {"6.png", 22, 32},          {"7.png", 22, 32},            {"8.png", 22, 32},        {"9.png", 22, 32},
};

// A running scene with a map and a sprite batch, but no hero placed by the fixture. The tests call
// the combat step themselves, so nothing happens between setting up a case and checking it.
class CombatPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        ASSERT_TRUE(store_.open("bh-combatpass"));
        // A fixed seed makes the random draws the same in each run.
        engine::Random::instance().seed(5);

        texture_ = testsupport::TestAtlas::build(1024, 64, kFrames, 1.0f);
        for (const char* name : {"fire", "explosion", "coin"}) {
            testsupport::TestAtlas::addAnimation(name, {"fire0_0.png"}, 0.1f, 1);
        }

        scene_ = engine::Scene::create();
        layer_ = game::HelloWorld::create();
        ASSERT_NE(layer_.get(), nullptr);
        scene_->addChild(layer_.get());
        game::GameManager::getInstance()->setCurrentStageLayer(layer_.get());
        layer_->tutorialDone = true;
        layer_->waveCounter = 1;
        layer_->tileMap = engine::TileMap::createWithXML(kMap, "");
        layer_->addChild(layer_->tileMap.get());
        layer_->stageLayer = layer_->tileMap->getLayer("Stage");
        layer_->batch = engine::SpriteBatchNode::createWithTexture(texture_.get());
        layer_->tileMap->addChild(layer_->batch.get(), 5);
        engine::Director::getInstance()->runWithScene(scene_.get());
        engine::Director::getInstance()->stepFrame(0.0f, false);
    }

    void TearDown() override
    {
        // The fixture's own references go before the shared state is torn down, so they don't keep
        // the scene alive past the director. The caches and the store are emptied and closed after
        // that.
        layer_ = nullptr;
        scene_ = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::AnimationCache::getInstance()->removeAll();
        store_.close();
    }

    // On the ground and in the land list, so a hit pushes it.
    BlueWorm* addMonster(int energy)
    {
        // desiredPosition starts equal to the position, so the monster has no move pending. The
        // caller gets a plain pointer: a test that looks at a monster after its death has to hold
        // a RefPtr.
        BlueWorm* const monster = BlueWorm::create(0, energy, 0.0f, "monster0_0.png", 0, 1, 1, 1, 100);
        monster->specialSkill = game::NORMAL;
        monster->setPosition(kMonsterAt);
        monster->desiredPosition = kMonsterAt;
        monster->onGround = true;
        layer_->batch->addChild(monster);
        layer_->enemies.pushBack(monster);
        layer_->gravityBodies.pushBack(monster);
        return monster;
    }

    // Returns a RefPtr because a spent shot is dropped from the layer. The reference keeps the
    // object alive, so isSpent compares a pointer that no other shot can have taken over.
    RefPtr<game::Droppable> addShot(const Vec2& at)
    {
        game::Droppable* const shot = game::Droppable::createDroppable(3, 3, 0.0f, "heroWeapon0_0.png");
        shot->bulletSource = 912;
        shot->setPosition(at);
        layer_->batch->addChild(shot);
        layer_->heroMissiles.pushBack(shot);
        layer_->straightBodies.pushBack(shot);
        return shot;
    }

    game::Trap* addTrap(int kind, int level, int x, int y, int width, int height)
    {
        game::Trap* const trap = game::TrapFactory::createTrap(kind, level);
        trap->setPosition(Vec2{100.0f, 24.0f});
        trap->desiredPosition = trap->getPosition();
        trap->tileCoord = layer_->tileCoordForPosition(trap->getPosition());
        trap->SetAttackRect(x, y, width, height);
        trap->ready = true;
        // Set below one kTick, 0.001 against 0.023, as the traps get a single pass in which to
        // act.
        trap->cooldownTimer = 0.001f;
        layer_->batch->addChild(trap);
        layer_->traps.pushBack(trap);
        return trap;
    }

    // Each loop walks a copy, because removing things while walking the layer's own list would
    // change it underfoot. Monsters leave through removeEnemy, so their lists are left to it;
    // traps and shots are just detached from the batch, and their lists are cleared by hand below.
    void clearField()
    {
        for (game::EnemyBase* monster : engine::RefVector<game::EnemyBase>(layer_->enemies)) {
            layer_->removeEnemy(monster);
        }
        for (game::Trap* trap : engine::RefVector<game::Trap>(layer_->traps)) {
            trap->removeFromParentAndCleanup(true);
        }
        for (game::Droppable* shot : engine::RefVector<game::Droppable>(layer_->heroMissiles)) {
            shot->removeFromParentAndCleanup(true);
        }
        layer_->traps.clear();
        layer_->heroMissiles.clear();
        layer_->straightBodies.clear();
    }

    bool isSpent(const RefPtr<game::Droppable>& shot) const { return !layer_->heroMissiles.contains(shot.get()); }

    testsupport::ScratchStore store_;
    RefPtr<engine::Texture> texture_;
    RefPtr<engine::Scene> scene_;
    RefPtr<game::HelloWorld> layer_;
};

TEST_F(CombatPassTest, LaterShotMeetsTheBoxAnEarlierHitPushedInTheSamePass)
{
    struct Case {
        const char* what;
        bool firstShot;
        Vec2 secondAt;
        bool secondSpent;
    };
    const Case cases[] = {
        {"above the box, alone", false, kAboveBox, false},
        {"above the box, after a push", true, kAboveBox, true},
        {"below the box, alone", false, kBelowBox, true},
        {"below the box, after a push", true, kBelowBox, false},
    };
    // The two cases alone are the controls: they show where the second shot lands on an unpushed
    // box. With a first shot at the monster's centre both results must flip, which happens only if
    // the box is read again after the push.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlueWorm* const monster = addMonster(1000);
        RefPtr<game::Droppable> first;
        if (c.firstShot) {
            first = addShot(kMonsterAt);
        }
        const RefPtr<game::Droppable> second = addShot(c.secondAt);
        layer_->missileUpdate(kTick);
        if (c.firstShot) {
            EXPECT_TRUE(isSpent(first));
        }
        EXPECT_EQ(isSpent(second), c.secondSpent);
        // Every hit pushed.
        const int hits = (c.firstShot ? 1 : 0) + (c.secondSpent ? 1 : 0);
        // Each hit lifts the monster by 2. Above the box after a push both shots land, giving 36 +
        // 4 = 40; below it after a push only the first does, giving 38.
        EXPECT_FLOAT_EQ(monster->getPositionY(), kMonsterAt.y + 2.0f * static_cast<float>(hits));
        clearField();
    }
}

TEST_F(CombatPassTest, ShotAfterAKillInTheSamePassMeetsTheMonsterBehind)
{
    // Both monsters stand on the same spot, and front is first in the list with 3 energy, few
    // enough for one shot to kill. The RefPtr keeps it valid for the contains check after its
    // removal.
    const RefPtr<BlueWorm> front(addMonster(3));
    BlueWorm* const behind = addMonster(1000);
    const RefPtr<game::Droppable> first = addShot(kMonsterAt);
    const RefPtr<game::Droppable> second = addShot(kMonsterAt);
    layer_->missileUpdate(kTick);
    EXPECT_FALSE(layer_->enemies.contains(front.get()));
    EXPECT_TRUE(isSpent(first));
    EXPECT_TRUE(isSpent(second));
    // The second shot being spent is not enough: the loss of energy shows that it struck the
    // monster behind and was not used up on the dead one.
    EXPECT_LT(behind->energy, 1000);
}

TEST_F(CombatPassTest, LaterTrapMeetsTheBoxAnEarlierTrapPushed)
{
    // The run without the spike proves that the burner misses by itself, its area starting at y 49
    // over a box that ends at 48. The spike covers y 16..32, hits, and lifts the top to 50, into
    // the burner's area.
    for (const bool spikeFirst : {false, true}) {
        SCOPED_TRACE(spikeFirst ? "after the spike's push" : "without the spike");
        BlueWorm* const monster = addMonster(1000);
        if (spikeFirst) {
            addTrap(game::Spike, 0, 92, 16, 16, 16);
        }
        // Just over the unpushed box, like the shot above it.
        addTrap(game::GasBurner, 2, 92, 49, 16, 8);
        layer_->missileUpdate(kTick);
        EXPECT_EQ(monster->burnPoints > 0, spikeFirst);
        clearField();
    }
}

} // namespace
