/*
 * Builds traps from one table with a row per kind, holding its picture, cool-down and create
 * function. The kind number is the index, so the rows must stay in TrapKind order. Both createTrap
 * overloads check the number before they call through the row, and the two lookups read the same
 * rows.
 */
#include "game/actors/TrapFactory.h"

#include <array>

#include "engine/base/Log.h"
#include "game/actors/Bomb.h"
#include "game/actors/Cactus.h"
#include "game/actors/Fire.h"
#include "game/actors/Flask.h"
#include "game/actors/Freezer.h"
#include "game/actors/GasBurner.h"
#include "game/actors/Hand.h"
#include "game/actors/IceBall.h"
#include "game/actors/MaceBall.h"
#include "game/actors/Spike.h"
#include "game/actors/TopSpike.h"
#include "game/actors/Trap.h"
#include "game/actors/Wall.h"
#include "game/actors/WallSpike.h"
#include "game/services/GameTypes.h"

namespace game {

namespace {

struct KindEntry {
    const char* picture;
    float cooldown;
    Trap* (*create)(const char* picture, float cooldown);
};

// Gives the kinds' create functions one common signature. A pointer to a function returning
// `Spike*` does not convert to one returning `Trap*`, so the table stores these wrappers instead.
template <class T>
Trap* make(const char* picture, float cooldown)
{
    return T::create(picture, cooldown);
}

// By TrapKind; the class keyword picks the trap classes over the kind names.
constexpr std::array<KindEntry, kTrapKindCount> kKinds{{
    {"spike.png", 1.0f, make<class Spike>},
    {"fridge.png", 2.3f, make<class Freezer>},
    {"wall.png", 1.0f, make<class Wall>},
    {"spike.png", 2.5f, make<class WallSpike>},
    {"flask.png", 1.0f, make<class Flask>},
    {"gasBurner.png", 0.3f, make<class GasBurner>},
    {"topSpike.png", 2.0f, make<class TopSpike>},
    {"bomb2.png", 1.0f, make<class Bomb>},
    {"iceBall.png", 1.5f, make<class IceBall>},
    {"maceBall.png", 1.0f, make<class MaceBall>},
    {"fire0_0.png", 0.3f, make<class Fire>},
    {"hand4.png", 3.3f, make<class Hand>},
    {"heroWeapon18_0.png", 0.5f, make<class Cactus>},
}};

} // namespace

Trap* TrapFactory::createTrap(int kind, int level)
{
    if (!isValidTrapKind(kind)) {
        engine::logError("trap kind %d: unknown", kind);
        return nullptr;
    }
    // Kind 3, for example, makes a WallSpike with "spike.png" and a cool-down of 2.5 s.
    const KindEntry& entry = kKinds[static_cast<size_t>(kind)];
    Trap* const trap = entry.create(entry.picture, entry.cooldown);
    // The level is written after create because Trap::init resets it to 0. A stored 1200 becomes
    // 999 and -3 becomes 0.
    if (trap != nullptr) {
        trap->level = Trap::clampLevel(level);
    }
    return trap;
}

Trap* TrapFactory::createTrap(int kind, const char* picture, float cooldown)
{
    if (!isValidTrapKind(kind)) {
        engine::logError("trap kind %d: unknown", kind);
        return nullptr;
    }
    return kKinds[static_cast<size_t>(kind)].create(picture != nullptr ? picture : "", cooldown);
}

const char* TrapFactory::pictureOf(int kind)
{
    // The check comes before the index because std::array's operator[] does no bounds check of its
    // own.
    return isValidTrapKind(kind) ? kKinds[static_cast<size_t>(kind)].picture : "";
}

float TrapFactory::cooldownOf(int kind)
{
    return isValidTrapKind(kind) ? kKinds[static_cast<size_t>(kind)].cooldown : 0.0f;
}

} // namespace game
