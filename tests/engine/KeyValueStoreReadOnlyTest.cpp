/*
 * Checks that a healthy store which the process may not write is opened for reading and stays
 * untouched, and that it is refused while commits still wait in its journal. The parent writes the
 * store, sets the permissions and forks a reader, which gives up root if needed and reports
 * through its exit code. The parent then compares the file's bytes and the folder's names with
 * those taken before the fork.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;
using engine::KeyValueStore;

namespace {

// Used as both user id and group id.
constexpr uid_t kNobody = 65534;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A set gives the same order whatever the directory iteration yields, so two listings can be
// compared directly.
std::set<std::string> names(const fs::path& dir)
{
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        found.insert(entry.path().filename().string());
    }
    return found;
}

// What a child that may not write the store sees, as an exit code: 0 when all holds.
int openAsReader(const std::string& dir, bool pendingJournal)
{
    // The group goes first: once the user id is dropped, the process no longer has the right to
    // change its group.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        return 10;
    }
    KeyValueStore store;
    engine::ScopedLogCapture capture;
    if (pendingJournal) {
        // Reading the file alone would miss the journal's commits: not opened at all.
        return !store.open(dir) && capture.contains("not yet folded in") ? 0 : 5;
    }
    if (!store.open(dir)) {
        return 1;
    }
    if (!store.isReadOnly() || !capture.contains("opened read-only") || capture.contains("moved aside")) {
        return 2;
    }
    if (store.getIntegerForKey("CoinLeft") != 40) {
        return 3;
    }
    store.setIntegerForKey("CoinLeft", 1);
    store.flush();
    // The refused write must not show up in memory either: 40 is still read, not 1.
    if (store.getIntegerForKey("CoinLeft") != 40 || !capture.contains("values are not kept")) {
        return 4;
    }
    store.close();
    return 0;
}

struct ReadOnlyCase {
    const char* name;
    bool readOnlyFile; // else the folder is read-only
    bool pendingJournal;
};

// Root writes anything, so the reader drops to nobody; other users use the mode bits.
TEST(KeyValueStoreReadOnlyTest, AHealthyStoreThatCannotBeWrittenIsReadAndNothingMoves)
{
    const ReadOnlyCase cases[] = {{"read-only file", true, false},
                                  {"read-only folder", false, false},
                                  {"read-only file, commits still in the journal", true, true}};
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A space, ?, % and # have special meaning in a URI, so a store that opens its file by URI
        // must escape them. mkdtemp replaces the six X in place and needs a writable buffer.
        std::string pattern = (fs::temp_directory_path() / "bh-read only?%#-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path dir = pattern;
        const fs::path file = dir / "store.sqlite";
        {
            KeyValueStore store;
            ASSERT_TRUE(store.open(dir.string()));
            store.setIntegerForKey("CoinLeft", 40);
            store.close();
        }
        if (c.pendingJournal) {
            // A run killed after a write leaves its commit in the journal only.
            const pid_t writer = ::fork();
            ASSERT_GE(writer, 0);
            if (writer == 0) {
                // Afterwards the main file still says 40 while the journal says 41, so a reader
                // that skipped the journal would return a stale value. SIGKILL keeps close and the
                // destructor from folding it in.
                KeyValueStore store;
                store.open(dir.string());
                store.setIntegerForKey("CoinLeft", 41);
                ::kill(::getpid(), SIGKILL);
            }
            int ignored = 0;
            ::waitpid(writer, &ignored, 0);
            ASSERT_GT(fs::file_size(dir / "store.sqlite-wal"), 0u);
        }
        // mkdtemp creates the folder with mode 0700, which nobody could not enter, hence the 0755.
        const bool root = ::geteuid() == 0;
        ::chmod(dir.c_str(), 0755);
        for (const std::string& name : names(dir)) {
            const fs::path path = dir / name;
            // For root, the read-only folder case hands over the files but keeps the folder.
            if (root && !c.readOnlyFile) {
                ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
            }
            if (!root && c.readOnlyFile) {
                ::chmod(path.c_str(), 0444);
            }
        }
        // The reverse case hands over the folder and keeps the files.
        if (root && c.readOnlyFile) {
            ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
        }
        if (!root && !c.readOnlyFile) {
            ::chmod(dir.c_str(), 0555);
        }
        const std::string before = readFile(file);
        const std::set<std::string> listing = names(dir);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::_exit(openAsReader(dir.string(), c.pendingJournal));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A crash of the reader has no exit code, so it is ruled out before the code is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1 not opened, 2 not read-only or moved, 3 value lost, 4 a write landed, 5 opened past a journal";

        EXPECT_EQ(readFile(file), before) << "the file is kept byte for byte";
        EXPECT_EQ(names(dir), listing) << "nothing moved aside or added";
        ::chmod(dir.c_str(), 0755);
        // Deleting entries needs write permission on the folder, which the line above restores.
        fs::remove_all(dir);
    }
}

} // namespace
