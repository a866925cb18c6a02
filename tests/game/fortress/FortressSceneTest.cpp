/*
 * Runs the live fortress layer from opening to leaving: its layout, first wave, aiming, firing,
 * shop pause and return to the title. Tests open the layer through the fixture, then either step
 * whole frames, which advance actions and scheduled work, or call one method such as gameLogic()
 * to control a single value. Scene pushes and pops land on a later frame, so a frame is run before
 * the stack is checked. The layer is reference counted, so the fixture's pointers and the
 * autorelease pool have to let go before its destruction can be observed.
 */
#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"
#include "tests/game/fortress/FortressFixture.h"

namespace {

namespace keys = game::keys;
using fortresstest::FortressFixture;

// Opening is left to the test body, because the stored level and the window size have to be set
// before the layer is built.
class FortressSceneTest : public FortressFixture {};

TEST_F(FortressSceneTest, OpensRegisteredWithTheStoredLevelsAttackClampedWhereRead)
{
    struct Case {
        bool stored;
        int level;
        int power;
    };
    // A fresh install, a bought level, and stored levels out of range.
    const Case cases[] = {{false, 0, 10}, {true, 1, 11}, {true, -5, 10}, {true, 2000000000, 10009}};
    // The case with no stored level has to come first, since the store is kept across the loop.
    // Attack is the level plus 10, with the level held to 0 through 9999: -5 counts as 0 and gives
    // 10, 2000000000 counts as 9999 and gives 10009.
    for (const Case& c : cases) {
        if (c.stored) {
            game::writeInt(keys::FortressLevel, c.level);
        }
        open();
        EXPECT_EQ(fortress_->power, c.power) << "level " << c.level;
        EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_FORTRESS);
        EXPECT_EQ(game::GameManager::getInstance()->fortressLayer.get(), fortress_.get());
        char attack[64];
        std::snprintf(attack, sizeof attack, "ATT: %d -> %d", c.power, c.power + 1);
        EXPECT_EQ(text("imgShop/lblPower"), attack);
        // Leaves the layer, runs the frame on which the pop lands, then drops the references and
        // empties the pool, so the next open() does not meet a layer left over from this case.
        fortress_->onOkClick();
        frame(0.02f);
        fortress_ = nullptr;
        fortressScene_ = nullptr;
        engine::AutoreleasePool::current().clear();
    }
    EXPECT_EQ(game::GameManager::getInstance()->fortressLayer.get(), nullptr);
}

TEST_F(FortressSceneTest, BuildsTheCannonOverTheMarkedPlaceAndParksThePanels)
{
    open();
    EXPECT_EQ(node("sptDummy"), nullptr);
    // The base sits at (320, 136), centred in the 640 wide window. The barrel is at (322, 143)
    // with a lower z order, so it draws behind the base.
    EXPECT_EQ(fortress_->cannonBase->getPosition(), (engine::Vec2{320.0f, 112.0f + 16.0f + 8.0f}));
    EXPECT_EQ(fortress_->cannonBarrel->getPosition(), fortress_->cannonBase->getPosition() + engine::Vec2(2.0f, 7.0f));
    EXPECT_LT(fortress_->cannonBarrel->getLocalZOrder(), fortress_->cannonBase->getLocalZOrder());
    EXPECT_FLOAT_EQ(fortress_->cannonBarrel->getRotation(), 0.0f);
    // Rotation is 90 minus the angle, so a barrel pointing straight up has angle 90 and rotation
    // 0.
    EXPECT_FLOAT_EQ(fortress_->cannonAngle, 90.0f);
    EXPECT_EQ(fortress_->playArea, (engine::Rect{0.0f, 0.0f, 640.0f, 1136.0f}));
    // The result waits above the screen, the blocker hidden; the background fills the window.
    const engine::Node* const result = node("imgResult");
    EXPECT_GT(result->getBoundingBox().getMinY(), 1136.0f);
    EXPECT_FALSE(visible("imgResult/btnBlock"));
    EXPECT_GT(node("imgShop")->getLocalZOrder(), fortress_->spriteBatch->getLocalZOrder());
    EXPECT_LT(node("imgShop")->getBoundingBox().getMaxY(), 0.0f);
    const engine::Rect sky = node("background")->getBoundingBox();
    EXPECT_NEAR(sky.size.width, 640.0f, 0.01f);
    EXPECT_NEAR(sky.getMaxY(), 1136.0f, 0.01f);
}

