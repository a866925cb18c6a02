#pragma once

#include "game/actors/EnemyBase.h"

namespace game {

// A walker that turns back at walls only and falls off ledges.
class WalkableCrossPlatformBase : public EnemyBase {
public:
    void encounteredWall() override;

    const char* getDescription() const override { return "WalkableCrossPlatformBase"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    WalkableCrossPlatformBase() = default;
    ~WalkableCrossPlatformBase() override = default;
};

} // namespace game
