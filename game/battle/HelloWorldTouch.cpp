/*
 * Turns one-finger touches into battle commands. addListener registers callbacks that pass a
 * touch's screen point to touchBegan, touchMoved and touchEnded. A press is acted on only while
 * fireReleased is set, and then places a trap if the guide layer shows, opens the upgrade panel
 * over a standing trap, or shoots and starts a repeating shot. Moves drag the aim marker, which
 * the repeating shot reads at each tick, and a release stops the repeat and lets the next press
 * in. Dispose takes down the listener and the schedules.
 */
#include "game/battle/HelloWorld.h"

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

// Schedule keys: a callback is removed by the key it was scheduled under, so both sides must use
// these constants.
constexpr const char* kHoldKey = "ShootingForHold";
constexpr const char* kResetTouchKey = "resetTouchStart";
constexpr const char* kBlinkGuideKey = "BlinkGuideLayer";
constexpr float kResetTouchDelay = 0.5f;
// Spike, ice ball and fire are the slow weapons.
constexpr float kHoldIntervalFast = 0.2f;
constexpr float kHoldIntervalSlow = 0.3f;
// Guide gids of a free slot, in either phase of its blink.
constexpr uint32_t kGuideFreeA = 161;
constexpr uint32_t kGuideFreeB = 165;
constexpr int kTutorialHoldTicks = 3;

// Heroes 1, 2 and 3 repeat every 0.3 s; any other number, zero and negatives included, repeats
// every 0.2 s.
float holdInterval(int selectedHero)
{
    return (selectedHero >= 1 && selectedHero <= 3) ? kHoldIntervalSlow : kHoldIntervalFast;
}

} // namespace

void HelloWorld::addListener()
{
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Weak: the dispatcher may hold the listener past the layer if Dispose never ran.
    const engine::WeakPtr<HelloWorld> self(this);
    listener->onTouchBegan = [self](engine::Touch* touch, engine::Event* event) {
        HelloWorld* layer = self.get();
        return layer != nullptr && layer->onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [self](engine::Touch* touch, engine::Event* event) {
        if (HelloWorld* layer = self.get()) {
            layer->onTouchMoved(touch, event);
        }
    };
    listener->onTouchEnded = [self](engine::Touch* touch, engine::Event* event) {
        if (HelloWorld* layer = self.get()) {
            layer->onTouchEnded(touch, event);
        }
    };
    touchListener = listener;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
}

bool HelloWorld::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    // A fixed-priority listener outlives the scene's place on top: a covered battle takes nothing.
    const engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running == nullptr || getScene() != running) {
        return false;
    }
    engine::log("touch");
    touchBegan(touch->getLocation());
    return true;
}

void HelloWorld::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    touchMoved(touch->getLocation());
}

void HelloWorld::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    touchEnded(touch->getLocation());
}

