/*
 * Simulates a crash at a chosen SQLite file operation. A forked child registers a wrapping VFS as
 * the default, so databases opened after that go through it. Writes, truncates, syncs and deletes
 * pass countOne(), which kills the process when its counter reaches zero; the other calls go
 * straight to the real file. The parent reads the outcome from the child's wait status, and
 * killAtEveryWrite() repeats the run with a rising n over a restored store until one finishes
 * unkilled.
 */
#include "tests/support/KillingVfs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace testsupport {

namespace {

// A VFS over the default one that kills the process at a chosen write or sync.
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs killingVfs;
// Operations left until the kill; -1 turns counting off. It is set in the child after the fork, so
// the parent's copy stays at -1.
int writesLeft = -1;

// base must stay first, because SQLite's pointer to it is cast back to the wrapper. The real
// file's own structure follows directly behind this one.
struct WrappedFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* inner(sqlite3_file* file)
{
    return reinterpret_cast<WrappedFile*>(file)->real;
}

void countOne()
{
    // With 3 to start from, two operations go through and the third dies here, before it is passed
    // on.
    if (writesLeft > 0 && --writesLeft == 0) {
        ::kill(::getpid(), SIGKILL);
    }
}

int fileClose(sqlite3_file* f)
{
    return inner(f)->pMethods->xClose(inner(f));
}
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return inner(f)->pMethods->xRead(inner(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    countOne();
    return inner(f)->pMethods->xWrite(inner(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    countOne();
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int fileSync(sqlite3_file* f, int flags)
{
    countOne();
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int fileLock(sqlite3_file* f, int level)
{
    return inner(f)->pMethods->xLock(inner(f), level);
}
int fileUnlock(sqlite3_file* f, int level)
{
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int fileCheckLock(sqlite3_file* f, int* out)
{
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg)
{
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int fileSectorSize(sqlite3_file* f)
{
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int fileDevice(sqlite3_file* f)
{
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f)
{
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return inner(f)->pMethods->xFetch(inner(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return inner(f)->pMethods->xUnfetch(inner(f), offset, page);
}

// Version 1 methods for files without shared memory or mapping, version 3 otherwise,
// matching what the real file offers.
sqlite3_io_methods methodsV1 = {1,          fileClose,       fileRead,    fileWrite,       fileTruncate, fileSync,
                                fileSize,   fileLock,        fileUnlock,  fileCheckLock,   fileControl,  fileSectorSize,
                                fileDevice, nullptr,         nullptr,     nullptr,         nullptr,      nullptr,
                                nullptr};
sqlite3_io_methods methodsV3 = {3,          fileClose,       fileRead,    fileWrite,       fileTruncate, fileSync,
                                fileSize,   fileLock,        fileUnlock,  fileCheckLock,   fileControl,  fileSectorSize,
                                fileDevice, fileShmMap,      fileShmLock, fileShmBarrier,  fileShmUnmap, fileFetch,
                                fileUnfetch};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* const wrapped = reinterpret_cast<WrappedFile*>(file);
    // The first byte past the wrapper, within the space that szOsFile asks for.
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    const int rc = realVfs->xOpen(realVfs, name, wrapped->real, flags, outFlags);
    // SQLite may call xClose after a failed open if the methods are set, so a null from the real
    // file has to be passed on.
    if (wrapped->real->pMethods == nullptr) {
        wrapped->base.pMethods = nullptr;
    } else {
        // A real file of version 2 gets V1 as well, because V3 would offer fetch calls it does not
        // have.
        wrapped->base.pMethods = wrapped->real->pMethods->iVersion >= 3 ? &methodsV3 : &methodsV1;
    }
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    // Counted too: with a rollback journal in delete mode, removing the journal is what commits
    // the transaction.
    countOne();
    return realVfs->xDelete(realVfs, name, syncDir);
}

void installKillingVfs()
{
    // Null asks for the default VFS, so this must come before ours takes that place; otherwise the
    // wrapper would forward to itself.
    realVfs = sqlite3_vfs_find(nullptr);
    // The copy keeps the entries not replaced below, along with the application data they may read
    // from the VFS they are given.
    killingVfs = *realVfs;
    killingVfs.zName = "bh-killing";
    killingVfs.pNext = nullptr;
    // SQLite allocates this many bytes per open file: the wrapper first, then the real file's
    // part.
    killingVfs.szOsFile = static_cast<int>(sizeof(WrappedFile)) + realVfs->szOsFile;
    killingVfs.xOpen = vfsOpen;
    killingVfs.xDelete = vfsDelete;
    // The 1 makes it the default, so prepare() can open the store without naming a VFS.
    sqlite3_vfs_register(&killingVfs, 1);
}

} // namespace

bool runKilledAtWrite(int n, const std::function<void()>& prepare, const std::function<void()>& step)
{
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        installKillingVfs();
        prepare();
        // Set after prepare(), so opening the store uses up none of the n operations.
        writesLeft = n;
        step();
        writesLeft = -1;
        // No destructors, no gtest teardown: the parent owns every file.
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "waitpid failed";
        return false;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return true;
    }
    // Any other ending, such as a crash of its own, fails the test; the false also ends the loop
    // in killAtEveryWrite().
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child ended with status " << status;
    return false;
}

int killAtEveryWrite(const std::string& storeDir, const std::function<void()>& prepare,
                     const std::function<void()>& step, const std::function<void(int)>& check, int limit)
{
    namespace fs = std::filesystem;
    // Lies beside storeDir, not in it, so the recursive copy does not take in itself.
    const fs::path backup = fs::path(storeDir).string() + ".before-kill";
    fs::remove_all(backup);
    fs::copy(storeDir, backup, fs::copy_options::recursive);
    const auto restore = [&] {
        // Cleared first, so a journal left by a killed run is not mixed into the next start.
        fs::remove_all(storeDir);
        fs::copy(backup, storeDir, fs::copy_options::recursive);
    };
    int n = 1;
    for (; n <= limit; ++n) {
        restore();
        if (!runKilledAtWrite(n, prepare, step)) {
            break;
        }
        check(n);
        // An ASSERT inside check() returns from check() alone, so the loop has to look for the
        // failure itself.
        if (::testing::Test::HasFatalFailure()) {
            break;
        }
    }
    // If all runs up to limit were killed, n ends at limit + 1 and this fails.
    EXPECT_LE(n, limit) << "the step never finished";
    std::error_code ignored;
    fs::remove_all(backup, ignored);
    // For a step with three counted operations, n = 1 to 3 are killed and n = 4 finishes, so the
    // answer is 3.
    return n - 1;
}

} // namespace testsupport
