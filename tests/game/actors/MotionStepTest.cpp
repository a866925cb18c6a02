/*
 * Checks the movement steps of Droppable one call at a time, with expected numbers worked out by
 * hand. A step reads the wish flags, speed and state fields, changes velocity and writes a
 * proposed place to desiredPosition, while the node stays where it is. The cases cover the land
 * step, straight flight, the fixed-speed walk, homing and bouncing, which differ in limits, in how
 * they treat freezing and in whether double speed counts. CountingBody records the landing and
 * jump hooks. The last two cases follow the double-speed flag from the HUD through the GameManager
 * into the land step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "game/actors/BattleSpeed.h"
#include "game/actors/Droppable.h"
#include "game/actors/MovingPlatform.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "tests/game/actors/ActorFixture.h"

namespace {

using engine::Vec2;
using game::Droppable;

// Counts the hooks the steps call.
class CountingBody : public Droppable {
public:
    // Counts, then passes the call on, so a landing still does what Droppable does. The jump hook
    // below counts without calling the base.
    void onLanded() override
    {
        ++landed;
        Droppable::onLanded();
    }
    void onJumped() override { ++jumped; }
    int landed = 0;
    int jumped = 0;

protected:
    // The constructor is protected, so the engine's factory has to be a friend to build one.
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    CountingBody() = default;
};

class MotionStepTest : public actortest::ActorFixture {
protected:
    // Position and desiredPosition are set to the same point, and velocity to zero in place of the
    // starting fall, so a result depends on the step alone.
    CountingBody* body(int speed = 0)
    {
        CountingBody* const b = engine::createAutoreleased<CountingBody>(1, 10, static_cast<float>(speed), "box12.png");
        scene->addChild(b);
        b->setPosition(100.0f, 100.0f);
        b->desiredPosition = b->getPosition();
        b->velocity = Vec2{0.0f, 0.0f};
        return b;
    }
};

TEST_F(MotionStepTest, LandStepOneTickTable)
{
    // A row's setup runs on a fresh body just before its one step and overrides the zeroed
    // defaults.
    struct Case {
        const char* name;
        bool doubleSpeed;
        float dt;
        std::function<void(Droppable&)> setup;
        Vec2 velocity; // expected after one step
    };
    // Gravity takes 850 per second: 850 x 0.02 = 17. Walking adds 2800 per second: 2800 x 0.004 =
    // 11.2. At double speed a step of 0.01 counts as 0.006, giving 16.8 and -5.1, and the walking
    // limit rises from 16 to 24.
    const Case cases[] = {
        {"falls from rest", false, 0.02f, [](Droppable&) {}, {0.0f, -17.0f}},
        {"heavier gravity", false, 0.02f, [](Droppable& b) { b.gravityScale = 2.0f; }, {0.0f, -34.0f}},
        {"fall capped at 300", false, 0.03f, [](Droppable& b) { b.velocity.y = -299.0f; }, {0.0f, -300.0f}},
        {"cap raised by extra", false, 0.03f,
         [](Droppable& b) {
             // Already beyond the raised limit of 300 + 20, so the step must pull the fall back to
             // -320 and not just stop it growing.
             b.velocity.y = -330.0f;
             b.extraVerticalLimit = 20;
         },
         {0.0f, -320.0f}},
        {"walk right accelerates", false, 0.004f, [](Droppable& b) { b.moveRight = true; }, {11.2f, -3.4f}},
        {"walk right capped at speed + 16", false, 0.01f, [](Droppable& b) { b.moveRight = true; }, {16.0f, -8.5f}},
        {"2x: 0.6 dt", true, 0.01f, [](Droppable& b) { b.moveRight = true; }, {16.8f, -5.1f}},
        {"2x: cap x 1.5", true, 0.02f, [](Droppable& b) { b.moveRight = true; }, {24.0f, -10.2f}},
        {"walk left with speed 10", false, 0.02f,
         [](Droppable& b) {
             // With speed 10 the limit is 26, and walking left applies it with a minus sign.
             b.speed = 10;
             b.moveLeft = true;
         },
         {-26.0f, -17.0f}},
        {"no wish keeps speed: no friction", false, 0.02f, [](Droppable& b) { b.velocity.x = 5.0f; }, {5.0f, -17.0f}},
        {"frozen decays and ignores wishes", false, 0.02f,
         [](Droppable& b) {
             // An obeyed wish would take 20 up to the limit of 30 + 16 = 46. Frozen, the speed
             // sinks to 19 instead, while gravity goes on as usual.
             b.speed = 30;
             b.velocity.x = 20.0f;
             b.noControl = true;
             b.moveRight = true;
         },
         {19.0f, -17.0f}},
        {"stopX zeroes", false, 0.02f,
         [](Droppable& b) {
             // stopX wins over both the speed already there and the wish to walk.
             b.velocity.x = 10.0f;
             b.stopX = true;
             b.moveRight = true;
         },
         {0.0f, -17.0f}},
        {"water", false, 0.1f,
         [](Droppable& b) {
             // In water the same wish ends at 10, not 16, and the fall goes from -55 to -60, where
             // gravity on land would have made it -140.
             b.inWater = true;
             b.moveRight = true;
             b.velocity.y = -55.0f;
         },
         {10.0f, -60.0f}},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message, as the rows share their checks.
        SCOPED_TRACE(c.name);
        game::BattleSpeed::forceForTests(c.doubleSpeed);
        CountingBody* const b = body();
        c.setup(*b);
        b->updatePosition(c.dt);
        EXPECT_NEAR(b->velocity.x, c.velocity.x, 1e-4);
        EXPECT_NEAR(b->velocity.y, c.velocity.y, 1e-4);
        // Multiplied in double and then narrowed, since 0.6 is a double here.
        const float stepDt = c.doubleSpeed ? static_cast<float>(c.dt * 0.6) : c.dt;
        // The proposal uses the velocity after the step, not before: falling from rest for 0.02 s
        // gives 100 - 17 x 0.02 = 99.66.
        EXPECT_NEAR(b->desiredPosition.x, 100.0f + c.velocity.x * stepDt, 1e-4);
        EXPECT_NEAR(b->desiredPosition.y, 100.0f + c.velocity.y * stepDt, 1e-4);
        // The step proposes; it never moves the node.
        EXPECT_EQ(b->getPosition(), (Vec2{100.0f, 100.0f}));
    }
}

TEST_F(MotionStepTest, WalkingReachesItsLimitAndStaysThere)
{
    for (const bool doubleSpeed : {false, true}) {
        game::BattleSpeed::forceForTests(doubleSpeed);
        CountingBody* const b = body();
        b->moveRight = true;
        // Steps of 0.002 s add 5.6 each, or 3.36 at double speed, so the limit is met in the third
        // or the eighth step and the rest must hold it.
        for (int i = 0; i < 20; ++i) {
            b->updatePosition(0.002f);
        }
        EXPECT_FLOAT_EQ(b->velocity.x, doubleSpeed ? 24.0f : 16.0f);
    }
}

TEST_F(MotionStepTest, JumpAddsItsImpulseOnceAndLeavesThePlatform)
{
    CountingBody* const b = body();
    game::MovingPlatform* const platform =
        game::MovingPlatform::create("box40.png", Vec2{0.0f, 0.0f}, Vec2{10.0f, 0.0f});
    scene->addChild(platform);
    // Rider and platform point at each other, so the jump has to clear both ends; a link left
    // behind would let the platform go on carrying a body in the air.
    platform->rider = b;
    b->ridingPlatform = platform;
    b->onGround = true;
    b->velocity.y = -0.001f;
    b->jumpRequest = true;
    b->updatePosition(0.02f);
    // Impulse and gravity act in the same step: -0.001 + 300 - 17 = 282.999.
    EXPECT_NEAR(b->velocity.y, 300.0f - 17.0f - 0.001f, 1e-3);
    EXPECT_FALSE(b->jumpRequest);
    EXPECT_FALSE(b->onGround);
    EXPECT_TRUE(b->jumpConsumed);
    EXPECT_EQ(b->jumped, 1);
    EXPECT_EQ(platform->rider.get(), nullptr);
    EXPECT_EQ(b->ridingPlatform.get(), nullptr);

    // Back on the ground with no new wish: no second jump.
    b->onGround = true;
    b->velocity.y = -0.001f;
    b->updatePosition(0.02f);
    EXPECT_LT(b->velocity.y, 0.0f);
    EXPECT_EQ(b->jumped, 1);

    // A frozen body still jumps in the land step.
    b->noControl = true;
    b->jumpRequest = true;
    b->updatePosition(0.02f);
    EXPECT_EQ(b->jumped, 2);
}

TEST_F(MotionStepTest, StandingAfterATumbleLandsWithoutANewProposal)
{
    CountingBody* const b = body();
    b->onGround = true;
    // A grounded body with animState 2 ends the step at the landing. The odd proposal of (7, 8)
    // and the velocity must come through untouched, which shows that neither gravity nor movement
    // ran.
    b->animState = 2;
    b->velocity = Vec2{3.0f, -0.001f};
    b->desiredPosition = Vec2{7.0f, 8.0f};
    b->updatePosition(0.02f);
    EXPECT_EQ(b->landed, 1);
    EXPECT_EQ(b->animState, 0);
    EXPECT_EQ(b->desiredPosition, (Vec2{7.0f, 8.0f}));
    EXPECT_EQ(b->velocity, (Vec2{3.0f, -0.001f}));
}

TEST_F(MotionStepTest, FacingFollowsTheWishesEvenWithStopX)
{
    CountingBody* const b = body();
    // stopX holds the body in place but not its facing, so a blocked walker still turns towards
    // its wish.
    b->stopX = true;
    b->moveLeft = true;
    b->updatePosition(0.02f);
    EXPECT_TRUE(b->flipped);
    EXPECT_LT(b->getScaleX(), 0.0f);
    b->moveLeft = false;
    b->moveRight = true;
    b->updatePosition(0.02f);
    EXPECT_FALSE(b->flipped);
    EXPECT_GT(b->getScaleX(), 0.0f);
}

TEST_F(MotionStepTest, StraightFlightTable)
{
    // Flight speed is speed + 50 along the angle. 80 at 90 degrees gives 130 upward; 300 gives
    // 350, held to 280, while the sideways drift still comes from the full 350: 350 x 0.0008 is
    // about 0.28.
    struct Case {
        int speed;
        int angle;
        float vx;
        float vy;
    };
    // pi is 3.14, so a vertical shot drifts sideways a little; vertical speed is held to 280.
    const Case cases[] = {
        {80, 90, 0.1035225f, 129.99996f}, {300, 90, 0.2787143f, 280.0f}, {10, 0, 60.0f, 0.0f},
        {10, 180, -59.999924f, 0.0955592f}, {0, 270, -0.1194489f, -49.999857f}, {90, 45, 99.034358f, 98.955525f},
    };
    for (const Case& c : cases) {
        CountingBody* const b = body(c.speed);
        b->angleDeg = c.angle;
        // Being on the ground must not matter to a shot: it flies on without landing.
        b->onGround = true;
        b->updatePositionForStraight(0.02f);
        EXPECT_NEAR(b->velocity.x, c.vx, 2e-4) << c.speed << "@" << c.angle;
        EXPECT_NEAR(b->velocity.y, c.vy, 2e-4) << c.speed << "@" << c.angle;
        EXPECT_NEAR(b->desiredPosition.y, 100.0f + c.vy * 0.02f, 1e-4);
    }
    // No 2x adjustment for shots.
    game::BattleSpeed::forceForTests(true);
    CountingBody* const b = body(10);
    b->updatePositionForStraight(0.02f);
    // 100 + 60 x 0.02 = 101.2; with the double-speed factor it would be 100.72.
    EXPECT_FLOAT_EQ(b->desiredPosition.x, 101.2f);
}

TEST_F(MotionStepTest, FixedSpeedWalkMovesByDisplacementAndKeepsNoHorizontalSpeed)
{
    game::BattleSpeed::forceForTests(true); // ignored by this step
    CountingBody* const b = body(10);
    b->moveRight = true;
    // The 40 sideways must be dropped: the walk moves by (10 + 50) x 0.02 = 1.2 directly. The fall
    // reaches -279 - 17 = -296 and is held to -280, a lower limit than the land step's 300.
    b->velocity = Vec2{40.0f, -279.0f};
    b->updatePositionWithoutAccel(0.02f);
    EXPECT_FLOAT_EQ(b->velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(b->velocity.y, -280.0f);
    EXPECT_FLOAT_EQ(b->desiredPosition.x, 101.2f);
    EXPECT_FLOAT_EQ(b->desiredPosition.y, 100.0f - 280.0f * 0.02f);

    // Frozen: no jump in this step.
    b->onGround = true;
    b->noControl = true;
    b->jumpRequest = true;
    b->updatePositionWithoutAccel(0.02f);
    EXPECT_EQ(b->jumped, 0);
    // The wish is kept, not lost, while the body is frozen.
    EXPECT_TRUE(b->jumpRequest);
}

TEST_F(MotionStepTest, HomingAndBouncing)
{
    CountingBody* const hunter = body(0);
    CountingBody* const goal = body(0);
    goal->setPosition(130.0f, 140.0f); // 50 away
    hunter->setTarget(goal);
    // Speed 0 still flies at 50, so 0.1 s covers 5 of the 50 units, a tenth of the offset (30,
    // 40): 3 and 4.
    hunter->updatePositionToFlyToFollowTarget(0.1f);
    EXPECT_NEAR(hunter->desiredPosition.x, 103.0f, 1e-4);
    EXPECT_NEAR(hunter->desiredPosition.y, 104.0f, 1e-4);
    EXPECT_EQ(hunter->velocity, (Vec2{0.0f, 1.0f}));
    // The hunter's node has not moved, so the distance is now zero. The step has to cope without
    // dividing by it and propose the same place.
    goal->setPosition(100.0f, 100.0f);
    hunter->updatePositionToFlyToFollowTarget(0.1f);
    EXPECT_EQ(hunter->desiredPosition, (Vec2{100.0f, 100.0f}));

    CountingBody* const coin = body(0);
    // Sideways speed comes down to 50, and -275 - 17 is held to -280.
    coin->velocity = Vec2{80.0f, -275.0f};
    coin->updatePositionForBouncing(0.02f);
    EXPECT_FLOAT_EQ(coin->velocity.x, 50.0f);
    EXPECT_FLOAT_EQ(coin->velocity.y, -280.0f);
    // At rest on the ground, the bouncing step adds no gravity and resets animState without
    // calling onLanded, unlike the land step.
    coin->onGround = true;
    coin->animState = 2;
    coin->velocity = Vec2{0.0f, 0.0f};
    coin->updatePositionForBouncing(0.02f);
    EXPECT_EQ(coin->velocity, (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(coin->animState, 0);
    EXPECT_EQ(coin->landed, 0);
}

TEST_F(MotionStepTest, DoubleSpeedIsOffWithoutAHud)
{
    // Drops the forced value, so the flag is read from the HUD again; with no HUD it must read
    // false.
    game::BattleSpeed::clearForTests();
    EXPECT_FALSE(game::BattleSpeed::isDoubleSpeed());
}

TEST_F(MotionStepTest, DoubleSpeedFollowsTheLiveHud)
{
    game::BattleSpeed::clearForTests();
    game::GameManager* const hub = game::GameManager::getInstance();
    {
        // This reference keeps the HUD alive to the end of the block.
        const engine::RefPtr<game::HudLayer> hud(game::HudLayer::create());
        hub->setHudLayer(hud.get());
        EXPECT_FALSE(game::BattleSpeed::isDoubleSpeed());
        hud->doubleSpeed = true;
        EXPECT_TRUE(game::BattleSpeed::isDoubleSpeed());
        // The land step sees it: 0.6 dt and the walking limit times 1.5.
        CountingBody* const b = body();
        b->moveRight = true;
        b->updatePosition(0.02f);
        EXPECT_NEAR(b->velocity.x, 24.0f, 1e-4);
        EXPECT_NEAR(b->velocity.y, -10.2f, 1e-4);
        // A step of 0.02 counts as 0.012: 2800 x 0.012 = 33.6 is held to 24, and 24 x 0.012 =
        // 0.288 is the distance moved.
        EXPECT_NEAR(b->desiredPosition.x, 100.0f + 24.0f * 0.012f, 1e-4);
    }
    // Once the HUD is gone the flag reads off again.
    engine::AutoreleasePool::current().clear();
    // The block's reference has gone and the pool has let go of its own. The null shows that the
    // GameManager does not keep the HUD alive.
    EXPECT_EQ(hub->getHudLayer(), nullptr);
    EXPECT_FALSE(game::BattleSpeed::isDoubleSpeed());
    // The singleton is emptied and destroyed, so later tests start without this one's hub.
    hub->setHudLayer(nullptr);
    game::GameManager::destroyInstanceForTests();
}

} // namespace
