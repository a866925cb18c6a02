#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/services/GameTypes.h"

namespace engine {
class Label;
class Sprite;
namespace ui {
class ScrollView;
class Text;
class TextBMFont;
} // namespace ui
} // namespace engine

namespace game {

class Fortress;
class HelloWorld;
class HudLayer;
class SettingLayer;
class ShopLayer;
class Title;

// One pair of the saved-game snapshot: an int, or a text ("true"/"false" for bools).
struct SavedGamePair {
    std::string key;
    int number = 0;
    std::string text;
    bool isText = false;
};

// The one process-wide hub: state that outlives a scene, the registry of live
// screens, prices, sounds and small shared effects. Never added to a scene.
class GameManager : public engine::Node {
public:
    static GameManager* getInstance();
    // Drops the instance (tests only; the game never destroys it).
    static void destroyInstanceForTests();

    void initGameManager();
    // Writes the "Achievement_goal%d" values at every start-up (nothing live reads them).
    void initAchievement();
    void setAchievementGoal(int id, int goal);

    // ---- registry (weak: a closed popup or a left battle reads null) -------
    void setHudLayer(HudLayer* layer);
    HudLayer* getHudLayer() const { return hudLayer.get(); }
    void setCurrentStageLayer(HelloWorld* layer);
    HelloWorld* getCurrentStageLayer() const { return currentStageLayer.get(); }
    Title* getTitleLayer() const { return titleLayer.get(); }
    // Returns null whatever is open (the open shop is read through shopLayer).
    ShopLayer* getShopLayer() const { return nullptr; }

    void exitGame();
    static std::vector<std::string> split(const std::string& text, const std::string& delimiter);
    void onPlayServiceLogin(bool connected);
    static std::string getWeaponImageFileName(int) { return "heroWeapon0_0"; }
    engine::Vec2 getGemCountPosition() const;
    void scheduleLocalNotification() {}
    void scheduleLocalNotification(int, const char*, const char*) {}
    void unscheduleAllNotifications() {}

    // ---- host rewards, achievements, experience (GameManagerRewards.cpp) -----
    // A rewarded video was watched: paid by the screen that has the focus now.
    void showVideoDone();
    // Offerwall coins; amounts of 0 or less are ignored.
    void rewardOfferwall(int amount);
    void showVideo();
    void showVideoFailed();
    void clickAdsFailed() {}
    void clickAdsDone() {}
    bool checkDataSecure() const { return true; }
    void SendAchievement(const char*, int, int) {}
    static bool isBoss(int type, int index);
    bool setAchievement(int id, int value);
    int getAchievementGoalCount(int id) const;
    int getAchievementCurrentCount(int id) const;
    int getGameLevel() const;
    int getCurrentExpMax() const;
    int getCurrentExp();
    void addGameExp(int n);

    // ---- saved-game snapshot (GameManagerSavedGame.cpp) ---------------------
    // Sends the snapshot's pairs to the host, then asks it to commit them.
    void saveGameData();
    void loadGameData();
    // One pair the host loaded: "true"/"false" as a bool, anything else as an int.
    void setLoadedData(const char* key, const char* value);
    static std::string GetCoordinateKey(const engine::Vec2& tile);
    void reset() {}
    // The snapshot's 185 pairs in the order they are sent.
    std::vector<SavedGamePair> savedGamePairs() const;

    // ---- economy ----------------------------------------------------------
    void AddCoin(int n);
    int GetCoin() const;
    int GetStarCount() const { return starCount; }
    void SetStarCount(int n) { starCount = n; }
    void AddStarCount(int n);
    void ResetTrapCount();
    void AddTrapCount(int kind);
    void RemoveTrapCount(int kind);
    int GetTrapPrice(int kind) const;
    int GetUpgradePrice(const engine::Vec2& tile) const;
    // Upgrade price of a trap of that kind at that level (0 for an unknown kind).
    static int GetUpgradePrice(int kind, int level);
    static int GetSpecialSkill(int monsterKind);
    void saveCoin() {}
    static int getGemForCoin(int n);
    static std::string GetSlotKey(int n);
    int getPotionCount() const;
    void setPotionCount(int n);
    static int getIndexOf(const std::vector<int>& values, int v);
    static std::string getAchievementId(int) { return "achievementID"; }

    // ---- sound ------------------------------------------------------------
    void setMusicVolumn(float v);
    void setSoundVolumn(float v);
    float getMusicVolumn() const;
    float getSoundVolumn() const;
    void preLoadAllSoundEffect();
    void playSoundEffect(int id);
    void setNotificationOn(bool on);
    bool getNotificationOn() const;

    // ---- visual and text utilities ----------------------------------------
    static double getAngle(const engine::Vec2& a, const engine::Vec2& b);
    void showParticleExplosion(engine::Node* parent, const char* image, const engine::Vec2& point, int distance,
                               float unused, int source);
    void SpriteMoveDone(engine::Node* node);
    void makeItSiluk(engine::Node* node);
    void addYellowTurningBackground(engine::Node* node, int size);
    engine::Sprite* CreateNumberSprite(int n);
    engine::Color3B getRandomColor();
    static std::string getTimeLeftInString(long seconds);
    void setTimeLeft(engine::ui::Text* label, long seconds);
    void setTimeLeft(engine::ui::TextBMFont* label, long seconds);
    void animateFadeIn(engine::Node* node, engine::Node* parent);
    void pushLayer(engine::Node* parent, engine::Node* node) { animateFadeIn(node, parent); }
    void pushLayerWithoutDisable(engine::Node* parent, engine::Node* node) { animateFadeIn(node, parent); }
    void animateFadeOut(engine::Node* node);
    void animationFadeInDone(engine::Node*) {}
    void SetStringWithAutoLineBreak(engine::ui::TextBMFont* label, const std::string& text, float width);
    void setFontName(engine::Label* label, const char* font, float size);
    void setFontSize(engine::Label* label, float size);
    std::string getShortenedKoreanString(const std::string& text, int n);
    void scrollTheLayer(engine::ui::ScrollView* view, bool forward, bool enabled, int pages);
    engine::Sprite* getGrayScaleImage(const char* file);
    engine::Sprite* getSpriteShapeSolidColorSprite(const char* file, const engine::Color3B& color);
    static long strToLong(const char* text);
    void googleSignInOrOut(bool signedIn);

    // ---- members used across the game -------------------------------------
    engine::WeakPtr<HudLayer> hudLayer;
    engine::WeakPtr<HelloWorld> currentStageLayer;
    std::vector<int> trapCounts = std::vector<int>(kTrapKindCount, 0);
    int starCount = 0;
    engine::WeakPtr<ShopLayer> shopLayer;
    bool newRun = false;
    float soundVolumn = 1.0f;
    float musicVolumn = 0.3f;
    int uiState = SCENE_TITLE;
    int videoPlayTime = 0;
    bool playServiceConnected = false;
    engine::WeakPtr<SettingLayer> settingLayer;
    engine::WeakPtr<Title> titleLayer;
    bool battleRunning = false;
    // left, right, X, C, fire, down, up: cleared by battles, set by nothing.
    bool keyHeld[7] = {};
    int theme = 0;
    engine::WeakPtr<Fortress> fortressLayer;

    GameManager();
    ~GameManager() override;

private:
    // Coins a reward pays: to the live battle's count first, the store following it; flushed.
    // Returns the new total.
    int creditCoins(int amount);
    // The shop video's 600 s cool-down starts now (network time).
    void restartShopVideoCoolDown();

    bool googleSignedIn_ = false;
};

} // namespace game
