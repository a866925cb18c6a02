/*
 * Checks the bullets that Shoot makes for the hero, the friends and their shadow copies, and which
 * monster findTarget picks. A volley adds its bullets to heroMissiles and straightBodies, the
 * hero's first, and friendVolleyCounter lets the friends join on every second one. The tests
 * therefore read results by list position or by how much a list grew, and reset the lists and the
 * counter where cases share a layer. Headings are worked out with 3.14 for pi, so the expected
 * angles here use the same value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/battle/BattleInputFixture.h"
#include "game/actors/EnemyBase.h"

namespace battle_input {
namespace {

using engine::Vec2;
using game::Droppable;
using game::Hero;

class ShootingTest : public BattleInputTest {
protected:
    // Straight above the hero, as a layer point.
    Vec2 above(float dy = 100.0f) const { return kHeroPosition + Vec2{0.0f, dy}; }

    // Puts the aim marker and the target argument on the same point, since the hero's facing
    // follows the marker. The tests that use it add no friends, so a call yields the hero's bullet
    // alone.
    Droppable* shootOnce(const Vec2& target)
    {
        layer_->aimMarker->setPosition(target);
        layer_->Shoot(target);
        return lastShot();
    }
};

TEST_F(ShootingTest, EachHeroWeaponMakesItsBullet)
{
    struct Case {
        int hero;
        const char* picture;
        int damage;
        int speed;
        int source;
    };
    // Levels: Fravik 4; rebirth bonus 5 for hero 1 only.
    const Case cases[] = {
        {0, "heroWeapon0_0.png", 1 + 0 + 2, 80, 912},
        {1, "spike.png", 20 + 5 + 2, 120, 912},
        {2, "iceBall.png", 4 + 1 + 0 + 2, 80, 914},
        {3, "fire0_0.png", 3 + 0 + 2, 80, 915},
    };
    layer_->fravikLevel = 4;
    layer_->reviveLevels[1] = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hero);
        layer_->selectedHero = c.hero;
        Droppable* shot = shootOnce(above());
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->getSpriteFrame(), frame(c.picture));
        EXPECT_EQ(shot->getTag(), 3);
        EXPECT_EQ(shot->energy, c.damage);
        EXPECT_EQ(shot->speed, c.speed);
        EXPECT_EQ(shot->bulletSource, c.source);
        EXPECT_EQ(shot->trailKind, 4);
        EXPECT_TRUE(shot->playerMissile);
        EXPECT_EQ(shot->getPosition(), kHeroPosition);
        EXPECT_EQ(shot->getParent(), layer_->batch.get());
        EXPECT_TRUE(layer_->straightBodies.contains(shot));
        EXPECT_TRUE(layer_->heroMissiles.contains(shot));
    }
    // The lists are not cleared between the cases, so one bullet from each of the four shots must
    // still be there.
    EXPECT_EQ(layer_->straightBodies.size(), 4u);
}

TEST_F(ShootingTest, OrientationFollowsTheWeapon)
{
    // Straight up: the heading is a little over 90 degrees since pi is taken as 3.14.
    const double heading = std::atan2(100.0, 0.0) * 180.0 / 3.14;
    layer_->selectedHero = 1;
    Droppable* spike = shootOnce(above());
    // angleDeg is a whole number: the heading of about 90.046 is cut to 90, while the rotation
    // keeps the fraction and comes out near -0.046.
    EXPECT_EQ(spike->angleDeg, 90);
    EXPECT_NEAR(spike->getRotation(), 90.0 - heading, 1e-4);
    EXPECT_NEAR(spike->getRotation(), -0.05, 0.01);
    EXPECT_EQ(spike->getNumberOfRunningActions(), 0u);

    layer_->selectedHero = 3;
    Droppable* fire = shootOnce(above());
    EXPECT_NEAR(fire->getRotation(), -heading - 90.0, 1e-4);
    EXPECT_FLOAT_EQ(fire->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(fire->getScaleY(), 1.5f);

    // Plain shots and ice balls spin from a random start in -360..359.
    for (const int hero : {0, 2}) {
        SCOPED_TRACE(hero);
        layer_->selectedHero = hero;
        // Eight shots with a fixed start would leave one entry here, so two different values are
        // enough to show that the start is drawn.
        std::set<float> starts;
        for (int i = 0; i < 8; ++i) {
            Droppable* shot = shootOnce(Vec2{0.0f, 0.0f});
            EXPECT_GE(shot->getRotation(), -360.0f);
            EXPECT_LT(shot->getRotation(), 360.0f);
            EXPECT_EQ(shot->getNumberOfRunningActions(), 1u);
            EXPECT_FLOAT_EQ(shot->getScaleX(), 1.0f);
            starts.insert(shot->getRotation());
        }
        EXPECT_GT(starts.size(), 1u);
    }
}

TEST_F(ShootingTest, TobbleDrawsAWeaponPerShotButKeepsItsOwnDamage)
{
    layer_->selectedHero = 4;
    layer_->tobbleLevel = 6;
    layer_->fravikLevel = 40;  // must not leak into hero 4's ice ball
    layer_->reviveLevels[4] = 3;
    const std::map<std::string, std::pair<int, int>> table = {
        {"heroWeapon0_0.png", {80, 912}},
        {"spike.png", {120, 912}},
        {"iceBall.png", {80, 914}},
        {"fire0_0.png", {80, 915}},
    };
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        Droppable* shot = shootOnce(above());
        // 6 is Tobble's level and 3 his rebirth bonus, so the damage is 12 whichever weapon was
        // drawn. The picture decides speed and source only.
        EXPECT_EQ(shot->energy, 6 + 1 + 3 + 2);
        std::string picture;
        for (const auto& [name, speedAndSource] : table) {
            if (shot->getSpriteFrame() == frame(name.c_str())) {
                picture = name;
                EXPECT_EQ(shot->speed, speedAndSource.first) << name;
                EXPECT_EQ(shot->bulletSource, speedAndSource.second) << name;
            }
        }
        // An unknown picture matches no row and leaves the name empty, which stops the test before
        // it can be counted as a weapon.
        ASSERT_FALSE(picture.empty());
        seen.insert(picture);
    }
    // If the four weapons are equally likely, the chance that 60 draws miss one of them is about 4
    // * 0.75^60, or roughly one in eight million.
    EXPECT_EQ(seen.size(), 4u) << "every weapon comes up in 60 draws";
}

TEST_F(ShootingTest, HeroFacesTheAimMarker)
{
    struct Case {
        float markerX;
        bool flipped;
    };
    // The comparison is strict: a marker exactly at the hero's x leaves him unflipped.
    const Case cases[] = {{kHeroPosition.x - 1.0f, true}, {kHeroPosition.x + 1.0f, false}, {kHeroPosition.x, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markerX);
        shootOnce(Vec2{c.markerX, 80.0f});
        EXPECT_EQ(layer_->hero->flipped, c.flipped);
    }
}

TEST_F(ShootingTest, FriendsFireOnEverySecondVolley)
{
    struct Case {
        const char* what;
        int friendCount;
        bool shadow;
        size_t oddVolley;
        size_t evenVolley;
    };
    // An odd volley is the hero alone, an even one the hero and his friends: 1 + 5 = 6. The skill
    // doubles both, to 2 and 12.
    const Case cases[] = {
        {"no friends", 0, false, 1, 1},
        {"three friends", 3, false, 1, 4},
        {"five friends", 5, false, 1, 6},
        {"five friends under SHADOW", 5, true, 2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lists, counter and skill flag carry over on the shared layer. The counter must start at
        // 0 for volley 1 to be the hero's alone, and the missile list must be empty because the
        // growth is measured from 0.
        layer_->friends.clear();
        layer_->heroMissiles.clear();
        layer_->straightBodies.clear();
        layer_->friendVolleyCounter = 0;
        layer_->shadowActive = false;
        for (int i = 0; i < c.friendCount; ++i) {
            Hero* buddy = addFriend(5 + i, Vec2{20.0f + 10.0f * i, 40.0f});
            if (c.shadow) {
                giveShadow(*buddy);
            }
        }
        if (c.shadow) {
            giveShadow(*layer_->hero);
            layer_->shadowActive = true;
        }
        size_t before = 0;
        for (int volley = 1; volley <= 4; ++volley) {
            layer_->Shoot(above());
            const size_t made = layer_->heroMissiles.size() - before;
            EXPECT_EQ(made, volley % 2 == 1 ? c.oddVolley : c.evenVolley) << "volley " << volley;
            EXPECT_EQ(layer_->straightBodies.size(), layer_->heroMissiles.size());
            before = layer_->heroMissiles.size();
        }
    }
}

TEST_F(ShootingTest, PausedBattleFiresNothingAndTheAlternationWaits)
{
    addFriend(5, Vec2{20.0f, 40.0f});
    layer_->Shoot(above());
    layer_->pauseLayer();
    layer_->Shoot(above());
    layer_->Shoot(above());
    EXPECT_EQ(layer_->heroMissiles.size(), 1u);
    // The counter is checked by itself because two counted calls would bring the alternation back
    // to the same turn, and the bullet counts alone would look right.
    EXPECT_EQ(layer_->friendVolleyCounter, 1);
    layer_->resumeLayer();
    layer_->Shoot(above());
    EXPECT_EQ(layer_->heroMissiles.size(), 3u) << "the friends' turn survived the pause";
}

TEST_F(ShootingTest, FriendBulletsCarryTheirOwnPictureSpeedDamageAndAim)
{
    struct Case {
        int id;
        const char* picture;
        int speed;
        float shift;
    };
    // Olsa (5) takes the speed of the hero's bullet of the same volley: 120 with the spike.
    const Case cases[] = {
        {5, "heroWeapon2_0.png", 120, -10.0f},
        {6, "heroWeapon13_0.png", 120, -5.0f},
        {7, "heroWeapon0_0.png", 70, 0.0f},
        {8, "heroWeapon3_0.png", 100, 5.0f},
        {9, "heroWeapon11_0.png", 110, 10.0f},
    };
    layer_->selectedHero = 1;
    const Vec2 target{70.0f, 90.0f};
    std::map<int, Hero*> buddies;
    for (const Case& c : cases) {
        buddies[c.id] = addFriend(c.id, Vec2{10.0f * (c.id - 4), 40.0f});
        // Friend levels are indexed from 0 by id - 5, while the rebirth levels below are indexed
        // by the id itself.
        layer_->friendLevels[static_cast<size_t>(c.id - 5)] = c.id;  // level = id, to tell them apart
    }
    layer_->reviveLevels[7] = 4;
    layer_->aimMarker->setPosition(target);
    layer_->Shoot(target);
    layer_->Shoot(target);
    // The first volley gives the hero's bullet, the second the hero's and five from the friends: 1
    // + 6 = 7.
    ASSERT_EQ(layer_->heroMissiles.size(), 7u);
    for (size_t i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        // Entries 0 and 1 are the hero's bullets of the two volleys; the friends' follow in the
        // order they were added.
        Droppable* shot = layer_->heroMissiles[2 + i];
        const Vec2 from = buddies[c.id]->getPosition();
        // Each friend aims at a point shifted sideways from the target, from -10 for id 5 to +10
        // for id 9, so the bullets spread out. For id 5 at x = 10 the horizontal part is 70 - 10 -
        // 10 = 50.
        const double heading = std::atan2(target.y - from.y, target.x + c.shift - from.x) * 180.0 / 3.14;
        EXPECT_EQ(shot->getSpriteFrame(), frame(c.picture));
        EXPECT_EQ(shot->speed, c.speed);
        // Level plus 1, a rebirth bonus for id 7 only, then 2: id 5 gives 5 + 1 + 2 = 8 and id 7
        // gives 7 + 1 + 4 + 2 = 14.
        EXPECT_EQ(shot->energy, c.id + 1 + (c.id == 7 ? 4 : 0) + 2);
        EXPECT_EQ(shot->bulletSource, c.id);
        EXPECT_EQ(shot->trailKind, 3);
        EXPECT_EQ(shot->angleDeg, static_cast<int>(heading));
        EXPECT_EQ(shot->getPosition(), from);
        EXPECT_EQ(shot->getNumberOfRunningActions(), 1u) << "friend bullets always spin";
        EXPECT_EQ(buddies[c.id]->flipped, from.x > target.x);
    }
}

TEST_F(ShootingTest, ShadowCopiesStartAtTheSilhouetteAndFlyParallel)
{
    giveShadow(*layer_->hero);
    layer_->shadowActive = true;
    layer_->selectedHero = 1;
    const Vec2 target{100.0f, 70.0f};
    layer_->aimMarker->setPosition(target);
    layer_->Shoot(target);
    ASSERT_EQ(layer_->heroMissiles.size(), 2u);
    Droppable* first = layer_->heroMissiles[0];
    Droppable* copy = layer_->heroMissiles[1];
    // The silhouette is a child of the hero, so its position is relative to him and has to be
    // added to his to compare with a bullet in the batch.
    EXPECT_EQ(copy->getPosition(), kHeroPosition + layer_->hero->shadow->getPosition());
    // The copy takes over the first bullet's angle instead of aiming from its own start, which
    // keeps the two paths parallel.
    EXPECT_EQ(copy->angleDeg, first->angleDeg);
    EXPECT_FLOAT_EQ(copy->getRotation(), first->getRotation());
    EXPECT_EQ(copy->energy, first->energy);
    EXPECT_EQ(copy->getSpriteFrame(), first->getSpriteFrame());

    // Off: the silhouette stays, the copies stop.
    layer_->shadowActive = false;
    layer_->Shoot(target);
    EXPECT_EQ(layer_->heroMissiles.size(), 3u);
}

TEST_F(ShootingTest, ShootingTutorialEndsOnTheFirstFriendVolleyAfterTheThirdTick)
{
    struct Case {
        int counterBefore;
        int countAfterThisCall;
    };
    // With the alternation at 1 the call is the friends' turn and ends the tutorial at once.
    const Case cases[] = {{1, 4}, {0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counterBefore);
        layer_->shootTutorialActive = true;
        layer_->tutorialShotCount = 3;
        layer_->friendVolleyCounter = c.counterBefore;
        layer_->pauseLayer();
        layer_->resumeLayer();
        layer_->Shoot(above());
        EXPECT_EQ(layer_->tutorialShotCount, c.countAfterThisCall);
    }
    // The last case began with the counter at 0 and used the hero's turn, so this call is the
    // friends' turn and moves the count from 3 to 4. No friends are added here: the turn counts,
    // not their bullets.
    layer_->Shoot(above());
    EXPECT_EQ(layer_->tutorialShotCount, 4);
}

TEST_F(ShootingTest, FindTargetPicksTheNearestMonsterInRange)
{
    EXPECT_EQ(layer_->findTarget(1000), nullptr);
    // Distances from the hero by |dx| + |dy|: 30, 20 (twice), 50.
    const Vec2 offsets[] = {{30.0f, 0.0f}, {-10.0f, 10.0f}, {0.0f, -20.0f}, {25.0f, 25.0f}};
    std::vector<game::EnemyBase*> monsters;
    for (const Vec2& offset : offsets) {
        game::EnemyBase* monster = game::EnemyBase::createEnemy(0, 10, 0.0f, "hero15_0.png", 0, 0, 0, 0, 0);
        monster->setPosition(kHeroPosition + offset);
        layer_->batch->addChild(monster);
        layer_->enemies.pushBack(monster);
        monsters.push_back(monster);
    }
    struct Case {
        int range;
        game::EnemyBase* expected;
    };
    // The ranges also tell the sum from the straight-line distance: the second monster is only
    // about 14.1 away in a straight line, yet at range 20 it is not found because 10 + 10 is not
    // below 20.
    const Case cases[] = {
        {1000, monsters[1]},  // a tie goes to the first in the list
        {21, monsters[1]},
        {20, nullptr},  // the sum must lie below the range
        {0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        EXPECT_EQ(layer_->findTarget(c.range), c.expected);
    }
}

} // namespace
} // namespace battle_input
