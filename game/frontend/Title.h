#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class HttpClient;
struct HttpResponse;
class Ref;
class Scene;
namespace ui {
class ActionTimeline;
class Button;
class Text;
class TextBMFont;
class Widget;
} // namespace ui
} // namespace engine

namespace game {

// The title layer, at the bottom of the scene stack for the whole game: the
// title art and buttons, the start popup, the cool-down timers of the free
// video and the fortress, and the popups opened from here. Its operations are
// spread over Title*.cpp by screen.
class Title : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "TitleScene.csb";
    static constexpr const char* kMessageBoxFile = "MessageBoxScene.csb";
    static constexpr const char* kLoadingFile = "LoadingScene.csb";
    static constexpr const char* kHeroFile = "HeroSelectScene.csb";
    static constexpr const char* kFriendsFile = "friendsScene.csb";
    static constexpr const char* kAchievementFile = "AchievementScene.csb";
    static constexpr const char* kMineFile = "Mine.csb";
    static constexpr const char* kDailyRewardFile = "DailyRewardScene.csb";
    static constexpr const char* kIndicatorFile = "Indicator.csb";
    static constexpr const char* kPromoBackgroundFrame = "popupBackground.png";
    static constexpr const char* kPromoCloseFrame = "closeBig.png";
    static constexpr size_t kMaxPromoDatabaseBytes = 1024 * 1024;
    // Popups made on opening go above the title's layout and its built-in popups.
    static constexpr int kPopupZ = 10;
    static constexpr int kMineCheckPoint = 48;
    static constexpr int kMineMaxCoins = 700;
    static constexpr float kSecondsPerMinedCoin = 2.0f;
    static constexpr int kVideoCoolDown = 7200;
    static constexpr int kFortressCoolDown = 3600;
    static constexpr float kLoadingSeconds = 2.1f;
    static constexpr int kTipCount = 12;
    static constexpr int kFirstTipKey = 18;
    // A new game over a checkpoint beyond this counts for achievement 0.
    static constexpr int kVeteranCheckPoint = 45;

    // A scene holding a new Title layer.
    static engine::Scene* createScene();
    static Title* create();
    bool init() override;

    // ---- the title itself (Title.cpp) ----
    void updateTimer(float dt);
    void showVideo();
    void goFortress(engine::Ref* sender);
    void showAchievement();
    void OnShopClick();
    void shareGame();
    void ShowSetting();
    // First-start hook; nothing to do.
    void AskShowTutorial() {}

    // ---- starting a run (TitleStart.cpp) ----
    void TouchToPlay();
    void Play();
    void showPlaySubMenus(bool show);
    void CloseStartPopup();
    void PlayContinue();
    void PlayNew();
    void PlayNewCancel();
    void PlayNewOK();
    void ShowLoadingScene();
    void LoadSceneLater(float dt);
    // The wave a continued run is handed: "CheckPoint" - 1, ten waves back from a boss wave.
    static int continueStartWave(int checkPoint);

