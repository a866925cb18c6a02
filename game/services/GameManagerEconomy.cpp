/*
 * Works out what traps and upgrades cost and keeps the counts behind those prices: coins, stars,
 * potions and standing traps. A trap's price rises with its entry in trapCounts, which
 * ResetTrapCount sizes to kTrapKindCount and AddTrapCount and RemoveTrapCount then move by one.
 * Coins here belong to the running battle layer and are not written to the store, while stars are
 * held in memory and written through at once. A kind outside the tables yields a neutral result
 * such as 0 or NORMAL, so callers must not take a price of 0 as proof of a valid trap.
 */
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/storage/KeyValueStore.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

// price = base + step x (traps of the kind already standing)
struct PriceLine {
    int base;
    int step;
};

// Indexed by trap kind, so a new kind needs its row at the matching position. A step of 0 keeps
// the price flat. With two Spikes standing, the next costs 30 + 25 x 2 = 80.
constexpr std::array<PriceLine, kTrapKindCount> kTrapPrices = {{
    {30, 25},   // Spike
    {30, 10},   // Freezer
    {25, 0},    // Wall
    {50, 30},   // WallSpike
    {10, 0},    // Flask
    {70, 15},   // GasBurner
    {60, 15},   // TopSpike
    {25, 0},    // Bomb
    {80, 28},   // IceBall
    {35, 0},    // MaceBall
    {110, 30},  // Fire
    {300, 150}, // Hand
    {50, 50},   // Cactus
}};

// upgrade = 2 x (base + step x level)
constexpr std::array<PriceLine, kTrapKindCount> kUpgradePrices = {{
    {35, 25}, // Spike
    {25, 10}, // Freezer
    {35, 30}, // Wall
    {35, 10}, // WallSpike
    {20, 18}, // Flask
    {35, 15}, // GasBurner
    {25, 15}, // TopSpike
    {25, 10}, // Bomb
    {30, 18}, // IceBall
    {28, 18}, // MaceBall
    {50, 20}, // Fire
    {90, 10}, // Hand
    {50, 50}, // Cactus
}};

// Indexed by monster kind. A list shorter than kMonsterKindCount would still compile, with the
// tail filled with zeros, so extend both together.
constexpr std::array<int, kMonsterKindCount> kSpecialSkills = {
    NORMAL, STURDY, SLIM,  STURDY, SLIM, STURDY, SLIM,  NORMAL, LIGHT, LIGHT, HEAVY,
    LIGHT,  STURDY, ICE,   HARD,   HARD, HARD,   LIGHT, SKY,    HEAVY, ICE,   FLAME,
    ICE,    SKY,    HEAVY, FLAME,  HARD, ICE,    HEAVY, FLAME,  HARD,  HARD,  BOSS,
};

// Caps the level before pricing. The dearest row then gives 50 + 50 x 999 = 50000, which doubles
// exactly in a float and stays far inside int.
constexpr int kMaxTrapLevel = 999;

int linePrice(const PriceLine& line, int count)
{
    // Widened to 64 bits before multiplying, because step x count can pass INT_MAX; the result is
    // then capped there instead of wrapping. Only the upper end is capped, so callers pass a count
    // of 0 or more.
    const long long price = static_cast<long long>(line.base) + static_cast<long long>(line.step) * count;
    return static_cast<int>(std::min<long long>(price, INT_MAX));
}

} // namespace

void GameManager::AddCoin(int n)
{
    // Without a running battle the coins are dropped; creditCoins is the path that falls back to
    // the store.
    if (HelloWorld* const battle = currentStageLayer.get()) {
        battle->coins = saturatingAdd(battle->coins, n);
    }
}

int GameManager::GetCoin() const
{
    const HelloWorld* const battle = currentStageLayer.get();
    return battle != nullptr ? battle->coins : 0;
}

