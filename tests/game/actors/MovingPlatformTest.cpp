#include <gtest/gtest.h>

#include "game/actors/Droppable.h"
#include "game/actors/MovingPlatform.h"
#include "tests/game/actors/ActorFixture.h"

namespace {

using engine::Vec2;
using game::MovingPlatform;

class MovingPlatformTest : public actortest::ActorFixture {
protected:
    // As the level build makes it.
    MovingPlatform* platform(const Vec2& a, const Vec2& b, bool triggered = false)
    {
        MovingPlatform* const p = MovingPlatform::create("box40.png", a, b);
        scene->addChild(p);
        p->setPosition(a);
        p->nextRect = p->getBoundingBox();
        p->towardB = true;
        p->triggered = triggered;
        return p;
    }
    // One platform step, then what the battle does: move the sprite onto nextRect.
    static void tick(MovingPlatform& p, float dt)
    {
        p.updatePosition(dt);
        p.setPosition(p.getPosition() + (p.nextRect.origin - p.getBoundingBox().origin));
    }
};

TEST_F(MovingPlatformTest, AFreePlatformMovesPerAxisThenShuttlesBack)
{
    MovingPlatform* const p = platform(Vec2{0.0f, 0.0f}, Vec2{30.0f, 10.0f});
    for (int i = 0; i < 10; ++i) {
        tick(*p, 0.02f);
    }
    EXPECT_EQ(p->getPosition(), (Vec2{10.0f, 10.0f}));
    for (int i = 0; i < 20; ++i) {
        tick(*p, 0.02f);
    }
    EXPECT_EQ(p->getPosition(), (Vec2{30.0f, 10.0f}));
    EXPECT_FALSE(p->towardB);
    tick(*p, 0.02f);
    EXPECT_EQ(p->getPosition(), (Vec2{29.0f, 9.0f}));
}

TEST_F(MovingPlatformTest, ATriggeredPlatformWaitsForARiderAndStaysAtItsEnd)
{
    MovingPlatform* const p = platform(Vec2{0.0f, 0.0f}, Vec2{20.0f, 0.0f}, true);
    for (int i = 0; i < 10; ++i) {
        tick(*p, 0.02f);
    }
    EXPECT_EQ(p->getPosition(), (Vec2{0.0f, 0.0f}));
    p->running = true; // a rider stepped on
    for (int i = 0; i < 40; ++i) {
        tick(*p, 0.02f);
    }
    EXPECT_EQ(p->getPosition(), (Vec2{20.0f, 0.0f}));
    EXPECT_FALSE(p->running);
    // Started again at pointB it does not move.
    p->running = true;
    tick(*p, 0.02f);
    EXPECT_EQ(p->getPosition(), (Vec2{20.0f, 0.0f}));
}

TEST_F(MovingPlatformTest, ItCarriesItsRiderUntilTheRiderWalksOff)
{
    // A 40 x 50 platform centred on (100, 100): x from 80 to 120.
    MovingPlatform* const p = platform(Vec2{100.0f, 100.0f}, Vec2{200.0f, 100.0f});
    game::Droppable* const rider = game::Droppable::createDroppable(0, 1, 0.0f, "box12.png");
    scene->addChild(rider);
    rider->setPosition(100.0f, 131.0f);
    rider->desiredPosition = rider->getPosition();
    p->rider = rider;
    rider->ridingPlatform = p;
    tick(*p, 0.02f);
    EXPECT_EQ(rider->desiredPosition, (Vec2{101.0f, 131.0f}));
    EXPECT_EQ(p->rider.get(), rider);

    // The rider's tile box is 16 wide around x; it leaves once it starts right of the platform's right edge.
    rider->desiredPosition.x = 128.0f; // carried to 129: box from 121, the edge at 121
    tick(*p, 0.02f);
    EXPECT_EQ(p->rider.get(), rider);
    rider->desiredPosition.x = 131.0f; // carried to 132: box from 124, the edge at 122
    tick(*p, 0.02f);
    EXPECT_EQ(p->rider.get(), nullptr);
    EXPECT_EQ(rider->ridingPlatform.get(), nullptr);
}

} // namespace
