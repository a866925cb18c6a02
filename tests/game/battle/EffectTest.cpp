/*
 * Checks the battle layer's visual effects: how many sprites a kind shows, how long they last and
 * what becomes of them afterwards. Kinds 1, 2, 3, 5, 6 and 7 borrow flashes that move from
 * whiteExplodePool to whiteExplodeActive and back while staying in the batch; kinds 0 and 4 make
 * sprites that remove themselves. Tests start an effect with runEffect, advance time with run,
 * then compare the two lists and the batch's child count.
 */
#include <gtest/gtest.h>

#include "tests/game/battle/CombatDamageFixture.h"

namespace {

using combat_damage::CombatTest;
using engine::Vec2;

// flashes() adds idle and shown flashes, so it grows when a new one is made but not when one
// changes lists.
class EffectTest : public CombatTest {
protected:
    size_t flashes() const { return layer_->whiteExplodePool.size() + layer_->whiteExplodeActive.size(); }
    const Vec2 at{90.0f, 40.0f};
};

TEST_F(EffectTest, KindsOutsideTheTableShowNothing)
{
    const size_t children = layer_->batch->getChildrenCount();
    engine::Random::instance().seed(5);
    // The first draw after seed 5 is remembered and the seed set again. An effect that drew a
    // number would shift the sequence, and the final draw would differ.
    const int next = engine::Random::instance().next();
    engine::Random::instance().seed(5);
    for (int kind : {-1, 8, 100}) {
        layer_->runEffect(kind, at);
    }
    EXPECT_EQ(layer_->batch->getChildrenCount(), children);
    EXPECT_EQ(flashes(), 0u);
    EXPECT_EQ(engine::Random::instance().next(), next) << "no random drawn";
}

TEST_F(EffectTest, PooledKindsTakeTheirFlashesAndGiveThemBack)
{
    struct Case {
        int kind;
        size_t taken;
        float allBack;  // the longest: 2T at T = 0.40, or the fixed times
    };
    const Case cases[] = {
        {1, 1, 0.32f}, {2, 4, 0.82f}, {3, 8, 0.82f}, {5, 1, 0.52f}, {6, 1, 0.52f}, {7, 1, 0.52f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        const size_t pooledBefore = flashes();
        layer_->runEffect(c.kind, at);
        EXPECT_EQ(layer_->whiteExplodeActive.size(), c.taken);
        // After kind 1 one flash exists, so kind 2 raises the total to 4 and kind 3 to 8. Kinds 5
        // to 7 then need one each and the total stays at 8.
        EXPECT_EQ(flashes(), std::max(pooledBefore, c.taken)) << "the pool grows only to what is shown at once";
        run(c.allBack);
        EXPECT_TRUE(layer_->whiteExplodeActive.empty());
        // Given back, a flash stays in the batch at the layer's origin.
        for (engine::Sprite* flash : layer_->whiteExplodePool) {
            EXPECT_EQ(flash->getParent(), layer_->batch.get());
            EXPECT_EQ(flash->getPosition(), (Vec2{0.0f, 0.0f}));
        }
    }
}

TEST_F(EffectTest, ABulletHitsSparksComeBackBeforeItsFlash)
{
    layer_->runEffect(2, at);
    ASSERT_EQ(layer_->whiteExplodeActive.size(), 4u);
    run(0.1f);
    EXPECT_EQ(layer_->whiteExplodeActive.size(), 1u) << "three sparks back after 0.08 s";
    // Together with the first 0.1 s this passes the flash's longest life of 0.80 s.
    run(0.72f);
    EXPECT_TRUE(layer_->whiteExplodeActive.empty());
}

TEST_F(EffectTest, ASecondDeathBurstReusesTheFirstOnesFlashes)
{
    layer_->runEffect(3, at);
    const size_t children = layer_->batch->getChildrenCount();
    EXPECT_EQ(flashes(), 8u);
    run(0.85f);
    ASSERT_EQ(layer_->whiteExplodePool.size(), 8u);
    layer_->runEffect(3, at + Vec2{20.0f, 0.0f});
    EXPECT_EQ(flashes(), 8u);
    EXPECT_EQ(layer_->whiteExplodeActive.size(), 8u);
    // An unchanged child count shows that the second burst added no sprites.
    EXPECT_EQ(layer_->batch->getChildrenCount(), children);
}

TEST_F(EffectTest, AFlashHandedOutAgainCarriesNoActionOfItsLastEffect)
{
    // A small spark is given back at 0.30 s while its shrink still runs to 0.345 s.
    layer_->runEffect(1, at);
    engine::Sprite* const flash = layer_->whiteExplodeActive.front();
    // 0.31 s falls between the return at 0.30 and the shrink's end at 0.345, so the pooled flash
    // still has an action running.
    run(0.31f);
    ASSERT_TRUE(layer_->whiteExplodePool.contains(flash));
    ASSERT_GT(flash->getNumberOfRunningActions(), 0u);

    engine::Sprite* const again = layer_->getWhiteExplode();
    ASSERT_EQ(again, flash);
    EXPECT_EQ(again->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(again->getOpacity(), 255);
    EXPECT_TRUE(layer_->whiteExplodeActive.contains(again));
    EXPECT_FALSE(layer_->whiteExplodePool.contains(again));
    again->setScale(1.0f);
    // This runs past 0.345 s, so a shrink left over would have changed the scale by now.
    run(0.1f);
    EXPECT_EQ(again->getScale(), 1.0f) << "the old shrink does not reach the new user";
}

TEST_F(EffectTest, SparklesAndExplosionsAreTheirOwnSpritesAndRemoveThemselves)
{
    const size_t children = layer_->batch->getChildrenCount();
    layer_->runEffect(0, at);
    EXPECT_EQ(countSprites("particle.png"), 15u);
    for (engine::Node* child : layer_->batch->getChildren()) {
        if (dynamic_cast<engine::Sprite*>(child) != nullptr &&
            static_cast<engine::Sprite*>(child)->isFrameDisplayed(
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("particle.png"))) {
            EXPECT_EQ(child->getLocalZOrder(), layer_->hero->getLocalZOrder() + 1);
        }
    }
    layer_->runEffect(4, at);
    // Fifteen sparkles and one explosion make the 16.
    EXPECT_EQ(layer_->batch->getChildrenCount(), children + 16);
    run(0.6f);
    EXPECT_EQ(layer_->batch->getChildrenCount(), children);
    EXPECT_EQ(flashes(), 0u);
}

} // namespace
