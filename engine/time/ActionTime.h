#pragma once

#include <algorithm>

namespace engine::actiontime {

// Slack on "has this much time passed": float frame times summed up drift by a few ulps,
// and a chain of actions must still end on the frame its durations add up to.
constexpr double kSlack = 1e-6;

constexpr bool reached(double elapsed, double duration)
{
    return elapsed + kSlack >= duration;
}

// t = min(1, elapsed / duration); 1 once reached, also for a duration of 0.
constexpr float progress(double elapsed, double duration)
{
    if (reached(elapsed, duration) || duration <= 0.0) {
        return 1.0f;
    }
    return static_cast<float>(std::clamp(elapsed / duration, 0.0, 1.0));
}

} // namespace engine::actiontime
