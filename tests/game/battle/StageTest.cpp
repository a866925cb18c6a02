#include "game/battle/StageFixture.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/Droppable.h"
#include "game/actors/Hero.h"
#include "game/actors/MovingPlatform.h"

namespace {

using battle_stage::StageTest;
using engine::Vec2;

// The fixture's marker gids (tile id + 1).
constexpr uint32_t kPlatformLine = 11;

uint32_t unitTile(const game::HelloWorld& world, int x, int y)
{
    return world.unitLayer->getTileGIDAt(Vec2{static_cast<float>(x), static_cast<float>(y)});
}

TEST_F(StageTest, MarkersPlaceCoinsHeroDoorAndTrapArea)
{
    engine::ScopedLogCapture log;
    game::HelloWorld* const world = build(0, true);
    ASSERT_NE(world, nullptr);
    constexpr float H = 8.0f;

    // (1, 1) is a coin; (2, 1) carries Coin and Player and, Coin being tested first, is only a coin.
    ASSERT_EQ(world->coinBodies.size(), 2u);
    EXPECT_EQ(world->coinBodies[0]->getPosition(), (Vec2{16.0f * 1 + 9.0f, 16.0f * (H - 1) - 7.0f}));
    EXPECT_EQ(world->coinBodies[1]->getPosition(), (Vec2{16.0f * 2 + 9.0f, 16.0f * (H - 1) - 7.0f}));
    EXPECT_EQ(world->coinBodies[1]->getTag(), 4);
    // The hero stands where the plain Player marker at (3, 6) puts it.
    EXPECT_EQ(world->hero->getPosition(), (Vec2{16.0f * 3 + 8.0f, 16.0f * (H - 6) + 8.0f}));
    EXPECT_TRUE(log.contains("Player pos: 56.000000, 40.000000"));
    EXPECT_EQ(world->hero->speed, 60.0f);

    EXPECT_EQ(world->spawnPoint, (Vec2{16.0f * 5 + 8.0f, 16.0f * (H - 1) - 8.0f}));
    ASSERT_TRUE(world->door);
    EXPECT_EQ(world->door->getPosition(), (world->spawnPoint + Vec2{29.0f, 17.0f}));
    EXPECT_EQ(world->door->getLocalZOrder(), 200);

    // Start is the left column and lowest row, End the right column and top row; "Middle" sets nothing.
    EXPECT_EQ(world->trapAreaStart, (Vec2{1.0f, 6.0f}));
    EXPECT_EQ(world->trapAreaEnd, (Vec2{8.0f, 2.0f}));

    // Every marker that was read is gone, the unknown Mark and the finger of no known direction too.
    for (const auto& cell : {Vec2{1, 1}, Vec2{2, 1}, Vec2{3, 6}, Vec2{5, 1}, Vec2{1, 6}, Vec2{8, 2},
                             Vec2{4, 5}, Vec2{6, 4}, Vec2{7, 4}, Vec2{9, 6}, Vec2{9, 5}, Vec2{0, 0}}) {
        EXPECT_EQ(world->unitLayer->getTileGIDAt(cell), 0u) << cell.x << "," << cell.y;
    }
    EXPECT_TRUE(log.contains("setStage map done"));
    EXPECT_TRUE(log.contains("setStage done"));
}

TEST_F(StageTest, CandleFingerAndTrapAreaBackdropStandWhereTheMarkersSay)
{
    game::HelloWorld* const world = build(0, true);
    ASSERT_NE(world, nullptr);
    constexpr float H = 8.0f;
    const auto childrenAt = [&](const Vec2& position) {
        std::vector<engine::Node*> found;
        for (engine::Node* child : world->batch->getChildren()) {
            if (child->getPosition() == position) {
                found.push_back(child);
            }
        }
        return found;
    };

    // The candle at (6, 4) hangs 11 under its cell's top edge.
    EXPECT_EQ(childrenAt(Vec2{16.0f * 6 + 8.0f, 16.0f * (H - 4) - 11.0f}).size(), 1u);

    // The "Up" finger at (9, 6) starts at its cell's bottom edge; the "Left" one at (9, 5) is never made.
    const auto fingers = childrenAt(Vec2{16.0f * 9 + 8.0f, 16.0f * (H - 6 - 1)});
    ASSERT_EQ(fingers.size(), 1u);
    EXPECT_GT(fingers[0]->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(childrenAt(Vec2{16.0f * 9 + 8.0f, 16.0f * (H - 5 - 1)}).empty());

    // Behind the trap area (Start column 1, End row 2): the paper and the picture, both from their corner.
    std::vector<engine::Node*> backdrop;
    for (engine::Node* child : world->batch->getChildren()) {
        if (child->getLocalZOrder() == -250) {
            backdrop.push_back(child);
        }
    }
    ASSERT_EQ(backdrop.size(), 2u);
    EXPECT_EQ(backdrop[0]->getPosition(), (Vec2{16.0f * 1, 16.0f * H - 176.0f}));
    EXPECT_EQ(backdrop[0]->getColor(), (engine::Color3B{254, 241, 216}));
    EXPECT_EQ(backdrop[1]->getPosition(), (Vec2{16.0f * 1, 16.0f * H - 16.0f * (2 + 1)}));
    for (const engine::Node* piece : backdrop) {
        EXPECT_EQ(piece->getAnchorPoint(), (Vec2{0.0f, 0.0f}));
    }
}

TEST_F(StageTest, PlatformLinesAreWalkedAndTheirTilesRemoved)
{
    engine::ScopedLogCapture log;
    game::HelloWorld* const world = build(0, true);
    ASSERT_NE(world, nullptr);
    constexpr float H = 8.0f;

    // The start at (0, 0) has nothing to follow: logged, no platform, the level goes on.
    EXPECT_TRUE(log.contains("Moving Platform Creation Failed, Platform line not complete"));
    ASSERT_EQ(world->movingPlatforms.size(), 2u);

    const game::MovingPlatform* const walked = world->movingPlatforms[0];
    EXPECT_EQ(walked->pointA, (Vec2{16.0f * 1 + 10.0f, 16.0f * (H - 3)}));
    EXPECT_EQ(walked->pointB, (Vec2{16.0f * 4 + 10.0f, 16.0f * (H - 3)}));
    EXPECT_EQ(walked->getPosition(), walked->pointA);
    EXPECT_TRUE(walked->towardB);
    EXPECT_FALSE(walked->triggered);

    // End right beside a triggered start: B one cell from A, waiting for its trigger.
    const game::MovingPlatform* const beside = world->movingPlatforms[1];
    EXPECT_EQ(beside->pointA, (Vec2{16.0f * 6 + 10.0f, 16.0f * (H - 6)}));
    EXPECT_EQ(beside->pointB, (beside->pointA + Vec2{16.0f, 0.0f}));
    EXPECT_TRUE(beside->triggered);
    EXPECT_FALSE(beside->running);

    // Line tiles a walk passed, start and end tiles are gone; the line tile no walk reached stays.
    for (const auto& [x, y] : {std::pair{1, 3}, {2, 3}, {3, 3}, {4, 3}, {6, 6}, {7, 6}}) {
        EXPECT_EQ(unitTile(*world, x, y), 0u) << x << "," << y;
    }
    EXPECT_EQ(unitTile(*world, 9, 3), kPlatformLine);
}

TEST_F(StageTest, FriendsJoinForClaimedAchievementsOnly)
{
    {
        game::HelloWorld* const world = build(0, true);
        ASSERT_NE(world, nullptr);
        EXPECT_TRUE(world->friends.empty());
    }
    TearDown();
    SetUp();
    for (int i = 0; i < 5; ++i) {
        store().setBoolForKey("Achievement_Unlocked_" + std::to_string(i), true);
    }
    game::HelloWorld* const world = build(0, true);
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->friends.size(), 5u);
    const float xs[] = {341.0f, 322.0f, 375.0f, 390.0f, 405.0f};
    for (int i = 0; i < 5; ++i) {
        const game::Hero* const buddy = world->friends[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(buddy->getTag(), 5 + i);
        EXPECT_EQ(buddy->getPosition(), (Vec2{xs[i], 576.0f}));
        EXPECT_EQ(buddy->energy, 1);
        EXPECT_FALSE(buddy->isFlippedX());
        EXPECT_EQ(buddy->getParent(), world->batch.get());
        // Friends take no part in the physics: only the hero is moved there.
        EXPECT_FALSE(world->gravityBodies.contains(buddy));
    }
    EXPECT_EQ(world->gravityBodies.size(), 1u);
}

TEST_F(StageTest, NewRunStoresCheckPointOneAndContinueKeepsIt)
{
    store().setIntegerForKey("CheckPoint", 30);
    ASSERT_NE(build(29, false), nullptr);
    EXPECT_EQ(store().getIntegerForKey("CheckPoint", 0), 30);
    ASSERT_NE(build(0, true), nullptr);
    EXPECT_EQ(store().getIntegerForKey("CheckPoint", 0), 1);
}

TEST_F(StageTest, LayersScheduleAndViewAreSetUp)
{
    game::HelloWorld* const world = build(0, true);
    ASSERT_NE(world, nullptr);
    EXPECT_FALSE(world->guideLayer->isVisible());
    EXPECT_TRUE(world->stageLayer->isVisible());
    EXPECT_EQ(world->batch->getParent(), world->tileMap.get());
    EXPECT_EQ(world->batch->getLocalZOrder(), world->unitLayer->getLocalZOrder());
    EXPECT_EQ(world->stageLayer->getLocalZOrder(), world->unitLayer->getLocalZOrder() - 1);
    EXPECT_EQ(world->hero->getLocalZOrder(), 10);
    EXPECT_TRUE(world->isScheduled("WaveSchedule"));
    EXPECT_TRUE(world->isScheduled("CreatingEnemies"));
    EXPECT_TRUE(world->isScheduled("gravityUpdate"));
    EXPECT_FALSE(world->runEnded);
    EXPECT_FLOAT_EQ(world->getScale(), 4.8f);
    // (23.1, 26) tiles brought to the bottom centre of the window.
    const float s = 4.8f;
    EXPECT_FLOAT_EQ(world->getPositionX(), world->winSize.width / 2.0f - 16.0f * 23.1f * s);
    EXPECT_FLOAT_EQ(world->getPositionY(), -(8.0f * 16.0f - 16.0f * 26.0f) * s);
}

TEST_F(StageTest, MissingLevelOrLayerKeepsTheCallerWhereItIs)
{
    // A level without the hero's Player marker is refused like one without a layer.
    for (const char* dir : {"stage_no_guide", "no_such_level", "stage_no_player"}) {
        SCOPED_TRACE(dir);
        useLevel(dir);
        game::GameManager* const hub = game::GameManager::getInstance();
        hub->uiState = game::SCENE_TITLE;
        engine::ScopedLogCapture log;
        EXPECT_EQ(game::HelloWorld::scene(0), nullptr);
        EXPECT_EQ(hub->getCurrentStageLayer(), nullptr);
        EXPECT_EQ(hub->getHudLayer(), nullptr);
        EXPECT_EQ(hub->uiState, game::SCENE_TITLE);
        EXPECT_TRUE(log.contains("bhStageEasy.tmx"));
        EXPECT_EQ(log.contains("no Player marker"), std::string(dir) == "stage_no_player");
    }
}

} // namespace
