/*
 * Holds the game's version as a string literal, valid for the whole run.
 */
#include "game/GameVersion.h"

namespace game {

const char* gameVersion()
{
    return "0.1.0";
}

} // namespace game
