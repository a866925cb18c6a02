#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
}

namespace game {

// The heads-up display over the battle (z 10 of the battle scene). For now:
// the members the battle reads and the operations it calls, with their least
// bodies (labels kept up to date, banners and panels logged).
class HudLayer : public engine::Layer {
public:
    // Builds none of the controls; initializeSreen does.
    static HudLayer* create();
    bool init() override;

    // ---- set-up, lives and leaving --------------------------------------------
    void initializeSreen(int lives);
    void setLife(int lives);
    void toMain();
    void toMainByPauseLayer();
    void OnRestartFromCheckPoint();
    void showPauseLayer();
    void showReviveLayer();
    void enableButtons(bool) {}
    void changeSpeed();

    // ---- banners and panels ---------------------------------------------------
    void ShowWave(int wave, bool withCheckpointMark);
    void ShowCheckPoint(int wave);
    void ShowGameClearLayer(int fromWave, int toWave, float unused);
    void continueGame();
    void showEnding();
    void ShowNewMonster(int kind, float delay);
    void ShowGameOverLayer(int fromWave, int toWave, int coinsEarned, int coinsSpent, int kills, float playTime);
    void ShowUpgradeLayer(const engine::Vec2& touchPoint, const engine::Vec2& tile,
                          const engine::Vec2& trapScreenPoint);
    void ShowWrongRect();
    void HideTrapInfo();
    void showReviveResult();
    void showTalk(const char* text);

    // ---- tutorial pointer -----------------------------------------------------
    void ShowTutorialHelper(int mode, const engine::Vec2& point);
    void HideTutrorialHelper();

    // ---- trap list and trap actions -------------------------------------------
    void UpdateTrapButton();
    void trapButtonClicked(int kind);
    void ShowNotEnoughCoinLabel();
    void UpgradeTrapClick();
    void SellTrapOk();
    void onReviveClick();

    // ---- SHADOW skill ---------------------------------------------------------
    void addKillCountToSkillButton(int kills);
    void onShadowClick();
    void updateShadowButton(float dt);

    // ---- stars, coins and video -----------------------------------------------
    void addStar();
    void updateCoinCount();
    void OnVideoEnded();
    void videoFailed();

    // ---- members the battle reads or writes -----------------------------------
    bool doubleSpeed = false;
    int currentWave = 0;
    // Children of this layer, made by initializeSreen.
    engine::Label* coinLabel = nullptr;
    engine::Label* waveLabel = nullptr;
    engine::Label* starLabel = nullptr;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    HudLayer() = default;
    ~HudLayer() override = default;

private:
    int shadowKillCount_ = 0;
    // Set once the battle is being left (title or restart).
    bool leaving_ = false;
    // The tile of the trap the upgrade and sale popup was opened for.
    engine::Vec2 upgradeTile_;
    // The wave the checkpoint popup was opened for.
    int checkpointWave_ = 0;

    void closeCheckPoint();
};

} // namespace game
