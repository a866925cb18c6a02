/*
 * Checks the wave arithmetic and the flight paths as plain functions, with no scene or assets. Of
 * the waves tried for paths, 1 and 4 fly rows, 2, 5 and 20 fly columns, and 3 and 18 fly random
 * waypoints. fortressPath() returns the moves and may also rewrite the start point passed to it,
 * so both are checked. Waypoint flights draw on the shared random generator, which is seeded first
 * to make them repeatable.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Random.h"
#include "game/fortress/FortressWave.h"

namespace {

using game::FortressMove;

TEST(FortressWaveTest, CountsKindsAndEnergiesFollowTheWave)
{
    struct Case {
        int wave;
        int kinds;
        int count;
        int energy[3];
    };
    // The count is 5 + 3 * wave, so wave 20 has 65. Energy is the wave times 17.5, 25 or 40 with
    // the fraction dropped: kind 0 at wave 7 gets 122 from 122.5. A new kind joins at waves 7 and
    // 14, so 6 and 13 test the last wave before each change.
    const Case cases[] = {
        {1, 1, 8, {17, 25, 40}},    {6, 1, 23, {105, 150, 240}},  {7, 2, 26, {122, 175, 280}},
        {13, 2, 44, {227, 325, 520}}, {14, 3, 47, {245, 350, 560}}, {20, 3, 65, {350, 500, 800}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::fortressKindsInPlay(c.wave, 20), c.kinds) << "wave " << c.wave;
        EXPECT_EQ(game::fortressMonsterCount(c.wave), c.count) << "wave " << c.wave;
        for (int kind = 0; kind < 3; ++kind) {
            EXPECT_EQ(game::fortressMonsterEnergy(kind, c.wave), c.energy[kind]) << "wave " << c.wave << " kind " << kind;
        }
    }
    int total = 0;
    for (int wave = 1; wave <= 20; ++wave) {
        total += game::fortressMonsterCount(wave);
    }
    // Twenty waves add up to 20 * 5 + 3 * 210 = 730.
    EXPECT_EQ(total, 730);
    EXPECT_EQ(game::fortressMonsterEnergy(3, 20), 0);
    EXPECT_STREQ(game::fortressMonsterFrame(0), "bat0.png");
    EXPECT_STREQ(game::fortressMonsterAnimation(2), "monster18_0.png");
}

TEST(FortressWaveTest, RowAndColumnPathsByWidth)
{
    struct Case {
        int wave;
        float width;
        size_t moves;
        float seconds;
        float lastX;
        float lowestY;
    };
    // Rows sweep eight rows whatever the width; columns fit as many pairs as the width takes.
    const Case cases[] = {
        {1, 640.0f, 16, 19.2f, 30.0f, 1136.0f - 700.0f},  {4, 1024.0f, 16, 19.2f, 30.0f, 1136.0f - 700.0f},
        {2, 640.0f, 12, 14.4f, 530.0f, 1136.0f - 500.0f}, {5, 1024.0f, 20, 24.0f, 930.0f, 1136.0f - 500.0f},
        {20, 480.0f, 8, 9.6f, 330.0f, 1136.0f - 500.0f},
    };
    // Eight rows of 0.4 + 2.0 s make 19.2 s, and an even number of rows ends back at x 30. Columns
    // stand 100 apart in pairs: at width 480 a fifth would fit at 430, but the path stops after
    // four, at 330.
    for (const Case& c : cases) {
        engine::Vec2 start{123.0f, 1200.0f};
        const std::vector<FortressMove> path =
            game::fortressPath(c.wave, 0, engine::Size{c.width, 1136.0f}, 1.0f, 1200.0f, start);
        ASSERT_EQ(path.size(), c.moves) << "wave " << c.wave << " width " << c.width;
        EXPECT_NEAR(game::fortressPathDuration(path), c.seconds, 1e-3f) << "wave " << c.wave;
        // The start's x is moved from 123 to the 30 margin, while its y is kept.
        EXPECT_EQ(start, (engine::Vec2{30.0f, 1200.0f})) << "wave " << c.wave;
        EXPECT_FLOAT_EQ(path.back().to.x, c.lastX) << "wave " << c.wave;
        float lowest = 1e9f;
        for (const FortressMove& move : path) {
            lowest = std::min(lowest, move.to.y);
            EXPECT_GE(move.to.x, 30.0f);
            EXPECT_LE(move.to.x, c.width - 30.0f) << "wave " << c.wave << " width " << c.width;
        }
        EXPECT_FLOAT_EQ(lowest, c.lowestY) << "wave " << c.wave;
    }
    // Rows: the first move goes to the top edge in a fifth of t, the crossing takes t.
    engine::Vec2 start;
    const std::vector<FortressMove> rows = game::fortressPath(1, 0, engine::Size{640.0f, 1136.0f}, 1.0f, 1200.0f, start);
    EXPECT_EQ(rows[0].to, (engine::Vec2{30.0f, 1136.0f}));
    EXPECT_FLOAT_EQ(rows[0].duration, 0.4f);
    EXPECT_EQ(rows[1].to, (engine::Vec2{610.0f, 1136.0f}));
    EXPECT_FLOAT_EQ(rows[1].duration, 2.0f);
}

TEST(FortressWaveTest, WaypointFlightsKeepTheSpawnPointAndStayInTheUpperTwoThirds)
{
    engine::Random::instance().seed(3);
    const size_t waypoints[] = {5, 8, 11};
    for (const float width : {640.0f, 1024.0f}) {
        for (int kind = 0; kind < 3; ++kind) {
            engine::Vec2 start{77.0f, 1200.0f};
            const std::vector<FortressMove> path =
                game::fortressPath(3, kind, engine::Size{width, 1136.0f}, 1.0f, 1200.0f, start);
            ASSERT_EQ(path.size(), waypoints[kind]) << "kind " << kind;
            EXPECT_EQ(start, (engine::Vec2{77.0f, 1200.0f}));
            for (const FortressMove& move : path) {
                EXPECT_FLOAT_EQ(move.duration, 2.0f);
                EXPECT_GE(move.to.x, 0.0f);
                EXPECT_LT(move.to.x, width);
                EXPECT_GE(move.to.y, 1136.0f / 3.0f);
                EXPECT_LT(move.to.y, 1136.0f);
            }
        }
    }
    // Twice the speed halves every move.
    engine::Vec2 start;
    // Kind 1 has eight moves; at speed 2 they take 1 s each, 8 s together.
    const std::vector<FortressMove> fast = game::fortressPath(18, 1, engine::Size{640.0f, 1136.0f}, 2.0f, 1200.0f, start);
    EXPECT_NEAR(game::fortressPathDuration(fast), 8.0f, 1e-4f);
}

} // namespace
