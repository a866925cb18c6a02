/*
 * Handles the bodies that fly, fall or bounce, the removers that end their actions, and the last
 * stage of a teleport. The movers advance a body and then call a collision check, which either
 * puts the node at its new place or reports the body as finished. For straight, custom and chasing
 * shots the finished ones are gathered and removed after the walk. The removers take a node out of
 * the lists they know and then out of the scene, holding a reference meanwhile.
 */
#include "game/battle/HelloWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "engine/time/Actions.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Hero.h"
#include "game/actors/Trap.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

constexpr float kTileSize = 16.0f;
// Bodies further than this outside the map rectangle are gone for good.
constexpr float kOutsideMargin = 2.0f * kTileSize;
constexpr int kFlaskSource = 4;
constexpr int kMissileTagCustom = 2;

} // namespace

namespace {

int tileIdAt(const HelloWorld& layer, const engine::Vec2& tile)
{
    return layer.stageLayer ? static_cast<int>(layer.stageLayer->getTileGIDAt(tile)) : 0;
}

// Leaving upwards counts here too. On a map 20 columns wide a body is gone once x passes 320 + 32
// = 352. With no map there are no borders, so nothing counts as outside.
bool farOutsideMap(const HelloWorld& layer, const engine::Vec2& position)
{
    if (!layer.tileMap) {
        return false;
    }
    const engine::Size mapSize = layer.tileMap->getMapSize();
    const float width = mapSize.width * kTileSize;
    const float height = mapSize.height * kTileSize;
    return position.x < -kOutsideMargin || position.x > width + kOutsideMargin || position.y < -kOutsideMargin ||
           position.y > height + kOutsideMargin;
}

// A trap that ends by itself clears its tile record only while that record is
// still its own: no other trap stands there and the stored kind is its kind.
void clearOwnTrapRecord(HelloWorld& layer, Trap& trap)
{
    for (Trap* other : layer.traps) {
        if (other != &trap && other->tileCoord == trap.tileCoord) {
            return;
        }
    }
    const int column = static_cast<int>(trap.tileCoord.x);
    const int row = static_cast<int>(trap.tileCoord.y);
    if (readInt(trapRecordKey(keys::TrapType, column, row), keys::TrapType) == trap.kind) {
        layer.RemoveTrapRecord(trap.tileCoord);
    }
}

// A falling body that vanishes (a wall, a block under a spike, far off the map).
void dropFallingBody(HelloWorld& layer, Droppable& body)
{
    // The lists and the scene may own the last references, so one is held until the body has been
    // fully taken down.
    const engine::RefPtr<Droppable> keep(&body);
    layer.fallingBodies.eraseObject(&body);
    layer.heroMissiles.eraseObject(&body);
    layer.enemyMissiles.eraseObject(&body);
    if (auto* const enemy = dynamic_cast<EnemyBase*>(&body)) {
        layer.enemies.eraseObject(enemy);
    }
    if (auto* const trap = dynamic_cast<Trap*>(&body)) {
        clearOwnTrapRecord(layer, *trap);
        layer.traps.eraseObject(trap);
    }
    body.stopAllActions();
    body.unscheduleAllCallbacks();
    body.removeFromParentAndCleanup(true);
}

} // namespace

