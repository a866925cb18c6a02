/*
 * Builds the title screen, binds its buttons and runs the cool-downs of the free video and the
 * fortress. init registers the layer with the hub, loads the main layout, wires its buttons and
 * popups, and adds the hero, friends and achievement popups hidden. The cool-downs have no running
 * counters: a tap stores the network time, and updateTimer compares that stored time with the
 * clock once a second to set buttons and labels. Openers of the shop and the settings also set the
 * hub's uiState, which tells the rest of the game which screen has the focus.
 */
#include "game/frontend/Title.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/time/Actions.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/bridge/NativeInterface.h"
#include "game/fortress/Fortress.h"
#include "game/frontend/SettingLayer.h"
#include "game/frontend/ShopLayer.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "game/services/TimeManager.h"

namespace game {

namespace {

constexpr uint8_t kDimmedOpacity = 100;
// One label shows both the word "FORTRESS" and the countdown, so updateTimer switches the scale
// together with the text.
constexpr float kFortressReadyScale = 2.3f;
constexpr float kFortressTimerScale = 3.0f;

// Keeps the touch state and the look in step: a button that cannot be tapped is also drawn at
// opacity 100 of 255. A null button is ignored, so callers can pass a lookup result directly.
void setReady(engine::ui::Button* button, bool ready)
{
    if (button != nullptr) {
        button->setEnabled(ready);
        button->setOpacity(ready ? 255 : kDimmedOpacity);
    }
}

} // namespace

// If the layer cannot be created, the scene is still returned, just without a title in it.
engine::Scene* Title::createScene()
{
    engine::Scene* const scene = engine::Scene::create();
    if (Title* const layer = Title::create()) {
        scene->addChild(layer);
    }
    return scene;
}

Title* Title::create()
{
    return engine::createAutoreleased<Title>();
}

bool Title::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    engine::log("title init started");
    setName("Title");
    engine::Director* const director = engine::Director::getInstance();
    winSize = director->getWinSize();

    keyboardListener = engine::EventListenerKeyboard::create();
    keyboardListener->onKeyPressed = [this](engine::KeyCode key, engine::Event* event) { onKeyPressed(key, event); };
    keyboardListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    loadingLayer = nullptr;
    quitBox = nullptr;
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboardListener.get(), this);

    GameManager* const hub = GameManager::getInstance();
    // Other screens reach the title through the hub; ShopLayer::CloseThis, for example, does so to
    // clear overlayLayer.
    hub->titleLayer = this;
    promoServerRoot = GameConfig::get().promoServerUrl;

    engine::Node* const root = engine::ui::loadLayout(kLayoutFile);
    engine::ui::ActionTimeline* const timeline = engine::ui::loadTimeline(kLayoutFile);
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
    // The size is set before doLayout so that the children are arranged for the window and not for
    // the size stored in the layout file.
    root->setContentSize(winSize);
    root->setPositionX((winSize.width - root->getContentSize().width) / 2);
    engine::ui::doLayout(root);
    addChild(root);

    if (engine::Node* const background = findWidget<engine::ui::Widget>(root, "background", kLayoutFile)) {
        const engine::Size size = background->getContentSize();
        if (size.width > 0 && size.height > 0) {
            // Width and height are scaled separately: the width fills the window, the height fills
            // what is left above the background's own y. In a 1280x720 window, a 640x310
            // background at y 100 gets 1280/640 = 2 and (720 - 100)/310 = 2. The size check above
            // keeps an empty background from causing a division by zero.
            background->setScale(winSize.width / size.width, (winSize.height - background->getPositionY()) / size.height);
        }
    }
    // Only the width is fitted here; the art keeps its vertical scale.
    if (engine::Node* const art = findWidget<engine::ui::Widget>(root, "titleBackground_1", kLayoutFile)) {
        if (art->getContentSize().width > 0) {
            art->setScaleX(winSize.width / art->getContentSize().width);
        }
    }

    wireRootButtons(*root);
    schedule([this](float dt) { updateTimer(dt); }, 1.0f, "updateTimer");
    // The wiring steps look up their buttons inside the popup fields, so rankingPopup, and
    // startPopup further down, must be assigned before their wire call.
    rankingPopup = findWidget<engine::ui::Widget>(root, "rankingPopup", kLayoutFile);
    wireRankingPopup();
    buildPopups();
    startPopup = findWidget<engine::ui::Widget>(root, "startPopup", kLayoutFile);
    wireStartPopup();

    if (engine::Node* const prompt = findWidget<engine::ui::Text>(root, "lblTouchToPlay", kLayoutFile)) {
        // One blink takes 0.9 s: 0.1 s fading out, 0.3 s hidden, 0.1 s fading in and 0.4 s shown.
        prompt->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeOut::create(0.1f), engine::DelayTime::create(0.3f),
                                     engine::FadeIn::create(0.1f), engine::DelayTime::create(0.4f))));
    }
    // The flag is cleared before the hook is called, so later starts skip it.
    if (readBool(keys::FirstRun)) {
        writeBool(keys::FirstRun, false);
        AskShowTutorial();
    }
    hub->playSoundEffect(SoundTitleMusic);
    schedule([this](float dt) { onDailyRewardCheck(dt); }, 0.5f, "onDailyRewardCheck");
    engine::log("title init done");
    return true;
}

