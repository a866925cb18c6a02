// The game-clear panel with its counted score, and the closing sequence after wave 1000.
#include <algorithm>
#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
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

constexpr const char* kClearLayout = "GameClearScene.csb";
constexpr const char* kEndingLayout = "EndingScene.csb";
constexpr const char* kMessageLayout = "MessageBoxScene.csb";
constexpr float kSlideSeconds = 0.55f;
constexpr float kSlideRate = 5.0f;
constexpr float kLeaveSeconds = 0.95f;
constexpr int kPointsPerWave = 100000;
// Stands in for the coins spent when none have been stored yet.
constexpr int kDefaultSpent = 1000;
constexpr int kCountSteps = 20;
constexpr float kCountTick = 0.1f;
constexpr float kShareDelay = 1.2f;
// The share answers in the checkpoint code compare checkpointWave with the same number; the two
// constants have to change together.
constexpr int kClearWave = 100;
constexpr const char* kCountKey = "gameClearScoring";

// The ending's constants: a = the animation, b = the flash, c = the black fade.
constexpr float kEndA = 35.0f;
constexpr float kEndB = 1.0f;
constexpr float kEndC = 3.0f;
constexpr int kEndingDepth = 100;
constexpr int kFlashDepth = 200;
constexpr int kBlackDepth = 300;
// Orders the words only among the children of the black layer, not against the three depths above.
constexpr int kWordsDepth = 90;

// One step of a count: a twentieth of the target, never less than 1 so a small target ends too.
int countStep(int shown, int target)
{
    // A target of 9900000 moves by 495000 and is reached in 20 ticks. A target of 7 would give a
    // step of 0 and never end, so it moves by 1 and takes 7 ticks. The minimum trims the last
    // step: 1010 moves by 50 and ends with a step of 10.
    return std::min(target, shown + std::max(1, target / kCountSteps));
}

} // namespace

void HudLayer::ShowGameClearLayer(int fromWave, int toWave, float)
{
    // No restore flag is set here, unlike at a checkpoint, so this switch to single speed is not
    // undone by the share prompt.
    if (doubleSpeed) {
        changeSpeed();
    }
    // Set before the count ends, because the screenshot's name, the share text and the check in
    // onShareOk all read it.
    checkpointWave = kClearWave;
    GameManager* const hub = GameManager::getInstance();
    hub->playSoundEffect(SoundWinMusic);
    // Counts a clear once: the flag is lowered right after, so showing the panel again adds
    // nothing until the flag is raised anew. The flush follows so that count and flag are written
    // out together.
    if (readBool(keys::ClearCountReadyToAdd)) {
        writeInt(keys::TotalClearCount, saturatingAdd(readInt(keys::TotalClearCount), 1));
    }
    writeBool(keys::ClearCountReadyToAdd, false);
    flushStore();
    shownWaveScore = shownSpentScore = shownTotalScore = 0;

    engine::Node* const root = engine::ui::loadLayout(kClearLayout);
    root->setName("gameClearPanel");
    const float x = winSize.width / 2 - root->getContentSize().width / 2;
    root->setPosition(x, -winSize.height);
    addChild(root);
    gameClearPanel = root;
    const auto label = [root](const char* name) {
        return findWidget<engine::ui::TextBMFont>(root, std::string("panel/") + name, kClearLayout);
    };
    setText(label("lblFrom"), std::to_string(fromWave));
    setText(label("lblTo"), std::to_string(toWave));
    const int spent = readInt(keys::TotalCoinSpent, kDefaultSpent);
    setText(label("lblSpent"), std::to_string(spent));
    // From wave 1 to wave 100 gives 99 * 100000 = 9900000; with 1000 coins spent the total is
    // 9899000. The product fits a 32-bit int up to a difference of 21474 waves.
    clearWaveScore = (toWave - fromWave) * kPointsPerWave;
    clearSpentScore = spent;
    clearTotalScore = clearWaveScore - clearSpentScore;
    // The final total goes out now, so the score is posted even if the player leaves during the
    // count.
    NativeInterface::postScore(clearTotalScore, GameConfig::get().mainLeaderboard.c_str());
    shownWaveScore = shownSpentScore = shownTotalScore = 0;
    schedule([this](float dt) { gameClearScoring(dt); }, kCountTick, kCountKey);

    auto* const ok = findWidget<engine::ui::Widget>(root, "panel/ok", kClearLayout);
    onClick(ok, [this] { onCloseGameClear(); });
    // Hidden until the count is over, so the panel cannot be closed halfway. The qualified name
    // reaches the free function; inside a method, a member called setVisible would be found first.
    game::setVisible(ok, false);
    root->runAction(
        engine::EaseOut::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2{x, 0.0f}), kSlideRate));
    engine::ui::ActionTimeline* const timeline = engine::ui::loadTimeline(kClearLayout);
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
    root->addChild(Applause::create());
    root->addChild(Firework::create());
}

