// The trap list: locks and prices by stars, picking a trap, the trap info
// panel, the "CHOOSE" and not-enough-coins banners and the coin shortage rule.
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/time/Actions.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/actors/Droppable.h"
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/battle/HelloWorld.h"
#include "game/frontend/ShopLayer.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

// Rows are found by using the kind number as the index, so their order has to follow TrapKind and
// a new kind needs its row at the matching place. A row left out at the end would still compile,
// zero-filled with null picture names. The star thresholds need not rise: the last row asks for 90
// after one that asks for 700.
struct TrapKindInfo {
    int unlockStars;
    const char* icon;
    // Key of the text that ShowTrapInfo fetches from LanguageManager, not an index into this
    // table.
    int descriptionKey;
    // The preview trap the info panel reads its level and power from.
    const char* previewPicture;
    float previewCooldown;
};

// By TrapKind.
constexpr TrapKindInfo kKindInfo[kTrapKindCount] = {
    {0, "spike.png", 45, "spike.png", 1.0f},
    {4, "fridge.png", 39, "fridge.png", 2.3f},
    {7, "wallIcon.png", 40, "wall.png", 1.0f},
    {10, "wallSpike.png", 49, "spike.png", 2.5f},
    {20, "flask.png", 41, "flask.png", 1.0f},
    {40, "gasBurner.png", 38, "gasBurner.png", 0.3f},
    {70, "topSpike.png", 46, "topSpike.png", 2.0f},
    {100, "bomb.png", 43, "bomb2.png", 1.0f},
    {110, "iceBall.png", 47, "iceBall.png", 1.5f},
    {200, "maceBallIcon.png", 42, "maceBall.png", 1.0f},
    {400, "fireIcon.png", 44, "fire0_0.png", 0.3f},
    {700, "hand.png", 48, "hand4.png", 3.3f},
    {90, "heroWeapon18_0.png", 50, "heroWeapon18_0.png", 2.5f},
};

constexpr const char* kTrapInfoFile = "TrapInfo.csb";
constexpr const char* kNewTrapFile = "NewTrapScene.csb";
constexpr int kShopZ = 1001;

// Grows to 1.2 times the scale in 0.2 s, waits 0.1 s and shrinks back in 0.2 s. The end value is
// the scale passed in, so a pulse that runs to its end leaves the banner at its resting size.
engine::FiniteTimeAction* bannerPulse(float scale)
{
    return engine::Sequence::create(engine::EaseOut::create(engine::ScaleTo::create(0.2f, 1.2f * scale), 2.0f),
                                    engine::DelayTime::create(0.1f),
                                    engine::EaseIn::create(engine::ScaleTo::create(0.2f, scale), 2.0f));
}

// Drops a parked banner in under the top edge, holds it and parks it again.
engine::FiniteTimeAction* bannerDrop(const engine::Node& banner, float height, float hold)
{
    // x is read once, when the action is built, so the banner moves straight down and up from
    // where it stands now.
    const float x = banner.getPositionX();
    // The height as drawn, so a caller sets the resting scale before calling. With a screen height
    // of 1136 and h of 100, the banner comes down to y 986 and parks at y 1236.
    const float h = banner.getContentSize().height * banner.getScaleY();
    return engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(0.3f, engine::Vec2{x, height - h - 50}), 5.0f),
        engine::DelayTime::create(hold),
        engine::EaseIn::create(engine::MoveTo::create(0.3f, engine::Vec2{x, height + h}), 5.0f));
}

} // namespace

// An unknown kind gets a threshold of 0, the same as a trap that needs no stars.
int HudLayer::GetUnlockStarCount(int kind)
{
    return isValidTrapKind(kind) ? kKindInfo[kind].unlockStars : 0;
}

// Gives an empty string, not null, for an unknown kind, so the result can go straight to
// setSpriteFrame. The pointers refer to string literals and stay valid for the whole run.
const char* HudLayer::getIconName(int kind)
{
    return isValidTrapKind(kind) ? kKindInfo[kind].icon : "";
}

