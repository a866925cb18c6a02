#include <set>

#include "tests/game/battle/TrapFieldFixture.h"

namespace {

using trap_field::Cell;

constexpr uint32_t kFree = 165;
constexpr uint32_t kFreeBlink = 161;
constexpr uint32_t kRefused = 163;

class TrapGuideTest : public trap_field::TrapFieldTest {
protected:
    void SetUp() override
    {
        TrapFieldTest::SetUp();
        buildField(trap_field::slotMap(), trap_field::kSlotAreaStart, trap_field::kSlotAreaEnd);
    }

    // Every trap-area cell shows `free` when listed, 163 otherwise.
    void expectArea(const std::set<Cell>& available, uint32_t free) const
    {
        for (int y = 1; y <= 4; ++y) {
            for (int x = 1; x <= 6; ++x) {
                EXPECT_EQ(guideAt(x, y), available.count({x, y}) ? free : kRefused) << "cell " << x << "," << y;
            }
        }
    }
};

struct MountCase {
    int kind;
    std::set<Cell> available;
};

TEST_F(TrapGuideTest, EachMountClassMarksItsOwnCells)
{
    const MountCase cases[] = {
        // Standing: above one-way cells only, never above the blocks at (3,5), (4,5) or (5,2).
        {game::Spike, {{1, 1}, {2, 1}, {1, 4}, {2, 4}, {5, 4}, {6, 4}}},
        // Hanging: under a one-way cell; not under the block at (5,2).
        {game::TopSpike, {{1, 3}, {2, 3}}},
        // In the cell: the one-way cells themselves.
        {game::GasBurner, {{1, 2}, {2, 2}}},
        // Wall-mounted: on one-way with a block on the left (1,4) or the right (6,4); (6,3) has a block
        // beside it but nothing under it.
        {game::WallSpike, {{1, 4}, {6, 4}}},
        // A kind outside the table takes the in-cell class.
        {42, {{1, 2}, {2, 2}}},
    };
    for (const MountCase& c : cases) {
        SCOPED_TRACE(c.kind);
        layer_->showGuide(c.kind);
        EXPECT_EQ(layer_->placingTrapKind, c.kind);
        EXPECT_TRUE(layer_->guideLayer->isVisible());
        expectArea(c.available, kFree);
    }
    // Only the trap area is drawn on.
    for (const Cell& outside : {Cell{0, 4}, Cell{7, 1}, Cell{1, 0}, Cell{1, 5}}) {
        EXPECT_EQ(guideAt(outside.first, outside.second), 0u);
    }
}

TEST_F(TrapGuideTest, ACellWithAnyTrapIsOfferedToNoKind)
{
    layer_->coins = 1000;
    // A hanging kind on a cell a standing kind would take: the mount classes do not matter.
    place({1, 1}, game::TopSpike);
    layer_->showGuide(game::Spike);
    expectArea({{2, 1}, {1, 4}, {2, 4}, {5, 4}, {6, 4}}, kFree);
}

TEST_F(TrapGuideTest, FreeCellsBlinkEveryHalfSecondAndRefusedCellsStay)
{
    layer_->showGuide(game::GasBurner);
    const auto run = [](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
            step(0.02f);
        }
    };
    run(0.4f);
    expectArea({{1, 2}, {2, 2}}, kFree);
    run(0.2f);
    expectArea({{1, 2}, {2, 2}}, kFreeBlink);
    run(0.5f);
    expectArea({{1, 2}, {2, 2}}, kFree);

    // The next guide starts from fresh tiles, whatever phase the last one was in.
    run(0.5f);
    layer_->showGuide(game::TopSpike);
    expectArea({{1, 3}, {2, 3}}, kFree);
}

TEST_F(TrapGuideTest, TheCellAtColumn22Row13NeverTakesATrap)
{
    // A wide level: a one-way floor under row 13 from column 20 to 23.
    layer_->removeChild(layer_->tileMap.get());
    buildField(trap_field::makeMap(24, 15,
                                   {{{20, 14}, trap_field::kOneWay},
                                    {{21, 14}, trap_field::kOneWay},
                                    {{22, 14}, trap_field::kOneWay},
                                    {{23, 14}, trap_field::kOneWay}}),
               {20, 13}, {23, 13});
    for (const int kind : {game::Spike, game::Cactus, game::Bomb}) {
        layer_->showGuide(kind);
        EXPECT_EQ(guideAt(20, 13), kFree);
        EXPECT_EQ(guideAt(21, 13), kFree);
        EXPECT_EQ(guideAt(22, 13), kRefused);
        EXPECT_EQ(guideAt(23, 13), kFree);
    }
}

} // namespace