// One tick of the count. The three numbers run in turn, each waiting until the one before has
// reached its target: 9900000, 1000 and 9899000 take 20 ticks each, about six seconds together,
// and the tick after that finishes up.
void HudLayer::gameClearScoring(float)
{
    GameManager::getInstance()->playSoundEffect(SoundCountUp);
    engine::Node* const root = gameClearPanel.get();
    // The labels are looked up again on each tick, and the lookup gives null once the panel is
    // gone.
    const auto label = [root](const char* name) {
        return root != nullptr ? findWidget<engine::ui::TextBMFont>(root, std::string("panel/") + name, kClearLayout)
                               : nullptr;
    };
    if (shownWaveScore < clearWaveScore) {
        shownWaveScore = countStep(shownWaveScore, clearWaveScore);
        setText(label("lblWaveScore"), std::to_string(shownWaveScore));
    } else if (shownSpentScore < clearSpentScore) {
        shownSpentScore = countStep(shownSpentScore, clearSpentScore);
        // Counted upwards but shown with a minus sign, since the coins spent are taken off the
        // total.
        setText(label("lblCoinScore"), std::to_string(-shownSpentScore));
    } else if (shownTotalScore < clearTotalScore) {
        shownTotalScore = countStep(shownTotalScore, clearTotalScore);
        setText(label("lblTotalScore"), std::to_string(shownTotalScore));
    } else {
        // Taken only now, so that the picture shows the finished scores. The share prompt waits
        // 1.2 seconds for the capture to report; if it has not by then, askShare goes straight to
        // resumeAfterPrompt.
        capture(0.0f);
        runAction(engine::Sequence::create(engine::DelayTime::create(kShareDelay),
                                           engine::CallFunc::create([this] { askShare(); })));
        // Ends the ticking; otherwise this branch would run again a tenth of a second later, with
        // another capture and another prompt.
        unschedule(kCountKey);
        if (auto* const ok = root != nullptr ? findWidget<engine::ui::Widget>(root, "panel/ok", kClearLayout) : nullptr) {
            const float s = ok->getScaleX();
            ok->setVisible(true);
            // Visible but fully transparent for two seconds, which keeps it out of the screenshot
            // and lets the share dialog come first. Then it fades in and pops: for a layout scale
            // of 1 it goes from 1.2 to 1.56 and back to 1.2.
            ok->setOpacity(0);
            ok->setScale(1.2f * s);
            ok->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::FadeIn::create(0.1f),
                                                   engine::ScaleTo::create(0.1f, 1.3f * 1.2f * s),
                                                   engine::ScaleTo::create(0.1f, 1.2f * s)));
        }
    }
}

void HudLayer::onCloseGameClear()
{
    engine::Node* const panel = gameClearPanel.get();
    // The looped timeline is one running action. A second one is the slide in or the way out, so a
    // repeated press during the way out is ignored and the run is continued only once.
    if (panel == nullptr || panel->getNumberOfRunningActions() > 1) {
        return; // already leaving
    }
    panel->runAction(engine::Sequence::create(
        engine::EaseIn::create(engine::MoveTo::create(kLeaveSeconds, engine::Vec2{0.0f, winSize.height}), kSlideRate),
        engine::CallFuncN::create([this](engine::Node* node) {
            // The panel is removed before the battle goes on, so the two never overlap.
            spriteMoveDone(node);
            continueGame();
        })));
}

void HudLayer::continueGame()
{
    GameManager::getInstance()->playSoundEffect(SoundBattleMusic);
    if (HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
        battle->continueGame();
    }
}

