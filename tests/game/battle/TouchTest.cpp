/*
 * Drives the battle layer with touches and checks the shots, the aim marker, trap placement and
 * the trap popup that come of them. A touch down fires at once and starts a repeating hold
 * schedule, a move retargets it and a lift ends it; a paused layer, placement mode or a trap under
 * the finger changes what the touch down does. Some tests go through the dispatcher, which also
 * covers the listener, while others call the layer's touch methods directly. Waits are set just
 * past or just short of the timer under test.
 */
#include <gtest/gtest.h>

#include "game/battle/BattleInputFixture.h"
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/hud/HudLayer.h"

namespace battle_input {
namespace {

using engine::Vec2;
using game::GameManager;

class TouchTest : public BattleInputTest {};

TEST_F(TouchTest, HoldFiresAtTheTouchDownAndThenEveryIntervalOfTheSelectedHero)
{
    struct Case {
        int hero;
        size_t shots;  // touch-down shot plus hold ticks over a little more than 1 s
    };
    // 0.2 s for heroes 0 and 4 (whatever weapon hero 4 draws), 0.3 s for 1, 2 and 3.
    const Case cases[] = {{0, 6}, {1, 4}, {2, 4}, {3, 4}, {4, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hero);
        layer_->selectedHero = c.hero;
        // The list starts empty for each hero because the counts below are totals. At 0.2 s the
        // hold ticks fall at 0.2, 0.4, 0.6, 0.8 and 1.0 s, which makes 6 with the touch-down shot;
        // at 0.3 s they fall at 0.3, 0.6 and 0.9 s, which makes 4.
        layer_->heroMissiles.clear();
        dispatcher().dispatchTouchBegan(screenForCell(5, 1));
        // This leaves slack after the tick at 1.0 s and stays clear of the next one, which for
        // both intervals is at 1.2 s.
        run(1.06f);
        dispatcher().dispatchTouchEnded(screenForCell(5, 1));
        EXPECT_EQ(layer_->heroMissiles.size(), c.shots);
        run(1.0f);
        EXPECT_EQ(layer_->heroMissiles.size(), c.shots) << "the fire goes on after the finger is lifted";
        EXPECT_FALSE(layer_->aimMarker->isVisible());
        EXPECT_TRUE(layer_->fireReleased);
    }
}

TEST_F(TouchTest, QuickTapFiresOnceAndStartsNoHoldTick)
{
    dispatcher().dispatchTouchBegan(screenForCell(5, 1));
    // 0.1 s is half the shortest hold interval, so the lift comes before the first tick. The
    // touch-down shot is a missile but does not raise tutorialShotCount.
    run(0.1f);
    dispatcher().dispatchTouchEnded(screenForCell(5, 1));
    run(1.0f);
    EXPECT_EQ(layer_->heroMissiles.size(), 1u);
    EXPECT_EQ(layer_->tutorialShotCount, 0);
}

TEST_F(TouchTest, AimMarkerSitsOneHundredFiftyScreenPointsAboveTheFinger)
{
    // The third finger puts the marker at x -40, y -30 on the screen, so a marker held inside the
    // screen would fail here.
    const Vec2 fingers[] = {{320.0f, 568.0f}, {0.0f, 0.0f}, {-40.0f, -180.0f}, {612.5f, 1001.0f}};
    for (const Vec2& p : fingers) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        layer_->touchBegan(p);
        // Undoes the layer's transform: subtract its position, then divide by its scale. The 150
        // is added before the division, so the gap is measured on the screen and not in layer
        // units.
        const Vec2 expected{(p.x - kLayerPosition.x) / kScale, (p.y + 150.0f - kLayerPosition.y) / kScale};
        EXPECT_TRUE(layer_->aimMarker->isVisible());
        EXPECT_FLOAT_EQ(layer_->aimMarker->getPositionX(), expected.x);
        EXPECT_FLOAT_EQ(layer_->aimMarker->getPositionY(), expected.y);
        layer_->touchEnded(p);
    }
}

TEST_F(TouchTest, MovingTheHeldFingerRetargetsTheHoldShots)
{
    const Vec2 start = screenFor(Vec2{kHeroPosition.x + 40.0f, kHeroPosition.y});  // aim up-right
    layer_->touchBegan(start);
    // Headings are in degrees with 90 straight up, so a value below 90 leans right and one above
    // 90 leans left.
    const int firstHeading = lastShot()->angleDeg;
    EXPECT_LT(firstHeading, 90);

    const Vec2 moved = screenFor(Vec2{kHeroPosition.x - 40.0f, kHeroPosition.y});  // aim up-left
    layer_->touchMoved(moved);
    EXPECT_FLOAT_EQ(layer_->aimMarker->getPositionX(), kHeroPosition.x - 40.0f);
    EXPECT_FLOAT_EQ(layer_->aimMarker->getPositionY(), kHeroPosition.y + 150.0f / kScale);
    run(0.21f);
    ASSERT_EQ(layer_->heroMissiles.size(), 2u);
    EXPECT_GT(lastShot()->angleDeg, 90);
    EXPECT_TRUE(layer_->hero->flipped) << "the hero turns toward the new aim";
    layer_->touchEnded(moved);
}

TEST_F(TouchTest, SecondTouchWhileHeldIsIgnoredAndAnyLiftStopsTheFire)
{
    layer_->touchBegan(screenForCell(5, 1));
    const Vec2 marker = layer_->aimMarker->getPosition();
    layer_->touchBegan(screenForCell(1, 1));
    EXPECT_EQ(layer_->heroMissiles.size(), 1u);
    EXPECT_EQ(layer_->aimMarker->getPosition(), marker);

    // The lift does not tell fingers apart: ending the ignored second touch stops the fire that
    // the first one started.
    layer_->touchEnded(screenForCell(1, 1));
    run(1.0f);
    EXPECT_EQ(layer_->heroMissiles.size(), 1u);
    layer_->touchMoved(screenForCell(2, 2));
    EXPECT_NE(layer_->aimMarker->getPosition(), marker) << "a later move still moves the marker";
}

TEST_F(TouchTest, TouchDownWhilePausedOnlyResumesAndItsHoldTicksShoot)
{
    layer_->pauseLayer();
    // Resuming takes the place of the touch-down shot, but the hold schedule still starts, so the
    // first missile comes one interval later.
    layer_->touchBegan(screenForCell(5, 1));
    EXPECT_FALSE(layer_->paused);
    EXPECT_TRUE(layer_->heroMissiles.empty());
    run(0.21f);
    EXPECT_EQ(layer_->heroMissiles.size(), 1u);
}

TEST_F(TouchTest, ThirdHoldTickRestartsTheWavesOnlyForTheShootingTutorial)
{
    // No tutorial: the wave check is left alone (it may be stopped by a popup).
    layer_->touchBegan(screenForCell(5, 1));
    // Hold ticks at 0.2, 0.4 and 0.6 s bring the count to 3. With the touch-down shot that makes 4
    // missiles, the number checked again after the pause below.
    run(0.61f);
    EXPECT_EQ(layer_->tutorialShotCount, 3);
    EXPECT_FALSE(layer_->isScheduled("WaveSchedule"));
    layer_->touchEnded(screenForCell(5, 1));

    // The tutorial stopped the waves and paused the battle: the count goes on over touches.
    layer_->tutorialShotCount = 1;
    // The friends fire on every second tick. Starting from 1, the next tick has their volley, the
    // one after has none and the third has it again.
    layer_->friendVolleyCounter = 1;
    layer_->shootTutorialActive = true;
    layer_->pauseLayer();
    GameManager::getInstance()->uiState = game::SCENE_TUTORIAL;
    layer_->touchBegan(screenForCell(5, 1));  // paused: it only resumes
    EXPECT_EQ(layer_->heroMissiles.size(), 4u) << "no shot while paused";
    run(0.21f);  // tick: count 2, the friends' volley, too early to end the tutorial
    EXPECT_EQ(layer_->tutorialShotCount, 2);
    EXPECT_FALSE(layer_->isScheduled("WaveSchedule"));
    run(0.2f);  // tick: count 3, waves restart; not the friends' turn
    EXPECT_TRUE(layer_->isScheduled("WaveSchedule"));
    EXPECT_EQ(GameManager::getInstance()->uiState, game::SCENE_BATTLE);
    EXPECT_FALSE(layer_->paused);
    EXPECT_EQ(layer_->tutorialShotCount, 3);
    run(0.2f);  // the next friends' volley ends the tutorial
    EXPECT_EQ(layer_->tutorialShotCount, 4);
    layer_->touchEnded(screenForCell(5, 1));
}

// ---- placement mode -----------------------------------------------------------

class PlacementTest : public TouchTest {
protected:
    // Sets up placement mode by hand, with the battle paused and the trap tutorial pending. The
    // first touch ends the mode whether or not a trap is placed, so each case has to call this
    // again.
    void enterPlacement()
    {
        layer_->guideLayer->setVisible(true);
        layer_->placingTrapKind = game::Spike;
        layer_->trapTutorialPending = true;
        layer_->pauseLayer();
        GameManager::getInstance()->uiState = game::SCENE_TRAP_PLACING;
    }
};

TEST_F(PlacementTest, TouchPlacesOnFreeSlotsAndRefusesEverythingElse)
{
    struct Case {
        const char* what;
        Vec2 screen;
        bool placed;
    };
    // Layer y runs upward while rows count from the top. On this map of 6 rows, y 3 * 16 + 8 = 56
    // is the middle of row 2, and 6 * 16 + 2 = 98 is 2 units above the top edge.
    const Case cases[] = {
        {"free slot, first blink phase", screenForCell(0, 2), true},
        {"free slot, second blink phase", screenForCell(1, 2), true},
        {"slot that takes no trap", screenForCell(2, 2), false},
        {"no guide tile", screenForCell(4, 4), false},
        // Just left of column 0 on the free slot's row: outside the map is no tile.
        {"left of the map", screenFor(Vec2{-3.0f, 3 * 16.0f + 8.0f}), false},
        {"above the map", screenFor(Vec2{8.0f, 6 * 16.0f + 2.0f}), false},
        // The back key in placement mode touches the screen's bottom-left corner.
        {"back key point", Vec2{0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enterPlacement();
        layer_->schedule([](float) {}, 0.25f, "BlinkGuideLayer");
        // Counted right before the touch, so the difference is the touch's own work. Exactly 20
        // more also means that the new trap is not a direct child of the layer.
        const size_t children = layer_->getChildrenCount();
        layer_->touchBegan(c.screen);
        EXPECT_FALSE(layer_->isScheduled("BlinkGuideLayer")) << "the guide stops blinking";
        // A placement bursts 20 coin sparkles over the layer.
        EXPECT_EQ(layer_->getChildrenCount(), children + (c.placed ? 20u : 0u));
        EXPECT_EQ(layer_->trapTutorialPending, !c.placed);
        // A refusal during the trap tutorial pauses the battle again.
        EXPECT_EQ(layer_->paused, !c.placed);
        EXPECT_FALSE(layer_->guideLayer->isVisible()) << "placement mode always ends";
        EXPECT_EQ(GameManager::getInstance()->uiState, game::SCENE_BATTLE);
        EXPECT_TRUE(layer_->heroMissiles.empty()) << "a placement touch never shoots";
        EXPECT_FALSE(layer_->isScheduled("ShootingForHold"));
        layer_->touchEnded(c.screen);
    }
}

TEST_F(PlacementTest, RefusalOutsideTheTutorialLeavesTheBattleRunning)
{
    enterPlacement();
    layer_->trapTutorialPending = false;
    layer_->touchBegan(screenForCell(2, 2));
    EXPECT_FALSE(layer_->paused);
    EXPECT_FALSE(layer_->guideLayer->isVisible());
}

TEST_F(TouchTest, TouchOnAStandingTrapOpensItsPopupInsteadOfShooting)
{
    game::Trap* trap = game::TrapFactory::createTrap(game::Spike, 0);
    ASSERT_NE(trap, nullptr);
    trap->tileCoord = Vec2{3.0f, 3.0f};
    // The trap is given a tile but no position, so the touch has to find it through tileCoord.
    layer_->batch->addChild(trap);
    layer_->traps.pushBack(trap);

    layer_->touchBegan(screenForCell(3, 3));
    EXPECT_EQ(GameManager::getInstance()->uiState, game::SCENE_UPGRADE);
    EXPECT_TRUE(layer_->heroMissiles.empty());
    EXPECT_FALSE(layer_->isScheduled("ShootingForHold"));
    EXPECT_FALSE(layer_->aimMarker->isVisible());
    layer_->touchEnded(screenForCell(3, 3));

    // The neighbouring cell has no trap: it shoots.
    GameManager::getInstance()->uiState = game::SCENE_BATTLE;
    layer_->touchBegan(screenForCell(4, 3));
    EXPECT_EQ(layer_->heroMissiles.size(), 1u);
    layer_->touchEnded(screenForCell(4, 3));
}

TEST_F(TouchTest, OutsideTheMapWithoutPlacementStillShoots)
{
    layer_->touchBegan(screenFor(Vec2{-20.0f, -20.0f}));
    EXPECT_EQ(layer_->heroMissiles.size(), 1u);
    EXPECT_TRUE(layer_->isScheduled("ShootingForHold"));
}

TEST_F(TouchTest, TouchStartIsForgottenHalfASecondAfterTheTouchDown)
{
    const Vec2 p = screenForCell(5, 1);
    layer_->touchBegan(p);
    EXPECT_EQ(layer_->touchStart, p);
    // The two checks, at 0.44 s and 0.54 s, lie on either side of the half second. The finger
    // stays down, so the reset does not wait for a lift.
    run(0.44f);
    EXPECT_EQ(layer_->touchStart, p);
    run(0.1f);
    EXPECT_FLOAT_EQ(layer_->touchStart.x, -1.0f);
    EXPECT_FLOAT_EQ(layer_->touchStart.y, layer_->winSize.height);
}

TEST_F(TouchTest, DisposeRemovesTheListenerAndEverySchedule)
{
    dispatcher().dispatchTouchBegan(screenForCell(5, 1));
    ASSERT_TRUE(layer_->isScheduled("ShootingForHold"));
    dispatcher().dispatchTouchEnded(screenForCell(5, 1));
    // The dispatched touch above shows the listener at work. This one goes straight to the layer
    // and stays held, so Dispose runs while the hold schedule and the touchStart reset are both
    // pending.
    layer_->touchBegan(screenForCell(5, 1));
    layer_->Dispose();
    EXPECT_FALSE(layer_->isScheduled("ShootingForHold"));
    EXPECT_FALSE(layer_->isScheduled("resetTouchStart"));
    const size_t shots = layer_->heroMissiles.size();
    layer_->touchEnded(screenForCell(5, 1));
    dispatcher().dispatchTouchBegan(screenForCell(5, 1));
    dispatcher().dispatchTouchEnded(screenForCell(5, 1));
    run(0.5f);
    EXPECT_EQ(layer_->heroMissiles.size(), shots);
    layer_->Dispose();  // a second call is harmless
}

TEST_F(TouchTest, CoveredBattleTakesNoTouch)
{
    engine::Director::getInstance()->pushScene(engine::Scene::create());
    step(kFrame);
    dispatcher().dispatchTouchBegan(screenForCell(5, 1));
    dispatcher().dispatchTouchEnded(screenForCell(5, 1));
    EXPECT_TRUE(layer_->heroMissiles.empty());
    EXPECT_TRUE(layer_->fireReleased);
}

} // namespace
} // namespace battle_input
