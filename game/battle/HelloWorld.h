#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class PropertyMap;
class Scene;
class Sprite;
class SpriteBatchNode;
class TileLayer;
class TileMap;
class Touch;
} // namespace engine

namespace game {

class Droppable;
class EnemyBase;
class Hero;
class HudLayer;
class MovingPlatform;
class Trap;

// The battle layer: the level's tile map, every body of one battle and the
// state of the run. Its operations are spread over the HelloWorld*.cpp files,
// one per concern; this header is the whole class.
class HelloWorld : public engine::Layer {
public:
    // ---- assembly and state ---------------------------------------------
    // Null when the level cannot be built (missing file or layer): the caller stays where it is.
    static engine::Scene* scene(int startWave);
    static HelloWorld* create();
    bool init() override;

    int getReviveLevel(int item) const;
    void changeSpeed();
    void setPlayerInfo();
    void setWeaponInfo(int weapon);
    void unscheduleAll();
    void removeUsedAssets();

    // Built but unreached: nothing in the battle calls these.
    void talkUpdate(float dt);
    void usePotion();
    void revive();
    void setPlayerPosition(const engine::Vec2& position);
    void menuCloseCallback(engine::Ref* sender);
    void rateResult(engine::Node* node);
    void onUpdateResultErrorComplete(const char* status, const char* error);
    void registerScriptAccelerateHandler(int handler);
    void dialogFinished();
    void gameClearAnimationDone();

    // Engine input hooks (the layer registers a single-touch listener only).
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    // ---- level build --------------------------------------------------------
    // False when the level file or one of its layers is missing (logged).
    bool setStage(int startWave);
    static bool keyExist(const engine::PropertyMap& properties, const char* key);
    void setViewPoint(float x, float y);
    void setViewPointCenter(const engine::Vec2& position);
    void cloudSchedule(float dt);
    void blinkForeLayer(float dt);
    void updateIndicators();

    // ---- trap-slot guide ------------------------------------------------------
    void showGuide(int kind);
    void BlinkGuideLayer(float dt);
    // The trap area's cells, lowest row first, each row left to right (the guide's and the restore's walk).
    std::vector<engine::Vec2> trapAreaCells() const;

    // ---- waves and spawning ---------------------------------------------------
    void WaveSchedule(float dt);
    void startWaveSchedule();
    void loadWaveSchedule();
    void CreatingEnemies(float dt);
    int getEnergyForWave(int wave, int kind);
    int getWaveCount() const;
    void dungeonWaveSchedule(float dt);
    void powerTestSchedule(float dt);

    // ---- physics tick and tile collision ------------------------------------
    void gravityUpdate(float dt);
    engine::Vec2 tileCoordForPosition(const engine::Vec2& position) const;
    engine::Rect tileRectFromTileCoords(const engine::Vec2& tileCoord) const;
    bool IsOneWay(int id) const;
    bool IsBlock(int id) const;
    engine::Rect intersection(const engine::Rect& a, const engine::Rect& b) const;
    float checkBottom(Droppable* body);
    void checkForAndResolveCollisions(Droppable* body);
    bool checkTop(Droppable* body);
    void solveCollision(Droppable* body, const engine::Vec2& point, const engine::Rect& rect);

    // ---- hero contact and hit -------------------------------------------------
    void enemyUpdate(float step);
    bool hitTobble();
    void immortalForAWhile(float dt);
    void stepBackForHit(float dt);
    void unfreezePlayer(float dt);
    void blinkingPlayer(float dt);

    // ---- falling bodies, projectiles and trails -------------------------------
    bool checkDroppableMissileCollision(Droppable* body);
    Droppable* checkForAndResolveCollisionsForMissile(Droppable* body);
    void gravityUpdateForStraight(float step);
    void missileEffectUpdate(float step);
    void missileMoveDone(engine::Node* node);
    void fireBulletMoveDone(engine::Node* node);
    void enemyBaseMoveDone(engine::Node* node);
    void coinWaitDone(engine::Node* node);
    void spriteMoveDone(engine::Node* node);
    void nodeMoveDone(engine::Node* node);
    void gravityUpdateForFlyingOrSwimingEnemies(float dt);
    void gravityUpdateForCoins(float dt);
    void checkForAndResolveCollisionsForBouncing(Droppable* body);
    void checkForAndResolveCollisionsForWater(Droppable* body);
    void gravityUpdateForCustomMoving(float dt);
    void chasingMissileUpdate(float dt);
    void coinMagnet();
    void enemyFireLoop(float dt);
    void teleportLater(float dt);
    void teleportLaterForThemeThree(float dt);
    engine::Sprite* getTeleport(int tag) const;
    void jumpBySpring(float dt);
    void showCoinCount(const engine::Vec2& position, int count);
    engine::Rect RectInset(const engine::Rect& rect, float dx, float dy) const;

