// The friends popup and the achievement state it shares with the achievements popup: goals,
// progress, claimed flags and the friends' levels.
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreTransaction.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "game/frontend/Title.h"
#include "game/frontend/TitlePopupText.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

// The position is the achievement index, shared with kFriendWeapons, the stored keys and the
// button tags, so a reordering would attach saved progress to another goal.
constexpr int kAchievementGoals[keys::kAchievementCount] = {5, 70, 50, 100000, 15};
constexpr const char* kFriendWeapons[keys::kAchievementCount] = {"W: Turner(%d)", "W: Shovel(%d)", "W: Pan(%d)",
                                                                  "W: Stick(%d)", "W: Tennis(%d)"};
// The condition of achievement i is string 51 + i: 51 for the first and 55 for the fifth.
constexpr int kFirstConditionKey = 51;

// Button tags are passed on as indices unchecked, so this test is what keeps them inside the two
// tables above.
bool validAchievement(int i)
{
    return i >= 0 && i < keys::kAchievementCount;
}

} // namespace

int Title::getAchievementTotal(int i)
{
    return validAchievement(i) ? kAchievementGoals[i] : 0;
}

int Title::getCurrentAchievementCount(int i)
{
    return validAchievement(i) ? readInt(keyName(keys::Achievement, i), keys::Achievement) : 0;
}

// The range test is needed here although both helpers have their own: for a bad index they each
// return 0, and 0 >= 0 would report the goal as reached.
bool Title::canUnlockAchievement(int i)
{
    return validAchievement(i) && getCurrentAchievementCount(i) >= getAchievementTotal(i);
}

bool Title::isAchievementUnlocked(int i)
{
    return validAchievement(i) && readBool(keyName(keys::AchievementUnlocked, i), keys::AchievementUnlocked);
}

int Title::getFriendLevel(int i)
{
    return validAchievement(i) ? readInt(keyName(keys::HeroLevel, i), keys::HeroLevel) : 0;
}

// The price grows with the current level: 100 at level 0, 340 at level 3. A bad index reads as
// level 0 and gives 100, so callers rule it out first.
int Title::getFriendUpgradePrice(int i)
{
    return 100 + 80 * getFriendLevel(i);
}

std::string Title::friendWeaponLabel(int i)
{
    return validAchievement(i) ? indexed(kFriendWeapons[i], getFriendLevel(i)) : std::string();
}

// The font is set along with the text because both come from the language table; string 0 holds
// the font name.
void Title::setConditionText(engine::Node* panel, int i, const char* file)
{
    auto* const condition = findWidget<engine::ui::Text>(panel, indexed("lblCondition_%d", i), file);
    if (condition == nullptr) {
        return;
    }
    const LanguageManager* const strings = LanguageManager::getInstance();
    condition->setFontName(strings->getStringForKey(0));
    condition->setString(strings->getStringForKey(kFirstConditionKey + i));
}

// Both popups buy through here. Whether the friend has been claimed is not tested, so the caller
// must do that first. On false the store is unchanged and the refusal sound has been played.
bool Title::buyFriendLevel(int i)
{
    const int price = getFriendUpgradePrice(i);
    const int coins = readInt(keys::CoinLeft);
    if (coins < price) {
        GameManager::getInstance()->playSoundEffect(SoundRefused);
        return false;
    }
    {
        // Coins and level go together or not at all.
        const engine::StoreTransaction tx(*engine::KeyValueStore::getInstance());
        // The price was worked out from the old level before either write. With 500 coins and
        // level 2 it is 260, leaving 240 coins and level 3.
        writeInt(keys::CoinLeft, coins - price);
        writeInt(keyName(keys::HeroLevel, i), getFriendLevel(i) + 1);
    }
    flushStore();
    return true;
}

// The popup opens over the start popup, which stays in place. Its close button is hidden here, and
// OnFriendsClose has to show it again.
void Title::OnFriendsClick()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    showPlaySubMenus(false);
    game::setVisible(friendsPopup, true);
    // The start popup's close button would peek out beside this narrower panel.
    game::setVisible(startPopupChild("close"), false);
    UpdateFriendsPopup();
    GameManager::getInstance()->uiState = SCENE_FRIENDS;
}

void Title::OnFriendsClose()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    game::setVisible(friendsPopup, false);
    game::setVisible(startPopupChild("close"), true);
    // Closing returns to the start popup and not to the title, so the next back press closes the
    // start popup.
    GameManager::getInstance()->uiState = SCENE_START_POPUP;
}

// An unclaimed friend is ignored without a sound. This also stops a tag out of range, for which
// isAchievementUnlocked is false.
void Title::OnFriendsButtonClick(engine::Ref* sender)
{
    auto* const button = dynamic_cast<engine::Node*>(sender);
    if (button == nullptr) {
        return;
    }
    const int i = button->getTag();
    if (!isAchievementUnlocked(i)) {
        return;
    }
    if (buyFriendLevel(i)) {
        UpdateFriendsPopup();
    }
    UpdateFriendsPopup();
}

// Unlike UpdateAchievementPopup, this refresh also writes: it claims what is due, so rows claimed
// here show as done in the achievements popup too.
void Title::UpdateFriendsPopup()
{
    const char* const file = kFriendsFile;
    engine::Node* const panel = friendsPopup != nullptr ? findWidget<engine::Node>(friendsPopup, "panel", file) : nullptr;
    if (panel == nullptr) {
        return;
    }
    game::setText(findWidget<engine::ui::TextBMFont>(panel, "lblCoinLeft", file), std::to_string(readInt(keys::CoinLeft)));
    for (int i = 0; i < keys::kAchievementCount; ++i) {
        // Opening the popup claims every achievement that reached its goal.
        if (canUnlockAchievement(i)) {
            // The claim must come before the flag is read for joined, or a friend who has just
            // qualified would look locked until the next refresh.
            writeBool(keyName(keys::AchievementUnlocked, i), true);
        }
        // The claimed flag alone decides here, while isAchievementRowDone also asks for the goal
        // to be met.
        const bool joined = isAchievementUnlocked(i);
        game::setVisible(findWidget<engine::Node>(panel, indexed("hero%d", i), file), joined);
        game::setVisible(findWidget<engine::Node>(panel, indexed("lblName%d", i), file), joined);
        auto* const weapon = findWidget<engine::ui::TextBMFont>(panel, indexed("lblWeapon%d", i), file);
        game::setVisible(weapon, joined);
        game::setVisible(findWidget<engine::Node>(panel, indexed("lblCondition_%d", i), file), !joined);
        setConditionText(panel, i, file);
        game::setText(weapon, friendWeaponLabel(i));
        if (auto* const background = findWidget<engine::Sprite>(panel, indexed("heroBackground%d", i), file)) {
            background->setTexture(joined ? kUnlockedCardFile : kLockedAchievementCardFile);
        }
        engine::Node* const button = findWidget<engine::Node>(panel, indexed("btn%d", i), file);
        auto* const price = button != nullptr ? findWidget<engine::ui::TextBMFont>(button, "lblPrice", file) : nullptr;
        // The price of a friend who has not joined is left as it was, since the label and its
        // button are hidden just below.
        if (joined) {
            game::setText(price, std::to_string(getFriendUpgradePrice(i)));
        }
        game::setVisible(price, joined);
        game::setVisible(button, joined);
    }
}

} // namespace game
