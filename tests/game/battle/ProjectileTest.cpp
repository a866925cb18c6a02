/*
 * Sends thrown, falling and straight-flying bodies against the floor, walls, one-way cells and the
 * map's edge, and checks which lists, sprites and stored records change when they go; a last test
 * times the trails of shots. The helpers put bodies into the layer's lists by hand, and the tests
 * then step those lists tick by tick or call a single collision check. Removal takes a body out of
 * its lists and its parent, so a test that reads a body afterwards holds a RefPtr to it first.
 */
#include <gtest/gtest.h>

#include "game/actors/Flask.h"
#include "game/actors/MaceBall.h"
#include "game/actors/Missile.h"
#include "game/services/StoredKeys.h"
#include "tests/game/battle/CombatDamageFixture.h"

namespace {

using combat_damage::CombatTest;
using combat_damage::kFloorY;
using engine::RefPtr;
using engine::Vec2;
using game::Droppable;
// The trap classes share their names with the TrapKind constants.
using FlaskTrap = class game::Flask;
using MaceTrap = class game::MaceBall;

constexpr float kTick = 0.023f;

class ProjectileTest : public CombatTest {
protected:
    // Moves every falling body one step and resolves it, as the physics tick does.
    void fallingTick()
    {
        // checkDroppableMissileCollision answers true once it has removed the body, which shifts
        // the list under the index. The pass therefore stops there, and the bodies behind it wait
        // for the next tick. The RefPtr keeps the body alive while the layer lets go of it.
        for (size_t i = 0; i < layer_->fallingBodies.size(); ++i) {
            const RefPtr<Droppable> body(layer_->fallingBodies[i]);
            body->updatePosition(kTick);
            if (layer_->checkDroppableMissileCollision(body.get())) {
                break;
            }
        }
    }

    FlaskTrap* addFlask(const Vec2& position, const Vec2& tile)
    {
        FlaskTrap* flask = FlaskTrap::create("flask.png", 1.0f);
        flask->bulletSource = 4;
        flask->tileCoord = tile;
        flask->setPosition(position);
        flask->desiredPosition = position;
        layer_->batch->addChild(flask);
        // The Flask stands in three lists besides the batch, so its removal has to clear them all.
        layer_->traps.pushBack(flask);
        layer_->fallingBodies.pushBack(flask);
        layer_->heroMissiles.pushBack(flask);
        return flask;
    }

    static void storeRecord(const Vec2& tile, int kind)
    {
        game::writeInt(game::trapRecordKey(game::keys::TrapType, static_cast<int>(tile.x), static_cast<int>(tile.y)),
                       kind);
        game::writeInt(game::trapRecordKey(game::keys::TrapLevel, static_cast<int>(tile.x), static_cast<int>(tile.y)),
                       2);
    }
    static int storedKind(const Vec2& tile)
    {
        return game::readInt(game::trapRecordKey(game::keys::TrapType, static_cast<int>(tile.x), static_cast<int>(tile.y)),
                             game::keys::TrapType);
    }