    // ---- projectiles and traps in the tick -------------------------------------
    void missileUpdate(float dt);

    // ---- damage, kills and rewards ---------------------------------------------
    // True when the monster died; it has then left every list and the scene.
    bool HitEnemy(EnemyBase* enemy, int damage, int criticalChance, bool knockBack);
    void splashDemage(const engine::Vec2& centre, int radius, int power);
    engine::Sprite* CreateNumberSprite(int number);
    void shakeScreen();
    void shakeScreenEnd(float dt);
    void createRewards(EnemyBase* enemy);
    void removeEnemy(EnemyBase* enemy);
    void coinUpdate(float dt);
    void sacrificeDone(engine::Node* node);

    // ---- battle effects --------------------------------------------------------
    void runEffect(int kind, const engine::Vec2& position);
    engine::Sprite* getWhiteExplode();
    void whiteExplodeMoveDone(engine::Node* node);

    // ---- SHADOW skill ----------------------------------------------------------
    void enableShadowSkill();
    void disableShadowSkill();
    void addShadow(Hero* who);

    // ---- run end ---------------------------------------------------------------
    void gameOver();
    void saveTotalEnemyKill();
    int getAchievementTotal(int id) const;
    // What this battle paid for traps and upgrades (the game-over panel's spending); never negative.
    int coinsSpentInBattle() const;
    void continueGame();
    void onContinueGameClosed();

    // ---- touch input and hold-to-fire ------------------------------------------
    void addListener();
    void touchBegan(const engine::Vec2& screenPoint);
    void touchMoved(const engine::Vec2& screenPoint);
    void touchEnded(const engine::Vec2& screenPoint);
    void ShootingForHold(float dt);
    void resetTouchStart(float dt);
    void Dispose();

    // ---- shooting --------------------------------------------------------------
    void Shoot(const engine::Vec2& target);
    EnemyBase* findTarget(int range) const;

    // ---- trap placement, persistence, upgrade and sale -------------------------
    void AddTrap(const engine::Vec2& tile, int kind, int level, bool loading);
    void SaveTrap(const engine::Vec2& tile, int kind, int level);
    void RemoveTrapRecord(const engine::Vec2& tile);
    std::string GetCoordinateKey(const engine::Vec2& tile) const;
    void LoadPreviousTraps();
    void ResetPreviousTraps();
    bool IsOccupied(int mount, const engine::Vec2& tile) const;
    Trap* GetTrap(const engine::Vec2& tile) const;
    int GetTrapLevel(const engine::Vec2& tile) const;
    int GetTrapType(const engine::Vec2& tile) const;
    void UpgradeTrap(const engine::Vec2& tile);
    void SellTrap(const engine::Vec2& tile);
    void goTrapToCoin();
    void refunding(float dt);

    // ---- tutorials -------------------------------------------------------------
    void showTutorial(const char* text);
    void onTutorialClosed();

    // ---- pause, resume and rebirth ---------------------------------------------
    void pauseLayer();
    void resumeLayer();
    void reviveHero();
    void refreshPlayerInfo(int unused1, int unused2);

    const char* getDescription() const override { return "HelloWorld"; }

