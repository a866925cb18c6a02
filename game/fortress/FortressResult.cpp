/*
 * Ends the game once, pays its coins and reveals the result line by line, and runs the shop that
 * trades stars for cannon power. showResult fills in the hidden lines and starts a timer, and
 * updateResult shows one of them per call until none is left. The shop's level lives in the
 * key-value store; updateShop reads it back and turns it into both the labels and the power of the
 * shots. Widgets are looked up by path when needed, and one that is not found is skipped.
 */
#include <cstdio>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "engine/time/Actions.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/bridge/NativeInterface.h"
#include "game/fortress/Fortress.h"
#include "game/fortress/FortressLayout.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

constexpr const char* kRevealKey = "updateResult";
constexpr float kRevealDelay = 1.0f;
constexpr float kRevealInterval = 0.3f;
constexpr float kResultY = 594.0f;
constexpr float kShopClosedY = -19.0f;
constexpr float kPanelPeriod = 3.0f;

// The format must hold exactly one %d for value. Text beyond 63 characters is cut off.
void setText(engine::ui::Text* label, const char* format, int value)
{
    if (label != nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, format, value);
        label->setString(text);
    }
}

void showNode(engine::Node* node, bool visible)
{
    if (node != nullptr) {
        node->setVisible(visible);
    }
}

void movePanel(engine::Node* panel, const engine::Vec2& to, float seconds)
{
    if (panel != nullptr) {
        // A second opening before the first move ends starts from where the panel is.
        panel->stopAllActions();
        panel->runAction(engine::EaseElasticOut::create(engine::MoveTo::create(seconds, to), kPanelPeriod));
    }
}

} // namespace

// Level 0 hits for 10, and each level adds 1.
int Fortress::getPlayerPower(int level) { return level + 10; }

// The price of reaching the given level, not of leaving it, so callers pass the level after the
// stored one: from level 0 the upgrade costs 20, from level 3 it costs 50.
int Fortress::getUpgradePrice(int level) { return 10 * (level + 1); }

void Fortress::showResult()
{
    if (ended_) {
        return;
    }
    // Set before the coins are paid, so that a second call cannot pay them again.
    ended_ = true;
    pauseGame();

    const auto part = [this](const char* path) { return findFortressWidget<engine::Node>(rootNode, path); };
    const auto text = [this](const char* path) { return findFortressWidget<engine::ui::Text>(rootNode, path); };
    showNode(part("imgResult/btnBlock"), true);
    // Hiding the lines is also what sets up the reveal, since updateResult looks for the first one
    // that is not visible.
    showNode(part("imgResult/lblResult"), false);
    engine::ui::Text* const kills = text("imgResult/lblKill");
    showNode(kills, false);
    setText(kills, "KILL: %d", killCount);
    engine::ui::Text* const coins = text("imgResult/lblCoin");
    showNode(coins, false);
    setText(coins, "COIN: %d", coinCount);
    engine::ui::Text* const time = text("imgResult/lblTime");
    showNode(time, false);
    // Two points for each whole second left, and only after the last wave was cleared: 3000.7 s
    // gives 6000.
    const int timeBonus = wave > lastWave ? 2 * static_cast<int>(bonusTime) : 0;

    {
        // Only the coins are paid out; the time bonus and the kills count for the score alone. The
        // block closes the transaction before the score is shown and posted.
        const engine::StoreTransaction payment(*engine::KeyValueStore::getInstance());
        writeInt(keys::CoinLeft, saturatingAdd(readInt(keys::CoinLeft), coinCount));
    }

    setText(time, "TIME BONUS: %d", timeBonus);
    const int total = saturatingAdd(saturatingAdd(coinCount, timeBonus), killCount);
    engine::ui::Text* const score = text("imgResult/lblScore");
    showNode(score, false);
    setText(score, "TOTAL SCORE: %d", total);
    showNode(part("imgResult/btnOk"), false);

    // The delay is as long as the panel's move below, so the lines start to appear as it comes to
    // rest.
    schedule([this](float dt) { updateResult(dt); }, kRevealInterval, engine::kRepeatForever, kRevealDelay,
             kRevealKey);
    movePanel(part("imgResult"), engine::Vec2{winSize.width / 2.0f, kResultY}, 1.0f);
    NativeInterface::postScore(total, GameConfig::get().fortressLeaderboard.c_str());
}

