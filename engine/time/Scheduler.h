#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Repeat count meaning "forever".
constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max() - 1;

// Per-target timers. A repeating timer with interval i runs floor(elapsed / i)
// times per frame, each with dt = i, keeping the remainder; interval 0 runs
// once per frame with the frame's dt. Targets are identified by address and
// may be paused; a paused target's timers keep their state and do not run.
// Targets run in the order they were first scheduled, a target's timers in the
// order they were added, so a seeded run replays exactly.
class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // Priority of the engine's own updates (the action manager's); unscheduleAll() leaves them.
    static constexpr int kSystemPriority = std::numeric_limits<int>::min();

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs repeat + 1 times (kRepeatForever for ever) after `delay`. Rescheduling an
    // existing key on the same target only updates its interval. `paused` applies
    // only to a target the scheduler does not know yet.
    void schedule(const Callback& callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, const void* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, const void* target);
    // Also forgets the target's paused state (a destroyed node's address may come back).
    void unscheduleAllForTarget(const void* target);
    // Everything but the engine's own kSystemPriority updates.
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;

    // Every-frame update of a target, run before timers; lower priority runs first,
    // equal priorities in the order they were scheduled.
    void scheduleUpdate(const Callback& callback, const void* target, int priority, bool paused);
    void unscheduleUpdate(const void* target);

    // May be called before the target has any timer; the state is remembered.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Scales the frame time handed to update(); set from the game's speed toggle.
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // Advances every timer by dt (already scaled by the caller).
    void update(float dt);

private:
    struct Timer;
    struct TargetEntry;
    struct UpdateEntry;

    TargetEntry& entryFor(const void* target, bool paused);
    TargetEntry* findEntry(const void* target) const;
    Timer* findTimer(const TargetEntry& entry, const std::string& key) const;
    Timer* firstLiveTimer(const TargetEntry& entry) const;
    void runTimer(TargetEntry& entry, Timer& timer, float dt);
    void removeTimer(TargetEntry& entry, Timer& timer);
    void insertUpdate(std::unique_ptr<UpdateEntry> update);
    // Drops removed timers and updates and targets with nothing left to remember.
    void compact();

    std::vector<std::unique_ptr<TargetEntry>> targetOrder_;
    std::unordered_map<const void*, TargetEntry*> targets_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_;
    // Updates scheduled while updating join after the frame, so the running list never shifts.
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates_;
    float timeScale_ = 1.0f;
    bool updating_ = false;
    bool dirty_ = false;
};

} // namespace engine