void GameManager::AddStarCount(int n)
{
    // Lives until the function returns, so both star writes below fall inside the one transaction.
    const engine::StoreTransaction credit(*engine::KeyValueStore::getInstance());
    starCount = saturatingAdd(starCount, n);
    writeInt(keys::StarCount, starCount);
    if (HudLayer* const hud = hudLayer.get(); hud != nullptr && hud->starLabel != nullptr) {
        hud->starLabel->setString(std::to_string(starCount));
    }
    // This second tally has no field in memory here, so it is read back from the store before
    // adding.
    writeInt(keys::StarToSeeVideoAds, saturatingAdd(readInt(keys::StarToSeeVideoAds), n));
}

void GameManager::ResetTrapCount()
{
    trapCounts.assign(kTrapKindCount, 0);
}

void GameManager::AddTrapCount(int kind)
{
    if (isValidTrapKind(kind)) {
        trapCounts[kind] = saturatingAdd(trapCounts[kind], 1);
    }
}

void GameManager::RemoveTrapCount(int kind)
{
    if (isValidTrapKind(kind)) {
        // Nothing stops the count at zero here; GetTrapPrice floors it when it is used.
        trapCounts[kind] = saturatingAdd(trapCounts[kind], -1);
    }
}

int GameManager::GetTrapPrice(int kind) const
{
    if (!isValidTrapKind(kind)) {
        engine::logError("no price for trap kind %d", kind);
        return 0;
    }
    // A count below zero is a bookkeeping fault, never a discount.
    return linePrice(kTrapPrices[kind], std::max(trapCounts[kind], 0));
}

int GameManager::GetUpgradePrice(int kind, int level)
{
    if (!isValidTrapKind(kind)) {
        return 0;
    }
    // A level below 0 is priced as level 0. Spike at level 2 gives 35 + 25 x 2 = 85, doubled to
    // 170 below.
    const int price = linePrice(kUpgradePrices[kind], std::clamp(level, 0, kMaxTrapLevel));
    // Doubled in single precision, as the prices were always worked out.
    return static_cast<int>(2.0f * static_cast<float>(price));
}

int GameManager::GetUpgradePrice(const engine::Vec2& tile) const
{
    const HelloWorld* const battle = currentStageLayer.get();
    // The kind and level of the trap on the tile (GetTrap's), -1 when none stands there.
    const int kind = battle != nullptr ? battle->GetTrapType(tile) : -1;
    if (!isValidTrapKind(kind)) {
        engine::logError("no trap to upgrade at %d_%d", static_cast<int>(tile.x), static_cast<int>(tile.y));
        return 0;
    }
    // battle cannot be null here: without one, kind is -1 and the check above has already
    // returned.
    return GetUpgradePrice(kind, battle->GetTrapLevel(tile));
}

int GameManager::GetSpecialSkill(int monsterKind)
{
    if (monsterKind < 0 || monsterKind >= kMonsterKindCount) {
        return NORMAL;
    }
    return kSpecialSkills[monsterKind];
}

int GameManager::getGemForCoin(int n)
{
    const int quotient = n / 100;
    // Any remainder rounds up to a whole gem: 200 coins give 2, while 250 give a quotient of 2
    // against 2.5 and so cost 3.
    return static_cast<float>(n) / 100.0f != static_cast<float>(quotient) ? quotient + 1 : quotient;
}

std::string GameManager::GetSlotKey(int n)
{
    char buffer[24];
    std::snprintf(buffer, sizeof(buffer), "Slot%d", n);
    return buffer;
}

int GameManager::getPotionCount() const
{
    return readInt(keys::PotionCount);
}

void GameManager::setPotionCount(int n)
{
    writeInt(keys::PotionCount, n);
}

int GameManager::getIndexOf(const std::vector<int>& values, int v)
{
    // With duplicates the first position wins.
    const auto found = std::find(values.begin(), values.end(), v);
    return found == values.end() ? -1 : static_cast<int>(found - values.begin());
}

} // namespace game
