#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A scratch directory for the running test, named after the test and the process so parallel
// runs never share one, with the key-value store opened in it (or in a folder under it).
// close() shuts the store and removes the directory; the destructor does it if a test did not.
class ScratchStore {
public:
    ScratchStore() = default;
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;
    ~ScratchStore();

    // Makes a fresh directory "<prefix>-<pid>-<test name>" under the temp dir and opens the
    // store in `storeFolder` inside it ("" for the directory itself). False when the store refused.
    bool open(const std::string& prefix, const std::string& storeFolder = "");
    void close();

    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    bool open_ = false;
};

} // namespace testsupport
