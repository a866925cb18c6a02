/*
 * Computes what a fortress wave holds and how its flyers travel before they dive. The size, the
 * strength and the number of kinds follow from the wave number by plain arithmetic, while
 * fortressPath picks one of three flight shapes from the wave modulo 3 and hands it to a helper
 * that appends timed moves. No state is kept between calls; randomness enters through the waypoint
 * flight alone.
 */
#include "game/fortress/FortressWave.h"

#include "engine/base/Random.h"

namespace game {

namespace {

struct KindSpec {
    const char* frame;
    const char* animation;
    // Energy reached at wave 20, the fixed divisor in fortressMonsterEnergy; a different lastWave
    // does not rescale it.
    float energyAtLastWave;
};

constexpr KindSpec kKinds[kFortressMonsterKinds] = {
    {"bat0.png", "bat", 350.0f},
    {"monster23_0.png", "monster23_0.png", 500.0f},
    {"monster18_0.png", "monster18_0.png", 800.0f},
};

// Waypoints of the waypoint flight, by kind: the stronger, the longer it stays.
constexpr int kWaypoints[kFortressMonsterKinds] = {5, 8, 11};

constexpr float kLeftX = 30.0f;
constexpr float kStep = 100.0f;
constexpr float kRowLimit = 500.0f;
constexpr int kLastColumnStart = 10;

bool validKind(int kind) { return kind >= 0 && kind < kFortressMonsterKinds; }

// Each pass flies one row to the right and the next one back, with short drops between them. The
// limit is tested after the moves are added, so k = 0, 2, 4 and 6 all run: 16 moves, the last row
// at height - 700, lasting 9.6 t in total.
void rows(const engine::Size& win, float t, std::vector<FortressMove>& moves)
{
    const float right = win.width - kLeftX;
    for (int k = 0;; k += 2) {
        const float upper = win.height - kStep * static_cast<float>(k);
        const float lower = win.height - kStep * static_cast<float>(k + 1);
        moves.push_back({{kLeftX, upper}, t / 5.0f});
        moves.push_back({{right, upper}, t});
        moves.push_back({{right, lower}, t / 5.0f});
        moves.push_back({{kLeftX, lower}, t});
        if (kStep * static_cast<float>(k) > kRowLimit) {
            break;
        }
    }
}

// On a window 640 wide the limit is 610: pairs start at x = 30, 230 and 430, and the one at 630
// ends the loop, leaving 12 moves. Below a width of 160 not even the first pair fits and the path
// is empty.
void columns(const engine::Size& win, float t, std::vector<FortressMove>& moves)
{
    const float top = win.height - kStep;
    const float bottom = win.height - kRowLimit;
    for (int k = 0; k <= kLastColumnStart; k += 2) {
        const float x = kStep * static_cast<float>(k) + kLeftX;
        const float next = kStep * static_cast<float>(k + 1) + kLeftX;
        // Both columns of a pair on the screen: a flyer past the right edge is out of the
        // cannon's reach (on a window narrower than 640 the second one could be).
        if (x > win.width - kLeftX || next > win.width - kLeftX) {
            break;
        }
        moves.push_back({{x, top}, t / 5.0f});
        moves.push_back({{x, bottom}, t});
        moves.push_back({{next, bottom}, t / 5.0f});
        moves.push_back({{next, top}, t});
    }
}

void waypoints(int kind, const engine::Size& win, float t, std::vector<FortressMove>& moves)
{
    const int width = static_cast<int>(win.width);
    const int height = static_cast<int>(win.height);
    const int band = 2 * height / 3;
    for (int i = 0; i < kWaypoints[kind]; ++i) {
        // The zero checks keep the modulo from dividing by zero. A height of 960 gives a band of
        // 640, lifted by 320 so that the flyer stays in the upper two thirds.
        const int x = width > 0 ? engine::randomInt() % width : 0;
        const int y = band > 0 ? engine::randomInt() % band : 0;
        moves.push_back({{static_cast<float>(x), static_cast<float>(y) + win.height / 3.0f}, t});
    }
}

} // namespace

// Integer division sets the steps: with lastWave 20 they lie at 6 and 13, so wave 7 brings the
// second kind and wave 14 the third. The result must not exceed kFortressMonsterKinds.
int fortressKindsInPlay(int wave, int lastWave)
{
    int kinds = 1;
    if (wave > lastWave / 3) {
        ++kinds;
    }
    if (wave > 2 * lastWave / 3) {
        ++kinds;
    }
    return kinds;
}

int fortressMonsterCount(int wave) { return 3 * wave + 5; }

int fortressMonsterEnergy(int kind, int wave)
{
    if (!validKind(kind)) {
        return 0;
    }
    // Kind 0 at wave 1 gives 350 / 20 = 17.5, cut to 17.
    return static_cast<int>(static_cast<float>(wave) * kKinds[kind].energyAtLastWave / 20.0f);
}

const char* fortressMonsterFrame(int kind) { return kKinds[validKind(kind) ? kind : 0].frame; }

const char* fortressMonsterAnimation(int kind) { return kKinds[validKind(kind) ? kind : 0].animation; }

std::vector<FortressMove> fortressPath(int w, int kind, const engine::Size& win, float speedFactor, float spawnY,
                                       engine::Vec2& start)
{
    // Base time of one long move: 2 s at factor 1, 1 s at factor 2. The factor must not be zero.
    const float t = 2.0f / speedFactor;
    std::vector<FortressMove> moves;
    switch (w % 3) {
    case 1:
        start = {kLeftX, spawnY};
        rows(win, t, moves);
        break;
    case 2:
        start = {kLeftX, spawnY};
        columns(win, t, moves);
        break;
    // `start` is left untouched here, so the caller has to fill it with the spawn point
    // beforehand.
    default:
        waypoints(validKind(kind) ? kind : 0, win, t, moves);
        break;
    }
    return moves;
}

float fortressPathDuration(const std::vector<FortressMove>& moves)
{
    float total = 0.0f;
    for (const FortressMove& move : moves) {
        total += move.duration;
    }
    return total;
}

} // namespace game
