/*
 * Keeps one list of registered listeners and turns touches and keys into calls on them. A dispatch
 * walks a copied list that holds references and tests a listener again just before calling it, so
 * handlers may add, remove or pause listeners midway. A touch start asks the sorted listeners in
 * turn and remembers those that claim it; moves, the end and a cancel go to these claimers alone,
 * in claim order. Nodes are held weakly, and entries whose node has died are dropped before a
 * listener is added, a touch starts or a key is sent.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

enum Phase { kBegan, kMoved, kEnded, kCancelled };

constexpr int kTouchType = static_cast<int>(EventListener::Type::TouchOneByOne);
constexpr int kKeyboardType = static_cast<int>(EventListener::Type::Keyboard);

// Numbers nodes in the order they are drawn: children below z 0, the node, then the rest.
void numberInDrawOrder(const Node& node, std::unordered_map<const Node*, size_t>& order)
{
    const std::vector<Node*>& children = node.getChildren();
    size_t i = 0;
    // Relies on the children being sorted by z, since this loop stops at the first one at 0 or
    // above and the second loop goes on from there. The map's size is the next number: a node with
    // children A at -1 and B at 0 gives A 0, the node 1 and B 2.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        numberInDrawOrder(*children[i], order);
    }
    order.emplace(&node, order.size());
    for (; i < children.size(); ++i) {
        numberInDrawOrder(*children[i], order);
    }
}

const Node& rootOf(const Node& node)
{
    const Node* current = &node;
    while (current->getParent() != nullptr) {
        current = current->getParent();
    }
    return *current;
}

bool isDescendantOrSelf(const Node* node, const Node& ancestor)
{
    for (const Node* current = node; current != nullptr; current = current->getParent()) {
        if (current == &ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher()
{
    // Listeners may live on through other references, so their registration state has to be reset.
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    assert(listener != nullptr && node != nullptr);
    assert(!listener->registered_ && "a listener is added once");
    // Repeats the asserted conditions so that a build without asserts ignores the call instead of
    // registering twice.
    if (listener == nullptr || node == nullptr || listener->registered_) {
        return;
    }
    pruneDeadEntries();
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listeners_.push_back(Entry{listener, node, nextArrival_++});
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority)
{
    assert(listener != nullptr && priority != 0);
    assert(!listener->registered_ && "a listener is added once");
    // Priority 0 is the mark of a scene-graph listener throughout this class, so it cannot be a
    // fixed priority.
    if (listener == nullptr || priority == 0 || listener->registered_) {
        return;
    }
    pruneDeadEntries();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listeners_.push_back(Entry{listener, nullptr, nextArrival_++});
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    // Hold it: erasing the entry may drop the last reference while we still touch it.
    const RefPtr<EventListener> keep(listener);
    const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                 [listener](const Entry& e) { return e.listener.get() == listener; });
    if (it == listeners_.end()) {
        return;
    }
    // claimedBy_ is left as it is: a removed listener still in it is skipped because isReachable
    // tests this flag first.
    listener->registered_ = false;
    listener->node_ = nullptr;
    listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive)
{
    if (node == nullptr) {
        return;
    }
    // No retain of the node here: its destructor calls this.
    std::vector<RefPtr<EventListener>> doomed;
    // Collect first and remove afterwards, because removeEventListener erases from listeners_ and
    // would invalidate this loop's iterators.
    for (const Entry& entry : listeners_) {
        const Node* target = entry.node.get();
        if (target != nullptr && (target == node || (recursive && isDescendantOrSelf(target, *node)))) {
            doomed.push_back(entry.listener);
        }
    }
    for (const RefPtr<EventListener>& listener : doomed) {
        removeEventListener(listener.get());
    }
    // The pause marks go too, so a listener added to the node later does not start out paused.
    std::erase_if(pausedNodes_, [node, recursive](const WeakPtr<Node>& paused) {
        const Node* target = paused.get();
        return target == nullptr || target == node || (recursive && isDescendantOrSelf(target, *node));
    });
}

void EventDispatcher::removeAllEventListeners()
{
    // Swapped out first, so listeners_ is already empty when the old references drop at the end of
    // the function and listeners may be destroyed.
    std::vector<Entry> old;
    old.swap(listeners_);
    for (const Entry& entry : old) {
        entry.listener->registered_ = false;
        entry.listener->node_ = nullptr;
    }
    claimedBy_.clear();
    pausedNodes_.clear();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive)
{
    if (node == nullptr) {
        return;
    }
    // Pauses are not counted: a node is listed once at most, so a single resume undoes several
    // pauses.
    if (!isNodePaused(node)) {
        pausedNodes_.emplace_back(node);
    }
    // Marks the children present now; one added later is not paused along with its parent.
    if (recursive) {
        for (Node* child : node->getChildren()) {
            pauseEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive)
{
    if (node == nullptr) {
        return;
    }
    std::erase_if(pausedNodes_, [node](const WeakPtr<Node>& paused) {
        return paused.get() == nullptr || paused.get() == node;
    });
    if (recursive) {
        for (Node* child : node->getChildren()) {
            resumeEventListenersForTarget(child, true);
        }
    }
}

bool EventDispatcher::isNodePaused(const Node* node) const
{
    return std::any_of(pausedNodes_.begin(), pausedNodes_.end(),
                       [node](const WeakPtr<Node>& paused) { return paused.get() == node; });
}

bool EventDispatcher::isReachable(const EventListener& listener) const
{
    if (!listener.registered_ || !listener.enabled_) {
        return false;
    }
    // A fixed-priority listener has no node, so the running, pause and scene tests below do not
    // apply to it.
    if (listener.fixedPriority_ != 0) {
        return true;
    }
    // The node is taken from the entry's weak pointer, which turns null when the node dies;
    // listener.node_ is a raw pointer and would not.
    const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                 [&listener](const Entry& e) { return e.listener.get() == &listener; });
    if (it == listeners_.end()) {
        return false;
    }
    const Node* node = it->node.get();
    // The pause test looks at this node alone, so a paused ancestor blocks it only if the pause
    // was made recursive.
    if (node == nullptr || !node->isRunning() || isNodePaused(node)) {
        return false;
    }
    // Only the running scene takes input: a covered scene or a stray tree gets nothing.
    const Scene* running = Director::getInstance()->getRunningScene();
    return running != nullptr && rootOf(*node).getScene() == running;
}

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(int type) const
{
    struct Candidate {
        EventListener* listener;
        int priority;
        size_t drawIndex;
        unsigned arrival;
    };
    std::vector<Candidate> before;
    std::vector<Candidate> graph;
    std::vector<Candidate> after;
    std::unordered_map<const Node*, size_t> drawOrder;
    const Node* numberedRoot = nullptr;

    for (const Entry& entry : listeners_) {
        EventListener& listener = *entry.listener;
        if (static_cast<int>(listener.getType()) != type || !isReachable(listener)) {
            continue;
        }
        if (listener.fixedPriority_ != 0) {
            (listener.fixedPriority_ < 0 ? before : after)
                .push_back(Candidate{&listener, listener.fixedPriority_, 0, entry.arrival});
            continue;
        }
        const Node* node = entry.node.get();
        const Node& root = rootOf(*node);
        // Numbering walks the whole tree, so it is redone only when the root differs from the last
        // one; listeners in the same tree share the result.
        if (numberedRoot != &root) {
            drawOrder.clear();
            numberInDrawOrder(root, drawOrder);
            numberedRoot = &root;
        }
        graph.push_back(Candidate{&listener, 0, drawOrder.at(node), entry.arrival});
    }

    // Lower priorities run first and equal ones in the order added: -5, -1, then the scene graph,
    // then 1, 5.
    const auto byPriority = [](const Candidate& a, const Candidate& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.arrival < b.arrival;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);
    // Topmost (drawn last) first; listeners of one node keep the order they were added in.
    std::sort(graph.begin(), graph.end(), [](const Candidate& a, const Candidate& b) {
        return a.drawIndex != b.drawIndex ? a.drawIndex > b.drawIndex : a.arrival < b.arrival;
    });

    std::vector<RefPtr<EventListener>> ordered;
    ordered.reserve(before.size() + graph.size() + after.size());
    for (const std::vector<Candidate>* group : {&before, &graph, &after}) {
        for (const Candidate& c : *group) {
            ordered.emplace_back(c.listener);
        }
    }
    return ordered;
}

void EventDispatcher::dispatchTouchBegan(const Vec2& location)
{
    // A new touch first cancels one still active, so the old claimers are told before their list
    // is cleared. This precedes the transition test, so the cancel goes out even when the new
    // touch is then refused.
    if (touchActive_) {
        dispatchTouchCancelled();
    }
    pruneDeadEntries();
    // A fade between scenes takes no input; the touch is simply not started.
    if (Director::getInstance()->isInTransition()) {
        return;
    }
    touchActive_ = true;
    claimedBy_.clear();
    touch_ = createAutoreleased<Touch>();
    touch_->setTouchInfo(0, location);
    // Keeps the touch alive for the whole loop, since a handler that ends or cancels it clears
    // touch_.
    const RefPtr<Touch> touch = touch_;

    for (const RefPtr<EventListener>& listener : orderedListeners(kTouchType)) {
        // An earlier handler may have removed, disabled or paused this one.
        if (!isReachable(*listener)) {
            continue;
        }
        auto& touchListener = static_cast<EventListenerTouchOneByOne&>(*listener);
        if (!touchListener.onTouchBegan) {
            continue;
        }
        // Holds the node through the call, as the handler may remove it from the tree; it is null
        // for a fixed-priority listener.
        const RefPtr<Node> node = listener->getSceneGraphNode();
        Event event;
        event.setCurrentTarget(node.get());
        // Copy: the handler may replace or clear its own callback.
        const auto began = touchListener.onTouchBegan;
        const bool claimed = began(touch.get(), &event);
        // A listener that removed itself in its handler gets no later events, yet its claim still
        // counts for swallowing below.
        if (claimed && listener->isRegistered()) {
            claimedBy_.push_back(listener);
        }
        // Stopping the event works without a claim, while swallowing needs one. Listeners that
        // claimed earlier in the loop keep their claim either way.
        if (event.isStopped() || (claimed && touchListener.isSwallowTouches())) {
            break;
        }
    }
}

void EventDispatcher::dispatchTouchMoved(const Vec2& location)
{
    dispatchToClaimers(kMoved, location);
}

void EventDispatcher::dispatchTouchEnded(const Vec2& location)
{
    dispatchToClaimers(kEnded, location);
}

void EventDispatcher::dispatchTouchCancelled()
{
    // A cancel brings no position of its own, so the last one is used again, which makes the
    // touch's delta zero.
    dispatchToClaimers(kCancelled, touch_ ? touch_->getLocation() : Vec2{});
}

void EventDispatcher::dispatchToClaimers(int phase, const Vec2& location)
{
    if (!touchActive_ || !touch_) {
        return;
    }
    const RefPtr<Touch> touch = touch_;
    touch->setTouchInfo(0, location);
    // Iterates over a copy because a handler can change claimedBy_, for instance by starting
    // another touch.
    std::vector<RefPtr<EventListener>> claimers = claimedBy_;
    if (phase == kEnded || phase == kCancelled) {
        // The touch is over before the handlers run, so one that starts a new one is not undone.
        touchActive_ = false;
        claimedBy_.clear();
        touch_ = nullptr;
    }
    for (const RefPtr<EventListener>& listener : claimers) {
        if (!isReachable(*listener)) {
            continue;
        }
        auto& touchListener = static_cast<EventListenerTouchOneByOne&>(*listener);
        const auto& handler = phase == kMoved   ? touchListener.onTouchMoved
                              : phase == kEnded ? touchListener.onTouchEnded
                                                : touchListener.onTouchCancelled;
        if (!handler) {
            continue;
        }
        const RefPtr<Node> node = listener->getSceneGraphNode();
        Event event;
        event.setCurrentTarget(node.get());
        const auto call = handler;
        call(touch.get(), &event);
        // The event is new for each claimer and phase: stopping a move hides that move from the
        // claimers after this one, but they stay claimers and get the next.
        if (event.isStopped()) {
            break;
        }
    }
}

void EventDispatcher::dispatchKeyPressed(KeyCode key)
{
    dispatchKey(true, key);
}

void EventDispatcher::dispatchKeyReleased(KeyCode key)
{
    dispatchKey(false, key);
}

// Keys have no claims: press and release are each ordered and routed afresh, so a listener that
// stopped the press has no hold on the release.
void EventDispatcher::dispatchKey(bool pressed, KeyCode key)
{
    pruneDeadEntries();
    for (const RefPtr<EventListener>& listener : orderedListeners(kKeyboardType)) {
        if (!isReachable(*listener)) {
            continue;
        }
        const auto& keyboard = static_cast<EventListenerKeyboard&>(*listener);
        // A copy, so the handler may replace its own callback while it runs.
        const auto handler = pressed ? keyboard.onKeyPressed : keyboard.onKeyReleased;
        if (!handler) {
            continue;
        }
        const RefPtr<Node> node = listener->getSceneGraphNode();
        Event event;
        event.setCurrentTarget(node.get());
        handler(key, &event);
        if (event.isStopped()) {
            break;
        }
    }
}

void EventDispatcher::pruneDeadEntries()
{
    // A scene-graph listener whose node died without a cleanup would otherwise point at freed memory.
    std::vector<RefPtr<EventListener>> dead;
    for (const Entry& entry : listeners_) {
        // Fixed-priority entries have a null node from the start; the priority test keeps them
        // from being taken for dead ones.
        if (entry.listener->fixedPriority_ == 0 && entry.node.get() == nullptr) {
            dead.push_back(entry.listener);
        }
    }
    for (const RefPtr<EventListener>& listener : dead) {
        removeEventListener(listener.get());
    }
    std::erase_if(pausedNodes_, [](const WeakPtr<Node>& paused) { return paused.get() == nullptr; });
}

} // namespace engine
