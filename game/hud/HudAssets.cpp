#include "game/app/ScreenAssets.h"

namespace game {

ScreenAssets hudAssets()
{
    ScreenAssets assets;
    // The stand-in HUD's star count.
    assets.fonts = {"boldPixelFont.fnt"};
    return assets;
}

} // namespace game
