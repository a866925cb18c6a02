#pragma once

#include "game/services/LayoutLookup.h"

namespace game {

inline constexpr const char* kFortressLayout = "BonusGame.csb";

// The fortress layout's widget at `path` under `root`, or null after one logged line.
template <class T>
T* findFortressWidget(engine::Node* root, const char* path)
{
    return findWidget<T>(root, path, kFortressLayout);
}

} // namespace game
