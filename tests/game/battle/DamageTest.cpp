/*
 * Checks how damage is worked out and what a kill sets off: coins, counters, stars, list removal
 * and tutorials. Tests call HitEnemy for a direct hit, splashDemage for an area hit and
 * missileUpdate for a shot, on monsters that the shared fixture's addMonster places in the batch,
 * enemies and gravityBodies. Random spreads are pinned by reseeding and collecting the lowest and
 * highest loss over many seeds. A kill through HitEnemy pays and counts, while one through splash
 * does not. The tutorial tests build on the two coins a kill pays, setting the purse just below a
 * threshold and letting kills cross it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine/scene/Label.h"
#include "game/actors/Missile.h"
#include "game/actors/Spike.h"
#include "game/services/StoredKeys.h"
#include "tests/game/battle/CombatDamageFixture.h"

namespace {

using combat_damage::CombatTest;
using combat_damage::kFloorY;
using engine::RefPtr;
using engine::Vec2;
using game::BlueWorm;

// Adds a sampler for random damage to the shared battle fixture; the tutorial tests below inherit
// from it too.
class DamageTest : public CombatTest {
protected:
    // What one hit takes from a sturdy monster, over many seeds: the lowest and highest seen.
    std::pair<int, int> takenRange(int damage, int criticalChance)
    {
        // Starting from the opposite extremes makes the first sample set both bounds.
        int low = INT_MAX;
        int high = INT_MIN;
        for (uint32_t seed = 0; seed < 400; ++seed) {
            engine::Random::instance().seed(seed);
            // With 100000 energy no listed damage can kill, so HitEnemy must return false and the
            // energy lost equals the damage dealt.
            BlueWorm* const monster = addMonster(Vec2{100.0f, kFloorY + 20.0f}, 100000);
            EXPECT_FALSE(layer_->HitEnemy(monster, damage, criticalChance, false));
            const int taken = 100000 - monster->energy;
            low = std::min(low, taken);
            high = std::max(high, taken);
            // Removed after its one hit, so monsters do not pile up in the lists over 400 seeds.
            layer_->removeEnemy(monster);
        }
        return {low, high};
    }
};

// Above 9 the loss is 80 percent of the damage plus a random part below 40 percent of it. For 60
// with a certain critical: doubled to 120, base 96, plus r mod 48, giving 96 to 143. Doubling
// comes before the threshold is tested, which is why 5 spreads as 10 does. Both bounds are
// compared exactly, so the seeds must be numerous enough to reach each end.
TEST_F(DamageTest, CriticalDoublesAndHitsAboveNineSpreadFromEightyToJustUnderOneTwentyPercent)
{
    struct Case {
        int damage;
        int criticalChance;
        int low;
        int high;
    };
    const Case cases[] = {
        {0, 0, 0, 0},       // an immune hit stays 0
        {9, 0, 9, 9},       // 9 and below are exact
        {10, 0, 8, 11},     // 8 + (r mod 4)
        {100, 0, 80, 119},  // 80 + (r mod 40)
        {5, 100, 8, 11},    // doubled to 10, then spread
        {60, 100, 96, 143}, // doubled to 120, then spread
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "damage " << c.damage << ", critical " << c.criticalChance);
        EXPECT_EQ(takenRange(c.damage, c.criticalChance), std::make_pair(c.low, c.high));
    }
}

TEST_F(DamageTest, CriticalHitsShowTheMarkAndShakeOnlyTheFirstSixTimes)
{
    BlueWorm* const monster = addMonster(Vec2{100.0f, kFloorY + 20.0f}, 100000);
    // A plain hit comes first to show that neither mark nor shake appears without a critical. Its
    // damage number is a 3, so it does not disturb the count of 6.png below.
    layer_->HitEnemy(monster, 3, 0, false);
    EXPECT_EQ(countSprites("critical.png"), 0u);
    EXPECT_EQ(layer_->shakeCount, 0);

    for (int i = 1; i <= 7; ++i) {
        const int before = monster->energy;
        layer_->HitEnemy(monster, 3, 100, false);
        // Doubled, 3 becomes 6, which is still in the exact range, so the loss can be compared
        // without a spread.
        EXPECT_EQ(before - monster->energy, 6) << "critical hit " << i << " still doubles";
        // The shake counter stops at 6 while damage and mark go on: the seventh critical still
        // doubles and still shows its picture.
        EXPECT_EQ(layer_->shakeCount, std::min(i, 6));
    }
    EXPECT_EQ(countSprites("critical.png"), 7u);
    // The marks and the damage numbers rise, fade and go.
    const size_t numbers = countSprites("6.png");
    EXPECT_EQ(numbers, 7u);
    run(1.1f);
    EXPECT_EQ(countSprites("critical.png"), 0u);
    EXPECT_EQ(countSprites("6.png"), 0u);
    // Once the shaking is over the map has to rest at its origin again.
    EXPECT_EQ(layer_->tileMap->getPosition(), (Vec2{0.0f, 0.0f}));
}

// The first row is the pushed case, 2 units against the facing and 2 up. The other rows vary the
// facing, kind, skill, footing or the request. Kinds 25 and 26 mark the two sides of a limit: 25
// is still pushed, 26 stands firm.
TEST_F(DamageTest, KnockBackPushesGroundedMonstersAwayFromTheirFacingUnlessTheyStandFirm)
{
    struct Case {
        const char* name;
        int skill;
        int kind;
        bool flipped;
        bool onGround;
        bool asked;
        Vec2 push;
    };
    const Case cases[] = {
        {"facing right", game::NORMAL, 0, false, true, true, {-2.0f, 2.0f}},
        {"facing left", game::NORMAL, 0, true, true, true, {2.0f, 2.0f}},
        {"kind 25", game::NORMAL, 25, false, true, true, {-2.0f, 2.0f}},
        {"kind 26", game::NORMAL, 26, false, true, true, {0.0f, 0.0f}},
        {"sturdy", game::STURDY, 0, false, true, true, {0.0f, 0.0f}},
        {"heavy", game::HEAVY, 0, false, true, true, {0.0f, 0.0f}},
        {"in the air", game::NORMAL, 0, false, false, true, {0.0f, 0.0f}},
        {"not asked", game::NORMAL, 0, false, true, false, {0.0f, 0.0f}},
    };
    const Vec2 start{100.0f, kFloorY + 20.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlueWorm* const monster = addMonster(start, 1000, c.skill, c.kind);
        monster->setFlippedX(c.flipped);
        monster->onGround = c.onGround;
        layer_->HitEnemy(monster, 1, 0, c.asked);
        EXPECT_EQ(monster->getPosition(), start + c.push);
        // desiredPosition has to move by the same push as the position, so the two still agree
        // after the hit.
        EXPECT_EQ(monster->desiredPosition, start + c.push);
    }
}

TEST_F(DamageTest, AKillPaysTwoCoinsAndTakesTheMonsterOutOfEveryList)
{
    layer_->coins = 10;
    BlueWorm* const survivor = addMonster(Vec2{60.0f, kFloorY + 20.0f}, 50);
    BlueWorm* const victim = addMonster(Vec2{100.0f, kFloorY + 20.0f}, 3);
    // This reference keeps the victim alive past its removal, so its parent can still be read
    // afterwards.
    const RefPtr<BlueWorm> watch(victim);

    EXPECT_FALSE(layer_->HitEnemy(survivor, 4, 0, false));
    EXPECT_EQ(layer_->coins, 10);
    EXPECT_GT(survivor->blinkTime, 0.0f);

    // The victim has 3 energy and takes 4. The purse goes from 10 to 12, whereas coinsEarned
    // starts from 0 and shows just the 2 from this kill.
    EXPECT_TRUE(layer_->HitEnemy(victim, 4, 0, false));
    EXPECT_EQ(layer_->coins, 12);
    EXPECT_EQ(layer_->coinsEarned, 2);
    EXPECT_EQ(layer_->killCount, 1);
    EXPECT_EQ(layer_->starKillCounter, 1);
    EXPECT_EQ(hud_->coinLabel->getString(), "12");
    EXPECT_FALSE(layer_->enemies.contains(victim));
    EXPECT_FALSE(layer_->gravityBodies.contains(victim));
    EXPECT_EQ(victim->getParent(), nullptr);
    EXPECT_TRUE(layer_->enemies.contains(survivor));
    // The coin flourish jumps once and goes; the death burst takes eight flashes.
    EXPECT_EQ(countSprites("coin0.png") + countSprites("coin1.png"), 1u);
    // Eight is the number of flashes that runEffect takes for kind 3.
    EXPECT_EQ(layer_->whiteExplodeActive.size(), 8u);
    run(0.7f);
    EXPECT_EQ(countSprites("coin0.png") + countSprites("coin1.png"), 0u);
}

TEST_F(DamageTest, EveryTwentiethKillThroughAHitCreditsOneStar)
{
    // ASSERT_TRUE returns from the lambda alone, so a failed kill is reported but the test goes on
    // counting.
    const auto kill = [this] {
        BlueWorm* const monster = addMonster(Vec2{100.0f, kFloorY + 20.0f}, 1);
        ASSERT_TRUE(layer_->HitEnemy(monster, 1, 0, false));
    };
    for (int i = 0; i < 19; ++i) {
        kill();
    }
    EXPECT_EQ(game::GameManager::getInstance()->starCount, 0);
    kill();
    EXPECT_EQ(game::GameManager::getInstance()->starCount, 1);
    // The star has to reach the stored value as well as the manager's counter.
    EXPECT_EQ(game::readInt(game::keys::StarCount), 1);
    for (int i = 0; i < 20; ++i) {
        kill();
    }
    EXPECT_EQ(game::readInt(game::keys::StarCount), 2);
    // Forty kills at 2 coins make 80, and the second star comes with the fortieth.
    EXPECT_EQ(layer_->coins, 80);
    EXPECT_EQ(layer_->killCount, 40);
}

TEST_F(DamageTest, NothingTouchesAKilledMonsterAgain)
{
    // Held by nothing but the lists and the batch: the kill must not outlive its last owner.
    game::BlueWorm* const victim = addMonster(Vec2{100.0f, kFloorY + 20.0f}, 2);
    // The address serves for comparison alone and is not dereferenced after the kill, since the
    // monster may already be freed.
    const game::EnemyBase* const address = victim;
    EXPECT_TRUE(layer_->HitEnemy(victim, 5, 100, true));
    for (game::EnemyBase* enemy : layer_->enemies) {
        EXPECT_NE(enemy, address);
    }
    for (game::Droppable* body : layer_->gravityBodies) {
        EXPECT_NE(body, address);
    }
    // Its damage number and its burst run out on their own; only the hero and the pooled flashes stay.
    run(1.2f);
    EXPECT_TRUE(layer_->whiteExplodeActive.empty());
    // The 1 is the hero; the rest of the batch must be flashes waiting in the pool.
    EXPECT_EQ(layer_->batch->getChildrenCount(), 1u + layer_->whiteExplodePool.size());

    // A stale holder sees it dying and out of the scene, with nothing left running on it.
    BlueWorm* const held = addMonster(Vec2{100.0f, kFloorY + 20.0f}, 2);
    const RefPtr<BlueWorm> keep(held);
    // The blink is started so that the kill has a schedule to stop.
    held->blinkForAWhile();
    EXPECT_TRUE(layer_->HitEnemy(held, 5, 0, false));
    EXPECT_TRUE(held->dying);
    EXPECT_EQ(held->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(held->isScheduled("blinking"));
    const int energyAfter = held->energy;
    // A splash centred on the dead monster, with 100 power, must leave its energy as it was.
    layer_->splashDemage(held->getPosition(), 50, 100);
    run(0.5f);
    EXPECT_EQ(held->energy, energyAfter);
}

// The edge monster is offset by 30 and 40, exactly 50 away, and stays unhurt, so the radius itself
// is outside. The dying and shielded ones sit at the centre, so their flags and not distance spare
// them. Power 50 takes 40 to 49 whether the target is 10 or 12 units away.
TEST_F(DamageTest, SplashHurtsInsideTheRadiusFromItsOwnPowerAndPaysNothing)
{
    layer_->coins = 5;
    const Vec2 centre{100.0f, kFloorY + 20.0f};
    BlueWorm* const weak = addMonster(centre + Vec2{5.0f, 0.0f}, 3);
    BlueWorm* const a = addMonster(centre + Vec2{-10.0f, 0.0f}, 100);
    BlueWorm* const b = addMonster(centre + Vec2{0.0f, 12.0f}, 100);
    BlueWorm* const edge = addMonster(centre + Vec2{30.0f, 40.0f}, 100);  // exactly 50 away
    BlueWorm* const dying = addMonster(centre, 100);
    dying->dying = true;
    BlueWorm* const shielded = addMonster(centre, 100);
    shielded->invulnerable = true;
    const RefPtr<BlueWorm> watch(weak);

    layer_->splashDemage(centre, 50, 50);

    // The loss is at least 40 against 3 energy, yet the energy stops at 0 instead of going
    // negative.
    EXPECT_EQ(weak->energy, 0);
    EXPECT_FALSE(layer_->enemies.contains(weak));
    EXPECT_FALSE(layer_->gravityBodies.contains(weak));
    EXPECT_EQ(weak->getParent(), nullptr);
    for (BlueWorm* hurt : {a, b}) {
        EXPECT_GE(100 - hurt->energy, 40);
        EXPECT_LE(100 - hurt->energy, 49);
    }
    EXPECT_EQ(edge->energy, 100);
    EXPECT_EQ(dying->energy, 100);
    EXPECT_EQ(shielded->energy, 100);
    // A splash kill counts for nothing.
    EXPECT_EQ(layer_->coins, 5);
    EXPECT_EQ(layer_->coinsEarned, 0);
    EXPECT_EQ(layer_->killCount, 0);
    EXPECT_EQ(layer_->starKillCounter, 0);
    // The killed monster is gone from enemies but still listed in hitList after the call.
    EXPECT_TRUE(layer_->hitList.contains(weak));
}

// Splash spreads less than a direct hit: power 30 gives 24 plus r mod 6, so 24 to 29, below the
// full 30. Power 9 is taken whole.
TEST_F(DamageTest, SplashPowersUpToNineAreExactAndAboveSpreadToJustUnderFullPower)
{
    int low = INT_MAX;
    int high = INT_MIN;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        engine::Random::instance().seed(seed);
        BlueWorm* const monster = addMonster(Vec2{100.0f, kFloorY + 20.0f}, 1000);
        layer_->splashDemage(monster->getPosition(), 10, 30);
        low = std::min(low, 1000 - monster->energy);
        high = std::max(high, 1000 - monster->energy);
        layer_->removeEnemy(monster);
    }
    EXPECT_EQ(low, 24);
    EXPECT_EQ(high, 29);
    BlueWorm* const monster = addMonster(Vec2{100.0f, kFloorY + 20.0f}, 1000);
    layer_->splashDemage(monster->getPosition(), 10, 9);
    EXPECT_EQ(monster->energy, 1000 - 9);
}

// The vertical limit is inclusive, so 50 hits and 50.01 misses in spite of overlapping pictures. A
// dying monster does not use up the shot.
TEST_F(DamageTest, AShotHitsOnlyWithinFiftyUnitsVerticallyAndNeverADyingMonster)
{
    struct Case {
        const char* name;
        float shotBelow;  // how far the shot is below the monster
        bool dying;
        bool hits;
    };
    const Case cases[] = {
        {"level", 0.0f, false, true},     {"50 below", 50.0f, false, true}, {"50 above", -50.0f, false, true},
        {"50.01 below", 50.01f, false, false}, {"dying", 0.0f, true, false},
    };
    const Vec2 at{100.0f, kFloorY + 20.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlueWorm* const monster = addMonster(at, 1000);
        monster->dying = c.dying;
        // A tall shot: its picture covers the monster's damage box whatever the gap.
        game::Missile* const shot = game::Missile::createMissile(3, 5, 0, 90.0f, "shot.png");
        shot->bulletSource = 912;
        // Scaled 40 times, the 8-unit picture is 320 high, so overlap holds in each case and the
        // 50-unit rule decides.
        shot->setScale(1.0f, 40.0f);
        shot->setPosition(at - Vec2{0.0f, c.shotBelow});
        layer_->batch->addChild(shot);
        layer_->heroMissiles.pushBack(shot);
        layer_->straightBodies.pushBack(shot);

        layer_->missileUpdate(0.023f);
        EXPECT_EQ(monster->energy < 1000, c.hits);
        EXPECT_EQ(layer_->heroMissiles.contains(shot), !c.hits) << "a shot is spent on the monster it meets";
        layer_->removeEnemy(monster);
        // A shot that missed is still listed and would meet the next case's monster.
        layer_->heroMissiles.clear();
        layer_->straightBodies.clear();
    }
}

// Adds a one-hit kill worth 2 coins and looks the spike price up, so the thresholds follow the
// price table.
class TutorialTriggerTest : public DamageTest {
protected:
    void killOne()
    {
        BlueWorm* const monster = addMonster(Vec2{100.0f, kFloorY + 20.0f}, 1);
        ASSERT_TRUE(layer_->HitEnemy(monster, 1, 0, false));
    }
    int spikePrice() const { return game::GameManager::getInstance()->GetTrapPrice(game::Spike); }
};

TEST_F(TutorialTriggerTest, TheKillThatReachesTheSpikePriceStartsTheTrapTutorialOnce)
{
    // The first kill leaves the purse at price - 2, short of the trigger; the second lands exactly
    // on the price, which is enough.
    layer_->coins = spikePrice() - 4;
    killOne();
    EXPECT_FALSE(game::readBool(game::keys::TutorialTrap));
    EXPECT_FALSE(layer_->paused);

    killOne();
    EXPECT_TRUE(game::readBool(game::keys::TutorialTrap));
    EXPECT_TRUE(layer_->trapTutorialPending);
    EXPECT_TRUE(layer_->paused);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_TUTORIAL);

    // Once per install: a later battle's kills leave it alone.
    layer_->resumeLayer();
    layer_->trapTutorialPending = false;
    game::GameManager::getInstance()->uiState = game::SCENE_BATTLE;
    // The purse is now above the price, but the stored flag keeps the tutorial from starting
    // again.
    killOne();
    EXPECT_FALSE(layer_->trapTutorialPending);
    EXPECT_FALSE(layer_->paused);
}

TEST_F(TutorialTriggerTest, TheUpgradeTutorialWaitsForSeventyCoinsAndASpikeAsTheFirstTrap)
{
    // With the trap tutorial already marked as shown, these kills can trigger the upgrade tutorial
    // alone.
    game::writeBool(game::keys::TutorialTrap, true);
    layer_->coins = 100;
    killOne();
    EXPECT_FALSE(game::readBool(game::keys::TutorialUpgrade)) << "no trap placed yet";

    // The class keyword is needed because game::Spike also names the trap kind passed to
    // GetTrapPrice, and that name hides the type.
    class game::Spike* const spike = game::Spike::create("spike.png", 1.0f);
    spike->tileCoord = Vec2{3.0f, 6.0f};
    layer_->batch->addChild(spike);
    layer_->traps.pushBack(spike);
    layer_->coins = 60;
    killOne();
    EXPECT_FALSE(game::readBool(game::keys::TutorialUpgrade)) << "62 coins";

    // 68 + 2 reaches exactly 70, which is enough; the earlier 62 was not.
    layer_->coins = 68;
    killOne();
    EXPECT_TRUE(game::readBool(game::keys::TutorialUpgrade));
    EXPECT_TRUE(layer_->paused);
    EXPECT_FALSE(layer_->trapTutorialPending);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_TUTORIAL);
}

TEST_F(TutorialTriggerTest, ABattleBegunAfterEveryTutorialShowsNone)
{
    // The layer's own flag is enough to hold both tutorials back, although neither is marked in
    // the store and the purse is well above the spike price.
    layer_->tutorialDone = true;
    layer_->coins = spikePrice() + 100;
    killOne();
    EXPECT_FALSE(game::readBool(game::keys::TutorialTrap));
    EXPECT_FALSE(game::readBool(game::keys::TutorialUpgrade));
    EXPECT_FALSE(layer_->paused);
}

} // namespace
