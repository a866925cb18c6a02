/*
 * Plays one scripted battle in three child processes of the game binary and compares the
 * determinism.json that each leaves in its own data directory. Two runs share a seed and must
 * match byte for byte, while the third uses another seed. Each run must exit with 0 before any
 * dump is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Runs the game headless on a script in a fresh data dir; the exit status, or -1.
int runGame(const std::string& script, const std::string& dataDir, const std::string& seed)
{
    std::vector<std::string> words = {BH_GAME_BINARY, "--headless",     "--seed",  seed,         "--fresh-data-dir",
                                      "--data-dir",   dataDir,          "--script", script,       "--assets",
                                      BH_TEST_ASSET_DIR};
    // These pointers lead into the strings of words, so words must stay unchanged until the spawn
    // is done.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A child ended by a signal has no exit status and counts as -1, like a failed spawn or wait.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string readAll(const std::filesystem::path& path)
{
    // A file that can't be opened reads as an empty string, so the caller checks for emptiness;
    // otherwise two absent dumps would compare equal.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Determinism, OneScriptAndSeedGiveTheSameDumpTwice)
{
    const std::string script = std::string(BH_TEST_FIXTURE_DIR) + "/determinism/battle.script";
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("bh-determinism-" + std::to_string(::getpid()));
    const std::filesystem::path first = base / "first";
    const std::filesystem::path second = base / "second";
    const std::filesystem::path other = base / "other";

    ASSERT_EQ(runGame(script, first.string(), "7"), 0);
    ASSERT_EQ(runGame(script, second.string(), "7"), 0);
    ASSERT_EQ(runGame(script, other.string(), "8"), 0);

    const std::string a = readAll(first / "determinism.json");
    const std::string b = readAll(second / "determinism.json");
    const std::string c = readAll(other / "determinism.json");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    // A different seed plays a different battle: the dump is not blind to the random source.
    EXPECT_NE(a, c);
    std::filesystem::remove_all(base);
}

} // namespace
