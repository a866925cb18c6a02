#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"

namespace engine {

class Action;
class Node;

// Runs actions on their targets. Running actions are retained until they end
// or are removed, and so is a target while it has any; a paused target's
// actions keep their progress. Targets step in the order they first got an
// action, a target's actions in the order they were added.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target at once; `paused` applies only to a target without actions.
    void addAction(Action* action, Node* target, bool paused);
    // Removal stops the action (its stop() runs) and releases it.
    void removeAction(Action* action);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    // The first action with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every running action by dt; actions added or removed during the step are handled
    // safely (added ones first step on the next update).
    void update(float dt);

private:
    struct TargetEntry;

    TargetEntry* findEntry(const Node* target) const;
    void removeAt(TargetEntry& entry, size_t index);
    void dropIfEmpty(TargetEntry& entry);
    void compact();

    std::vector<std::unique_ptr<TargetEntry>> order_;
    std::unordered_map<const Node*, TargetEntry*> targets_;
    bool updating_ = false;
    bool dirty_ = false;
};

} // namespace engine
