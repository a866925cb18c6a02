/*
 * Checks the behaviour of a Droppable body in a running scene: its energy bar, boxes, blink,
 * animations, dust and target. A test makes a body at a fixed place, sets its public fields or
 * calls a method, then steps frames by hand so that schedules and actions run. The expected
 * numbers follow from the picture sizes in ActorFixture and from the body's position of (100, 50).
 */
#include <gtest/gtest.h>

#include <string>

#include "game/actors/Droppable.h"
#include "game/actors/MovingPlatform.h"
#include "tests/game/actors/ActorFixture.h"

namespace {

using game::Droppable;

class DroppableTest : public actortest::ActorFixture {
protected:
    // The proposed position starts equal to the real one, so hit and tile boxes are measured
    // around the same point until a test moves one of them. The default tag is not 2, which would
    // place the energy bar differently.
    Droppable* body(const char* frameName, int energy = 10, float speed = 0.0f, int tag = 4)
    {
        Droppable* const made = Droppable::createDroppable(tag, energy, speed, frameName);
        scene->addChild(made);
        made->setPosition(100.0f, 50.0f);
        made->desiredPosition = made->getPosition();
        return made;
    }

    static void expectRect(const engine::Rect& r, float x, float y, float w, float h)
    {
        // Float comparison allows a few units in the last place, since the box sums may round.
        EXPECT_FLOAT_EQ(r.origin.x, x);
        EXPECT_FLOAT_EQ(r.origin.y, y);
        EXPECT_FLOAT_EQ(r.size.width, w);
        EXPECT_FLOAT_EQ(r.size.height, h);
    }
};

TEST_F(DroppableTest, CreateSetsTheBodyDefaultsAndTruncatesSpeed)
{
    Droppable* const b = Droppable::createDroppable(3, 12, -7.9f, "box12.png");
    EXPECT_EQ(b->getTag(), 3);
    EXPECT_EQ(b->energy, 12);
    EXPECT_EQ(b->maxEnergy, 12);
    // The cut is toward zero: -7.9 becomes -7, where rounding down would give -8.
    EXPECT_EQ(b->speed, -7);
    EXPECT_EQ(b->bulletSource, -1);
    EXPECT_FLOAT_EQ(b->gravityScale, 1.0f);
    EXPECT_EQ(b->velocity, (engine::Vec2{0.0f, -100.0f}));
    EXPECT_FLOAT_EQ(b->waterJumpSpeed, 90.0f);
    EXPECT_FALSE(b->onGround);
    EXPECT_EQ(b->getContentSize(), (engine::Size{12.0f, 20.0f}));
    // The body's sheet is switched to crisp sampling.
    ASSERT_NE(b->getTexture(), nullptr);
    EXPECT_FALSE(b->getTexture()->isAntiAliased());
    // A missing frame still gives a valid body without a picture.
    Droppable* const blank = Droppable::createDroppable(0, 0, 0.0f, "nope.png");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getContentSize(), (engine::Size{0.0f, 0.0f}));
}

TEST_F(DroppableTest, EnergyBarColourAndWidthFollowTheFloatRatio)
{
    struct Case {
        int energy;
        const char* frame;
    };
    // 7/10 as a float lies below 0.7 and 3/10 above 0.3: both yellow.
    const Case cases[] = {{10, "energyBarGreen.png"}, {8, "energyBarGreen.png"}, {7, "energyBarYellow.png"},
                          {3, "energyBarYellow.png"}, {2, "energyBarRed.png"},   {0, "energyBarRed.png"}};
    for (const Case& c : cases) {
        // A new body for each case, so the bar is made at that energy rather than recoloured from
        // the case before.
        Droppable* const b = body("box12.png", 10);
        b->energy = c.energy;
        b->showEnergy();
        ASSERT_NE(b->energyFill, nullptr);
        EXPECT_TRUE(shows(*b->energyFill, c.frame)) << c.energy << "/10";
        // The fill picture is 1 point wide and the bar 10, so a full bar scales the fill to 8 and
        // leaves 1 point free at each end; 7/10 gives 5.6.
        EXPECT_FLOAT_EQ(b->energyFill->getScaleX(), 8.0f * (static_cast<float>(c.energy) / 10.0f)) << c.energy;
    }
}

