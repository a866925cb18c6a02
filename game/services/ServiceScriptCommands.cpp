/*
 * Gives headless scripts two commands for the network clock: one feeds it a chosen date from a
 * loopback server, the other checks whether it is ready. Both work on the shared TimeManager, so
 * expect-clock sees the state that earlier commands left. A command that fails fills in the error
 * text and returns false.
 */
#include "game/services/ServiceScriptCommands.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/MainThreadQueue.h"
#include "engine/net/FixedReplyHttpServer.h"
#include "engine/platform/ScriptRunner.h"
#include "game/services/TimeManager.h"

namespace game {

namespace {

// A loopback answer takes milliseconds; this only stops a broken run from hanging.
constexpr auto kAnswerDeadline = std::chrono::seconds(20);

// Lives until the program ends: the clock may retry against it later.
std::unique_ptr<engine::FixedReplyHttpServer>& timeServer()
{
    // Holds one server at a time; a further serve-time replaces it and destroys the one before.
    static std::unique_ptr<engine::FixedReplyHttpServer> server;
    return server;
}

bool serveTime(const engine::ScriptLine& line, std::string& error)
{
    if (line.rest.empty()) {
        error = "expects the Date header text";
        return false;
    }
    auto server = std::make_unique<engine::FixedReplyHttpServer>(200, "Date: " + line.rest + "\r\n", "time");
    if (!server->ok()) {
        error = "cannot start a loopback server";
        return false;
    }
    TimeManager::setAllowPlainHttpLoopback(true);
    TimeManager* const clock = TimeManager::getInstance();
    clock->setServerUrl(server->url());
    // The clock already has the new URL here, so it is not left pointing at the old server that
    // this assignment destroys.
    timeServer() = std::move(server);
    clock->cancelRetry();

    // Waiting here, not over frames, keeps the run the same whatever the answer's latency.
    const int before = clock->getAnswerCount();
    // The answer count was read before this request, so even an immediate answer changes it and
    // ends the loop below.
    clock->getHttpTime();
    const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
    while (clock->getAnswerCount() == before) {
        if (std::chrono::steady_clock::now() > deadline) {
            error = "the clock got no answer from the loopback server";
            return false;
        }
        // No frames run while this loop blocks, so it must drain the queue itself; an answer
        // handed over through the queue would otherwise wait until the deadline.
        engine::MainThreadQueue::instance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Success means that an answer was counted, not that its date was usable; expect-clock tests
    // that.
    return true;
}

bool expectClock(const engine::ScriptLine& line, std::string& error)
{
    // The size test comes first, so args[0] is read only when it exists.
    if (line.args.size() != 1 || (line.args[0] != "ready" && line.args[0] != "not-ready")) {
        error = "expects ready or not-ready";
        return false;
    }
    const bool ready = TimeManager::getInstance()->timeReady;
    if (ready != (line.args[0] == "ready")) {
        error = ready ? "the clock is ready" : "the clock is not ready";
        return false;
    }
    return true;
}

} // namespace

void registerServiceScriptCommands(engine::ScriptRunner& runner)
{
    runner.addCommand("serve-time", serveTime);
    runner.addCommand("expect-clock", expectClock);
}

} // namespace game