// Repaints the buttons from the current star count: an open trap shows its coin price, a locked
// one a lock and the stars it needs. This is also where a newly opened trap is noticed, so a call
// can bring up the banner and write to the store.
void HudLayer::UpdateTrapButton()
{
    GameManager* const hub = GameManager::getInstance();
    bool announce = false;
    for (size_t position = 0; position < trapButtons.size(); ++position) {
        engine::ui::Button* const button = trapButtons[position];
        // A child that is missing or of another type comes back as null. The uses below check for
        // that, so such a button is still enabled or disabled correctly.
        auto* const price = dynamic_cast<engine::Label*>(button->getChildByName("lblCoin"));
        auto* const coin = dynamic_cast<engine::Sprite*>(button->getChildByName("sptCoin"));
        auto* const icon = dynamic_cast<engine::Sprite*>(button->getChildByName("sptIcon"));
        // The tag holds the trap kind, which is separate from the button's position in the list:
        // the prices and icons go by kind, the announcement flag by position.
        const int kind = button->getTag();
        const int need = GetUnlockStarCount(kind);
        const bool unlocked = hub->GetStarCount() >= need;
        if (unlocked) {
            if (price != nullptr) {
                price->setString(std::to_string(hub->GetTrapPrice(kind)));
            }
            if (coin != nullptr) {
                coin->setSpriteFrame("coin0.png");
                coin->setScale(0.3f);
            }
            if (icon != nullptr) {
                icon->setSpriteFrame(getIconName(kind));
            }
            // The flag is stored per list position, so moving buttons around changes which traps
            // count as announced. It is written as soon as it is found unset. If positions 2 and 3
            // open in the same pass, both are marked and newTrapKind ends up with the kind at 3,
            // the last one visited.
            const std::string key = keyName(keys::NewTrapIndex, static_cast<int>(position));
            if (!readBool(key, keys::NewTrapIndex)) {
                writeBool(key, true);
                announce = true;
                newTrapKind = kind;
            }
        } else {
            if (price != nullptr) {
                price->setString(std::to_string(need));
            }
            if (coin != nullptr) {
                coin->setSpriteFrame("blueStar.png");
                coin->setScale(0.7f);
            }
            if (icon != nullptr) {
                icon->setSpriteFrame("lockIcon.png");
            }
        }
        // The star rule is enforced here: trapButtonClicked checks the kind and the coins but not
        // the stars.
        button->setEnabled(unlocked);
        if (price != nullptr && coin != nullptr) {
            // Puts the coin directly left of the centred price. It has to follow the text, frame
            // and scale changes above, because they alter the widths. A price at x 100, 60 wide at
            // scale 0.5, and a coin 40 wide at scale 0.3 give 100 - 15 - 6 = 79.
            coin->setPosition(price->getPositionX() - price->getContentSize().width * price->getScaleX() / 2 -
                                  coin->getContentSize().width * coin->getScaleX() / 2,
                              price->getPositionY() - 0.5f);
        }
    }
    // Several kinds unlocked in one pass: only the lowest in the list is announced.
    if (announce) {
        ShowNewTrap(newTrapKind);
    }
}

