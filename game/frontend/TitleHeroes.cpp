// The heroes popup: choosing the hero of the next battle, unlocking, buying and levelling heroes.
#include <cstdio>
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "game/bridge/NativeInterface.h"
#include "game/frontend/Title.h"
#include "game/frontend/TitlePopupText.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

// Heroes are numbered from 0 to 4. The number serves as button tag, as suffix of the layout names
// and as the stored SelectedHero.
constexpr int kHeroCount = 5;
constexpr int kFravik = 2;
constexpr int kLunet = 3;
constexpr int kTobble = 4;
constexpr int kLunetPrice = 10000;
// The star count is compared with this but not reduced: unlocking this hero takes no stars.
constexpr int kFravikStars = 2000;
// This position is for the "Select" and "Selected" captions; the number prices and the "Game
// Clear" texts stay where the label is.
constexpr float kPriceX = 23.82f;
constexpr float kPriceY = 9.3f;

void play(int sound)
{
    GameManager::getInstance()->playSoundEffect(sound);
}

// Hero 1 uses the entry at kFirstHeroAchievement and hero 4 the one three places later. Hero 0 has
// no entry, so it must not be passed.
void reportUnlock(int hero)
{
    const GameConfig& config = GameConfig::get();
    NativeInterface::unlockAchievement(
        config.achievementIds[static_cast<size_t>(GameConfig::kFirstHeroAchievement + hero - 1)].c_str());
}

// Pays `price` from the stored coins; false (and nothing paid) when they are too few.
bool pay(int price)
{
    const int coins = readInt(keys::CoinLeft);
    if (coins < price) {
        return false;
    }
    // No flush here: the callers first write what was bought and then flush, so the coins and the
    // purchase go out together.
    writeInt(keys::CoinLeft, coins - price);
    return true;
}

} // namespace

// More than a query: a positive answer for heroes 1 to 4 also reports the unlock, and for kFravik
// it stores the latch. UpdateHeroPopup asks for every hero, so this happens on each refresh.
bool Title::isHeroUnlocked(int hero)
{
    bool unlocked = false;
    switch (hero) {
    case 0:
        return true;
    case 1:
        unlocked = readInt(keys::TotalClearCount) > 0;
        break;
    case kFravik:
        // Latched: spending stars later does not lock the hero again.
        unlocked = readInt(keys::StarCount) >= kFravikStars || readBool(keys::FravikUnlocked);
        if (unlocked) {
            writeBool(keys::FravikUnlocked, true);
        }
        break;
    case kLunet:
        unlocked = readBool(keys::LunetUnlocked);
        break;
    case kTobble:
        // More than 4 clears means at least 5, as the caption in UpdateHeroPopup says; hero 1
        // needs just one.
        unlocked = readInt(keys::TotalClearCount) > 4;
        break;
    default:
        return false;
    }
    // Hero 0 and unknown numbers have returned by now, which keeps the index in reportUnlock in
    // its range.
    if (unlocked) {
        reportUnlock(hero);
    }
    return unlocked;
}

// The next level sets the price: 110 at level 0 and 140 at level 3.
int Title::getFravikLevelUpPrice()
{
    return 100 + 10 * (readInt(keys::FravikLevel) + 1);
}

// This one climbs faster: 190 at level 0 and 400 at level 3.
int Title::getTobbleLevelUpPrice()
{
    return 120 + 70 * (readInt(keys::TobbleLevel) + 1);
}

// The popup lies over the start popup, whose close button stays hidden until OnHeroPopupClose
// shows it again. The new uiState sends the back key there.
void Title::OnHeroClick()
{
    play(SoundClick);
    showPlaySubMenus(false);
    game::setVisible(heroPopup, true);
    // The start popup's close button would peek out beside this narrower panel.
    game::setVisible(startPopupChild("close"), false);
    UpdateHeroPopup();
    GameManager::getInstance()->uiState = SCENE_HERO_SELECT;
}

