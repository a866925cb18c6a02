#ifdef BH_HAVE_JNI

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <jni.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/host/JniHost.h"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
// The test VM lives until the process ends and never frees what it allocated;
// only leaks reached through the JDK's own libraries are forgiven.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libjvm.so\nleak:libjava.so\nleak:libjimage.so\nleak:libzip.so\n";
}
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* kFixtureClass = "bh/fixture/HostFixture";

// The JDK whose libjvm this binary loaded, so javac makes classes that VM reads.
fs::path javacPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&JNI_CreateJavaVM), &info) != 0 && info.dli_fname != nullptr) {
        const fs::path javac = fs::path(info.dli_fname).parent_path().parent_path().parent_path() / "bin" / "javac";
        if (fs::exists(javac)) {
            return javac;
        }
    }
    if (const char* home = std::getenv("JAVA_HOME")) {
        const fs::path javac = fs::path(home) / "bin" / "javac";
        if (fs::exists(javac)) {
            return javac;
        }
    }
    return "/usr/lib/jvm/java-17-openjdk-amd64/bin/javac";
}

bool runProgram(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct TestVm {
    JavaVM* vm = nullptr;
    std::string whyNot;
};

// Holds the compiled fixture for the life of the process.
struct ClassDir {
    std::string path;
    ClassDir()
    {
        char pattern[] = "/tmp/bh-jni-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
    }
    ~ClassDir()
    {
        if (!path.empty()) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    }
};

TestVm createTestVm(const std::string& classDir)
{
    TestVm result;
    if (classDir.empty()) {
        result.whyNot = "no temporary directory";
        return result;
    }
    const std::string source = std::string(BH_TEST_FIXTURE_DIR) + "/jni/HostFixture.java";
    if (!runProgram({javacPath().string(), "-d", classDir, source})) {
        result.whyNot = "javac failed on " + source;
        return result;
    }

    std::string classPathOption = "-Djava.class.path=" + classDir;
    std::vector<JavaVMOption> options = {
        {const_cast<char*>(classPathOption.c_str()), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&result.vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        result.vm = nullptr;
        result.whyNot = "JNI_CreateJavaVM failed";
    }
    return result;
}

// One VM per process, made on first use and never destroyed.
const TestVm& testVm()
{
    static const ClassDir classes;
    static const TestVm vm = createTestVm(classes.path);
    return vm;
}

// What the test native method saw, and where its posted work ran.
struct Delivery {
    std::mutex mutex;
    std::thread::id nativeThread;
    std::thread::id workThread;
    int value = 0;
    std::string text;
};

Delivery& delivery()
{
    static Delivery record;
    return record;
}

void JNICALL deliverNative(JNIEnv* env, jclass, jint value, jstring text)
{
    {
        std::lock_guard<std::mutex> lock(delivery().mutex);
        delivery().nativeThread = std::this_thread::get_id();
    }
    engine::runOnMainThread([value, text = engine::JniHost::copyString(*env, text)] {
        std::lock_guard<std::mutex> lock(delivery().mutex);
        delivery().workThread = std::this_thread::get_id();
        delivery().value = value;
        delivery().text = text;
    });
}

class JniHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TestVm& vm = testVm();
        if (vm.vm == nullptr) {
            GTEST_SKIP() << "no Java VM: " << vm.whyNot;
        }
        host_ = std::make_unique<engine::JniHost>(*vm.vm);
        env_ = host_->environment();
        ASSERT_NE(env_, nullptr);
        fixture_ = env_->FindClass(kFixtureClass);
        ASSERT_NE(fixture_, nullptr);
        setInt("calls", 0);
        setInt("lastInt", 0);
        setString("lastString", nullptr);
        setString("lastSecondString", nullptr);
    }

    void TearDown() override
    {
        if (env_ != nullptr && fixture_ != nullptr) {
            env_->DeleteLocalRef(fixture_);
        }
    }

    int readInt(const char* field) const
    {
        return env_->GetStaticIntField(fixture_, env_->GetStaticFieldID(fixture_, field, "I"));
    }
    std::string readString(const char* field) const
    {
        jobject const value = env_->GetStaticObjectField(fixture_, env_->GetStaticFieldID(fixture_, field, "Ljava/lang/String;"));
        const std::string text = engine::JniHost::copyString(*env_, static_cast<jstring>(value));
        env_->DeleteLocalRef(value);
        return text;
    }
    void setInt(const char* field, int value)
    {
        env_->SetStaticIntField(fixture_, env_->GetStaticFieldID(fixture_, field, "I"), value);
    }
    void setString(const char* field, jstring value)
    {
        env_->SetStaticObjectField(fixture_, env_->GetStaticFieldID(fixture_, field, "Ljava/lang/String;"), value);
    }

    std::unique_ptr<engine::JniHost> host_;
    JNIEnv* env_ = nullptr;
    jclass fixture_ = nullptr;
};

