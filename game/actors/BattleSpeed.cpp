/*
 * Answers whether the battle runs at double speed. A forced value wins; otherwise the live HUD is
 * asked on each call, so nothing is cached. A build without the HUD header answers false unless
 * forced.
 */
#include "game/actors/BattleSpeed.h"

#include "game/services/GameManager.h"

#if __has_include("game/hud/HudLayer.h")
#include "game/hud/HudLayer.h"
#define BH_ACTORS_HAVE_HUD 1
#endif

namespace game {

namespace {
int forced = -1; // -1 reads the HUD, else 0 or 1
} // namespace

bool BattleSpeed::isDoubleSpeed()
{
    if (forced >= 0) {
        return forced == 1;
    }
#ifdef BH_ACTORS_HAVE_HUD
    const HudLayer* hud = GameManager::getInstance()->getHudLayer();
    return hud != nullptr && hud->doubleSpeed;
#else
    return false;
#endif
}

void BattleSpeed::forceForTests(bool doubleSpeed)
{
    forced = doubleSpeed ? 1 : 0;
}

void BattleSpeed::clearForTests()
{
    forced = -1;
}

} // namespace game
