#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}

namespace game {

// The studio splash, the first scene of every start: the logo and its dragon,
// the door bell, the data-loss warning and the one network-time request of
// the run. It runs on timed actions alone, takes every touch and cannot be
// skipped; after 2.35 s it hands over to the title through a white fade.
class MarrowindLogo : public engine::LayerColor {
public:
    static constexpr float kGoMainSeconds = 2.35f;
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr const char* kBellFile = "doorBell.mp3";
    static constexpr const char* kBackgroundFrame = "marrowind_logoBackground.png";
    static constexpr const char* kLogoFrame = "marrowind_logo.png";
    static constexpr const char* kDragonFrame = "marrowind_logoDragon1.png";
    static constexpr const char* kBlinkFrame = "marrowind_logoDragon2.png";
    static constexpr int kWarningKey = 57;

    static MarrowindLogo* create();
    bool init() override;

    void showLogo();
    void ringMyBell();
    void goMain();

    engine::Size winSize;
    float fadeInTime = 0.0f;
    float blinkDelay = 0.0f;
    engine::Sprite* dragonSprite = nullptr;
    engine::Sprite* logoSprite = nullptr;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    MarrowindLogo() = default;
    ~MarrowindLogo() override = default;
};

} // namespace game