// Several sequences run side by side here and are matched only by their durations, built from the
// same three constants. The flash fills seconds 0 to 2, the animation has 2 to 37, the black and
// the words follow, and the title comes at 48.5.
void HudLayer::showEnding()
{
    if (doubleSpeed) {
        changeSpeed();
    }
    GameManager::getInstance()->playSoundEffect(SoundEndingMusic);
    const float w = winSize.width;
    const float h = winSize.height;

    engine::Node* const ending = engine::ui::loadLayout(kEndingLayout);
    ending->setName("endingPanel");
    ending->setPosition(w / 2 - ending->getContentSize().width / 2, -h);
    // The root takes the window's size before the layout pass, so its children are arranged for
    // the real window.
    ending->setContentSize(winSize);
    engine::ui::doLayout(ending);
    addChild(ending, kEndingDepth);
    endingPanel = ending;
    if (engine::Node* const background = findWidget<engine::Node>(ending, "background", kEndingLayout)) {
        const engine::Size size = background->getContentSize();
        if (size.width > 0 && size.height > 0) {
            // Stretches the background from its own y to the top of the window: a height of 640, a
            // y of 40 and a picture 300 high give 600 / 300 = 2. The size check keeps an empty
            // picture from dividing by zero.
            background->setScaleY((h - background->getPositionY()) / size.height);
            background->setScaleX(w / size.width);
        }
    }
    if (engine::Node* const title = findWidget<engine::Node>(ending, "titleBackground_1", kEndingLayout)) {
        if (title->getContentSize().width > 0) {
            title->setScaleX(w / title->getContentSize().width);
        }
    }

    engine::Sprite* const flash = engine::Sprite::createWithSpriteFrameName("whiteSquare.png");
    flash->setName("endingFlash");
    const engine::Size flashSize = flash->getContentSize();
    if (flashSize.width > 0 && flashSize.height > 0) {
        flash->setScale(w / flashSize.width, h / flashSize.height);
    }
    addChild(flash, kFlashDepth);
    flash->setOpacity(1);
    flash->setPosition(w / 2, h / 2);
    flash->runAction(engine::Sequence::create(engine::FadeIn::create(kEndB), engine::FadeOut::create(kEndB)));

    engine::Label* const words = engine::Label::createWithBMFont("boldPixelFont.fnt", "TO BE CONTINUED...");
    words->setName("endingWords");
    words->setOpacity(0);
    words->setScale(6.0f);
    engine::LayerColor* const black = engine::LayerColor::create(engine::Color4B{0, 0, 0, 255}, w, h);
    black->setName("endingBlack");
    endingLayer = black;
    black->addChild(words, kWordsDepth);
    words->setPosition(w / 2, h / 2);
    // The words begin at 2 + 35 + 1.5 = 38.5 seconds, just when the black is complete. They are
    // full at 40, stay until 45 and are gone at 48.
    words->runAction(engine::Sequence::create(engine::DelayTime::create(2 * kEndB + kEndA + kEndC / 2),
                                              engine::FadeIn::create(kEndC / 2), engine::DelayTime::create(kEndC + 2),
                                              engine::FadeOut::create(kEndC)));
    // The layer is created opaque, so the fade of zero length clears it first; without that it
    // would cover the whole animation. It then waits 37 seconds and closes within 1.5.
    black->runAction(engine::Sequence::create(engine::FadeTo::create(0.0f, 0), engine::DelayTime::create(2 * kEndB + kEndA),
                                              engine::FadeIn::create(kEndC / 2), engine::DelayTime::create(kEndC)));
    addChild(black, kBlackDepth);

    // The panel jumps into place after one second, when the flash is at its whitest and hides the
    // jump. The animation starts a second later as the flash ends. The last delay is 9 + 35 + 2.5
    // = 46.5 seconds, so toMain comes half a second after the words have faded.
    ending->runAction(engine::Sequence::create(
        engine::DelayTime::create(kEndB), engine::MoveTo::create(0.0f, engine::Vec2{0.0f, 0.0f}),
        engine::DelayTime::create(kEndB), engine::CallFunc::create([this] { startEndingAnimation(); }),
        engine::DelayTime::create(3 * kEndC + kEndA + 2.5f), engine::CallFunc::create([this] { toMain(); })));
}

void HudLayer::startEndingAnimation()
{
    // Called from a step of the ending's sequence, which depends on the panel still being there;
    // without it there is nothing to animate.
    engine::Node* const ending = endingPanel.get();
    if (ending == nullptr) {
        return;
    }
    engine::ui::ActionTimeline* const timeline = engine::ui::loadTimeline(kEndingLayout);
    ending->runAction(timeline);
    // Played once, not looped, so it does not start over while the black closes in.
    timeline->gotoFrameAndPlay(0, false);
}

// Nothing calls it: a message box that leaves for the title.
void HudLayer::ShowArriveDestination()
{
    engine::Node* const box = engine::ui::loadLayout(kMessageLayout);
    // Lies above the ending's layers, which reach up to 300.
    addChild(box, 1000);
    box->setPositionX(winSize.width / 2 - box->getContentSize().width / 2);
    // Both buttons do the same, so the box offers no choice; toMain itself ignores a second call.
    onClick(findWidget<engine::ui::Widget>(box, "panel/close", kMessageLayout), [this] { onArriveDestinationClosed(); });
    onClick(findWidget<engine::ui::Widget>(box, "panel/ok", kMessageLayout), [this] { onArriveDestinationClosed(); });
    if (auto* const text = findWidget<engine::ui::Text>(box, "panel/label", kMessageLayout)) {
        text->setFontName(LanguageManager::getInstance()->getStringForKey(0));
    }
}

void HudLayer::onArriveDestinationClosed()
{
    toMain();
}

} // namespace game
