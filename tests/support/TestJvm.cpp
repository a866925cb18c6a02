/*
 * Starts the Java VM that the JNI tests share, after compiling the Java fixtures into a temporary
 * directory that becomes its class path. The first call to testJvm() does all the work: make the
 * directory, find and run javac, then create the VM. A step that fails in a way the code detects
 * leaves a null VM and a reason in the result, which later calls return unchanged.
 */
#ifdef BH_HAVE_JNI

#include "support/TestJvm.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
// The test VM lives until the process ends and never frees what it allocated;
// only leaks reached through the JDK's own libraries are forgiven.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libjvm.so\nleak:libjava.so\nleak:libjimage.so\nleak:libzip.so\n";
}
#endif

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// The JDK whose libjvm this binary loaded, so javac makes classes that VM reads.
fs::path javacPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&JNI_CreateJavaVM), &info) != 0 && info.dli_fname != nullptr) {
        // Three parents up from the library give the JDK root: <jdk>/lib/server/libjvm.so leads to
        // <jdk>/bin/javac.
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
    // Not checked for existence; if it is missing, runProgram() returns false and the javac
    // failure is reported.
    return "/usr/lib/jvm/java-17-openjdk-amd64/bin/javac";
}

// Waits for the program to end and returns true only for a normal exit with status 0, so death by
// a signal counts as failure.
bool runProgram(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument must be a usable path. The child
    // inherits this process's environment.
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Holds the compiled fixtures for the life of the process.
struct ClassDir {
    std::string path;
    ClassDir()
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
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

TestJvm createTestJvm(const std::string& classDir)
{
    TestJvm result;
    if (classDir.empty()) {
        result.whyNot = "no temporary directory";
        return result;
    }
    std::vector<std::string> javac = {javacPath().string(), "-d", classDir};
    for (const fs::directory_entry& entry : fs::directory_iterator(std::string(BH_TEST_FIXTURE_DIR) + "/jni")) {
        if (entry.path().extension() == ".java") {
            javac.push_back(entry.path().string());
        }
    }
    if (!runProgram(javac)) {
        result.whyNot = "javac failed on the fixtures in tests/fixtures/jni";
        return result;
    }

    // The option below points into this string, so it must stay alive and unchanged until
    // JNI_CreateJavaVM returns.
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
    // An option the VM does not know makes creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&result.vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        result.vm = nullptr;
        result.whyNot = "JNI_CreateJavaVM failed";
    }
    return result;
}

} // namespace

const TestJvm& testJvm()
{
    // Declared before the VM so that the path exists when createTestJvm() needs it. Both statics
    // are initialised once, even when several threads call at the same time.
    static const ClassDir classes;
    static const TestJvm vm = createTestJvm(classes.path);
    return vm;
}

} // namespace testsupport

#endif // BH_HAVE_JNI
