// The checkpoint popup with its crowd and fireworks, the screenshot, and the share and rate prompts
// that follow it (the game-clear screen reuses the screenshot and the share dialog).
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/time/Actions.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/battle/HelloWorld.h"
#include "game/bridge/NativeInterface.h"
#include "game/frontend/Applause.h"
#include "game/frontend/Firework.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

constexpr const char* kCheckPointLayout = "CheckPointScene.csb";
constexpr const char* kShareLayout = "ShareDialog.csb";
constexpr const char* kReviewLayout = "ReviewBox.csb";
constexpr float kSlideSeconds = 0.55f;
constexpr float kSlideRate = 5.0f;
constexpr float kHoldSeconds = 5.0f;
// Must fall while the popup stands still, between 0.55 and 5.55 seconds. The prompt follows at
// 0.55 + 5 + 0.55 = 6.1 seconds, which leaves the capture about four seconds to report back.
constexpr float kCaptureDelay = 2.0f;
constexpr int kRateWave = 20;
constexpr int kShareCaptionBase = 30;
// Captions use consecutive keys from the base, 30 to 34; a new one has to be added at the end of
// that row and counted here.
constexpr int kShareCaptions = 5;
constexpr int kRateText = 59;
constexpr int kShareSeconds = 5;
// Has to equal the wave that ShowGameClearLayer puts in checkpointWave, since the share and rate
// answers recognise the game-clear screen by it.
constexpr int kGameClearWave = 100;
// The countdown is scheduled and stopped under this one key, so each place that ends the dialog
// can stop it.
constexpr const char* kCountdownKey = "sharePopupAutoClose";

void playTimelineLooped(engine::Node& root, const char* file)
{
    engine::ui::ActionTimeline* const timeline = engine::ui::loadTimeline(file);
    root.runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
}

// A prompt root at the window's size, centred, laid out again for the width.
void fitToWindow(engine::Node& root, const engine::Size& win)
{
    // The size is set first because the next line reads it back (a window 1136 wide gives x = 568
    // - 568 = 0) and the layout pass works from it.
    root.setContentSize(win);
    root.setPositionX(win.width / 2 - root.getContentSize().width / 2);
    engine::ui::doLayout(&root);
}

} // namespace

// Stops the battle and hands control to a chain: popup, then the rate or share prompt, then
// resumeAfterPrompt or the pause panel. The battle stays paused until one of those ends lets it go
// on, so a new way out of the chain must do the same.
void HudLayer::ShowCheckPoint(int wave)
{
    // Time runs at single speed during the popup. The flag remembers that double speed is owed,
    // and whichever answer ends the prompt pays it back.
    if (doubleSpeed) {
        changeSpeed();
        speedRestorePending = true;
    }
    // The HUD is never paused, so the capture comes while the battle waits.
    scheduleOnce([this](float dt) { capture(dt); }, kCaptureDelay, "checkpointCapture");
    GameManager* const hub = GameManager::getInstance();
    if (HelloWorld* const battle = hub->getCurrentStageLayer()) {
        battle->pauseLayer();
    }
    // Kept past this call: the capture names its file by it, the share text quotes it, and the
    // wave banner shown on resuming uses it.
    checkpointWave = wave;

    engine::Node* const root = engine::ui::loadLayout(kCheckPointLayout);
    root->setName("checkPointPopup");
    const float x = winSize.width / 2 - root->getContentSize().width / 2;
    root->setPosition(x, -winSize.height);
    addChild(root);
    setText(findWidget<engine::ui::TextBMFont>(root, "lblWave", kCheckPointLayout), std::to_string(wave));
    setText(findWidget<engine::ui::TextBMFont>(root, "lblCurrentWave", kCheckPointLayout), std::to_string(wave));

    // Only a new best keeps the share dialog open.
    const bool newHighScore = wave > readInt(keys::HighScore);
    // The comparison is made before the store is updated; read afterwards, the wave would never
    // beat itself. Equalling the old best does not count as a new one.
    if (newHighScore) {
        writeInt(keys::HighScore, wave);
    }
    // The flag is stored when the prompt is chosen, not when it is answered, so closing the box
    // also uses up the one request. At wave 20 the rate box then takes the place of the share
    // dialog.
    const bool rate = wave == kRateWave && !readBool(keys::RateUsPlease);
    if (rate) {
        writeBool(keys::RateUsPlease, true);
    }
    engine::FiniteTimeAction* const prompt =
        rate ? static_cast<engine::FiniteTimeAction*>(engine::CallFunc::create([this] { rateUs(); }))
             : engine::CallFunc::create([this] { askShare(); });
    // Without a new best, the share dialog that the step before opened is closed at once, and that
    // closing is what resumes the battle. With a new best, a zero delay fills the slot so that the
    // sequence keeps its shape.
    engine::FiniteTimeAction* const closeIfNoBest =
        newHighScore ? static_cast<engine::FiniteTimeAction*>(engine::DelayTime::create(0.0f))
                     : engine::CallFunc::create([this] { closeAskShare(); });
    root->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2{x, 0.0f}), kSlideRate),
        engine::DelayTime::create(kHoldSeconds),
        engine::EaseIn::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2{x, winSize.height}), kSlideRate),
        prompt, closeIfNoBest, engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
    playTimelineLooped(*root, kCheckPointLayout);
    root->addChild(Applause::create());
    root->addChild(Firework::create());
}

