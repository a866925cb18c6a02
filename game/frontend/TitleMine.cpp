// The mine: past checkpoint 48 it digs a coin every two seconds while it is open, up to 700 a
// visit; the coins are paid when it closes, whichever way.
#include <cstdio>

#include "engine/scene/Sprite.h"
#include "engine/time/Actions.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/frontend/Title.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

// Naming the schedule lets onMineClosed stop exactly this one.
constexpr const char* kMineSchedule = "mineSchedule";

std::string mineCounter(int coins)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", coins, Title::kMineMaxCoins);
    return text;
}

// A new timeline is loaded for each start, because onWorkHarder stops the running one before
// calling this. It loops from frame 0.
void playWorker(engine::Node* popup)
{
    engine::ui::ActionTimeline* const timeline = engine::ui::loadTimeline(Title::kMineFile);
    popup->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
}

} // namespace

// The comparison is strict: at checkpoint 48 the mine is still closed, at 49 it digs.
bool Title::mineWorks()
{
    return readInt(keys::CheckPoint) > kMineCheckPoint;
}

// A second call while the mine is open does nothing, so the coins dug so far are not reset.
void Title::showMine()
{
    if (minePopup != nullptr) {
        return;
    }
    const char* const file = kMineFile;
    minePopup = engine::ui::loadLayout(file);
    minePopup->setPositionX(winSize.width / 2 - minePopup->getContentSize().width / 2);
    // Registering as the overlay is what lets the back key close the mine ahead of any popup.
    overlayLayer = minePopup;
    engine::ui::doLayout(minePopup);
    engine::Node* const panel = findWidget<engine::Node>(minePopup, "panel", file);
    onClick(findWidget<engine::ui::Button>(panel, "btnWork", file), [this] { onWorkHarder(); });
    onClick(findWidget<engine::ui::Button>(panel, "ok", file), [this] { onMineClosed(); });
    addChild(minePopup, kPopupZ);
    GameManager::getInstance()->playSoundEffect(SoundClick);
    mineCoins = 0;

    const bool works = mineWorks();
    if (works) {
        playWorker(minePopup);
        mineSecondsToCoin = kSecondsPerMinedCoin;
        // Without the checkpoint nothing is scheduled, so mineCoins stays 0 and closing pays
        // nothing.
        schedule([this](float dt) { mineSchedule(dt); }, 0.1f, kMineSchedule);
    }
    game::setVisible(findWidget<engine::Node>(panel, "lblCondition", file), !works);
    game::setVisible(findWidget<engine::Node>(panel, "lblCoin", file), works);
    game::setVisible(findWidget<engine::Node>(panel, "btnWork", file), works);
    game::setText(findWidget<engine::ui::TextBMFont>(panel, "lblCoin", file), mineCounter(mineCoins));
    GameManager::getInstance()->uiState = SCENE_MINE;
}

// Each tick of about a tenth of a second lowers the countdown, and the first tick below zero digs
// one coin. At the maximum the countdown still falls, but no more coins are added.
void Title::mineSchedule(float dt)
{
    mineSecondsToCoin -= dt;
    if (minePopup == nullptr || mineSecondsToCoin >= 0 || mineCoins >= kMineMaxCoins) {
        return;
    }
    // Set, not added: time taken off beyond this coin is lost.
    mineSecondsToCoin = kSecondsPerMinedCoin;
    // The coin is counted before the panel is looked up, so it is paid even if it cannot be drawn.
    ++mineCoins;
    const char* const file = kMineFile;
    engine::Node* const panel = findWidget<engine::Node>(minePopup, "panel", file);
    if (panel == nullptr) {
        return;
    }
    engine::Sprite* const coin = engine::Sprite::createWithSpriteFrameName("coin0.png");
    if (engine::Node* const start = findWidget<engine::Node>(panel, "sptMine", file)) {
        coin->setPosition(start->getPosition());
    }
    panel->addChild(coin);
    game::setText(findWidget<engine::ui::TextBMFont>(panel, "lblCoin", file), mineCounter(mineCoins));
    // The sprite rises, fades and then removes itself; without that last step faded coins would
    // pile up on the panel.
    coin->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveBy::create(1.0f, engine::Vec2{0, 40}), 2.0f), engine::FadeOut::create(0.3f),
        engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
    GameManager::getInstance()->playSoundEffect(SoundCoin);
}

void Title::onWorkHarder()
{
    if (minePopup == nullptr) {
        return;
    }
    // A press saves up to one second but cannot bank more than one coin: with 0.5 left, three
    // presses before the next tick give -2.5 and still a single coin.
    mineSecondsToCoin -= 1.0f;
    minePopup->stopAllActions();
    playWorker(minePopup);
    GameManager::getInstance()->playSoundEffect(SoundMachineGun1);
}

// This is where dug coins reach the stored total, from the ok button and the back key alike. The
// null test at the top keeps a repeated call from paying again.
void Title::onMineClosed()
{
    if (minePopup == nullptr) {
        return;
    }
    minePopup->stopAllActions();
    // The ticking stops before the popup is removed, so it does not run on over the title.
    unschedule(kMineSchedule);
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    minePopup->setVisible(false);
    writeInt(keys::CoinLeft, saturatingAdd(readInt(keys::CoinLeft), mineCoins));
    mineCoins = 0;
    minePopup->removeFromParentAndCleanup(true);
    minePopup = nullptr;
    // Left set, overlayLayer would point at a removed popup and the back key would go on being
    // swallowed.
    overlayLayer = nullptr;
    hub->uiState = SCENE_TITLE;
}

void Title::spriteMoveDone(engine::Node* node)
{
    if (node != nullptr) {
        node->removeFromParentAndCleanup(true);
    }
}

} // namespace game
