// The JNI side of the native entry points: thin natives that copy their
// arguments before the activity's strings are released and post the work.
#ifdef BH_HAVE_JNI

#include <memory>

#include "engine/base/Log.h"
#include "engine/host/JniHost.h"
#include "game/bridge/NativeEntryPoints.h"
#include "game/services/GameConfig.h"

namespace game {

namespace {

// The second argument is the activity's class or instance; the game needs neither.
void JNICALL unityAdsCallbackNative(JNIEnv*, jobject)
{
    NativeEntryPoints::postUnityAdsCallback();
}

void JNICALL setLoadedDataNative(JNIEnv* env, jobject, jstring key, jstring value)
{
    NativeEntryPoints::postLoadedData(engine::JniHost::copyString(*env, key),
                                      engine::JniHost::copyString(*env, value));
}

void JNICALL rewardUserForOfferWallNative(JNIEnv*, jobject, jint amount)
{
    NativeEntryPoints::postOfferwallReward(static_cast<int>(amount));
}

void JNICALL playServiceConnectedNative(JNIEnv*, jobject, jboolean connected)
{
    NativeEntryPoints::postPlayServiceConnected(connected != JNI_FALSE);
}

} // namespace

bool NativeEntryPoints::registerNatives(const engine::JniHost& host, const std::string& classPath)
{
    return host.registerNatives(
        classPath,
        {
            {"unityAdsCallback", "()V", reinterpret_cast<void*>(&unityAdsCallbackNative)},
            {"setLoadedData", "(Ljava/lang/String;Ljava/lang/String;)V",
             reinterpret_cast<void*>(&setLoadedDataNative)},
            {"rewardUserForOfferWall", "(I)V", reinterpret_cast<void*>(&rewardUserForOfferWallNative)},
            {"playServiceConnected", "(Z)V", reinterpret_cast<void*>(&playServiceConnectedNative)},
        });
}

bool NativeEntryPoints::installJniHost(JavaVM& vm)
{
    auto host = std::make_unique<engine::JniHost>(vm);
    const std::string& classPath = GameConfig::get().hostClassPath;
    const bool registered = registerNatives(*host, classPath);
    if (!registered) {
        engine::logError("host: the entry points of %s are not registered", classPath.c_str());
    }
    engine::HostBridge::install(std::move(host));
    return registered;
}

} // namespace game

#endif // BH_HAVE_JNI