    game::Missile* addShot(const Vec2& position, int heading)
    {
        game::Missile* shot = game::Missile::createMissile(3, 10, heading, 90.0f, "shot.png");
        shot->setPosition(position);
        shot->desiredPosition = position;
        layer_->batch->addChild(shot);
        layer_->straightBodies.pushBack(shot);
        layer_->heroMissiles.pushBack(shot);
        return shot;
    }
};

TEST_F(ProjectileTest, AFlaskFallsToTheFloorAndBurstsWhereItLands)
{
    const Vec2 tile{6.0f, 2.0f};
    storeRecord(tile, game::Flask);
    FlaskTrap* const flask = addFlask(Vec2{100.0f, 90.0f}, tile);
    const RefPtr<FlaskTrap> watch(flask);
    flask->velocity = Vec2{0.0f, 50.0f};  // thrown up: the climb lasts one step
    // The flask has no sideways speed and comes down at x 100, so the monsters stand 10 and 40
    // units to its side: one inside the burst's radius, one outside.
    game::BlueWorm* const near = addMonster(Vec2{110.0f, kFloorY + 8.0f}, 10000);
    game::BlueWorm* const far = addMonster(Vec2{140.0f, kFloorY + 8.0f}, 10000);

    fallingTick();
    EXPECT_LT(flask->velocity.y, 0.0f);
    int ticks = 1;
    while (layer_->fallingBodies.contains(flask) && ticks < 400) {
        fallingTick();
        ++ticks;
    }
    ASSERT_LT(ticks, 400);
    // The flask stops on a tick, not exactly at the floor, so its lower edge, the centre minus
    // half the height, may be up to 6 units off.
    EXPECT_NEAR(flask->getPositionY() - flask->getContentSize().height / 2.0f, kFloorY, 6.0f);
    EXPECT_FALSE(layer_->traps.contains(flask));
    EXPECT_FALSE(layer_->heroMissiles.contains(flask));
    EXPECT_EQ(flask->getParent(), nullptr);
    EXPECT_LT(near->energy, 10000) << "within the burst's radius of 20";
    EXPECT_EQ(far->energy, 10000);
    EXPECT_EQ(countSprites("explosion0.png"), 1u);
    EXPECT_EQ(storedKind(tile), -1);
}

TEST_F(ProjectileTest, AThrownBodyVanishesWhenItsFrontPointTouchesAWall)
{
    struct Case {
        float frontX;
        bool vanishes;
    };
    // The wall's left face is at x 160; a point on a cell's left edge is inside that cell.
    const Case cases[] = {{160.0f, true}, {159.9f, false}, {168.0f, true}};
    // With 16-unit cells, 160 / 16 = 10 is the wall's column, while 159.9 still falls in column 9.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "front at " << c.frontX);
        MaceTrap* const mace = MaceTrap::create("spike.png", 1.0f);
        const float halfWidth = mace->getContentSize().width / 2.0f;
        // Puts the centre half a width behind the wanted front point. The body is not moved before
        // the check, so the front stays at the case's value.
        const Vec2 position{c.frontX - halfWidth, 40.0f};
        mace->rolling = true;
        mace->bulletSource = 9;
        mace->setPosition(position);
        mace->desiredPosition = position;
        mace->velocity = Vec2{0.0f, -10.0f};
        layer_->batch->addChild(mace);
        layer_->traps.pushBack(mace);
        layer_->fallingBodies.pushBack(mace);
        const RefPtr<MaceTrap> watch(mace);
        // Sparks of earlier cases may still be active, so the check below compares with this count
        // and not with a fixed number.
        const size_t sparks = layer_->whiteExplodeActive.size();

        EXPECT_EQ(layer_->checkDroppableMissileCollision(mace), c.vanishes);
        EXPECT_EQ(layer_->traps.contains(mace), !c.vanishes);
        EXPECT_EQ(layer_->fallingBodies.contains(mace), !c.vanishes);
        EXPECT_EQ(mace->getParent() != nullptr, !c.vanishes);
        EXPECT_EQ(layer_->whiteExplodeActive.size(), sparks + (c.vanishes ? 1u : 0u));
        // The mace at 159.9 survives its check; taken out here, it is not in the lists during the
        // next case.
        layer_->fallingBodies.eraseObject(mace);
        layer_->traps.eraseObject(mace);
    }
}

// By the time a thrown Flask vanishes, its tile's record may belong to another trap. Clearing it
// regardless would lose that trap at the next restore.
TEST_F(ProjectileTest, AFlaskThatVanishesAgainstAWallClearsOnlyARecordStillItsOwn)
{
    const Vec2 tile{9.0f, 5.0f};
    const auto throwAtWall = [this, &tile] {
        FlaskTrap* const flask = addFlask(Vec2{160.0f - 8.0f, 40.0f}, tile);
        flask->velocity = Vec2{0.0f, -10.0f};
        const RefPtr<FlaskTrap> watch(flask);
        EXPECT_TRUE(layer_->checkDroppableMissileCollision(flask));
        EXPECT_FALSE(layer_->traps.contains(flask));
        EXPECT_EQ(countSprites("explosion0.png"), 0u) << "no burst against a wall";
    };
    storeRecord(tile, game::Flask);
    throwAtWall();
    EXPECT_EQ(storedKind(tile), -1);

    // The tile has been given to another trap since: its record stays.
    storeRecord(tile, game::Spike);
    throwAtWall();
    EXPECT_EQ(storedKind(tile), game::Spike);
}

