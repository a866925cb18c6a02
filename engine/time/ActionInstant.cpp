/*
 * Actions that apply their whole effect in a single update. A direct step marks the action done
 * and calls update, while a composite can call update itself; progress is ignored in both cases,
 * so each update call applies the effect again. Starting the action clears the done flag, which
 * lets one object run repeatedly.
 */
#include "engine/time/ActionInstant.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

// The time step is ignored, so none of it is used up by the action.
void ActionInstant::step(float /*dt*/)
{
    // Done first: the update may remove this very action.
    done_ = true;
    update(1.0f);
}

Show* Show::create()
{
    return createAutoreleased<Show>();
}

void Show::update(float /*t*/)
{
    if (target_ != nullptr) {
        target_->setVisible(true);
    }
}

Show* Show::clone() const
{
    return Show::create();
}

Hide* Hide::create()
{
    return createAutoreleased<Hide>();
}

void Hide::update(float /*t*/)
{
    if (target_ != nullptr) {
        target_->setVisible(false);
    }
}

Hide* Hide::clone() const
{
    return Hide::create();
}

ToggleVisibility* ToggleVisibility::create()
{
    return createAutoreleased<ToggleVisibility>();
}

void ToggleVisibility::update(float /*t*/)
{
    if (target_ != nullptr) {
        // Reads the state at the moment it runs, so a second update would undo the first.
        target_->setVisible(!target_->isVisible());
    }
}

ToggleVisibility* ToggleVisibility::clone() const
{
    return ToggleVisibility::create();
}

Place* Place::create(const Vec2& position)
{
    return createAutoreleased<Place>(position);
}

bool Place::init(const Vec2& position)
{
    position_ = position;
    return true;
}

void Place::update(float /*t*/)
{
    if (target_ != nullptr) {
        target_->setPosition(position_);
    }
}

Place* Place::clone() const
{
    return Place::create(position_);
}

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    return createAutoreleased<RemoveSelf>(cleanup);
}

bool RemoveSelf::init(bool cleanup)
{
    cleanup_ = cleanup;
    return true;
}

void RemoveSelf::update(float /*t*/)
{
    // The removal comes last because it may release the action itself; no member is used after it.
    if (target_ != nullptr) {
        target_->removeFromParentAndCleanup(cleanup_);
    }
}

RemoveSelf* RemoveSelf::clone() const
{
    return RemoveSelf::create(cleanup_);
}

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    return createAutoreleased<CallFunc>(function);
}

bool CallFunc::init(const std::function<void()>& function)
{
    function_ = function;
    return true;
}

void CallFunc::update(float /*t*/)
{
    // Calling an empty std::function would throw, so an empty one makes the action do nothing.
    if (function_) {
        function_();
    }
}

CallFunc* CallFunc::clone() const
{
    // Copies the callable with its captures; captured pointers still refer to the same objects.
    return CallFunc::create(function_);
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function)
{
    return createAutoreleased<CallFuncN>(function);
}

bool CallFuncN::init(const std::function<void(Node*)>& function)
{
    function_ = function;
    return true;
}

void CallFuncN::update(float /*t*/)
{
    // Needs a target as well as a function, whereas CallFunc runs without a target.
    if (function_ && target_ != nullptr) {
        function_(target_);
    }
}

CallFuncN* CallFuncN::clone() const
{
    return CallFuncN::create(function_);
}

} // namespace engine