TEST_F(JniHostTest, PresentMethodReceivesItsArgumentsInSignatureOrder)
{
    struct Case {
        const char* method;
        const char* signature;
        std::vector<engine::HostArg> args;
        int expectedInt;
        std::string expectedString;
    };
    const std::vector<Case> cases = {
        {"intThenString", "(ILjava/lang/String;)V", {-42, std::string("wave 이백")}, -42, "wave 이백"},
        {"stringThenInt", "(Ljava/lang/String;I)V", {std::string("CgkI_achievement"), 15}, 15, "CgkI_achievement"},
        {"nothing", "()V", {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        setInt("calls", 0);
        setInt("lastInt", 0);
        setString("lastString", nullptr);
        EXPECT_TRUE(host_->hasStaticMethod(kFixtureClass, c.method, c.signature));
        host_->callStaticVoid(kFixtureClass, c.method, c.signature, c.args);
        EXPECT_EQ(readInt("calls"), 1);
        EXPECT_EQ(readInt("lastInt"), c.expectedInt);
        EXPECT_EQ(readString("lastString"), c.expectedString);
        EXPECT_FALSE(env_->ExceptionCheck());
    }

    // Dotted class paths are the same class.
    host_->callStaticVoid("bh.fixture.HostFixture", "twoStrings", "(Ljava/lang/String;Ljava/lang/String;)V",
                          {std::string("/data/screenShot_100.png"), std::string("")});
    EXPECT_EQ(readString("lastString"), "/data/screenShot_100.png");
    EXPECT_EQ(readString("lastSecondString"), "");
}

TEST_F(JniHostTest, MissingClassOrMethodIsASilentNoOp)
{
    struct Case {
        const char* classPath;
        const char* method;
        const char* signature;
    };
    const Case cases[] = {
        {kFixtureClass, "showUnityAdsVideo", "()V"},
        {kFixtureClass, "intThenString", "(Ljava/lang/String;I)V"}, // right name, wrong signature
        {"bh/fixture/NoSuchActivity", "nothing", "()V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classPath) + "." + c.method + c.signature);
        const engine::ScopedLogCapture capture;
        EXPECT_FALSE(host_->hasStaticMethod(c.classPath, c.method, c.signature));
        host_->callStaticVoid(c.classPath, c.method, c.signature, {std::string("x"), 1});
        EXPECT_FALSE(env_->ExceptionCheck());
        EXPECT_TRUE(capture.lines().empty());
    }
    EXPECT_EQ(readInt("calls"), 0);
}

TEST_F(JniHostTest, ThrowingMethodIsClearedAndLoggedOnce)
{
    const engine::ScopedLogCapture capture;
    host_->callStaticVoid(kFixtureClass, "fail", "(Ljava/lang/String;)V", {std::string("activity gone")});
    EXPECT_EQ(readInt("calls"), 1);
    EXPECT_FALSE(env_->ExceptionCheck());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("IllegalStateException: activity gone"), std::string::npos);

    // The bridge is still usable afterwards.
    host_->callStaticVoid(kFixtureClass, "nothing", "()V", {});
    EXPECT_EQ(readInt("calls"), 2);
}

TEST_F(JniHostTest, ArgumentsThatDoNotFitTheSignatureAreRefused)
{
    const std::vector<std::vector<engine::HostArg>> wrong = {
        {std::string("7"), std::string("text")}, // string where an int goes
        {7},                                     // too few
        {7, std::string("text"), 8},             // too many
    };
    for (const auto& args : wrong) {
        const engine::ScopedLogCapture capture;
        host_->callStaticVoid(kFixtureClass, "intThenString", "(ILjava/lang/String;)V", args);
        EXPECT_EQ(capture.lines().size(), 1u);
    }
    EXPECT_EQ(readInt("calls"), 0);
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(JniHostTest, CallFromAnUnattachedThreadAttachesIt)
{
    std::thread worker([this] {
        host_->callStaticVoid(kFixtureClass, "intThenString", "(ILjava/lang/String;)V", {5, std::string("worker")});
    });
    worker.join();
    EXPECT_EQ(readInt("lastInt"), 5);
    EXPECT_EQ(readString("lastString"), "worker");
}

TEST_F(JniHostTest, NativeEntryPointHandsItsWorkToTheMainThread)
{
    ASSERT_TRUE(host_->registerNatives(
        kFixtureClass, {{"deliver", "(ILjava/lang/String;)V", reinterpret_cast<void*>(&deliverNative)}}));
    engine::MainThreadQueue::instance().drain();

    host_->callStaticVoid(kFixtureClass, "deliverFromThread", "(ILjava/lang/String;)V", {500, std::string("coins")});
    {
        std::lock_guard<std::mutex> lock(delivery().mutex);
        EXPECT_NE(delivery().nativeThread, std::thread::id());
        EXPECT_NE(delivery().nativeThread, std::this_thread::get_id());
        EXPECT_EQ(delivery().workThread, std::thread::id()); // nothing ran before the drain
    }

    EXPECT_EQ(engine::MainThreadQueue::instance().drain(), 1u);
    std::lock_guard<std::mutex> lock(delivery().mutex);
    EXPECT_EQ(delivery().workThread, std::this_thread::get_id());
    EXPECT_EQ(delivery().value, 500);
    EXPECT_EQ(delivery().text, "coins");
}

TEST_F(JniHostTest, RegisteringOnAMissingClassOrMethodFails)
{
    const engine::ScopedLogCapture capture;
    const std::vector<engine::JniNativeMethod> table = {
        {"deliver", "(ILjava/lang/String;)V", reinterpret_cast<void*>(&deliverNative)}};
    EXPECT_FALSE(host_->registerNatives("bh/fixture/NoSuchActivity", table));
    EXPECT_FALSE(host_->registerNatives(
        kFixtureClass, {{"noSuchNative", "(ILjava/lang/String;)V", reinterpret_cast<void*>(&deliverNative)}}));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(capture.lines().size(), 2u);
}

} // namespace

#endif // BH_HAVE_JNI