void Title::wireRootButtons(engine::Node& root)
{
    onClick(findWidget<engine::ui::Button>(&root, "setting", kLayoutFile), [this] { ShowSetting(); });
    onClick(findWidget<engine::ui::Button>(&root, "share", kLayoutFile), [this] { shareGame(); });
    onClick(findWidget<engine::ui::Button>(&root, "achievement", kLayoutFile), [this] { OnAchievementClick(); });
    onClick(findWidget<engine::ui::Button>(&root, "btnMine", kLayoutFile), [this] { showMine(); });

    videoButton = findWidget<engine::ui::Button>(&root, "btnVideo", kLayoutFile);
    onClick(videoButton, [this] { showVideo(); });
    // Both cool-down buttons start locked, and the video labels hidden, because nothing can be
    // said about a cool-down before the network time is known. The first updateTimer call with a
    // ready clock replaces this state.
    setReady(videoButton, false);
    videoCoinLabel = findWidget<engine::ui::TextBMFont>(&root, "lblVideoCoin", kLayoutFile);
    videoTimerLabel = findWidget<engine::ui::TextBMFont>(&root, "lblVideoTimer", kLayoutFile);
    for (engine::Node* const label : {static_cast<engine::Node*>(videoCoinLabel), static_cast<engine::Node*>(videoTimerLabel)}) {
        if (label != nullptr) {
            label->setVisible(false);
        }
    }

    fortressButton = findWidget<engine::ui::Button>(&root, "btnFortress", kLayoutFile);
    setReady(fortressButton, false);
    if (fortressButton != nullptr) {
        // Bound directly, since goFortress needs the sender to lock the tapped button.
        fortressButton->addClickEventListener([this](engine::Ref* sender) { goFortress(sender); });
    }
    fortressLabel = findWidget<engine::ui::TextBMFont>(&root, "lblFortress", kLayoutFile);
    if (fortressLabel != nullptr) {
        // Stays on screen until updateTimer first finds the clock ready.
        fortressLabel->setString("CONNECT..");
    }
    onClick(findWidget<engine::ui::Button>(&root, "touchToPlay", kLayoutFile), [this] { TouchToPlay(); });
    onClick(findWidget<engine::ui::Button>(&root, "btnShop", kLayoutFile), [this] { OnShopClick(); });
}

void Title::wireRankingPopup()
{
    const char* const file = kLayoutFile;
    onClick(findWidget<engine::ui::Button>(rankingPopup, "close", file), [this] { CloseRanking(); });
    onClick(findWidget<engine::ui::Button>(rankingPopup, "btnLeaderboard", file), [this] { ShowLeaderboard(); });
    onClick(findWidget<engine::ui::Button>(rankingPopup, "btnWaveRanking", file), [this] { ShowWaveRanking(); });
    onClick(findWidget<engine::ui::Button>(rankingPopup, "btnTotal", file), [this] { ShowEnemyKillRanking(); });
}

