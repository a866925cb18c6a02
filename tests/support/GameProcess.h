#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The real game binary run as a child, its stderr kept in a file for the test to read.
class GameProcess {
public:
    GameProcess() = default;
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    // Kills a child still running.
    ~GameProcess();

    // Starts BH_GAME_BINARY with `args` (and `env` entries "NAME=value" added to ours).
    bool start(const std::vector<std::string>& args, const std::filesystem::path& errorLog,
               const std::vector<std::string>& env = {});
    // Polls until stderr holds `text` or the child ends; false when it never came.
    bool waitForLog(const std::string& text, double seconds = 60.0) const;
    bool signal(int number) const;
    // Killed by a signal rather than exiting: kKilledBy + the signal.
    static constexpr int kKilledBy = 1000;
    // The exit code (see kKilledBy), or -1 when it had not ended in time.
    int wait(double seconds = 60.0);
    std::string log() const;

    // Starts, waits and answers the exit code.
    static int run(const std::vector<std::string>& args, const std::filesystem::path& errorLog, double seconds = 120.0);

private:
    int pid_ = -1;
    std::filesystem::path errorLog_;
};

} // namespace testsupport
