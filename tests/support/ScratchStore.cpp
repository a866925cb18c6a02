/*
 * Gives the running test its own directory with the shared key-value store opened in it, and
 * undoes both on close. Opening closes first, so one object can be opened repeatedly.
 */
#include "tests/support/ScratchStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>

#include "engine/storage/KeyValueStore.h"

namespace testsupport {

ScratchStore::~ScratchStore()
{
    close();
}

bool ScratchStore::open(const std::string& prefix, const std::string& storeFolder)
{
    close();
    const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test != nullptr ? test->name() : "none";
    dir_ = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + name);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    const std::filesystem::path storeDir = storeFolder.empty() ? dir_ : dir_ / storeFolder;
    std::filesystem::create_directories(storeDir, ignored);
    // Set before the store is tried, so close() still removes the directory when the store refuses
    // to open.
    open_ = true;
    return engine::KeyValueStore::getInstance()->open(storeDir.string());
}

void ScratchStore::close()
{
    if (!open_) {
        return;
    }
    open_ = false;
    // The store is shut before the directory it was opened in is deleted.
    engine::KeyValueStore::getInstance()->close();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

} // namespace testsupport
