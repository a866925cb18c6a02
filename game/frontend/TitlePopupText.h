#pragma once

#include <cstdio>
#include <string>

namespace game {

// Card pictures of the heroes, friends and achievements popups (separate picture files).
inline constexpr const char* kUnlockedCardFile = "unlockedHero.png";
inline constexpr const char* kLockedHeroCardFile = "lockedHero.png";
inline constexpr const char* kLockedAchievementCardFile = "lockedAchievement.png";

// A widget name or label with one number ("btn%d", 3 -> "btn3").
inline std::string indexed(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace game
