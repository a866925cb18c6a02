#pragma once

#include "engine/scene/Layer.h"

namespace game {

// The settings popup. For now: its registration with the hub and the Play
// Games signed-in state its sign-in button reads.
class SettingLayer : public engine::Layer {
public:
    static SettingLayer* create();
    bool init() override;

    // The sign-in button signs out when set, in when clear.
    void onPlayServiceLogin(bool signedIn) { signedIn_ = signedIn; }
    bool isSignedIn() const { return signedIn_; }
    void CloseSettingPopup();

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    SettingLayer() = default;
    ~SettingLayer() override = default;

private:
    bool signedIn_ = false;
};

} // namespace game