// Loads a popup once and keeps it as a hidden child, so opening it later only means showing it. It
// is centred by its own width: 960 wide in a window of 1136 gives x = 88, and a popup wider than
// the window gets a negative x and overhangs equally on both sides.
engine::Node* Title::buildHiddenPopup(const char* file)
{
    engine::Node* const popup = engine::ui::loadLayout(file);
    popup->setPositionX((winSize.width - popup->getContentSize().width) / 2);
    engine::ui::doLayout(popup);
    addChild(popup);
    popup->setVisible(false);
    return popup;
}

void Title::buildPopups()
{
    using Handler = void (Title::*)(engine::Ref*);
    // Binds "panel/btn0" to "panel/btn4" to one shared handler. The tag carries the row number, so
    // "panel/btn3" arrives with tag 3; without it the handler could not tell the rows apart by
    // number. A button that is not found is skipped and the others keep their numbers. The inner
    // lambda copies the member pointer, because it outlives this call.
    const auto wireFive = [this](engine::Node* popup, const char* file, Handler handler) {
        for (int i = 0; i < 5; ++i) {
            char path[32];
            std::snprintf(path, sizeof path, "panel/btn%d", i);
            if (engine::ui::Button* const button = findWidget<engine::ui::Button>(popup, path, file)) {
                button->setTag(i);
                button->addClickEventListener([this, handler](engine::Ref* sender) { (this->*handler)(sender); });
            }
        }
    };

    heroPopup = buildHiddenPopup(kHeroFile);
    wireFive(heroPopup, kHeroFile, &Title::OnHeroButtonClick);
    onClick(findWidget<engine::ui::Button>(heroPopup, "block", kHeroFile), [this] { OnHeroPopupClose(); });
    onClick(findWidget<engine::ui::Button>(heroPopup, "panel/ok", kHeroFile), [this] { OnHeroPopupClose(); });

    friendsPopup = buildHiddenPopup(kFriendsFile);
    wireFive(friendsPopup, kFriendsFile, &Title::OnFriendsButtonClick);
    onClick(findWidget<engine::ui::Button>(friendsPopup, "panel/ok", kFriendsFile), [this] { OnFriendsClose(); });

    achievementPopup = buildHiddenPopup(kAchievementFile);
    wireFive(achievementPopup, kAchievementFile, &Title::OnAchievementButtonClick);
    if (engine::ui::Button* const all = findWidget<engine::ui::Button>(achievementPopup, "panel/btnAchievement",
                                                                       kAchievementFile)) {
        all->setVisible(true);
        onClick(all, [this] { showAchievement(); });
    }
    onClick(findWidget<engine::ui::Button>(achievementPopup, "panel/ok", kAchievementFile),
            [this] { OnAchievementPopupClose(); });
}

engine::ui::Widget* Title::startPopupChild(const char* name) const
{
    return findWidget<engine::ui::Widget>(startPopup, name, kLayoutFile);
}

void Title::wireStartPopup()
{
    if (engine::ui::Widget* const linker = startPopupChild("playLinker")) {
        linker->setVisible(false);
    }
    onClick(startPopupChild("play"), [this] { Play(); });
    engine::ui::Widget* const resume = startPopupChild("playContinue");
    onClick(resume, [this] { PlayContinue(); });
    if (resume != nullptr) {
        // The stored flag is read once, while wiring; a later change to it does not reach the
        // button by itself.
        resume->setEnabled(readBool(keys::ContinueAvailable));
    }
    onClick(startPopupChild("playNew"), [this] { PlayNew(); });
    onClick(startPopupChild("ranking"), [this] { ShowRanking(); });
    onClick(startPopupChild("hero"), [this] { OnHeroClick(); });
    onClick(startPopupChild("friends"), [this] { OnFriendsClick(); });
    onClick(startPopupChild("close"), [this] { CloseStartPopup(); });
    onClick(startPopupChild("block"), [this] { CloseStartPopup(); });
}

