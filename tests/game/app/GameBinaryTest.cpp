/*
 * Runs the game's executable as a child process and judges it from outside, by exit code, log text
 * and the files it leaves. The signal test waits for a sign of life, sends the signal, waits for
 * the exit and then opens the child's store in this process; the other tests let GameProcess::run
 * go through to the end. The store is a singleton, so it is closed before another folder is opened
 * or removed.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "tests/support/GameProcess.h"

namespace fs = std::filesystem;
using testsupport::GameProcess;

namespace {

// Each test works in its own folder under the temp dir.
class GameBinaryTest : public ::testing::Test {
protected:
    // Process id and test name keep parallel test processes apart. Ids get reused, so a leftover
    // folder is removed first.
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        base_ = fs::temp_directory_path() / ("bh-binary-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(base_);
        fs::create_directories(base_);
    }
    // The store is closed before its folder goes, since an ASSERT that fails midway leaves it
    // open. The error_code overload keeps a failed removal from throwing.
    void TearDown() override
    {
        engine::KeyValueStore::getInstance()->close();
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }

    // The temporary stream dies at the end of its statement, so the text is flushed and closed
    // before a child is given the path.
    fs::path write(const std::string& name, const std::string& text) const
    {
        const fs::path path = base_ / name;
        std::ofstream(path) << text;
        return path;
    }

    // Looks every 20 ms until a steady-clock deadline, which a change of system time can't shift.
    // True means the file exists, not that its writer has finished.
    static bool waitForFile(const fs::path& path, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (fs::exists(path)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    fs::path base_;
};

struct StopCase {
    const char* name;
    bool window;
    bool script;
    int signal;
};

TEST_F(GameBinaryTest, SigtermAndSigintStopEitherModeCleanlyWithTheStoreFlushed)
{
    const StopCase cases[] = {
        {"headless, no script, SIGTERM", false, false, SIGTERM},
        {"headless, script, SIGINT", false, true, SIGINT},
        {"headless, script, SIGTERM", false, true, SIGTERM},
        {"window, no script, SIGINT", true, false, SIGINT},
        {"window, no script, SIGTERM", true, false, SIGTERM},
    };
    // Far more game time than a test waits for (the title runs thousands of frames a second).
    std::string text = "set-store Marker int 5\ndump started.json\n";
    // 2000 waits of 3600 make 7,200,000 of game time, so the script is still waiting when the
    // signal comes.
    for (int i = 0; i < 2000; ++i) {
        text += "wait 3600\n";
    }
    const fs::path script = write("long.script", text);
    int index = 0;
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // data0 to data4: with a folder per case, a Marker stored by one script run can't satisfy
        // the check of the next.
        const fs::path dataDir = base_ / ("data" + std::to_string(index++));
        std::vector<std::string> args = {"--data-dir", dataDir.string(), "--assets", BH_TEST_ASSET_DIR};
        if (!c.window) {
            args.push_back("--headless");
        }
        if (c.script) {
            args.insert(args.end(), {"--script", script.string()});
        }
        // The window runs on SDL's offscreen drivers.
        const std::vector<std::string> env = c.window
                                                 ? std::vector<std::string>{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}
                                                 : std::vector<std::string>{};
        GameProcess game;
        ASSERT_TRUE(game.start(args, base_ / "stderr.txt", env));
        // The signal must not go out before the game is up. In the script the dump follows
        // set-store, so started.json also shows that the Marker was set; without a script a log
        // line has to serve.
        if (c.script) {
            ASSERT_TRUE(waitForFile(dataDir / "started.json", 60.0)) << game.log();
        } else {
            ASSERT_TRUE(game.waitForLog("GameManager created")) << game.log();
        }
        ASSERT_TRUE(game.signal(c.signal));
        const int code = game.wait(60.0);
        // The shell convention for a stop by signal: SIGINT is 2 and gives 130, SIGTERM is 15 and
        // gives 143.
        EXPECT_EQ(code, 128 + c.signal) << "not a clean stop: " << game.log();
        EXPECT_NE(game.log().find(c.signal == SIGTERM ? "stopped by SIGTERM" : "stopped by SIGINT"), std::string::npos);

        // Flushed: the journal is folded into the file and what the run wrote is there.
        std::error_code ec;
        // Measured before the store is opened below, as SQLite can create a journal of its own on
        // opening. A missing file sets ec and counts as folded in.
        const auto journal = fs::file_size(dataDir / "store.sqlite-wal", ec);
        EXPECT_TRUE(ec || journal == 0) << "journal of " << journal << " bytes left";
        engine::KeyValueStore* const store = engine::KeyValueStore::getInstance();
        ASSERT_TRUE(store->open(dataDir.string()));
        EXPECT_FALSE(store->keys().empty());
        if (c.script) {
            EXPECT_EQ(store->getIntegerForKey("Marker"), 5);
        }
        store->close();
    }
}

} // namespace

namespace {

struct ArgsCase {
    const char* header;
    int code;
};

TEST_F(GameBinaryTest, AScriptsArgsLineAddsOnlyHarmlessOptionsAndTheCommandLineWins)
{
    const fs::path dataDir = base_ / "data";
    const fs::path victim = base_ / "victim";
    const ArgsCase cases[] = {
        {"# args: --fresh-data-dir", 2},
        {"# args: --data-dir VICTIM --fresh-data-dir", 2},
        {"# args: --assets VICTIM", 2},
        {"# args: --script VICTIM/keep.script", 2},
        {"# args: --seed 3 --lang", 2},
        // Allowed, and the command line's --lang de wins over the script's.
        {"# args: --seed 3 --lang fr --draw-every-frame", 0},
        {"# args: --window-size 480x1136", 0},
    };
    for (const ArgsCase& c : cases) {
        SCOPED_TRACE(c.header);
        // Refilled for each case, so damage done by one can't show up in the next.
        for (const fs::path& dir : {dataDir, victim}) {
            fs::create_directories(dir);
            std::ofstream(dir / "keep.script") << "wait 0\n";
        }
        std::string header = c.header;
        // 6 is the length of VICTIM. The real path is known only at run time; a header without the
        // word stays as it is.
        const size_t at = header.find("VICTIM");
        if (at != std::string::npos) {
            header.replace(at, 6, victim.string());
        }
        const fs::path script = write("args.script", header + "\nwait 0.1\n");
        const fs::path errors = base_ / "stderr.txt";
        EXPECT_EQ(GameProcess::run({"--headless", "--data-dir", dataDir.string(), "--assets", BH_TEST_ASSET_DIR,
                                    "--lang", "de", "--script", script.string()},
                                   errors),
                  c.code);
        std::ifstream in(errors);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(fs::exists(dataDir / "keep.script")) << "the data directory was emptied";
        EXPECT_TRUE(fs::exists(victim / "keep.script")) << "another directory was touched";
        // With --lang fr in the header the log must name de and not fr. A refused line is checked
        // for its message too, since exit code 2 alone would not tell the reason.
        if (c.code == 0) {
            EXPECT_NE(log.find("language: de"), std::string::npos) << log;
            EXPECT_EQ(log.find("language: fr"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find("'# args:' may only add"), std::string::npos) << log;
        }
    }
}

TEST_F(GameBinaryTest, AScriptThatIsADirectoryAndEmptyDirectoriesAreErrors)
{
    const fs::path dataDir = base_ / "data";
    const fs::path errors = base_ / "stderr.txt";
    // base_ exists, so merely checking that the script path is there would let the first case
    // through.
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--data-dir", dataDir.string(), "--script", base_.string()},
        {"--headless", "--data-dir", "", "--frames", "1"},
        {"--headless", "--data-dir", dataDir.string(), "--assets", "", "--frames", "1"},
        {"--headless", "--data-dir", dataDir.string(), "--script", ""},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args[2] + " " + args[3] + " '" + args[4] + "'");
        const int code = GameProcess::run(args, errors);
        // An exit status lies between 0 and 255, so -1 can't be one the game returned and must not
        // pass as its error.
        EXPECT_NE(code, 0);
        EXPECT_NE(code, -1);
    }
}

} // namespace
