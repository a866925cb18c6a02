/*
 * Runs the settings popup on top of a loaded layout. init() finds the widgets, wires them to the
 * handlers and registers the layer with GameManager, which holds the volumes and the screen state
 * the handlers change. The save and load buttons go through a warning box first: showWarnBox()
 * opens it, and the chosen handler removes it through onLoadWarnCancel(), which also restores the
 * settings state. CloseSettingPopup() undoes the registration and removes the layer.
 */
#include "game/frontend/SettingLayer.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiHelper.h"
#include "game/bridge/NativeInterface.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

// Draws the warning box above the popup, which is added without a z-order of its own.
constexpr int kWarnBoxZ = 100;

int percentOf(float volume)
{
    // Rounds to the nearest step instead of cutting off: 0.746 gives 75, where a plain cast would
    // give 74. A slider value therefore survives the trip through volumeOf() and back, as 35
    // becomes 0.35 and then 35 again.
    return static_cast<int>(std::lround(volume * 100.0f));
}

float volumeOf(const engine::ui::Slider* slider)
{
    // A missing slider, or a sender that is not a slider, counts as volume 0.
    return slider != nullptr ? static_cast<float>(slider->getPercent()) * 0.01f : 0.0f;
}

} // namespace

SettingLayer* SettingLayer::create()
{
    return engine::createAutoreleased<SettingLayer>();
}

bool SettingLayer::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    setName("SettingLayer");
    winSize = engine::Director::getInstance()->getWinSize();
    engine::Node* const root = engine::ui::loadLayout(kLayoutFile);
    // The layout is stretched to the window first and then arranged again, so that its children
    // are placed for the new size.
    root->setContentSize(winSize);
    engine::ui::doLayout(root);
    addChild(root);

    playServiceLoggedIn = false;
    settingPopup = findWidget<engine::ui::Widget>(root, "settingPopup", kLayoutFile);
    playServiceButton = findWidget<engine::ui::Button>(settingPopup, "btnPlayServiceLogIn", kLayoutFile);
    onClick(playServiceButton, [this] { onPlayServiceLoginClick(); });
    if (playServiceButton != nullptr) {
        playServiceButton->setVisible(false);
    }
    checkingLogin(0.0f);
    // Checks ten times a second, so the button's picture follows the login flag without the code
    // that changes the flag having to touch the button. The direct call before it does nothing
    // yet, since the button has just been hidden.
    schedule([this](float dt) { checkingLogin(dt); }, 0.1f, "checkingLogin");

    onClick(findWidget<engine::ui::Button>(settingPopup, "close", kLayoutFile), [this] { CloseSettingPopup(); });
    onClick(findWidget<engine::ui::Button>(settingPopup, "btnOk", kLayoutFile), [this] { CloseSettingPopup(); });
    onClick(findWidget<engine::ui::Button>(settingPopup, "btnLike", kLayoutFile), [this] { onLike(); });
    for (const auto& [name, handler] : {std::pair{"btnSave", &SettingLayer::onSaveClick},
                                        std::pair{"btnLoad", &SettingLayer::onLoadClick}}) {
        engine::ui::Button* const button = findWidget<engine::ui::Button>(settingPopup, name, kLayoutFile);
        // The handler is copied by an init-capture, because it is a structured binding of the loop
        // and is gone when the click comes.
        onClick(button, [this, handler = handler] { (this->*handler)(); });
        // Both buttons are wired but start hidden, so a click can reach them only after something
        // shows them.
        if (button != nullptr) {
            button->setVisible(false);
        }
    }

    GameManager* const hub = GameManager::getInstance();
    musicSlider = findWidget<engine::ui::Slider>(settingPopup, "musicSlider", kLayoutFile);
    soundSlider = findWidget<engine::ui::Slider>(settingPopup, "soundSlider", kLayoutFile);
    if (musicSlider != nullptr) {
        // The sliders open at the volumes in force, not where the layout left them.
        musicSlider->setPercent(percentOf(hub->musicVolumn));
        // The listeners are attached after the percent is set, so opening the popup cannot write
        // the rounded value back as a new volume.
        musicSlider->addEventListener([this](engine::Ref* s, engine::ui::Slider::EventType t) { musicSliderEvent(s, t); });
        musicSlider->addTouchEventListener([this](engine::Ref* s, engine::ui::TouchEventType t) { onMusicSliderTouch(s, t); });
    }
    if (soundSlider != nullptr) {
        soundSlider->setPercent(percentOf(hub->soundVolumn));
        soundSlider->addEventListener([this](engine::Ref* s, engine::ui::Slider::EventType t) { soundSliderEvent(s, t); });
        soundSlider->addTouchEventListener([this](engine::Ref* s, engine::ui::TouchEventType t) { onSoundSliderTouch(s, t); });
    }
    // Lets other code reach the open popup through the hub; CloseSettingPopup() takes the entry
    // back.
    hub->settingLayer = this;
    if (engine::ui::Button* const privacy = findWidget<engine::ui::Button>(settingPopup, "btnPrivacy", kLayoutFile)) {
        privacy->setVisible(true);
        onClick(privacy, [this] { onPrivacyClick(); });
    }
    onPlayServiceLogin(hub->playServiceConnected);
    return true;
}

void SettingLayer::musicSliderEvent(engine::Ref* sender, engine::ui::Slider::EventType type)
{
    if (type == engine::ui::Slider::EventType::PercentChanged) {
        // Follows the drag: each change of the percent is applied at once, so the player hears the
        // new level before letting go.
        GameManager::getInstance()->setMusicVolumn(volumeOf(dynamic_cast<engine::ui::Slider*>(sender)));
    }
}

