/*
 * Lists everything the battle HUD needs from the picture sheets, fonts, loose files and layouts,
 * as plain names in one ScreenAssets value. Fixed names are written out, while those that depend
 * on a trap kind or a revive item are added in loops, partly by asking HudLayer for them. Nothing
 * is loaded here. The names are bare strings, so renaming a picture or a widget means changing it
 * here as well.
 */
#include <cstdio>
#include <string>

#include "game/app/ScreenAssets.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameTypes.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

// Puts one number into a name: "panel/tile_%d" and 2 give "panel/tile_2". Results longer than 63
// characters would be cut off to fit the buffer.
std::string numbered(const char* format, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

} // namespace

ScreenAssets hudAssets()
{
    ScreenAssets assets;
    // This assignment replaces the whole list, so it has to stay ahead of the loops that append to
    // it.
    assets.frames = {
        // the screen
        "rail.png", "woodRailHead.png", "woodRailBody.png", "pause.png", "1xPlay.png", "1xPlayGray.png",
        "2xPlay.png", "coin0.png", "blueStar.png", "blueRect.png", "bossEnergyRed.png", "bossEnergyGreen.png",
        // the trap list
        "ironRect.png", "grayRect.png", "coinBox.png", "lockIcon.png",
        // trap previews read by the info panel
        "wall.png", "bomb2.png", "maceBall.png", "fire0_0.png", "hand4.png",
        // operations nothing reaches still name their pictures
        "goldStar.png", "particle.png", "coin.png",
    };
    // Asks HudLayer for each name, so the list follows its icon naming and grows with
    // kTrapKindCount.
    for (int kind = 0; kind < kTrapKindCount; ++kind) {
        assets.frames.push_back(HudLayer::getIconName(kind));
    }
    // The bound is inclusive: there is one picture more than there are revive items, for the index
    // equal to kReviveItemCount.
    for (int item = 0; item <= keys::kReviveItemCount; ++item) {
        assets.frames.push_back(HudLayer::reviveImageName(item));
    }
    assets.animations = {"blueRect"};
    assets.fonts = {"boldPixelFont.fnt", "bitdust2.ttf"};
    // These are named apart from the frames above. "blueStar.png" is in both lists, so removing it
    // from one does not cover the other use.
    assets.files = {"whiteSquare.png", "reviveButton.png", "btnShadow.png", "btnShadowGray.png", "blueStar.png",
                    "hudGoldKey.png", "hudGoldStar.png", "achievementBar.png", "achievementIconEnabled.png",
                    "checkImage.png", "hudHeart.png"};

    // Built ahead of the layout table because its tiles depend on kReviveItemCount, while the
    // other layouts have fixed widget lists.
    LayoutNeed revive{"Revive.csb", {"panel", "panel/ok", "panel/btnRevive", "panel/btnRevive/label",
                                     "panel/btnRevive/coinCount"}};
    for (int item = 0; item <= keys::kReviveItemCount; ++item) {
        revive.widgets.push_back(numbered("panel/tile_%d", item));
        // The last tile has no hero or label of its own. With a count of 3 there would be tiles 0
        // to 3, but heroes and labels only for 0 to 2.
        if (item < keys::kReviveItemCount) {
            revive.widgets.push_back(numbered("panel/tile_%d/hero", item));
            revive.widgets.push_back(numbered("panel/tile_%d/label", item));
        }
    }
    // Each entry pairs a layout with the widgets needed in it. A slash steps into a parent, so
    // "panel/ok" is the "ok" inside "panel". An empty list, as for the tutorial helper, names the
    // layout alone.
    assets.layouts = {
        {"PauseScene.csb", {"block", "panel", "panel/resume", "panel/close", "panel/home"}},
        revive,
        {"UpgradeScene.csb", {"block", "panel", "panel/upgrade", "panel/sell", "panel/price"}},
        {"TrapInfo.csb", {"level", "attack", "description", "trap"}},
        {"NewTrapScene.csb", {"box", "trap"}},
        {"RefundMessageBox.csb", {"block", "panel", "panel/close", "panel/ok", "panel/lblCoin"}},
        {"TutorialHelperScene.csb", {}},
        // the wave and new-monster banners
        {"WaveScene.csb", {"lblWave"}},
        {"WaveWithoutCheckPointScene.csb", {"lblWave"}},
        {"NewMonsterScene.csb", {"monster", "description"}},
        // the checkpoint and its prompts
        {"CheckPointScene.csb", {"lblWave", "lblCurrentWave"}},
        {"ShareDialog.csb", {"block", "panel", "panel/close", "panel/ok", "panel/label"}},
        {"ReviewBox.csb", {"block", "panel", "panel/close", "panel/ok", "panel/lblText"}},
        // the rebirth's confirmation and result
        {"revivePopup.csb", {"block", "panel", "panel/btnRevive", "panel/btnCancel", "panel/tile/coinCount"}},
        {"reviveResult.csb",
         {"block", "panel", "panel/ok", "panel/tile/hero", "panel/tile/label", "panel/tile/coinCount"}},
        // the game-clear panel and the ending
        {"GameClearScene.csb",
         {"panel", "panel/lblFrom", "panel/lblTo", "panel/lblSpent", "panel/lblWaveScore", "panel/lblCoinScore",
          "panel/lblTotalScore", "panel/ok"}},
        {"EndingScene.csb", {"background", "titleBackground_1"}},
        // the game-over panel
        {"GameOverScene.csb",
         {"panel", "panel/lblFrom", "panel/lblTo", "panel/lblEnemy", "panel/lblEarned", "panel/lblSpent", "panel/lblTime",
          "panel/lblWave", "panel/quit", "panel/restart", "btnVideo", "btnVideo/label", "btnVideo/label/sprite",
          "btnShop"}},
    };
    return assets;
}

} // namespace game
