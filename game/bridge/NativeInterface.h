#pragma once

namespace game {

// The static calls into the host activity, each one static Java method of the
// configured host class. A method the host lacks makes the call do nothing.
// Main thread only; text arguments are only read during the call.
class NativeInterface {
public:
    NativeInterface() = delete;

    // ---- live calls ---------------------------------------------------------
    static void postScore(int score, const char* boardId);
    static void sendAchievement(const char* achievementId, int steps);
    static void unlockAchievement(const char* achievementId);
    static void showAchievements();
    static void showLeaderboard(const char* boardId);
    static void showUnityAdsVideo();
    static void sharePhoto(const char* imagePath, const char* text);
    static void openUrl(const char* url);

    // ---- calls nothing reaches ---------------------------------------------
    static void showAdpopcornOfferwall();
    static void showTapjoyOfferwall();
    static void saveGame();
    static void loadGame();
    static void setIntForSavedGame(const char* key, int value);
    static void setStringForSavedGame(const char* key, const char* value);
    static void shareLink(const char* title, const char* url);
    static void loginPlayService();
    static void logoutPlayService();
    static void showAds();
    static void showTopAds();
    static void showChartboost();
    static void showChartboostMoreApps();
    static void showAdColonyVideo();
    static void addAdColonyRewards();
    static void destroyAds();
    static void showRectAds();
    static void destroyRectAds();
    static void registerLocalNotification(int, const char*, const char*) {}
    static void cancelAllLocalNotification() {}
};

} // namespace game