// Resolves one falling body. True means it has been taken out of fallingBodies, and gravityUpdate
// then breaks off its walk. False means it has moved to desiredPosition and goes on. A body ends
// far outside the map, in a block, or, for a flask, on the ground.
bool HelloWorld::checkDroppableMissileCollision(Droppable* body)
{
    if (body == nullptr) {
        return false;
    }
    const engine::RefPtr<Droppable> keep(body);
    // The node has not moved yet, so this is the place before the step. The block test for falling
    // spikes uses this cell, not the one the spike is about to enter.
    const engine::Vec2 p0 = body->getPosition();
    if (farOutsideMap(*this, body->desiredPosition)) {
        dropFallingBody(*this, *body);
        return true;
    }
    const engine::Vec2 t0 = tileCoordForPosition(p0);
    const int id0 = tileIdAt(*this, t0);

    if (body->playerMissile) {
        // A falling spike passes one-way and scenery cells and never lands.
        if (IsBlock(id0)) {
            runEffect(1, p0);
            dropFallingBody(*this, *body);
            return true;
        }
        body->setPosition(body->desiredPosition);
        return false;
    }

    if (body->velocity.y <= 0.0f) {
        const float lift = checkBottom(body);
        if (lift > 0.0f) {
            if (body->bulletSource == kFlaskSource) {
                // The splash needs the flask's own power, so it is dealt before the flask leaves
                // the lists. A body with this source that is not a Trap still explodes but deals
                // no splash here.
                auto* const flask = dynamic_cast<Trap*>(body);
                const engine::Vec2 where = body->getPosition();
                if (flask != nullptr) {
                    clearOwnTrapRecord(*this, *flask);
                    splashDemage(where, 20, flask->GetPower());
                    traps.eraseObject(flask);
                }
                runEffect(4, where);
                heroMissiles.eraseObject(body);
                fallingBodies.eraseObject(body);
                body->stopAllActions();
                body->removeFromParentAndCleanup(true);
                return true;
            }
            if (body->rolling) {
                // Rolling turns the body by 5 degrees for each unit travelled. A move of 2 to the
                // right gives +10 degrees, a move to the left turns it back.
                body->setRotation(body->getRotation() - (p0.x - body->desiredPosition.x) * 5.0f);
            }
            body->desiredPosition.y += lift;
            body->velocity.y = 0.0f;
        }
    }
    float probeDrop = 0.0f;
    // The small negative speed sends the body into the floor branch above if it is still unchanged
    // on the next call.
    if (body->velocity.y > 0.0f) {
        // Thrown upwards: the climb lasts one step; the node sinks out of the cell it overlaps.
        body->velocity.y = -0.0021f;
        const engine::Rect overlap = intersection(body->collisionBoundingBox(), tileRectFromTileCoords(t0));
        if (overlap.size.width > 0.0f && overlap.size.height > 0.0f) {
            probeDrop = overlap.size.height;
            body->setPositionY(body->getPositionY() - probeDrop);
        }
    }
    const float forward = body->flipped ? -1.0f : 1.0f;
    // The wall probe sits half a content width ahead of the old place, on the side the body faces,
    // and is lowered by the same amount as the node.
    const engine::Vec2 front{p0.x + forward * body->getContentSize().width / 2.0f, p0.y - probeDrop};
    if (IsBlock(tileIdAt(*this, tileCoordForPosition(front)))) {
        runEffect(1, front);
        dropFallingBody(*this, *body);
        return true;
    }
    body->setPosition(body->desiredPosition);
    return false;
}

// Moves a shot to desiredPosition and returns it when it is finished, or null while it flies on. A
// finished shot is already out of heroMissiles and enemyMissiles, but not out of the list the
// caller is walking. The caller has to erase it there and detach it.
Droppable* HelloWorld::checkForAndResolveCollisionsForMissile(Droppable* body)
{
    if (body == nullptr) {
        return nullptr;
    }
    // The cell is read before the move, so the test concerns the block the shot was in at the
    // start of the step.
    const engine::Vec2 t0 = tileCoordForPosition(body->getPosition());
    const int id0 = tileIdAt(*this, t0);
    body->setPosition(body->desiredPosition);
    bool struck = false;
    if (id0 != 0 && IsBlock(id0)) {
        const engine::Rect overlap = intersection(body->collisionBoundingBox(), tileRectFromTileCoords(t0));
        if (overlap.size.width > 0.0f && overlap.size.height > 0.0f) {
            // The spark belongs on the side where the shot entered: the left edge of the overlap
            // when it flies right, the right edge otherwise.
            const float sparkX = body->velocity.x > 0.0f ? overlap.origin.x : overlap.origin.x + overlap.size.width;
            runEffect(1, engine::Vec2{sparkX, overlap.origin.y + overlap.size.height / 2.0f});
            missileHitFlag = true;
            struck = true;
        }
    }
    // A shot that left the map ends without a spark.
    if (!struck && !farOutsideMap(*this, body->desiredPosition)) {
        return nullptr;
    }
    heroMissiles.eraseObject(body);
    enemyMissiles.eraseObject(body);
    // Shots with this tag also leave customPathBodies and the scene here. The pointer is still
    // returned afterwards, so the caller must hold a reference of its own.
    if (body->getTag() == kMissileTagCustom) {
        missileMoveDone(body);
    }
    return body;
}

