/*
 * Follows the wave and new-monster banners of the battle HUD through their whole life: they start
 * one window height below, rise into place, hold, leave upwards and remove themselves. The tests
 * step a fixed 0.02 second frame and look at position and child count at chosen moments, so their
 * numbers depend on the banners' timing.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "game/hud/BattleHudFixture.h"
#include "game/text/LanguageManager.h"

namespace battle_hud {
namespace {

class HudBannersTest : public BattleHudTest {};

TEST_F(HudBannersTest, WaveBannerRisesHoldsLeavesAndGoes)
{
    build();
    const float H = hud_->winSize.height;
    struct Case {
        int wave;
        bool checkpoint;
        const char* layout;
    };
    const Case cases[] = {{10, true, "WaveScene"}, {11, false, "WaveWithoutCheckPointScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        hud_->ShowWave(c.wave, c.checkpoint);
        const auto banners = hudChildrenNamed(c.layout);
        ASSERT_EQ(banners.size(), 1u);
        engine::Node* const banner = banners[0];
        auto* const number = dynamic_cast<engine::ui::TextBMFont*>(game::findLayoutNode(banner, "lblWave"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), std::to_string(c.wave));
        EXPECT_FLOAT_EQ(banner->getPositionX(), hud_->winSize.width / 2.0f - banner->getContentSize().width / 2.0f);
        EXPECT_FLOAT_EQ(banner->getPositionY(), -H);
        // Time since ShowWave: in place by 0.56, still there at 1.56, past half the window height
        // at 2.06 and removed by 2.16. The banner pointer is not used after that.
        run(0.56f);
        EXPECT_NEAR(banner->getPositionY(), 0.0f, 0.01f);
        run(1.0f);
        EXPECT_NEAR(banner->getPositionY(), 0.0f, 0.01f);
        EXPECT_FALSE(world_->paused) << "a banner pauses nothing";
        run(0.5f);
        EXPECT_GT(banner->getPositionY(), H / 2.0f);
        run(0.1f);
        EXPECT_TRUE(hudChildrenNamed(c.layout).empty());
    }
}

TEST_F(HudBannersTest, NewMonsterBannerShowsTheKindAndItsSkillAfterItsDelay)
{
    build();
    int skyKind = -1;
    // Takes the first kind with the SKY skill instead of a fixed number; skyKind stays -1 if none
    // has it, and the assertion below stops the test.
    for (int kind = 0; kind <= 32 && skyKind < 0; ++kind) {
        if (game::GameManager::GetSpecialSkill(kind) == game::SKY) {
            skyKind = kind;
        }
    }
    ASSERT_GE(skyKind, 0);
    hud_->ShowNewMonster(skyKind, 1.8f);
    const auto banners = hudChildrenNamed("NewMonsterScene");
    ASSERT_EQ(banners.size(), 1u);
    engine::Node* const banner = banners[0];
    auto* const monster = dynamic_cast<engine::Sprite*>(game::findLayoutNode(banner, "monster"));
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->getSpriteFrame(), engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                                             "monster" + std::to_string(skyKind) + "_0.png"));
    auto* const caption = dynamic_cast<engine::ui::Text*>(game::findLayoutNode(banner, "description"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), game::LanguageManager::getInstance()->getStringForKey(16));

    // One frame short of the 1.8 second delay, so the banner must not have moved yet.
    run(1.78f);
    EXPECT_FLOAT_EQ(banner->getPositionY(), -hud_->winSize.height) << "it waits out its delay below the window";
    run(0.6f);
    EXPECT_NEAR(banner->getPositionY(), 0.0f, 0.01f);
    // Now 2.58 seconds past the delay and still in place, where a wave banner would be gone; by
    // 3.18 it has left too.
    run(2.0f);
    EXPECT_NEAR(banner->getPositionY(), 0.0f, 0.5f);
    run(0.6f);
    EXPECT_TRUE(hudChildrenNamed("NewMonsterScene").empty());
}

TEST_F(HudBannersTest, ABannerStillUpIsNotCutShortByTheNext)
{
    build();
    hud_->ShowWave(5, false);
    run(1.0f);
    hud_->ShowWave(6, false);
    EXPECT_EQ(hudChildrenNamed("WaveWithoutCheckPointScene").size(), 2u);
    // The first banner is now about 2.15 seconds old and gone, the second about 1.15 and still
    // holding, so each keeps its own time.
    run(1.15f);
    EXPECT_EQ(hudChildrenNamed("WaveWithoutCheckPointScene").size(), 1u);
    run(1.0f);
    EXPECT_TRUE(hudChildrenNamed("WaveWithoutCheckPointScene").empty());
}

} // namespace
} // namespace battle_hud
