#pragma once

namespace game {

// The battle's 2x flag as the bodies read it: the live HUD's `doubleSpeed`,
// false while no HUD is registered.
class BattleSpeed {
public:
    static bool isDoubleSpeed();

    // Tests without a HUD force the flag; clearForTests goes back to the HUD.
    static void forceForTests(bool doubleSpeed);
    static void clearForTests();
};

} // namespace game
