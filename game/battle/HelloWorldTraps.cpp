/*
 * Places, stores, restores, upgrades and removes the traps on the battle field, keyed by map tile.
 * AddTrap is the one way in, for a purchase as well as for LoadPreviousTraps, and it ends by
 * writing the tile's record through SaveTrap. The live list traps and the stored kind and level
 * per tile are two separate copies: removing a trap from the field goes through takeOut, while
 * clearing its record goes through RemoveTrapRecord. Lookups by tile all rest on GetTrap, and
 * refunding clears the field one trap per timer tick.
 */
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tilemap/TileMap.h"
#include "engine/time/Actions.h"
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/actors/WallSpike.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

constexpr float kTileSize = 16.0f;
constexpr int kValuePerLevel = 20;
constexpr int kWallEnergyPerLevel = 6;
constexpr float kRefundInterval = 0.2f;
constexpr const char* kRefundingKey = "refunding";
constexpr int kThrownBodyTag = 1;
constexpr int kFlaskSource = 4;
constexpr int kCoinTag = 4;
constexpr int kBehindZ = -10;

// A tile has two records, the kind under this key and the level under levelKey. Coordinates are
// cut to whole numbers, so x = 3.0 and x = 3.9 share a record.
std::string typeKey(const engine::Vec2& tile)
{
    return trapRecordKey(keys::TrapType, static_cast<int>(tile.x), static_cast<int>(tile.y));
}

std::string levelKey(const engine::Vec2& tile)
{
    return trapRecordKey(keys::TrapLevel, static_cast<int>(tile.x), static_cast<int>(tile.y));
}

// Attack rectangles take whole numbers: the tile centre is truncated toward zero.
void setAttackRect(Trap& trap, float x, float y, int width, int height)
{
    trap.SetAttackRect(static_cast<int>(x), static_cast<int>(y), width, height);
}

// A trap that leaves at a sale or a rebirth leaves every list that may hold it.
void takeOut(HelloWorld& layer, Trap& trap)
{
    // The lists hold references, and erasing the trap from them may drop the last one. This extra
    // reference keeps it alive until the final call below.
    const engine::RefPtr<Trap> keep(&trap);
    layer.traps.eraseObject(&trap);
    layer.fallingBodies.eraseObject(&trap);
    layer.heroMissiles.eraseObject(&trap);
    layer.straightBodies.eraseObject(&trap);
    layer.enemyMissiles.eraseObject(&trap);
    layer.gravityBodies.eraseObject(&trap);
    trap.stopAllActions();
    trap.unscheduleAllCallbacks();
    trap.removeFromParentAndCleanup(true);
}

} // namespace

