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


// ---- rebirth (least bodies) --------------------------------------------------------

const char* HudLayer::reviveImageName(int item)
{
    static constexpr const char* kPictures[] = {
        "hero15_0.png", "hero6_0.png",   "hero18_0.png",  "hero20_0.png",     "hero21_0.png",
        "hero2_0.png",  "hero13_0.png",  "hero0_0.png",   "hero3_0.png",      "hero11_0.png",
        "spike.png",    "fridge.png",    "wallIcon.png",  "wallSpike.png",    "flask.png",
        "gasBurner.png", "topSpike.png", "bomb2.png",     "iceBall.png",      "maceBallIcon.png",
        "fireIcon.png", "hand4.png",
    };
    if (item >= 0 && item < static_cast<int>(std::size(kPictures))) {
        return kPictures[item];
    }
    return "heroWeapon18_0.png";
}

// Least body: the panel opens and its "ok" resumes; the rebirth itself comes with its screen.
void HudLayer::showReviveLayer()
{
    if (revivePanel == nullptr) {
        return;
    }
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    revivePanel->setVisible(true);
    if (HelloWorld* const battle = hub->getCurrentStageLayer()) {
        battle->pauseLayer();
    }
    hub->uiState = SCENE_REVIVE;
}

void HudLayer::onReviveConfirm() {}   // least body
void HudLayer::onReviveClick() {}     // least body
void HudLayer::onReviveCancel() {}    // least body

void HudLayer::showReviveResult()
{
    engine::log("rebirth result");
}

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