TEST_F(DroppableTest, EnergyBarIsMadeOnceAboveThePictureAndRecolouredInPlace)
{
    Droppable* const b = body("box12.png", 10);
    b->showEnergy();
    engine::Sprite* const bar = b->energyBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), b);
    EXPECT_EQ(b->energyFill->getParent(), bar);
    // Half of the 12 point width, and 10 above the 20 point height.
    EXPECT_EQ(bar->getPosition(), (engine::Vec2{6.0f, 30.0f}));
    // Anchored at its left edge, the fill shrinks from the right; (1, 2) is 1 point into the bar
    // at half its 4 point height.
    EXPECT_EQ(b->energyFill->getAnchorPoint(), (engine::Vec2{0.0f, 0.5f}));
    EXPECT_EQ(b->energyFill->getPosition(), (engine::Vec2{1.0f, 2.0f}));

    b->energy = 2;
    b->showEnergy();
    // The same pointer and unchanged child counts show that the second call reused the bar and its
    // fill.
    EXPECT_EQ(b->energyBar, bar);
    EXPECT_EQ(b->getChildrenCount(), 1u);
    EXPECT_EQ(bar->getChildrenCount(), 1u);
    EXPECT_TRUE(shows(*b->energyFill, "energyBarRed.png"));

    // Tag 2 sits on the top edge instead of 10 points above it.
    Droppable* const wall = body("box12.png", 10, 0.0f, 2);
    wall->showEnergy();
    EXPECT_EQ(wall->energyBar->getPosition(), (engine::Vec2{6.0f, 20.0f}));
}

TEST_F(DroppableTest, EnergyBarReadsLeftToRightWhicheverWayTheBodyFaces)
{
    // The fill grows toward +x in world space when body and bar scales share a sign.
    const auto readsLeftToRight = [](const Droppable& b) {
        // The bar is a child of the body, so its direction in the world is the product of both
        // scales: a body at -1 needs a bar with a negative scale.
        return b.getScaleX() * b.energyBar->getScaleX() > 0.0f;
    };
    // Covers a bar made while the body is already mirrored as well as one made before any turn.
    for (const bool leftBeforeBar : {false, true}) {
        Droppable* const b = body("box12.png", 10);
        b->setFlippedX(leftBeforeBar);
        b->showEnergy();
        EXPECT_TRUE(readsLeftToRight(*b)) << "bar made facing " << (leftBeforeBar ? "left" : "right");
        // The repeated true turns the body to the side it already faces, which would expose a bar
        // that toggles its sign on each call.
        for (const bool left : {true, false, true, true, false}) {
            b->setFlippedX(left);
            EXPECT_EQ(b->flipped, left);
            EXPECT_FLOAT_EQ(b->getScaleX(), left ? -1.0f : 1.0f);
            EXPECT_TRUE(readsLeftToRight(*b));
        }
    }
}