// Keeps no counter: the lines' own visibility tells how far the reveal has come. A cleared game
// needs six calls for its lines and a seventh to stop the timer, a lost one five and a sixth.
void Fortress::updateResult(float)
{
    engine::Node* const panel = findFortressWidget<engine::Node>(rootNode, "imgResult");
    if (panel == nullptr) {
        unschedule(kRevealKey);
        return;
    }
    const bool cleared = wave > lastWave;
    const char* const order[] = {"lblResult", "lblKill", "lblCoin", "lblTime", "lblScore", "btnOk"};
    for (const char* const name : order) {
        engine::Node* const line = panel->getChildByName(name);
        if (line == nullptr || line->isVisible()) {
            continue;
        }
        // The time line belongs to a cleared game only.
        if (std::string(name) == "lblTime" && !cleared) {
            // The line stays hidden but does not hold up the ones after it, nor the end of the
            // timer.
            continue;
        }
        line->setVisible(true);
        return;
    }
    unschedule(kRevealKey);
}

void Fortress::onUpgradeClick()
{
    if (ended_) {
        return;
    }
    pauseGame();
    if (engine::Node* const shop = findFortressWidget<engine::Node>(rootNode, "imgShop")) {
        // The panel's own height serves as its open y, and x is left as it is.
        movePanel(shop, engine::Vec2{shop->getPositionX(), shop->getBoundingBox().size.height}, 0.5f);
    }
}

void Fortress::onCloseShopClick()
{
    // Closing the shop over the result must not start the game again.
    if (ended_) {
        return;
    }
    resumeGame();
    if (engine::Node* const shop = findFortressWidget<engine::Node>(rootNode, "imgShop")) {
        movePanel(shop, engine::Vec2{shop->getPositionX(), kShopClosedY}, 0.5f);
    }
}

// Fills the shop from the stored level. At level 4 it reads "ATT: 14 -> 15" with a price of 60.
void Fortress::updateShop()
{
    const int level = readInt(keys::FortressLevel);
    if (auto* const stars = findFortressWidget<engine::ui::Text>(rootNode, "imgShop/lblCurrentStar")) {
        stars->setString(std::to_string(GameManager::getInstance()->GetStarCount()));
    }
    if (auto* const attack = findFortressWidget<engine::ui::Text>(rootNode, "imgShop/lblPower")) {
        char text[64];
        std::snprintf(text, sizeof text, "ATT: %d -> %d", getPlayerPower(level), getPlayerPower(level + 1));
        attack->setString(text);
    }
    setText(findFortressWidget<engine::ui::Text>(rootNode, "imgShop/btnUpgrade/lblPrice"), "-%d",
            getUpgradePrice(level + 1));
    // This is how a bought level reaches the game: hitMonster takes power off a monster's energy,
    // so hits after this line use the new value.
    power = getPlayerPower(level);
}

void Fortress::onUpgradeInShopClick()
{
    GameManager* const hub = GameManager::getInstance();
    const int stars = hub->GetStarCount();
    const int level = readInt(keys::FortressLevel);
    const int price = getUpgradePrice(level + 1);
    // Exactly the price is enough: 20 stars at level 0 buy the first upgrade and leave none. A
    // refusal changes neither stars nor level.
    if (stars < price) {
        hub->playSoundEffect(SoundRefused);
        return;
    }
    // The star count is kept by the manager and in the store, so both get the same new value.
    hub->SetStarCount(stars - price);
    {
        // The stars and the level they bought land together.
        const engine::StoreTransaction purchase(*engine::KeyValueStore::getInstance());
        writeInt(keys::StarCount, stars - price);
        writeInt(keys::FortressLevel, level + 1);
    }
    // Must come after the level is written, since it reads the level back from the store.
    updateShop();
    hub->playSoundEffect(SoundPowerUp);
}

void Fortress::updateShopLater()
{
    // The layer itself is never paused, so this also runs while the shop holds the game.
    scheduleOnce([this](float) { updateShop(); }, 0.1f, "updateShopLater");
}

void Fortress::onVideoClick(engine::Ref* sender)
{
    // One video per visit, whatever its outcome.
    if (auto* const button = dynamic_cast<engine::ui::Widget*>(sender)) {
        button->setEnabled(false);
    }
    NativeInterface::showUnityAdsVideo();
}

void Fortress::onRankingClick()
{
    // The same board that showResult posts the score to.
    NativeInterface::showLeaderboard(GameConfig::get().fortressLeaderboard.c_str());
}

} // namespace game