// The banner starts with its origin on the top edge, slides down by the height of its box, waits 2
// s and slides back, about 3.1 s in total. spriteMoveDone then receives the node.
void HudLayer::ShowNewTrap(int kind)
{
    engine::Node* const banner = engine::ui::loadLayout(kNewTrapFile);
    banner->setName("newTrapBanner");
    // The width is set before doLayout so that the children are arranged for the real screen
    // width.
    banner->setContentSize(engine::Size{winSize.width, banner->getContentSize().height});
    engine::ui::doLayout(banner);
    banner->setPosition(0.0f, winSize.height);
    addChild(banner);

    // Stays 0 if the layout has no box: the banner then keeps its place, but the sequence still
    // runs through to spriteMoveDone.
    float drop = 0.0f;
    if (const engine::Node* const box = findWidget<engine::Node>(banner, "box", kNewTrapFile)) {
        drop = box->getContentSize().height * box->getScaleY();
    }
    if (auto* const picture = findWidget<engine::Sprite>(banner, "trap", kNewTrapFile)) {
        picture->setSpriteFrame(getIconName(kind));
    }
    const float height = winSize.height;
    banner->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(0.55f, engine::Vec2{0.0f, height - drop}), 5.0f),
        engine::DelayTime::create(2.0f),
        engine::EaseIn::create(engine::MoveTo::create(0.55f, engine::Vec2{0.0f, height}), 5.0f),
        engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
    if (engine::ui::ActionTimeline* const timeline = engine::ui::getTimeline(banner)) {
        banner->runAction(timeline);
        timeline->gotoFrameAndPlay(0, true);
    }
}

// Starts placing a trap: checks the coins, pauses the battle, switches the UI state and fills the
// info panel. The coins are compared with the price but not spent here.
void HudLayer::trapButtonClicked(engine::Ref* sender)
{
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    const auto* const button = dynamic_cast<const engine::Node*>(sender);
    HelloWorld* const battle = hub->getCurrentStageLayer();
    // The null test on the button comes first because the last test reads its tag.
    if (button == nullptr || battle == nullptr || !isValidTrapKind(button->getTag())) {
        return;
    }
    const int kind = button->getTag();
    // Having exactly the price is enough: 50 coins buy a trap that costs 50. A refusal returns
    // before the UI state or the tutorial pointer is touched.
    if (hub->GetCoin() < hub->GetTrapPrice(kind)) {
        ShowNotEnoughCoinLabel();
        return;
    }
    battle->showGuide(kind);
    battle->pauseLayer();
    if (engine::Node* const pointer = tutorialPointer.get()) {
        pointer->removeFromParent();
    }
    tutorialPointer = nullptr;
    hub->uiState = SCENE_TRAP_PLACING;

    // Never added to the scene: only its level and power are read.
    const engine::RefPtr<Trap> preview =
        TrapFactory::createTrap(kind, kKindInfo[kind].previewPicture, kKindInfo[kind].previewCooldown);
    if (preview) {
        ShowTrapInfo(preview.get());
    }
}

// Shows the stored bonus next to the power rather than adding it in: power 12 with bonus 3 reads
// "12 + 3", and with no bonus just "12". The bonus index is the kind plus 10, so kind 4 reads
// entry 14.
std::string HudLayer::attackText(const Trap& trap)
{
    const int bonus = readInt(keyName(keys::ReviveItem, trap.kind + 10), keys::ReviveItem);
    if (bonus < 1) {
        return std::to_string(trap.GetPower());
    }
    // Two 32-bit numbers take at most 11 characters each, so with " + " and the terminator 26
    // bytes are enough.
    char text[48];
    std::snprintf(text, sizeof text, "%d + %d", trap.GetPower(), bonus);
    return text;
}

