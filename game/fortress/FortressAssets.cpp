/*
 * Names the pictures, animations, sounds, font and layout widgets the fortress screen uses and
 * returns them as one ScreenAssets, loading nothing itself.
 */
#include "game/app/ScreenAssets.h"

#include "game/fortress/FortressLayout.h"

namespace game {

ScreenAssets fortressAssets()
{
    ScreenAssets assets;
    // The code makes its sprites by these same names, whiteExplode.png for the flashes and
    // explosion0.png for the blast among them, so a picture has to be renamed in both places.
    assets.frames = {
        // the cannon, the marker, bullets, flyers and coins the code makes
        "chongShin.png", "chongYul.png", "targeting.png", "heroWeapon16_1.png", "bat0.png", "monster23_0.png",
        "monster18_0.png", "coin0.png",
        // the bursts
        "whiteExplode.png", "particle.png", "explosion0.png",
        // the damage numbers
        "0.png", "1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png", "8.png", "9.png",
        // what BonusGame.csb shows
        "fortressSky.png", "fortressShopPanel.png", "fortressResultPanel.png", "fortressQuit.png",
        "fortressUpgrade.png", "fortressBuy.png", "fortressVideo.png", "fortressVideoOff.png", "fortressRanking.png",
        "fortressOk.png", "fortressClose.png", "blueStar.png",
    };
    // These are animation names, even the two that look like picture files: a killed monster's
    // coin plays "coin" and runExplosion asks the cache for "explosion".
    assets.animations = {"bat", "monster23_0.png", "monster18_0.png", "coin", "explosion"};
    assets.sounds = {"Coin.wav", "MachineGun1.wav", "MachineGun2.wav", "powerUp45.wav", "rocketLaunch.wav"};
    assets.fonts = {"NotoSans-Bold.ttf"};
    // Each path starts below the layout's root, with a slash for each level down.
    assets.layouts = {{kFortressLayout,
                       {"background", "sptDummy", "btnQuit", "btnUpgrade", "imgShop", "imgShop/lblCurrentStar",
                        "imgShop/lblPower", "imgShop/btnVideo", "imgShop/btnRanking", "imgShop/btnClose",
                        "imgShop/btnUpgrade", "imgShop/btnUpgrade/lblPrice", "imgResult", "imgResult/btnBlock",
                        "imgResult/lblResult", "imgResult/lblKill", "imgResult/lblCoin", "imgResult/lblTime",
                        "imgResult/lblScore", "imgResult/btnOk", "lblWave", "lblCurrentWave", "lblQuitCoin",
                        "lblGameOverCoin", "lblBonusTime"}}};
    return assets;
}

} // namespace game
