// The star award and the tutorial pointer.
#include <string>
#include <vector>

#include "game/actors/Hero.h"
#include "tests/game/hud/HudFixture.h"

namespace {

class StarTest : public hud_test::HudTest {
protected:
    StarTest() { stars_ = 3; }
};

TEST_F(StarTest, AStarCountsWhenEarnedAndItsFlightOnlyShowsIt)
{
    hud_->addStar();
    // Credited at once: the count, the store, the label and the trap list (4 stars open the Freezer).
    EXPECT_EQ(hub().GetStarCount(), 4);
    EXPECT_EQ(game::readInt(game::keys::StarCount), 4);
    EXPECT_EQ(textOf(hud_->starLabel), "4");
    EXPECT_TRUE(buttonOf(game::Freezer)->isEnabled());
    // Over the first battle's Spike banner.
    const std::vector<engine::Node*> banners = hudChildrenNamed("newTrapBanner");
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_TRUE(shows(at<engine::Node>(banners.back(), "trap"), "fridge.png"));
    EXPECT_EQ(hudChildrenNamed("flyingStar").size(), 1u);

    // A second star half a second later: both fly, each counted once.
    run(0.5f);
    hud_->addStar();
    EXPECT_EQ(hub().GetStarCount(), 5);
    EXPECT_EQ(hudChildrenNamed("flyingStar").size(), 2u);
    run(1.5f);
    EXPECT_TRUE(hudChildrenNamed("flyingStar").empty());
    EXPECT_EQ(hub().GetStarCount(), 5);
    EXPECT_EQ(game::readInt(game::keys::StarCount), 5);
}

TEST_F(StarTest, AStarInFlightWhenTheBattleIsLeftIsKept)
{
    hud_->addStar();
    hud_->toMain();
    run(1.5f);
    EXPECT_EQ(game::readInt(game::keys::StarCount), 4);
}

TEST_F(StarTest, ThePointerOnTheFirstButtonScrollsTheListUpAndHoldsTheBattle)
{
    engine::ui::ListView* const list = hud_->trapList;
    list->jumpToBottom();
    hud_->ShowTutorialHelper(0, engine::Vec2{1.0f, 2.0f});
    ASSERT_TRUE(hud_->tutorialPointer);
    const float height = list->getContentSize().height;
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, height - list->getInnerContainerSize().height);
    EXPECT_EQ(hud_->tutorialPointer->getPosition(), (list->getPosition() + engine::Vec2{40.0f, height - 40.0f}));
    EXPECT_EQ(hud_->tutorialPointer->getLocalZOrder(), 999);
    EXPECT_TRUE(layer_->paused);
    // The point lies on the Spike's button.
    EXPECT_TRUE(buttonOf(game::Spike)->getWorldRect().containsPoint(hud_->tutorialPointer->getPosition()));

    // Any other mode stands where it is told and leaves the battle alone; one pointer at a time.
    layer_->resumeLayer();
    hud_->ShowTutorialHelper(1, engine::Vec2{300.0f, 70.0f});
    EXPECT_EQ(hud_->tutorialPointer->getPosition(), (engine::Vec2{300.0f, 70.0f}));
    EXPECT_FALSE(layer_->paused);
    EXPECT_EQ(hudChildrenNamed("tutorialPointer").size(), 1u);
    hud_->HideTutrorialHelper();
    EXPECT_FALSE(hud_->tutorialPointer);
    EXPECT_TRUE(hudChildrenNamed("tutorialPointer").empty());
}

} // namespace

namespace {

// Operations nothing reaches still run safely with the icons they name never made.
TEST_F(StarTest, UnreachedIconOperationsAreSafeWithoutTheirIcons)
{
    hud_->reduceLife();
    hud_->keyCollected();
    hud_->starCollected(2);
    hud_->starCollectedFancy(3, engine::Vec2{100.0f, 100.0f});
    hud_->showTalk("hello");
    hud_->showAchievementComplete("done");
    hud_->addEnergyEffect();
    run(2.5f);
    EXPECT_EQ(hud_->starCollectState, 3);
    EXPECT_TRUE(hud_->lifeIcons.empty());
    // The heart effect never leaves the hero without energy.
    EXPECT_GE(layer_->hero->energy, 1);
    hud_->nodeMoveDone(nullptr);
}

} // namespace