TEST_F(FortressSceneTest, TheFirstFrameStartsWaveOneAboveTheScreen)
{
    open();
    EXPECT_EQ(fortress_->wave, 1);
    ASSERT_EQ(fortress_->monsters.size(), 8u);
    for (game::Droppable* const bat : fortress_->monsters) {
        EXPECT_EQ(bat->getTag(), 4);
        EXPECT_EQ(bat->energy, 17);
        EXPECT_EQ(bat->maxEnergy, 17);
        EXPECT_FLOAT_EQ(bat->getScale(), 4.0f);
        // Rows start at the top-left corner, just above the edge.
        EXPECT_EQ(bat->getPosition(), (engine::Vec2{30.0f, 1136.0f + 64.0f}));
        EXPECT_EQ(bat->getParent(), fortress_->spriteBatch);
    }
    EXPECT_EQ(text("lblCurrentWave"), "WAVE 1/20");
    EXPECT_EQ(text("lblWave"), "WAVE 1/20");
    // The first bat leaves 2 s after the wave starts, the next one a second later.
    runSeconds(1.9f);
    EXPECT_EQ(fortress_->monsters[0]->getPosition(), (engine::Vec2{30.0f, 1200.0f}));
    // This brings the time to about 2.2 s: past the first bat's start at 2 s, short of the
    // second's at 3 s.
    runSeconds(0.3f);
    EXPECT_LT(fortress_->monsters[0]->getPositionY(), 1200.0f);
    EXPECT_EQ(fortress_->monsters[1]->getPosition(), (engine::Vec2{30.0f, 1200.0f}));
}

TEST_F(FortressSceneTest, AimingTurnsTheBarrelTowardAMarkerAHundredPointsAboveTheFinger)
{
    open();
    const engine::Vec2 cannon = fortress_->cannonBase->getPosition();
    struct Case {
        engine::Vec2 touch;
        float degrees;  // true direction from the cannon to the marker
    };
    // The marker sits 100 above the touch, so the offsets are chosen to give round angles: (300,
    // 200) puts the marker at (300, 300) from the cannon, which is 45 degrees, and (400, -100)
    // puts it level with the cannon, at 0.
    const Case cases[] = {
        {{cannon.x, 700.0f}, 90.0f},
        {{cannon.x + 300.0f, cannon.y + 200.0f}, 45.0f},
        {{cannon.x - 300.0f, cannon.y + 200.0f}, 135.0f},
        {{cannon.x + 400.0f, cannon.y - 100.0f}, 0.0f},
        {{cannon.x - 100.0f, cannon.y - 200.0f}, 225.0f},
    };
    for (const Case& c : cases) {
        fortress_->setTarget(c.touch);
        EXPECT_EQ(fortress_->targetMarker->getPosition(), c.touch + engine::Vec2(0.0f, 100.0f));
        // The direction from the marker back to the cannon, turned half round; pi is taken as
        // 3.14, so that direction comes out a twentieth of a percent large.
        const float back = c.degrees > 0.0f ? c.degrees - 180.0f : 180.0f;
        // For 45 degrees, back is -135, which grows to -135.07 and gives 44.93. Direction 0 is
        // reached from 180 and comes out near 360, which is why it has its own branch.
        const float expected = back * 3.14159265f / 3.14f + 180.0f;
        EXPECT_NEAR(fortress_->cannonAngle, expected, 0.01f) << c.touch.x << ", " << c.touch.y;
        EXPECT_NEAR(fortress_->cannonAngle, c.degrees > 0.0f ? c.degrees : 360.0f, 0.1f);
        EXPECT_FLOAT_EQ(fortress_->cannonBarrel->getRotation(), 90.0f - fortress_->cannonAngle);
    }
}

