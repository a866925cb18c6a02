// The popup of a placed trap: upgrade it, or sell it after a refund box.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreTransaction.h"
#include "engine/time/Actions.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/actors/Trap.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

constexpr const char* kUpgradeFile = "UpgradeScene.csb";
constexpr const char* kRefundFile = "RefundMessageBox.csb";
constexpr const char* kPointerFile = "TutorialHelperScene.csb";
constexpr const char* kTrapInfoFile = "TrapInfo.csb";
const engine::Color3B kRefundColor{255, 236, 79};

// Below the traps of the top four rows of the trap area, above the others.
float upgradePopupOffset(int rowsBelowTop)
{
    // Rows 0 and 1 give -200, rows 2 and 3 give -100, and anything else, negative values included,
    // gives 100. Screen y grows upward, so a negative offset puts the popup under the trap.
    if (rowsBelowTop == 0 || rowsBelowTop == 1) {
        return -200.0f;
    }
    if (rowsBelowTop == 2 || rowsBelowTop == 3) {
        return -100.0f;
    }
    return 100.0f;
}

} // namespace

// Pauses the battle, remembers the tile and the trap's screen position, then places the popup, the
// connector and the marker. The upgrade and sell handlers take no tile of their own: they work on
// upgradeTile as set here.
void HudLayer::ShowUpgradeLayer(const engine::Vec2&, const engine::Vec2& tile, const engine::Vec2& trapPosition)
{
    GameManager* const hub = GameManager::getInstance();
    HelloWorld* const battle = hub->getCurrentStageLayer();
    if (battle != nullptr) {
        battle->pauseLayer();
    }
    ShowTrapInfo(tile);
    upgradeTile = tile;
    upgradeTrapPosition = trapPosition;

    // Without a battle the tile's own row stands in for the top row, so the difference is 0 and
    // the popup goes 200 below.
    const float topRow = battle != nullptr ? battle->trapAreaEnd.y : tile.y;
    // Tile rows count downward from the top of the trap area: a tile in row 7 with the area
    // starting at row 5 gives 2, hence an offset of -100.
    const int rowsBelowTop = static_cast<int>(tile.y) - static_cast<int>(topRow);
    const float offset = upgradePopupOffset(rowsBelowTop);
    engine::Vec2 centre{trapPosition.x, trapPosition.y + offset};
    if (const engine::Node* const panel =
            upgradePanel != nullptr ? findWidget<engine::Node>(upgradePanel, "panel", kUpgradeFile) : nullptr) {
        const float halfWidth = panel->getContentSize().width * panel->getScaleX() / 2;
        const float halfHeight = panel->getContentSize().height * panel->getScaleY() / 2;
        // Clear of the trap list on the right; the upper bound is the screen top plus half the panel.
        const float right = winSize.width - static_cast<float>(trapListWidth) - halfWidth;
        // std::clamp needs its upper bound to be no smaller than the lower one, which std::max
        // ensures on a narrow screen. With a width of 640, a list of 100 and a half width of 150,
        // the bound is 390, so a centre at 600 moves to 390. With a width of 350 it would be 100
        // and is raised to 150.
        centre.x = std::clamp(centre.x, halfWidth, std::max(halfWidth, right));
        centre.y = std::clamp(centre.y, halfHeight, winSize.height + halfHeight);
    }
    if (upgradePanel != nullptr) {
        upgradePanel->setVisible(true);
        const engine::Size size = upgradePanel->getContentSize();
        // Turns the wanted centre into the node's origin: centre (300, 500) and size 200 by 100
        // give (200, 450).
        upgradePanel->setPosition(centre.x - size.width / 2, centre.y - size.height / 2);
    }
    if (auto* const price = findWidget<engine::ui::TextBMFont>(upgradePanel, "panel/price", kUpgradeFile)) {
        price->setString(std::to_string(hub->GetUpgradePrice(tile)));
    }

    // A 2-point line from the trap to where the popup would be without the clamps.
    if (upgradeConnector != nullptr) {
        const engine::Size picture = upgradeConnector->getContentSize();
        upgradeConnector->setVisible(true);
        upgradeConnector->setAnchorPoint(engine::Vec2{0.5f, 0.0f});
        upgradeConnector->setPosition(trapPosition);
        // Guards the divisions below. The anchor is at the bottom middle, so the picture stretches
        // away from the trap, and a negative offset flips it to point down. A picture 4 wide and
        // 50 high with offset -200 gets scales 0.5 and -4.
        if (picture.width > 0.0f && picture.height > 0.0f) {
            upgradeConnector->setScale(2.0f / picture.width, offset / picture.height);
        }
    }
    if (upgradeTileMarker != nullptr && battle != nullptr) {
        const float width = upgradeTileMarker->getContentSize().width;
        upgradeTileMarker->setVisible(true);
        // Sizes the marker to 16 battle units as seen on screen: a picture 32 wide with the battle
        // at scale 2 gets scale 1.
        if (width > 0.0f) {
            upgradeTileMarker->setScale(battle->getScale() * 16.0f / width);
        }
        upgradeTileMarker->setPosition(trapPosition);
    }

    // The upgrade tutorial's pointer moves onto the upgrade button.
    if (tutorialPointer) {
        // The old pointer goes before the new one is made, so two are not shown at once. If the
        // button is not found, the tutorial continues without a pointer.
        HideTutrorialHelper();
        engine::Node* const button =
            upgradePanel != nullptr ? findWidget<engine::Node>(upgradePanel, "panel/upgrade", kUpgradeFile) : nullptr;
        if (button != nullptr && button->getParent() != nullptr) {
            engine::Node* const pointer = engine::ui::loadLayout(kPointerFile);
            pointer->setName("tutorialPointer");
            pointer->setScale(1.0f / 3.0f);
            // A node's position is relative to its parent, so the pointer has to be added next to
            // the button, under the same parent, for this position to fit.
            pointer->setPosition(button->getPosition());
            button->getParent()->addChild(pointer);
            if (engine::ui::ActionTimeline* const timeline = engine::ui::getTimeline(pointer)) {
                pointer->runAction(timeline);
                timeline->gotoFrameAndPlay(0, true);
            }
            tutorialPointer = pointer;
        }
    }
    // ShowNotEnoughCoinLabel reads this state to open the shop without the pause panel.
    hub->uiState = SCENE_UPGRADE;
}