// Fills the shared panel from a placed trap or from the preview of trapButtonClicked. The values
// are copied into the widgets, so the trap need not outlive the call. A null trap leaves the panel
// as it was, shown or hidden.
void HudLayer::ShowTrapInfo(Trap* trap)
{
    if (trapInfoPanel == nullptr || trap == nullptr || !isValidTrapKind(trap->kind)) {
        return;
    }
    trapInfoPanel->setVisible(true);
    const int kind = trap->kind;
    const std::string description = LanguageManager::getInstance()->getStringForKey(kKindInfo[kind].descriptionKey);
    const char* const picture = getIconName(kind);
    // The sprite is reused from trap to trap, so the other kinds set 0 explicitly; otherwise they
    // would keep the turn left by a Cactus.
    const float rotation = kind == Cactus ? -90.0f : 0.0f;

    if (auto* const level = findWidget<engine::ui::TextBMFont>(trapInfoPanel, "level", kTrapInfoFile)) {
        level->setString(std::to_string(trap->level));
    }
    if (auto* const attack = findWidget<engine::ui::TextBMFont>(trapInfoPanel, "attack", kTrapInfoFile)) {
        attack->setString(attackText(*trap));
    }
    engine::log("description: %s", description.c_str());
    if (auto* const text = findWidget<engine::ui::Text>(trapInfoPanel, "description", kTrapInfoFile)) {
        // The text widget is reused too. Without the stop, each call would add another endless
        // pulse on top of the last.
        text->stopAllActions();
        text->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.4f, 1.0f, 1.0f), engine::ScaleTo::create(0.4f, 1.0f, 1.1f))));
        // Key 0 holds the font name for the current language, so the font changes together with
        // the text.
        text->setFontName(LanguageManager::getInstance()->getStringForKey(0));
        text->setString(description);
    }
    if (auto* const sprite = findWidget<engine::Sprite>(trapInfoPanel, "trap", kTrapInfoFile)) {
        sprite->setSpriteFrame(picture);
        sprite->setRotation(rotation);
    }
}

// Looks up the trap on a tile. An empty tile may give null, which the other overload ignores.
void HudLayer::ShowTrapInfo(const engine::Vec2& tile)
{
    if (const HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
        ShowTrapInfo(battle->GetTrap(tile));
    }
}

void HudLayer::HideTrapInfo()
{
    if (trapInfoPanel != nullptr) {
        trapInfoPanel->setVisible(false);
    }
}

void HudLayer::ShowWrongRect()
{
    if (wrongTileBanner != nullptr) {
        // Restarts cleanly if the banner is still moving. A pulse cut short would leave it
        // enlarged, so the scale is reset before bannerDrop measures the height. Pulse and drop
        // then run side by side, since one changes the scale and the other the position.
        wrongTileBanner->stopAllActions();
        wrongTileBanner->runAnimation("blueRect", true);
        wrongTileBanner->setScale(bannerScale);
        wrongTileBanner->runAction(bannerPulse(bannerScale));
        wrongTileBanner->runAction(bannerDrop(*wrongTileBanner, winSize.height, 2.2f));
    }
    HideTrapInfo();
}

// Shared by trapButtonClicked and UpgradeTrapClick. It drops the banner and, from the second
// shortage on, also pauses the battle and opens the shop.
void HudLayer::ShowNotEnoughCoinLabel()
{
    if (notEnoughCoinsLabel != nullptr) {
        notEnoughCoinsLabel->stopAllActions();
        notEnoughCoinsLabel->setScale(bannerScale);
        notEnoughCoinsLabel->runAction(bannerPulse(bannerScale));
        notEnoughCoinsLabel->runAction(bannerDrop(*notEnoughCoinsLabel, winSize.height, 0.2f));
    }
    // The first shortage ever only shows the banner.
    const int count = readInt(keys::NotEnoughCoinCount);
    // The counter is written only while it is below 1, so it goes from 0 to 1 and stays there; it
    // works as a flag rather than a tally.
    if (count < 1) {
        writeInt(keys::NotEnoughCoinCount, count + 1);
        return;
    }
    GameManager* const hub = GameManager::getInstance();
    HelloWorld* const battle = hub->getCurrentStageLayer();
    if (battle == nullptr) {
        return;
    }
    battle->pauseLayer();
    // Stored before the shop is created, so a read of CoinLeft from there on finds the battle's
    // current amount.
    writeInt(keys::CoinLeft, battle->coins);
    if (ShopLayer* const shop = ShopLayer::create()) {
        addChild(shop, kShopZ);
    }
    // From the upgrade popup the shop opens over the popup, without the pause panel.
    if (hub->uiState != SCENE_UPGRADE) {
        showPauseLayer();
    }
}

} // namespace game
