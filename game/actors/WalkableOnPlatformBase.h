#pragma once

#include "game/actors/EnemyBase.h"

namespace game {

// A walker that turns back at walls and at ledges.
class WalkableOnPlatformBase : public EnemyBase {
public:
    void encounteredWall() override;
    void encounteredCliff() override;
    const char* getDescription() const override { return "WalkableOnPlatformBase"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    WalkableOnPlatformBase() = default;
    ~WalkableOnPlatformBase() override = default;
};

} // namespace game