void HudLayer::capture(float)
{
    // Cleared before the request, so a picture from an earlier checkpoint cannot pass for this one
    // while the new capture is under way.
    screenshotReady = false;
    char name[32];
    std::snprintf(name, sizeof name, "screenShot_%d.png", checkpointWave);
    // The result arrives through a callback, by which time the layer may be gone. The weak pointer
    // then yields null and the result is dropped.
    engine::WeakPtr<HudLayer> self(this);
    engine::Director::getInstance()->captureScreen(name, [self](bool succeeded, const std::string& path) {
        if (HudLayer* const hud = self.get()) {
            hud->afterCaptured(succeeded, path);
        }
    });
}

void HudLayer::afterCaptured(bool succeeded, const std::string& path)
{
    // The ready flag stays false here, which makes askShare skip the dialog and resume the battle
    // directly.
    if (!succeeded) {
        engine::log("Capture screen failed.");
        return;
    }
    screenshotPath = path;
    screenshotReady = true;
}

// Needs the picture from capture. Without it the prompt is passed over, but the battle still has
// to be resumed here, because no button or countdown will do it.
void HudLayer::askShare()
{
    if (!screenshotReady) {
        resumeAfterPrompt();
        return;
    }
    engine::Node* const dialog = engine::ui::loadLayout(kShareLayout);
    dialog->setName("shareDialog");
    fitToWindow(*dialog, winSize);
    addChild(dialog);
    shareDialog = dialog;
    onClick(findWidget<engine::ui::Widget>(dialog, "panel/close", kShareLayout), [this] { onShareCancel(); });
    onClick(findWidget<engine::ui::Widget>(dialog, "panel/ok", kShareLayout), [this] { onShareOk(); });
    const LanguageManager& text = *LanguageManager::getInstance();
    if (auto* const caption = findWidget<engine::ui::Text>(dialog, "panel/label", kShareLayout)) {
        caption->setFontName(text.getStringForKey(0));
        // The remainder is 0 to 4 for a non-negative random number, so one of the keys 30 to 34 is
        // picked.
        caption->setString(text.getStringForKey(kShareCaptionBase + engine::randomInt() % kShareCaptions));
    }
    if (engine::Node* const panel = findWidget<engine::Node>(dialog, "panel", kShareLayout)) {
        addSharePicture(*dialog, *panel);
    }
    shareCountdown = kShareSeconds;
    // The first tick is made by hand, so the 5 shows at once instead of a second later. The
    // scheduled ticks go on with 4, 3, 2, 1 and 0, and the dialog closes five seconds after
    // opening.
    sharePopupAutoClose(0.0f);
    schedule([this](float dt) { sharePopupAutoClose(dt); }, 1.0f, kCountdownKey);
}

