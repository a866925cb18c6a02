/*
 * The signal handler only stores the signal number; a callback the scheduler runs each frame reads
 * it and ends the Director from ordinary code, where logging is allowed. The Director and its
 * scheduler must be usable before installStopSignals runs.
 */
#include "engine/platform/StopSignals.h"

#include <climits>
#include <csignal>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/time/Scheduler.h"

namespace engine {

namespace {

volatile std::sig_atomic_t caught = 0;
int stoppedBy = 0;
const int kCheckTarget = 0;

extern "C" void onStopSignal(int signal)
{
    caught = signal;
}

void checkForStop(float)
{
    const int signal = caught;
    // Once a stop is recorded, later signals neither replace it nor call end() again.
    if (signal == 0 || stoppedBy != 0) {
        return;
    }
    stoppedBy = signal;
    logError("stopped by %s", signal == SIGTERM ? "SIGTERM" : "SIGINT");
    Director::getInstance()->end();
}

} // namespace

void installStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Checked first thing every frame, paused scenes or not.
    Director::getInstance()->getScheduler()->scheduleUpdate(checkForStop, &kCheckTarget, INT_MIN + 1, false);
}

int stopSignal()
{
    return stoppedBy;
}

} // namespace engine
