/*
 * Turns a shot at a point into bullets and finds the nearest enemy in range. Shoot takes a weapon
 * row from the selected hero, works out damage and heading, and passes each bullet to one local
 * helper that builds it, turns its picture and enters it in the batch and two body lists. The hero
 * fires on every accepted call and the friends on every second one, counted in a member that lasts
 * between calls. An active shadow adds a parallel copy of a shot.
 */
#include "game/battle/HelloWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/time/Actions.h"
#include "game/actors/Droppable.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Hero.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

constexpr int kBulletTag = 3;
constexpr int kHeroTrail = 4;
constexpr int kFriendTrail = 3;
// A spinning bullet turns by a random step every this many seconds.
constexpr float kSpinStepTime = 0.3f;

enum class Orientation { Spin, Spike, Fire };

struct Weapon {
    const char* picture;
    int speed;
    // For the hero's bullets this comes from the weapon table; a friend's bullet carries its hero
    // id, 5 to 9, in the same field.
    int bulletSource;
    Orientation orientation;
};

// Indexed by weapon number: plain shot, spike, ice ball, fire.
constexpr Weapon kWeapons[] = {
    {"heroWeapon0_0.png", 80, 912, Orientation::Spin},
    {"spike.png", 120, 912, Orientation::Spike},
    {"iceBall.png", 80, 914, Orientation::Spin},
    {"fire0_0.png", 80, 915, Orientation::Fire},
};
constexpr int kWeaponCount = 4;

struct FriendWeapon {
    const char* picture;
    int speed;     // 0: the speed of the hero's bullet of the same volley
    // Added to the target's x before the friend's heading is taken, so friends 5 to 9 aim from 10
    // units left to 10 units right of the point and their shots spread.
    float aimShift;
};

// Indexed by HeroId - 5.
constexpr FriendWeapon kFriendWeapons[] = {
    {"heroWeapon2_0.png", 0, -10.0f},
    {"heroWeapon13_0.png", 120, -5.0f},
    {"heroWeapon0_0.png", 70, 0.0f},
    {"heroWeapon3_0.png", 100, 5.0f},
    {"heroWeapon11_0.png", 110, 10.0f},
};
constexpr int kFirstFriendId = 5;
constexpr size_t kMaxFriendsFiring = 5;

// Base damage of the player's bullet by weapon (hero 4's is its level whatever it draws).
int heroBaseDamage(int weapon, int fravikLevel)
{
    switch (weapon) {
    case 1:
        return 20;
    case 2:
        return fravikLevel + 1;
    case 3:
        return 3;
    default:
        return 1;
    }
}

void orient(Droppable& bullet, Orientation orientation, double heading)
{
    switch (orientation) {
    case Orientation::Spin: {
        const int start = engine::randomInt() % 720 - 360;
        // For a non-negative random number the step is -360 to 359 degrees, so a bullet may spin
        // either way, or not at all when the step is 0.
        const int step = engine::randomInt() % 720 - 360;
        bullet.setRotation(static_cast<float>(start));
        bullet.runAction(engine::RepeatForever::create(
            engine::RotateBy::create(kSpinStepTime, static_cast<float>(step))));
        break;
    }
    // Spike and fire turn against the heading with offsets half a circle apart: for heading 90 the
    // spike gets 0 and the fire -180.
    case Orientation::Spike:
        bullet.setRotation(static_cast<float>(90.0 - heading));
        break;
    case Orientation::Fire:
        bullet.setRotation(static_cast<float>(-heading - 90.0));
        bullet.runAnimation("fire", true);
        bullet.setScale(1.5f);
        break;
    }
}

} // namespace

