#pragma once

#include <map>
#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

// Runs actions on their targets. Running actions are retained until they end
// or are removed; a paused target's actions keep their progress.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every running action by dt; actions added or removed during the step are handled safely.
    void update(float dt);

private:
    struct TargetEntry;
    std::map<const Node*, std::unique_ptr<TargetEntry>> targets_;
    const Node* currentTarget_ = nullptr;
    bool currentTargetRemoved_ = false;
};

} // namespace engine