void Title::OnHeroPopupClose()
{
    play(SoundClick);
    game::setVisible(heroPopup, false);
    game::setVisible(startPopupChild("close"), true);
    GameManager::getInstance()->uiState = SCENE_START_POPUP;
}

// The first click on an unlocked hero just selects it. A click on the hero already selected buys a
// level, for kFravik and kTobble alone. Of the locked heroes kLunet can be bought with coins; the
// others are refused.
void Title::OnHeroButtonClick(engine::Ref* sender)
{
    auto* const button = dynamic_cast<engine::Node*>(sender);
    if (button == nullptr) {
        return;
    }
    const int hero = button->getTag();
    play(SoundClick);
    if (isHeroUnlocked(hero)) {
        // The old selection has to be read before it is overwritten: compared afterwards, a first
        // click would look like a second one and spend coins.
        const int previous = readInt(keys::SelectedHero);
        writeInt(keys::SelectedHero, hero);
        if (previous == hero && (hero == kFravik || hero == kTobble)) {
            // Holding the key itself, not its value, lets the same variable serve the read and the
            // write of the level below.
            const KeySpec& level = hero == kFravik ? keys::FravikLevel : keys::TobbleLevel;
            const int price = hero == kFravik ? getFravikLevelUpPrice() : getTobbleLevelUpPrice();
            if (pay(price)) {
                writeInt(level, readInt(level) + 1);
                flushStore();
                UpdateHeroPopup();
            } else {
                play(SoundRefused);
            }
        }
        UpdateHeroPopup();
        play(SoundClick);
    } else if (hero == kLunet) {
        // A failed payment leaves before anything is written, so both the lock and the earlier
        // selection stay.
        if (!pay(kLunetPrice)) {
            play(SoundRefused);
            return;
        }
        writeBool(keys::LunetUnlocked, true);
        flushStore();
        // The purchase also selects the hero, without a second click.
        writeInt(keys::SelectedHero, kLunet);
        UpdateHeroPopup();
    } else {
        play(SoundRefused);
    }
}

