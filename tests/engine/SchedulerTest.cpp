/*
 * Drives a Scheduler by hand with chosen frame times and checks which callbacks run, in what order
 * and with what dt. Time moves only when update() is called, so no clock or Director is needed.
 * Callbacks made by CallLog note their name and dt, and the tests compare that record with the
 * expected one. A timer is known by its target's address together with its key, which is why plain
 * ints can serve as targets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/Scheduler.h"

namespace {

using engine::Scheduler;

// Records every call of the callbacks it hands out.
struct CallLog {
    std::vector<std::string> names;
    std::vector<float> dts;

    // The returned function keeps a pointer to this log and its own copy of the name, so the log
    // must stay in place for as long as the callback can still run.
    Scheduler::Callback callback(const std::string& name)
    {
        return [this, name](float dt) {
            names.push_back(name);
            dts.push_back(dt);
        };
    }
    size_t count(const std::string& name) const
    {
        size_t n = 0;
        for (const auto& called : names) {
            n += called == name ? 1 : 0;
        }
        return n;
    }
};

class SchedulerTest : public ::testing::Test {
protected:
    // Many short frames are not the same as one long one: a single update() with the summed time
    // would make a repeating timer catch up within one call.
    void advance(float dt, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            scheduler.update(dt);
        }
    }

    Scheduler scheduler;
    CallLog log;
    // The tests use only the addresses of these two, never their values.
    int targetA = 0;
    int targetB = 0;
};

TEST_F(SchedulerTest, LongFrameCatchesUpInIntervalStepsAndKeepsTheRemainder)
{
    scheduler.schedule(log.callback("tick"), &targetA, 0.1f, false, "tick");
    // 0.35 holds three whole intervals of 0.1 and leaves 0.05. Each catch-up call gets the
    // interval as its dt, not the length of the frame.
    scheduler.update(0.35f);
    ASSERT_EQ(log.names.size(), 3u);
    for (const float dt : log.dts) {
        EXPECT_FLOAT_EQ(dt, 0.1f);
    }
    // The 0.05 left over plus this 0.05 make one more interval.
    scheduler.update(0.05f);
    EXPECT_EQ(log.names.size(), 4u);
    // The remainder was used up by the fourth run, so this is only half an interval and nothing
    // runs.
    scheduler.update(0.05f);
    EXPECT_EQ(log.names.size(), 4u);
}

TEST_F(SchedulerTest, IntervalZeroRunsOncePerFrameWithTheFrameTime)
{
    scheduler.schedule(log.callback("frame"), &targetA, 0.0f, false, "frame");
    // With interval 0 there are no steps to catch up with: even a long frame is one call that gets
    // all of its time.
    scheduler.update(0.5f);
    scheduler.update(0.016f);
    ASSERT_EQ(log.names.size(), 2u);
    EXPECT_FLOAT_EQ(log.dts[0], 0.5f);
    EXPECT_FLOAT_EQ(log.dts[1], 0.016f);
}

TEST_F(SchedulerTest, TimeScaleIsOnlyStored)
{
    scheduler.setTimeScale(2.0f);
    scheduler.schedule(log.callback("tick"), &targetA, 0.1f, false, "tick");
    // If update() applied the scale, 0.1 would count as 0.2 and give two runs. One run shows that
    // it takes dt as it is given.
    scheduler.update(0.1f);
    EXPECT_EQ(log.names.size(), 1u);
    EXPECT_FLOAT_EQ(scheduler.getTimeScale(), 2.0f);
}

struct RepeatCase {
    const char* name;
    float interval;
    // Runs after the first one: 2 gives three runs in all, 0 gives a single run.
    unsigned repeat;
    // Takes the place of the interval before the first run: delay 1.0 with interval 0.5 runs at
    // 1.0, 1.5 and 2.0. At 0 the first run waits one interval.
    float delay;
    float frame;
    // Times (from the start) of the frames on which a run is expected.
    std::vector<float> runTimes;
};

TEST_F(SchedulerTest, RepeatAndDelayGiveRepeatPlusOneRunsAfterTheDelay)
{
    // In the last case one frame of 1.0 holds ten intervals of 0.1, yet only repeat + 1 = 2 runs
    // come, both in that frame.
    const std::vector<RepeatCase> cases = {
        {"repeat 2, no delay", 0.5f, 2, 0.0f, 0.25f, {0.5f, 1.0f, 1.5f}},
        {"repeat 2 after a delay", 0.5f, 2, 1.0f, 0.25f, {1.0f, 1.5f, 2.0f}},
        {"one-shot", 0.0f, 0, 0.75f, 0.25f, {0.75f}},
        {"one-shot without delay runs next frame", 0.0f, 0, 0.0f, 0.25f, {0.25f}},
        {"delay then every frame", 0.0f, 2, 0.5f, 0.25f, {0.5f, 0.75f, 1.0f}},
        {"catch-up stops at the repeat count", 0.1f, 1, 0.0f, 1.0f, {1.0f, 1.0f}},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler local;
        std::vector<float> seen;
        float now = 0.0f;
        local.schedule([&](float) { seen.push_back(now); }, &targetA, c.interval, c.repeat, c.delay, false, "t");
        // Twenty frames of 0.25 make 5 s, well past the last expected run at 2.0, so a surplus run
        // would be seen.
        for (int frame = 0; frame < 20; ++frame) {
            // Moved on before update(), so a run is stamped with the end of the frame it falls in.
            now += c.frame;
            local.update(c.frame);
        }
        ASSERT_EQ(seen.size(), c.runTimes.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i], c.runTimes[i], 1e-4f) << "run " << i;
        }
        // A timer that has used up its repeats removes itself.
        EXPECT_FALSE(local.isScheduled("t", &targetA));
    }
}

TEST_F(SchedulerTest, OneShotGetsItsDelayAsDtAndCanScheduleItselfAgain)
{
    int runs = 0;
    std::vector<float> dts;
    std::function<void(float)> once = [&](float dt) {
        dts.push_back(dt);
        if (++runs < 3) {
            // This reuses the key of the one-shot that is being run right now. The new timer must
            // survive the end of the old one, or the chain would stop after one run.
            scheduler.schedule(once, &targetA, 0.0f, 0, 0.2f, false, "again");
        }
    };
    scheduler.schedule(once, &targetA, 0.0f, 0, 0.2f, false, "again");
    // Three delays of 0.2 need about six frames; ten leave room for an unwanted fourth run to
    // show.
    advance(0.1f, 10);
    EXPECT_EQ(runs, 3);
    ASSERT_FALSE(dts.empty());
    EXPECT_FLOAT_EQ(dts[0], 0.2f);
    EXPECT_FALSE(scheduler.isScheduled("again", &targetA));
}

TEST_F(SchedulerTest, CallbackCanUnscheduleItselfMidCatchUp)
{
    int runs = 0;
    scheduler.schedule(
        [&](float) {
            if (++runs == 2) {
                scheduler.unschedule("self", &targetA);
            }
        },
        &targetA, 0.1f, false, "self");
    // 0.55 holds five intervals, so the catch-up has to stop after the second run, in the middle
    // of this one update().
    scheduler.update(0.55f);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(scheduler.isScheduled("self", &targetA));
    scheduler.update(1.0f);
    EXPECT_EQ(runs, 2);
}

TEST_F(SchedulerTest, CallbackCanUnscheduleOthersAndScheduleNewOnes)
{
    scheduler.schedule(
        [&](float) {
            log.names.push_back("first");
            // Both "later" and "other" were due after "first" in this same frame, so removing them
            // here must also take away the turn they had coming.
            scheduler.unschedule("later", &targetA);
            scheduler.unscheduleAllForTarget(&targetB);
            scheduler.schedule(log.callback("added"), &targetA, 0.0f, false, "added");
        },
        &targetA, 0.0f, false, "first");
    scheduler.schedule(log.callback("later"), &targetA, 0.0f, false, "later");
    scheduler.schedule(log.callback("other"), &targetB, 0.0f, false, "other");

    scheduler.update(0.1f);
    // Removed ones never ran; the new one waits for the next frame.
    EXPECT_EQ(log.names, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(scheduler.isScheduled("later", &targetA));
    EXPECT_FALSE(scheduler.isScheduled("other", &targetB));
    EXPECT_TRUE(scheduler.isScheduled("added", &targetA));

    scheduler.update(0.1f);
    // Rescheduling "added" from inside "first" only updates it: still one timer.
    EXPECT_EQ(log.names, (std::vector<std::string>{"first", "first", "added"}));
}

TEST_F(SchedulerTest, UnschedulingEverythingFromACallbackIsSafe)
{
    scheduler.schedule(
        [&](float) {
            log.names.push_back("a");
            scheduler.unscheduleAll();
        },
        &targetA, 0.0f, false, "a");
    scheduler.schedule(log.callback("b"), &targetA, 0.0f, false, "b");
    scheduler.scheduleUpdate(log.callback("update"), &targetB, 0, false);
    // The engine's own update (actions) survives.
    int engineSelf = 0;
    scheduler.scheduleUpdate(log.callback("engine"), &engineSelf, Scheduler::kSystemPriority, false);
    scheduler.schedule(log.callback("engine timer"), &engineSelf, 0.0f, false, "t");
    advance(0.1f, 2);
    // In the first frame both updates run, then "a", which removes "b" and the engine's timer
    // before their turn. In the second only the update at system priority is left: the priority
    // protects that update, not the other timers of its target.
    EXPECT_EQ(log.names, (std::vector<std::string>{"engine", "update", "a", "engine"}));
}

TEST_F(SchedulerTest, ReschedulingAKeyUpdatesItsIntervalInsteadOfAddingATimer)
{
    scheduler.schedule(log.callback("tick"), &targetA, 0.1f, false, "tick");
    scheduler.schedule(log.callback("tick"), &targetA, 0.5f, false, "tick");
    // At the old interval of 0.1 this would be four runs. At 0.5 it is none, and the next 0.55
    // brings the total to 1.0, which is two runs.
    scheduler.update(0.45f);
    EXPECT_EQ(log.names.size(), 0u);
    scheduler.update(0.55f);
    EXPECT_EQ(log.names.size(), 2u);
    // The same key on another target is a separate timer.
    scheduler.schedule(log.callback("tickB"), &targetB, 0.5f, false, "tick");
    scheduler.update(0.5f);
    EXPECT_EQ(log.count("tick"), 3u);
    EXPECT_EQ(log.count("tickB"), 1u);
}

TEST_F(SchedulerTest, PausedTargetKeepsItsTimersAndTheirProgress)
{
    scheduler.schedule(log.callback("tick"), &targetA, 0.1f, false, "tick");
    scheduler.scheduleUpdate(log.callback("update"), &targetA, 0, false);
    scheduler.update(0.06f);
    log.names.clear();

    scheduler.pauseTarget(&targetA);
    EXPECT_TRUE(scheduler.isTargetPaused(&targetA));
    // None of these five seconds may count towards the timer, or resuming would set off a burst of
    // catch-up runs.
    advance(1.0f, 5);
    EXPECT_TRUE(log.names.empty());
    EXPECT_TRUE(scheduler.isScheduled("tick", &targetA));

    scheduler.resumeTarget(&targetA);
    // 0.06 kept from before the pause + 0.04 = one run.
    scheduler.update(0.04f);
    EXPECT_EQ(log.names, (std::vector<std::string>{"update", "tick"}));
}

TEST_F(SchedulerTest, PauseStateIsRememberedBeforeAnyTimerExists)
{
    scheduler.pauseTarget(&targetA);
    // Scheduled as not paused, yet it must wait: the pause already set for the target wins over
    // the argument.
    scheduler.schedule(log.callback("a"), &targetA, 0.0f, false, "a");
    // An unknown target scheduled as paused (a node not yet running) starts paused.
    scheduler.schedule(log.callback("b"), &targetB, 0.0f, true, "b");
    advance(0.1f, 2);
    EXPECT_TRUE(log.names.empty());

    scheduler.resumeTarget(&targetA);
    scheduler.resumeTarget(&targetB);
    scheduler.update(0.1f);
    EXPECT_EQ(log.names, (std::vector<std::string>{"a", "b"}));

    // Unscheduling everything forgets the pause: the address may belong to a new node later.
    scheduler.pauseTarget(&targetA);
    scheduler.unscheduleAllForTarget(&targetA);
    EXPECT_FALSE(scheduler.isTargetPaused(&targetA));
}

TEST_F(SchedulerTest, TargetsRunInFirstScheduledOrderAndTimersInAddedOrder)
{
    int targets[3] = {};
    // Scheduled against address order on purpose.
    scheduler.schedule(log.callback("2:first"), &targets[2], 0.0f, false, "first");
    scheduler.schedule(log.callback("0:only"), &targets[0], 0.0f, false, "only");
    scheduler.schedule(log.callback("2:second"), &targets[2], 0.0f, false, "second");
    scheduler.schedule(log.callback("1:only"), &targets[1], 0.0f, false, "only");
    scheduler.update(0.1f);
    // Target 2's second timer runs before target 0's although it was added after it: the order
    // goes by target first and by timer within the target.
    EXPECT_EQ(log.names, (std::vector<std::string>{"2:first", "2:second", "0:only", "1:only"}));
}

TEST_F(SchedulerTest, UpdatesRunBeforeTimersLowerPriorityFirst)
{
    int targets[4] = {};
    scheduler.schedule(log.callback("timer"), &targets[0], 0.0f, false, "timer");
    scheduler.scheduleUpdate(log.callback("p5"), &targets[1], 5, false);
    scheduler.scheduleUpdate(log.callback("p-1"), &targets[2], -1, false);
    scheduler.scheduleUpdate(log.callback("p5 later"), &targets[3], 5, false);
    scheduler.update(0.1f);
    // The timer comes last although it was scheduled first, and the two updates of equal priority
    // keep the order in which they were added.
    EXPECT_EQ(log.names, (std::vector<std::string>{"p-1", "p5", "p5 later", "timer"}));

    log.names.clear();
    scheduler.unscheduleUpdate(&targets[1]);
    scheduler.pauseTarget(&targets[2]);
    scheduler.update(0.1f);
    EXPECT_EQ(log.names, (std::vector<std::string>{"p5 later", "timer"}));
}

TEST_F(SchedulerTest, UpdateCanUnscheduleItselfAndScheduleAnother)
{
    scheduler.scheduleUpdate(
        [&](float) {
            log.names.push_back("a");
            scheduler.unscheduleUpdate(&targetA);
            // Priority -10 sorts ahead of the update now running, but "b" still waits for the next
            // frame, so three frames give a, b, b.
            scheduler.scheduleUpdate(log.callback("b"), &targetB, -10, false);
        },
        &targetA, 0, false);
    advance(0.1f, 3);
    EXPECT_EQ(log.names, (std::vector<std::string>{"a", "b", "b"}));
}

} // namespace
