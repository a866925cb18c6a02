#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "engine/host/HostBridge.h"

namespace engine {

// A native entry point the host activity calls back: Java name, JNI signature, C function.
struct JniNativeMethod {
    std::string name;
    std::string signature;
    void* function = nullptr;
};

// Static calls into the host's Java classes. Class paths take '/' (or '.')
// separators; signatures may use int (I) and String parameters and must return V.
// A missing class or method is a silent no-op; an exception thrown by the call
// is cleared and logged.
//
// Entry points run on a host thread: each copies its arguments (copyString) and
// hands the work to the main thread, which alone touches game state:
//
//   void JNICALL videoFinished(JNIEnv* env, jclass, jstring tag, jint coins)
//   {
//       engine::runOnMainThread([tag = engine::JniHost::copyString(*env, tag), coins] { ... });
//   }
//   host.registerNatives("com/example/Host",
//                        {{"videoFinished", "(Ljava/lang/String;I)V", reinterpret_cast<void*>(videoFinished)}});
class JniHost : public HostBridge {
public:
    explicit JniHost(JavaVM& vm) : vm_(vm) {}

    bool hasStaticMethod(const std::string& classPath, const std::string& method,
                         const std::string& signature) const override;
    void callStaticVoid(const std::string& classPath, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) override;

    // False (logged) when the class or one of the methods is missing.
    bool registerNatives(const std::string& classPath, const std::vector<JniNativeMethod>& table) const;

    // The calling thread's environment, attached to the VM if it was not
    // (and detached when that thread ends); null (logged) when attaching fails.
    JNIEnv* environment() const;

    // UTF-8 copy of a Java string; null reads as "".
    static std::string copyString(JNIEnv& env, jstring text);
    // Clears a pending exception and logs it with the context; true when one was pending.
    static bool clearPendingException(JNIEnv& env, const std::string& context);

private:
    // Local class reference, or null with any lookup exception cleared.
    static jclass findClass(JNIEnv& env, const std::string& classPath);

    JavaVM& vm_;
};

} // namespace engine
