#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Node;
class Scene;
class Sprite;
class SpriteBatchNode;
class Touch;
namespace ui {
class Text;
} // namespace ui
} // namespace engine

namespace game {

class Droppable;

// The fortress mini-game: a cannon at the bottom of the screen shoots at
// twenty waves of flyers and is upgraded with stars. The title pushes it as a
// scene of its own (createScene) and the result's ok button pops it.
//
// Fortress.cpp builds the screen and handles touch and leaving,
// FortressLoop.cpp runs the game, FortressResult.cpp the result panel and the
// upgrade shop, FortressEffects.cpp the bursts.
class Fortress : public engine::Layer {
public:
    static Fortress* create();
    // A new scene holding a new fortress layer, for the title to push; null when the layer fails.
    static engine::Scene* createScene();
    bool init() override;

    // ---- screen, touch and leaving (Fortress.cpp) ---------------------------
    void addListener();
    bool onAimTouchBegan(engine::Touch* touch, engine::Event* event);
    void onAimTouchMoved(engine::Touch* touch, engine::Event* event);
    void onAimTouchEnded(engine::Touch* touch, engine::Event* event);
    void pauseGame();
    void resumeGame();
    void onQuitClick();
    void onOkClick();

    // ---- the game (FortressLoop.cpp) ----------------------------------------
    void gameLogic(float dt);
    void setTarget(const engine::Vec2& point);
    void fire();
    void gameOver();

    // ---- result and upgrade shop (FortressResult.cpp) ------------------------
    void showResult();
    void updateResult(float dt);
    static int getPlayerPower(int level);
    static int getUpgradePrice(int level);
    void onUpgradeClick();
    void onCloseShopClick();
    void onUpgradeInShopClick();
    void updateShop();
    void updateShopLater();
    void onVideoClick(engine::Ref* sender);
    void onRankingClick();

    // ---- effects (FortressEffects.cpp) ---------------------------------------
    void runEffect(int kind, const engine::Vec2& point);

    // True once the result has been shown: nothing plays, pays or resumes after it.
    bool hasEnded() const { return ended_; }

    // ---- fields, in this order -----------------------------------------------
    engine::Size winSize;
    engine::Node* rootNode = nullptr;
    int killCount = 0;
    int coinCount = 0;
    float bonusTime = 3600.0f;
    engine::Sprite* cannonBase = nullptr;
    engine::Sprite* cannonBarrel = nullptr;
    engine::Sprite* targetMarker = nullptr;
    engine::SpriteBatchNode* spriteBatch = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    bool touching = false;
    float fireInterval = 0.2f;
    float fireTimer = 0.0f;
    float cannonAngle = 90.0f;
    engine::RefVector<engine::Sprite> bullets;
    engine::RefVector<Droppable> monsters;
    int power = 1;
    bool paused = false;
    int wave = 0;
    int lastWave = 20;
    float speedFactor = 1.0f;
    engine::Rect playArea;
    engine::ui::Text* waveBanner = nullptr;
    engine::ui::Text* currentWaveLabel = nullptr;
    engine::ui::Text* quitCoinLabel = nullptr;
    engine::ui::Text* bonusTimeLabel = nullptr;
    engine::ui::Text* gameOverCoinLabel = nullptr;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    Fortress() = default;
    ~Fortress() override;

private:
    // The layout's widget at a path under the root, or null (logged).
    template <class T>
    T* widget(const char* path) const;

    void buildCannon();
    void wireButtons();
    void findLabels();
    void spawnWave(int w);
    void showWaveBanner(int w);
    void hitMonster(Droppable* monster, engine::RefVector<Droppable>& dead);
    void killMonster(Droppable* monster);
    void showCoinLabels();

    // Effects of each kind (FortressEffects.cpp).
    void runDeathBurst(const engine::Vec2& point);
    void runCoinSparkle(const engine::Vec2& point);
    void runSmallSpark(const engine::Vec2& point);
    void runBulletHit(const engine::Vec2& point);
    void runExplosion(const engine::Vec2& point);
    void runPuff(const engine::Vec2& point, const engine::Color3B& color);
    void runGreenSpark(const engine::Vec2& point);
    engine::Sprite* addFlash(const engine::Vec2& point, float scale, const engine::Color3B& color);

    // One-way: set by the first showResult; quit, the shop and a second result do nothing after it.
    bool ended_ = false;
    // Set by the first ok: a second ok in the same exit does nothing.
    bool leaving_ = false;
};

} // namespace game
