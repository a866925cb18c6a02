#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/Droppable.h"
#include "game/actors/Hero.h"
#include "game/actors/MovingPlatform.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

using engine::Rect;
using engine::RefPtr;
using engine::Vec2;
using game::Droppable;
using game::HelloWorld;

// A body that counts its hooks. Its tile box is 16 x 32 centred on the position
// (content 32 x 32: half the width, the full height).
class ProbeBody : public Droppable {
public:
    static ProbeBody* create()
    {
        ProbeBody* body = engine::createAutoreleased<ProbeBody>(0, 1, 0.0f, "probe.png");
        body->setContentSize(engine::Size{32.0f, 32.0f});
        return body;
    }
    void encounteredWall() override { ++walls; }
    void onLanded() override
    {
        ++landings;
        Droppable::onLanded();
    }
    void updatePosition(float dt) override
    {
        lastStep = dt;
        Droppable::updatePosition(dt);
    }

    int walls = 0;
    int landings = 0;
    float lastStep = 0.0f;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    ProbeBody() = default;
};

// The collision fixture (see the comment in the file): 12 x 10 cells, floor top
// at y 16, one-way shelf over x 32..96 with its top at y 80, scenery cell over
// x 128..144 at the same height, a block wall over x 160..176 from y 16 to 48,
// a low block over x 16..32 from y 16 to 32.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        ASSERT_TRUE(store_.open("bh-physics"));
        engine::Random::instance().seed(7);

        world = HelloWorld::create();
        ASSERT_NE(world.get(), nullptr);
        world->tileMap = engine::TileMap::create(BH_TEST_FIXTURE_DIR "/battle/motion_collision.tmx");
        world->stageLayer = world->tileMap->getLayer("Stage");
        ASSERT_NE(world->stageLayer.get(), nullptr);
        world->addChild(world->tileMap.get(), -1);
        world->batch = engine::SpriteBatchNode::create("bhImages.png");
        world->tileMap->addChild(world->batch.get(), 5);
    }

    void TearDown() override
    {
        world = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::PoolFirst);
        store_.close();
    }

    ProbeBody* addBody(const Vec2& position)
    {
        ProbeBody* body = ProbeBody::create();
        world->batch->addChild(body);
        body->setPosition(position);
        body->desiredPosition = position;
        world->gravityBodies.pushBack(body);
        return body;
    }

    // One resolver pass for a body that proposes to move from `from` to `to`.
    void resolve(Droppable& body, const Vec2& from, const Vec2& to, const Vec2& velocity)
    {
        body.setPosition(from);
        body.desiredPosition = to;
        body.velocity = velocity;
        world->checkForAndResolveCollisions(&body);
    }

    void ticks(int count, float dt = 0.023f)
    {
        for (int i = 0; i < count; ++i) {
            world->gravityUpdate(dt);
        }
    }

    testsupport::ScratchStore store_;
    RefPtr<HelloWorld> world;
};

