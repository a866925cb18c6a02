// The wave and new-monster banners: each rises from below the window, holds, leaves through
// the top and removes itself; neither pauses the battle nor takes a touch.
#include <cstdio>
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/time/Actions.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

constexpr const char* kWaveLayout = "WaveScene.csb";
constexpr const char* kPlainWaveLayout = "WaveWithoutCheckPointScene.csb";
constexpr const char* kNewMonsterLayout = "NewMonsterScene.csb";
// Serves both the way in and the way out, so a wave banner lives 0.55 + 1.0 + 0.55 = 2.1 seconds
// and a monster banner 3.1 seconds plus its delay.
constexpr float kSlideSeconds = 0.55f;
constexpr float kSlideRate = 5.0f;
constexpr float kWaveHoldSeconds = 1.0f;
constexpr float kMonsterHoldSeconds = 2.0f;
constexpr int kSkillCaptionBase = 8;
constexpr int kFontString = 0;

// Loops the layout's own timeline from its first frame.
void playTimeline(engine::Node& root)
{
    // A layout that yields no timeline simply stays still. The loop has no end of its own; it
    // lasts as long as the banner does.
    if (engine::ui::ActionTimeline* const timeline = engine::ui::getTimeline(&root)) {
        root.runAction(timeline);
        timeline->gotoFrameAndPlay(0, true);
    }
}

} // namespace

void HudLayer::ShowWave(int wave, bool checkpoint)
{
    const char* const file = checkpoint ? kWaveLayout : kPlainWaveLayout;
    engine::Node* const banner = engine::ui::loadLayout(file);
    // The left edge of a centred banner: a window 1000 wide and a banner 600 wide give 500 - 300 =
    // 200. Both moves reuse this x, so the banner travels straight up.
    const float cx = winSize.width / 2.0f - banner->getContentSize().width / 2.0f;
    banner->setPosition(cx, -winSize.height);
    addChild(banner);
    setText(findWidget<engine::ui::TextBMFont>(banner, "lblWave", file), std::to_string(wave));
    // The steps run one after another. spriteMoveDone has to stay last because it takes away the
    // very node the sequence runs on.
    banner->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2{cx, 0.0f}), kSlideRate),
        engine::DelayTime::create(kWaveHoldSeconds),
        engine::EaseIn::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2{cx, winSize.height}), kSlideRate),
        engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
    playTimeline(*banner);
}

// The banner is built and added at once, but waits one window height below its resting place until
// delay seconds have passed.
void HudLayer::ShowNewMonster(int kind, float delay)
{
    engine::Node* const banner = engine::ui::loadLayout(kNewMonsterLayout);
    const float cx = winSize.width / 2.0f - banner->getContentSize().width / 2.0f;
    banner->setPosition(cx, -winSize.height);
    addChild(banner);
    if (auto* const monster = findWidget<engine::Sprite>(banner, "monster", kNewMonsterLayout)) {
        // The longest int takes 11 characters, so the name needs at most 25 bytes with its
        // terminator and is never cut.
        char frame[32];
        std::snprintf(frame, sizeof frame, "monster%d_0.png", kind);
        monster->setSpriteFrame(frame);
    }
    banner->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::EaseOut::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2{cx, 0.0f}), kSlideRate),
        engine::DelayTime::create(kMonsterHoldSeconds),
        engine::EaseIn::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2{cx, winSize.height}), kSlideRate),
        engine::CallFuncN::create([this](engine::Node* node) { spriteMoveDone(node); })));
    // From the start, during the delay too.
    playTimeline(*banner);
    if (auto* const description = findWidget<engine::ui::Text>(banner, "description", kNewMonsterLayout)) {
        const LanguageManager& text = *LanguageManager::getInstance();
        description->setFontName(text.getStringForKey(kFontString));
        // Skill captions lie in a row in the string table, so a kind whose special skill is 3
        // reads key 8 + 3 = 11.
        description->setString(text.getStringForKey(kSkillCaptionBase + GameManager::GetSpecialSkill(kind)));
    }
}

// Nothing calls it: the checkpoint's wave banner on its own.
void HudLayer::ShowWaveLater()
{
    ShowWave(checkpointWave, true);
}

} // namespace game