// Builds the trap, shapes it by kind, then books it: price, count, labels, store. With loading
// set, the coins and the spending total stay untouched, but the trap is still counted and its
// record is written again with the clamped level.
void HelloWorld::AddTrap(const engine::Vec2& tile, int kind, int level, bool loading)
{
    if (!batch || !tileMap) {
        engine::logError("trap %d: no level to place it on", kind);
        return;
    }
    const int placedLevel = Trap::clampLevel(level);
    Trap* const trap = TrapFactory::createTrap(kind, placedLevel);
    // Nothing has been written or charged up to here, so a kind the factory cannot build costs
    // nothing.
    if (trap == nullptr) {
        return;
    }
    const engine::RefPtr<Trap> keep(trap);
    // The charge and the tile record land together or not at all.
    const engine::StoreTransaction purchase(*engine::KeyValueStore::getInstance());

    // These flags stay set and are read by reportBestWave, which stops reporting the matching best
    // wave once the help has been used. Restoring a saved trap sets them too.
    if (!readBool(keys::TrapUsed)) {
        writeBool(keys::TrapUsed, true);
    }
    if (kind == Cactus) {
        writeBool(keys::AntiairUsed, true);
    }

    const float mapRows = tileMap->getMapSize().height;
    // Tile rows count down from the top of the map while positions count up from the bottom, hence
    // the flip. On a map of 20 rows, tile (3, 5) has its centre at x = 3 * 16 + 8 = 56 and y = (20
    // - 5) * 16 - 8 = 232.
    const engine::Vec2 c{tile.x * kTileSize + 8.0f, (mapRows - tile.y) * kTileSize - 8.0f};
    const float h = trap->getContentSize().height;
    engine::Vec2 offset{0.0f, 0.0f};
    int z = 0;

    // Each case sets what differs from the defaults: attack rectangle, offset from the tile
    // centre, draw order and idle animation. The rectangle is given by its lower left corner in
    // the same coordinates as c, and it ignores the offset.
    switch (kind) {
    case Spike:
        setAttackRect(*trap, c.x - 4.0f, c.y - 8.0f, 8, 16);
        offset = engine::Vec2{0.0f, -9.0f};
        // Anchored at its bottom edge, so the endless scaling stretches the sprite upward and
        // leaves its foot in place.
        trap->setAnchorPoint(engine::Vec2{0.5f, 0.0f});
        trap->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::DelayTime::create(1.0f), engine::ScaleTo::create(0.3f, 1.3f, 2.0f),
            engine::ScaleTo::create(0.4f, 1.8f, 1.3f), engine::ScaleTo::create(0.5f, 1.5f, 1.5f))));
        break;
    case Freezer:
        setAttackRect(*trap, c.x - 8.0f, c.y - 8.0f, 16, 16);
        offset = engine::Vec2{0.0f, -1.0f};
        z = kBehindZ;
        break;
    case Wall:
        setAttackRect(*trap, c.x - 8.0f, c.y - 8.0f, 16, 16);
        // Stands a sprite of any height on the tile's lower edge. With h = 20 the centre moves up
        // by 2, so the bottom lies at c.y + 2 - 10 = c.y - 8.
        offset = engine::Vec2{0.0f, h / 2.0f - 8.0f};
        // Added on top of the energy the trap already has: level 3 gives 18 more. UpgradeTrap adds
        // the same step per level, so a placed and an upgraded wall of equal level match.
        trap->maxEnergy += kWallEnergyPerLevel * placedLevel;
        trap->energy = trap->maxEnergy;
        break;
    // WallSpike names the trap kind here and hides the type of the same name, so the cast below
    // has to spell out the class keyword.
    case WallSpike:
        setAttackRect(*trap, c.x - 12.0f, c.y - 8.0f, 32, 16);
        trap->setOpacity(0);
        // Only the legs and the blade show; in the first column the blade thrusts right.
        if (auto* const wallSpike = dynamic_cast<class WallSpike*>(trap)) {
            wallSpike->SetDirection(static_cast<int>(tile.x) == static_cast<int>(trapAreaStart.x));
        }
        break;
    case Flask:
        if (static_cast<int>(tile.x) == static_cast<int>(trapAreaEnd.x)) {
            offset = engine::Vec2{-1.0f, 0.0f};
        }
        // Thrown up from the slot; it bursts where it lands.
        trap->setTag(kThrownBodyTag);
        trap->bulletSource = kFlaskSource;
        trap->gravityScale = 0.3f;
        trap->velocity.y = 200.0f;
        // Being in fallingBodies as well as in traps is why takeOut has to go through several
        // lists.
        fallingBodies.pushBack(trap);
        trap->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.7f, 500.0f)));
        break;
    case GasBurner: {
        // The rectangle starts at the tile's upper edge: it covers the lower half of the tile
        // above, not the burner's own tile.
        setAttackRect(*trap, c.x - 8.0f, c.y + 8.0f, 16, 8);
        offset = engine::Vec2{0.0f, 3.0f};
        engine::Sprite* const plate = engine::Sprite::createWithSpriteFrameName("whiteSquare.png");
        plate->setColor(engine::Color3B{40, 34, 27});
        const engine::Size size = trap->getContentSize();
        const engine::Size plateSize = plate->getContentSize();
        plate->setPosition(size.width / 2.0f, size.height / 2.0f);
        // Guards the division for a frame without a size. A plate of 8 by 8 behind a trap of 16 by
        // 24 is scaled by 2 and 3.
        if (plateSize.width > 0.0f && plateSize.height > 0.0f) {
            plate->setScale(size.width / plateSize.width, size.height / plateSize.height);
        }
        trap->addChild(plate, -1);
        break;
    }
    case TopSpike:
        // Mirror image of the Wall offset: the sprite's top edge meets the tile's upper edge, so
        // with h = 20 the centre moves down by 2.
        offset = engine::Vec2{0.0f, 8.0f - h / 2.0f};
        trap->ready = false;
        break;
    case Bomb:
        setAttackRect(*trap, c.x - 8.0f, c.y - 8.0f, 16, 16);
        offset = engine::Vec2{0.0f, h / 2.0f - 8.0f};
        break;
    case MaceBall:
        setAttackRect(*trap, c.x - 8.0f, c.y - 8.0f, 16, 16);
        offset = engine::Vec2{0.0f, 10.0f};
        break;
    case Fire:
        setAttackRect(*trap, c.x - 8.0f, c.y - 8.0f, 16, 16);
        break;
    case Hand:
        setAttackRect(*trap, c.x - 4.0f, c.y - 8.0f, 8, 16);
        z = kBehindZ;
        break;
    case Cactus:
        offset = engine::Vec2{0.0f, -8.0f};
        trap->setRotation(-90.0f);
        // The left end is the fixed point and sits on the tile's lower edge. After the quarter
        // turn the sprite stands on it, and the scaling moves the other end.
        trap->setAnchorPoint(engine::Vec2{0.0f, 0.5f});
        trap->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.5f, 1.5f), engine::ScaleTo::create(0.1f, 1.3f, 2.0f),
                                     engine::ScaleTo::create(0.2f, 1.8f, 1.3f))));
        break;
    default:
        // IceBall: it acts through its shots from the tile centre.
        break;
    }

    traps.pushBack(trap);
    trap->setPosition(c + offset);
    // Runs with the position already set, but before tileCoord is assigned and before the trap
    // joins the batch, so code called from here cannot count on either.
    trap->OnPlaced();
    trap->level = placedLevel;
    trap->tileCoord = tile;
    batch->addChild(trap, z);

    GameManager* const manager = GameManager::getInstance();
    // The price of the next trap of the kind: this one is not counted yet.
    const int price = manager->GetTrapPrice(kind);
    // A level 2 trap bought at 50 is worth 2 * 20 + 50 = 90, the same as a level 1 trap bought at
    // 50 and upgraded once.
    trap->trapValue = placedLevel * kValuePerLevel + price;
    if (!loading) {
        coins = saturatingAdd(coins, -price);
        pendingCoinSpend = saturatingAdd(pendingCoinSpend, price);
        // The total takes everything pending, including amounts left from before this purchase.
        // Zeroing the pending sum afterwards keeps it from being counted twice.
        writeInt(keys::TotalCoinSpent, saturatingAdd(readInt(keys::TotalCoinSpent), pendingCoinSpend));
        pendingCoinSpend = 0;
    }
    // Has to follow GetTrapPrice and come before UpdateTrapButton, so that the button is refreshed
    // with the new trap counted.
    manager->AddTrapCount(kind);
    if (HudLayer* const hudLayer = hud.get()) {
        hudLayer->UpdateTrapButton();
        if (hudLayer->coinLabel != nullptr) {
            hudLayer->coinLabel->setString(std::to_string(coins));
        }
    }
    writeInt(keys::CoinLeft, coins);
    flushStore();
    SaveTrap(tile, kind, placedLevel);
}

