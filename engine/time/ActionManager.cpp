/*
 * Keeps running actions grouped by the node they act on and steps them on each update. order_ owns
 * the entries and fixes the stepping order, while targets_ indexes the live ones by node address
 * and points at the same heap objects. While updating_ is set, removal only empties slots and
 * marks entries dead, so the indices and references that update() holds stay valid; compact()
 * clears the leftovers afterwards. Outside an update a slot is erased at once and an idle target
 * let go, though its dead entry waits in order_ for the next update.
 */
#include "engine/time/ActionManager.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/Node.h"
#include "engine/time/Action.h"

namespace engine {

// One target with its actions, both retained here. Entries are held by unique_ptr, so the raw
// pointers in targets_ stay good when order_ reallocates.
struct ActionManager::TargetEntry {
    RefPtr<Node> target;
    // Null slots are actions removed during an update; compacted after it.
    std::vector<RefPtr<Action>> actions;
    // Number of non-null slots: addAction() raises it and removeAt() lowers it. With three slots
    // and one emptied during an update, this is 2 while actions.size() is still 3.
    size_t live = 0;
    bool paused = false;
    // Out of the index; dropped from the order at the next compaction.
    bool dead = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    // Releasing a target may run its destructor, which may call back here: empty first.
    std::vector<std::unique_ptr<TargetEntry>> order;
    order.swap(order_);
    targets_.clear();
    order.clear();
}

ActionManager::TargetEntry* ActionManager::findEntry(const Node* target) const
{
    const auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    assert(action != nullptr && target != nullptr);
    if (action == nullptr || target == nullptr) {
        return;
    }
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        auto created = std::make_unique<TargetEntry>();
        created->target = target;
        created->paused = paused;
        entry = created.get();
        order_.push_back(std::move(created));
        // If the old entry went dead during an update, findEntry() no longer sees it, so the
        // target gets this fresh one at the end of the order.
        targets_[target] = entry;
    }
    // Stored and counted before it starts, so a lookup made from startWithTarget() already finds
    // it.
    entry->actions.emplace_back(action);
    ++entry->live;
    action->startWithTarget(target);
}

void ActionManager::removeAt(TargetEntry& entry, size_t index)
{
    // Keep the action alive through its stop(); the slot empties first so stop() can't find it again.
    const RefPtr<Action> action = entry.actions[index];
    if (!action) {
        return;
    }
    // update() walks the slots by index; erasing here would shift the later actions down and make
    // it skip one.
    if (updating_) {
        entry.actions[index].reset();
        dirty_ = true;
    } else {
        entry.actions.erase(entry.actions.begin() + static_cast<std::ptrdiff_t>(index));
    }
    --entry.live;
    action->stop();
}

void ActionManager::dropIfEmpty(TargetEntry& entry)
{
    if (entry.live > 0 || entry.dead) {
        return;
    }
    // The key is read from entry.target, so this has to come before the move below gives the
    // pointer up.
    targets_.erase(entry.target.get());
    entry.dead = true;
    dirty_ = true;
    if (!updating_) {
        // Release now; the empty shell leaves the order at the next update.
        const RefPtr<Node> released = std::move(entry.target);
    }
}

void ActionManager::removeAction(Action* action)
{
    if (action == nullptr) {
        return;
    }
    TargetEntry* entry = findEntry(action->getOriginalTarget());
    if (entry == nullptr) {
        return;
    }
    // dropIfEmpty() may give up the entry's hold on the node; this one lasts until the function
    // returns.
    const RefPtr<Node> keep = entry->target;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].get() == action) {
            removeAt(*entry, i);
            break;
        }
    }
    dropIfEmpty(*entry);
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return;
    }
    const RefPtr<Node> keep = entry->target;
    // From the back, so erasing outside an update keeps the indices ahead valid.
    for (size_t i = entry->actions.size(); i-- > 0;) {
        // stop() may remove further actions and shorten the list. If stopping index 2 also clears
        // the other two, indices 1 and 0 are skipped.
        if (i < entry->actions.size()) {
            removeAt(*entry, i);
        }
    }
    dropIfEmpty(*entry);
}

