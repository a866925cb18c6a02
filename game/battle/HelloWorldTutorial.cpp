/*
 * Shows the tutorial texts in a message box on the HUD and decides what happens when the player
 * closes it. showTutorial drops an older box, pauses the battle, remembers the UI state and calls
 * openMessageBox, whose two buttons both lead to onTutorialClosed. The callers set SCENE_TUTORIAL
 * after showTutorial returns, and both the saved state and the fallback for a box that cannot open
 * depend on that order. Once the five lesson flags are set, closing a box brings up one last text.
 */
#include <string>

#include "engine/base/Log.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

constexpr const char* kMessageBoxLayout = "MessageBoxScene.csb";
constexpr int kMessageBoxZ = 1000;
// The font name is itself a language string, so the label's font follows the chosen language.
constexpr int kFontString = 0;
constexpr int kLastTutorialText = 7;

} // namespace

// Returns false when there is no HUD or the layout lacks a needed widget. In both cases nothing is
// attached and tutorialBox is left as it was, so the caller has to recover.
bool HelloWorld::openMessageBox(const std::string& text, void (HelloWorld::*onClose)())
{
    HudLayer* const hudLayer = hud.get();
    if (hudLayer == nullptr) {
        engine::logError("message box: no HUD to show it on");
        return false;
    }
    engine::Node* const box = engine::ui::loadLayout(kMessageBoxLayout);
    auto* const close = findWidget<engine::ui::Widget>(box, "panel/close", kMessageBoxLayout);
    auto* const ok = findWidget<engine::ui::Widget>(box, "panel/ok", kMessageBoxLayout);
    auto* const label = findWidget<engine::ui::Text>(box, "panel/label", kMessageBoxLayout);
    if (close == nullptr || ok == nullptr || label == nullptr) {
        engine::logError("%s cannot be shown: the battle goes on without it", kMessageBoxLayout);
        return false;
    }
    // Centres the box by its left edge: a box 300 wide on a window of 480 starts at 240 - 150 =
    // 90.
    box->setPositionX(winSize.width / 2.0f - box->getContentSize().width / 2.0f);
    hudLayer->addChild(box, kMessageBoxZ);
    tutorialBox = box;
    // Weak: the box may outlive this layer by a frame when the scene is torn down.
    const engine::WeakPtr<HelloWorld> self(this);
    const auto closer = [self, onClose] {
        if (HelloWorld* const layer = self.get()) {
            (layer->*onClose)();
        }
    };
    onClick(close, closer);
    onClick(ok, closer);
    label->setFontName(LanguageManager::getInstance()->getStringForKey(kFontString));
    label->setString(text);
    return true;
}

void HelloWorld::showTutorial(const char* text)
{
    if (tutorialBox) {
        tutorialBox->removeFromParentAndCleanup(true);
        tutorialBox = nullptr;
    }
    continueBoxOpen = false;
    pauseLayer();
    // Must be read before the caller switches to SCENE_TUTORIAL, or the state to return to would
    // be lost.
    uiStateUnderBox = GameManager::getInstance()->uiState;
    // A null text becomes an empty one, because a std::string cannot be built from a null pointer.
    if (!openMessageBox(text != nullptr ? text : "", &HelloWorld::onTutorialClosed)) {
        // The caller pauses and sets the tutorial state after this returns: undo both next frame.
        scheduleOnce(
            [this](float) {
                resumeLayer();
                GameManager* const hub = GameManager::getInstance();
                // Restores the state only while the tutorial state is still in place, so a change
                // made in the meantime is kept.
                if (hub->uiState == SCENE_TUTORIAL) {
                    hub->uiState = uiStateUnderBox;
                }
            },
            0.0f, "tutorialBoxMissing");
    }
}

void HelloWorld::onTutorialClosed()
{
    // Only the game-over and checkpoint texts resume; after the others the player's next action does.
    if (runEnded || waveCounter == checkpointInterval + 1) {
        resumeLayer();
    }
    if (tutorialBox) {
        tutorialBox->removeFromParentAndCleanup(true);
        tutorialBox = nullptr;
    }
    continueBoxOpen = false;
    if (readBool(keys::TutorialShoot) && readBool(keys::TutorialTrap) && readBool(keys::TutorialUpgrade) &&
        readBool(keys::TutorialGameOver) && readBool(keys::TutorialCheckpoint) && !readBool(keys::TutorialDone)) {
        // Set before the last text is shown: closing that box runs this method again, and the flag
        // keeps the text from coming back.
        writeBool(keys::TutorialDone, true);
        showTutorial(LanguageManager::getInstance()->getStringForKey(kLastTutorialText).c_str());
        GameManager::getInstance()->uiState = SCENE_TUTORIAL;
    }
}

} // namespace game
