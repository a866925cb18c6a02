/*
 * Runs callbacks per target address: at most one current every-frame update for each target, and
 * any number of timers told apart by key. update() first calls the updates in priority order, then
 * walks the targets and lets runTimer() turn elapsed time into runs. targetOrder_ owns the target
 * entries and targets_ indexes them; updates_ or pendingUpdates_ owns the update entries.
 * Callbacks may schedule and unschedule freely because, while updating_ is set, removal only sets
 * flags and new updates are queued, and compact() settles both after the frame.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {

// Float frame times summed up drift by a few ulps; without slack 0.35 - 3 x 0.1 + 0.05
// would fall short of the next 0.1 run.
constexpr double kTimeSlack = 1e-6;

} // namespace

// A timer runs repeat + 1 times: with repeat = 2, the third run makes runs 3, which exceeds 2 and
// removes it. While useDelay is set, elapsed counts towards delay; after that it counts towards
// interval.
struct Scheduler::Timer {
    Callback callback;
    std::string key;
    double interval = 0.0;
    double elapsed = 0.0;
    double delay = 0.0;
    unsigned repeat = kRepeatForever;
    unsigned runs = 0;
    bool useDelay = false;
    bool removed = false;
};

// Linked both ways with its TargetEntry by raw pointers. Once removed is set the target no longer
// points here, and the flag must be tested before entry is followed.
struct Scheduler::UpdateEntry {
    Callback callback;
    TargetEntry* entry = nullptr;
    int priority = 0;
    bool removed = false;
};

// Stays in the index while it has a timer, an update or a paused state to remember. The target
// itself is only an address and is not kept alive.
struct Scheduler::TargetEntry {
    const void* target = nullptr;
    bool paused = false;
    // Out of the index; dropped from the order at the next compaction.
    bool dead = false;
    std::vector<std::unique_ptr<Timer>> timers;
    UpdateEntry* update = nullptr;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() = default;

Scheduler::TargetEntry* Scheduler::findEntry(const void* target) const
{
    const auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : it->second;
}

// Finds or creates the entry; paused counts only on creation. The reference outlives growth of
// targetOrder_, since each entry is its own heap object.
Scheduler::TargetEntry& Scheduler::entryFor(const void* target, bool paused)
{
    if (TargetEntry* entry = findEntry(target)) {
        return *entry;
    }
    auto entry = std::make_unique<TargetEntry>();
    entry->target = target;
    entry->paused = paused;
    TargetEntry& ref = *entry;
    targetOrder_.push_back(std::move(entry));
    targets_[target] = &ref;
    return ref;
}

Scheduler::Timer* Scheduler::findTimer(const TargetEntry& entry, const std::string& key) const
{
    for (const auto& timer : entry.timers) {
        // A timer flagged during this frame no longer counts, so its key can be scheduled again at
        // once as a new timer.
        if (!timer->removed && timer->key == key) {
            return timer.get();
        }
    }
    return nullptr;
}

void Scheduler::schedule(const Callback& callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key)
{
    TargetEntry& entry = entryFor(target, paused);
    const double safeInterval = std::max(0.0f, interval);
    // The first callback, repeat count, delay and elapsed time all stay; the callback passed now
    // is ignored.
    if (Timer* existing = findTimer(entry, key)) {
        existing->interval = safeInterval;
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->callback = callback;
    timer->key = key;
    timer->interval = safeInterval;
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->useDelay = delay > 0.0f;
    entry.timers.push_back(std::move(timer));
}

void Scheduler::schedule(const Callback& callback, const void* target, float interval, bool paused,
                         const std::string& key)
{
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::removeTimer(TargetEntry& entry, Timer& timer)
{
    if (updating_) {
        // The timer may be the one running; it goes at the end of the frame.
        timer.removed = true;
        dirty_ = true;
        return;
    }
    std::erase_if(entry.timers, [&timer](const std::unique_ptr<Timer>& t) { return t.get() == &timer; });
    // A paused entry is kept even when empty, otherwise the target would come back unpaused when
    // next scheduled.
    if (entry.timers.empty() && entry.update == nullptr && !entry.paused) {
        targets_.erase(entry.target);
        entry.dead = true;
        dirty_ = true;
    }
}

void Scheduler::unschedule(const std::string& key, const void* target)
{
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return;
    }
    if (Timer* timer = findTimer(*entry, key)) {
        removeTimer(*entry, *timer);
    }
}

void Scheduler::unscheduleAllForTarget(const void* target)
{
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return;
    }
    // Outside an update this may already retire the entry, but targetOrder_ still owns it, so the
    // pointer stays usable and the second erase below finds nothing.
    unscheduleUpdate(target);
    entry->paused = false;
    if (updating_) {
        for (auto& timer : entry->timers) {
            timer->removed = true;
        }
        // The entry stays in the index until compact(). If a callback schedules on the same target
        // before then, the entry is reused and survives.
        dirty_ = true;
        return;
    }
    entry->timers.clear();
    targets_.erase(target);
    entry->dead = true;
    dirty_ = true;
}

void Scheduler::unscheduleAll()
{
    // Collects addresses first and looks each one up again, since an entry may be gone by the time
    // its turn comes.
    std::vector<const void*> targets;
    targets.reserve(targets_.size());
    for (const auto& entry : targetOrder_) {
        if (!entry->dead) {
            targets.push_back(entry->target);
        }
    }
    for (const void* target : targets) {
        TargetEntry* entry = findEntry(target);
        if (entry == nullptr) {
            continue;
        }
        if (entry->update != nullptr && entry->update->priority == kSystemPriority) {
            // Keep the engine's own update; only the timers go.
            while (Timer* timer = firstLiveTimer(*entry)) {
                // removeTimer() either erases the timer or flags it, so each pass leaves one live
                // timer fewer and the loop ends.
                removeTimer(*entry, *timer);
            }
            continue;
        }
        unscheduleAllForTarget(target);
    }
}

Scheduler::Timer* Scheduler::firstLiveTimer(const TargetEntry& entry) const
{
    for (const auto& timer : entry.timers) {
        if (!timer->removed) {
            return timer.get();
        }
    }
    return nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const
{
    const TargetEntry* entry = findEntry(target);
    return entry != nullptr && findTimer(*entry, key) != nullptr;
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> update)
{
    if (updating_) {
        pendingUpdates_.push_back(std::move(update));
        return;
    }
    const int priority = update->priority;
    // updates_ is sorted by priority, and upper_bound lands after equal values: inserting 1 into
    // 0, 1, 1, 2 puts it at index 3, behind the earlier ones.
    const auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                     [](int p, const std::unique_ptr<UpdateEntry>& u) { return p < u->priority; });
    updates_.insert(at, std::move(update));
}

void Scheduler::scheduleUpdate(const Callback& callback, const void* target, int priority, bool paused)
{
    TargetEntry& entry = entryFor(target, paused);
    if (entry.update != nullptr) {
        // Replace rather than duplicate; the old one may be running right now.
        entry.update->removed = true;
        entry.update = nullptr;
        dirty_ = true;
        if (!updating_) {
            std::erase_if(updates_, [](const std::unique_ptr<UpdateEntry>& u) { return u->removed; });
        }
    }
    auto update = std::make_unique<UpdateEntry>();
    update->callback = callback;
    update->entry = &entry;
    update->priority = priority;
    entry.update = update.get();
    insertUpdate(std::move(update));
}

void Scheduler::unscheduleUpdate(const void* target)
{
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr || entry->update == nullptr) {
        return;
    }
    entry->update->removed = true;
    entry->update = nullptr;
    dirty_ = true;
    if (updating_) {
        return;
    }
    std::erase_if(updates_, [](const std::unique_ptr<UpdateEntry>& u) { return u->removed; });
    // Reached only outside an update; during one, compact() makes the same check for every live
    // entry.
    if (entry->timers.empty() && !entry->paused) {
        targets_.erase(target);
        entry->dead = true;
    }
}

void Scheduler::pauseTarget(const void* target)
{
    // Creates an entry with no timers if need be, purely to hold the paused flag.
    entryFor(target, true).paused = true;
}

void Scheduler::resumeTarget(const void* target)
{
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return;
    }
    entry->paused = false;
    // The flag may have been the only reason to keep the entry.
    if (!updating_ && entry->timers.empty() && entry->update == nullptr) {
        targets_.erase(target);
        entry->dead = true;
        dirty_ = true;
    }
}

bool Scheduler::isTargetPaused(const void* target) const
{
    const TargetEntry* entry = findEntry(target);
    return entry != nullptr && entry->paused;
}

// Adds dt to the timer and runs it as often as the time allows. With delay 0.5, interval 0.25 and
// a frame of 1.0, it runs once with 0.5 when the delay is over, then twice with 0.25, and nothing
// remains. The first run thus comes at the end of the delay, not one interval later. Called from
// update(), where removal only flags the timer, so the references hold throughout.
void Scheduler::runTimer(TargetEntry& entry, Timer& timer, float dt)
{
    // One run; false when the timer or its target stopped during it.
    const auto fire = [this, &entry, &timer](float runDt) {
        ++timer.runs;
        if (timer.repeat != kRepeatForever && timer.runs > timer.repeat) {
            // Removed before the call, so the callback may schedule the same key anew.
            removeTimer(entry, timer);
        }
        timer.callback(runDt);
        return !timer.removed && !entry.paused;
    };

    timer.elapsed += dt;
    if (timer.useDelay) {
        if (timer.elapsed + kTimeSlack < timer.delay) {
            return;
        }
        // The slack can let a run start slightly early; max() stops that from leaving negative
        // time.
        timer.elapsed = std::max(0.0, timer.elapsed - timer.delay);
        timer.useDelay = false;
        if (!fire(static_cast<float>(timer.delay))) {
            return;
        }
        // For an every-frame timer the delayed run stands in for this frame's run, and the time
        // left over is dropped.
        if (timer.interval <= 0.0) {
            timer.elapsed = 0.0;
            return;
        }
    }
    if (timer.interval <= 0.0) {
        timer.elapsed = 0.0;
        fire(dt);
        return;
    }
    // The interval is read afresh on each pass because the callback may reschedule its own key
    // with another one; at 0 the loop has to stop or it would never end.
    while (timer.interval > 0.0 && timer.elapsed + kTimeSlack >= timer.interval) {
        // Taken off before the call, so if the callback pauses the target, the time not yet used
        // is kept for after the resume.
        timer.elapsed = std::max(0.0, timer.elapsed - timer.interval);
        if (!fire(static_cast<float>(timer.interval))) {
            return;
        }
    }
}

void Scheduler::update(float dt)
{
    updating_ = true;
    // Index loops: lists may grow while callbacks run; what joins waits for the next frame.
    for (size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry& update = *updates_[i];
        if (!update.removed && !update.entry->paused) {
            update.callback(dt);
        }
    }
    const size_t targetCount = targetOrder_.size();
    for (size_t i = 0; i < targetCount; ++i) {
        TargetEntry& entry = *targetOrder_[i];
        if (entry.dead) {
            continue;
        }
        const size_t timerCount = entry.timers.size();
        // The pause is tested before each timer, so a callback that pauses its own target also
        // holds back the timers after it.
        for (size_t j = 0; j < timerCount && !entry.paused; ++j) {
            Timer& timer = *entry.timers[j];
            if (!timer.removed) {
                runTimer(entry, timer, dt);
            }
        }
    }
    updating_ = false;
    // The size test catches targets first seen during this frame, which do not set dirty_
    // themselves.
    if (dirty_ || !pendingUpdates_.empty() || targetOrder_.size() != targetCount) {
        compact();
    }
}

void Scheduler::compact()
{
    dirty_ = false;
    for (auto& entry : targetOrder_) {
        if (entry->dead) {
            continue;
        }
        std::erase_if(entry->timers, [](const std::unique_ptr<Timer>& t) { return t->removed; });
        // Covers entries whose last timer or update went during the frame. An update still waiting
        // in pendingUpdates_ counts, as entry->update already points to it.
        if (entry->timers.empty() && entry->update == nullptr && !entry->paused) {
            targets_.erase(entry->target);
            entry->dead = true;
        }
    }
    std::erase_if(targetOrder_, [](const std::unique_ptr<TargetEntry>& e) { return e->dead; });
    std::erase_if(updates_, [](const std::unique_ptr<UpdateEntry>& u) { return u->removed; });
    std::vector<std::unique_ptr<UpdateEntry>> pending;
    // updating_ is false by now, so insertUpdate() places these straight into updates_ by
    // priority, and they first run on the next frame.
    pending.swap(pendingUpdates_);
    for (auto& update : pending) {
        if (!update->removed) {
            insertUpdate(std::move(update));
        }
    }
}

} // namespace engine
