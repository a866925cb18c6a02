/*
 * Combines actions by driving their start, update and stop calls. Sequence, Spawn and Repeat turn
 * their own progress t back into seconds and hand each child its share, while RepeatForever passes
 * real time to its inner action through step. A non-null target_ means the composite is running;
 * it is tested again after child calls, because a callback may stop the whole action. Children
 * that end get a last update of 1 before their stop.
 */
#include "engine/time/ActionComposite.h"

#include <algorithm>
#include <cassert>

#include "engine/time/ActionTime.h"

namespace engine {

namespace {

// A forever-repeat of a very short action catches up at most this many loops in one step.
constexpr int kMaxLoopsPerStep = 1000;

// Needs no null check, since init leaves null actions out. The new composite takes the copies into
// its own RefPtr list.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& actions)
{
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions.size());
    for (const auto& action : actions) {
        copies.push_back(action->clone());
    }
    return copies;
}

} // namespace

// ---- Sequence -------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    return createAutoreleased<Sequence>(actions);
}

// starts_ holds when each child begins: durations 1, 2 and 0.5 give starts 0, 1 and 3 and a total
// of 3.5. Nulls are skipped in both lists, so their indexes match.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions)
{
    double total = 0.0;
    for (FiniteTimeAction* action : actions) {
        if (action == nullptr) {
            continue;
        }
        actions_.emplace_back(action);
        starts_.push_back(total);
        total += action->getDuration();
    }
    return initWithDuration(static_cast<float>(total));
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop()
{
    if (currentStarted_ && current_ < actions_.size()) {
        // Cleared before the call, so a stop coming back in from the child does not stop it twice.
        currentStarted_ = false;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

// Loops because one update may cross several children. With durations 1, 2 and 0.5, a first update
// at t = 0.5 is 1.75 s: the first child is started, finished and stopped, then the second starts
// and gets 0.75 s of its 2.
void Sequence::update(float t)
{
    const double now = t >= 1.0f ? duration_ : std::max(0.0f, t) * duration_;
    while (target_ != nullptr && current_ < actions_.size()) {
        FiniteTimeAction& action = *actions_[current_];
        const double start = starts_[current_];
        const double length = action.getDuration();
        if (!currentStarted_) {
            action.startWithTarget(target_);
            currentStarted_ = true;
        }
        // At t = 1 every remaining child ends, whatever rounding did to the summed times.
        const bool ends = t >= 1.0f || actiontime::reached(now, start + length);
        action.update(ends ? 1.0f : actiontime::progress(now - start, length));
        // A callback may have removed us (and so stopped us) from inside.
        if (target_ == nullptr || !ends) {
            return;
        }
        currentStarted_ = false;
        action.stop();
        ++current_;
    }
}

Sequence* Sequence::clone() const
{
    return Sequence::create(cloneAll(actions_));
}

// ---- Spawn ----------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    return createAutoreleased<Spawn>(actions);
}

// Lasts as long as the longest child: 1, 3 and 2 give 3.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions)
{
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (action == nullptr) {
            continue;
        }
        actions_.emplace_back(action);
        longest = std::max(longest, action->getDuration());
    }
    finished_.assign(actions_.size(), false);
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Reset here as well as in init, so that the action can be run again.
    finished_.assign(actions_.size(), false);
    for (const auto& action : actions_) {
        action->startWithTarget(target);
    }
}

void Spawn::stop()
{
    for (size_t i = 0; i < actions_.size(); ++i) {
        // Children that ended earlier were stopped in update and must not get a second stop.
        if (!finished_[i]) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

// Measures each child against its own length. In a 3 s spawn, t = 0.5 is 1.5 s, so a 1 s child
// gets its final update and is skipped from then on.
void Spawn::update(float t)
{
    const double now = t >= 1.0f ? duration_ : std::max(0.0f, t) * duration_;
    for (size_t i = 0; i < actions_.size() && target_ != nullptr; ++i) {
        if (finished_[i]) {
            continue;
        }
        FiniteTimeAction& action = *actions_[i];
        const double length = action.getDuration();
        const bool ends = t >= 1.0f || actiontime::reached(now, length);
        action.update(ends ? 1.0f : actiontime::progress(now, length));
        if (ends && target_ != nullptr) {
            finished_[i] = true;
            action.stop();
        }
    }
}

Spawn* Spawn::clone() const
{
    return Spawn::create(cloneAll(actions_));
}

// ---- Repeat ---------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    return createAutoreleased<Repeat>(action, times);
}

// Four times 0.5 s lasts 2 s. With times 0 the duration is 0 and update never starts the inner
// action.
bool Repeat::init(FiniteTimeAction* action, unsigned times)
{
    assert(action != nullptr);
    if (action == nullptr) {
        return false;
    }
    inner_ = action;
    times_ = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    loopsDone_ = 0;
    innerStarted_ = false;
}

void Repeat::stop()
{
    if (innerStarted_) {
        innerStarted_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

// Starts the inner action afresh for each loop and may finish several in one call. With 0.5 s
// loops and 4 times, t = 0.6 is 1.2 s: two loops are complete and the third, begun at 1.0, gets
// 0.2 s.
void Repeat::update(float t)
{
    const double length = inner_->getDuration();
    const double now = t >= 1.0f ? duration_ : std::max(0.0f, t) * duration_;
    while (target_ != nullptr && loopsDone_ < times_) {
        if (!innerStarted_) {
            inner_->startWithTarget(target_);
            innerStarted_ = true;
        }
        // Multiplied from the count rather than summed up, so rounding errors do not build up over
        // many loops.
        const double loopStart = static_cast<double>(loopsDone_) * length;
        const bool ends = t >= 1.0f || actiontime::reached(now, loopStart + length);
        inner_->update(ends ? 1.0f : actiontime::progress(now - loopStart, length));
        if (target_ == nullptr || !ends) {
            return;
        }
        innerStarted_ = false;
        inner_->stop();
        ++loopsDone_;
    }
}

Repeat* Repeat::clone() const
{
    return Repeat::create(inner_->clone(), times_);
}

// ---- RepeatForever --------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action)
{
    assert(action != nullptr);
    if (action == nullptr) {
        return false;
    }
    inner_ = action;
    // No duration is set, as the repeat has no end of its own.
    return true;
}

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop()
{
    // Without a target the inner action is not running, so a second stop does not reach it.
    if (target_ != nullptr) {
        inner_->stop();
    }
    Action::stop();
}

// Carries the time left over from one loop into the next. With a 0.5 s action, dt = 1.2 leaves
// 0.7, then 0.2, which goes to the third run.
void RepeatForever::step(float dt)
{
    if (target_ == nullptr) {
        return;
    }
    inner_->step(dt);
    for (int loop = 0; target_ != nullptr && inner_->isDone(); ++loop) {
        // Read before the restart, which begins a new run of the same object.
        const float overflow = inner_->getOverflow();
        inner_->stop();
        inner_->startWithTarget(target_);
        // Tested after the restart, so the inner action is running again when the loop breaks. An
        // inner action of duration 0 would be done again at once, so it restarts once per step.
        if (overflow <= 0.0f || inner_->getDuration() <= 0.0f || loop >= kMaxLoopsPerStep) {
            break;
        }
        inner_->step(overflow);
    }
}

RepeatForever* RepeatForever::clone() const
{
    return RepeatForever::create(inner_->clone());
}

} // namespace engine