TEST_F(FortressSceneTest, AHeldFingerFiresOnceEachTimeTheTimerPassesItsInterval)
{
    open();
    fortress_->setTarget(engine::Vec2{320.0f, 800.0f});
    fortress_->touching = true;
    fortress_->fireTimer = 0.0f;
    const size_t before = fortress_->bullets.size();
    // A long frame still fires one bullet; the rest stays on the timer.
    fortress_->gameLogic(0.5f);
    EXPECT_EQ(fortress_->bullets.size(), before + 1);
    // The interval is 0.2 s and one is taken off per call: 0.5 - 0.2 = 0.3. The next call adds
    // 0.01 and takes off another, leaving 0.11 although no bullet is fired.
    EXPECT_NEAR(fortress_->fireTimer, 0.3f, 1e-5f);
    // Lifting the finger stops the bullets, not the timer.
    fortress_->touching = false;
    fortress_->gameLogic(0.01f);
    EXPECT_EQ(fortress_->bullets.size(), before + 1);
    EXPECT_NEAR(fortress_->fireTimer, 0.11f, 1e-5f);
    // So a new touch fires within the interval, not at once.
    fortress_->touching = true;
    fortress_->gameLogic(0.05f);
    EXPECT_EQ(fortress_->bullets.size(), before + 1);
    // The step before reached 0.11 + 0.05 = 0.16, short of the interval; this one reaches 0.21 and
    // fires.
    fortress_->gameLogic(0.05f);
    EXPECT_EQ(fortress_->bullets.size(), before + 2);

    // Taken before frames run: the finger is still down, so later frames can add bullets after
    // this one.
    engine::Sprite* const bullet = fortress_->bullets.back();
    EXPECT_EQ(bullet->getPosition(), fortress_->cannonBase->getPosition() + engine::Vec2(0.0f, 7.0f));
    EXPECT_FLOAT_EQ(bullet->getScale(), 6.0f);
    EXPECT_EQ(bullet->getColor(), (engine::Color3B{100, 255, 255}));
    // Straight up at 700 points a second.
    const float y0 = bullet->getPositionY();
    runSeconds(0.5f);
    EXPECT_NEAR(bullet->getPositionY() - y0, 350.0f, 20.0f);
    EXPECT_NEAR(bullet->getPositionX(), 320.0f, 1.0f);
}

TEST_F(FortressSceneTest, TouchesOnButtonsDoNotAimAndTouchesElsewhereDo)
{
    open();
    engine::EventDispatcher* const dispatcher = engine::Director::getInstance()->getEventDispatcher();
    const engine::Vec2 marker = fortress_->targetMarker->getPosition();

    const engine::Vec2 upgrade = node("btnUpgrade")->getBoundingBox().origin + engine::Vec2(20.0f, 20.0f);
    dispatcher->dispatchTouchBegan(upgrade);
    EXPECT_FALSE(fortress_->touching);
    dispatcher->dispatchTouchEnded(upgrade);
    EXPECT_EQ(fortress_->targetMarker->getPosition(), marker);
    EXPECT_TRUE(fortress_->paused);  // the shop opened instead

    fortress_->onCloseShopClick();
    // No frame runs after the shop is closed, so aiming has to work again at once.
    dispatcher->dispatchTouchBegan(engine::Vec2{400.0f, 600.0f});
    EXPECT_TRUE(fortress_->touching);
    EXPECT_EQ(fortress_->targetMarker->getPosition(), (engine::Vec2{400.0f, 700.0f}));
    dispatcher->dispatchTouchMoved(engine::Vec2{410.0f, 620.0f});
    EXPECT_EQ(fortress_->targetMarker->getPosition(), (engine::Vec2{410.0f, 720.0f}));
    engine::ScopedLogCapture log;
    dispatcher->dispatchTouchEnded(engine::Vec2{410.0f, 620.0f});
    EXPECT_FALSE(fortress_->touching);
    EXPECT_TRUE(log.contains("0.000000, 0.000000")) << "the last movement is logged";
}

