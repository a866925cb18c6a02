/*
 * Follows the shadow skill for the hero and two friends from the first use to the second.
 * Switching it on hangs a black sprite behind each of them, and run gives its fade and rise time
 * to play; switching it off reverses both, while shadowActive drops at once. The test is one
 * sequence, so each stage starts from the state the last one left.
 */
#include <gtest/gtest.h>

#include "engine/assets/SpriteFrameCache.h"
#include "game/battle/LifecycleFixture.h"

namespace battle_lifecycle {
namespace {

class ShadowTest : public LifecycleTest {
protected:
    game::Hero* addFriend(int id)
    {
        game::Hero* const buddy = game::Hero::createHero(id, 1, 10.0f);
        buddy->setPosition(100.0f + 20.0f * id, 40.0f);
        layer_->batch->addChild(buddy);
        layer_->friends.pushBack(buddy);
        return buddy;
    }

    // Counts direct children at order -1, the order the silhouettes are given.
    static size_t childrenBehind(const engine::Node& node)
    {
        size_t count = 0;
        for (const engine::Node* child : node.getChildren()) {
            count += child->getLocalZOrder() == -1 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ShadowTest, EachHeroGetsOneBlackSilhouetteThatRisesInAndSinksOut)
{
    game::Hero* const buddies[] = {addFriend(5), addFriend(7)};
    game::Hero* const heroes[] = {layer_->hero.get(), buddies[0], buddies[1]};
    // Taken before the skill starts, because the silhouette must keep the picture of the moment it
    // was made.
    engine::SpriteFrame* const pictureThen = layer_->hero->getSpriteFrame();

    layer_->enableShadowSkill();
    EXPECT_TRUE(layer_->shadowActive);
    for (game::Hero* who : heroes) {
        ASSERT_NE(who->shadow, nullptr);
        EXPECT_EQ(who->shadow->getParent(), who);
        EXPECT_EQ(who->shadow->getLocalZOrder(), -1);
        EXPECT_EQ(who->shadow->getColor(), (engine::Color3B{0, 0, 0}));
        EXPECT_EQ(who->shadow->getOpacity(), 0);
        EXPECT_FLOAT_EQ(who->shadow->getPositionY(), who->getContentSize().height / 2.0f);
    }
    EXPECT_EQ(layer_->hero->shadow->getSpriteFrame(), pictureThen);

    // A later picture of the hero does not reach the silhouette.
    layer_->hero->setSpriteFrame("hero2_0.png");
    run(1.0f);
    for (game::Hero* who : heroes) {
        EXPECT_EQ(who->shadow->getOpacity(), 255);
        // Fully risen, the silhouette stands 16 above the middle of its hero.
        EXPECT_NEAR(who->shadow->getPositionY(), who->getContentSize().height / 2.0f + 16.0f, 0.01f);
    }
    EXPECT_EQ(layer_->hero->shadow->getSpriteFrame(), pictureThen);

    layer_->disableShadowSkill();
    EXPECT_FALSE(layer_->shadowActive) << "no extra shots during the fade-out";
    run(1.0f);
    for (game::Hero* who : heroes) {
        EXPECT_EQ(who->shadow->getOpacity(), 0);
        EXPECT_NEAR(who->shadow->getPositionY(), who->getContentSize().height / 2.0f, 0.01f);
    }

    // Later uses reuse the silhouettes.
    engine::Sprite* const first = layer_->hero->shadow;
    // An unchanged count rules out a second silhouette added beside the first, which the pointer
    // comparison alone would not show.
    const size_t behind = childrenBehind(*layer_->hero);
    layer_->enableShadowSkill();
    EXPECT_EQ(layer_->hero->shadow, first);
    EXPECT_EQ(childrenBehind(*layer_->hero), behind);
}

} // namespace
} // namespace battle_lifecycle