void HelloWorld::gravityUpdateForStraight(float step)
{
    // Finished shots are gathered first, so the indexes of straightBodies stay valid during the
    // walk, and this list keeps them alive until they are detached.
    engine::RefVector<Droppable> struck;
    for (size_t i = 0; i < straightBodies.size(); ++i) {
        Droppable* const body = straightBodies[i];
        body->updatePositionForStraight(step);
        if (Droppable* const hit = checkForAndResolveCollisionsForMissile(body)) {
            struck.pushBack(hit);
        }
    }
    for (Droppable* body : struck) {
        straightBodies.eraseObject(body);
        body->stopAllActions();
        body->removeFromParentAndCleanup(true);
    }
}

void HelloWorld::missileEffectUpdate(float step)
{
    trailTimer += step;
    // Trail puffs appear at intervals and not on each tick. With steps of 0.016 the fourth tick
    // reaches 0.064 and fires. The timer then restarts at 0, and the surplus is not carried over.
    if (static_cast<double>(trailTimer) < 0.053) {
        return;
    }
    trailTimer = 0.0f;
    // The walk goes over a copy, so the list itself may change while effects are started.
    const engine::RefVector<Droppable> flying(heroMissiles);
    for (Droppable* body : flying) {
        // Trail kinds are numbered apart from effect kinds: 1 to 4 map to effects 5, 1, 6 and 7,
        // and other values leave no trail.
        switch (body->trailKind) {
        case 1: runEffect(5, body->getPosition()); break;
        case 2: runEffect(1, body->getPosition()); break;
        case 3: runEffect(6, body->getPosition()); break;
        case 4: runEffect(7, body->getPosition()); break;
        default: break;
        }
    }
}

// ---- end-of-action removers ---------------------------------------------------

void HelloWorld::enemyBaseMoveDone(engine::Node* node)
{
    if (node == nullptr) {
        return;
    }
    // The enemy list and the scene may hold the last references, and both are given up below. A
    // node that is no EnemyBase is detached all the same.
    const engine::RefPtr<engine::Node> keep(node);
    node->stopAllActions();
    node->unscheduleAllCallbacks();
    if (auto* const enemy = dynamic_cast<EnemyBase*>(node)) {
        enemies.eraseObject(enemy);
    }
    node->removeFromParentAndCleanup(true);
}

// The plain remover, for nodes that stand in no battle list. Anything kept in a list has to be
// erased there first, as coinWaitDone does.
void HelloWorld::spriteMoveDone(engine::Node* node)
{
    if (node == nullptr) {
        return;
    }
    const engine::RefPtr<engine::Node> keep(node);
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
}

// The coin leaves both coin lists before it leaves the scene. Otherwise coinMagnet and the
// bouncing update would go on moving a coin that is no longer shown.
void HelloWorld::coinWaitDone(engine::Node* node)
{
    if (auto* const coin = dynamic_cast<Droppable*>(node)) {
        const engine::RefPtr<Droppable> keep(coin);
        coinBodies.eraseObject(coin);
        bouncingCoins.eraseObject(coin);
        spriteMoveDone(coin);
        return;
    }
    spriteMoveDone(node);
}

// Takes a shot out of heroMissiles and customPathBodies only. If it also stands in another list,
// such as straightBodies, the owner of that list has to erase it.
void HelloWorld::missileMoveDone(engine::Node* node)
{
    if (node == nullptr) {
        return;
    }
    const engine::RefPtr<engine::Node> keep(node);
    if (auto* const body = dynamic_cast<Droppable*>(node)) {
        heroMissiles.eraseObject(body);
        customPathBodies.eraseObject(body);
    }
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
}