TEST_F(PhysicsTest, TileMathsFollowTheMapRowsFromTheTop)
{
    // A point on a row line belongs to the lower row, on a column line to the right column.
    EXPECT_EQ(world->tileCoordForPosition(Vec2{0.0f, 160.0f}), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(world->tileCoordForPosition(Vec2{15.9f, 144.1f}), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(world->tileCoordForPosition(Vec2{16.0f, 144.0f}), (Vec2{1.0f, 1.0f}));
    EXPECT_EQ(world->tileCoordForPosition(Vec2{100.0f, 16.0f}), (Vec2{6.0f, 9.0f}));
    EXPECT_EQ(world->tileCoordForPosition(Vec2{-0.5f, -0.5f}), (Vec2{-1.0f, 10.0f}));
    EXPECT_EQ(world->tileRectFromTileCoords(Vec2{1.0f, 1.0f}), (Rect{16.0f, 128.0f, 16.0f, 16.0f}));
    EXPECT_EQ(world->tileRectFromTileCoords(Vec2{10.0f, 9.0f}), (Rect{160.0f, 0.0f, 16.0f, 16.0f}));

    // Not clamped: apart or touching rectangles give a size of zero or below.
    EXPECT_EQ(world->intersection(Rect{0, 0, 10, 10}, Rect{5, 2, 10, 4}), (Rect{5, 2, 5, 4}));
    const Rect apart = world->intersection(Rect{0, 0, 10, 10}, Rect{12, 0, 4, 4});
    EXPECT_LT(apart.size.width, 0.0f);
    EXPECT_EQ(world->intersection(Rect{0, 0, 10, 10}, Rect{10, 0, 4, 4}).size.width, 0.0f);
}

TEST_F(PhysicsTest, TileClassesByIdRange)
{
    struct Case {
        int id;
        bool block;
        bool oneWay;
    };
    const Case cases[] = {
        {0, false, false},   {1, false, false},   {64, false, false},  {65, false, true},   {90, false, true},
        {91, false, false},  {96, false, false},  {97, true, false},   {106, true, false},  {107, false, false},
        {109, false, false}, {110, false, true},  {122, false, true},  {123, false, false}, {128, false, false},
        {129, true, false},  {130, false, false}, {173, false, false}, {174, false, true},  {186, false, true},
        {187, false, false}, {205, false, false}, {206, true, false},  {218, true, false},  {219, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(world->IsBlock(c.id), c.block) << c.id;
        EXPECT_EQ(world->IsOneWay(c.id), c.oneWay) << c.id;
    }
}

TEST_F(PhysicsTest, FloorsByTileClassAndApproach)
{
    // Positions are the body's centre; its box bottom is 16 below.
    struct Case {
        const char* name;
        float x;
        float fromBottom;
        float toBottom;
        float vy;
        int dropThroughRow;
        bool landed;
        float endBottom;
    };
    const Case cases[] = {
        {"block from above", 104, 18, 14, -100, 0, true, 16},
        {"one-way from above", 56, 82, 78, -100, 0, true, 80},
        {"one-way, stood 2 below its top", 56, 78, 76, -100, 0, true, 80},
        {"one-way, stood 3 below its top", 56, 77, 75, -100, 0, false, 75},
        {"one-way from inside", 56, 76, 74, -100, 0, false, 74},
        {"one-way while rising", 56, 74, 78, 50, 0, false, 78},
        {"one-way in the drop-through row", 56, 82, 78, -100, 5, false, 78},
        {"one-way, drop-through another row", 56, 82, 78, -100, 4, true, 80},
        {"scenery from above", 136, 82, 78, -100, 0, false, 78},
        {"block while rising", 104, 14, 15, 20, 0, false, 15},
    };
    for (const Case& c : cases) {
        ProbeBody* body = addBody(Vec2{c.x, c.fromBottom + 16.0f});
        body->dropThroughRow = c.dropThroughRow;
        resolve(*body, Vec2{c.x, c.fromBottom + 16.0f}, Vec2{c.x, c.toBottom + 16.0f}, Vec2{0.0f, c.vy});
        EXPECT_EQ(body->onGround, c.landed) << c.name;
        EXPECT_EQ(body->landings, c.landed ? 1 : 0) << c.name;
        EXPECT_FLOAT_EQ(body->getPositionY() - 16.0f, c.endBottom) << c.name;
        if (c.landed) {
            EXPECT_FLOAT_EQ(body->velocity.y, -0.001f) << c.name;
            EXPECT_EQ(body->dropThroughRow, 0) << c.name;
        }
    }
}

TEST_F(PhysicsTest, ABoxOnATopEdgeStopsButLandsOnlyOnTheNextStep)
{
    ProbeBody* body = addBody(Vec2{104.0f, 32.0f});
    resolve(*body, Vec2{104.0f, 32.0f}, Vec2{104.0f, 32.0f}, Vec2{0.0f, -0.001f});
    EXPECT_FALSE(body->onGround);
    EXPECT_EQ(body->velocity.y, 0.0f);

    ticks(1);
    EXPECT_TRUE(body->onGround);
    EXPECT_EQ(body->landings, 1);
    EXPECT_FLOAT_EQ(body->getPositionY(), 32.0f);
}

TEST_F(PhysicsTest, ScenerySeenFirstEndsTheFloorScan)
{
    // The right-hand probe meets the scenery cell; the block under the left half is never read.
    world->stageLayer->setTileGID(98, Vec2{7.0f, 5.0f});
    ProbeBody* body = addBody(Vec2{132.0f, 98.0f});
    resolve(*body, Vec2{132.0f, 98.0f}, Vec2{132.0f, 94.0f}, Vec2{0.0f, -100.0f});
    EXPECT_FALSE(body->onGround);
    EXPECT_FLOAT_EQ(body->getPositionY(), 94.0f);

    // The same box a little to the left finds the block first and lands.
    resolve(*body, Vec2{120.0f, 98.0f}, Vec2{120.0f, 94.0f}, Vec2{0.0f, -100.0f});
    EXPECT_TRUE(body->onGround);
    EXPECT_FLOAT_EQ(body->getPositionY(), 96.0f);
}

TEST_F(PhysicsTest, SidesPushOutOfBlocksOnlyAgainstTheMotion)
{
    // Standing on the floor (bottom at 16), so the side probes cover y 18..46.
    struct Case {
        const char* name;
        float fromX;
        float toX;
        float vx;
        bool facingLeft;
        float endX;
        int walls;
    };
    const Case cases[] = {
        {"walks right into the wall", 150, 154, 20, false, 152, 1},
        {"backs right into the wall facing left", 150, 154, 20, true, 152, 0},
        {"moving left ignores the wall on its right", 154, 154, -20, true, 154, 0},
        {"stands still inside the wall", 154, 154, 0, false, 152, 1},
        {"walks left into the low block", 44, 38, -20, true, 40, 1},
        {"moving right ignores the block on its left", 38, 38, 20, false, 38, 0},
        {"stands still inside the low block facing right", 38, 38, 0, false, 40, 0},
        {"open floor", 100, 104, 20, false, 104, 0},
    };
    for (const Case& c : cases) {
        ProbeBody* body = addBody(Vec2{c.fromX, 32.0f});
        body->flipped = c.facingLeft;
        resolve(*body, Vec2{c.fromX, 32.0f}, Vec2{c.toX, 32.0f}, Vec2{c.vx, 0.0f});
        EXPECT_FLOAT_EQ(body->getPositionX(), c.endX) << c.name;
        EXPECT_EQ(body->walls, c.walls) << c.name;
        EXPECT_FLOAT_EQ(body->getPositionY(), 32.0f) << c.name;
    }
}

TEST_F(PhysicsTest, OneWayAndSceneryCellsNeverStopASideways)
{
    // Box y 60..92 beside the shelf row (64..80); nothing under it.
    ProbeBody* body = addBody(Vec2{20.0f, 76.0f});
    resolve(*body, Vec2{20.0f, 76.0f}, Vec2{26.0f, 76.0f}, Vec2{20.0f, 0.0f});
    EXPECT_FLOAT_EQ(body->getPositionX(), 26.0f);
    resolve(*body, Vec2{116.0f, 76.0f}, Vec2{122.0f, 76.0f}, Vec2{20.0f, 0.0f});
    EXPECT_FLOAT_EQ(body->getPositionX(), 122.0f);
    EXPECT_EQ(body->walls, 0);
}

TEST_F(PhysicsTest, ABlockAboveARisingBodyPushesItSidewaysNotDown)
{
    world->stageLayer->setTileGID(98, Vec2{4.0f, 2.0f}); // x 64..80, y 112..128
    ProbeBody* body = addBody(Vec2{76.0f, 100.0f});
    resolve(*body, Vec2{76.0f, 100.0f}, Vec2{76.0f, 104.0f}, Vec2{0.0f, 200.0f});
    EXPECT_FLOAT_EQ(body->getPositionY(), 104.0f);
    EXPECT_FLOAT_EQ(body->getPositionX(), 88.0f);
    EXPECT_FALSE(body->onGround);
}

TEST_F(PhysicsTest, ABodyPushedOffItsFloorByAWallIsNotLanded)
{
    // A block ledge at column 7 row 6 (x 112..128, top at y 64) with a wall cell on it.
    // The body's right edge stands on the ledge; the wall pushes it left, off its floor.
    world->stageLayer->setTileGID(98, Vec2{7.0f, 6.0f});
    world->stageLayer->setTileGID(98, Vec2{7.0f, 5.0f});
    ProbeBody* body = addBody(Vec2{104.0f, 82.0f});
    resolve(*body, Vec2{104.0f, 82.0f}, Vec2{108.0f, 78.0f}, Vec2{20.0f, -100.0f});
    EXPECT_FLOAT_EQ(body->getPositionX(), 104.0f);
    EXPECT_FLOAT_EQ(body->getPositionY(), 78.0f);
    EXPECT_FALSE(body->onGround);
    EXPECT_EQ(body->landings, 0);
    EXPECT_EQ(body->walls, 1);
}

TEST_F(PhysicsTest, FallingThroughAOneWayFloorLandsOnTheNextOne)
{
    // Dropped onto the shelf it rests there; with its row as drop-through row it falls to the floor.
    ProbeBody* stays = addBody(Vec2{56.0f, 110.0f});
    ProbeBody* drops = addBody(Vec2{72.0f, 110.0f});
    drops->dropThroughRow = 5;
    ticks(120);
    EXPECT_TRUE(stays->onGround);
    EXPECT_FLOAT_EQ(stays->getPositionY() - 16.0f, 80.0f);
    EXPECT_EQ(stays->landings, 1);
    EXPECT_TRUE(drops->onGround);
    EXPECT_FLOAT_EQ(drops->getPositionY() - 16.0f, 16.0f);
    EXPECT_EQ(drops->landings, 1);
    EXPECT_EQ(drops->dropThroughRow, 0);
}

TEST_F(PhysicsTest, AOneWayCellInTheTopRowHoldsNothing)
{
    // Landing resets the drop-through row to 0, which is the top row.
    ProbeBody* body = addBody(Vec2{88.0f, 160.0f + 18.0f});
    ticks(10);
    EXPECT_LT(body->getPositionY(), 160.0f);
    EXPECT_FALSE(body->onGround);
}

TEST_F(PhysicsTest, TickGatesStepCapAndPlayTime)
{
    ProbeBody* body = addBody(Vec2{104.0f, 120.0f});

    world->paused = true;
    world->gravityUpdate(0.023f);
    EXPECT_EQ(world->playTime, 0.0f);
    EXPECT_EQ(body->lastStep, 0.0f);

    world->paused = false;
    world->gravityUpdate(0.05f);
    EXPECT_FLOAT_EQ(body->lastStep, 0.03f);
    EXPECT_FLOAT_EQ(world->playTime, 0.05f);
    world->gravityUpdate(0.023f);
    EXPECT_FLOAT_EQ(body->lastStep, 0.023f);

    // After the run ends only the play time counts.
    world->runEnded = true;
    const float y = body->getPositionY();
    body->lastStep = 0.0f;
    world->gravityUpdate(0.023f);
    EXPECT_FLOAT_EQ(world->playTime, 0.096f);
    EXPECT_EQ(body->lastStep, 0.0f);
    EXPECT_EQ(body->getPositionY(), y);
}

TEST_F(PhysicsTest, PlayTimeCountsRealSecondsAtDoubleSpeed)
{
    RefPtr<game::HudLayer> hud = game::HudLayer::create();
    world->hud = hud.get();
    hud->doubleSpeed = true;
    world->gravityUpdate(0.023f);
    world->gravityUpdate(0.023f);
    EXPECT_FLOAT_EQ(world->playTime, 0.023f);
}

TEST_F(PhysicsTest, SkippedBodiesAreNotMoved)
{
    ProbeBody* body = addBody(Vec2{104.0f, 120.0f});
    body->skipPhysics = true;
    ticks(3);
    EXPECT_EQ(body->getPositionY(), 120.0f);
    EXPECT_EQ(body->lastStep, 0.0f);
}

TEST_F(PhysicsTest, BodiesFarOutsideTheMapAreRemoved)
{
    // Two tiles (32 units) is the margin; nothing in the map stops these from falling.
    ProbeBody* gone = addBody(Vec2{-33.0f, 100.0f});
    ProbeBody* near = addBody(Vec2{-31.0f, 100.0f});
    ProbeBody* beyond = addBody(Vec2{300.0f, 100.0f});
    const RefPtr<ProbeBody> watch(gone);
    ticks(1);
    EXPECT_FALSE(world->gravityBodies.contains(gone));
    EXPECT_EQ(gone->getParent(), nullptr);
    EXPECT_TRUE(world->gravityBodies.contains(near));
    EXPECT_FALSE(world->gravityBodies.contains(beyond));

    // The one kept falls past the bottom edge and goes too.
    ticks(60);
    EXPECT_FALSE(world->gravityBodies.contains(near));
}

TEST_F(PhysicsTest, ABodyHoppingHighAboveTheMapComesBackDown)
{
    // Rising 40 over the top edge (160) is no escape for a body under gravity.
    ProbeBody* body = addBody(Vec2{104.0f, 190.0f});
    body->velocity = Vec2{0.0f, 300.0f};
    ticks(1);
    ASSERT_GT(body->getPositionY(), 192.0f);
    ticks(120);
    EXPECT_TRUE(world->gravityBodies.contains(body));
    EXPECT_TRUE(body->onGround);
    EXPECT_FLOAT_EQ(body->getPositionY(), 32.0f);
}

TEST_F(PhysicsTest, AMovingPlatformCarriesTheHero)
{
    RefPtr<game::Hero> hero = game::Hero::createHero(0, 1, 10.0f);
    world->hero = hero.get();
    world->batch->addChild(hero.get(), 10);
    world->gravityBodies.pushBack(hero.get());

    RefPtr<game::MovingPlatform> platform =
        game::MovingPlatform::create("movingPlatform0.png", Vec2{124.0f, 104.0f}, Vec2{124.0f, 140.0f});
    platform->setContentSize(engine::Size{40.0f, 8.0f});
    platform->setAnchorPoint(Vec2{0.5f, 0.5f});
    platform->setPosition(Vec2{124.0f, 104.0f});
    platform->nextRect = platform->getBoundingBox(); // x 104..144, top at 108
    platform->triggered = true;
    world->batch->addChild(platform.get());
    world->movingPlatforms.pushBack(platform.get());

    // Over the empty column 7 the hero drops onto the platform, not to the floor.
    hero->setPosition(Vec2{120.0f, 130.0f});
    hero->desiredPosition = hero->getPosition();
    ticks(40);
    ASSERT_TRUE(hero->onGround);
    EXPECT_EQ(hero->ridingPlatform.get(), platform.get());
    EXPECT_EQ(platform->rider.get(), hero.get());
    EXPECT_TRUE(platform->running);
    EXPECT_NEAR(hero->getPositionY(), 108.0f, 0.05f);

    // The platform rises; the hero stays on its top and the sprite follows its rect.
    for (int i = 0; i < 20; ++i) {
        platform->nextRect = game::MovingPlatform::RectOffset(platform->nextRect, 0.0f, 1.15f);
        world->gravityUpdate(0.023f);
        ASSERT_TRUE(hero->onGround) << i;
        EXPECT_NEAR(hero->getPositionY(), platform->nextRect.getMaxY(), 0.05f) << i;
        EXPECT_NEAR(platform->getBoundingBox().origin.x, platform->nextRect.origin.x, 1e-3f) << i;
        EXPECT_NEAR(platform->getBoundingBox().origin.y, platform->nextRect.origin.y, 1e-3f) << i;
    }
    EXPECT_NEAR(hero->getPositionY(), 131.0f, 0.1f);
}

TEST_F(PhysicsTest, APlatformTheHeroComesUpThroughDoesNotCatchIt)
{
    RefPtr<game::Hero> hero = game::Hero::createHero(0, 1, 10.0f);
    world->hero = hero.get();
    world->batch->addChild(hero.get(), 10);
    world->gravityBodies.pushBack(hero.get());
    RefPtr<game::MovingPlatform> platform =
        game::MovingPlatform::create("movingPlatform0.png", Vec2{124.0f, 104.0f}, Vec2{124.0f, 140.0f});
    platform->setContentSize(engine::Size{40.0f, 8.0f});
    platform->setAnchorPoint(Vec2{0.5f, 0.5f});
    platform->setPosition(Vec2{124.0f, 104.0f});
    platform->nextRect = platform->getBoundingBox();
    world->movingPlatforms.pushBack(platform.get());

    // Feet below the platform's middle while falling into it: not lifted on.
    hero->setPosition(Vec2{120.0f, 101.0f});
    resolve(*hero, Vec2{120.0f, 101.0f}, Vec2{120.0f, 99.0f}, Vec2{0.0f, -50.0f});
    EXPECT_FALSE(hero->onGround);
    EXPECT_EQ(hero->ridingPlatform.get(), nullptr);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 99.0f);
}

} // namespace