void SettingLayer::soundSliderEvent(engine::Ref* sender, engine::ui::Slider::EventType type)
{
    engine::log("soundSliderEvent");
    if (type == engine::ui::Slider::EventType::PercentChanged) {
        GameManager::getInstance()->setSoundVolumn(volumeOf(dynamic_cast<engine::ui::Slider*>(sender)));
    }
}

void SettingLayer::onMusicSliderTouch(engine::Ref*, engine::ui::TouchEventType type)
{
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    // On release the volume is set once more from the slider's final position.
    if (type == engine::ui::TouchEventType::Ended) {
        hub->setMusicVolumn(volumeOf(musicSlider));
    }
}

void SettingLayer::onSoundSliderTouch(engine::Ref*, engine::ui::TouchEventType type)
{
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    if (type == engine::ui::TouchEventType::Ended) {
        hub->setSoundVolumn(volumeOf(soundSlider));
    }
}

void SettingLayer::CloseSettingPopup()
{
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    // The entry is cleared only if it still points here, so closing this popup does not unregister
    // another one that has since taken its place.
    if (hub->settingLayer.get() == this) {
        hub->settingLayer = nullptr;
    }
    hub->uiState = SCENE_TITLE;
    // Comes last because removal may destroy this layer; no member may be used after it.
    removeFromParentAndCleanup(true);
}

void SettingLayer::onLike()
{
    NativeInterface::openUrl(GameConfig::get().socialUrl.c_str());
}

void SettingLayer::onPrivacyClick()
{
    NativeInterface::openUrl(GameConfig::get().privacyUrl.c_str());
}

void SettingLayer::checkingLogin(float)
{
    // A hidden button needs no picture, which spares loading textures ten times a second for
    // nothing.
    if (playServiceButton == nullptr || !playServiceButton->isVisible()) {
        return;
    }
    // The picture shows what a click will do, not the current state: while logged in it offers
    // signing out.
    const char* const picture = playServiceLoggedIn ? "signOut.png" : "signIn.png";
    playServiceButton->loadTextureNormal(picture, engine::ui::TextureResType::Plist);
    playServiceButton->loadTexturePressed(picture, engine::ui::TextureResType::Plist);
}

void SettingLayer::onPlayServiceLoginClick()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    // Only sends the request. The flag is not changed here, so the picture stays the same until
    // the flag is set elsewhere.
    if (playServiceLoggedIn) {
        NativeInterface::logoutPlayService();
    } else {
        NativeInterface::loginPlayService();
    }
}

// Opens the warning layout over the popup with the given text and calls onOk when its OK button is
// clicked. The caller has to keep the returned box in warnBox, or onLoadWarnCancel() cannot remove
// it.
engine::Node* SettingLayer::showWarnBox(int textKey, void (SettingLayer::*onOk)())
{
    engine::Node* const box = engine::ui::loadLayout(kMessageBoxFile);
    // Equal margins left and right: a box of 700 in a window of 1000 starts at x = 150.
    box->setPositionX((winSize.width - box->getContentSize().width) / 2);
    addChild(box, kWarnBoxZ);
    engine::Node* const panel = findWidget<engine::ui::Widget>(box, "panel", kMessageBoxFile);
    onClick(findWidget<engine::ui::Button>(panel, "ok", kMessageBoxFile), [this, onOk] { (this->*onOk)(); });
    if (engine::ui::Text* const label = findWidget<engine::ui::Text>(panel, "label", kMessageBoxFile)) {
        const LanguageManager* const strings = LanguageManager::getInstance();
        label->setFontName(strings->getStringForKey(0));
        label->setString(strings->getStringForKey(textKey));
    }
    return box;
}

void SettingLayer::onSaveClick()
{
    GameManager::getInstance()->uiState = kSaveWarnState;
    warnBox = showWarnBox(kCloudSaveWarningKey, &SettingLayer::onWarnClosed);
    // With the close button hidden, OK is the only button wired here, so opening this box leads on
    // to the save.
    if (engine::Node* const close = findWidget<engine::ui::Button>(warnBox, "panel/close", kMessageBoxFile)) {
        close->setVisible(false);
    }
}

void SettingLayer::onWarnClosed()
{
    // The local store is flushed before the save starts, so the save does not run ahead of values
    // still waiting to be written.
    flushStore();
    GameManager::getInstance()->saveGameData();
    onLoadWarnCancel();
}

void SettingLayer::onLoadClick()
{
    GameManager::getInstance()->uiState = kLoadWarnState;
    warnBox = showWarnBox(kCloudLoadWarningKey, &SettingLayer::onLoadWarnOk);
    // Unlike the save warning, this one can be declined: the close button removes the box and
    // loads nothing.
    onClick(findWidget<engine::ui::Button>(warnBox, "panel/close", kMessageBoxFile), [this] { onLoadWarnCancel(); });
}

void SettingLayer::onLoadWarnOk()
{
    // The box is removed and the settings state restored before loading begins, so the load does
    // not start under an open warning.
    onLoadWarnCancel();
    GameManager::getInstance()->loadGameData();
}

// Common exit of both warnings, after OK as well as after declining. Without an open box it only
// resets the state, and clearing the pointer keeps a second call from removing the same box again.
void SettingLayer::onLoadWarnCancel()
{
    GameManager::getInstance()->uiState = SCENE_SETTINGS;
    if (warnBox != nullptr) {
        warnBox->removeFromParentAndCleanup(true);
        warnBox = nullptr;
    }
}

} // namespace game
