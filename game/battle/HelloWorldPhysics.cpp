/*
 * Advances the battle by one tick and keeps its bodies on the right side of the stage tiles.
 * gravityUpdate caps the step, moves and resolves the land bodies, then the falling ones, runs the
 * enemy and missile updates and finally removes strays. During a body's turn desiredPosition holds
 * where it wants to be while the node still stands at the old place; the collision pass corrects
 * the wish and copies it to the node last. World y grows upwards but tile rows are counted from
 * the top, and the two tile conversions bridge that.
 */
#include "game/battle/HelloWorld.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/Droppable.h"
#include "game/actors/EnemyBase.h"
#include "game/actors/Hero.h"
#include "game/actors/MovingPlatform.h"
#include "game/actors/Trap.h"
#include "game/hud/HudLayer.h"

namespace game {

namespace {

constexpr float kTileSize = 16.0f;
// Half a tile, so that probes along an edge of a box cannot step over a tile.
constexpr float kProbeStep = 8.0f;
// The tick's step never exceeds this, whatever the frame did.
constexpr float kMaxStep = 0.03f;
// Bodies further than this outside the map rectangle are gone for good.
constexpr float kOutsideMargin = 2.0f * kTileSize;

float mapRows(const HelloWorld& world)
{
    return world.tileMap ? world.tileMap->getMapSize().height : 0.0f;
}

float mapColumns(const HelloWorld& world)
{
    return world.tileMap ? world.tileMap->getMapSize().width : 0.0f;
}

// Reads outside the map answer 0 (the layer does that for us).
int stageTileAt(const HelloWorld& world, const engine::Vec2& tileCoord)
{
    if (!world.stageLayer) {
        return 0;
    }
    return static_cast<int>(world.stageLayer->getTileGIDAt(tileCoord));
}

// Above the map a body under gravity only hops (a monster turning under the
// door); it comes back down, so only straight flyers are lost upwards.
bool isFarOutside(const HelloWorld& world, const engine::Vec2& p, bool underGravity)
{
    const float width = mapColumns(world) * kTileSize;
    const float height = mapRows(world) * kTileSize;
    return p.x < -kOutsideMargin || p.x > width + kOutsideMargin || p.y < -kOutsideMargin ||
           (!underGravity && p.y > height + kOutsideMargin);
}

// Takes a stray body out of every list that could hold it and off the layer.
void removeStrayBody(HelloWorld& world, Droppable* body)
{
    // The lists may hold the last references to the body, so one is kept here until it has left
    // the scene.
    const engine::RefPtr<Droppable> keep(body);
    if (auto* enemy = dynamic_cast<EnemyBase*>(body)) {
        world.enemies.eraseObject(enemy);
        world.hitList.eraseObject(enemy);
    }
    if (auto* trap = dynamic_cast<Trap*>(body)) {
        world.traps.eraseObject(trap);
    }
    world.gravityBodies.eraseObject(body);
    world.fallingBodies.eraseObject(body);
    world.straightBodies.eraseObject(body);
    world.heroMissiles.eraseObject(body);
    world.enemyMissiles.eraseObject(body);
    body->stopAllActions();
    body->unscheduleAllCallbacks();
    body->removeFromParentAndCleanup(true);
}

void sweepList(HelloWorld& world, const engine::RefVector<Droppable>& list, bool underGravity)
{
    // The index advances only when nothing was removed, because a removal shifts the next body
    // into slot i. The list passed in must be one that removeStrayBody erases from. With another
    // list the same body would be found again and the loop would not end.
    for (size_t i = 0; i < list.size();) {
        Droppable* body = list[i];
        // The hero is exempt and stays in the lists however far outside he is.
        if (body != world.hero.get() && isFarOutside(world, body->getPosition(), underGravity)) {
            engine::log("body %d left the map at %.1f, %.1f", body->getTag(), body->getPositionX(),
                        body->getPositionY());
            removeStrayBody(world, body);
            continue;
        }
        ++i;
    }
}

} // namespace

void HelloWorld::gravityUpdate(float dt)
{
    if (paused) {
        return;
    }
    const HudLayer* hudLayer = hud.get();
    const bool doubleSpeed = hudLayer != nullptr && hudLayer->doubleSpeed;
    // Play time uses the uncapped dt and still runs after the run has ended, but not during a
    // pause. At double speed a dt of 0.032 adds 0.016.
    playTime += doubleSpeed ? dt / 2.0f : dt;
    // A long frame slows the battle down instead of letting bodies leap. At 0.03 a speed of 500
    // covers 15 units, just under one tile, so floors and walls are not jumped over.
    const float step = static_cast<double>(dt) > 0.03 ? kMaxStep : dt;
    if (runEnded) {
        return;
    }

    // No hook of a land body changes the list; the index walk still stays in bounds if one did.
    for (size_t i = 0; i < gravityBodies.size(); ++i) {
        Droppable* body = gravityBodies[i];
        if (body->skipPhysics) {
            continue;
        }
        // The hooks called while collisions are resolved may take the body out of its lists, so it
        // is held until its turn is over.
        const engine::RefPtr<Droppable> keep(body);
        body->updatePosition(step);
        checkForAndResolveCollisions(body);
    }

    for (size_t i = 0; i < fallingBodies.size(); ++i) {
        const engine::RefPtr<Droppable> body(fallingBodies[i]);
        body->updatePosition(step);
        if (checkDroppableMissileCollision(body.get())) {
            // The list changed under the walk; the rest waits for the next tick.
            break;
        }
    }

    enemyUpdate(step);
    missileUpdate(step);
    missileEffectUpdate(step);
    gravityUpdateForStraight(step);

    // The sweeps erase from the lists, so they wait until the walks above are done. Only straight
    // flyers are also lost above the map.
    sweepList(*this, gravityBodies, true);
    sweepList(*this, fallingBodies, true);
    sweepList(*this, straightBodies, false);
}

// Floor is used instead of a plain cast so that a place just left of the map gives column -1 and
// not 0. On a map of 20 rows, 320 units high, (40, 100) gives column 2 and row 13, since 220 / 16
// is 13.75.
engine::Vec2 HelloWorld::tileCoordForPosition(const engine::Vec2& position) const
{
    const float rows = mapRows(*this);
    return engine::Vec2{std::floor(position.x / kTileSize), std::floor((rows * kTileSize - position.y) / kTileSize)};
}

// The inverse of tileCoordForPosition, with the origin at the lower left corner. On a map of 20
// rows, tile (2, 13) starts at (32, 96) and reaches up to y 112.
engine::Rect HelloWorld::tileRectFromTileCoords(const engine::Vec2& tileCoord) const
{
    const float rows = mapRows(*this);
    return engine::Rect{tileCoord.x * kTileSize, rows * kTileSize - (tileCoord.y + 1.0f) * kTileSize, kTileSize,
                        kTileSize};
}

// A one-way tile carries a body that comes from above and is ignored by the side probes, so bodies
// can walk and jump through it.
bool HelloWorld::IsOneWay(int id) const
{
    return (id >= 65 && id <= 90) || (id >= 110 && id <= 122) || (id >= 174 && id <= 186);
}

// No id belongs to both this set and the one-way set. A block carries from above like a one-way
// tile, but it also stops bodies at their sides.
bool HelloWorld::IsBlock(int id) const
{
    return (id >= 97 && id <= 106) || id == 129 || (id >= 206 && id <= 218);
}

// Nothing is clamped: rectangles that do not meet give a zero or negative size, so callers must
// test width and height before using them. Spans 0 to 10 and 12 to 20 give a width of -2.
engine::Rect HelloWorld::intersection(const engine::Rect& a, const engine::Rect& b) const
{
    const float x = std::max(a.getMinX(), b.getMinX());
    const float y = std::max(a.getMinY(), b.getMinY());
    const float right = std::min(a.getMaxX(), b.getMaxX());
    const float top = std::min(a.getMaxY(), b.getMaxY());
    return engine::Rect{x, y, right - x, top - y};
}

// Returns how deep the box has sunk into a supporting tile, or -1 when nothing carries it. The
// bottom edge is probed from right to left, and the first tile that overlaps in width decides,
// even if its answer is no. When support is found, velocity.y is set to 0 as a side effect.
float HelloWorld::checkBottom(Droppable* body)
{
    const engine::Rect box = body->collisionBoundingBox();
    // How far the body sank in this step: the probe raised by it sits where the box stood.
    const float sink = body->getPositionY() - body->desiredPosition.y;
    engine::Vec2 probe{box.getMaxX(), box.getMinY()};
    bool last = false;
    while (!last) {
        // The last probe is moved onto the left corner, so that corner is tested whatever the
        // width. A box 20 wide is probed at 20, 12, 4 and 0.
        if (probe.x <= box.getMinX()) {
            probe = engine::Vec2{box.getMinX(), box.getMinY()};
            last = true;
        }
        // A rising body lands on nothing, which is what lets it jump up through one-way tiles.
        if (body->velocity.y > 0.0f) {
            return -1.0f;
        }
        const engine::Vec2 tile = tileCoordForPosition(probe);
        const int id = stageTileAt(*this, tile);
        if (id != 0) {
            const engine::Rect overlap = intersection(tileRectFromTileCoords(tile), box);
            if (overlap.size.width > 0.0f) {
                // A body that is dropping through a platform names the row to ignore. Rows further
                // down still catch it.
                if (IsOneWay(id) && static_cast<int>(tile.y) == body->dropThroughRow) {
                    body->onGround = false;
                    return -1.0f;
                }
                bool supports = IsBlock(id);
                if (!supports && IsOneWay(id)) {
                    // A one-way tile carries only a body that came from above, so the point where
                    // the bottom was before this step, plus 3 units of tolerance, must lie in a
                    // higher row. Take row 13 of a 20-row map, which spans 96 to 112, and a sink
                    // of 4. A bottom at 110 gives 117, row 12, and is carried; a bottom at 104
                    // gives 111, still row 13, and falls on.
                    const engine::Vec2 before{probe.x, probe.y + sink + 3.0f};
                    supports = tileCoordForPosition(before).y < tile.y;
                }
                if (!supports) {
                    return -1.0f;
                }
                body->velocity.y = 0.0f;
                return overlap.size.height;
            }
        }
        probe.x -= kProbeStep;
    }
    return -1.0f;
}

// Resolves one body in a fixed order: floor, left side, right side, moving platforms for the hero,
// then the landing and the move of the node. The floor correction is kept in lift and added at the
// end, because a push from the side can still cancel it.
void HelloWorld::checkForAndResolveCollisions(Droppable* body)
{
    const float bottom = checkBottom(body);
    bool landed = bottom > 0.0f;
    float lift = landed ? bottom : 0.0f;

    // One side of the box: probes from 2 above the bottom to 2 below the top.
    // Returns after the first block that overlaps; dir is -1 for the left, +1 for the right.
    const auto resolveSide = [&](int dir) {
        engine::Rect box = body->collisionBoundingBox();
        // The box is raised by the pending lift, and the probes keep 2 units off its ends, so the
        // floor being stood on is not taken for a wall.
        box.origin.y += lift;
        const float x = dir < 0 ? box.getMinX() : box.getMaxX();
        const float top = box.getMaxY() - 2.0f;
        float y = box.getMinY() + 2.0f;
        bool last = false;
        while (!last) {
            if (y >= top) {
                y = top;
                last = true;
            }
            // A body moving away from this side ignores what is there.
            if ((dir < 0 && body->velocity.x > 0.0f) || (dir > 0 && body->velocity.x < 0.0f)) {
                return;
            }
            const engine::Vec2 tile = tileCoordForPosition(engine::Vec2{x, y});
            if (IsBlock(stageTileAt(*this, tile))) {
                const engine::Rect overlap = intersection(tileRectFromTileCoords(tile), box);
                if (overlap.size.width > 0.0f && overlap.size.height > 0.0f) {
                    // The sign of dir turns the overlap into a push out of the wall: to the right
                    // for the left side, to the left for the right side.
                    body->desiredPosition.x -= static_cast<float>(dir) * overlap.size.width;
                    // The push may have moved the body off the tile that carried it, so support is
                    // asked for again and the landing is dropped if it is gone.
                    const float again = checkBottom(body);
                    if (lift > 0.0f && again < 0.0f) {
                        lift = 0.0f;
                        landed = false;
                    }
                    // The wall hook runs only for the side the body faces. Being pushed from
                    // behind does not trigger it.
                    if ((dir < 0) == body->flipped) {
                        body->encounteredWall();
                    }
                    return;
                }
            }
            y += kProbeStep;
        }
    };
    resolveSide(-1);
    resolveSide(+1);

    if (body == hero.get()) {
        Hero& player = *hero;
        for (MovingPlatform* platform : movingPlatforms) {
            const engine::Rect overlap = intersection(player.collisionBoundingBox(), platform->nextRect);
            const bool riding = player.ridingPlatform.get() == platform;
            const float middle = platform->nextRect.getMinY() + platform->nextRect.size.height / 2.0f;
            // To board, the hero must be falling and his desired place must be above the middle of
            // the platform, so he cannot be pulled up from below. Someone already riding skips the
            // height test.
            if (overlap.size.width > 0.0f && overlap.size.height > 0.0f && player.velocity.y < 0.0f &&
                (riding || middle < player.desiredPosition.y)) {
                player.desiredPosition.y += overlap.size.height;
                platform->rider = &player;
                if (platform->triggered) {
                    platform->running = true;
                }
                player.ridingPlatform = platform;
                landed = true;
            }
            // Each platform is brought to its nextRect here, after the boarding test, whether or
            // not the hero stands on it.
            const engine::Vec2 shift = platform->nextRect.origin - platform->getBoundingBox().origin;
            platform->setPosition(platform->getPosition() + shift);
        }
    }

    if (landed) {
        // The hook fires on the change from air to ground, not on each tick spent standing.
        if (!body->onGround) {
            body->onLanded();
        }
        // A slight downward speed is left instead of zero, because the platform test above accepts
        // only a falling hero. When a platform alone carries him, lift is 0, as its overlap has
        // already been added.
        body->velocity.y = -0.001f;
        body->desiredPosition.y += lift;
    }
    body->onGround = landed;
    body->setPosition(body->desiredPosition);
}

// Nothing stops a rising body from above.
bool HelloWorld::checkTop(Droppable*)
{
    return false;
}

void HelloWorld::solveCollision(Droppable*, const engine::Vec2&, const engine::Rect&) {}

} // namespace game