TEST_F(DroppableTest, BoxesUseTheScaledPictureForHitsAndTheContentAroundTheProposalForTiles)
{
    struct Case {
        const char* frame;
        engine::Rect hit;     // at (100, 50), centre anchor
        engine::Rect tile;    // around desiredPosition (100, 50)
    };
    // Hit box: box12 spans 94 to 106 by 40 to 60, and 3 off each side gives (97, 43) and 6 x 14.
    // Wider pictures get a strip 16 wide around x = 100, from 92, starting at the picture's
    // bottom. Tile box: the width is half the content width but at least 16, centred on the
    // proposal, so box40 gives 20 from x = 90. Heights stop at 32.
    const Case cases[] = {
        // 12 wide: inset by 3; tile box half width 6 -> 16
        {"box12.png", {97.0f, 43.0f, 6.0f, 14.0f}, {92.0f, 40.0f, 16.0f, 20.0f}},
        // 18 wide: a 16 strip; half width 9 -> 16; 40 high capped at 32
        {"box18.png", {92.0f, 30.0f, 16.0f, 32.0f}, {92.0f, 30.0f, 16.0f, 32.0f}},
        // 40 x 50: a 16 x 32 strip from the bottom; half width 20
        {"box40.png", {92.0f, 25.0f, 16.0f, 32.0f}, {90.0f, 25.0f, 20.0f, 32.0f}},
    };
    for (const Case& c : cases) {
        // A mirrored body has a negative x scale, yet its boxes must keep the same place and a
        // positive width.
        for (const bool left : {false, true}) {
            Droppable* const b = body(c.frame);
            b->setFlippedX(left);
            SCOPED_TRACE(std::string(c.frame) + (left ? " mirrored" : ""));
            const engine::Rect hit = b->demageBoundingBox();
            expectRect(hit, c.hit.origin.x, c.hit.origin.y, c.hit.size.width, c.hit.size.height);
            const engine::Rect tile = b->collisionBoundingBox();
            expectRect(tile, c.tile.origin.x, c.tile.origin.y, c.tile.size.width, c.tile.size.height);
        }
    }
    Droppable* const b = body("box40.png");
    // Only the proposal moves; the node stays at (100, 50). The collect box is then 10 - 8 = 2 and
    // 60 - 25 = 35.
    b->desiredPosition = engine::Vec2{10.0f, 60.0f};
    expectRect(b->collectBoundingBox(), 2.0f, 35.0f, 16.0f, 32.0f);
    // The tile box follows the proposal, not the node.
    expectRect(b->collisionBoundingBox(), 0.0f, 35.0f, 20.0f, 32.0f);
    // A scaled body's hit box uses its scaled bounding box: 12 x 2 = 24 wide, so a strip.
    Droppable* const big = body("box12.png");
    big->setScale(2.0f);
    // Scaled, the picture is 24 x 40 and starts at y = 30, so the strip is capped at 32 high.
    expectRect(big->demageBoundingBox(), 92.0f, 30.0f, 16.0f, 32.0f);
    // Measured from the node, not from the proposal at (10, 60): 50 less half the height of 50,
    // plus 8, is 33.
    EXPECT_EQ(b->getGravityPosition(), (engine::Vec2{100.0f, 33.0f}));
}

TEST_F(DroppableTest, RectHelpers)
{
    const engine::Rect r{1.0f, 2.0f, 10.0f, 20.0f};
    expectRect(Droppable::RectOffset(r, 3.0f, -4.0f), 4.0f, -2.0f, 10.0f, 20.0f);
    // The inset is taken from both sides: 10 - 2 x 3 = 4 wide and 20 - 2 x 4 = 12 high, while the
    // offset above moves only the origin.
    expectRect(Droppable::RectInset(r, 3.0f, 4.0f), 4.0f, 6.0f, 4.0f, 12.0f);
}

// Adds the two tints of a blink as separate checks, so that a colour which is neither shows up as
// a question mark in the recorded sequence.
class BlinkTest : public DroppableTest {
protected:
    static bool red(const Droppable& b) { return b.getColor() == engine::Color3B(255, 115, 115); }
    static bool white(const Droppable& b) { return b.getColor() == engine::Color3B::WHITE; }
};

TEST_F(BlinkTest, AlternatesRedAndWhiteEveryTenthAndEndsWhite)
{
    Droppable* const b = body("box12.png");
    b->blinkForAWhile();
    EXPECT_FLOAT_EQ(b->blinkTime, 0.6f);
    std::string seen;
    for (int i = 0; i < 9; ++i) {
        frame(0.1f);
        seen += red(*b) ? 'R' : (white(*b) ? 'W' : '?');
    }
    // Six ticks bring 0.6 to about 0; the seventh drops it below and stops white.
    EXPECT_EQ(seen.substr(0, 6), "RWRWRW");
    EXPECT_TRUE(white(*b));
    // The time is left below zero after the stop rather than set back to 0.
    EXPECT_LT(b->blinkTime, 0.0f);
    EXPECT_FALSE(b->isScheduled("blinking"));
}

TEST_F(BlinkTest, ASecondHitOnlyExtendsTheRunningBlink)
{
    Droppable* const b = body("box12.png");
    b->blinkForAWhile();
    frame(0.1f);
    frame(0.1f);
    frame(0.1f);
    b->blinkForAWhile();
    // The three ticks had used up about 0.3; the second call sets the time back to the full 0.6
    // and does not add to what was left.
    EXPECT_FLOAT_EQ(b->blinkTime, 0.6f);
    // Still one tint change per tick: no second schedule.
    const bool wasRed = red(*b);
    frame(0.1f);
    // Two schedules would change the tint twice in one tick and leave it as it was.
    EXPECT_NE(red(*b), wasRed);
    // With the tick above this makes eight, one more than the seven that a full 0.6 needs to stop.
    for (int i = 0; i < 7; ++i) {
        frame(0.1f);
    }
    EXPECT_TRUE(white(*b));
    EXPECT_FALSE(b->isScheduled("blinking"));
}

