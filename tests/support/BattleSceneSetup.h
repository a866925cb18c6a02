#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Points the file lookup at the built runtime assets for one test and puts back what was there
// before. Fixtures add their own search paths after mount().
class TestAssetRoot {
public:
    void mount();
    void restore();

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

// Drops the animations, sprite frames and textures a test loaded.
void dropCachedAssets();

} // namespace testsupport
