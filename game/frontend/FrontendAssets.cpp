#include "game/app/ScreenAssets.h"

#include <cstdio>

#include "game/frontend/MyMessageBox.h"

namespace game {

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
    return assets;
}

} // namespace game
