#include "game/app/ScreenAssets.h"

#include <cstdio>
#include <string>

#include "game/frontend/MarrowindLogo.h"
#include "game/frontend/MyMessageBox.h"
#include "game/frontend/SettingLayer.h"
#include "game/frontend/ShopLayer.h"
#include "game/frontend/Title.h"

namespace game {

namespace {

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

LayoutNeed popupNeed(const char* file, std::vector<std::string> extra)
{
    LayoutNeed need{file, fiveButtons()};
    need.widgets.insert(need.widgets.end(), extra.begin(), extra.end());
    return need;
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
    for (int rhythm = 0; rhythm < 8; ++rhythm) {
        char name[8];
        std::snprintf(name, sizeof name, "man%d", rhythm);
        assets.animations.emplace_back(name);
    }
    assets.sounds = {"firework0.mp3", "firework1.mp3", "applause.wav"};
    assets.files = {"firework.png", "applause.png"};
    assets.layouts.push_back(
        LayoutNeed{MyMessageBox::kLayoutFile, {"lblContent", "sptGem", "lblPrice", "btnYes", "btnNo"}});

    // The splash, the title, its start popup and loading screen, the shop and the settings.
    for (const char* frame : {MarrowindLogo::kBackgroundFrame, MarrowindLogo::kLogoFrame, MarrowindLogo::kDragonFrame,
                              MarrowindLogo::kBlinkFrame, "signIn.png", "signOut.png"}) {
        assets.frames.emplace_back(frame);
    }
    assets.sounds.emplace_back(MarrowindLogo::kBellFile);
    const LayoutNeed screens[] = {
        {Title::kLayoutFile,
         {"background", "titleBackground_1", "setting", "share", "achievement", "btnMine", "btnVideo", "lblVideoCoin",
          "lblVideoTimer", "btnFortress", "lblFortress", "touchToPlay", "lblTouchToPlay", "btnShop", "rankingPopup",
          "rankingPopup/close", "rankingPopup/btnLeaderboard", "rankingPopup/btnWaveRanking", "rankingPopup/btnTotal",
          "startPopup", "startPopup/playLinker", "startPopup/play", "startPopup/playContinue", "startPopup/playNew",
          "startPopup/ranking", "startPopup/hero", "startPopup/friends", "startPopup/close", "startPopup/block"}},
        {Title::kMessageBoxFile, {"block", "panel", "panel/close", "panel/ok", "panel/label"}},
        {Title::kLoadingFile, {"Button_1", "lblTip"}},
        popupNeed(Title::kHeroFile, {"block", "panel/ok"}),
        popupNeed(Title::kFriendsFile, {"panel/ok"}),
        popupNeed(Title::kAchievementFile, {"panel/btnAchievement", "panel/ok"}),
        {ShopLayer::kLayoutFile,
         {"panel", "panel/btnFree", "panel/btnVideo", "panel/btnVideo/label", "panel/close", "panel/ok", "lblCoinCount"}},
        {SettingLayer::kLayoutFile,
         {"settingPopup", "settingPopup/btnPlayServiceLogIn", "settingPopup/close", "settingPopup/btnOk",
          "settingPopup/btnLike", "settingPopup/btnSave", "settingPopup/btnLoad", "settingPopup/musicSlider",
          "settingPopup/soundSlider", "settingPopup/btnPrivacy"}},
    };
    assets.layouts.insert(assets.layouts.end(), std::begin(screens), std::end(screens));
    return assets;
}

} // namespace game