TEST_F(ProjectileTest, AFallingSpikePassesOneWayCellsAndVanishesInABlock)
{
    game::Missile* const spike = game::Missile::createMissile(1, 10, 0, 0.0f, "topSpike.png");
    spike->playerMissile = true;
    spike->setPosition(Vec2{50.0f, 100.0f});
    spike->desiredPosition = spike->getPosition();
    layer_->batch->addChild(spike);
    layer_->fallingBodies.pushBack(spike);
    layer_->heroMissiles.pushBack(spike);
    const RefPtr<game::Missile> watch(spike);

    bool crossedShelf = false;
    int ticks = 0;
    while (layer_->fallingBodies.contains(spike) && ticks < 400) {
        fallingTick();
        // Getting below 64 counts as having passed the shelf, and the flag remembers it. The
        // position is read after the tick, when the spike may already be removed, which the watch
        // reference allows.
        crossedShelf = crossedShelf || spike->getPositionY() < 64.0f;
        ++ticks;
    }
    ASSERT_LT(ticks, 400);
    EXPECT_TRUE(crossedShelf);
    EXPECT_LT(spike->getPositionY(), kFloorY + 1.0f) << "it is inside the floor block when it goes";
    EXPECT_FALSE(layer_->heroMissiles.contains(spike));
    EXPECT_EQ(spike->getParent(), nullptr);
    EXPECT_EQ(layer_->whiteExplodeActive.size(), 1u);
}

TEST_F(ProjectileTest, AStraightShotIsRemovedTheTickAfterItEntersABlockWithASparkOnTheFace)
{
    game::Missile* const shot = addShot(Vec2{140.0f, 40.0f}, 0);
    const RefPtr<game::Missile> watch(shot);
    int ticks = 0;
    int ticksInside = 0;
    while (layer_->straightBodies.contains(shot) && ticks < 200) {
        layer_->gravityUpdateForStraight(kTick);
        // Counts the ticks that end with the shot still listed at or past the wall's face. A count
        // of 0 would mean it was taken out on entering, and more than 1 that it went on through
        // the block.
        if (layer_->straightBodies.contains(shot) && shot->getPositionX() >= 160.0f) {
            ++ticksInside;
        }
        ++ticks;
    }
    EXPECT_EQ(ticksInside, 1) << "placed inside the wall on one tick, gone on the next";
    ASSERT_LT(ticks, 200);
    EXPECT_FALSE(layer_->heroMissiles.contains(shot));
    EXPECT_EQ(shot->getParent(), nullptr);
    EXPECT_TRUE(layer_->missileHitFlag);
    ASSERT_EQ(layer_->whiteExplodeActive.size(), 1u);
    EXPECT_EQ(layer_->whiteExplodeActive.front()->getPositionX(), 160.0f) << "on the wall's left face";
}

TEST_F(ProjectileTest, AStraightShotLeavingTheMapIsRemovedOnceTwoTilesOut)
{
    // 12 x 8 cells: the map ends at y 128; two tiles out is y 160. Straight up, above the shelf.
    game::Missile* const shot = addShot(Vec2{120.0f, 100.0f}, 90);
    const RefPtr<game::Missile> watch(shot);
    float highest = 0.0f;
    int ticks = 0;
    while (layer_->straightBodies.contains(shot) && ticks < 200) {
        // Taken before the step, so it covers positions at which the shot was still listed.
        // Together with a last position above 160, this pins the removal to the first tick past
        // 128 + 2 * 16 = 160.
        highest = std::max(highest, shot->getPositionY());
        layer_->gravityUpdateForStraight(kTick);
        ++ticks;
    }
    ASSERT_LT(ticks, 200);
    EXPECT_GT(highest, 128.0f) << "it flew on past the map's edge";
    EXPECT_LE(highest, 160.0f);
    EXPECT_GT(shot->getPositionY(), 160.0f);
    EXPECT_FALSE(layer_->heroMissiles.contains(shot));
    EXPECT_EQ(shot->getParent(), nullptr);
    EXPECT_TRUE(layer_->whiteExplodeActive.empty()) << "no spark in thin air";
}

TEST_F(ProjectileTest, TrailsAppearEveryThirdTickByTheShotsTrailKind)
{
    struct Case {
        int trailKind;
        size_t flashes;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trail " << c.trailKind);
        // Shots of earlier cases would leave trails of their own and spoil the count. The
        // one-second run below gives flashes already shown time to end.
        layer_->heroMissiles.clear();
        game::Missile* const shot = addShot(Vec2{60.0f, 40.0f}, 0);
        shot->trailKind = c.trailKind;
        run(1.0f);
        ASSERT_TRUE(layer_->whiteExplodeActive.empty());
        // Starts the count at zero: two ticks make 0.046 and must show nothing; the third makes
        // 0.069, brings the flash for kinds 1 to 4 and leaves the timer at 0.
        layer_->trailTimer = 0.0f;
        layer_->missileEffectUpdate(kTick);
        layer_->missileEffectUpdate(kTick);
        EXPECT_TRUE(layer_->whiteExplodeActive.empty());
        layer_->missileEffectUpdate(kTick);
        EXPECT_EQ(layer_->whiteExplodeActive.size(), c.flashes);
        EXPECT_EQ(layer_->trailTimer, 0.0f);
    }
}

} // namespace
