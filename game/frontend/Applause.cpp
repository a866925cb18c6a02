/*
 * Builds the clapping crowd once, in init: the sheet's frames and animations are loaded, the music
 * is replaced by the recording, and addPeople then fills one batch row by row. Each person gets a
 * random rhythm and a small random offset so that the rows look uneven. After that the repeating
 * actions alone keep the crowd moving.
 */
#include "game/frontend/Applause.h"

#include <cstdio>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/scene/Animate.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/time/Actions.h"

namespace game {

namespace {
constexpr unsigned kBatchCapacity = 29;
constexpr float kPersonScale = 8.0f;
// Number of clap animations, named man0 to man7. The asset list in FrontendAssets.cpp counts the
// same eight, so both must change together.
constexpr int kRhythms = 8;

struct Row {
    float feetY;
    engine::Color3B tint;
};
// Back row first: later rows are drawn over the earlier ones.
constexpr Row kRows[] = {
    {150.0f, {200, 200, 200}},
    {98.0f, {150, 150, 150}},
    {45.0f, {80, 80, 80}},
    {-8.0f, {0, 0, 0}},
};
} // namespace

Applause* Applause::create()
{
    return engine::createAutoreleased<Applause>();
}

bool Applause::init()
{
    if (!Layer::init()) {
        return false;
    }
    // Frames and animations have to be in their caches before addPeople looks them up by name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("applause.plist");
    engine::AnimationCache::getInstance()->addAnimationsWithFile("applauseAnimation.plist");
    engine::AudioEngine* const audio = engine::AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("applause.wav", false);
    crowdBatch = engine::SpriteBatchNode::create("applause.png", kBatchCapacity);
    addChild(crowdBatch, 1);
    for (const Row& row : kRows) {
        addPeople(row.feetY, row.tint);
    }
    return true;
}

void Applause::addPeople(float y, const engine::Color3B& color)
{
    // Slots follow the screen's width; integer halves and quarters as the offsets.
    const int w = static_cast<int>(engine::Director::getInstance()->getVisibleSize().width / kPeoplePerRow);
    // A screen 640 wide gives slots of 80, with half 40 and quarter 20. Person 0 then lands at x =
    // 20 to 59 and person 1 at 100 to 139, so neighbours cannot swap places.
    const int half = w / 2;
    const int quarter = w / 4;
    for (int i = 0; i < kPeoplePerRow; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "man%d", engine::randomInt() % kRhythms);
        engine::Sprite* const person = engine::Sprite::createWithSpriteFrameName("manClap0_0.png");
        // A missing animation leaves the person standing in the first frame instead of failing.
        if (engine::Animation* const clap = engine::AnimationCache::getInstance()->getAnimation(name)) {
            person->runAction(engine::RepeatForever::create(engine::Repeat::create(engine::Animate::create(clap), 1)));
        }
        person->setScale(kPersonScale);
        person->setColor(color);
        // Anchored at the bottom centre, the sprite grows upwards from its feet when scaled, so y
        // stays the height of the feet.
        person->setAnchorPoint(engine::Vec2{0.5f, 0.0f});
        // A very narrow screen can make half or quarter zero, and a modulo by zero is undefined.
        const int sideways = half > 0 ? engine::randomInt() % half : 0;
        const int down = quarter > 0 ? engine::randomInt() % quarter : 0;
        person->setPosition(engine::Vec2{static_cast<float>(half + i * w + sideways - quarter), y - down});
        crowdBatch->addChild(person);
    }
}

} // namespace game