void Title::updateTimer(float)
{
    TimeManager* const clock = TimeManager::getInstance();
    // Without network time the state set by wireRootButtons stays in place.
    if (!clock->timeReady) {
        return;
    }
    const long now = clock->getCurrentTime();
    GameManager* const hub = GameManager::getInstance();

    // The remaining seconds must drop below zero before the video is ready. With a last time of
    // 10000, the clock at 17200 leaves 0 and still shows the countdown; at 17201 the timer gives
    // way to the coin label and the button unlocks.
    const long videoLeft = static_cast<long>(readDouble(keys::LastVideoTime)) + kVideoCoolDown - now;
    const bool videoReady = videoLeft < 0;
    if (videoTimerLabel != nullptr) {
        videoTimerLabel->setVisible(!videoReady);
        if (!videoReady) {
            hub->setTimeLeft(videoTimerLabel, videoLeft);
        }
    }
    if (videoCoinLabel != nullptr) {
        videoCoinLabel->setVisible(videoReady);
    }
    setReady(videoButton, videoReady);

    // The same rule with 3600 seconds: a last time of 5000 and a clock of 7000 leave 1600. Unlike
    // the video's pair of labels, this single label stays visible and changes its text.
    const long fortressLeft = static_cast<long>(readDouble(keys::LastFortressTime)) + kFortressCoolDown - now;
    const bool fortressReady = fortressLeft < 0;
    if (fortressLabel != nullptr) {
        if (fortressReady) {
            fortressLabel->setString("FORTRESS");
            fortressLabel->setScale(kFortressReadyScale);
        } else {
            hub->setTimeLeft(fortressLabel, fortressLeft);
            fortressLabel->setScale(kFortressTimerScale);
        }
    }
    setReady(fortressButton, fortressReady);
}

// Reached through videoButton, which stays disabled until the clock is ready, so the time stored
// here is a real network time. updateTimer picks it up on its next tick and starts the countdown.
void Title::showVideo()
{
    // The cool-down starts at the tap, watched to the end or not.
    writeDouble(keys::LastVideoTime, static_cast<double>(TimeManager::getInstance()->getCurrentTime()));
    NativeInterface::showUnityAdsVideo();
}

void Title::goFortress(engine::Ref* sender)
{
    if (auto* const button = dynamic_cast<engine::ui::Button*>(sender)) {
        // Locked right here because updateTimer runs only once a second, and a second tap before
        // its next tick could push another fortress scene.
        setReady(button, false);
    }
    writeDouble(keys::LastFortressTime, static_cast<double>(TimeManager::getInstance()->getCurrentTime()));
    engine::Scene* const scene = Fortress::createScene();
    if (scene == nullptr) {
        engine::logError("the fortress could not be built");
        return;
    }
    // Pushed, not replaced, so the title scene stays underneath with its state and comes back when
    // the fortress scene is popped.
    engine::Director::getInstance()->pushScene(scene);
}

void Title::showAchievement()
{
    NativeInterface::showAchievements();
}

// Both overlayLayer and uiState are needed by ShopLayer::CloseThis: the state tells it to return
// to SCENE_TITLE, and the pointer lets it recognise itself and clear the field. If the shop cannot
// be created, neither is touched and the title keeps the focus.
void Title::OnShopClick()
{
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    ShopLayer* const shop = ShopLayer::create();
    if (shop == nullptr) {
        return;
    }
    overlayLayer = shop;
    hub->uiState = SCENE_TITLE_SHOP;
    addChild(shop);
}

// Opens the configured community page through the host; nothing is composed or shared here.
void Title::shareGame()
{
    NativeInterface::openUrl(GameConfig::get().communityUrl.c_str());
}

void Title::ShowSetting()
{
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundClick);
    SettingLayer* const setting = SettingLayer::create();
    if (setting == nullptr) {
        return;
    }
    addChild(setting);
    // Set only once the popup exists, so a failed creation leaves the title's state. Unlike the
    // shop, the settings popup is not recorded in overlayLayer.
    hub->uiState = SCENE_SETTINGS;
}

} // namespace game
