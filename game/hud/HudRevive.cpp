// The rebirth: the panel's refund and button state, the confirmation, and the result that raises
// one random item and pays the refund into the battle's coins.
#include <cstdio>
#include <iterator>
#include <string>

#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreTransaction.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/TextBMFont.h"
#include "game/actors/Trap.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

// Runs the rebirth in three steps that share refundTotal. showReviveLayer pauses the battle, sums
// the refund and opens the button by wave; onReviveConfirm asks again with that sum; onReviveClick
// closes both windows and hands over to the battle's reviveHero. showReviveResult then stores the
// raised item level and adds the refund to the battle's coins. The sum is not worked out again
// after the panel is shown, so the panel has to come first.
constexpr const char* kPanelLayout = "Revive.csb";
constexpr const char* kConfirmLayout = "revivePopup.csb";
constexpr const char* kResultLayout = "reviveResult.csb";
constexpr int kReviveFromWave = 50;
constexpr int kRefundPercent = 60;
constexpr int kOverHud = 1000;
// Above kOverHud, so the confirmation draws over anything added to the HUD at 1000.
constexpr int kConfirmDepth = 2000;

} // namespace

// The index is the item number drawn in showReviveResult, so the order of the table is part of the
// stored data's meaning: item 10 is "spike.png", item 21 the last entry. Moving an entry would
// show the wrong picture for levels already saved. Numbers outside 0 to 21 get the picture after
// the table.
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

void HudLayer::showReviveLayer()
{
    if (revivePanel == nullptr) {
        return;
    }
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    revivePanel->setVisible(true);
    HelloWorld* const battle = hub->getCurrentStageLayer();
    if (battle != nullptr) {
        battle->pauseLayer();
    }
    hub->uiState = SCENE_REVIVE;

    // Wave 50 itself counts: at 49 the button is disabled, dimmed and reads "WAVE 50", at 50 it
    // reads "REVIVE". The refund below is summed and shown in both cases.
    const bool open = currentWave >= kReviveFromWave;
    auto* const button = findWidget<engine::ui::Button>(revivePanel, "panel/btnRevive", kPanelLayout);
    if (button != nullptr) {
        button->setEnabled(open);
        button->setBright(open);
    }
    setText(findWidget<engine::ui::TextBMFont>(revivePanel, "panel/btnRevive/label", kPanelLayout),
            open ? "REVIVE" : "WAVE 50");

    // Starts from zero at each showing, so opening the panel again does not add the same traps
    // twice.
    refundTotal = 0;
    if (battle != nullptr) {
        // Each trap's share is rounded down on its own.
        for (int x = static_cast<int>(battle->trapAreaStart.x); x <= battle->trapAreaEnd.x; ++x) {
            // The y bounds run the other way from x: trapAreaEnd holds the smaller y and
            // trapAreaStart the larger. Both ends are included.
            for (int y = static_cast<int>(battle->trapAreaEnd.y); y <= battle->trapAreaStart.y; ++y) {
                if (const Trap* const trap = battle->GetTrap(engine::Vec2{static_cast<float>(x), static_cast<float>(y)})) {
                    // Integer division drops the fraction per trap: two traps worth 33 give 19 +
                    // 19 = 38, where 60 % of their joint 66 would give 39.
                    refundTotal = saturatingAdd(refundTotal, trap->trapValue * kRefundPercent / 100);
                }
            }
        }
    }
    setText(findWidget<engine::ui::TextBMFont>(revivePanel, "panel/btnRevive/coinCount", kPanelLayout),
            std::to_string(refundTotal));
}

void HudLayer::onReviveConfirm()
{
    engine::Node* const box = engine::ui::loadLayout(kConfirmLayout);
    box->setName("reviveConfirm");
    // Held weakly, so the reference reads null if the box is removed by another route, and
    // onReviveCancel then has nothing to remove.
    reviveConfirmBox = box;
    onClick(findWidget<engine::ui::Widget>(box, "panel/btnRevive", kConfirmLayout), [this] { onReviveClick(); });
    onClick(findWidget<engine::ui::Widget>(box, "panel/btnCancel", kConfirmLayout), [this] { onReviveCancel(); });
    setText(findWidget<engine::ui::TextBMFont>(box, "panel/tile/coinCount", kConfirmLayout),
            std::to_string(refundTotal));
    addChild(box, kConfirmDepth);
    // Half the screen less half the box gives the left edge of a centred box: 1280 and 600 give
    // 340.
    box->setPositionX(winSize.width / 2 - box->getContentSize().width / 2);
}

// Also called by onReviveClick to close the box, so anything added here runs on a confirmed
// rebirth too.
void HudLayer::onReviveCancel()
{
    if (engine::Node* const box = reviveConfirmBox.get()) {
        box->removeFromParentAndCleanup(true);
    }
    reviveConfirmBox = nullptr;
}

void HudLayer::onReviveClick()
{
    if (revivePanel != nullptr) {
        revivePanel->setVisible(false);
    }
    onReviveCancel();
    // Only a rebirth that goes ahead clears the record; a cancel leaves it as it was.
    writeBool(keys::TrapUsed, false);
    if (HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
        battle->reviveHero();
    }
}

void HudLayer::showReviveResult()
{
    engine::Node* const result = engine::ui::loadLayout(kResultLayout);
    result->setName("reviveResult");
    onClick(findWidget<engine::ui::Widget>(result, "panel/ok", kResultLayout), [this] { toMain(); });

    // Drawn from the game's random source, so a seeded run replays its rebirth too.
    const int item = engine::randomInt() % keys::kReviveItemCount;
    const std::string itemKey = keyName(keys::ReviveItem, item);
    int level = 0;
    {
        // Using up the continue and raising the item belong to one transaction, so they are stored
        // together. The braces end it before the result window is filled; level is declared
        // outside because the label needs it.
        const engine::StoreTransaction tx(*engine::KeyValueStore::getInstance());
        writeBool(keys::ContinueAvailable, false);
        // Saturating, so a level already at the largest int stays there instead of wrapping to a
        // negative one.
        level = saturatingAdd(readInt(itemKey, keys::ReviveItem), 1);
        writeInt(itemKey, level);
    }
    if (auto* const picture = findWidget<engine::Sprite>(result, "panel/tile/hero", kResultLayout)) {
        picture->setSpriteFrame(reviveImageName(item));
    }
    char attack[32];
    std::snprintf(attack, sizeof attack, "ATTACK + %d", level);
    setText(findWidget<engine::ui::TextBMFont>(result, "panel/tile/label", kResultLayout), attack);
    addChild(result, kOverHud);
    setText(findWidget<engine::ui::TextBMFont>(result, "panel/tile/coinCount", kResultLayout),
            std::to_string(refundTotal));
    result->setPositionX(winSize.width / 2 - result->getContentSize().width / 2);
    if (HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
        // Pays the sum taken when the panel was shown; without a current battle nothing is paid,
        // though the item level is still raised.
        battle->coins = saturatingAdd(battle->coins, refundTotal);
    }
    flushStore();
}

} // namespace game