TEST_F(FortressSceneTest, TheShopHoldsTheGameAndClosingItLetsItGoOn)
{
    open();
    // Monster 0 sets off at 2 s, so by 3 s it is in flight. Still waiting at its start, it would
    // stand still with or without the pause.
    runSeconds(3.0f);
    fortress_->onUpgradeClick();
    const float time = fortress_->bonusTime;
    const engine::Vec2 flying = fortress_->monsters[0]->getPosition();
    runSeconds(1.0f);
    EXPECT_TRUE(fortress_->paused);
    EXPECT_FLOAT_EQ(fortress_->bonusTime, time);
    EXPECT_EQ(fortress_->monsters[0]->getPosition(), flying);
    // The panel rose to sit on the bottom edge.
    EXPECT_NEAR(node("imgShop")->getBoundingBox().getMinY(), 0.0f, 0.5f);

    fortress_->onCloseShopClick();
    runSeconds(1.0f);
    EXPECT_FALSE(fortress_->paused);
    EXPECT_LT(fortress_->bonusTime, time);
    EXPECT_NE(fortress_->monsters[0]->getPosition(), flying);
    EXPECT_NEAR(node("imgShop")->getBoundingBox().getMaxY(), -19.0f, 0.5f);
}

TEST_F(FortressSceneTest, AMonsterThatFliesItsWholePathEndsTheGameAtTheCannon)
{
    open();
    ASSERT_EQ(fortress_->wave, 1);
    // Two seconds of delay, 19.2 s of wave path, 4 s for the last leg to the cannon and 0.2 s of
    // slack make 25.4 s. No finger is down, so no bullet stops the monster first.
    runSeconds(2.0f + 19.2f + 4.0f + 0.2f, 0.05f);
    EXPECT_TRUE(fortress_->hasEnded());
    EXPECT_EQ(fortress_->wave, 1);
}

TEST_F(FortressSceneTest, OkLeavesForTheTitleOnceEvenWhenPressedTwice)
{
    open();
    fortress_->onQuitClick();
    fortress_->onOkClick();
    // Both presses come before the frame on which the pop lands. A second pop would take the title
    // off too, so the stack must still hold one scene.
    fortress_->onOkClick();
    frame(0.02f);
    frame(0.02f);
    engine::Director* const director = engine::Director::getInstance();
    EXPECT_FALSE(director->isEnded());
    EXPECT_EQ(director->getRunningScene(), title_.get());
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_TITLE);
    EXPECT_FALSE(fortress_->touchListener->isRegistered());
}

TEST_F(FortressSceneTest, ALayerDroppedWithoutOkLeavesNoAimListenerBehind)
{
    open();
    engine::EventDispatcher* const dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The test keeps its own reference so that the listener can still be asked after the layer is
    // gone.
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener = fortress_->touchListener;
    ASSERT_TRUE(listener->isRegistered());
    // The scene goes without its ok (the program ends, say).
    engine::Director::getInstance()->popScene();
    frame(0.02f);
    fortress_ = nullptr;
    fortressScene_ = nullptr;
    engine::AutoreleasePool::current().clear();
    EXPECT_EQ(game::GameManager::getInstance()->fortressLayer.get(), nullptr);
    EXPECT_FALSE(listener->isRegistered());
    // No expectation follows: the check is that touches sent after the layer is destroyed run
    // through without reaching it.
    dispatcher->dispatchTouchBegan(engine::Vec2{300.0f, 300.0f});
    dispatcher->dispatchTouchEnded(engine::Vec2{300.0f, 300.0f});
}

TEST_F(FortressSceneTest, NarrowWindowsKeepTheCannonCentredAndTheResultOnScreen)
{
    // Set before open(), because the layer places the cannon from the window width: 480 / 2 = 240.
    engine::Director::getInstance()->setFrameSize(engine::Size{480.0f, 1136.0f});
    open();
    EXPECT_FLOAT_EQ(fortress_->winSize.width, 480.0f);
    EXPECT_FLOAT_EQ(fortress_->cannonBase->getPositionX(), 240.0f);
    fortress_->onQuitClick();
    runSeconds(1.5f);
    const engine::Rect panel = node("imgResult")->getBoundingBox();
    EXPECT_GE(panel.getMinX(), 0.0f);
    EXPECT_LE(panel.getMaxX(), 480.0f);
    EXPECT_NEAR(panel.getMidX(), 240.0f, 0.5f);
}

} // namespace
