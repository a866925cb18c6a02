/*
 * Drives engine::JniHost against a live Java VM: it calls static methods of a Java fixture class,
 * then reads that class's static fields back to see what arrived. The fields outlive a single
 * test, so SetUp resets them before each one. The other direction goes through deliverNative,
 * which runs on a Java-side thread, posts work to the main thread queue and leaves its traces in
 * the shared delivery() record. Log captures show which failures are silent and which leave a
 * line.
 */
#ifdef BH_HAVE_JNI

#include <gtest/gtest.h>

#include <jni.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/host/JniHost.h"
#include "support/TestJvm.h"

namespace {

constexpr const char* kFixtureClass = "bh/fixture/HostFixture";

// What the test native method saw, and where its posted work ran.
struct Delivery {
    // Guards the fields below, since the native method and the test body run on different threads.
    std::mutex mutex;
    std::thread::id nativeThread;
    // A default-constructed id means the posted work has not run yet.
    std::thread::id workThread;
    int value = 0;
    std::string text;
};

// A registered native method is a bare function pointer with no room for context, so the record
// has to be reachable from a free function. The local static is built on first use, which C++
// makes thread-safe.
Delivery& delivery()
{
    static Delivery record;
    return record;
}

// The parameters after env and jclass must match the registered signature (ILjava/lang/String;)V,
// because JNI does not check them against the C++ function.
void JNICALL deliverNative(JNIEnv* env, jclass, jint value, jstring text)
{
    {
        std::lock_guard<std::mutex> lock(delivery().mutex);
        delivery().nativeThread = std::this_thread::get_id();
    }
    // The text is copied here and not inside the lambda: env belongs to this thread, and the
    // jstring is a local reference that dies when the native call returns.
    engine::runOnMainThread([value, text = engine::JniHost::copyString(*env, text)] {
        std::lock_guard<std::mutex> lock(delivery().mutex);
        delivery().workThread = std::this_thread::get_id();
        delivery().value = value;
        delivery().text = text;
    });
}

class JniHostTest : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
    // That is why TearDown checks both pointers before it uses them.
    void SetUp() override
    {
        const testsupport::TestJvm& vm = testsupport::testJvm();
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
        // Every read makes a new local reference. It is released by hand because this thread does
        // not return to Java, which would otherwise free it.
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
    // Valid only on the thread that ran SetUp; another thread must get its own environment from
    // the host.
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
        // Reset for each case, so that a count of 1 below belongs to this call alone.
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
    // The arguments passed below do not fit the "()V" signatures, yet no log line is expected. The
    // lookup must therefore give up before the arguments are checked, as a misfit there is logged.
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
        // A failed class or method lookup leaves a Java exception pending, and most JNI calls are
        // not allowed until it is cleared.
        EXPECT_FALSE(env_->ExceptionCheck());
        EXPECT_TRUE(capture.lines().empty());
    }
    EXPECT_EQ(readInt("calls"), 0);
}

TEST_F(JniHostTest, ThrowingMethodIsClearedAndLoggedOnce)
{
    const engine::ScopedLogCapture capture;
    host_->callStaticVoid(kFixtureClass, "fail", "(Ljava/lang/String;)V", {std::string("activity gone")});
    // The method was entered and counted before it threw.
    EXPECT_EQ(readInt("calls"), 1);
    EXPECT_FALSE(env_->ExceptionCheck());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("IllegalStateException: activity gone"), std::string::npos);

    // The bridge is still usable afterwards.
    host_->callStaticVoid(kFixtureClass, "nothing", "()V", {});
    // One call from the throwing method plus one from this.
    EXPECT_EQ(readInt("calls"), 2);
}

// JNI itself does not compare arguments with the signature, so a string in an int slot would reach
// Java as a meaningless number. The count staying at 0 shows that Java was not entered for these
// lists.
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
    // A JNIEnv cannot be shared between threads, so the host has to obtain one for this new thread
    // before it can call. The join makes sure the fields are written before they are read.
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
    // Empties the queue of earlier work, so the count of 1 further down covers only this delivery.
    engine::MainThreadQueue::instance().drain();

    host_->callStaticVoid(kFixtureClass, "deliverFromThread", "(ILjava/lang/String;)V", {500, std::string("coins")});
    {
        // The lock is held in a block of its own because the queued lambda takes the same mutex.
        // Holding it through the drain on this thread would deadlock.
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
    // One line for the missing class and one for the missing method.
    EXPECT_EQ(capture.lines().size(), 2u);
}

} // namespace

#endif // BH_HAVE_JNI
