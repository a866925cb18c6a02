#pragma once

#include "game/actors/Trap.h"

namespace game {

// Opens for 1.5 s every cool-down and freezes the monsters in front of it.
class Freezer : public Trap {
public:
    static Freezer* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    // Opens, schedules the close, restarts the cool-down and the window; stays ready.
    void OnFire() override;
    // Closes again and stops touching monsters.
    void ReturnToNormal(float dt);
    int GetPower() const override;

    const char* getDescription() const override { return "Freezer"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Freezer() = default;
};

} // namespace game
