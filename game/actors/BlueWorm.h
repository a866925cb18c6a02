#pragma once

#include "game/actors/WalkableOnPlatformBase.h"

namespace game {

// Every monster of a wave: walks the platforms, turns back with a hop at a
// wall, walks off ledges, and shows the traps' status effects.
class BlueWorm : public WalkableOnPlatformBase {
public:
    // The five integers: reward coins, a stored value, the moving type and two more stored values.
    static BlueWorm* create(int kind, int energy, float speed, const char* frameName, int rewardCoins, int stored1,
                            int movingType, int stored2, int stored3);
    bool init(int kind, int energy, float speed, const char* frameName, int rewardCoins, int stored1,
              int movingType, int stored2, int stored3);

    // Turns around and hops.
    void encounteredWall() override;
    // Turns around without the hop; the battle never calls it.
    void encounteredCliff() override;
    void runSchedule() override;
    void movingSchedule(float dt) override;

    const char* getDescription() const override { return "BlueWorm"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    BlueWorm() = default;
    ~BlueWorm() override = default;
};

} // namespace game
