/*
 * Spawns the game binary and follows it through the file that receives its stderr. start() sets
 * pid_, and wait() sets it back to -1 once it has reaped the child, so a positive pid_ means a
 * child still to be reaped. waitForLog() looks at the child without reaping it, which leaves the
 * exit status for wait().
 */
#include "tests/support/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {

GameProcess::~GameProcess()
{
    // Reached with a child when wait() timed out or was not called; reaping after the kill leaves
    // no zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

bool GameProcess::start(const std::vector<std::string>& args, const std::filesystem::path& errorLog,
                        const std::vector<std::string>& env)
{
    errorLog_ = errorLog;
    std::vector<std::string> words = {BH_GAME_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    // Holds pointers into words, which must not change between here and the spawn. The same goes
    // for envp and environment.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC empties the log of an earlier run, so waitForLog() cannot match old text.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return false;
    }
    pid_ = pid;
    return true;
}

std::string GameProcess::log() const
{
    std::ifstream in(errorLog_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool GameProcess::waitForLog(const std::string& text, double seconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (log().find(text) != std::string::npos) {
            return true;
        }
        // A child that has ended logs nothing more (peeked without reaping it).
        siginfo_t info = {};
        // With WNOHANG, si_pid stays 0 while the child runs, so a match with pid_ means it has
        // ended.
        if (pid_ <= 0 || ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == pid_) {
            // Read once more, as the text may have come between the read above and the child's
            // end.
            return log().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool GameProcess::signal(int number) const
{
    // The guard matters: kill() with -1 would signal every process it may reach.
    return pid_ > 0 && ::kill(pid_, number) == 0;
}

int GameProcess::wait(double seconds)
{
    if (pid_ <= 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) {
            // After a timeout pid_ stays set, so a later wait() or the destructor can still reap
            // the child.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    if (WIFSIGNALED(status)) {
        // SIGKILL (9) gives 1009, clear of exit codes, which end at 255.
        return kKilledBy + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int GameProcess::run(const std::vector<std::string>& args, const std::filesystem::path& errorLog, double seconds)
{
    GameProcess process;
    if (!process.start(args, errorLog)) {
        return -1;
    }
    // After a timeout the destructor kills the child on return.
    return process.wait(seconds);
}

} // namespace testsupport
