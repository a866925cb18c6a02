#pragma once

#include "game/actors/Trap.h"

namespace game {

// A cluster of floating ice balls that shoots at the oldest monster on the field.
class IceBall : public Trap {
public:
    static IceBall* create(const char* frame, float cooldown);
    bool init(const char* frame, float cooldown);

    int GetPower() const override;

    const char* getDescription() const override { return "IceBall"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    IceBall() = default;
};

} // namespace game
