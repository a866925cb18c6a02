#pragma once

namespace game {

class Trap;

// Makes a trap of a kind with the picture and cool-down the battle places it
// with. Kinds outside 0..12 are refused; levels are clamped to 0..999, so a bad
// stored value never indexes a table or reaches a power formula.
class TrapFactory {
public:
    // Null (and one log line) for an unknown kind.
    static Trap* createTrap(int kind, int level = 0);
    // A level-0 trap of the kind with another picture and cool-down (the HUD's preview).
    static Trap* createTrap(int kind, const char* picture, float cooldown);
    // "" and 0 for an unknown kind.
    static const char* pictureOf(int kind);
    static float cooldownOf(int kind);
};

} // namespace game