    // ---- members in use ----------------------------------------------------------
    engine::WeakPtr<HudLayer> hud;
    engine::RefPtr<Hero> hero;
    engine::RefVector<Hero> friends;
    engine::RefPtr<engine::TileMap> tileMap;
    engine::RefPtr<engine::TileLayer> stageLayer;
    engine::RefPtr<engine::TileLayer> unitLayer;
    engine::RefPtr<engine::TileLayer> guideLayer;
    engine::RefPtr<engine::SpriteBatchNode> batch;
    engine::RefPtr<engine::Sprite> aimMarker;
    float aimOffsetY = 0.0f;
    engine::RefPtr<Droppable> door;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::Vec2 viewPoint;
    float mapScale = 0.0f;
    engine::Size winSize;
    engine::RefVector<Droppable> gravityBodies;
    engine::RefVector<EnemyBase> enemies;
    engine::RefVector<Trap> traps;
    engine::RefVector<Droppable> heroMissiles;
    engine::RefVector<Droppable> straightBodies;
    engine::RefVector<Droppable> fallingBodies;
    engine::RefVector<Droppable> coinBodies;
    engine::RefVector<Droppable> bouncingCoins;
    engine::RefVector<MovingPlatform> movingPlatforms;
    engine::RefVector<EnemyBase> hitList;
    std::vector<int> spawnQueue;
    int startWave = 0;
    int waveCounter = 0;
    bool waveDrained = false;
    float spawnTimer = 0.0f;
    engine::Vec2 spawnPoint;
    int lastNewKind = 0;
    int checkpointInterval = 0;
    int coins = 0;
    int startCoins = 0;
    int coinsEarned = 0;
    int pendingCoinSpend = 0;
    // Stored "TotalCoinSpent" when the stage was set: the game-over panel's spending is the growth since.
    int totalSpentAtStart = 0;
    int killCount = 0;
    // One-way: this battle's kills are in the stored total (every exit adds them once).
    bool killsCounted = false;
    int starKillCounter = 0;
    float playTime = 0.0f;
    bool paused = false;
    bool runEnded = false;
    int selectedHero = 0;
    int fravikLevel = 0;
    int tobbleLevel = 0;
    std::array<int, 5> friendLevels{};
    std::array<int, 23> reviveLevels{};
    bool tutorialDone = false;
    bool shootTutorialActive = false;
    int tutorialShotCount = 0;
    bool trapTutorialPending = false;
    engine::RefPtr<engine::Node> tutorialBox;
    // The open box is the continue prompt after the clear (the back key closes it as its buttons do).
    bool continueBoxOpen = false;
    // The UiState a tutorial box opened over, restored when its layout cannot be shown.
    int uiStateUnderBox = 0;
    int placingTrapKind = 0;
    engine::Vec2 trapAreaStart;
    engine::Vec2 trapAreaEnd;
    int stageSlot = 0;
    bool fireReleased = false;
    engine::Vec2 touchStart;
    int friendVolleyCounter = 0;
    bool shadowActive = false;
    float immortalTime = 0.0f;
    float heroBlinkTime = 0.0f;
    int shakeCount = 0;
    float trailTimer = 0.0f;
    bool missileHitFlag = false;
    engine::RefVector<engine::Sprite> whiteExplodePool;
    engine::RefVector<engine::Sprite> whiteExplodeActive;
    float powerTestDamage = 0.0f;
    engine::Vec2 lastHeroPosition;

    // ---- members only unreached operations use (nothing fills the lists) -------
    engine::RefVector<engine::Sprite> indicatorSprites;
    engine::RefVector<Droppable> indicatorTargets;
    std::array<engine::Sprite*, 3> parallaxLayers{};
    std::array<int, 6> cameraBounds{};
    engine::RefVector<engine::Sprite> clouds;
    engine::RefVector<Droppable> talkers;
    engine::RefVector<engine::Node> talkLabels;
    int talkIndex = -1;
    engine::RefVector<Droppable> enemyMissiles;
    engine::RefVector<EnemyBase> flyingEnemies;
    engine::RefVector<Droppable> customPathBodies;
    engine::RefVector<Droppable> chasingMissiles;
    engine::RefVector<engine::Sprite> teleports;
    engine::RefVector<Droppable> magnetCoins;
    engine::RefVector<Droppable> collectedCoins;
    engine::RefVector<EnemyBase> otherEnemies;
    engine::RefVector<EnemyBase> otherEnemies2;
    engine::RefVector<EnemyBase> fireableEnemies;
    engine::Vec2 teleportTarget;
    bool teleportingA = false;
    bool teleportingB = false;
    float powerTestTime = 0.0f;
    float powerTestDps = 0.0f;
    bool hudTouchHeld = false;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    HelloWorld();
    ~HelloWorld() override;

private:
    // Steps of the level build.
    void readMarkers();
    void walkPlatformLine(const engine::Vec2& start, bool triggeredStart, std::vector<engine::Vec2>& platformEnds);
    void buildDoor();
    void addFinger(const engine::Vec2& cell, const std::string& direction);
    void addTrapAreaBackdrop();
    // The message box over the HUD at z 1000 with the text and both buttons on `onClose`; false
    // (logged, nothing left on screen) when the layout lacks one of its widgets.
    bool openMessageBox(const std::string& text, void (HelloWorld::*onClose)());
};

} // namespace game
