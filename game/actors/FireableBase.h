#pragma once

#include "game/actors/EnemyBase.h"

namespace game {

// A monster that fires at an interval; no monster of the game is one.
class FireableBase : public EnemyBase {
public:
    const char* getDescription() const override { return "FireableBase"; }

    float fireInterval = 1.5f;
    float fireTimer = 1.5f;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    FireableBase() = default;
    ~FireableBase() override = default;
};

} // namespace game
