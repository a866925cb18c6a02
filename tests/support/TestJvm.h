#pragma once

#ifdef BH_HAVE_JNI

#include <jni.h>

#include <string>

namespace testsupport {

struct TestJvm {
    JavaVM* vm = nullptr;
    // Why there is no VM (the tests then skip).
    std::string whyNot;
};

// One Java VM per test process, made on first use and never destroyed, with the Java
// fixtures of tests/fixtures/jni compiled onto its class path.
const TestJvm& testJvm();

} // namespace testsupport

#endif // BH_HAVE_JNI