// Each hero is redrawn in three parts: the counter on the button, the card and the price label. A
// missing button skips the whole hero, a missing price label just the last part.
void Title::UpdateHeroPopup()
{
    if (heroPopup == nullptr) {
        return;
    }
    const char* const file = kHeroFile;
    engine::Node* const panel = findWidget<engine::Node>(heroPopup, "panel", file);
    if (panel == nullptr) {
        return;
    }
    GameManager* const hub = GameManager::getInstance();
    for (int i = 0; i < kHeroCount; ++i) {
        const bool unlocked = isHeroUnlocked(i);
        const bool selected = readInt(keys::SelectedHero) == i;
        engine::Node* const button = findWidget<engine::Node>(panel, indexed("btn%d", i), file);
        if (button == nullptr) {
            continue;
        }
        // Hero 0's button has no counter.
        auto* const counter = i != 0 ? findWidget<engine::ui::TextBMFont>(button, "lblCoin", file) : nullptr;
        auto* const price = findWidget<engine::ui::TextBMFont>(button, "lblPrice", file);

        // The counter on the button.
        if (i == 1 || i == kTobble) {
            game::setText(counter, std::to_string(readInt(keys::TotalClearCount)));
        } else if (i == kFravik) {
            // The same sprite stands for both currencies. While locked it shows stars, which
            // unlock the hero; afterwards it shows coins, which pay for levels.
            auto* const star = findWidget<engine::Sprite>(button, "star", file);
            if (!unlocked) {
                if (star != nullptr) {
                    star->setSpriteFrame("blueStar.png");
                }
                game::setText(counter, std::to_string(readInt(keys::StarCount)));
            } else {
                if (star != nullptr) {
                    star->setSpriteFrame("coin0.png");
                    star->setScale(0.6f);
                    // The coin is shown just for the selected hero, since a click buys a level
                    // only then.
                    star->setVisible(selected);
                }
                game::setText(counter, std::to_string(readInt(keys::CoinLeft)));
            }
        } else if (i == kLunet) {
            // Once this hero is bought there is nothing left to pay, so the coin goes; its counter
            // is hidden further down.
            if (unlocked) {
                game::setVisible(findWidget<engine::Node>(button, "coin", file), false);
            }
            game::setText(counter, std::to_string(readInt(keys::CoinLeft)));
        }
        // An unlocked hero no longer needs its progress counter. kFravik is the exception, because
        // its counter now shows the coins available for levels.
        if (unlocked && i != 0) {
            if (i == kFravik) {
                if (auto* const coin = counter != nullptr ? findWidget<engine::Sprite>(counter, "coin", file) : nullptr) {
                    coin->setSpriteFrame("coin0.png");
                    coin->setScale(0.6f);
                }
                game::setVisible(counter, true);
            } else {
                game::setVisible(counter, false);
            }
        }

        // The card.
        game::setVisible(findWidget<engine::Node>(panel, indexed("hero%d", i), file), unlocked);
        game::setVisible(findWidget<engine::Node>(panel, indexed("lblName%d", i), file), unlocked);
        auto* const weapon = findWidget<engine::ui::TextBMFont>(panel, indexed("lblWeapon%d", i), file);
        game::setVisible(weapon, unlocked);
        engine::Node* const check = findWidget<engine::Node>(panel, indexed("check%d", i), file);
        game::setVisible(check, selected);
        if (i == kFravik) {
            game::setText(weapon, indexed("W: Ice(lv.%d)", readInt(keys::FravikLevel)));
        } else if (i == kTobble) {
            game::setText(weapon, indexed("W: Rnd(lv.%d)", readInt(keys::TobbleLevel)));
        }
        if (auto* const background = findWidget<engine::Sprite>(panel, indexed("heroBackground%d", i), file)) {
            background->setTexture(unlocked ? kUnlockedCardFile : kLockedHeroCardFile);
        }

        // The price label.
        if (price == nullptr) {
            continue;
        }
        engine::Node* const priceCoin = findLayoutNode(price, "coin");
        // The two heroes with levels are tested before the general selected case, or they would
        // read "Selected" and hide the price of the next level. kFravik and kLunet while locked
        // match no branch and keep the label's present text.
        if (selected && i == kFravik) {
            price->setString(std::to_string(getFravikLevelUpPrice()));
        } else if (selected && i == kTobble) {
            price->setString(std::to_string(getTobbleLevelUpPrice()));
            // This coin belongs to the number price alone, so the "Select" and "Game Clear"
            // branches for kTobble hide it again.
            game::setVisible(priceCoin, true);
        } else if (selected) {
            price->setString("Selected");
            fitCaption(price, 0.8f);
            price->setPosition(kPriceX, kPriceY);
            if (check != nullptr && check->getParent() != nullptr) {
                // The burst plays on every refresh while hero 0, hero 1 or kLunet is selected, so
                // also when the popup is merely opened.
                hub->showParticleExplosion(check->getParent(), "check.png", check->getPosition(), 30, 0, 0);
            }
        } else if (unlocked) {
            price->setString("Select");
            // The label may still have the scale of a longer caption, such as "Selected" on the
            // hero chosen before, so it is set back to full size.
            price->setScale(1.0f);
            price->setPosition(kPriceX, kPriceY);
            if (i == kTobble) {
                game::setVisible(priceCoin, false);
            }
        } else if (i == 1) {
            price->setString("Game Clear\n     1 Time");
            fitCaption(price, 0.7f);
        } else if (i == kTobble) {
            price->setString("Game Clear\n     5 Times");
            fitCaption(price, 0.7f);
            game::setVisible(priceCoin, false);
        }
    }
}

} // namespace game