// Hides the popup parts, which are kept for the next trap, but removes the refund box, which
// SellTrapClick loads anew. Resuming the battle and setting the UI state are left to the callers.
void HudLayer::closeUpgradeNodes()
{
    // The casts give the braced list one element type; without them the loop could not deduce it.
    for (engine::Node* const node : {upgradePanel, static_cast<engine::Node*>(upgradeConnector),
                                     static_cast<engine::Node*>(upgradeTileMarker), trapInfoPanel}) {
        if (node != nullptr) {
            node->setVisible(false);
        }
    }
    if (engine::Node* const box = refundBox.get()) {
        box->removeFromParent();
    }
    // Clearing the handle is what lets SellTrapClick open a box again.
    refundBox = nullptr;
}

void HudLayer::CloseUpgradeLayer()
{
    GameManager* const hub = GameManager::getInstance();
    if (HelloWorld* const battle = hub->getCurrentStageLayer()) {
        battle->resumeLayer();
    }
    // The refund box goes with the popup: a box left over a running battle would sell blind.
    closeUpgradeNodes();
    hub->uiState = SCENE_BATTLE;
}

// Charges the price, upgrades the trap and refreshes the popup, which stays open for another
// upgrade. The tutorial pointer goes at the first click, even if the upgrade is then refused.
void HudLayer::UpgradeTrapClick()
{
    if (engine::Node* const pointer = tutorialPointer.get()) {
        pointer->removeFromParent();
    }
    tutorialPointer = nullptr;

    GameManager* const hub = GameManager::getInstance();
    HelloWorld* const battle = hub->getCurrentStageLayer();
    // Looked up again by tile, since the trap may have gone since the popup opened. The pointer is
    // read once more after UpgradeTrap to show the new level and attack, so that call has to
    // change the trap in place.
    const Trap* const trap = battle != nullptr ? battle->GetTrap(upgradeTile) : nullptr;
    if (trap == nullptr) {
        return;
    }
    // Taken before the upgrade, because the price depends on the trap's present state. The label
    // further down asks again afterwards and shows the cost of the next step.
    const int price = hub->GetUpgradePrice(upgradeTile);
    if (hub->GetCoin() < price) {
        hub->playSoundEffect(SoundRefused);
        ShowNotEnoughCoinLabel();
        return;
    }
    hub->AddCoin(-price);
    // Saturating, so a long run of purchases stops at the limit instead of overflowing.
    battle->pendingCoinSpend = saturatingAdd(battle->pendingCoinSpend, price);
    battle->UpgradeTrap(upgradeTile);

    if (coinLabel != nullptr) {
        coinLabel->setString(std::to_string(hub->GetCoin()));
    }
    if (auto* const label = findWidget<engine::ui::TextBMFont>(upgradePanel, "panel/price", kUpgradeFile)) {
        label->setString(std::to_string(hub->GetUpgradePrice(upgradeTile)));
    }
    if (auto* const level = findWidget<engine::ui::TextBMFont>(trapInfoPanel, "level", kTrapInfoFile)) {
        level->setString(std::to_string(trap->level));
    }
    if (auto* const attack = findWidget<engine::ui::TextBMFont>(trapInfoPanel, "attack", kTrapInfoFile)) {
        attack->setString(attackText(*trap));
    }
    hub->showParticleExplosion(this, "coin0.png", upgradeTrapPosition, 100, 10.0f, 1);
    hub->playSoundEffect(SoundClick);
    hub->playSoundEffect(SoundCoin);
}

