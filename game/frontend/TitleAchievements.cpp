// The achievements popup: each achievement's progress, claiming it by hand and, once claimed,
// its friend's level-ups (the same state and prices as the friends popup).
#include <cstdio>
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextBMFont.h"
#include "game/frontend/Title.h"
#include "game/frontend/TitlePopupText.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

// Goals above this take two lines on the row's button.
constexpr int kOneLineGoal = 10000;

constexpr float kProgressScale = 0.7f;

} // namespace

// A row counts as done when its claimed flag is stored and its count still reaches the goal.
// Reaching the goal alone leaves the row waiting to be claimed by hand.
bool Title::isAchievementRowDone(int i)
{
    return isAchievementUnlocked(i) && canUnlockAchievement(i);
}

// The row's state picks the text, and the order of the tests matters: a done row also passes
// canUnlockAchievement, so testing that first would show UNLOCK in place of the level price.
std::string Title::achievementPriceText(int i)
{
    if (isAchievementRowDone(i)) {
        return std::to_string(getFriendUpgradePrice(i));
    }
    if (canUnlockAchievement(i)) {
        return "UNLOCK";
    }
    const int goal = getAchievementTotal(i);
    // The comparison is strict, so a goal of exactly 10000 would stay on one line. A count of 12
    // towards 70 gives "12/70", while 250 towards 100000 puts "/100000" on a second line.
    const char* const format = goal > kOneLineGoal ? "%d\n/%d" : "%d/%d";
    char text[48];
    std::snprintf(text, sizeof text, format, getCurrentAchievementCount(i), goal);
    return text;
}

// Setting uiState is what makes the back key lead to OnAchievementPopupClose while this popup is
// up.
void Title::OnAchievementClick()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    game::setVisible(achievementPopup, true);
    UpdateAchievementPopup();
    GameManager::getInstance()->uiState = SCENE_ACHIEVEMENTS;
}

void Title::OnAchievementPopupClose()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    game::setVisible(achievementPopup, false);
    GameManager::getInstance()->uiState = SCENE_TITLE;
}

// The button's tag is the achievement index. A done row buys a friend level, a row at its goal is
// claimed, and any other is refused. Since claiming makes the row done, the next click on the same
// button spends coins.
void Title::OnAchievementButtonClick(engine::Ref* sender)
{
    // The cast gives null both for a null sender and for one that is not a node, so either is
    // ignored without a sound.
    auto* const button = dynamic_cast<engine::Node*>(sender);
    if (button == nullptr) {
        return;
    }
    const int i = button->getTag();
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    if (isAchievementRowDone(i)) {
        // On too few coins buyFriendLevel plays the refusal sound itself, so no else branch is
        // needed here.
        if (buyFriendLevel(i)) {
            UpdateAchievementPopup();
        }
        UpdateAchievementPopup();
    } else if (canUnlockAchievement(i)) {
        writeBool(keyName(keys::AchievementUnlocked, i), true);
        // The button's position is relative to its parent, so the burst is attached to the parent
        // and not to the button.
        if (button->getParent() != nullptr) {
            hub->showParticleExplosion(button->getParent(), "coin0.png", button->getPosition(), 30, 0, 0);
        }
        UpdateAchievementPopup();
    } else {
        hub->playSoundEffect(SoundRefused);
    }
}

// Every row is rebuilt from the stored values, so a change has to be stored before this is called.
void Title::UpdateAchievementPopup()
{
    const char* const file = kAchievementFile;
    engine::Node* const panel =
        achievementPopup != nullptr ? findWidget<engine::Node>(achievementPopup, "panel", file) : nullptr;
    if (panel == nullptr) {
        return;
    }
    game::setText(findWidget<engine::ui::TextBMFont>(panel, "lblCoinLeft", file), std::to_string(readInt(keys::CoinLeft)));
    for (int i = 0; i < keys::kAchievementCount; ++i) {
        const bool done = isAchievementRowDone(i);
        // The names are patterns that indexed fills with the row number: "check%d" for row 3
        // becomes "check3".
        for (const char* name : {"hero%d", "check%d", "lblName%d"}) {
            game::setVisible(findWidget<engine::Node>(panel, indexed(name, i), file), done);
        }
        auto* const weapon = findWidget<engine::ui::TextBMFont>(panel, indexed("lblWeapon%d", i), file);
        game::setVisible(weapon, done);
        game::setVisible(findWidget<engine::Node>(panel, indexed("lblCondition_%d", i), file), !done);
        setConditionText(panel, i, file);
        game::setText(weapon, friendWeaponLabel(i));
        if (auto* const background = findWidget<engine::Sprite>(panel, indexed("heroBackground%d", i), file)) {
            background->setTexture(done ? kUnlockedCardFile : kLockedAchievementCardFile);
        }
        engine::Node* const button = findWidget<engine::Node>(panel, indexed("btn%d", i), file);
        auto* const price = button != nullptr ? findWidget<engine::ui::TextBMFont>(button, "lblPrice", file) : nullptr;
        game::setText(price, achievementPriceText(i));
        // Long goals take two lines; both stay inside the button.
        game::fitCaption(price, kProgressScale);
        // The coin is switched on for done rows, whose label is a price in coins. Rows not done
        // leave it as it was.
        if (done && price != nullptr) {
            game::setVisible(findLayoutNode(price, "coin"), true);
        }
    }
}

} // namespace game
