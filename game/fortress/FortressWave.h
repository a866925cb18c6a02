#pragma once

#include <vector>

#include "engine/base/Geometry.h"

namespace game {

// What a fortress wave is made of: how many flyers, of which kinds, how
// strong, and the path each flies before its dive at the cannon. Pure
// functions of the wave and the window, so the spawn is testable without a scene.

inline constexpr int kFortressMonsterKinds = 3;

// One move of a flight path: an absolute target and its time in seconds.
struct FortressMove {
    engine::Vec2 to;
    float duration = 0.0f;
};

// Kinds in play: 1, plus 1 past lastWave / 3, plus 1 more past 2 x lastWave / 3.
int fortressKindsInPlay(int wave, int lastWave);
// 3 w + 5 flyers.
int fortressMonsterCount(int wave);
// Kind 0 (bat) w x 350 / 20, kind 1 w x 500 / 20, kind 2 w x 800 / 20, truncated; 0 for other kinds.
int fortressMonsterEnergy(int kind, int wave);
// Sprite frame and looping animation of a kind (the bat's for an unknown one).
const char* fortressMonsterFrame(int kind);
const char* fortressMonsterAnimation(int kind);

// The path of a flyer of `kind` in wave `w` on a window of `win` at `speedFactor`.
// Rows (w mod 3 = 1) and columns (w mod 3 = 2) first place the flyer at the
// top-left start (`start` is set to (30, spawnY)); the waypoint flight (w mod 3 = 0)
// keeps the spawn point and draws its waypoints from the engine's random source.
// The dive at the cannon is not part of it.
std::vector<FortressMove> fortressPath(int w, int kind, const engine::Size& win, float speedFactor, float spawnY,
                                       engine::Vec2& start);

// Total time of a path in seconds.
float fortressPathDuration(const std::vector<FortressMove>& moves);

} // namespace game
