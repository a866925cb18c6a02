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
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        base_ = fs::temp_directory_path() / ("bh-binary-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(base_);
        fs::create_directories(base_);
    }
    void TearDown() override
    {
        engine::KeyValueStore::getInstance()->close();
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }

    fs::path write(const std::string& name, const std::string& text) const
    {
        const fs::path path = base_ / name;
        std::ofstream(path) << text;
        return path;
    }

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
    for (int i = 0; i < 2000; ++i) {
        text += "wait 3600\n";
    }
    const fs::path script = write("long.script", text);
    int index = 0;
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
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
        if (c.script) {
            ASSERT_TRUE(waitForFile(dataDir / "started.json", 60.0)) << game.log();
        } else {
            ASSERT_TRUE(game.waitForLog("GameManager created")) << game.log();
        }
        ASSERT_TRUE(game.signal(c.signal));
        const int code = game.wait(60.0);
        EXPECT_EQ(code, 128 + c.signal) << "not a clean stop: " << game.log();
        EXPECT_NE(game.log().find(c.signal == SIGTERM ? "stopped by SIGTERM" : "stopped by SIGINT"), std::string::npos);

        // Flushed: the journal is folded into the file and what the run wrote is there.
        std::error_code ec;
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
