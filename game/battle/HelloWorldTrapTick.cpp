// The combat step of the physics tick: projectile hits, the traps' own actions,
// their contact with monsters and the status timers they leave on monsters.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/time/Actions.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Missile.h"
#include "game/actors/Trap.h"
#include "game/battle/HelloWorld.h"
#include "game/services/GameManager.h"
#include "game/services/GameTypes.h"

namespace game {

namespace {

// A cheap height test made before a box is built; a gap of exactly 50 still passes.
constexpr float kHitReachY = 50.0f;
// A projectile's tag names its flight list, so 1 has to go with fallingBodies and 3 with
// straightBodies, as in flightListOf.
constexpr int kFallingTag = 1;
constexpr int kStraightTag = 3;
constexpr int kIceTrapSource = 8;
constexpr int kMaceSource = 9;
constexpr int kNeedleSource = 12;
constexpr int kHeroIceSource = 914;
constexpr int kHeroFireSource = 915;
constexpr int kBombRadius = 40;
// Monsters with tags up to 24 can be knocked back by projectiles; the hand trap treats higher tags
// as big until wave 100 is past.
constexpr int kBigMonsterTag = 24;
constexpr int kHandWaveLimit = 100;

constexpr int kEffectBulletHit = 2;
constexpr int kEffectExplosion = 4;

bool isIceSource(int source)
{
    return source == kIceTrapSource || source == kHeroIceSource;
}

// d / 4, never below 1.
int quarterOf(int power)
{
    // Integer division drops the remainder: 11 gives 2, and 0 to 7 all give 1.
    return std::max(1, power / 4);
}

bool isSmall(int skill)
{
    return skill == SLIM || skill == LIGHT;
}

// The projectile's picture, made positive when the picture is mirrored.
engine::Rect pictureRect(const Droppable& body)
{
    const engine::Size content = body.getContentSize();
    float w = content.width * body.getScaleX();
    float h = content.height * body.getScaleY();
    const engine::Vec2 at = body.getPosition();
    float x = at.x - w / 2.0f;
    float y = at.y - h / 2.0f;
    // A mirrored body has a negative scale. With x 100 and width -20 the left edge starts at 110;
    // flipping gives width 20 and x 90, the same 90 to 110 span as unmirrored.
    if (w < 0.0f) {
        w = -w;
        x -= w;
    }
    if (h < 0.0f) {
        h = -h;
        y -= h;
    }
    return engine::Rect{x, y, w, h};
}

// What the shots' walk reads of a monster. A walk that meets nothing changes nothing, so
// the monsters are read again only after a hit.
struct Candidate {
    EnemyBase* monster = nullptr;
    float y = 0.0f;
    int skill = 0;
    bool dying = false;
    // The box is built on first need and reused for later shots, until a hit makes the list be
    // read again.
    bool boxKnown = false;
    engine::Rect box;
};

// Scratch kept between ticks, so a pass allocates nothing once the lists stop growing.
// Held bodies stay alive for the step that took them, as a copy of the list would.
struct Scratch {
    std::vector<Candidate> candidates;
    std::vector<engine::RefPtr<Droppable>> shots;
    std::vector<Droppable*> spent;
    std::vector<engine::RefPtr<EnemyBase>> monsters;
    std::vector<engine::RefPtr<Trap>> traps;
};

Scratch& scratch()
{
    // trapActions and contactsAndTimers share the traps list, so they must run one after the other
    // and not call each other.
    thread_local Scratch kept;
    return kept;
}

template <class T>
void hold(std::vector<engine::RefPtr<T>>& held, const engine::RefVector<T>& list)
{
    held.assign(list.begin(), list.end());
}

template <class T>
bool holdsSame(const std::vector<engine::RefPtr<T>>& held, const engine::RefVector<T>& list)
{
    return std::equal(held.begin(), held.end(), list.begin(), list.end(),
                      [](const engine::RefPtr<T>& a, const T* b) { return a.get() == b; });
}

void readCandidates(std::vector<Candidate>& candidates, const engine::RefVector<EnemyBase>& monsters)
{
    candidates.clear();
    for (EnemyBase* monster : monsters) {
        candidates.push_back(
            Candidate{monster, monster->getPositionY(), monster->specialSkill, monster->dying, false, engine::Rect{}});
    }
}

// A rolling mace left its tile, so a trap standing there since owns the record.
bool ownsRecord(const HelloWorld& world, const Trap& trap)
{
    for (const Trap* other : world.traps) {
        if (other != &trap && !other->rolling && other->tileCoord == trap.tileCoord) {
            return false;
        }
    }
    return true;
}

void clearOwnRecord(HelloWorld& world, const Trap& trap)
{
    if (ownsRecord(world, trap)) {
        world.RemoveTrapRecord(trap.tileCoord);
    }
}

// Leaves the map record alone, so a caller that wants the tile freed calls clearOwnRecord as well.
// fallingBodies is included because a rolling mace is in both lists.
void removeTrap(HelloWorld& world, Trap& trap)
{
    // The lists may hold the last references, so this one keeps the trap alive for the calls after
    // the erasing.
    const engine::RefPtr<Trap> keep(&trap);
    world.traps.eraseObject(&trap);
    world.fallingBodies.eraseObject(&trap);
    trap.stopAllActions();
    trap.removeFromParentAndCleanup(true);
}

// The flight list must be the one flightListOf gives for the shot's tag, or a spent shot would
// stay in it after projectileHits.
void launch(HelloWorld& world, Droppable& shot, engine::RefVector<Droppable>& flight)
{
    if (world.batch) {
        world.batch->addChild(&shot);
    }
    world.heroMissiles.pushBack(&shot);
    flight.pushBack(&shot);
}

engine::RefVector<Droppable>* flightListOf(HelloWorld& world, int tag)
{
    switch (tag) {
    case 0: return &world.chasingMissiles;
    case 1: return &world.fallingBodies;
    case 2: return &world.customPathBodies;
    case 3: return &world.straightBodies;
    default: return nullptr;
    }
}

// ---- step 1 ------------------------------------------------------------------

// Applies one projectile to the first monster it meets; true when it was spent.
// `candidates` mirror the monster list as it is; nothing changes it before the first hit,
// which ends the walk.
bool strike(HelloWorld& world, Droppable& shot, std::vector<Candidate>& candidates)
{
    const engine::Rect rect = pictureRect(shot);
    const int source = shot.bulletSource;
    const float shotY = shot.getPositionY();
    for (Candidate& candidate : candidates) {
        if (candidate.dying) {
            continue;
        }
        const float dy = candidate.y - shotY;
        if (dy > kHitReachY || dy < -kHitReachY) {
            continue;
        }
        const int skill = candidate.skill;
        if (source == kNeedleSource && skill != SKY) {
            continue;
        }
        EnemyBase* const monster = candidate.monster;
        if (!candidate.boxKnown) {
            candidate.box = monster->demageBoundingBox();
            candidate.boxKnown = true;
        }
        if (!candidate.box.intersectsRect(rect)) {
            continue;
        }

        const engine::Vec2 where = monster->getPosition();
        // An invulnerable monster, or one with no energy left, takes no damage but still uses up
        // the shot.
        if (!monster->invulnerable && monster->energy > 0) {
            const bool ice = isIceSource(source);
            const bool fire = source == kHeroFireSource;
            int damage = shot.energy;
            // Ice on ICE and fire on FLAME do no damage, yet HitEnemy is still called with 0.
            if ((ice && skill == ICE) || (fire && skill == FLAME)) {
                damage = 0;
            }
            const bool knockBack = !ice && monster->getTag() <= kBigMonsterTag;
            const int critical = 10 + (shot.trailKind == 3 || shot.trailKind == 4 ? 20 : 0);
            // A killing hit can take the monster off the list, so this reference holds it until
            // the hit has been dealt with.
            const engine::RefPtr<EnemyBase> keep(monster);
            // HitEnemy returns true when the monster died, so ice and fire mark survivors only.
            if (!world.HitEnemy(monster, damage, critical, knockBack)) {
                if (ice && skill != ICE && skill != BOSS) {
                    monster->freezeTime = (isSmall(skill) || skill == HEAVY) ? 0.6f : 1.0f;
                }
                if (fire && skill != FLAME) {
                    // Burns do not add up: with 5 points left, a shot of 3 leaves 5 and a shot of
                    // 8 makes it 8.
                    monster->burnPoints = std::max(monster->burnPoints, shot.energy);
                }
            }
        }
        world.runEffect(kEffectBulletHit, where);
        return true;
    }
    return false;
}

// Walks a held copy of the shots and takes the spent ones off the world's lists only after the
// walk. A shot is spent on at most one monster, and a later shot sees what the earlier ones did
// because the candidates are read again after each hit.
void projectileHits(HelloWorld& world)
{
    Scratch& kept = scratch();
    std::vector<engine::RefPtr<Droppable>>& shots = kept.shots;
    std::vector<Droppable*>& spent = kept.spent;
    hold(shots, world.heroMissiles);
    spent.clear();
    readCandidates(kept.candidates, world.enemies);
    for (const engine::RefPtr<Droppable>& shot : shots) {
        if (strike(world, *shot, kept.candidates)) {
            spent.push_back(shot.get());
            // A hit may have pushed, frozen or killed monsters.
            readCandidates(kept.candidates, world.enemies);
        }
    }
    // `shots` still holds every spent one.
    for (Droppable* shot : spent) {
        shot->stopAllActions();
        world.heroMissiles.eraseObject(shot);
        if (engine::RefVector<Droppable>* const flight = flightListOf(world, shot->getTag())) {
            flight->eraseObject(shot);
        }
        shot->removeFromParentAndCleanup(true);
    }
    spent.clear();
    shots.clear();
    kept.candidates.clear();
}

// ---- step 2 ------------------------------------------------------------------

void explode(HelloWorld& world, Trap& bomb, int power)
{
    const engine::RefPtr<Trap> keep(&bomb);
    const engine::Vec2 where = bomb.getPosition();
    clearOwnRecord(world, bomb);
    world.splashDemage(where, kBombRadius, power);
    world.runEffect(kEffectExplosion, where);
    removeTrap(world, bomb);
}

void dropSpike(HelloWorld& world, Trap& trap, int power)
{
    trap.OnFire();
    Missile* const spike = Missile::createMissile(kFallingTag, power, 0, 0.0f, "topSpike.png");
    spike->playerMissile = true;
    spike->setPosition(trap.getPosition());
    launch(world, *spike, world.fallingBodies);
}

void shootIce(HelloWorld& world, Trap& trap, int power)
{
    trap.OnFire();
    // The oldest monster, wherever it is.
    const engine::Vec2 target = world.enemies.front()->getPosition();
    const int heading = static_cast<int>(GameManager::getAngle(trap.getPosition(), target) - 180.0);
    Missile* const shot = Missile::createMissile(kStraightTag, power, heading, 90.0f, "iceBall.png");
    shot->bulletSource = kIceTrapSource;
    shot->setPosition(trap.getPosition());
    launch(world, *shot, world.straightBodies);
}

void shootNeedle(HelloWorld& world, Trap& trap, int power)
{
    trap.OnFire();
    // For a non-negative random number the remainder is 0 to 39, so the heading lies between 71
    // and 110.
    const int heading = 110 - engine::randomInt() % 40;
    Missile* const needle = Missile::createMissile(kStraightTag, power, heading, 90.0f, "heroWeapon16_1.png");
    needle->setColor(engine::Color3B{100, 255, 255});
    needle->bulletSource = kNeedleSource;
    needle->setPosition(trap.getPosition() + engine::Vec2{0.0f, 7.0f});
    launch(world, *needle, world.straightBodies);
}

// Gives each trap its turn over a held copy, because an exploding bomb leaves the world's list
// during the walk.
void trapActions(HelloWorld& world, float dt)
{
    std::vector<engine::RefPtr<Trap>>& held = scratch().traps;
    hold(held, world.traps);
    for (const engine::RefPtr<Trap>& kept : held) {
        Trap* const trap = kept.get();
        // Traps only leave the list during the step, so an unchanged size means none left.
        if (world.traps.size() != held.size() && !world.traps.contains(trap)) {
            continue;
        }
        trap->Update(dt);
        // Levels for trap kinds start at index 10, so kind 3 reads level 13.
        const int power = trap->GetPower() + world.getReviveLevel(10 + trap->kind);
        switch (trap->kind) {
        // These three start again by themselves once the cooldown is over, whether or not a
        // monster is near; contact then looks at activeTimer.
        case Freezer:
        case Hand:
        case WallSpike:
            if (trap->cooldownTimer <= 0.0f) {
                trap->OnFire();
            }
            break;
        // contact sets the bomb off through OnFire, and the explosion comes here when activeTimer
        // has run down to zero.
        case Bomb:
            if (trap->activeTimer <= 0.0f) {
                explode(world, *trap, power);
            }
            break;
        case TopSpike:
            if (trap->ready) {
                dropSpike(world, *trap, power);
            }
            break;
        // With no monsters the trap holds its shot, as shootIce aims at the first one in the list.
        case IceBall:
            if (trap->ready && !world.enemies.empty()) {
                shootIce(world, *trap, power);
            }
            break;
        case Cactus:
            if (trap->ready) {
                shootNeedle(world, *trap, power);
            }
            break;
        default:
            break;
        }
    }
    held.clear();
}

// ---- step 3 ------------------------------------------------------------------

void burn(EnemyBase& monster, int power)
{
    const int skill = monster.specialSkill;
    // FLAME gets 0, which leaves a burn it already has; at power 10 a small monster gets 2 and
    // others the full 10. The damage itself is dealt by statusTimers.
    const int value = skill == FLAME ? 0 : isSmall(skill) ? quarterOf(power) : power;
    monster.burnPoints = std::max(monster.burnPoints, value);
}

// Returns false once the monster is dead.
bool freeze(HelloWorld& world, EnemyBase& monster, int power)
{
    const int skill = monster.specialSkill;
    // The default is full damage and 1.4 s. At power 20, a small monster takes 20 and 0.6 s, HEAVY
    // and BOSS take 5 and 0.6 s, and ICE takes neither.
    int damage = power;
    float time = 1.4f;
    if (skill == ICE) {
        damage = 0;
        time = 0.0f;
    } else if (isSmall(skill)) {
        time = 0.6f;
    } else if (skill == HEAVY || skill == BOSS) {
        damage = quarterOf(power);
        time = 0.6f;
    }
    if (damage > 0 && world.HitEnemy(&monster, damage, 0, false)) {
        return false;
    }
    // statusTimers turns this time into loss of control; the hit comes first so that a dead
    // monster is not frozen.
    if (time > 0.0f) {
        monster.freezeTime = time;
    }
    monster.UpdateSideEffect();
    return true;
}

// Returns false once the monster is dead. A worn-out wall leaves the trap list.
bool wallContact(HelloWorld& world, Trap& wall, EnemyBase& monster, int power)
{
    if (monster.wallHitCooldown <= 0.0f) {
        // A blow costs the wall 1 energy, or 10 from a BOSS, so a wall with 30 lasts three BOSS
        // blows.
        const int wear = monster.specialSkill == BOSS ? 10 : 1;
        const bool killed = world.HitEnemy(&monster, power, 0, true);
        if (!killed) {
            monster.wallHitCooldown = 0.7f;
        }
        // The wall wears even when its own blow killed the monster, so the kill is reported only
        // after this.
        wall.energy -= wear;
        wall.showEnergy();
        if (wall.energy < 1) {
            clearOwnRecord(world, wall);
            world.runEffect(kEffectBulletHit, wall.getPosition());
            removeTrap(world, wall);
        }
        if (killed) {
            return false;
        }
    }
    // Also runs during the cooldown, so the wall turns the monster round even when it deals no
    // blow.
    monster.velocity.x *= -100.0f;
    return true;
}

// Makes the mace a falling body while it stays in the trap list, so contact still finds it as it
// rolls. Clearing the record frees the tile for another trap.
void startRolling(HelloWorld& world, Trap& mace, const EnemyBase& monster)
{
    clearOwnRecord(world, mace);
    mace.speed = 0;
    mace.setTag(kFallingTag);
    mace.bulletSource = kMaceSource;
    mace.rolling = true;
    world.fallingBodies.pushBack(&mace);
    // A mace at x 120 met by a monster at x 100 gets moveLeft and heads towards it; at equal x it
    // gets moveRight.
    mace.moveLeft = mace.getPositionX() > monster.getPositionX();
    mace.moveRight = !mace.moveLeft;
}

bool handContact(HelloWorld& world, EnemyBase& monster, int power)
{
    const int skill = monster.specialSkill;
    const bool big = monster.getTag() > kBigMonsterTag && world.waveCounter <= kHandWaveLimit;
    if (world.HitEnemy(&monster, power, 10, true)) {
        return false;
    }
    if (skill != HEAVY && !big) {
        const engine::Vec2 tile = world.tileCoordForPosition(monster.getPosition());
        monster.dropThroughRow = static_cast<int>(tile.y) + 1;
        const float sx = monster.getScaleX();
        const float sy = monster.getScaleY();
        // The swelling takes 0.4 s and ends at the scale read above. The 0.7 s cooldown below
        // keeps a second hand from reading a half-swollen scale.
        engine::Action* const swell = engine::Sequence::create(engine::ScaleTo::create(0.2f, sx * 1.7f, sy * 1.7f),
                                                               engine::ScaleTo::create(0.2f, sx, sy));
        swell->setTag(EnemyBase::kSwellActionTag);
        monster.runAction(swell);
    }
    monster.handHitCooldown = 0.7f;
    return true;
}

// One trap against one monster whose box it meets; false once the monster is dead.
bool contact(HelloWorld& world, Trap& trap, EnemyBase& monster, int power)
{
    const int skill = monster.specialSkill;
    switch (trap.kind) {
    case Spike:
        // The cooldown is kept on the monster, so several spikes together still hit it about once
        // a second.
        if (monster.spikeHitCooldown <= 0.0f) {
            monster.spikeHitCooldown = 1.0f;
            const int damage = skill == HARD ? 0 : isSmall(skill) ? quarterOf(power) : power;
            return !world.HitEnemy(&monster, damage, 0, true);
        }
        return true;
    case Freezer:
        // A monster already without control is left alone, so standing on the trap does not keep
        // stretching the freeze.
        if (trap.activeTimer > 0.0f && !monster.noControl) {
            return freeze(world, monster, power);
        }
        return true;
    case Wall:
        return wallContact(world, trap, monster, power);
    case WallSpike:
        if (monster.spikeHitCooldown <= 0.0f && trap.activeTimer > 0.0f) {
            monster.spikeHitCooldown = 0.5f;
            return !world.HitEnemy(&monster, power, 0, true);
        }
        return true;
    case GasBurner:
    case Fire:
        burn(monster, power);
        return true;
    case Bomb:
        // OnFire is called only while activeTimer is above activeDuration, so a bomb already
        // counting down is not restarted by later contacts.
        if (trap.activeTimer > trap.activeDuration) {
            trap.OnFire();
        }
        return true;
    case MaceBall:
        // The first contact only sets the mace rolling; damage starts with a later one, and
        // squashTime then spares the monster for 3 s.
        if (!trap.rolling) {
            startRolling(world, trap, monster);
        } else if (monster.squashTime <= 0.0f) {
            if (world.HitEnemy(&monster, power, 0, true)) {
                return false;
            }
            monster.squashTime = 3.0f;
            monster.UpdateSideEffect();
        }
        return true;
    case Hand:
        if (trap.activeTimer > 0.0f && monster.handHitCooldown <= 0.0f) {
            return handContact(world, monster, power);
        }
        return true;
    default:
        // Flask, TopSpike, IceBall and Cactus act through what they throw or shoot.
        return true;
    }
}

// ---- step 4 ------------------------------------------------------------------

// Returns false once the monster is dead.
bool statusTimers(HelloWorld& world, EnemyBase& monster, float dt)
{
    // A burnTick of exactly 0 marks a fresh burn, whose first blow is doubled. With 5 points that
    // is 10 at once, then 4, 3, 2 and 1 about a second apart, 20 in all if no new burn comes in
    // between.
    if (monster.burnTick == 0.0f && monster.burnPoints > 0) {
        if (world.HitEnemy(&monster, 2 * monster.burnPoints, 0, true)) {
            return false;
        }
        monster.burnPoints -= 1;
        monster.burnTick = 1.0f;
        monster.UpdateSideEffect();
    }
    if (monster.burnPoints > 0 && monster.burnTick > 0.0f) {
        monster.burnTick -= dt;
        // The tick restarts at 1.0 and drops the overshoot, so even a long dt brings one blow here
        // per call.
        if (monster.burnTick < 0.0f) {
            monster.burnTick = 1.0f;
            if (world.HitEnemy(&monster, monster.burnPoints, 0, false)) {
                return false;
            }
            monster.burnPoints -= 1;
            monster.UpdateSideEffect();
        }
    }
    if (monster.freezeTime > 0.0f) {
        if (!monster.noControl) {
            // Frozen from this tick; the time counts from the next.
            monster.noControl = true;
            monster.UpdateSideEffect();
        } else {
            monster.freezeTime -= dt;
            if (monster.freezeTime <= 0.0f) {
                monster.noControl = false;
                monster.UpdateSideEffect();
            }
        }
    }
    // Cooldowns may end a little below zero, which is why the contact code tests for zero or less.
    if (monster.spikeHitCooldown > 0.0f) {
        monster.spikeHitCooldown -= dt;
    }
    if (monster.handHitCooldown > 0.0f) {
        monster.handHitCooldown -= dt;
    }
    if (monster.squashTime > 0.0f) {
        monster.squashTime -= dt;
        monster.UpdateSideEffect();
    }
    if (monster.wallHitCooldown > 0.0f) {
        monster.wallHitCooldown -= dt;
    }
    return true;
}

// Each monster meets the traps and then runs its timers, so a burn or freeze set by a contact
// takes hold in the same tick. Both lists are held copies, as kills and broken walls shrink the
// real ones.
void contactsAndTimers(HelloWorld& world, float dt)
{
    Scratch& kept = scratch();
    std::vector<engine::RefPtr<EnemyBase>>& monsters = kept.monsters;
    std::vector<engine::RefPtr<Trap>>& traps = kept.traps;
    hold(monsters, world.enemies);
    hold(traps, world.traps);
    for (const engine::RefPtr<EnemyBase>& held : monsters) {
        EnemyBase* const monster = held.get();
        // Monsters only leave the list during the step, as traps do.
        if (world.enemies.size() != monsters.size() && !world.enemies.contains(monster)) {
            continue;
        }
        bool alive = true;
        const bool sky = monster->specialSkill == SKY;
        // Only a contact can move or scale the monster, so the box is redone after one.
        engine::Rect box = monster->demageBoundingBox();
        for (const engine::RefPtr<Trap>& heldTrap : traps) {
            Trap* const trap = heldTrap.get();
            // A wall that broke on an earlier monster is gone; traps only leave the list here.
            if (!trap->ready || (world.traps.size() != traps.size() && !world.traps.contains(trap)) ||
                (sky && trap->kind != Wall)) {
                continue;
            }
            if (!trap->GetTargetRect().intersectsRect(box)) {
                continue;
            }
            const int power = trap->GetPower() + world.getReviveLevel(10 + trap->kind);
            if (!contact(world, *trap, *monster, power)) {
                alive = false;
                break;
            }
            box = monster->demageBoundingBox();
        }
        if (alive) {
            statusTimers(world, *monster, dt);
        }
        // The next monster meets the traps there are when its turn comes; a broken wall goes here.
        if (!holdsSame(traps, world.traps)) {
            hold(traps, world.traps);
        }
    }
    traps.clear();
    monsters.clear();
}

} // namespace

// Shots come first, so those launched by trapActions are tested on the next tick at the earliest.
// trapActions updates the traps before contactsAndTimers reads their ready flags and timers.
// Nothing is processed once runEnded is set.
void HelloWorld::missileUpdate(float dt)
{
    if (runEnded) {
        return;
    }
    projectileHits(*this);
    trapActions(*this, dt);
    contactsAndTimers(*this, dt);
}

} // namespace game
