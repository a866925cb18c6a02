#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class LayerColor;
class Sprite;
namespace ui {
class Button;
class ListView;
enum class TouchEventType;
} // namespace ui
} // namespace engine

namespace game {

class Droppable;
class Trap;

// The heads-up display over the battle (z 10 of the battle scene): rails,
// controls, labels, the trap list and the panels built once per battle.
// One class over several files, one per concern:
//   HudLayer.cpp      creation, the screen, the coin label
//   HudTrapList.cpp   trap buttons, trap info, the two banners, the shortage rule
//   HudUpgrade.cpp    the upgrade and sale popup
//   HudStars.cpp      star award, tutorial pointer, hearts, spriteMoveDone
//   HudControls.cpp   speed, pause panel, leaving, restart, the back key
//   HudShadow.cpp     the SHADOW button
//   HudBanners.cpp    the wave and new-monster banners
//   HudCheckPoint.cpp the checkpoint popup, screenshot, share and rate prompts
//   HudGameOver.cpp   the game-over panel and the video reward
//   HudRevive.cpp     the rebirth: panel refund, confirmation, result
//   HudGameClear.cpp  the game-clear panel and the ending
//
// Node references: the nodes built by init/initializeSreen live as long as the
// HUD and are plain pointers; nodes that come and go are weak and read null once
// removed.
class HudLayer : public engine::Layer {
public:
    static HudLayer* create();
    ~HudLayer() override;
    bool init() override;
    virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
    virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);
    virtual void keyDown(int code);
    virtual void keyUp(int code);

    // ---- the screen -------------------------------------------------------
    // Builds the screen for the battle that has just set its stage; once per HUD.
    void initializeSreen(int life);
    // Label and battle coins := the stored "CoinLeft".
    void updateCoinCount();
    // Keeps the wave, coin and star labels of the top strip legible and apart: their usual
    // places while they fit, else scaled down together to the room the strip has.
    void fitTopLabels();
    void setButtonSize(float size);
    void enableJoystick(bool enabled);
    void startRecord();
    void displayBossEnergy(const char* text);
    void setBossEnergy(int percent);

    // ---- battle controls ----------------------------------------------------
    void changeSpeed();
    // Forces a speed through changeSpeed, only when it differs (a set, never a toggle).
    void setDoubleSpeed(bool on);
    void showPauseLayer();
    void resumeGame();
    void toMain();
    void toMainByPauseLayer();
    void OnQuit();
    void OnRestartFromCheckPoint();
    void addListener();
    void removeUsedAssets();
    void toStageSelect(engine::Ref* sender, engine::ui::TouchEventType type);
    void nextStage(engine::Ref* sender, engine::ui::TouchEventType type);
    void retryStage(engine::Ref* sender, engine::ui::TouchEventType type);
    void closeSchedule(float dt);
    void onReplayVideo();
    void enableButtons(bool enabled);
    void showShopLayer();
    void showDialog(const char* title, const char* text, const char* button);
    void messageBoxClosed();

    // ---- SHADOW skill -------------------------------------------------------
    void addKillCountToSkillButton(int kills);
    void onShadowClick();
    void updateShadowButton(float dt);
    void saveKillCountForSkill();

    // ---- trap list and trap info ---------------------------------------------
    static int GetUnlockStarCount(int kind);
    static const char* getIconName(int kind);
    void UpdateTrapButton();
    void ShowNewTrap(int kind);
    // Click handler of every trap button; the sender's tag is the kind.
    void trapButtonClicked(engine::Ref* sender);
    void ShowTrapInfo(Trap* trap);
    void ShowTrapInfo(const engine::Vec2& tile);
    void HideTrapInfo();
    void ShowWrongRect();
    void ShowNotEnoughCoinLabel();

    // ---- trap upgrade and sale -------------------------------------------------
    void ShowUpgradeLayer(const engine::Vec2& touch, const engine::Vec2& tile, const engine::Vec2& trapPosition);
    void CloseUpgradeLayer();
    void UpgradeTrapClick();
    void SellTrapClick();
    void SellTrapOk();
    void SellTrapCancel();
    // The refund a trap's sale pays: 60 % of its value, rounded down.
    static int refundOf(const Trap& trap);
    // The attack text of the trap info: the power, or "power + bonus" with a rebirth bonus.
    static std::string attackText(const Trap& trap);

    // ---- wave and monster banners ----------------------------------------------
    void ShowWave(int wave, bool checkpoint);
    void ShowNewMonster(int kind, float delay);
    void ShowWaveLater();

    // ---- stars, hearts and tutorial pointer ------------------------------------
    void addStar();
    void showStarParticle();
    void addStarLater();
    void ShowTutorialHelper(int mode, const engine::Vec2& point);
    void HideTutrorialHelper();
    void setLife(int life);
    // End-of-action remover of every transient HUD node.
    void spriteMoveDone(engine::Node* node);
    void reduceLife();
    void keyCollected();
    void starCollected(int n);
    void starCollectedFancy(int n, const engine::Vec2& point);
    void starChange(float dt);
    void showTalk(const char* text);
    void hideTalk();
    void showCoinShopLayer();
    void showAchievementComplete(const char* text);
    void achievementEffect(engine::Node* bar);
    void nodeMoveDone(engine::Ref* node);
    void addEnergyEffect();
    void addEnergyDone(float dt);

