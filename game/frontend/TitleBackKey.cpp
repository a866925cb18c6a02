// The back key on the title and the quit box.
#include "engine/base/Log.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiHelper.h"
#include "game/frontend/SettingLayer.h"
#include "game/frontend/ShopLayer.h"
#include "game/frontend/Title.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"

namespace game {

void Title::onKeyPressed(engine::KeyCode key, engine::Event*)
{
    engine::log("Key with keycode %d pressed", static_cast<int>(key));
}

// The key acts on release; a press is just logged. An open overlay comes first, and with none open
// uiState decides what to close.
void Title::onKeyReleased(engine::KeyCode key, engine::Event*)
{
    if (key != engine::KeyCode::Back) {
        return;
    }
    GameManager* const hub = GameManager::getInstance();
    // An overlay takes the key for itself: the mine and the shop are closed, any other overlay
    // swallows it, and in each case the return keeps the popup logic below from running too.
    if (overlayLayer != nullptr) {
        // onMineClosed pays the dug coins and clears overlayLayer, so the back key earns the same
        // as the ok button.
        if (overlayLayer == minePopup) {
            onMineClosed();
            return;
        }
        // The shop clears overlayLayer itself when it closes.
        if (ShopLayer* const shop = hub->shopLayer.get(); shop != nullptr && shop == overlayLayer) {
            shop->CloseThis();
        }
        return;
    }
    engine::log("Key with keycode %d released", static_cast<int>(key));
    // A battle left for the title hands back the play-menu state with the start popup already
    // closed: with nothing of it on screen the bare title has the focus.
    if ((hub->uiState == SCENE_PLAY_MENU || hub->uiState == SCENE_START_POPUP) &&
        (startPopup == nullptr || !startPopup->isVisible())) {
        hub->uiState = SCENE_TITLE;
    }
    switch (hub->uiState) {
    case SCENE_TITLE:
        // The first press opens the quit box and a second one, with the box still up, leaves the
        // game. This works because showQuitBox does not change uiState.
        if (quitBox != nullptr) {
            hub->exitGame();
        } else {
            showQuitBox();
        }
        break;
    case SCENE_SETTINGS:
        // The state goes back to the title even when there is no setting layer left to close, so
        // the key cannot get stuck in this case.
        hub->uiState = SCENE_TITLE;
        if (SettingLayer* const setting = hub->settingLayer.get()) {
            setting->CloseSettingPopup();
        }
        break;
    case SCENE_START_POPUP:
        CloseStartPopup();
        break;
    case SCENE_PLAY_MENU:
        showPlaySubMenus(false);
        break;
    case SCENE_HERO_SELECT:
        OnHeroPopupClose();
        break;
    case SCENE_RANKING:
        CloseRanking();
        break;
    case SCENE_NEW_GAME_CONFIRM:
        PlayNewCancel();
        break;
    case SCENE_PROMO:
        onCloseAdsClick();
        break;
    case SCENE_DAILY_REWARD:
        onDailyRewardClosed();
        break;
    case SCENE_ACHIEVEMENTS:
        OnAchievementPopupClose();
        break;
    case SCENE_FRIENDS:
        OnFriendsClose();
        break;
    default:
        // The loading screen and every other state ignore the key.
        break;
    }
}

// The box is loaded afresh each time. A non-null quitBox is the sign that it is open: the back key
// reads it that way, and onDailyRewardCheck holds the reward back meanwhile.
void Title::showQuitBox()
{
    quitBox = engine::ui::loadLayout(kMessageBoxFile);
    // The size is set before doLayout so that the children are arranged for the whole window.
    quitBox->setContentSize(winSize);
    engine::ui::doLayout(quitBox);
    engine::Node* const panel = findWidget<engine::ui::Widget>(quitBox, "panel", kMessageBoxFile);
    addChild(quitBox);
    // "block" is looked up on the box itself, not on the panel, and pressing it cancels just as
    // "close" does.
    onClick(findWidget<engine::ui::Button>(quitBox, "block", kMessageBoxFile), [this] { onGameQuitPopupCancel(); });
    onClick(findWidget<engine::ui::Button>(panel, "close", kMessageBoxFile), [this] { onGameQuitPopupCancel(); });
    onClick(findWidget<engine::ui::Button>(panel, "ok", kMessageBoxFile), [this] { exitGame(); });
    if (engine::ui::Text* const label = findWidget<engine::ui::Text>(panel, "label", kMessageBoxFile)) {
        label->setString("QUIT?");
    }
}

void Title::exitGame()
{
    GameManager::getInstance()->exitGame();
}

// Clearing the pointer is as important as removing the node: a stale one would make the next back
// press quit the game at once. The null test makes a repeated call harmless.
void Title::onGameQuitPopupCancel()
{
    if (quitBox != nullptr) {
        quitBox->removeFromParentAndCleanup(true);
        quitBox = nullptr;
    }
}

} // namespace game
