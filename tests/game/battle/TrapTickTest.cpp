/*
 * Checks what one combat step does between monsters, traps and shots: damage, knock-back,
 * freezing, burning, squashing, trap timers and the removal of whatever is used up. Each test puts
 * monsters, traps and shots straight into the layer's lists, sets a few fields to reach the wanted
 * state and advances time with tick. Results are then read from the monsters, from the lists and
 * from the stored trap records. Most table tests run all their cases on one layer, so clearField
 * has to empty it between them. Expected timer values depend on whether a timer already runs down
 * on the tick that sets it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/BlueWorm.h"
#include "game/actors/Droppable.h"
#include "game/actors/Hero.h"
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"
#include "tests/support/TestAtlas.h"

namespace {

using engine::RefPtr;
using engine::Vec2;
using game::BlueWorm;
using game::Trap;

// 12 x 8 cells, a block floor on the bottom row (its top at y 16).
const char* kTrapMap = R"(<?xml version="1.0" encoding="UTF-8"?>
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
// A 48 x 40 monster standing on the floor: its damage box is x 92..108, y 16..48.
const Vec2 kMonsterAt{100.0f, 36.0f};
// Its trap: the attack rectangle x 92..108, y 16..32 meets that box.
const Vec2 kTrapAt{100.0f, 24.0f};

const testsupport::AtlasFrame kFrames[] = {
    {"monster0_0.png", 48, 40},   {"whiteExplode.png", 16, 16}, {"particle.png", 6, 6},
    {"explosion0.png", 32, 32},   {"critical.png", 36, 24},     {"coin0.png", 32, 32},
    {"fire0_0.png", 16, 16},      {"energyBar.png", 18, 4},     {"energyBarGreen.png", 2, 2},
    {"energyBarYellow.png", 2, 2}, {"energyBarRed.png", 2, 2},  {"spike.png", 16, 16},
    {"fridge.png", 16, 16},       {"fridgeOpen.png", 16, 16},   {"wall.png", 16, 24},
    {"wallSpike.png", 16, 6},     {"wallSpikeLegs.png", 12, 4}, {"flask.png", 16, 16},
    {"gasBurner.png", 16, 8},     {"topSpike.png", 8, 16},      {"bomb2.png", 16, 16},
    {"iceBall.png", 8, 8},        {"maceBall.png", 16, 16},     {"hand4.png", 16, 16},
    {"heroWeapon18_0.png", 16, 16}, {"heroWeapon16_1.png", 8, 8}, {"heroWeapon0_0.png", 8, 8},
    {"0.png", 22, 32}, {"1.png", 22, 32}, {"2.png", 22, 32}, {"3.png", 22, 32}, {"4.png", 22, 32},
    {"5.png", 22, 32}, {"6.png", 22, 32}, {"7.png", 22, 32}, {"8.png", 22, 32}, {"9.png", 22, 32},
};

// A battle layer in the running scene on the small map, with a batch, a HUD and a hero,
// and no level build: each test places monsters and traps itself and drives the combat
// step, while the director's frames run the traps' own schedules and actions.
class TrapTickTest : public ::testing::Test {
protected:
    // The order matters in places: the store is open and the random seed fixed before any game
    // object exists, the hub knows the HUD before the HUD is initialised, and the batch exists
    // before the hero is added to it.
    void SetUp() override
    {
        engine::Director::resetInstance();
        ASSERT_TRUE(store_.open("bh-traptick"));
        engine::Random::instance().seed(23);

        texture_ = testsupport::TestAtlas::build(1024, 64, kFrames, 1.0f);
        // The pictures do not matter to these tests, so each animation name gets the same single
        // frame.
        for (const char* name : {"fire", "bomb", "hand", "explosion", "coin"}) {
            testsupport::TestAtlas::addAnimation(name, {"fire0_0.png"}, 0.1f, 1);
        }

        scene_ = engine::Scene::create();
        hud_ = game::HudLayer::create();
        scene_->addChild(hud_.get(), 10);
        game::GameManager::getInstance()->setHudLayer(hud_.get());
        hud_->initializeSreen(1);
        layer_ = game::HelloWorld::create();
        ASSERT_NE(layer_.get(), nullptr);
        scene_->addChild(layer_.get());
        game::GameManager::getInstance()->setCurrentStageLayer(layer_.get());
        layer_->hud = hud_.get();
        layer_->tutorialDone = true;
        // The Hand's rule for big monsters depends on the wave, so the counter starts at a known
        // low value.
        layer_->waveCounter = 1;

        layer_->tileMap = engine::TileMap::createWithXML(kTrapMap, "");
        layer_->addChild(layer_->tileMap.get());
        layer_->stageLayer = layer_->tileMap->getLayer("Stage");
        ASSERT_TRUE(layer_->stageLayer);
        layer_->batch = engine::SpriteBatchNode::createWithTexture(texture_.get());
        layer_->tileMap->addChild(layer_->batch.get(), 5);
        layer_->hero = game::Hero::createHero(0, 1, 10.0f);
        layer_->hero->setPosition(Vec2{8.0f, 40.0f});
        layer_->batch->addChild(layer_->hero.get());

        engine::Director::getInstance()->runWithScene(scene_.get());
        // A frame of zero length lets the scene start running without using up any timer.
        engine::Director::getInstance()->stepFrame(0.0f, false);
    }

    void TearDown() override
    {
        // The fixture lets go of its own references first, so that the shared teardown can release
        // the layer, the HUD and the scene. The caches are emptied after that, and the store is
        // closed last.
        layer_ = nullptr;
        hud_ = nullptr;
        scene_ = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::AnimationCache::getInstance()->removeAll();
        store_.close();
    }

    // One physics tick's combat step, then a frame of the same length for actions and schedules.
    void tick()
    {
        // Trap timers run down in this call, so a test can drive them without any frames, as the
        // thousand-second bomb test does. The call is made directly and not by a schedule, so it
        // also happens while the layer is paused.
        layer_->missileUpdate(kTick);
        engine::Director::getInstance()->stepFrame(kTick, false);
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            tick();
        }
    }
    // Rounds to the nearest whole tick, so the result can fall short of the time asked for: 1.0 s
    // gives 43 ticks, which is 0.989 s. Tests that need to land on one side of a timer add or
    // subtract ticks.
    static int ticksFor(float seconds) { return static_cast<int>(seconds / kTick + 0.5f); }

    // A monster has to be in the batch and in both lists to take part fully. The order of calls
    // counts, because a shot and the IceBall both take the monster that was added first. The
    // returned pointer is not an owning one, so a test that reads a monster after its death must
    // hold it in a RefPtr.
    BlueWorm* addMonster(int skill, int energy = 1000, int kind = 0, const Vec2& at = kMonsterAt)
    {
        BlueWorm* const monster = BlueWorm::create(kind, energy, 0.0f, "monster0_0.png", 0, 1, 1, 1, 100);
        monster->specialSkill = skill;
        monster->setPosition(at);
        monster->desiredPosition = at;
        monster->onGround = true;
        layer_->batch->addChild(monster);
        layer_->enemies.pushBack(monster);
        layer_->gravityBodies.pushBack(monster);
        return monster;
    }

    // A trap on its tile with a 16 x 16 attack rectangle centred on it and its stored record.
    Trap* addTrap(int kind, int level = 0, const Vec2& at = kTrapAt)
    {
        Trap* const trap = game::TrapFactory::createTrap(kind, level);
        trap->setPosition(at);
        trap->desiredPosition = at;
        trap->tileCoord = layer_->tileCoordForPosition(at);
        // For the default position this gives x 92 and y 16, the lower left corner of the
        // rectangle described at kTrapAt.
        trap->SetAttackRect(static_cast<int>(at.x) - 8, static_cast<int>(at.y) - 8, 16, 16);
        layer_->batch->addChild(trap);
        layer_->traps.pushBack(trap);
        // The record is written here so that tests can see whether a trap's end clears it. Two
        // traps on one tile share a key, and the later call overwrites the earlier kind.
        game::writeInt(recordKey(*trap), kind);
        return trap;
    }

    // Ready to touch monsters from the first tick; the kinds with a window open it on that tick.
    static Trap* armed(Trap* trap)
    {
        trap->ready = true;
        // Any value above zero and below kTick would do: the first tick takes it past zero.
        trap->cooldownTimer = 0.001f;
        return trap;
    }

    static std::string recordKey(const Trap& trap)
    {
        return game::trapRecordKey(game::keys::TrapType, static_cast<int>(trap.tileCoord.x),
                                   static_cast<int>(trap.tileCoord.y));
    }
    static int storedKind(const Trap& trap) { return game::readInt(recordKey(trap), game::keys::TrapType); }

    void clearField()
    {
        for (game::EnemyBase* monster : engine::RefVector<game::EnemyBase>(layer_->enemies)) {
            layer_->removeEnemy(monster);
        }
        // The loop goes over a copy, because eraseObject shrinks the real list. A rolling mace is
        // in traps and in fallingBodies at once, so it has to leave both.
        for (Trap* trap : engine::RefVector<Trap>(layer_->traps)) {
            layer_->traps.eraseObject(trap);
            layer_->fallingBodies.eraseObject(trap);
            trap->removeFromParentAndCleanup(true);
        }
        for (game::Droppable* shot : engine::RefVector<game::Droppable>(layer_->heroMissiles)) {
            shot->removeFromParentAndCleanup(true);
        }
        layer_->heroMissiles.clear();
        layer_->straightBodies.clear();
        layer_->fallingBodies.clear();
    }

    // Held, so a test can still look at a shot that the step has removed.
    RefPtr<game::Droppable> addShot(int source, int damage, int trail, const Vec2& at = kMonsterAt)
    {
        game::Droppable* const shot = game::Droppable::createDroppable(3, damage, 0.0f, "heroWeapon0_0.png");
        shot->bulletSource = source;
        shot->trailKind = trail;
        shot->setPosition(at);
        layer_->batch->addChild(shot);
        layer_->heroMissiles.pushBack(shot);
        // A shot lives in two lists besides the batch, and isSpent looks at all three places.
        layer_->straightBodies.pushBack(shot);
        return shot;
    }

    bool isSpent(const RefPtr<game::Droppable>& shot) const
    {
        return !layer_->heroMissiles.contains(shot.get()) && !layer_->straightBodies.contains(shot.get()) &&
               shot->getParent() == nullptr;
    }

    testsupport::ScratchStore store_;
    RefPtr<engine::Texture> texture_;
    RefPtr<engine::Scene> scene_;
    RefPtr<game::HudLayer> hud_;
    RefPtr<game::HelloWorld> layer_;
};

// ---- projectiles ---------------------------------------------------------------

TEST_F(TrapTickTest, ProjectileRulesBySourceAndSkill)
{
    constexpr int kDamage = 4;
    struct Case {
        const char* what;
        int source;
        int trail;
        int skill;
        int kind;
        bool spent;
        bool hurts;      // takes the damage (or its critical double)
        bool knockedBack;
        float freeze;
        int burn;        // burnPoints right after the tick (the ignition has already taken one)
    };
    // Sources 8 and 12 are those that the IceBall and the Cactus give their shots further down. An
    // ICE or FLAME monster takes no damage from its own element but still uses up the shot, and a
    // needle passes a walker without being spent.
    const Case cases[] = {
        {"plain shot", 912, 3, game::NORMAL, 0, true, true, true, 0.0f, 0},
        {"plain shot on a flyer", 912, 0, game::SKY, 0, true, true, true, 0.0f, 0},
        {"plain shot on a big kind", 912, 0, game::NORMAL, 25, true, true, false, 0.0f, 0},
        {"ice trap shot", 8, 0, game::NORMAL, 0, true, true, false, 1.0f, 0},
        {"friend 8's bullet on slim", 8, 4, game::SLIM, 0, true, true, false, 0.6f, 0},
        {"hero ice on light", 914, 3, game::LIGHT, 0, true, true, false, 0.6f, 0},
        {"hero ice on heavy", 914, 3, game::HEAVY, 0, true, true, false, 0.6f, 0},
        {"hero ice on ice", 914, 3, game::ICE, 0, true, false, false, 0.0f, 0},
        {"ice trap shot on the boss", 8, 0, game::BOSS, 0, true, true, false, 0.0f, 0},
        {"hero fire", 915, 3, game::NORMAL, 0, true, true, true, 0.0f, kDamage - 1},
        {"hero fire on flame", 915, 3, game::FLAME, 0, true, false, true, 0.0f, 0},
        {"needle on a walker", 12, 0, game::NORMAL, 0, false, false, false, 0.0f, 0},
        {"needle on a flyer", 12, 0, game::SKY, 0, true, true, true, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlueWorm* const monster = addMonster(c.skill, 1000, c.kind);
        const RefPtr<game::Droppable> shot = addShot(c.source, kDamage, c.trail);
        tick();

        EXPECT_EQ(isSpent(shot), c.spent);
        const int lost = 1000 - monster->energy;
        // With a burn the loss also contains the ignition hit, so the plain or double comparison
        // would not fit. Without one, a damage of 4 costs 4, or 8 when the hit is critical.
        if (c.burn == 0) {
            if (c.hurts) {
                EXPECT_TRUE(lost == kDamage || lost == 2 * kDamage) << lost;
            } else {
                EXPECT_EQ(lost, 0);
            }
        }
        EXPECT_EQ(monster->getPositionY() > kMonsterAt.y, c.knockedBack);
        // The full length is still there after the tick, so a freeze does not run down on the tick
        // that sets it. The spike cool-down in SpikeBySkill does.
        EXPECT_FLOAT_EQ(monster->freezeTime, c.freeze);
        // A fresh freeze holds the monster from the hit's own tick.
        EXPECT_EQ(monster->noControl, c.freeze > 0.0f);
        EXPECT_EQ(monster->burnPoints, c.burn);
        clearField();
    }
}

TEST_F(TrapTickTest, ProjectileReachIsFiftyUnitsUpOrDownWhateverTheBoxes)
{
    struct Case {
        float below;
        bool hits;
    };
    // The limit itself still hits. The scaled shot is 8 * 15 = 120 tall: 50 below the monster it
    // spans y -74 to 46, and 50 above it spans 26 to 146. Both meet the box at 16 to 48, so only
    // the distance between the centres can decide.
    for (const Case c : {Case{50.0f, true}, Case{50.01f, false}, Case{-50.0f, true}, Case{-50.01f, false}}) {
        SCOPED_TRACE(c.below);
        BlueWorm* const monster = addMonster(game::NORMAL);
        const RefPtr<game::Droppable> shot = addShot(912, 3, 0, kMonsterAt - Vec2{0.0f, c.below});
        // A picture 120 tall: its box meets the monster's in every case.
        shot->setScaleY(15.0f);
        tick();
        EXPECT_EQ(isSpent(shot), c.hits);
        EXPECT_EQ(monster->energy < 1000, c.hits);
        clearField();
    }
}

TEST_F(TrapTickTest, ShotIsUsedUpOnTheFirstMonsterItMeetsEvenWhenItCannotHurtIt)
{
    BlueWorm* const shielded = addMonster(game::NORMAL);
    // Both monsters stand on the same spot and this one was added first, so the shot meets it
    // first. Being invulnerable saves its energy but does not let the shot through to the one
    // behind.
    shielded->invulnerable = true;
    BlueWorm* const behind = addMonster(game::NORMAL);
    const RefPtr<game::Droppable> first = addShot(912, 3, 0);
    tick();
    EXPECT_TRUE(isSpent(first));
    EXPECT_EQ(shielded->energy, 1000);
    EXPECT_EQ(behind->energy, 1000) << "a shot hits at most one monster";

    shielded->invulnerable = false;
    // A monster with no energy that is still in the list also stops the shot, and its energy does
    // not go below 0.
    shielded->energy = 0;
    const RefPtr<game::Droppable> second = addShot(912, 3, 0);
    tick();
    EXPECT_TRUE(isSpent(second));
    EXPECT_EQ(shielded->energy, 0);
    EXPECT_EQ(behind->energy, 1000);
}

// ---- ground traps by skill ----------------------------------------------------------

TEST_F(TrapTickTest, SpikeBySkill)
{
    // Level 2: power 8, a quarter 2.
    struct Case {
        int skill;
        int lost;
        bool touched;
    };
    // A quarter is a whole-number division, 8 / 4 = 2. HARD is a touch that costs nothing, while
    // SKY is no touch at all, which is why the two need separate columns.
    const Case cases[] = {
        {game::NORMAL, 8, true}, {game::SLIM, 2, true},   {game::LIGHT, 2, true}, {game::HARD, 0, true},
        {game::STURDY, 8, true}, {game::FLAME, 8, true}, {game::SKY, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        BlueWorm* const monster = addMonster(c.skill);
        addTrap(game::Spike, 2);
        tick();
        EXPECT_EQ(1000 - monster->energy, c.lost);
        // HARD takes a 0 and is still knocked back; STURDY stands.
        EXPECT_EQ(monster->getPositionY() > kMonsterAt.y, c.touched && c.skill != game::STURDY);
        // The cool-down is set to 1 s by the hit and loses one tick before the step is over.
        EXPECT_FLOAT_EQ(monster->spikeHitCooldown, c.touched ? 1.0f - kTick : 0.0f);
        clearField();
    }
}

TEST_F(TrapTickTest, SpikeHitsOncePerSecondWithTheRebirthBonus)
{
    // The bonus of a trap kind sits at index 10 plus the kind and is added to the trap's power.
    layer_->reviveLevels[10 + game::Spike] = 4;
    BlueWorm* const monster = addMonster(game::NORMAL);
    addTrap(game::Spike);
    tick();
    EXPECT_EQ(monster->energy, 1000 - 7) << "power 3 plus 4";
    // After 43 ticks in all, 0.989 s of the cool-down are gone and 0.011 s are left. The next tick
    // uses that up, and the one after it hits, which is why two more ticks follow.
    ticks(ticksFor(1.0f) - 1);
    EXPECT_EQ(monster->energy, 1000 - 7);
    ticks(2);
    EXPECT_EQ(monster->energy, 1000 - 14);
}

TEST_F(TrapTickTest, FreezerBySkill)
{
    // Level 4: power 9, a quarter 2.
    struct Case {
        int skill;
        int lost;
        float freeze;
    };
    // HEAVY and BOSS take the quarter and the short freeze, while SLIM and LIGHT take the full 9
    // with the short freeze. The BOSS is held here although the ice trap's shot does not freeze
    // it.
    const Case cases[] = {
        {game::NORMAL, 9, 1.4f}, {game::HARD, 9, 1.4f}, {game::SLIM, 9, 0.6f}, {game::LIGHT, 9, 0.6f},
        {game::HEAVY, 2, 0.6f},  {game::BOSS, 2, 0.6f}, {game::ICE, 0, 0.0f},  {game::SKY, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        BlueWorm* const monster = addMonster(c.skill);
        Trap* const freezer = armed(addTrap(game::Freezer, 4));
        tick();
        EXPECT_FLOAT_EQ(freezer->activeTimer, 1.5f) << "the window opens on the tick the cool-down runs out";
        EXPECT_EQ(1000 - monster->energy, c.lost);
        EXPECT_FLOAT_EQ(monster->freezeTime, c.freeze);
        EXPECT_EQ(monster->noControl, c.freeze > 0.0f);
        clearField();
    }
}

TEST_F(TrapTickTest, FrozenMonsterIsNotFrozenAgainUntilItThaws)
{
    BlueWorm* const slow = addMonster(game::NORMAL);
    armed(addTrap(game::Freezer, 4));
    tick();
    // 57 ticks are 1.31 s, still inside the freeze of 1.4 s although the freezer's window is open
    // all that time.
    ticks(ticksFor(1.3f));
    EXPECT_EQ(slow->energy, 1000 - 9);
    EXPECT_TRUE(slow->noControl);
    clearField();

    // A slim monster thaws after 0.6 s and is caught again while the 1.5 s window lasts.
    BlueWorm* const slim = addMonster(game::SLIM);
    armed(addTrap(game::Freezer, 4));
    tick();
    // The hits come at the start, after about 0.6 s and after about 1.2 s. A fourth would be due
    // at about 1.8 s, when the window has closed.
    ticks(ticksFor(1.45f));
    EXPECT_EQ(slim->energy, 1000 - 3 * 9);
}

TEST_F(TrapTickTest, BurnersAndFireBySkill)
{
    // GasBurner level 2 and Fire level 1 both have power 4, a quarter 1.
    struct Case {
        int skill;
        int burn;
    };
    const Case cases[] = {
        {game::NORMAL, 4}, {game::ICE, 4}, {game::HARD, 4}, {game::SLIM, 1},
        {game::LIGHT, 1},  {game::FLAME, 0}, {game::SKY, 0},
    };
    for (const int kind : {game::GasBurner, game::Fire}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", skill " << c.skill);
            BlueWorm* const monster = addMonster(c.skill);
            // The levels differ so that both kinds reach power 4 and one table can serve them.
            armed(addTrap(kind, kind == game::GasBurner ? 2 : 1));
            tick();
            // Caught fire: the double hit at once.
            EXPECT_EQ(1000 - monster->energy, 2 * c.burn);
            // A burn of 4 ignites for 8 and leaves 3 points; a burn of 1 ignites for 2 and leaves
            // none.
            EXPECT_EQ(monster->burnPoints, c.burn > 0 ? c.burn - 1 : 0);
            // A burn of 1 is over before any fire showed, so its tick stays and the next burn has no double hit.
            const float tickLeft = c.burn == 0 ? 0.0f : c.burn == 1 ? 1.0f : 1.0f - kTick;
            EXPECT_FLOAT_EQ(monster->burnTick, tickLeft);
            clearField();
        }
    }
}

TEST_F(TrapTickTest, BurnFallsByOneASecondAfterTheMonsterLeavesTheFlames)
{
    BlueWorm* const monster = addMonster(game::NORMAL);
    Trap* const burner = armed(addTrap(game::GasBurner, 2));
    tick();
    // Moving the rectangle away takes the monster out of the flames without touching its burn or
    // removing the trap.
    burner->SetAttackRect(0, 100, 4, 4);

    std::vector<int> hits{1000 - monster->energy};
    int last = monster->energy;
    for (int i = 0; i < ticksFor(6.0f); ++i) {
        tick();
        if (monster->energy != last) {
            hits.push_back(last - monster->energy);
            last = monster->energy;
        }
    }
    // Ignition costs 2 * 4 = 8 and leaves 3 points. Each later second costs the points that are
    // left and takes one off, giving 3, 2 and 1. Six seconds are about twice what the burn needs,
    // so a hit too many would show up.
    EXPECT_EQ(hits, (std::vector<int>{8, 3, 2, 1}));
    EXPECT_EQ(monster->burnPoints, 0);
    EXPECT_EQ(monster->burnTick, 0.0f) << "the fire went out, so the next burn ignites again";
}

TEST_F(TrapTickTest, BurnerKeepsTheBurnFullWhileTheMonsterStaysAndAFreezePutsItOut)
{
    BlueWorm* const monster = addMonster(game::NORMAL);
    Trap* const burner = armed(addTrap(game::GasBurner, 2));
    tick();
    // After ignition for 8, the burn hits after 1 s and 2 s cost 4 each, because the burner fills
    // the points up again between them. The third is not due before 3 s, and the ten ticks below
    // stay short of it too.
    ticks(ticksFor(2.5f));
    EXPECT_EQ(1000 - monster->energy, 8 + 2 * 4);

    // Out of the flames, and past the red blink of the last burn hit: a freeze shows only on a white monster.
    burner->SetAttackRect(0, 100, 4, 4);
    ticks(10);
    EXPECT_EQ(monster->burnPoints, 4);
    addShot(914, 1, 0);
    tick();
    EXPECT_TRUE(monster->noControl);
    EXPECT_EQ(monster->burnPoints, 0);
    // Read after the shot has landed, so neither its damage nor a critical double counts in the
    // comparison.
    const int frozenAt = monster->energy;
    ticks(ticksFor(2.0f));
    EXPECT_EQ(monster->energy, frozenAt) << "a burn that a freeze put out does not restart by itself";
}

TEST_F(TrapTickTest, HandThrowsDownAllButHeavyAndEarlyBigMonsters)
{
    struct Case {
        const char* what;
        int skill;
        int kind;
        int wave;
        bool thrown;
    };
    // Kind 24 is thrown on wave 1, but kind 25 only from wave 101 on, so the cases sit on both
    // sides of each limit. HEAVY is not thrown even on wave 500.
    const Case cases[] = {
        {"walker", game::NORMAL, 0, 1, true},
        {"kind 24", game::NORMAL, 24, 1, true},
        {"heavy, late", game::HEAVY, 0, 500, false},
        {"kind 25 at wave 100", game::NORMAL, 25, 100, false},
        {"kind 25 after wave 100", game::NORMAL, 25, 101, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layer_->waveCounter = c.wave;
        BlueWorm* const monster = addMonster(c.skill, 1000, c.kind);
        armed(addTrap(game::Hand));
        tick();
        // Power 4, or 8 for a critical hit. A monster that is not thrown down is still hurt and
        // still gets the cool-down.
        const int lost = 1000 - monster->energy;
        EXPECT_TRUE(lost == 4 || lost == 8) << lost;
        // Its tile is in row 5: it falls through row 6.
        EXPECT_EQ(monster->dropThroughRow, c.thrown ? 6 : 0);
        EXPECT_FLOAT_EQ(monster->handHitCooldown, 0.7f - kTick);
        clearField();
    }
}

TEST_F(TrapTickTest, SquashAndSwellEndAtTheNormalSizeInEveryOrder)
{
    enum Step { Squash, Swell, Pause, Resume, NearSquashEnd };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"squash then swell", {Squash, Swell}},
        {"a swell as the squash ends", {Squash, NearSquashEnd, Swell}},
        {"swell then squash", {Swell, Squash}},
        {"both while paused", {Pause, Squash, Swell, Resume}},
        {"a swell as the squash ends, while paused", {Squash, NearSquashEnd, Pause, Swell, Resume}},
        {"swell, then a squash while paused", {Swell, Pause, Squash, Resume}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Enough energy that the hits in a case cannot kill the monster before its size is
        // checked.
        BlueWorm* const monster = addMonster(game::NORMAL, 100000);
        for (const Step step : c.steps) {
            switch (step) {
            case Squash:
                // What a rolling mace does to the monster it hits.
                monster->squashTime = 3.0f;
                // Applies the squash at once instead of leaving it to the combat step.
                monster->UpdateSideEffect();
                break;
            case Swell: {
                Trap* const hand = armed(addTrap(game::Hand));
                // Wide enough to reach a squashed monster, which hangs above its old box.
                hand->SetAttackRect(0, 0, 200, 120);
                const int before = monster->energy;
                tick();
                EXPECT_LT(monster->energy, before) << "the hand reached the monster";
                // The hand goes after a single hit, so that each Swell step starts one swell and
                // the cases keep their order.
                layer_->traps.eraseObject(hand);
                hand->removeFromParentAndCleanup(true);
                break;
            }
            case Pause:
                // The combat step still runs under tick, so the hand can hit and start a swell
                // during the pause. The steps check that the size comes right after resumeLayer as
                // well.
                layer_->pauseLayer();
                break;
            case Resume:
                ticks(3);
                layer_->resumeLayer();
                break;
            case NearSquashEnd:
                // Every step also ends with a tick of its own. With the one after Squash, 122
                // ticks here and one more after them, 124 * 0.023 = 2.85 s of the 3 s squash are
                // gone, so the swell starts while the squash is about to end.
                ticks(ticksFor(2.8f));
                break;
            }
            tick();
        }
        // Four seconds outlast a squash even when it was the last step to start.
        ticks(ticksFor(4.0f));
        EXPECT_FALSE(monster->noControl);
        EXPECT_FLOAT_EQ(monster->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(monster->getScaleY(), 1.0f);
        clearField();
    }
}

TEST_F(TrapTickTest, NoTrapButTheWallTouchesAFlyer)
{
    for (const int kind : {game::Spike, game::Freezer, game::WallSpike, game::GasBurner, game::Bomb,
                           game::MaceBall, game::Fire, game::Hand}) {
        SCOPED_TRACE(kind);
        BlueWorm* const flyer = addMonster(game::SKY);
        // A velocity other than 0 is needed, because the Wall multiplies it and a push on 0 would
        // not be seen.
        flyer->velocity.x = 1.0f;
        Trap* const trap = armed(addTrap(kind, 3));
        ticks(3);
        EXPECT_EQ(flyer->energy, 1000);
        EXPECT_EQ(flyer->burnPoints, 0);
        EXPECT_EQ(flyer->freezeTime, 0.0f);
        EXPECT_EQ(flyer->dropThroughRow, 0);
        EXPECT_EQ(flyer->velocity.x, 1.0f);
        EXPECT_FALSE(trap->rolling);
        if (kind == game::Bomb) {
            EXPECT_GT(trap->activeTimer, 1000.0f) << "a bomb stays unlit";
        }
        clearField();
    }

    BlueWorm* const flyer = addMonster(game::SKY);
    flyer->velocity.x = 1.0f;
    armed(addTrap(game::Wall));
    tick();
    EXPECT_EQ(flyer->energy, 999);
    EXPECT_EQ(flyer->velocity.x, -100.0f);
}

TEST_F(TrapTickTest, WallThrowsBackEveryTickAndWearsDownTenAtATimeAgainstTheBoss)
{
    BlueWorm* const walker = addMonster(game::NORMAL);
    walker->velocity.x = 2.0f;
    Trap* const wall = armed(addTrap(game::Wall, 1));
    tick();
    EXPECT_EQ(walker->energy, 1000 - 2);
    // Each tick of overlap multiplies the velocity by -100: 2 becomes -200 and then 20000. The
    // damage has its own cool-down of 0.7 s, so the second tick costs neither the monster nor the
    // wall anything.
    EXPECT_EQ(walker->velocity.x, -200.0f);
    EXPECT_EQ(wall->energy, 29);
    tick();
    EXPECT_EQ(walker->velocity.x, 20000.0f) << "thrown back on every tick of overlap";
    EXPECT_EQ(walker->energy, 1000 - 2) << "hit again only after 0.7 s";
    clearField();

    BlueWorm* const boss = addMonster(game::BOSS, 1000, 32);
    // Held in a RefPtr because the test still reads the wall's parent and record after the layer
    // has dropped it.
    const RefPtr<Trap> bossWall(armed(addTrap(game::Wall)));
    tick();
    EXPECT_EQ(bossWall->energy, 20);
    // ticksFor(0.7f) is 30 ticks or 0.69 s, just short of the cool-down, so one more is added to
    // reach the next hit. The wall starts with 30 and the boss takes 10 each time, so the third
    // hit breaks it and clears its record. The boss loses 1 on each of the three.
    ticks(ticksFor(0.7f) + 1);
    EXPECT_EQ(bossWall->energy, 10);
    EXPECT_EQ(storedKind(*bossWall), game::Wall);
    ticks(ticksFor(0.7f) + 1);
    EXPECT_FALSE(layer_->traps.contains(bossWall.get()));
    EXPECT_EQ(bossWall->getParent(), nullptr);
    EXPECT_EQ(storedKind(*bossWall), -1);
    EXPECT_EQ(boss->energy, 1000 - 3);
}

TEST_F(TrapTickTest, WallSpikeStrikesOnlyInItsWindow)
{
    BlueWorm* const monster = addMonster(game::NORMAL);
    Trap* const wallSpike = addTrap(game::WallSpike);
    // 11 ticks reach 0.25 s, before the first window. The next 104 reach 2.65 s and contain one
    // strike of 8, and 13 more reach 2.94 s and bring the second, so a whole round takes about 2.5
    // s.
    wallSpike->cooldownTimer = 0.3f;
    ticks(ticksFor(0.25f));
    EXPECT_EQ(monster->energy, 1000) << "no window before the first cool-down runs out";
    ticks(ticksFor(2.4f));
    EXPECT_EQ(monster->energy, 1000 - 8) << "one strike per 0.5 s window";
    ticks(ticksFor(0.3f));
    EXPECT_EQ(monster->energy, 1000 - 16);
}

// ---- traps that end, roll or shoot ------------------------------------------------

TEST_F(TrapTickTest, BombIsLitByATouchAndBlowsUpEverythingWithinForty)
{
    // Both sit at the bomb's own height, so the distances are exactly 39 and 41, one unit on each
    // side of the reach of 40. Neither box meets the attack rectangle, so neither of them lights
    // the fuse.
    BlueWorm* const near = addMonster(game::NORMAL, 1000, 0, kTrapAt + Vec2{-39.0f, 0.0f});
    BlueWorm* const far = addMonster(game::NORMAL, 1000, 0, kTrapAt + Vec2{41.0f, 0.0f});
    const RefPtr<Trap> bomb(addTrap(game::Bomb));
    ticks(2);
    EXPECT_GT(bomb->activeTimer, 1000.0f) << "nobody touched it yet";

    BlueWorm* const toucher = addMonster(game::NORMAL);
    tick();
    EXPECT_FLOAT_EQ(bomb->activeTimer, 1.2f);
    ticks(10);
    const float fuse = bomb->activeTimer;
    EXPECT_LT(fuse, 1.2f) << "a second touch does not restart the fuse";
    // 52 - 12 = 40 ticks, with the 10 above, make 50 ticks or 1.15 s since the fuse was lit, so
    // about 0.05 s are left and the bomb still stands. Four more ticks take it past the end.
    ticks(ticksFor(1.2f) - 12);
    EXPECT_TRUE(layer_->traps.contains(bomb.get()));
    ticks(4);
    EXPECT_FALSE(layer_->traps.contains(bomb.get()));
    EXPECT_EQ(bomb->getParent(), nullptr);
    EXPECT_EQ(storedKind(*bomb), -1);
    EXPECT_EQ(near->energy, 1000 - 9);
    EXPECT_EQ(toucher->energy, 1000 - 9);
    EXPECT_EQ(far->energy, 1000);
}

TEST_F(TrapTickTest, UntouchedBombGoesOffAfterAThousandSeconds)
{
    const RefPtr<Trap> bomb(addTrap(game::Bomb));
    // Only the combat step, no frames. The fuse counts 1000.2 s down in single precision, so it
    // ends a little early; half a second either side is what matters.
    for (int i = 0; i < ticksFor(999.5f); ++i) {
        layer_->missileUpdate(kTick);
    }
    EXPECT_TRUE(layer_->traps.contains(bomb.get()));
    for (int i = 0; i < ticksFor(1.0f); ++i) {
        layer_->missileUpdate(kTick);
    }
    EXPECT_FALSE(layer_->traps.contains(bomb.get()));
}

TEST_F(TrapTickTest, MaceStartsRollingOnTheFirstTouchThenSquashes)
{
    // Four units left of the mace, so the direction it starts in can be checked: it goes left.
    BlueWorm* const monster = addMonster(game::NORMAL, 1000, 0, kMonsterAt + Vec2{-4.0f, 0.0f});
    Trap* const mace = addTrap(game::MaceBall);
    tick();
    EXPECT_TRUE(mace->rolling);
    EXPECT_EQ(mace->getTag(), 1);
    EXPECT_EQ(mace->bulletSource, 9);
    // A rolling mace falls like a projectile but stays in traps, where it goes on hitting
    // monsters. Its stored record is cleared, as the tile is no longer its own.
    EXPECT_TRUE(layer_->fallingBodies.contains(mace));
    EXPECT_TRUE(layer_->traps.contains(mace));
    EXPECT_TRUE(mace->moveLeft);
    EXPECT_FALSE(mace->moveRight);
    EXPECT_EQ(storedKind(*mace), -1);
    EXPECT_EQ(monster->energy, 1000) << "no damage on the tick it starts rolling";

    tick();
    EXPECT_EQ(monster->energy, 1000 - 5);
    EXPECT_FLOAT_EQ(monster->squashTime, 3.0f - kTick);
    EXPECT_TRUE(monster->noControl);
    // With the tick of the hit this makes 127 ticks or 2.92 s, just inside the 3 s squash.
    ticks(ticksFor(2.9f));
    EXPECT_EQ(monster->energy, 1000 - 5) << "the squash is also the mace's cool-down";
}

TEST_F(TrapTickTest, RollingMaceLeavesARecordThatANewTrapOnItsTileNowOwns)
{
    // A bomb placed on the tile the mace left; the mace still lists that tile.
    const RefPtr<Trap> rolled(addTrap(game::MaceBall));
    // Set by hand as if it had rolled away, with tileCoord left as it was. Were a rolling mace
    // counted as the owner of its old tile, the bomb's record would stay behind when the bomb goes
    // off.
    rolled->rolling = true;
    rolled->SetAttackRect(0, 100, 4, 4);
    rolled->desiredPosition = Vec2{150.0f, 100.0f};
    const RefPtr<Trap> bomb(addTrap(game::Bomb));
    bomb->activeTimer = 0.01f;
    tick();
    EXPECT_FALSE(layer_->traps.contains(bomb.get()));
    EXPECT_EQ(storedKind(*bomb), -1) << "the bomb's own record";

    // A bomb whose tile another standing trap now holds leaves that record alone.
    const RefPtr<Trap> sold(addTrap(game::Bomb));
    // Added second, so the shared record now holds the spike's kind. The old bomb's fuse of 0.01 s
    // ends on the next tick, and clearing the record then would lose the spike.
    Trap* const newer = addTrap(game::Spike);
    sold->activeTimer = 0.01f;
    tick();
    EXPECT_FALSE(layer_->traps.contains(sold.get()));
    EXPECT_EQ(storedKind(*newer), game::Spike);
}

TEST_F(TrapTickTest, TopSpikeDropsAFallingSpikeWithItsPowerAndBonus)
{
    layer_->reviveLevels[10 + game::TopSpike] = 2;
    Trap* const topSpike = armed(addTrap(game::TopSpike, 1));
    tick();
    ASSERT_EQ(layer_->fallingBodies.size(), 1u);
    game::Droppable* const spike = layer_->fallingBodies.front();
    EXPECT_TRUE(layer_->heroMissiles.contains(spike));
    EXPECT_EQ(spike->getTag(), 1);
    EXPECT_TRUE(spike->playerMissile);
    // A falling spike carries its damage as energy: power 3 at level 1 plus the bonus of 2.
    EXPECT_EQ(spike->energy, 3 + 2);
    EXPECT_EQ(spike->getPosition(), kTrapAt);
    EXPECT_FALSE(topSpike->ready);
    // The trap is out of sight while its spike is falling and stays not ready during the
    // cool-down.
    EXPECT_FALSE(topSpike->isVisible());
    ticks(ticksFor(1.9f));
    EXPECT_EQ(layer_->fallingBodies.size(), 1u) << "the next one after the 2 s cool-down";
}

TEST_F(TrapTickTest, IceBallAimsAtTheOldestMonsterOnlyWhenThereIsOne)
{
    Trap* const iceBall = armed(addTrap(game::IceBall));
    tick();
    EXPECT_TRUE(iceBall->ready);
    EXPECT_TRUE(layer_->straightBodies.empty());

    // The first monster is 80 units away and the second only 20, so the heading below shows that
    // age decides and not distance. Without a monster the trap keeps its shot ready.
    addMonster(game::NORMAL, 1000, 0, Vec2{20.0f, 36.0f});
    addMonster(game::NORMAL, 1000, 0, Vec2{120.0f, 36.0f});
    tick();
    EXPECT_FALSE(iceBall->ready);
    ASSERT_EQ(layer_->straightBodies.size(), 1u);
    game::Droppable* const shot = layer_->straightBodies.front();
    EXPECT_TRUE(layer_->heroMissiles.contains(shot));
    EXPECT_EQ(shot->bulletSource, 8);
    EXPECT_EQ(shot->energy, 1);
    // From (100, 24) to (20, 36): atan2(-12, 80) is -8.53 degrees, less 180, truncated.
    EXPECT_EQ(shot->angleDeg, -188);
}

TEST_F(TrapTickTest, CactusShootsNeedlesUpwardFromItsFirstTick)
{
    std::vector<int> headings;
    Trap* const cactus = addTrap(game::Cactus);
    for (size_t i = 1; i <= 40; ++i) {
        tick();
        ASSERT_EQ(layer_->straightBodies.size(), i);
        game::Droppable* const needle = layer_->straightBodies.back();
        EXPECT_EQ(needle->bulletSource, 12);
        EXPECT_EQ(needle->energy, 10);
        EXPECT_EQ(needle->getPosition(), (kTrapAt + Vec2{0.0f, 7.0f}));
        EXPECT_EQ(needle->getColor(), (engine::Color3B{100, 255, 255}));
        headings.push_back(needle->angleDeg);
        // Skips the wait for the cool-down, so each tick gives a needle and 40 random headings can
        // be checked. The first needle needed no such help, since the trap starts out ready.
        cactus->ready = true;
    }
    for (const int heading : headings) {
        EXPECT_GE(heading, 71);
        EXPECT_LE(heading, 110);
    }
}

// ---- order and the end of a run ------------------------------------------------------

TEST_F(TrapTickTest, MonsterKilledByATrapIsLeftAloneAndTheNextOneStillGoes)
{
    // Its energy of 3 is just what the spike takes. The spike was added before the burner, so the
    // monster dies before the burner's turn. It is held in a RefPtr because its fields are read
    // after the layer has removed it.
    const RefPtr<BlueWorm> dies(addMonster(game::NORMAL, 3));
    BlueWorm* const next = addMonster(game::NORMAL);
    addTrap(game::Spike);
    armed(addTrap(game::GasBurner, 2));
    tick();
    EXPECT_FALSE(layer_->enemies.contains(dies.get()));
    EXPECT_EQ(dies->burnPoints, 0) << "no later trap";
    EXPECT_FLOAT_EQ(dies->spikeHitCooldown, 1.0f) << "no status timers";
    // The second monster takes 3 from the spike and the ignition hit of 2 * 4 from the burner on
    // the same tick, so the death ahead of it did not make the step skip it.
    EXPECT_EQ(next->energy, 1000 - 3 - 8);
    EXPECT_EQ(next->burnPoints, 3);
}

TEST_F(TrapTickTest, NothingMovesOnceTheRunHasEnded)
{
    BlueWorm* const monster = addMonster(game::NORMAL);
    // The timers start part of the way through, so that a step which still counted them down would
    // change the values. The spike and the shot both overlap the monster and would otherwise hit
    // on the first tick.
    monster->freezeTime = 1.0f;
    monster->noControl = true;
    monster->burnPoints = 3;
    monster->burnTick = 0.5f;
    Trap* const spike = addTrap(game::Spike);
    Trap* const freezer = addTrap(game::Freezer);
    const float cooldown = freezer->cooldownTimer;
    const RefPtr<game::Droppable> shot = addShot(912, 3, 0);
    layer_->runEnded = true;
    ticks(5);
    EXPECT_EQ(monster->energy, 1000);
    EXPECT_EQ(monster->freezeTime, 1.0f);
    EXPECT_EQ(monster->burnTick, 0.5f);
    EXPECT_EQ(freezer->cooldownTimer, cooldown);
    EXPECT_TRUE(spike->ready);
    EXPECT_FALSE(isSpent(shot));
}

} // namespace
