#pragma once

#include "game/actors/FireableBase.h"

namespace game {

// A shooter that turns back at walls and at ledges.
class FireableOnPlatformBase : public FireableBase {
public:
    void encounteredWall() override;
    void encounteredCliff() override;
    const char* getDescription() const override { return "FireableOnPlatformBase"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    FireableOnPlatformBase() = default;
    ~FireableOnPlatformBase() override = default;
};

} // namespace game