    // ---- checkpoint, share and rate prompts ------------------------------------
    void ShowCheckPoint(int wave);
    void capture(float dt);
    void afterCaptured(bool succeeded, const std::string& path);
    void askShare();
    void sharePopupAutoClose(float dt);
    void closeAskShare();
    void onShareCancel();
    void onShareOk();
    void rateUs();
    void onRateCancel();
    void onRateOk();

    // ---- rebirth ---------------------------------------------------------------
    static const char* reviveImageName(int item);
    void showReviveLayer();
    void onReviveConfirm();
    void onReviveClick();
    void onReviveCancel();
    void showReviveResult();

    // ---- game clear and ending -------------------------------------------------
    void ShowGameClearLayer(int fromWave, int toWave, float unused);
    void gameClearScoring(float dt);
    void onCloseGameClear();
    void continueGame();
    void showEnding();
    void startEndingAnimation();
    void ShowArriveDestination();
    void onArriveDestinationClosed();

    // ---- game over and video reward --------------------------------------------
    void ShowGameOverLayer(int fromWave, int toWave, int coinsEarned, int coinsSpent, int kills,
                           float playSeconds);
    void OnVideoClick();
    void OnShopClick();
    void OnVideoEnded();
    void onFreeCoin(engine::Ref* sender, engine::ui::TouchEventType type);
    void videoDone();
    void videoFailed();
    void closeVideoDone(float dt);
    void closeVideoFailed(float dt);
    void shareFacebook();
    void facebookSafe(float dt);
    void playCoinSoundLater();
    void closeWaitMessageBoxLater();
    void closeWaitMessageBoxLaterAndShowSucess();
    void closeWaitMessageBox(float dt);
    void closeWaitMessageBoxAndShowSuccess(float dt);

    // ---- fields ------------------------------------------------------------------
    int trapListWidth = 0;
    int newTrapKind = 0;
    engine::Vec2 upgradeTile;
    engine::Vec2 upgradeTrapPosition;
    std::vector<engine::Sprite*> lifeIcons;
    int refundTotal = 0;
    engine::Node* pausePanel = nullptr;
    engine::Node* revivePanel = nullptr;
    engine::Node* upgradePanel = nullptr;
    engine::Node* trapInfoPanel = nullptr;
    engine::WeakPtr<engine::Node> refundBox;
    engine::WeakPtr<engine::Node> shareDialog;
    engine::WeakPtr<engine::Node> rateBox;
    engine::WeakPtr<engine::Node> gameClearPanel;
    engine::WeakPtr<engine::Node> endingPanel;
    engine::WeakPtr<engine::Node> reviveConfirmBox;
    engine::Sprite* upgradeConnector = nullptr;
    engine::Sprite* upgradeTileMarker = nullptr;
    engine::ui::Button* speedButton = nullptr;
    engine::WeakPtr<engine::ui::Button> gameOverVideoButton;
    engine::WeakPtr<engine::Node> tutorialPointer;
    engine::ui::ListView* trapList = nullptr;
    Droppable* wrongTileBanner = nullptr;
    engine::ui::Button* shadowButton = nullptr;
    engine::Label* shadowLabel = nullptr;
    float shadowTimeLeft = 0.0f;
    int shadowKillCount = 0;
    int currentWave = 0;
    bool doubleSpeed = false;
    bool speedRestorePending = false;
    engine::Label* waveLabel = nullptr;
    engine::Label* coinLabel = nullptr;
    engine::Label* starLabel = nullptr;
    engine::RefPtr<engine::EventListenerKeyboard> keyboardListener;
    engine::WeakPtr<engine::LayerColor> endingLayer;
    engine::Size winSize;
    engine::Label* notEnoughCoinsLabel = nullptr;
    float bannerScale = 0.0f;
    int checkpointWave = 0;
    int clearWaveScore = 0;
    int clearSpentScore = 0;
    int clearTotalScore = 0;
    int shownWaveScore = 0;
    int shownSpentScore = 0;
    int shownTotalScore = 0;
    bool screenshotReady = false;
    std::string screenshotPath;
    int shareCountdown = 0;
    bool waveRestartPending = false;
    std::vector<engine::ui::Button*> trapButtons;

    // Used only by operations nothing reaches.
    engine::Label* talkLabel = nullptr;
    int starCollectState = 0;
    std::array<engine::Sprite*, 3> collectStarIcons{};
    engine::Sprite* keyIcon = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::Label* bossNameLabel = nullptr;
    engine::Sprite* bossEnergyFill = nullptr;
    engine::Sprite* bossEnergyBack = nullptr;
    int bossEnergyWidth = 0;
    bool recording = false;
    engine::WeakPtr<engine::Node> waitBox;
    int stageExitMode = 0;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    HudLayer() = default;

private:
    // Set once the battle is being left (title or restart): a second exit does nothing.
    bool leaving_ = false;

    // Screen building steps (HudLayer.cpp).
    void buildRails();
    void buildControls();
    void buildTopLabels();
    void buildTrapList();
    void buildPanels();
    void buildReviveGrid();
    void closeUpgradeNodes();

    // Checkpoint prompts (HudCheckPoint.cpp): the hexagon window of the share dialog, and the
    // battle's resume with the waves restarted once a prompt ends without a share or a rating.
    void addSharePicture(engine::Node& dialog, const engine::Node& panel);
    void resumeAfterPrompt();
};

} // namespace game