void HelloWorld::Shoot(const engine::Vec2& target)
{
    if (paused || !hero || !batch) {
        return;
    }
    // S1 keeps selectedHero in 0..4; hero 4 draws its weapon afresh for every volley.
    const int heroId = std::clamp(selectedHero, 0, kSelectableHeroCount - 1);
    const int weaponNumber = heroId == Tobble ? engine::randomInt() % kWeaponCount : heroId;
    const Weapon& weapon = kWeapons[weaponNumber];
    const int baseDamage = heroId == Tobble ? tobbleLevel + 1 : heroBaseDamage(weaponNumber, fravikLevel);
    // With revive level 0 the spike does 20 + 0 + 2 = 22 damage and the plain shot 1 + 0 + 2 = 3.
    const int damage = baseDamage + getReviveLevel(heroId) + 2;

    const engine::Vec2 heroPosition = hero->getPosition();
    const double heading = GameManager::getAngle(target, heroPosition);
    const auto fire = [&](const engine::Vec2& from, const char* picture, int speed, int bulletDamage,
                          int source, Orientation orientation, double bulletHeading, int trail) {
        Droppable* bullet =
            Droppable::createDroppable(kBulletTag, bulletDamage, static_cast<float>(speed), picture);
        bullet->setPosition(from);
        orient(*bullet, orientation, bulletHeading);
        bullet->playerMissile = true;
        bullet->bulletSource = source;
        bullet->angleDeg = static_cast<int>(bulletHeading);
        bullet->trailKind = trail;
        batch->addChild(bullet);
        straightBodies.pushBack(bullet);
        heroMissiles.pushBack(bullet);
    };

    fire(heroPosition, weapon.picture, weapon.speed, damage, weapon.bulletSource, weapon.orientation, heading,
         kHeroTrail);
    engine::Sprite* const heroShadow = hero->shadow;
    // The shadow's copy keeps the hero's heading, so the two fly parallel.
    if (shadowActive && heroShadow != nullptr) {
        fire(heroPosition + heroShadow->getPosition(), weapon.picture, weapon.speed, damage, weapon.bulletSource,
             weapon.orientation, heading, kHeroTrail);
    }
    const float aimX = aimMarker ? aimMarker->getPositionX() : target.x;
    hero->setFlippedX(heroPosition.x > aimX);

    ++friendVolleyCounter;
    // The first accepted call raises the counter to 1 and stops here; the second reaches 2, resets
    // it and lets the friends fire. This return also skips the tutorial step at the end.
    if (friendVolleyCounter < 2) {
        return;
    }
    friendVolleyCounter = 0;
    for (size_t i = 0; i < friends.size() && i < kMaxFriendsFiring; ++i) {
        Hero* const buddy = friends[i];
        const int id = buddy->getTag();
        // The list may lack some friends, so weapon and level are found by the id in the tag, not
        // by the place in the list.
        if (id < kFirstFriendId || id >= kFirstFriendId + static_cast<int>(std::size(kFriendWeapons))) {
            continue;
        }
        const FriendWeapon& friendWeapon = kFriendWeapons[id - kFirstFriendId];
        // Friend 5 has speed 0 and so flies at 120 beside a spike and at 80 beside the other
        // weapons.
        const int speed = friendWeapon.speed > 0 ? friendWeapon.speed : weapon.speed;
        const int friendDamage = friendLevels[static_cast<size_t>(id - kFirstFriendId)] + 1 + getReviveLevel(id) + 2;
        const engine::Vec2 friendPosition = buddy->getPosition();
        const double friendHeading =
            GameManager::getAngle(target + engine::Vec2{friendWeapon.aimShift, 0.0f}, friendPosition);
        fire(friendPosition, friendWeapon.picture, speed, friendDamage, id, Orientation::Spin, friendHeading,
             kFriendTrail);
        buddy->setFlippedX(friendPosition.x > aimX);
        engine::Sprite* const friendShadow = buddy->shadow;
        if (shadowActive && heroShadow != nullptr && friendShadow != nullptr) {
            fire(friendPosition + friendShadow->getPosition(), friendWeapon.picture, speed, friendDamage, id,
                 Orientation::Spin, friendHeading, kFriendTrail);
        }
    }
    // Moving the count on from 3 to 4 keeps the next volley from closing the helper and resuming
    // the layer again.
    if (shootTutorialActive && tutorialShotCount == 3) {
        tutorialShotCount = 4;
        if (HudLayer* const hudLayer = hud.get()) {
            hudLayer->HideTutrorialHelper();
        }
        resumeLayer();
    }
}

// Distance is the sum of the x and y differences, not the straight line: an enemy 30 across and 40
// up counts as 70 and is outside a range of 60. The range itself is excluded, a tie keeps the
// enemy earlier in the list, and the result is null without a hero or an enemy in range.
EnemyBase* HelloWorld::findTarget(int range) const
{
    EnemyBase* nearest = nullptr;
    float nearestDistance = 0.0f;
    if (!hero) {
        return nullptr;
    }
    const engine::Vec2 from = hero->getPosition();
    for (EnemyBase* enemy : enemies) {
        const engine::Vec2 at = enemy->getPosition();
        const float distance = std::fabs(at.x - from.x) + std::fabs(at.y - from.y);
        if (distance < static_cast<float>(range) && (nearest == nullptr || distance < nearestDistance)) {
            nearest = enemy;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace game
