/*
 * Collects the names of what the front-end screens use: sprite frames, animations, sounds, loose
 * files, fonts, and for each layout file the widget paths looked up in it. frontendAssets fills
 * one ScreenAssets from top to bottom and returns it by value. The helpers above it spell out the
 * numbered widgets that the five-card popups share, so a popup's entry names just its own
 * additions. Nothing is loaded here.
 */
#include "game/app/ScreenAssets.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "game/frontend/MarrowindLogo.h"
#include "game/frontend/MyMessageBox.h"
#include "game/frontend/SettingLayer.h"
#include "game/frontend/ShopLayer.h"
#include "game/frontend/Title.h"

namespace game {

namespace {

// Paths "panel/btn0" to "panel/btn4", the card buttons that popupNeed puts into each popup it
// describes.
std::vector<std::string> fiveButtons()
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "panel/btn%d", i);
        paths.push_back(path);
    }
    return paths;
}

// Puts the five buttons first and `extra` after them. Parents are not added on their own: a popup
// that needs "panel" itself has to list it. Repeated paths are not filtered out.
LayoutNeed popupNeed(const char* file, std::vector<std::string> extra)
{
    LayoutNeed need{file, fiveButtons()};
    need.widgets.insert(need.widgets.end(), extra.begin(), extra.end());
    return need;
}

// The five cards' widgets under "panel" ("%d" is the card) and inside each card's button.
std::vector<std::string> cardWidgets(std::initializer_list<const char*> panelNames,
                                     std::initializer_list<const char*> buttonNames)
{
    // Paths come out card by card. With {"hero%d"} and {"lblPrice"} card 0 gives "panel/hero0" and
    // "panel/btn0/lblPrice", then card 1 follows with "panel/hero1" and "panel/btn1/lblPrice".
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        char path[64];
        for (const char* name : panelNames) {
            char child[32];
            // The name itself is the format string, so a panel name may hold one "%d" and no other
            // conversion. Names from the button list are inserted as text instead, and a "%d" in
            // them would stay as it is.
            std::snprintf(child, sizeof child, name, i);
            // snprintf cuts a long name short without an error, which would yield a wrong path.
            // The longest one used now, "heroBackground4", needs 16 of the 32 bytes in `child`; a
            // much longer one needs bigger buffers.
            std::snprintf(path, sizeof path, "panel/%s", child);
            paths.push_back(path);
        }
        for (const char* name : buttonNames) {
            std::snprintf(path, sizeof path, "panel/btn%d/%s", i, name);
            paths.push_back(path);
        }
    }
    return paths;
}

// `a` is taken by value, so a braced list can be passed and extended without touching the caller's
// data.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