TEST_F(BlinkTest, AFrozenBodyDoesNotBlinkAndBlinksAgainAfterTheThaw)
{
    Droppable* const b = body("box12.png");
    b->noControl = true;
    b->blinkForAWhile();
    // The time is set only when a blink starts, so nothing is left hanging.
    EXPECT_FLOAT_EQ(b->blinkTime, 0.0f);
    frame(0.1f);
    frame(0.1f);
    EXPECT_TRUE(white(*b));
    EXPECT_FALSE(b->isScheduled("blinking"));

    // Lifting the freeze starts nothing by itself; the blink needs a new call.
    b->noControl = false;
    b->blinkForAWhile();
    EXPECT_FLOAT_EQ(b->blinkTime, 0.6f);
    frame(0.1f);
    EXPECT_TRUE(red(*b));
}

TEST_F(DroppableTest, RunAnimationKeepsOneTagZeroAnimation)
{
    Droppable* const b = body("fire0_0.png");
    b->runAnimation("fire", true);
    b->runAnimation("fire", true);
    // The second call replaces the running animation instead of adding another beside it.
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    frame(0.1f);
    frame(0.1f);
    EXPECT_TRUE(shows(*b, "fire0_1.png"));
    // Looping: several periods later it still runs.
    for (int i = 0; i < 10; ++i) {
        frame(0.1f);
    }
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    b->runAnimation("no such animation", true);
    // An unknown name still stops the old animation, and nothing takes its place.
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);

    // An animation named at creation plays once, so after five steps no action is left.
    Droppable* const once = Droppable::createDroppable(0, 0, 0.0f, "fire0_0.png", "fire");
    scene->addChild(once);
    for (int i = 0; i < 5; ++i) {
        frame(0.1f);
    }
    EXPECT_EQ(once->getNumberOfRunningActions(), 0u);
}

TEST_F(DroppableTest, DustPuffsRemoveThemselvesAndWaterMakesNone)
{
    Droppable* const b = body("box12.png");
    const size_t before = scene->getChildrenCount();
    b->addLandingDirt();
    // The four puffs are counted on the scene, not on the body: they are its siblings. The jump
    // and the plain puff below add two more between them.
    EXPECT_EQ(scene->getChildrenCount(), before + 4);
    b->addJumpingDirt();
    b->addDirt();
    EXPECT_EQ(scene->getChildrenCount(), before + 6);
    // These 1.2 seconds outlast every puff made above, so the count returns to its start.
    for (int i = 0; i < 12; ++i) {
        frame(0.1f);
    }
    EXPECT_EQ(scene->getChildrenCount(), before);

    b->setInWater(true);
    b->addLandingDirt();
    b->addJumpingDirt();
    b->addDirt();
    EXPECT_EQ(scene->getChildrenCount(), before);
}

TEST_F(DroppableTest, DustOutlivesTheBodyThatMadeIt)
{
    Droppable* const b = body("box12.png");
    const size_t before = scene->getChildrenCount();
    b->addLandingDirt();
    // The body may be freed from here on while its puffs still run, so a puff must not depend on
    // it.
    b->removeFromParent();
    for (int i = 0; i < 12; ++i) {
        frame(0.1f);
    }
    // The count before included the body, hence one less once the puffs are gone.
    EXPECT_EQ(scene->getChildrenCount(), before - 1);
}

TEST_F(DroppableTest, TargetIsWeakAndFindTargetTestsTheRange)
{
    Droppable* const a = body("box12.png");
    Droppable* const t = body("box12.png");
    t->setPosition(130.0f, 90.0f); // 50 away
    // Offsets of 30 and 40 make the distance exactly 50, and a range of exactly 50 does not reach:
    // the test is strict.
    a->findTarget(t, 50.0f);
    EXPECT_FALSE(a->targetInRange);
    a->findTarget(t, 50.5f);
    EXPECT_TRUE(a->targetInRange);
    a->setTarget(t);
    EXPECT_EQ(a->target.get(), t);
    t->removeFromParent();
    // Removal can leave the object alive in the autorelease pool until a frame drains it. After
    // this step the target reads null instead of dangling, and t must not be used.
    frame(0.0f);
    EXPECT_EQ(a->target.get(), nullptr);
}

} // namespace