void HelloWorld::fireBulletMoveDone(engine::Node* node)
{
    missileMoveDone(node);
}

void HelloWorld::nodeMoveDone(engine::Node* node)
{
    spriteMoveDone(node);
}

// ---- movement that nothing in the battle schedules ------------------------------

void HelloWorld::gravityUpdateForFlyingOrSwimingEnemies(float dt)
{
    const float step = std::min(dt, 0.05f);
    // The walk uses a copy, because the hooks run by the collision pass may change the list.
    // Enemies of other moving types are skipped.
    for (EnemyBase* enemy : engine::RefVector<EnemyBase>(flyingEnemies)) {
        if (enemy->movingType == 11 || enemy->movingType == 18) {
            enemy->updatePositionToFlyToFollowTarget(step);
            checkForAndResolveCollisions(enemy);
        }
    }
}

void HelloWorld::gravityUpdateForCoins(float dt)
{
    const float step = std::min(dt, 0.05f);
    for (Droppable* coin : engine::RefVector<Droppable>(bouncingCoins)) {
        coin->updatePositionForBouncing(step);
        checkForAndResolveCollisionsForBouncing(coin);
    }
}

// Checks top, left, right and bottom in turn. The box is read afresh before each side, so a later
// check sees the corrections already made to desiredPosition, and the node is moved once at the
// end.
void HelloWorld::checkForAndResolveCollisionsForBouncing(Droppable* body)
{
    if (body == nullptr) {
        return;
    }
    // True means the probe hit a block that really overlaps the box. The overlap it fills in is
    // meant to be used only then.
    const auto blockOverlap = [this](const engine::Vec2& probe, const engine::Rect& box, engine::Rect& overlap) {
        const engine::Vec2 tile = tileCoordForPosition(probe);
        if (!IsBlock(tileIdAt(*this, tile))) {
            return false;
        }
        overlap = intersection(tileRectFromTileCoords(tile), box);
        return overlap.size.width > 0.0f && overlap.size.height > 0.0f;
    };
    engine::Rect overlap;

    // Top edge, left to right: a ceiling stops the climb.
    engine::Rect box = body->collisionBoundingBox();
    for (float x = box.getMinX(); x <= box.getMaxX(); x += 8.0f) {
        // A ceiling overlap is wide and flat, a wall overlap narrow and tall. One 8 wide and 2
        // high stops the climb, while one 2 wide and 6 high is left to the side checks.
        if (blockOverlap({x, box.getMaxY()}, box, overlap) && overlap.size.width > 3.0f &&
            overlap.size.width > overlap.size.height) {
            body->desiredPosition.y -= overlap.size.height;
            body->velocity.y = 0.0f;
            break;
        }
    }
    // Sides, from the top down, only while moving toward that side.
    box = body->collisionBoundingBox();
    // A body with no sideways speed is tested on both sides, because both conditions include zero.
    if (body->velocity.x <= 0.0f) {
        for (float y = box.getMaxY(); y >= box.getMinY(); y -= 8.0f) {
            if (blockOverlap({box.getMinX(), y}, box, overlap)) {
                body->desiredPosition.x += overlap.size.width;
                if (body->flipped) {
                    body->encounteredWall();
                }
                break;
            }
        }
    }
    box = body->collisionBoundingBox();
    if (body->velocity.x >= 0.0f) {
        for (float y = box.getMaxY(); y >= box.getMinY(); y -= 8.0f) {
            if (blockOverlap({box.getMaxX(), y}, box, overlap)) {
                body->desiredPosition.x -= overlap.size.width;
                if (!body->flipped) {
                    body->encounteredWall();
                }
                break;
            }
        }
    }
    // Bottom edge, right to left: a cliff ahead, or a floor to bounce on.
    box = body->collisionBoundingBox();
    const float frontX = body->flipped ? box.getMinX() : box.getMaxX();
    // Looks one unit below the leading bottom corner. An empty cell there means the floor ends
    // ahead, which matters only to a body on the ground.
    if (body->onGround && tileIdAt(*this, tileCoordForPosition({frontX, box.getMinY() - 1.0f})) == 0) {
        body->encounteredCliff();
    }
    for (float x = box.getMaxX(); x >= box.getMinX(); x -= 8.0f) {
        const engine::Vec2 tile = tileCoordForPosition({x, box.getMinY()});
        if (tileIdAt(*this, tile) == 0) {
            continue;
        }
        overlap = intersection(tileRectFromTileCoords(tile), box);
        // The other edges react to blocks alone, but here any tile that is not empty serves as
        // floor. A bounce keeps 60 percent of the vertical speed and 80 percent of the sideways
        // speed: (50, -100) becomes (40, 60).
        if (overlap.size.width > 3.0f && overlap.size.height > 0.0f && body->velocity.y < 0.0f) {
            body->desiredPosition.y += overlap.size.height;
            body->velocity.x *= 0.8f;
            body->velocity.y *= -0.6f;
            break;
        }
    }
    body->setPosition(body->desiredPosition);
}