void HudLayer::addSharePicture(engine::Node& dialog, const engine::Node& panel)
{
    // The panel's content size is unscaled, so its scale is applied to get the size as drawn. A
    // drawn panel of 440 by 320 gives w = 400, h = 200 and c = 25.
    const float pw = panel.getContentSize().width * panel.getScaleX();
    const float ph = panel.getContentSize().height * panel.getScaleY();
    const int w = static_cast<int>(pw - 40);
    const int h = static_cast<int>(ph * 5 / 8);
    const int c = h / 8;
    // The hexagon's centre: the panel's anchor point (its centre) in the dialog, a little up.
    const engine::Vec2 at = panel.getPosition() + engine::Vec2{0.0f, 20.0f};
    const float x = at.x;
    const float y = at.y;
    const float hw = static_cast<float>(w / 2);
    const float hh = static_cast<float>(h / 2);
    // Clockwise from the upper left. With the numbers above, the side corners lie 200 left and
    // right and 75 above and below the centre, and the two points lie 100 above and below it.
    const std::vector<engine::Vec2> corners = {
        {x - hw, y + hh - c}, {x, y + hh}, {x + hw, y + hh - c}, {x + hw, y - hh + c}, {x, y - hh}, {x - hw, y - hh + c},
    };
    engine::DrawNode* const mask = engine::DrawNode::create();
    mask->drawPolygon(corners, engine::Color4F{1, 1, 1, 1}, 3.0f, engine::Color4F{1, 0, 0, 1});
    engine::ClippingNode* const window = engine::ClippingNode::create(mask);
    window->setName("sharePicture");
    window->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
    engine::Sprite* const picture = engine::Sprite::create(screenshotPath);
    picture->setAnchorPoint(engine::Vec2{0.0f, 0.0f});
    picture->setScale(0.5f);
    // The picture is centred behind the hexagon and covers its width, so the window shows the
    // screen rather than a corner of it.
    const engine::Size size = picture->getContentSize();
    // Guards the division below. For w = 400, a picture 640 wide is scaled to 0.625 and just fills
    // the width, while one 1136 wide would need only 0.35 and stays at 0.5. As its anchor is the
    // lower left corner, half the scaled size is taken off to centre it.
    if (size.width > 0 && size.height > 0) {
        picture->setScale(std::max(0.5f, static_cast<float>(w) / size.width));
        picture->setPosition(engine::Vec2{x - size.width * picture->getScaleX() / 2,
                                          y - size.height * picture->getScaleY() / 2});
    }
    window->addChild(picture);
    dialog.addChild(window);
}

void HudLayer::sharePopupAutoClose(float)
{
    engine::Node* const dialog = shareDialog.get();
    // The dialog may be gone already, or never have opened, as after a missing screenshot or with
    // the rate box. Returning here keeps closeAskShare from resuming the battle a second time or
    // behind the rate box.
    if (dialog == nullptr) {
        return;
    }
    if (auto* const close = findWidget<engine::ui::Widget>(dialog, "panel/close", kShareLayout)) {
        engine::Label* const number =
            engine::Label::createWithBMFont("boldPixelFont.fnt", std::to_string(shareCountdown));
        number->setName("countdown");
        number->setScale(2.0f);
        number->setPosition(engine::Vec2{close->getContentSize().width / 2, 24.0f});
        close->addChild(number);
        // Each number shrinks for one second and removes itself, just as the next tick brings its
        // successor.
        number->runAction(engine::Sequence::create(engine::ScaleTo::create(1.0f, 0.4f), engine::RemoveSelf::create()));
    }
    --shareCountdown;
    // The tick that shows 0 takes the count to -1 and closes the dialog in the same call.
    if (shareCountdown < 0) {
        unschedule(kCountdownKey);
        onShareCancel();
    }
}