// Only opens the refund box; the sale itself waits for SellTrapOk. While a box is open, further
// clicks are ignored, so boxes do not pile up.
void HudLayer::SellTrapClick()
{
    const HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer();
    const Trap* const trap = battle != nullptr ? battle->GetTrap(upgradeTile) : nullptr;
    if (trap == nullptr || refundBox) {
        return;
    }
    engine::Node* const box = engine::ui::loadLayout(kRefundFile);
    box->setName("refundBox");
    box->setContentSize(winSize);
    // The box has just been given the full screen width, so this comes to 0: for a width of 640,
    // 320 - 320.
    box->setPositionX(winSize.width / 2 - box->getContentSize().width / 2);
    engine::ui::doLayout(box);
    addChild(box);
    refundBox = box;
    // A click beside the panel lands on the block widget and cancels, just like the close button.
    onClick(findWidget<engine::ui::Widget>(box, "block", kRefundFile), [this] { SellTrapCancel(); });
    onClick(findWidget<engine::ui::Widget>(box, "panel/close", kRefundFile), [this] { SellTrapCancel(); });
    onClick(findWidget<engine::ui::Widget>(box, "panel/ok", kRefundFile), [this] { SellTrapOk(); });
    if (auto* const label = findWidget<engine::ui::TextBMFont>(box, "panel/lblCoin", kRefundFile)) {
        char text[32];
        // For display: SellTrapOk works out the refund again when the sale is made.
        std::snprintf(text, sizeof text, "%d", refundOf(*trap));
        label->setString(text);
    }
}

// Carries out the sale: the amount is read first, then the trap goes, the coins are added, the
// popup closes and the result is stored before the battle resumes.
void HudLayer::SellTrapOk()
{
    GameManager* const hub = GameManager::getInstance();
    HelloWorld* const battle = hub->getCurrentStageLayer();
    // The trap may be gone by now: then there is nothing to sell.
    const Trap* const trap = battle != nullptr ? battle->GetTrap(upgradeTile) : nullptr;
    if (trap == nullptr) {
        return;
    }
    // Read before SellTrap, since the trap should not be touched once it has been sold.
    const int refund = refundOf(*trap);
    // The sale, its refund and the cleared record are one write.
    const engine::StoreTransaction sale(*engine::KeyValueStore::getInstance());

    char text[32];
    std::snprintf(text, sizeof text, "+%d", refund);
    engine::Label* const floating = engine::Label::createWithBMFont("boldPixelFont.fnt", text);
    floating->setName("refundLabel");
    floating->setScale(4.0f);
    floating->setPosition(upgradeTrapPosition);
    floating->setColor(kRefundColor);
    engine::Sprite* const coin = engine::Sprite::createWithSpriteFrameName("coin0.png");
    // Coordinates are local to the label: a coin 40 wide gets x -17, to the left of the text. As a
    // child it also takes on the label's scale of 4, so its own 0.7 is drawn as 2.8.
    coin->setPosition(-coin->getContentSize().width / 2 + 3, floating->getContentSize().height / 2);
    coin->setScale(0.7f);
    floating->addChild(coin);
    // Rises 50 points in 1 s, waits 0.5 s and is then handed to spriteMoveDone.
    floating->runAction(engine::Sequence::create(
        engine::MoveBy::create(1.0f, engine::Vec2{0.0f, 50.0f}), engine::DelayTime::create(0.5f),
        engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
    addChild(floating);

    battle->SellTrap(upgradeTile);
    hub->AddCoin(refund);
    if (coinLabel != nullptr) {
        coinLabel->setString(std::to_string(hub->GetCoin()));
    }
    closeUpgradeNodes();
    UpdateTrapButton();
    // This write and the one below happen while the transaction object is still in scope, so they
    // belong to the same store update. Moving them out of this method would separate the cleared
    // tile from its refund.
    battle->SaveTrap(upgradeTile, -1, 0);
    // The refund is stored with the sale, so a battle left before the next wave keeps it.
    writeInt(keys::CoinLeft, hub->GetCoin());
    battle->resumeLayer();
    hub->uiState = SCENE_BATTLE;
}

// Closes the whole popup, not just the refund box, and resumes the battle, so it ends in the same
// state as CloseUpgradeLayer.
void HudLayer::SellTrapCancel()
{
    closeUpgradeNodes();
    GameManager* const hub = GameManager::getInstance();
    if (HelloWorld* const battle = hub->getCurrentStageLayer()) {
        battle->resumeLayer();
    }
    hub->uiState = SCENE_BATTLE;
}

} // namespace game
