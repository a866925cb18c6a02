/*
 * Carries host calls from C++ into static Java methods through JNI. Each operation first obtains
 * an environment for the current thread, attaching it if needed, and then looks up the class. A
 * call goes on to find the method, check the arguments against the signature and convert them
 * before invoking it. Failed lookups and Java exceptions are cleared along the way, because most
 * JNI functions must not be called with one pending. Local references made here are deleted
 * explicitly.
 */
#include "engine/host/JniHost.h"

#include <optional>
#include <variant>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Matches the two alternatives of HostArg, the values a call can carry.
enum class ParamKind { Int, String };

// Parameter kinds of a "(...)V" signature; nullopt for anything else.
std::optional<std::vector<ParamKind>> parseVoidSignature(const std::string& signature)
{
    static const std::string kString = "Ljava/lang/String;";
    // The shortest valid form is "()V", three characters; testing the size first keeps front() and
    // the subtraction valid.
    if (signature.size() < 3 || signature.front() != '(' || signature.compare(signature.size() - 2, 2, ")V") != 0) {
        return std::nullopt;
    }
    std::vector<ParamKind> kinds;
    size_t at = 1;
    // Index of the closing parenthesis. "(ILjava/lang/String;)V" has 22 characters, so end is 20:
    // Int is read at 1, String at 2, and its 18 characters bring at to 20.
    const size_t end = signature.size() - 2;
    while (at < end) {
        if (signature[at] == 'I') {
            kinds.push_back(ParamKind::Int);
            ++at;
        } else if (signature.compare(at, kString.size(), kString) == 0 && at + kString.size() <= end) {
            kinds.push_back(ParamKind::String);
            at += kString.size();
        } else {
            // One unsupported type, such as a long or an array, rejects the whole signature.
            return std::nullopt;
        }
    }
    return kinds;
}

bool argumentsMatch(const std::vector<ParamKind>& kinds, const std::vector<HostArg>& args)
{
    if (kinds.size() != args.size()) {
        return false;
    }
    for (size_t i = 0; i < kinds.size(); ++i) {
        const bool isInt = std::holds_alternative<int>(args[i]);
        // HostArg has two alternatives, so whatever is not an int is a string.
        if (isInt != (kinds[i] == ParamKind::Int)) {
            return false;
        }
    }
    return true;
}

// Detaches a thread this bridge attached when that thread ends.
struct AttachedThread {
    // Stays null on threads the VM already knew, which must not be detached from here.
    JavaVM* vm = nullptr;
    ~AttachedThread()
    {
        if (vm != nullptr) {
            vm->DetachCurrentThread();
        }
    }
};

// One per thread, so its destructor runs on the very thread that has to detach.
thread_local AttachedThread attachedThread;

} // namespace

JNIEnv* JniHost::environment() const
{
    void* env = nullptr;
    // Environments belong to a single thread, so this is asked for on each call instead of being
    // stored.
    const jint status = vm_.GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    if (status == JNI_EDETACHED && vm_.AttachCurrentThread(&env, nullptr) == JNI_OK) {
        // Arms the detach at thread end. Later calls on this thread find it attached and return
        // above.
        attachedThread.vm = &vm_;
        return static_cast<JNIEnv*>(env);
    }
    logError("host: cannot attach this thread to the Java VM");
    return nullptr;
}

// Returns a local reference the caller must delete, or null with no exception pending.
jclass JniHost::findClass(JNIEnv& env, const std::string& classPath)
{
    std::string path = classPath;
    for (char& c : path) {
        // FindClass wants slashes, so "java.lang.String" becomes "java/lang/String"; a path
        // already in that form passes unchanged.
        if (c == '.') {
            c = '/';
        }
    }
    jclass const found = env.FindClass(path.c_str());
    if (found == nullptr) {
        env.ExceptionClear();
    }
    return found;
}

bool JniHost::hasStaticMethod(const std::string& classPath, const std::string& method,
                              const std::string& signature) const
{
    JNIEnv* const env = environment();
    if (env == nullptr) {
        return false;
    }
    jclass const type = findClass(*env, classPath);
    if (type == nullptr) {
        return false;
    }
    const bool found = env->GetStaticMethodID(type, method.c_str(), signature.c_str()) != nullptr;
    if (!found) {
        // A failed lookup leaves NoSuchMethodError pending, while here a missing method is an
        // ordinary answer.
        env->ExceptionClear();
    }
    // On a natively attached thread, local references last until detach, so repeated queries would
    // pile them up.
    env->DeleteLocalRef(type);
    return found;
}

