#pragma once

#include "game/actors/FireableBase.h"

namespace game {

// A shooter that turns back at walls only.
class FireableCrossPlatformBase : public FireableBase {
public:
    void encounteredWall() override;

    const char* getDescription() const override { return "FireableCrossPlatformBase"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    FireableCrossPlatformBase() = default;
    ~FireableCrossPlatformBase() override = default;
};

} // namespace game
