#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
} // namespace ui
} // namespace engine

namespace game {

// The settings popup of the title: music and effects sliders, the social and
// privacy pages, and the sign-in and cloud-save buttons, which stay hidden.
class SettingLayer : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "SettingScene.csb";
    static constexpr const char* kMessageBoxFile = "MessageBoxScene.csb";
    static constexpr int kCloudSaveWarningKey = 56;
    static constexpr int kCloudLoadWarningKey = 58;
    // UiStates of the cloud boxes.
    static constexpr int kSaveWarnState = 22;
    static constexpr int kLoadWarnState = 23;

    static SettingLayer* create();
    bool init() override;

    void musicSliderEvent(engine::Ref* sender, engine::ui::Slider::EventType type);
    void soundSliderEvent(engine::Ref* sender, engine::ui::Slider::EventType type);
    void onMusicSliderTouch(engine::Ref* sender, engine::ui::TouchEventType type);
    void onSoundSliderTouch(engine::Ref* sender, engine::ui::TouchEventType type);
    void CloseSettingPopup();
    void onLike();
    void onPrivacyClick();
    // The host's Play Games state; nothing on screen shows it.
    void onPlayServiceLogin(bool signedIn) { playServiceLoggedIn = signedIn; }
    bool isSignedIn() const { return playServiceLoggedIn; }
    void checkingLogin(float dt);

    // Behind the hidden buttons.
    void onPlayServiceLoginClick();
    void onSaveClick();
    void onWarnClosed();
    void onLoadClick();
    void onLoadWarnOk();
    void onLoadWarnCancel();

    engine::Size winSize;
    engine::ui::Widget* settingPopup = nullptr;
    engine::Node* warnBox = nullptr;
    engine::ui::Slider* musicSlider = nullptr;
    engine::ui::Slider* soundSlider = nullptr;
    bool playServiceLoggedIn = false;
    engine::ui::Button* playServiceButton = nullptr;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    SettingLayer() = default;
    ~SettingLayer() override = default;

private:
    // Loads the cloud box with one warning text; its "ok" calls onOk.
    engine::Node* showWarnBox(int textKey, void (SettingLayer::*onOk)());
};

} // namespace game
