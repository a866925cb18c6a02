/*
 * Checks the firework show from launch timing through flight, burst and trail to clean-up. Some
 * tests drive a single method by hand, such as the launch tick or the burst, so that no frame time
 * mixes into the result; others run whole frames to see lifetimes end. The show's spark batch is
 * the shared meeting point: rockets, burst sparks and trail sparks are all its children, and the
 * tests tell them apart by dynamic type. Weak pointers watch for destruction without keeping a
 * piece alive.
 */
#include <cmath>
#include <vector>

#include "engine/scene/SpriteBatchNode.h"
#include "game/frontend/FireRocket.h"
#include "game/frontend/Firework.h"
#include "tests/game/frontend/EffectFixture.h"

namespace {

using effect_test::EffectTest;

// Picks the children of one dynamic type, in child order; a subclass of T is counted too.
template <class T>
std::vector<T*> piecesOf(const engine::Node& batch)
{
    std::vector<T*> found;
    for (engine::Node* const child : batch.getChildren()) {
        if (T* const piece = dynamic_cast<T*>(child)) {
            found.push_back(piece);
        }
    }
    return found;
}

// Degrees as the game turns them (pi 3.14), to the nearest whole degree.
int degreesOf(const engine::Vec2& v)
{
    // The result lies between about -180 and 180, because atan2 folds larger angles to negative
    // ones.
    return static_cast<int>(std::lround(std::atan2(v.y, v.x) * 180.0 / 3.14));
}

class FireworkTest : public EffectTest {};

TEST_F(FireworkTest, FirstRocketLeavesAtOnceAndEachNextOneAtTheFirstTickPastItsDraw)
{
    game::Firework* const show = game::Firework::create();
    ASSERT_NE(show, nullptr);
    scene_->addChild(show);
    // The tick is called by hand and no frame is stepped in this test, so the batch grows only
    // through these calls.
    show->fireworkSchedule(0.1f);
    ASSERT_EQ(piecesOf<game::FireRocket>(*show->sparkBatch).size(), 1u);
    for (int launch = 0; launch < 12; ++launch) {
        // Read before ticking, since each tick counts the wait down and a launch draws a new one.
        const float due = show->nextLaunchIn;
        // One of 0.5, 0.6, ..., 1.5 s.
        const float tenths = due * 10.0f;
        // Scaled to tenths, the draw must be a whole number within float rounding.
        EXPECT_NEAR(tenths, std::round(tenths), 1e-3f);
        EXPECT_GE(due, 0.5f - 1e-4f);
        EXPECT_LE(due, 1.5f + 1e-4f);
        const size_t before = show->sparkBatch->getChildrenCount();
        int ticks = 0;
        // The cap of 30 ticks is twice the longest wait, so a launch that fails to come ends in a
        // failed check instead of an endless loop.
        while (show->sparkBatch->getChildrenCount() == before && ticks < 30) {
            show->fireworkSchedule(0.1f);
            ++ticks;
        }
        // A draw of 0.7 s must take exactly seven ticks of 0.1 s.
        EXPECT_EQ(ticks, static_cast<int>(std::lround(tenths))) << "launch " << launch;
    }
}

TEST_F(FireworkTest, RocketsClimbNearlyStraightUpAtTheirSpeedsAndBurstIntoARingOfWholeDegrees)
{
    game::Firework* const show = game::Firework::create();
    scene_->addChild(show);
    for (int i = 0; i < 40; ++i) {
        // Clearing the wait makes the next tick due at once, which gathers many random rockets
        // without running the clock.
        show->nextLaunchIn = 0.0f;
        show->fireworkSchedule(0.1f);
    }
    for (game::FireRocket* const rocket : piecesOf<game::FireRocket>(*show->sparkBatch)) {
        const float speed = std::hypot(rocket->velocity.x, rocket->velocity.y);
        // The small slack covers rounding when the speed is rebuilt from its two components.
        EXPECT_GE(speed, 35.0f - 0.01f);
        EXPECT_LT(speed, 65.0f);
        // Straight up is 90 degrees, so a rocket may lean ten degrees to one side and nine to the
        // other.
        const int lean = degreesOf(rocket->velocity);
        EXPECT_GE(lean, 80);
        EXPECT_LE(lean, 99);
    }

    // A burst of 16 sets its sparks at 0, 22, 45, 67, 90, ... degrees.
    game::FireRocket* const rocket = game::FireRocket::create("whiteCircle.png");
    show->sparkBatch->addChild(rocket);
    rocket->setPosition(engine::Vec2{100.0f, 500.0f});
    rocket->setScale(3.0f);
    rocket->setColor(engine::Color3B{10, 200, 30});
    // With no jitter the burst count is exact, which the index arithmetic below relies on.
    rocket->burstCount = 16;
    rocket->burstCountJitter = 0;
    // Does not hold the rocket, so the test can see that it left the batch while the frame's pool
    // still keeps it.
    engine::WeakPtr<game::FireRocket> gone(rocket);
    const size_t before = show->sparkBatch->getChildrenCount();
    rocket->explodeFire(0.0f);
    ASSERT_NE(gone.get(), nullptr); // held by this frame's pool until the frame ends
    EXPECT_EQ(gone->getParent(), nullptr);
    const std::vector<engine::Node*>& children = show->sparkBatch->getChildren();
    // The rocket leaves the batch and its 16 sparks are appended, hence one less and sixteen more;
    // the first spark sits at index before - 1.
    ASSERT_EQ(children.size(), before - 1 + 16);
    // Spark 1 is 22.5 cut to 22. Spark 9 is 202.5 cut to 202, which atan2 reports as 202 - 360 =
    // -158.
    const int expected[] = {0, 22, 45, 67, 90, 112, 135, 157, 180, -158, -135, -113, -90, -68, -45, -23};
    for (int i = 0; i < 16; ++i) {
        auto* const spark = dynamic_cast<game::FireMass*>(children[before - 1 + i]);
        ASSERT_NE(spark, nullptr);
        // atan2 folds 202.5.. into -157.5..; (int)(i * 22.5) read back through the same pi.
        EXPECT_NEAR(degreesOf(spark->velocity), expected[i], 1) << i;
        // The sparks have their own scale of 2 although the rocket was scaled to 3; the colour and
        // position do come from the rocket.
        EXPECT_FLOAT_EQ(spark->getScaleX(), 2.0f);
        EXPECT_EQ(spark->getColor(), (engine::Color3B{10, 200, 30}));
        EXPECT_FLOAT_EQ(spark->gravityFactor, 0.01f);
        EXPECT_EQ(spark->getPosition(), (engine::Vec2{100.0f, 500.0f}));
    }
    EXPECT_EQ(calls("playEffect").size(), 3u); // the two creation sounds and one bang
}

TEST_F(FireworkTest, SparksMoveByPerFrameStepsUnderGravityWithinTheSpeedLimits)
{
    struct Case {
        engine::Vec2 velocity;
        float dt;
        engine::Vec2 after;
    };
    // The order is gravity, then the 0.96 drag, then the limits of 50 across and 280 up or down.
    // In the first case gravity takes 0.51 from 50 and drag leaves 47.5104. In the third a zero dt
    // removes gravity, drag gives 96 and 384, and the limits cut these to 50 and 280.
    const Case cases[] = {
        {{0.0f, 50.0f}, 0.02f, {0.0f, (50.0f - 850.0f * 0.03f * 0.02f) * 0.96f}},
        // The step is per frame: a longer frame only changes the gravity's share.
        {{10.0f, 0.0f}, 0.1f, {9.6f, -850.0f * 0.03f * 0.1f * 0.96f}},
        {{100.0f, 400.0f}, 0.0f, {50.0f, 280.0f}},
        {{-90.0f, -400.0f}, 0.0f, {-50.0f, -280.0f}},
    };
    for (const Case& c : cases) {
        game::FireParticle* const spark = game::FireParticle::create("whiteCircle.png");
        spark->setPosition(engine::Vec2{10.0f, 20.0f});
        spark->velocity = c.velocity;
        spark->updatePosition(c.dt);
        EXPECT_NEAR(spark->velocity.x, c.after.x, 1e-3f);
        EXPECT_NEAR(spark->velocity.y, c.after.y, 1e-3f);
        // The position moves by the whole updated velocity, not by velocity times dt, so the
        // result depends on the frame count.
        EXPECT_NEAR(spark->getPosition().x, 10.0f + c.after.x, 1e-3f);
        EXPECT_NEAR(spark->getPosition().y, 20.0f + c.after.y, 1e-3f);
    }
}

TEST_F(FireworkTest, TrailSparksTakeTheEmittersColourAndSevenTenthsOfItsScaleAndGoAfterHalfASecond)
{
    for (const bool tinted : {false, true}) {
        // Covers both ways of making a show: the default one, and one with a named frame, a scale
        // of 4 and no tint.
        game::Firework* const show = tinted ? game::Firework::create() : game::Firework::create("coin0.png", 4.0f, false);
        scene_->addChild(show);
        show->fireworkSchedule(0.1f);
        const std::vector<game::FireRocket*> rockets = piecesOf<game::FireRocket>(*show->sparkBatch);
        ASSERT_EQ(rockets.size(), 1u);
        game::FireRocket* const rocket = rockets[0];
        if (!tinted) {
            EXPECT_EQ(rocket->getColor(), engine::Color3B::WHITE);
            EXPECT_FLOAT_EQ(rocket->getScaleX(), 4.0f);
            EXPECT_EQ(rocket->frameName, "coin0.png");
        }
        rocket->creatingParticle(0.1f);
        // The newest child is last, so the spark just emitted is at the back.
        auto* const trail = dynamic_cast<game::FireParticle*>(show->sparkBatch->getChildren().back());
        ASSERT_NE(trail, nullptr);
        // A trail spark is a plain particle and not one of the burst's sparks.
        EXPECT_EQ(dynamic_cast<game::FireMass*>(trail), nullptr);
        EXPECT_EQ(trail->getColor(), rocket->getColor());
        // For the untinted show this is 0.7 * 4 = 2.8.
        EXPECT_FLOAT_EQ(trail->getScaleX(), 0.7f * rocket->getScaleX());
        EXPECT_EQ(trail->getOpacity(), 200);
        engine::WeakPtr<game::FireParticle> watched(trail);
        // Ends the show's own launch schedule, so no new rocket is started while the trail spark
        // ages.
        show->unscheduleAllCallbacks();
        // 24 frames, just short of the half second; the two frames that follow bring it to 0.52 s.
        run(0.48f);
        ASSERT_NE(watched.get(), nullptr);
        // Shrunk to a fifth and faded by the end.
        run(0.04f);
        EXPECT_EQ(watched.get(), nullptr);
        // Clears this show away before the next round adds its own.
        show->removeFromParentAndCleanup(true);
    }
}

TEST_F(FireworkTest, AShowMadeWithAFrameStartsEachCreationSoundTwiceAndKeepsOneLaunchSchedule)
{
    game::Firework* const show = game::Firework::create("coin0.png", 4.0f, false);
    scene_->addChild(show);
    // Creation with a frame plays the pair of sounds twice over, in this exact order.
    EXPECT_EQ(calls("playEffect"),
              (std::vector<std::string>{"firework0.mp3", "firework1.mp3", "firework0.mp3", "firework1.mp3"}));
    EXPECT_TRUE(show->isScheduled("fireworkLaunch"));
    // The firework sheet's batch has gone; one batch stays.
    EXPECT_EQ(show->getChildrenCount(), 1u);
    // Runs 150 frames, long enough for several launches given the longest wait of 1.5 s; rockets
    // that have burst no longer count.
    run(3.0f);
    EXPECT_LE(piecesOf<game::FireRocket>(*show->sparkBatch).size(), 2u);
}

TEST_F(FireworkTest, RemovingTheHostEndsEveryPiece)
{
    engine::Node* const host = engine::Node::create();
    scene_->addChild(host);
    game::Firework* const show = game::Firework::create();
    host->addChild(show);
    run(4.0f);
    // Weak pointers only, since a strong one would keep the pieces alive and spoil the check.
    std::vector<engine::WeakPtr<engine::Node>> pieces;
    for (engine::Node* const piece : show->sparkBatch->getChildren()) {
        pieces.emplace_back(piece);
    }
    // Makes sure there are enough pieces in flight for the clean-up check to mean something.
    ASSERT_GT(pieces.size(), 5u);
    engine::WeakPtr<game::Firework> layer(show);
    host->removeFromParentAndCleanup(true);
    // Pieces can still be held by the frame's pool after removal, so frames must end before the
    // pointers are read.
    step(0.02f);
    step(0.02f);
    EXPECT_EQ(layer.get(), nullptr);
    for (const auto& piece : pieces) {
        EXPECT_EQ(piece.get(), nullptr);
    }
}

} // namespace