    // ---- back key and quit (TitleBackKey.cpp) ----
    virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
    virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);
    void showQuitBox();
    void exitGame();
    void onGameQuitPopupCancel();

    // ---- rankings (TitleRankings.cpp) ----
    void ShowRanking();
    void CloseRanking();
    void ShowLeaderboard();
    void ShowWaveRanking();
    void ShowEnemyKillRanking();

    // ---- heroes (TitleHeroes.cpp) ----
    bool isHeroUnlocked(int hero);
    int getFravikLevelUpPrice();
    int getTobbleLevelUpPrice();
    void OnHeroClick();
    void OnHeroButtonClick(engine::Ref* sender);
    void OnHeroPopupClose();
    void UpdateHeroPopup();

    // ---- friends and the achievement state (TitleFriends.cpp) ----
    int getAchievementTotal(int i);
    int getCurrentAchievementCount(int i);
    bool canUnlockAchievement(int i);
    bool isAchievementUnlocked(int i);
    int getFriendLevel(int i);
    int getFriendUpgradePrice(int i);
    void OnFriendsClick();
    void OnFriendsButtonClick(engine::Ref* sender);
    void OnFriendsClose();
    void UpdateFriendsPopup();

    // ---- achievements (TitleAchievements.cpp) ----
    void OnAchievementClick();
    void OnAchievementButtonClick(engine::Ref* sender);
    void OnAchievementPopupClose();
    void UpdateAchievementPopup();
    // What a row's button shows: the level-up price, "UNLOCK" or the progress.
    std::string achievementPriceText(int i);

    // ---- mine (TitleMine.cpp) ----
    void showMine();
    void onWorkHarder();
    void mineSchedule(float dt);
    void onMineClosed();
    void spriteMoveDone(engine::Node* node);
    // Does nothing.
    void OnVideoEnded() {}

    // ---- daily reward (TitleDailyReward.cpp) ----
    void onDailyRewardCheck(float dt);
    void onDailyRewardClosed();
    void playCoinSound();
    // The coins of a day `streak` days in a row (120 on the first, capped at 2950).
    static int dailyRewardFor(int streak);

    // ---- cross-promotion (TitlePromotion.cpp; no screen opens it) ----
    struct PromoEntry {
        std::string androidId;
        std::string picture;
    };
    // The app to promote from the database text, uniform among the entries that are neither the
    // placeholder nor this game; nullopt (with the reason, "json" for unreadable text) when the
    // text is malformed or no entry qualifies.
    static std::optional<PromoEntry> choosePromotion(const std::string& json, std::string& why);
    void showPromotion();
    void ShowIndicator();
    void HideIndicator();
    void getVandrikDB();
    void onHttpRequestCompleted(engine::HttpClient* sender, const engine::HttpResponse& response);
    void onVandrikCheck(float dt);
    void onAdsClick();
    void onCloseAdsClick();

    // ---- fields, in the order the screens rely on ----
    engine::Size winSize;
    engine::RefPtr<engine::EventListenerKeyboard> keyboardListener;
    engine::Node* overlayLayer = nullptr;
    engine::ui::Widget* startPopup = nullptr;
    engine::Node* loadingLayer = nullptr;
    engine::ui::Widget* rankingPopup = nullptr;
    engine::Node* messagePopup = nullptr;
    engine::ui::Widget* tutorialNextLabel = nullptr;
    engine::Node* heroPopup = nullptr;
    engine::Node* friendsPopup = nullptr;
    engine::Node* achievementPopup = nullptr;
    engine::Node* minePopup = nullptr;
    engine::ui::Text* tutorialLabel = nullptr;
    float tutorialOlsaX = 0.0f;
    engine::ui::ActionTimeline* tutorialTimeline = nullptr;
    int32_t tutorialPage = 0;
    int32_t startWave = 0;
    engine::Node* quitBox = nullptr;
    float mineSecondsToCoin = 0.0f;
    int32_t mineCoins = 0;
    engine::ui::Button* videoButton = nullptr;
    engine::ui::Button* fortressButton = nullptr;
    engine::ui::TextBMFont* videoTimerLabel = nullptr;
    engine::ui::TextBMFont* videoCoinLabel = nullptr;
    engine::ui::TextBMFont* fortressLabel = nullptr;
    uint8_t promoShowPending = 0;
    uint8_t promoRequested = 0;
    uint8_t promoFailed = 0;
    int32_t promoValue = 0;
    std::string promoPackage;
    engine::ui::Button* promoBackground = nullptr;
    engine::ui::Button* promoDimmer = nullptr;
    engine::ui::Button* promoCloseButton = nullptr;
    int32_t promoValue2 = 0;
    engine::Node* promoImage = nullptr;
    // The promotion server's root, from the configuration (tests point it at a loopback server).
    std::string promoServerRoot;
    // The busy indicator while it shows.
    engine::Node* indicator = nullptr;
    // The UiState the daily reward opened over, restored when it closes.
    int dailyRewardReturnState = 0;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    Title() = default;
    ~Title() override = default;

private:
    // init's steps.
    void wireRootButtons(engine::Node& root);
    void wireRankingPopup();
    void buildPopups();
    void wireStartPopup();
    engine::Node* buildHiddenPopup(const char* file);
    engine::ui::Widget* startPopupChild(const char* name) const;
    // Shared by the friends and achievements popups.
    bool isAchievementRowDone(int i);
    std::string friendWeaponLabel(int i);
    void setConditionText(engine::Node* panel, int i, const char* file);
    // Pays a friend's level-up and raises the level (sound 12 and false when coins are short).
    bool buyFriendLevel(int i);
    bool mineWorks();
    void showDailyRewardPopup(int streak, int todayReward, int tomorrowReward);
};

} // namespace game
