#include "game/app/ScreenAssets.h"

namespace game {

ScreenAssets frontendAssets()
{
    // The title, shop, settings and splash screens name nothing of their own yet.
    return ScreenAssets{};
}

} // namespace game