void HelloWorld::touchBegan(const engine::Vec2& screenPoint)
{
    // A press while another is still down does nothing here, though onTouchBegan still claims it;
    // touchEnded sets the flag again.
    if (!fireReleased) {
        return;
    }
    fireReleased = false;
    touchStart = screenPoint;
    // Dropping the earlier timer gives this press its own full 0.5 s before touchStart is reset.
    unschedule(kResetTouchKey);
    scheduleOnce([this](float dt) { resetTouchStart(dt); }, kResetTouchDelay, kResetTouchKey);

    const float scale = getScale();
    const engine::Vec2 layerPosition = getPosition();
    // Undoes the layer's offset and zoom: a press at x 300 on a layer at x 100 with scale 2 is
    // layer x 100.
    const engine::Vec2 layerPoint{(screenPoint.x - layerPosition.x) / scale,
                                  (screenPoint.y - layerPosition.y) / scale};
    const engine::Vec2 tile = tileCoordForPosition(layerPoint);
    // Outside the map there is no tile: no slot to place on, no trap to open.
    const engine::Size mapSize = tileMap ? tileMap->getMapSize() : engine::Size{};
    const bool onMap = tile.x >= 0.0f && tile.y >= 0.0f && tile.x < mapSize.width && tile.y < mapSize.height;
    HudLayer* const hudLayer = hud.get();
    GameManager* const manager = GameManager::getInstance();

    if (guideLayer && guideLayer->isVisible()) {
        resumeLayer();
        // Gid 0 is neither free gid, so a press off the map is refused like one on a taken tile.
        const uint32_t gid = onMap ? guideLayer->getTileGIDAt(tile) : 0;
        if (gid == kGuideFreeA || gid == kGuideFreeB) {
            AddTrap(tile, placingTrapKind, 0, false);
            trapTutorialPending = false;
            manager->showParticleExplosion(this, "coin0.png", layerPoint, 16, 1.0f, 1);
            manager->playSoundEffect(SoundClick);
            manager->playSoundEffect(SoundCoin);
            if (hudLayer != nullptr) {
                hudLayer->HideTrapInfo();
            }
            engine::KeyValueStore::getInstance()->flush();
            manager->playSoundEffect(SoundClick);
        } else {
            // resumeLayer has just run, so a pending trap tutorial has to pause the layer again.
            if (trapTutorialPending) {
                pauseLayer();
                if (hudLayer != nullptr) {
                    hudLayer->ShowTutorialHelper(0, engine::Vec2{0.0f, 0.0f});
                }
            }
            if (hudLayer != nullptr) {
                hudLayer->ShowWrongRect();
            }
            manager->playSoundEffect(SoundRefused);
        }
        manager->uiState = SCENE_BATTLE;
    } else {
        const Trap* const standing = onMap ? GetTrap(tile) : nullptr;
        // touchStart was set from this press above, so the x test sends a press at x 0 or less to
        // shooting. With a 10-row map, scale 1 and the layer at the origin, tile (3, 2) gives the
        // point (56, 119): 3 * 16 + 8, and 7 * 16 + 8 - 1.
        if (standing != nullptr && touchStart.x > 0.0f) {
            // The trap's tile centre on the screen, one layer scale lower.
            const engine::Vec2 trapScreenPoint{(tile.x * 16.0f + 8.0f) * scale + layerPosition.x,
                                               ((mapSize.height - tile.y - 1.0f) * 16.0f + 8.0f) * scale +
                                                   layerPosition.y - scale};
            if (hudLayer != nullptr) {
                hudLayer->ShowUpgradeLayer(screenPoint, tile, trapScreenPoint);
            }
        } else {
            if (aimMarker) {
                aimMarker->setVisible(true);
                aimMarker->setPosition((screenPoint.x - layerPosition.x) / scale,
                                       (screenPoint.y + aimOffsetY - layerPosition.y) / scale);
                // The press itself shoots once; the schedule below adds the repeats until
                // touchEnded removes it.
                Shoot(aimMarker->getPosition());
            }
            resumeLayer();
            schedule([this](float dt) { ShootingForHold(dt); }, holdInterval(selectedHero), kHoldKey);
            if (hudLayer != nullptr) {
                hudLayer->HideTrapInfo();
            }
        }
    }

    // Any acted-on touch ends placement mode, placed or refused.
    if (guideLayer) {
        guideLayer->setVisible(false);
    }
    unschedule(kBlinkGuideKey);
}

void HelloWorld::touchMoved(const engine::Vec2& screenPoint)
{
    if (!aimMarker) {
        return;
    }
    const float scale = getScale();
    // aimOffsetY is added before the division, so it is a distance on the screen and does not grow
    // with the zoom.
    aimMarker->setPosition((screenPoint.x - getPositionX()) / scale,
                           (screenPoint.y + aimOffsetY - getPositionY()) / scale);
}

void HelloWorld::touchEnded(const engine::Vec2&)
{
    if (aimMarker) {
        aimMarker->setVisible(false);
    }
    unschedule(kHoldKey);
    fireReleased = true;
}

// Counts ticks over successive holds, since a release leaves tutorialShotCount as it is. At the
// 0.2 s interval the third tick comes about 0.6 s into a single hold.
void HelloWorld::ShootingForHold(float)
{
    if (tutorialShotCount < kTutorialHoldTicks) {
        ++tutorialShotCount;
        // Only the shooting tutorial stops the wave check for the holds to restart it.
        if (tutorialShotCount == kTutorialHoldTicks && shootTutorialActive) {
            GameManager::getInstance()->uiState = SCENE_BATTLE;
            startWaveSchedule();
            resumeLayer();
        }
    }
    if (aimMarker) {
        Shoot(aimMarker->getPosition());
    }
}

void HelloWorld::resetTouchStart(float)
{
    touchStart = engine::Vec2{-1.0f, winSize.height};
}

void HelloWorld::Dispose()
{
    stopAllActions();
    // The scheduled lambdas hold a plain this, so they must be gone before the layer is.
    unscheduleAll();
    if (touchListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
        // Nulling it makes a second Dispose skip the removal.
        touchListener = nullptr;
    }
}

} // namespace game