void ActionManager::removeAllActions()
{
    // A retained snapshot, because a stop() that adds an action to a new target would grow order_
    // in the middle of a loop over it.
    std::vector<RefPtr<Node>> targets;
    for (const auto& entry : order_) {
        if (!entry->dead) {
            targets.push_back(entry->target);
        }
    }
    for (const RefPtr<Node>& target : targets) {
        removeAllActionsFromTarget(target.get());
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return;
    }
    const RefPtr<Node> keep = entry->target;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i] && entry->actions[i]->getTag() == tag) {
            removeAt(*entry, i);
            break;
        }
    }
    dropIfEmpty(*entry);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return;
    }
    const RefPtr<Node> keep = entry->target;
    for (size_t i = entry->actions.size(); i-- > 0;) {
        if (i < entry->actions.size() && entry->actions[i] && entry->actions[i]->getTag() == tag) {
            removeAt(*entry, i);
        }
    }
    dropIfEmpty(*entry);
}

// The pointer returned is borrowed: the manager's reference goes when the action ends or is
// removed. Slots emptied during an update are passed over.
Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    const TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return nullptr;
    }
    for (const RefPtr<Action>& action : entry->actions) {
        if (action && action->getTag() == tag) {
            return action.get();
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const TargetEntry* entry = findEntry(target);
    return entry == nullptr ? 0 : entry->live;
}

size_t ActionManager::getNumberOfRunningActions() const
{
    size_t count = 0;
    for (const auto& [target, entry] : targets_) {
        count += entry->live;
    }
    return count;
}

// Does nothing for a target without actions, so such a pause is not remembered. Called from a
// step, it also holds back the target's later actions in that frame.
void ActionManager::pauseTarget(Node* target)
{
    if (TargetEntry* entry = findEntry(target)) {
        entry->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target)
{
    if (TargetEntry* entry = findEntry(target)) {
        entry->paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    const TargetEntry* entry = findEntry(target);
    return entry != nullptr && entry->paused;
}

void ActionManager::update(float dt)
{
    updating_ = true;
    // Index loops over what existed at the start: what is added meanwhile waits a frame.
    const size_t targetCount = order_.size();
    for (size_t i = 0; i < targetCount; ++i) {
        TargetEntry& entry = *order_[i];
        if (entry.dead || entry.paused) {
            continue;
        }
        // The target lives through its step even if a callback drops its last action.
        const RefPtr<Node> keep = entry.target;
        const size_t actionCount = entry.actions.size();
        for (size_t j = 0; j < actionCount && !entry.dead && !entry.paused; ++j) {
            const RefPtr<Action> action = entry.actions[j];
            if (!action) {
                continue;
            }
            action->step(dt);
            // step() may have removed this action already, which ran its stop() and emptied the
            // slot; then nothing is left to do here.
            if (entry.actions[j] == action.get() && action->isDone()) {
                removeAt(entry, j);
            }
        }
        dropIfEmpty(entry);
    }
    // Cleared before compact(), so that removals made by destructors running there edit the lists
    // directly.
    updating_ = false;
    if (dirty_) {
        compact();
    }
}

void ActionManager::compact()
{
    // Reset first: a removal made while dead targets are released can set it again for the next
    // update.
    dirty_ = false;
    // Move dead entries out before releasing: a target's destructor may call back in.
    std::vector<std::unique_ptr<TargetEntry>> dead;
    for (auto& entry : order_) {
        if (entry->dead) {
            dead.push_back(std::move(entry));
        } else {
            std::erase_if(entry->actions, [](const RefPtr<Action>& a) { return !a; });
        }
    }
    // Moving entries out left null pointers behind; the survivors keep their relative order.
    std::erase_if(order_, [](const std::unique_ptr<TargetEntry>& e) { return !e; });
    dead.clear();
}

} // namespace engine