// Writes kind and level in one transaction, so a stored kind is not left beside the level of an
// earlier trap.
void HelloWorld::SaveTrap(const engine::Vec2& tile, int kind, int level)
{
    const std::string type = typeKey(tile);
    const std::string levels = levelKey(tile);
    const engine::StoreTransaction record(*engine::KeyValueStore::getInstance());
    writeInt(type, kind);
    writeInt(levels, level);
    engine::log("save_%s,%d", type.c_str(), kind);
    engine::log("%s,%d", levels.c_str(), level);
}

// Marks the tile empty with kind -1, the value LoadPreviousTraps skips without a log entry. The
// live trap, if there is one, stays on the field.
void HelloWorld::RemoveTrapRecord(const engine::Vec2& tile)
{
    const engine::StoreTransaction record(*engine::KeyValueStore::getInstance());
    writeInt(typeKey(tile), -1);
    writeInt(levelKey(tile), 0);
}

std::string HelloWorld::GetCoordinateKey(const engine::Vec2& tile) const
{
    return tileKey(static_cast<int>(tile.x), static_cast<int>(tile.y));
}

void HelloWorld::LoadPreviousTraps()
{
    engine::KeyValueStore* const store = engine::KeyValueStore::getInstance();
    // One commit and one sync for the whole field, not one per trap.
    const engine::StoreTransaction load(*store);
    for (const engine::Vec2& tile : trapAreaCells()) {
        const std::string type = typeKey(tile);
        // Read unclamped: a kind outside the table is an empty tile, not the nearest kind.
        // Read as a double so a NaN or huge real is not cast into a kind first.
        const double stored = store->getDoubleForKey(type, -1.0);
        if (stored == -1.0) {
            continue;
        }
        // Written as a negated range check so that NaN, for which both comparisons are false, also
        // ends up here and is cleared. A fraction inside the range passes and is cut below: 2.7
        // becomes kind 2.
        if (!(stored > -1.0 && stored < static_cast<double>(kTrapKindCount))) {
            engine::logError("stored trap %s: kind %g unknown, cleared", type.c_str(), stored);
            RemoveTrapRecord(tile);
            continue;
        }
        const int kind = static_cast<int>(stored);
        AddTrap(tile, kind, readInt(levelKey(tile), keys::TrapLevel), true);
    }
}

// Clears the records of the whole trap area but leaves the traps list alone; traps already on the
// field stay there.
void HelloWorld::ResetPreviousTraps()
{
    const engine::StoreTransaction reset(*engine::KeyValueStore::getInstance());
    for (const engine::Vec2& tile : trapAreaCells()) {
        RemoveTrapRecord(tile);
    }
}

