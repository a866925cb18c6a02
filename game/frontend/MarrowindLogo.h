#pragma once

#include "engine/scene/Layer.h"

namespace game {

// The studio splash: the first scene. It cannot be skipped; after its logo
// sequence it hands over to the title through a white fade.
class MarrowindLogo : public engine::Layer {
public:
    static constexpr float kLogoSeconds = 2.35f;
    static constexpr float kFadeSeconds = 1.0f;

    static MarrowindLogo* create();
    bool init() override;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    MarrowindLogo() = default;
    ~MarrowindLogo() override = default;

private:
    void showTitle();
};

} // namespace game
