/*
 * Launches rockets from the bottom centre at uneven intervals. init sets the defaults and starts a
 * short tick; fireworkSchedule counts down on it and, when due, draws the next wait and sends off
 * a FireRocket with a random lean and speed. Rockets go into sparkBatch, and since trails and
 * bursts attach to the rocket's parent, their sparks end up in the same batch.
 */
#include "game/frontend/Firework.h"

#include <cmath>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/frontend/FireRocket.h"
#include "game/services/GameManager.h"

namespace game {

namespace {
constexpr double kPi = 3.14;
constexpr unsigned kBatchCapacity = 29;
constexpr float kLaunchTick = 0.1f;
constexpr float kRocketLife = 0.9f;
constexpr int kLeanSpread = 20;     // 80..99 degrees
constexpr int kLeanFrom = 80;
constexpr int kIntervalSteps = 11;  // 0.0, 0.1, ... 1.0 of the spread
constexpr float kDueTolerance = 1e-4f;
} // namespace

Firework* Firework::create()
{
    return engine::createAutoreleased<Firework>();
}

// Starts from the finished default layer and swaps its look. The new values reach the first rocket
// because fireworkSchedule reads the fields when it launches, not when it is scheduled.
Firework* Firework::create(const char* frame, float scale, bool randomColor)
{
    Firework* const layer = create();
    if (layer == nullptr) {
        return nullptr;
    }
    // Pieces of this show come from the main atlas; the firework sheet's batch goes.
    layer->sparkBatch->removeFromParentAndCleanup(true);
    layer->sparkBatch = engine::SpriteBatchNode::create("bhImages.png", kBatchCapacity);
    layer->addChild(layer->sparkBatch, 1);
    layer->useRandomColor = randomColor;
    layer->rocketScale = scale;
    layer->frameName = frame;
    layer->startLaunching();
    layer->playCreationSounds();
    return layer;
}

bool Firework::init()
{
    if (!Layer::init()) {
        return false;
    }
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("firework.plist");
    useRandomColor = true;
    rocketScale = 1.0f;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    launchPos = engine::Vec2{visibleSize.width / 2.0f, 0.0f};
    launchInterval = 1.0f;
    launchJitter = 0.5f;
    // Zero makes the first tick launch a rocket at once.
    nextLaunchIn = 0.0f;
    rocketSpeed = 50;
    rocketSpeedJitter = 15;
    sparkBatch = engine::SpriteBatchNode::create("firework.png", kBatchCapacity);
    addChild(sparkBatch, 1);
    frameName = "whiteCircle.png";
    startLaunching();
    playCreationSounds();
    return true;
}

void Firework::startLaunching()
{
    // Scheduling the same key again keeps a single schedule.
    schedule([this](float dt) { fireworkSchedule(dt); }, kLaunchTick, "fireworkLaunch");
}

void Firework::playCreationSounds()
{
    engine::AudioEngine* const audio = engine::AudioEngine::getInstance();
    audio->playEffect("firework0.mp3");
    audio->playEffect("firework1.mp3");
}

void Firework::fireworkSchedule(float dt)
{
    // Counts down the wait; what is left over at a launch is dropped, not carried into the next
    // wait.
    nextLaunchIn -= dt;
    // Tenths of a second summed in floats land a hair off zero; a due rocket still leaves.
    if (nextLaunchIn > kDueTolerance) {
        return;
    }
    const int k = engine::randomInt() % kIntervalSteps;
    // k runs from 0 to 10, so the defaults give waits of 0.5 to 1.5 s in steps of 0.1; k = 3 gives
    // 0.8 s. It is set before the rocket is created, so a failed creation also waits its turn.
    nextLaunchIn = launchInterval - launchJitter + (static_cast<float>(k) * 0.1f) * 2.0f * launchJitter;

    FireRocket* const rocket = FireRocket::create(frameName.c_str());
    if (rocket == nullptr) {
        return;
    }
    rocket->setPosition(launchPos);
    rocket->setTimer(kRocketLife);
    if (useRandomColor) {
        rocket->setColor(GameManager::getInstance()->getRandomColor());
    }
    rocket->setScale(rocketScale);
    // 90 degrees is straight up, so rockets lean up to 10 degrees to the right or 9 to the left.
    const double radians = static_cast<double>(kLeanFrom + engine::randomInt() % kLeanSpread) * kPi / 180.0;
    // 50 and 15 give 35 to 64 points per frame. The check avoids a modulo by zero when there is no
    // jitter.
    const int speed = rocketSpeedJitter > 0
                          ? rocketSpeed - rocketSpeedJitter + engine::randomInt() % (2 * rocketSpeedJitter)
                          : rocketSpeed;
    rocket->velocity = engine::Vec2{static_cast<float>(speed * std::cos(radians)),
                                    static_cast<float>(speed * std::sin(radians))};
    // The batch draws from one sheet, so frameName has to belong to the sheet the batch was
    // created with.
    sparkBatch->addChild(rocket);
}

void Firework::spriteMoveDone(engine::Node* node)
{
    node->removeFromParentAndCleanup(true);
}

} // namespace game