// Water never appears in this level.
void HelloWorld::checkForAndResolveCollisionsForWater(Droppable*) {}

void HelloWorld::gravityUpdateForCustomMoving(float)
{
    engine::RefVector<Droppable> struck;
    // A copy is needed because a struck shot with the custom tag is erased from customPathBodies
    // inside the collision check, by missileMoveDone.
    for (Droppable* body : engine::RefVector<Droppable>(customPathBodies)) {
        // These shots are not moved here. Setting the wish to the present place makes the
        // setPosition in the collision check leave them where they are.
        body->desiredPosition = body->getPosition();
        if (Droppable* const hit = checkForAndResolveCollisionsForMissile(body)) {
            struck.pushBack(hit);
        }
    }
    for (Droppable* body : struck) {
        customPathBodies.eraseObject(body);
        body->stopAllActions();
        body->removeFromParentAndCleanup(true);
    }
}

void HelloWorld::chasingMissileUpdate(float dt)
{
    for (Droppable* missile : chasingMissiles) {
        Droppable* const aim = missile->target.get();
        // A missile without a target or with another tag keeps its course, but the second loop
        // still moves it.
        if (missile->getTag() != 0 || aim == nullptr) {
            continue;
        }
        // The difference points from the target to the missile, and adding 180 turns it round
        // towards the target and brings the bearing to about 0 to 360. A target straight above
        // gives about 90.
        const engine::Vec2 d = missile->getPosition() - aim->getPosition();
        const double bearing = std::atan2(d.y, d.x) * 180.0 / 3.14 + 180.0;
        const double diff = bearing - missile->angleDeg;
        // The missile turns 2 degrees per call, whatever dt is, by the shorter way round. At angle
        // 350 with a bearing of 10 the difference is -340, so it turns up through 360 and not back
        // through 180.
        missile->angleDeg += ((diff > 0.0 && diff <= 180.0) || diff < -180.0) ? 2 : -2;
        // Sprite rotation runs against angleDeg, hence the minus sign. It is set before the wrap
        // below, which changes the angle by a full turn and so not the picture.
        missile->setRotation(static_cast<float>(-missile->angleDeg));
        if (missile->angleDeg < 0) {
            missile->angleDeg += 360;
        } else if (missile->angleDeg > 360) {
            missile->angleDeg -= 360;
        }
        // A missile pointing left would show its picture upside down, so it is mirrored for that
        // half of the circle.
        missile->setFlippedY(missile->angleDeg >= 91 && missile->angleDeg <= 269);
    }
    engine::RefVector<Droppable> struck;
    for (Droppable* missile : engine::RefVector<Droppable>(chasingMissiles)) {
        missile->updatePositionForStraight(dt);
        if (Droppable* const hit = checkForAndResolveCollisionsForMissile(missile)) {
            struck.pushBack(hit);
        }
    }
    // Erasing waits until the walk is over, and struck holds each shot until it has left the
    // scene.
    for (Droppable* missile : struck) {
        chasingMissiles.eraseObject(missile);
        missile->stopAllActions();
        missile->removeFromParentAndCleanup(true);
    }
}

