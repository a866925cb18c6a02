#pragma once

#include <string>

#ifdef BH_HAVE_JNI
#include <jni.h>
#endif

namespace engine {
class JniHost;
} // namespace engine

namespace game {

// The host activity's callbacks into the game: a video watched to the end, a
// loaded saved-game pair, offerwall coins, the Play Games connection. The
// activity calls them on a thread of its own; each copies its arguments and
// hands the work to the main thread, where it runs in arrival order.
//
// Only a host can reach them: the JNI natives registered on the activity's
// class, and the desktop host's own video countdown. Nothing outside the
// program can call them on the desktop.
class NativeEntryPoints {
public:
    NativeEntryPoints() = delete;

    // ---- the work, on the main thread -----------------------------------------
    static void unityAdsCallback();
    static void setLoadedData(const std::string& key, const std::string& value);
    static void rewardUserForOfferWall(int amount);
    static void playServiceConnected(bool connected);

    // ---- the hand-over from any thread -------------------------------------------
    static void postUnityAdsCallback();
    static void postLoadedData(std::string key, std::string value);
    static void postOfferwallReward(int amount);
    static void postPlayServiceConnected(bool connected);

#ifdef BH_HAVE_JNI
    // Registers the four natives on the activity's class; false (logged) when it lacks one.
    static bool registerNatives(const engine::JniHost& host, const std::string& classPath);
    // What an Android library's load hook does: the JNI host becomes the bridge and the
    // natives are registered on the configured activity class.
    static bool installJniHost(JavaVM& vm);
#endif
};

} // namespace game