bool HelloWorld::IsOccupied(int, const engine::Vec2& tile) const
{
    return GetTrap(tile) != nullptr;
}

// Walks the list and compares coordinates exactly, so callers must pass the same whole tile
// numbers that AddTrap stored. Gives null for an empty tile, which the methods below turn into -1
// or an early return.
Trap* HelloWorld::GetTrap(const engine::Vec2& tile) const
{
    for (Trap* trap : traps) {
        if (trap->tileCoord.x == tile.x && trap->tileCoord.y == tile.y) {
            return trap;
        }
    }
    return nullptr;
}

int HelloWorld::GetTrapLevel(const engine::Vec2& tile) const
{
    const Trap* const trap = GetTrap(tile);
    return trap != nullptr ? trap->level : -1;
}

int HelloWorld::GetTrapType(const engine::Vec2& tile) const
{
    // The kind, not the node tag: a thrown Flask carries the falling-body tag.
    const Trap* const trap = GetTrap(tile);
    return trap != nullptr ? trap->kind : -1;
}

// Raises the level by one step, up to the limit of clampLevel, and stores the result. It takes no
// coins itself: coins and pendingCoinSpend are written as they stand, so the charge has to be made
// before the call.
void HelloWorld::UpgradeTrap(const engine::Vec2& tile)
{
    Trap* const trap = GetTrap(tile);
    if (trap == nullptr) {
        return;
    }
    const engine::StoreTransaction upgrade(*engine::KeyValueStore::getInstance());
    trap->level = Trap::clampLevel(saturatingAdd(trap->level, 1));
    trap->trapValue = saturatingAdd(trap->trapValue, kValuePerLevel);
    if (trap->kind == Wall) {
        trap->maxEnergy = saturatingAdd(trap->maxEnergy, kWallEnergyPerLevel);
        // An upgrade also repairs the wall: one at 10 of 40 goes to 46 of 46.
        trap->energy = trap->maxEnergy;
        trap->showEnergy();
    }
    writeInt(levelKey(tile), trap->level);
    writeInt(keys::TotalCoinSpent, saturatingAdd(readInt(keys::TotalCoinSpent), pendingCoinSpend));
    writeInt(keys::CoinLeft, coins);
    flushStore();
    pendingCoinSpend = 0;
}

void HelloWorld::SellTrap(const engine::Vec2& tile)
{
    Trap* const trap = GetTrap(tile);
    if (trap == nullptr) {
        return;
    }
    // Comes first because the kind is read from the trap, which may be gone after takeOut, and
    // because the button below must see the lowered count. Coins and the stored tile record are
    // not changed in this method.
    GameManager::getInstance()->RemoveTrapCount(trap->kind);
    takeOut(*this, *trap);
    if (HudLayer* const hudLayer = hud.get()) {
        hudLayer->UpdateTrapButton();
    }
}

// Starts the timer that turns traps into coins, one per tick. Twelve traps take twelve ticks and a
// thirteenth to stop the timer, about 2.6 seconds.
void HelloWorld::goTrapToCoin()
{
    schedule([this](float dt) { refunding(dt); }, kRefundInterval, kRefundingKey);
}

void HelloWorld::refunding(float)
{
    const int sx = static_cast<int>(trapAreaStart.x);
    const int sy = static_cast<int>(trapAreaStart.y);
    const int ex = static_cast<int>(trapAreaEnd.x);
    const int ey = static_cast<int>(trapAreaEnd.y);
    for (int x = sx; x <= ex; ++x) {
        // The start row has the larger number, so y runs from trapAreaEnd to trapAreaStart:
        // columns go from left to right, each from its top row down.
        for (int y = ey; y <= sy; ++y) {
            Trap* const trap = GetTrap(engine::Vec2{static_cast<float>(x), static_cast<float>(y)});
            if (trap == nullptr) {
                continue;
            }
            Droppable* const coin = Droppable::createDroppable(kCoinTag, 1, 0.0f, "coin0.png");
            coin->runAnimation("coin", true);
            coin->setPosition(trap->getPosition());
            // Position and parent are taken from the trap, so the coin must be attached before
            // takeOut detaches it.
            if (engine::Node* const parent = trap->getParent()) {
                parent->addChild(coin);
            }
            takeOut(*this, *trap);
            coin->runAction(engine::Sequence::create(
                engine::EaseOut::create(engine::MoveBy::create(0.3f, engine::Vec2{0.0f, 10.0f}), 2.0f),
                engine::FadeOut::create(0.2f)));
            GameManager::getInstance()->playSoundEffect(SoundCoin);
            // Ends the tick after one trap. The scan restarts from the first tile next time, which
            // works because the trap just handled is no longer in the list.
            return;
        }
    }
    // Reached when a full scan finds no trap, so the timer ends itself.
    unschedule(kRefundingKey);
}

} // namespace game
