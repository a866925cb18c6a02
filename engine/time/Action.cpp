/*
 * Default run state of an action: starting sets both targets, stopping clears only the current
 * one.
 */
#include "engine/time/Action.h"

namespace engine {

void Action::startWithTarget(Node* target)
{
    target_ = target;
    originalTarget_ = target;
}

void Action::stop()
{
    target_ = nullptr;
}

void Action::update(float /*t*/) {}

bool Action::isDone() const
{
    return true;
}

} // namespace engine