void JniHost::callStaticVoid(const std::string& classPath, const std::string& method, const std::string& signature,
                             const std::vector<HostArg>& args)
{
    JNIEnv* const env = environment();
    if (env == nullptr) {
        return;
    }
    jclass const type = findClass(*env, classPath);
    if (type == nullptr) {
        return;
    }
    jmethodID const id = env->GetStaticMethodID(type, method.c_str(), signature.c_str());
    // A missing method ends the call without a log line, in keeping with the bridge's contract; a
    // mismatch below is logged.
    if (id == nullptr) {
        env->ExceptionClear();
        env->DeleteLocalRef(type);
        return;
    }
    // A mismatch would be undefined behaviour inside the VM, so it is caught here.
    const auto kinds = parseVoidSignature(signature);
    if (!kinds || !argumentsMatch(*kinds, args)) {
        logError("host: %s.%s%s called with arguments that do not fit", classPath.c_str(), method.c_str(),
                 signature.c_str());
        env->DeleteLocalRef(type);
        return;
    }

    std::vector<jvalue> values(args.size());
    // Remembers the strings made so far, so they can be deleted whether or not the call goes
    // ahead.
    std::vector<jstring> strings;
    bool madeAll = true;
    for (size_t i = 0; i < args.size() && madeAll; ++i) {
        if (const int* number = std::get_if<int>(&args[i])) {
            values[i].i = static_cast<jint>(*number);
            continue;
        }
        jstring const text = env->NewStringUTF(std::get<std::string>(args[i]).c_str());
        // Null means the VM could not create the string and has an exception pending, so the
        // method is not called with a partial argument list.
        if (text == nullptr) {
            madeAll = false;
            break;
        }
        strings.push_back(text);
        values[i].l = text;
    }
    if (madeAll) {
        // The array form takes an argument count known only at run time.
        env->CallStaticVoidMethodA(type, id, values.data());
        // What the Java method throws ends here as a log line; the caller gets no sign of it.
        clearPendingException(*env, method);
    } else {
        clearPendingException(*env, method + " (arguments)");
    }
    for (jstring const text : strings) {
        env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(type);
}

bool JniHost::registerNatives(const std::string& classPath, const std::vector<JniNativeMethod>& table) const
{
    JNIEnv* const env = environment();
    if (env == nullptr) {
        return false;
    }
    jclass const type = findClass(*env, classPath);
    if (type == nullptr) {
        // Logged, unlike in the calls above, since the natives would stay unbound.
        logError("host: no class %s for native methods", classPath.c_str());
        return false;
    }
    std::vector<JNINativeMethod> methods;
    methods.reserve(table.size());
    for (const JniNativeMethod& entry : table) {
        // The names and signatures are borrowed from table, which stays alive through
        // RegisterNatives; the casts suit the non-const fields of the JNI struct.
        methods.push_back({const_cast<char*>(entry.name.c_str()), const_cast<char*>(entry.signature.c_str()),
                           entry.function});
    }
    const bool registered = env->RegisterNatives(type, methods.data(), static_cast<jint>(methods.size())) == JNI_OK;
    if (!registered) {
        clearPendingException(*env, "registerNatives " + classPath);
    }
    env->DeleteLocalRef(type);
    return registered;
}

// A null string and a failed read both give an empty result, so callers cannot tell them from
// empty text.
std::string JniHost::copyString(JNIEnv& env, jstring text)
{
    if (text == nullptr) {
        return {};
    }
    const char* const chars = env.GetStringUTFChars(text, nullptr);
    if (chars == nullptr) {
        env.ExceptionClear();
        return {};
    }
    // Copied before the release below, after which chars is no longer valid.
    std::string copy(chars);
    env.ReleaseStringUTFChars(text, chars);
    return copy;
}

// Returns true when an exception was pending, after clearing and logging it; context names the
// operation in that line.
bool JniHost::clearPendingException(JNIEnv& env, const std::string& context)
{
    if (!env.ExceptionCheck()) {
        return false;
    }
    // Fetched before clearing, which would lose it, and cleared before the lookups below, which
    // may not run with an exception pending.
    jthrowable const thrown = env.ExceptionOccurred();
    env.ExceptionClear();

    std::string description = "unknown exception";
    jclass const throwableType = env.FindClass("java/lang/Throwable");
    if (throwableType != nullptr && thrown != nullptr) {
        // Looked up on the base class; the call still dispatches to the override of the thrown
        // type.
        jmethodID const toString = env.GetMethodID(throwableType, "toString", "()Ljava/lang/String;");
        if (toString != nullptr) {
            jstring const text = static_cast<jstring>(env.CallObjectMethod(thrown, toString));
            // If toString itself throws, the default description stays.
            if (!env.ExceptionCheck()) {
                description = copyString(env, text);
            }
            env.DeleteLocalRef(text);
        }
    }
    // The description itself must not leave anything pending.
    env.ExceptionClear();
    if (throwableType != nullptr) {
        env.DeleteLocalRef(throwableType);
    }
    if (thrown != nullptr) {
        env.DeleteLocalRef(thrown);
    }
    logError("host: %s threw %s", context.c_str(), description.c_str());
    return true;
}

} // namespace engine
