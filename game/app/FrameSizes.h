#pragma once

#include <string>
#include <vector>

#include "engine/assets/AssetValidator.h"

namespace game {

// The sizes the atlas frames are drawn at, chosen for every scale the game draws them at
// (docs/assets.md explains each row's uses). A row may name a numbered run of frames:
// "monster%d_0.png" with first 0 and last 31 stands for monster0_0.png .. monster31_0.png.
struct FrameSize {
    const char* name;
    int first;
    int last;
    int width;
    int height;
};

const std::vector<FrameSize>& frameSizeTable();

// Every frame name a row stands for.
std::vector<std::string> frameNames(const FrameSize& row);

// One problem per listed frame whose atlas size is not the table's (or that the atlas lacks).
// Run once the sprite sheets are loaded. Frames the table does not list are not checked.
engine::AssetMultiCheck frameSizeCheck();

} // namespace game
