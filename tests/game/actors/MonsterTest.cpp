/*
 * Drives monsters by hand and checks what their walking, burning, freezing and squashing leave on
 * the sprite and in its fields. The cases write public fields such as burnPoints, noControl,
 * squashTime or onGround, then call updatePosition or UpdateSideEffect themselves.
 * UpdateSideEffect compares those fields with the state it showed before, so the order of writes
 * and calls is part of what is tested. Actions and animations advance just when a case calls
 * frame(dt). Two further cases set missiles and a plain enemy against the worm, to show which
 * parts belong to which class.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "game/actors/BlueWorm.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Missile.h"
#include "game/services/GameTypes.h"
#include "tests/game/actors/ActorFixture.h"

namespace {

using engine::Vec2;
using game::BlueWorm;

class MonsterTest : public actortest::ActorFixture {
protected:
    // The default speed 0 still walks, because the walking limit is speed + 16. The energy passed
    // in becomes the starting energy, and the first argument of create becomes the tag.
    BlueWorm* worm(int energy = 10, float speed = 0.0f)
    {
        // As the spawner makes them.
        BlueWorm* const w = BlueWorm::create(1, energy, speed, "monster1_0.png", 0, 1, 1, 1, 100);
        scene->addChild(w);
        w->setPosition(100.0f, 100.0f);
        // Replaces the starting velocity, so a step begins almost at rest: one grounded jump of
        // 0.02 s then gives about 300 - 17 = 283 upward.
        w->velocity = Vec2{0.0f, -0.001f};
        return w;
    }
    static const engine::Color3B kFrozen;
};

// The blue that both a freeze and a squash put on the sprite; the cases compare it exactly.
const engine::Color3B MonsterTest::kFrozen{130, 120, 250};

TEST_F(MonsterTest, ANewMonsterWalksRightWithItsFireHiddenAndItsScheduleRunning)
{
    BlueWorm* const w = worm(25, 7.0f);
    EXPECT_EQ(w->getTag(), 1);
    EXPECT_EQ(w->energy, 25);
    EXPECT_EQ(w->speed, 7);
    EXPECT_EQ(w->movingType, 1);
    EXPECT_EQ(w->rewardCoins, 0);
    EXPECT_FALSE(w->flipped);
    EXPECT_TRUE(w->moveRight);
    EXPECT_FALSE(w->moveLeft);
    EXPECT_FALSE(w->stopX);
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(w->burnEffect, nullptr);
    EXPECT_EQ(w->burnEffect->getParent(), w);
    EXPECT_FALSE(w->burnEffect->isVisible());
    EXPECT_EQ(w->burnEffect->getAnchorPoint(), (Vec2{0.5f, 0.0f}));
    // Child positions count from the parent's lower left corner. The worm's picture is 16 wide, so
    // x = 8 with a bottom centre anchor stands the flames on the middle of its lower edge.
    EXPECT_EQ(w->burnEffect->getPosition(), (Vec2{8.0f, 0.0f}));
    EXPECT_EQ(w->burnEffect->getOpacity(), 200);
    EXPECT_TRUE(w->isScheduled("movingSchedule"));
    // Its walk animation runs under its frame name.
    EXPECT_NE(w->getActionByTag(0), nullptr);
}

TEST_F(MonsterTest, TheSkillsSpeedChangeSetsTheWalkingLimit)
{
    struct Case {
        int skill;
        int speedChange;
    };
    // The change is handed to create as the speed, so the expected limit is change + 16: HEAVY
    // gives 8, LIGHT 39, or 58.5 at double speed. Setting specialSkill afterwards must not shift
    // it.
    const Case cases[] = {{game::NORMAL, 0}, {game::SLIM, 7},   {game::STURDY, -5}, {game::HEAVY, -8},
                          {game::LIGHT, 23}, {game::SKY, 12},   {game::BOSS, -10}};
    for (const Case& c : cases) {
        for (const bool doubleSpeed : {false, true}) {
            game::BattleSpeed::forceForTests(doubleSpeed);
            BlueWorm* const w = worm(8619, static_cast<float>(c.speedChange));
            w->specialSkill = c.skill;
            // Walking gains 2800 per second, so LIGHT reaches 39 in one step of 0.023 s. At double
            // speed a step adds 38.64 and 58.5 takes two. The remaining steps show that the limit
            // holds.
            for (int i = 0; i < 30; ++i) {
                w->updatePosition(0.023f);
            }
            const float limit = static_cast<float>(c.speedChange + 16) * (doubleSpeed ? 1.5f : 1.0f);
            EXPECT_FLOAT_EQ(w->velocity.x, limit) << "skill " << c.skill << (doubleSpeed ? " at 2x" : "");
            // Walking must leave energy and its maximum alone, whatever the skill.
            EXPECT_EQ(w->energy, 8619);
            EXPECT_EQ(w->maxEnergy, 8619);
        }
    }
}

TEST_F(MonsterTest, AtAWallItTurnsWalksBackAndHopsOnce)
{
    BlueWorm* const w = worm();
    w->encounteredWall();
    EXPECT_TRUE(w->flipped);
    EXPECT_LT(w->getScaleX(), 0.0f);
    EXPECT_TRUE(w->moveLeft);
    EXPECT_FALSE(w->moveRight);
    EXPECT_TRUE(w->jumpRequest);
    // A wall hit merely records the wish to hop; the jump happens in the next step that finds the
    // body on the ground.
    w->onGround = true;
    w->updatePosition(0.02f);
    EXPECT_GT(w->velocity.y, 250.0f);
    EXPECT_LT(w->velocity.x, 0.0f);
    // Grounded again without a new wall hit: the request was used up by the first step, so gravity
    // alone acts and the velocity stays negative.
    w->onGround = true;
    w->velocity.y = -0.001f;
    w->updatePosition(0.02f);
    EXPECT_LT(w->velocity.y, 0.0f);

    // Back the other way; a cliff turns it without a hop.
    w->encounteredWall();
    EXPECT_FALSE(w->flipped);
    EXPECT_TRUE(w->moveRight);
    // The wall call above raises the request again and no step has used it. Cleared here, it can
    // show that the cliff call does not raise it.
    w->jumpRequest = false;
    w->encounteredCliff();
    EXPECT_TRUE(w->flipped);
    EXPECT_TRUE(w->moveLeft);
    EXPECT_FALSE(w->jumpRequest);
}

TEST_F(MonsterTest, BurningShowsFlamesTwiceItsHeightUntilTheBurnEnds)
{
    BlueWorm* const w = worm();
    w->burnPoints = 6;
    w->UpdateSideEffect();
    EXPECT_TRUE(w->burnEffect->isVisible());
    // The worm is 16 high and the flames should stand 32 high, so a flame picture of 14 is scaled
    // by 32 / 14, about 2.29.
    EXPECT_FLOAT_EQ(w->burnEffect->getScaleY(), 2.0f * 16.0f / 14.0f);
    EXPECT_NE(w->burnEffect->getActionByTag(0), nullptr);
    // A part-used tick is left over on purpose: the end of the burn must reset it, or the next
    // burn would start 0.3 s in.
    w->burnTick = 0.3f;
    w->burnPoints = 0;
    w->UpdateSideEffect();
    EXPECT_FALSE(w->burnEffect->isVisible());
    EXPECT_FLOAT_EQ(w->burnTick, 0.0f);
}

TEST_F(MonsterTest, AFreezePutsOutTheFireTintsAndPausesUntilTheThaw)
{
    BlueWorm* const w = worm();
    w->burnPoints = 6;
    w->UpdateSideEffect();
    // Freezing a burning monster has to clear burnPoints as well as hide the flames; otherwise the
    // next call would show them again.
    w->noControl = true;
    w->UpdateSideEffect();
    EXPECT_EQ(w->getColor(), kFrozen);
    EXPECT_EQ(w->burnPoints, 0);
    EXPECT_FALSE(w->burnEffect->isVisible());
    // Paused: its walk animation holds its frame.
    const engine::SpriteFrame* const held = w->getSpriteFrame();
    for (int i = 0; i < 5; ++i) {
        frame(0.1f);
    }
    EXPECT_EQ(w->getSpriteFrame(), held);

    w->noControl = false;
    w->UpdateSideEffect();
    EXPECT_EQ(w->getColor(), engine::Color3B::WHITE);
    // Checked after each frame rather than once at the end, because a looping animation may be
    // back on the held picture by then.
    bool changed = false;
    for (int i = 0; i < 5; ++i) {
        frame(0.1f);
        changed = changed || w->getSpriteFrame() != held;
    }
    EXPECT_TRUE(changed);
}

TEST_F(MonsterTest, AFreezeDuringTheRedBlinkOnlyTakesWalkingControl)
{
    BlueWorm* const w = worm();
    w->blinkForAWhile();
    frame(0.1f);
    // Makes sure the blink is in its red phase, since the rest of the case means nothing without
    // it.
    ASSERT_EQ(w->getColor(), engine::Color3B(255, 115, 115));
    w->noControl = true;
    // This call must neither tint nor pause. A pause would stop the blink action and leave the
    // monster red.
    w->UpdateSideEffect();
    EXPECT_EQ(w->getColor(), engine::Color3B(255, 115, 115));
    // Not paused: the blink goes on.
    frame(0.1f);
    EXPECT_EQ(w->getColor(), engine::Color3B::WHITE);
}

TEST_F(MonsterTest, ASquashFlattensAndHidesTheBarThenRestoresTheFacing)
{
    for (const bool left : {false, true}) {
        BlueWorm* const w = worm();
        w->setFlippedX(left);
        // The bar has to exist before the squash, so that hiding and showing it again can be
        // checked.
        w->showEnergy();
        w->burnPoints = 4;
        w->UpdateSideEffect();
        w->squashTime = 1.0f;
        w->UpdateSideEffect();
        // The facing lives in the sign of the x scale, so the squash must widen to -3 for a
        // left-facing worm and not simply set 3.
        EXPECT_FLOAT_EQ(w->getScaleX(), left ? -3.0f : 3.0f);
        // The height is pressed to 5 units: 16 x 5 / 16 = 5.
        EXPECT_FLOAT_EQ(w->getScaleY(), 5.0f / 16.0f);
        EXPECT_EQ(w->getAnchorPoint(), (Vec2{0.5f, 1.1f}));
        EXPECT_TRUE(w->noControl);
        EXPECT_EQ(w->burnPoints, 0);
        EXPECT_FALSE(w->burnEffect->isVisible());
        EXPECT_FALSE(w->energyBar->isVisible());
        // The bounding box: 48 wide and 5 high.
        EXPECT_FLOAT_EQ(w->getBoundingBox().size.width, 48.0f);
        EXPECT_FLOAT_EQ(w->getBoundingBox().size.height, 5.0f);
        // Further calls while squashed change nothing.
        w->UpdateSideEffect();
        EXPECT_FLOAT_EQ(w->getScaleX(), left ? -3.0f : 3.0f);

        // Writing zero ends the squash; the next call sees the change and undoes scale, anchor,
        // control and bar together.
        w->squashTime = 0.0f;
        w->UpdateSideEffect();
        EXPECT_FLOAT_EQ(w->getScaleX(), left ? -1.0f : 1.0f);
        EXPECT_FLOAT_EQ(w->getScaleY(), 1.0f);
        EXPECT_EQ(w->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
        EXPECT_FALSE(w->noControl);
        EXPECT_TRUE(w->energyBar->isVisible());
        EXPECT_EQ(w->flipped, left);
        // The blue tint stays until the next call, which turns it white.
        EXPECT_EQ(w->getColor(), kFrozen);
        w->UpdateSideEffect();
        EXPECT_EQ(w->getColor(), engine::Color3B::WHITE);
    }
}

TEST_F(MonsterTest, UpdateSideEffectOnANormalMonsterChangesNothing)
{
    BlueWorm* const w = worm();
    // With the bar on screen, the check below can tell that the squash branch, which hides it, did
    // not run.
    w->showEnergy();
    w->UpdateSideEffect();
    EXPECT_EQ(w->getColor(), engine::Color3B::WHITE);
    EXPECT_FLOAT_EQ(w->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(w->getScaleY(), 1.0f);
    EXPECT_EQ(w->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
    EXPECT_FALSE(w->burnEffect->isVisible());
    EXPECT_TRUE(w->energyBar->isVisible());
    EXPECT_FALSE(w->noControl);
}

TEST_F(MonsterTest, MissilesCarryDamageAndHeadingAndNothingOfAMonster)
{
    game::Missile* const spike = game::Missile::createMissile(1, 12, 0, 0.0f, "topSpike.png");
    game::Missile* const ice = game::Missile::createMissile(3, 5, 90, 90.0f, "iceBall.png", true);
    scene->addChild(spike);
    scene->addChild(ice);
    EXPECT_TRUE(spike->invulnerable);
    // The trailing true makes a missile vulnerable; without it, as for the spike, it is
    // invulnerable.
    EXPECT_FALSE(ice->invulnerable);
    EXPECT_EQ(ice->getTag(), 3);
    EXPECT_EQ(ice->energy, 5);
    EXPECT_EQ(ice->maxEnergy, 5);
    EXPECT_EQ(ice->speed, 90);
    EXPECT_EQ(ice->angleDeg, 90);
    // Headings turn counter-clockwise and node rotation clockwise, so heading 90, straight up,
    // becomes -90.
    EXPECT_FLOAT_EQ(ice->getRotation(), -90.0f);
    EXPECT_EQ(ice->bulletSource, -1);
    EXPECT_EQ(ice->burnEffect, nullptr);
    EXPECT_EQ(ice->energyBar, nullptr);
    EXPECT_EQ(ice->getChildrenCount(), 0u);
    EXPECT_FALSE(ice->isScheduled("movingSchedule"));
    EXPECT_FALSE(ice->moveRight);

    ice->setPosition(50.0f, 50.0f);
    // Flight speed is speed + 50, so 140 x 0.1 moves it 14 up. The small allowance on x covers the
    // drift from using 3.14 for pi, about 0.011 here.
    ice->updatePositionForStraight(0.1f);
    EXPECT_NEAR(ice->desiredPosition.x, 50.0f, 0.02f);
    EXPECT_NEAR(ice->desiredPosition.y, 64.0f, 1e-3);
}

TEST_F(MonsterTest, APlainEnemyOnlyLogsItsScheduleAndRunsNone)
{
    // Counts lines equal to the whole message, so other log output does not disturb the result.
    const auto scheduleLines = [](const engine::ScopedLogCapture& capture) {
        const std::vector<std::string>& lines = capture.lines();
        return std::count(lines.begin(), lines.end(), std::string("EnemyBase run schedule"));
    };
    // Must exist before the actors are created, because the message is logged during creation.
    engine::ScopedLogCapture capture;
    BlueWorm* const w = worm();
    EXPECT_EQ(scheduleLines(capture), 0);
    EXPECT_TRUE(w->isScheduled("movingSchedule"));

    game::EnemyBase* const plain = game::EnemyBase::createEnemy(2, 5, 3.9f, "monster1_0.png", 4, 0, 11, 0, 0);
    scene->addChild(plain);
    EXPECT_EQ(scheduleLines(capture), 1);
    EXPECT_FALSE(plain->isScheduled("movingSchedule"));
    EXPECT_EQ(plain->rewardCoins, 4);
    EXPECT_EQ(plain->movingType, 11);
    // The speed is kept as an int, so 3.9 is cut to 3.
    EXPECT_EQ(plain->speed, 3);
    EXPECT_TRUE(plain->moveRight);
    ASSERT_NE(plain->burnEffect, nullptr);
    EXPECT_FALSE(plain->burnEffect->isVisible());
}

} // namespace
