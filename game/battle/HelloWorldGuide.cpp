/*
 * Marks the cells where a trap of the chosen kind may stand. showGuide stores the kind, tests each
 * cell of the trap area against the stage tiles and the occupied places, and writes a free or a
 * refused gid into guideLayer. It then schedules BlinkGuideLayer, which swaps the free cells
 * between two gids. The gids in the layer are what the blink goes by, so it repeats none of the
 * placement tests.
 */
#include "game/battle/HelloWorld.h"

#include "engine/tilemap/TileLayer.h"
#include "game/services/GameTypes.h"

namespace game {

namespace {

constexpr const char* kBlinkGuideKey = "BlinkGuideLayer";
constexpr float kBlinkInterval = 0.5f;
// Guide gids: a free slot in its two blink phases, and a slot that takes nothing.
constexpr uint32_t kGuideFreeBlink = 161;
constexpr uint32_t kGuideFree = 165;
constexpr uint32_t kGuideRefused = 163;
// The level's one cell that never takes a trap.
constexpr int kNeverColumn = 22;
constexpr int kNeverRow = 13;

// Where a kind may stand: 0 in a one-way cell, 1 on one, 2 under one, 3 on one beside a block.
enum Mount : int { MountIn = 0, MountOn = 1, MountUnder = 2, MountBesideBlock = 3 };

// Tells which neighbouring cell has to carry a kind. showGuide picks its tile test by the result
// and also hands it to IsOccupied.
int mountOf(int kind)
{
    switch (kind) {
    case Spike:
    case Freezer:
    case Wall:
    case Bomb:
    case Fire:
    case Hand:
    case Cactus:
        return MountOn;
    case Flask:
    case TopSpike:
    case IceBall:
        return MountUnder;
    case WallSpike:
    case MaceBall:
        return MountBesideBlock;
    default:
        // GasBurner, and any kind outside the table.
        return MountIn;
    }
}

} // namespace

// Lists the cells between the two corners, both included, row by row. Rows are counted from the
// top of the map, so the start corner is the lower left one and has the larger y. Start (2, 9) and
// end (4, 8) give 3 * 2 = 6 cells, from (2, 9) to (4, 8).
std::vector<engine::Vec2> HelloWorld::trapAreaCells() const
{
    const int sx = static_cast<int>(trapAreaStart.x);
    const int sy = static_cast<int>(trapAreaStart.y);
    const int ex = static_cast<int>(trapAreaEnd.x);
    const int ey = static_cast<int>(trapAreaEnd.y);
    const int rowLength = ex - sx + 1;
    const int rowCount = sy - ey + 1;
    std::vector<engine::Vec2> cells;
    // Corners in the wrong order give an empty list. The test has to precede the casts below,
    // where a negative length would turn into a huge size.
    if (rowLength <= 0 || rowCount <= 0) {
        return cells;
    }
    cells.reserve(static_cast<size_t>(rowLength) * static_cast<size_t>(rowCount));
    for (int y = sy; y >= ey; --y) {
        for (int x = sx; x <= ex; ++x) {
            cells.push_back(engine::Vec2{static_cast<float>(x), static_cast<float>(y)});
        }
    }
    return cells;
}

void HelloWorld::showGuide(int kind)
{
    // The kind is remembered even when there is no layer to draw the guide on.
    placingTrapKind = kind;
    if (!guideLayer || !stageLayer) {
        return;
    }
    const int mount = mountOf(kind);
    const auto stageId = [this](float x, float y) {
        return static_cast<int>(stageLayer->getTileGIDAt(engine::Vec2{x, y}));
    };
    for (const engine::Vec2& cell : trapAreaCells()) {
        const float x = cell.x;
        const float y = cell.y;
        bool available = false;
        switch (mount) {
        case MountOn:
            // Rows grow downwards, so y + 1 is the cell beneath the trap and y - 1 the one above
            // it.
            available = IsOneWay(stageId(x, y + 1.0f));
            break;
        case MountUnder:
            available = IsOneWay(stageId(x, y - 1.0f));
            break;
        case MountBesideBlock:
            available = IsOneWay(stageId(x, y + 1.0f)) &&
                        (IsBlock(stageId(x + 1.0f, y)) || IsBlock(stageId(x - 1.0f, y)));
            break;
        default:
            available = IsOneWay(stageId(x, y));
            break;
        }
        if (available && IsOccupied(mount, cell)) {
            available = false;
        }
        if (static_cast<int>(x) == kNeverColumn && static_cast<int>(y) == kNeverRow) {
            available = false;
        }
        guideLayer->setTileGID(available ? kGuideFree : kGuideRefused, cell);
    }
    guideLayer->setVisible(true);
    schedule([this](float dt) { BlinkGuideLayer(dt); }, kBlinkInterval, kBlinkGuideKey);
}

void HelloWorld::BlinkGuideLayer(float)
{
    if (!guideLayer) {
        return;
    }
    for (const engine::Vec2& cell : trapAreaCells()) {
        // The gid is read once per cell, so a cell changes phase once per call. Refused cells
        // match neither phase and stay still.
        const uint32_t gid = guideLayer->getTileGIDAt(cell);
        if (gid == kGuideFreeBlink) {
            guideLayer->setTileGID(kGuideFree, cell);
        } else if (gid == kGuideFree) {
            guideLayer->setTileGID(kGuideFreeBlink, cell);
        }
    }
    guideLayer->setVisible(true);
}

} // namespace game