void HelloWorld::coinMagnet()
{
    if (!hero) {
        return;
    }
    const engine::Vec2 goal = hero->getPosition() + engine::Vec2{8.0f, 16.0f};
    for (Droppable* coin : coinBodies) {
        const engine::Vec2 at = coin->getPosition();
        // Each axis moves 2 units per call, so a coin comes in diagonally and then along one axis.
        // The step is never 0: close to the goal the coin swings about it instead of settling.
        coin->setPosition(at.x + (goal.x > at.x ? 2.0f : -2.0f), at.y + (goal.y > at.y ? 2.0f : -2.0f));
    }
}

// No monster of this game carries a loaded shot, so the walk finds nothing to launch.
void HelloWorld::enemyFireLoop(float) {}

void HelloWorld::teleportLater(float)
{
    if (!hero) {
        return;
    }
    hero->setAnchorPoint({0.5f, 0.5f});
    hero->setPosition(teleportTarget);
    // Outside theme 3 the teleport is complete at once. Theme 3 adds a slide of one second and
    // finishes in teleportLaterForThemeThree.
    if (GameManager::getInstance()->theme != 3) {
        teleportingB = false;
        hero->setScale(1.0f);
        hero->stopAllActions();
        hero->setRotation(0.0f);
        hero->onGround = false;
        hero->velocity = engine::Vec2{};
        return;
    }
    const engine::Vec2 above = tileCoordForPosition(hero->getPosition() + engine::Vec2{0.0f, 32.0f});
    const uint32_t gid = stageLayer ? stageLayer->getTileGIDAt(above) : 0;
    // The cell two tiles above the hero decides the direction of the slide. If it is empty, has no
    // properties or is one-way, he moves up by 30, otherwise down by 30.
    const bool open = gid == 0 || !tileMap || !tileMap->hasPropertiesForGID(gid) ||
                      tileMap->getPropertiesForGID(gid).getString("Type") == "OneWay";
    hero->runAction(engine::MoveBy::create(1.0f, {0.0f, open ? 30.0f : -30.0f}));
    // The delay equals the length of the slide, since the follow-up stops all of the hero's
    // actions.
    scheduleOnce([this](float dt) { teleportLaterForThemeThree(dt); }, 1.0f, "teleportLaterForThemeThree");
}

void HelloWorld::teleportLaterForThemeThree(float)
{
    teleportingA = false;
    teleportingB = false;
    if (!hero) {
        return;
    }
    hero->setScale(1.0f);
    hero->stopAllActions();
    hero->setRotation(0.0f);
    hero->onGround = false;
    hero->velocity = engine::Vec2{};
    // The slide moved only the node. Without this line the next collision pass could start from an
    // outdated wish and put him back.
    hero->desiredPosition = hero->getPosition();
    if (batch && stageLayer) {
        batch->setLocalZOrder(stageLayer->getLocalZOrder() + 1);
    }
}

// Returns the first sprite with the tag, or null when none has it, so callers must check the
// result.
engine::Sprite* HelloWorld::getTeleport(int tag) const
{
    for (engine::Sprite* sprite : teleports) {
        if (sprite->getTag() == tag) {
            return sprite;
        }
    }
    return nullptr;
}

void HelloWorld::jumpBySpring(float)
{
    if (hero) {
        // The speed is set and not added, so a hero who was falling gets the full jump.
        hero->velocity.y = 500.0f;
    }
}

void HelloWorld::showCoinCount(const engine::Vec2&, int) {}

// Each edge moves inwards, so the size shrinks by twice the inset. A 16 by 32 rectangle at (0, 0)
// with insets 2 and 4 becomes 12 by 24 at (2, 4). An inset above half the size gives a negative
// size.
engine::Rect HelloWorld::RectInset(const engine::Rect& rect, float dx, float dy) const
{
    return engine::Rect{rect.origin.x + dx, rect.origin.y + dy, rect.size.width - 2.0f * dx,
                        rect.size.height - 2.0f * dy};
}

} // namespace game
