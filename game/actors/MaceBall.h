#pragma once

#include "game/actors/Trap.h"

namespace game {

// A mace that rests on its tile until a monster touches it, then rolls over monsters.
class MaceBall : public Trap {
public:
    static MaceBall* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    // The pick-up box while rolling, the attack rectangle at rest.
    engine::Rect GetTargetRect() const override;
    int GetPower() const override;

    const char* getDescription() const override { return "MaceBall"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    MaceBall() = default;
};

} // namespace game
