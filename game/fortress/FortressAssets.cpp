#include "game/app/ScreenAssets.h"

namespace game {

ScreenAssets fortressAssets()
{
    // The fortress names nothing of its own yet.
    return ScreenAssets{};
}

} // namespace game