void HudLayer::closeAskShare()
{
    // Makes the tick below the closing one: -1 drops to -2, which is under zero, and the dialog
    // leaves by the same path as a countdown that ran out.
    shareCountdown = -1;
    sharePopupAutoClose(0.0f);
}

// The common end of a prompt that was declined, skipped or timed out. The wave schedule is loaded
// before it is started, and none of this happens for a run that has ended.
void HudLayer::resumeAfterPrompt()
{
    HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer();
    if (battle != nullptr && !battle->runEnded) {
        battle->resumeLayer();
        battle->loadWaveSchedule();
        battle->startWaveSchedule();
        ShowWave(checkpointWave, true);
        GameManager::getInstance()->playSoundEffect(SoundBattleMusic);
    }
    // Outside the battle check, so the speed comes back even when there is no run to resume.
    // changeSpeed is a toggle, so the flag must be cleared with it or the next prompt would flip
    // the speed again.
    if (speedRestorePending) {
        changeSpeed();
        speedRestorePending = false;
    }
}

void HudLayer::onShareCancel()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    unschedule(kCountdownKey);
    if (engine::Node* const dialog = shareDialog.get()) {
        dialog->removeFromParentAndCleanup(true);
    }
    shareDialog = nullptr;
    resumeAfterPrompt();
}

// Unlike a cancel, this does not resume the battle. It leaves the pause panel up with
// waveRestartPending set, and resumeGame starts the next wave when the player returns.
void HudLayer::onShareOk()
{
    if (speedRestorePending) {
        changeSpeed();
        speedRestorePending = false;
    }
    GameManager::getInstance()->playSoundEffect(SoundClick);
    unschedule(kCountdownKey);
    if (engine::Node* const dialog = shareDialog.get()) {
        dialog->removeFromParentAndCleanup(true);
    }
    shareDialog = nullptr;
    char text[96];
    std::snprintf(text, sizeof text, "Wave %d on Brackenhold!\nBest Defense Game Ever! \n\n", checkpointWave);
    NativeInterface::sharePhoto(screenshotPath.c_str(), text);
    // On the game-clear screen the panel with its own OK button is still there and carries the run
    // on, so no pause panel is wanted.
    if (checkpointWave != kGameClearWave) {
        waveRestartPending = true;
        showPauseLayer();
    }
}

void HudLayer::rateUs()
{
    engine::Node* const box = engine::ui::loadLayout(kReviewLayout);
    box->setName("rateBox");
    fitToWindow(*box, winSize);
    addChild(box);
    // Remembered so that both answers can find the box and remove it; there is no countdown, so it
    // waits for a button.
    rateBox = box;
    onClick(findWidget<engine::ui::Widget>(box, "panel/close", kReviewLayout), [this] { onRateCancel(); });
    onClick(findWidget<engine::ui::Widget>(box, "panel/ok", kReviewLayout), [this] { onRateOk(); });
    // This one label keeps the layout's font.
    setText(findWidget<engine::ui::Text>(box, "panel/lblText", kReviewLayout),
            LanguageManager::getInstance()->getStringForKey(kRateText));
}

void HudLayer::onRateCancel()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    if (engine::Node* const box = rateBox.get()) {
        box->removeFromParentAndCleanup(true);
    }
    rateBox = nullptr;
    resumeAfterPrompt();
}

void HudLayer::onRateOk()
{
    if (speedRestorePending) {
        changeSpeed();
        speedRestorePending = false;
    }
    GameManager::getInstance()->playSoundEffect(SoundClick);
    if (engine::Node* const box = rateBox.get()) {
        box->removeFromParentAndCleanup(true);
    }
    rateBox = nullptr;
    if (checkpointWave != kGameClearWave) {
        waveRestartPending = true;
        // The pause panel is asked for before the store page opens, so the battle waits behind it
        // when the player comes back.
        showPauseLayer();
    }
    NativeInterface::openUrl(GameConfig::get().storeUrl.c_str());
}

} // namespace game
