// HUD operations whose screens are still to come: each keeps the least body
// the battle needs today and is replaced, file by file, as its screen is built.
#include <algorithm>
#include <iterator>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "game/actors/Trap.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {


// ---- game clear and ending (least bodies) ---------------------------------------------

void HudLayer::ShowGameClearLayer(int fromWave, int toWave, float)
{
    engine::log("game clear %d..%d", fromWave, toWave);
}

void HudLayer::gameClearScoring(float) {}   // least body
void HudLayer::onCloseGameClear() {}        // least body

void HudLayer::continueGame()
{
    engine::log("continue after the clear");
}

void HudLayer::showEnding()
{
    engine::log("ending");
}

void HudLayer::startEndingAnimation() {}       // least body
void HudLayer::ShowArriveDestination() {}      // least body
void HudLayer::onArriveDestinationClosed() {}  // least body

} // namespace game
