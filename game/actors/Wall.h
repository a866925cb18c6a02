#pragma once

#include "game/actors/Trap.h"

namespace game {

// A block that throws monsters back and wears down with every hit it gives.
class Wall : public Trap {
public:
    static Wall* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    int GetPower() const override;

    const char* getDescription() const override { return "Wall"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Wall() = default;
};

} // namespace game