ScreenAssets frontendAssets()
{
    ScreenAssets assets;
    // Firework (its sheet's frame; a show made with a frame names its own), applause and the
    // message box.
    assets.frames = {"whiteCircle.png",
                     "manClap0_0.png",
                     "coin0.png",
                     "inventoryInformationBackground.png",
                     "dialogBoxBackgroundReally.png",
                     "backButtonBase.png",
                     "equipButtonBase.png",
                     "closeButton.png",
                     "blackSquare.png"};
    // Yields "man0" to "man7", the names Applause::addPeople draws from at random. A rhythm
    // missing here would go unlisted although the crowd can pick it.
    for (int rhythm = 0; rhythm < 8; ++rhythm) {
        char name[8];
        std::snprintf(name, sizeof name, "man%d", rhythm);
        assets.animations.emplace_back(name);
    }
    // Like frames above, sounds and files are assigned here, which replaces their contents. Later
    // groups therefore append with emplace_back, and an entry added before these lines would be
    // lost.
    assets.sounds = {"firework0.mp3", "firework1.mp3", "applause.wav"};
    // The two sheets that Firework::init and Applause::init pass to their batches by file name,
    // besides the frames listed above.
    assets.files = {"firework.png", "applause.png"};
    assets.layouts.push_back(
        LayoutNeed{MyMessageBox::kLayoutFile, {"lblContent", "sptGem", "lblPrice", "btnYes", "btnNo"}});

    // The splash, the title, its start popup and loading screen, the shop and the settings.
    for (const char* frame : {MarrowindLogo::kBackgroundFrame, MarrowindLogo::kLogoFrame, MarrowindLogo::kDragonFrame,
                              MarrowindLogo::kBlinkFrame, "signIn.png", "signOut.png"}) {
        // Frame names owned by a screen class are taken from its constants, so renaming one there
        // carries over to this list; the literal names have to be kept in step by hand.
        assets.frames.emplace_back(frame);
    }
    assets.sounds.emplace_back(MarrowindLogo::kBellFile);
    // The title's popups: card pictures and marks, the mine and the daily reward.
    for (const char* frame : {"cardButton.png", "cardButtonTall.png", "cardCheck.png", "rewardCheck.png", "rewardBox.png", "mineBack.png",
                              "mineWorker0.png", "mineWorker1.png", "blueStar.png", "indicatorDot.png",
                              Title::kPromoBackgroundFrame, Title::kPromoCloseFrame}) {
        assets.frames.emplace_back(frame);
    }
    for (const char* file : {"unlockedHero.png", "lockedHero.png", "lockedAchievement.png", "check.png"}) {
        assets.files.emplace_back(file);
    }
    for (const char* font : {"titlePixelFont.fnt", "boldPixelFont.fnt"}) {
        assets.fonts.emplace_back(font);
    }
    // One entry per layout file, with the widget paths from the layout's root and a slash between
    // parent and child. The card popups combine three sources: the five buttons, the popup's own
    // extras and the numbered card widgets. For the hero popup that makes 5 + 11 + 5 x (5 + 1) =
    // 46 paths. A widget renamed in a layout has to be renamed here as well.
    const LayoutNeed screens[] = {
        {Title::kLayoutFile,
         {"background", "titleBackground_1", "setting", "share", "achievement", "btnMine", "btnVideo", "lblVideoCoin",
          "lblVideoTimer", "btnFortress", "lblFortress", "touchToPlay", "lblTouchToPlay", "btnShop", "rankingPopup",
          "rankingPopup/close", "rankingPopup/btnLeaderboard", "rankingPopup/btnWaveRanking", "rankingPopup/btnTotal",
          "startPopup", "startPopup/playLinker", "startPopup/play", "startPopup/playContinue", "startPopup/playNew",
          "startPopup/ranking", "startPopup/hero", "startPopup/friends", "startPopup/close", "startPopup/block", "rankingPopup/totalEnemyKill"}},
        {Title::kMessageBoxFile, {"block", "panel", "panel/close", "panel/ok", "panel/label"}},
        {Title::kLoadingFile, {"Button_1", "lblTip"}},
        popupNeed(Title::kHeroFile,
                  join({"block", "panel", "panel/ok", "panel/btn1/lblCoin", "panel/btn2/lblCoin", "panel/btn2/lblCoin/coin",
                        "panel/btn2/star", "panel/btn3/lblCoin", "panel/btn3/coin", "panel/btn4/lblCoin",
                        "panel/btn4/lblPrice/coin"},
                       cardWidgets({"hero%d", "check%d", "lblName%d", "lblWeapon%d", "heroBackground%d"}, {"lblPrice"}))),
        popupNeed(Title::kFriendsFile,
                  join({"panel", "panel/ok", "panel/lblCoinLeft"},
                       cardWidgets({"hero%d", "lblName%d", "lblWeapon%d", "lblCondition_%d", "heroBackground%d"},
                                   {"lblPrice"}))),
        popupNeed(Title::kAchievementFile,
                  join({"panel", "panel/btnAchievement", "panel/ok", "panel/lblCoinLeft"},
                       cardWidgets({"hero%d", "check%d", "lblName%d", "lblWeapon%d", "lblCondition_%d",
                                    "heroBackground%d"},
                                   {"lblPrice", "lblPrice/coin"}))),
        {Title::kMineFile,
         {"panel", "panel/btnWork", "panel/ok", "panel/lblCondition", "panel/lblCoin", "panel/sptMine"}},
        {Title::kIndicatorFile, {"dot0", "dot1", "dot2"}},
        {Title::kDailyRewardFile,
         {"panel", "panel/close", "panel/ok", "panel/label", "panel/lblToday", "panel/lblTomorrow",
          "panel/lblRewardToday", "panel/lblRewardTomorrow", "panel/tobble", "panel/sptCheck"}},
        {ShopLayer::kLayoutFile,
         {"panel", "panel/btnFree", "panel/btnVideo", "panel/btnVideo/label", "panel/close", "panel/ok", "lblCoinCount"}},
        {SettingLayer::kLayoutFile,
         {"settingPopup", "settingPopup/btnPlayServiceLogIn", "settingPopup/close", "settingPopup/btnOk",
          "settingPopup/btnLike", "settingPopup/btnSave", "settingPopup/btnLoad", "settingPopup/musicSlider",
          "settingPopup/soundSlider", "settingPopup/btnPrivacy"}},
    };
    // Appends after the message box entry pushed earlier. The array is const, so its entries are
    // copied and not moved.
    assets.layouts.insert(assets.layouts.end(), std::begin(screens), std::end(screens));
    return assets;
}

} // namespace game
