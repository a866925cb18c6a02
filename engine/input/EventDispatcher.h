#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

namespace engine {

class EventListener;
class Node;
class Touch;
enum class KeyCode;

// Routes the single touch and the keys. Scene-graph listeners are ordered by
// their node's draw order, topmost first, and only reach nodes that are
// running and not paused in the running scene; fixed-priority listeners with
// a negative priority come before them, positive after (lower first).
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // The listener is retained until removed or its node is cleaned up.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // Design points, y up.
    void dispatchTouchBegan(const Vec2& location);
    void dispatchTouchMoved(const Vec2& location);
    void dispatchTouchEnded(const Vec2& location);
    void dispatchTouchCancelled();
    bool isTouchActive() const { return touchActive_; }

    void dispatchKeyPressed(KeyCode key);
    void dispatchKeyReleased(KeyCode key);

    size_t listenerCount() const { return listeners_.size(); }

private:
    struct Entry {
        RefPtr<EventListener> listener;
        WeakPtr<Node> node;      // scene-graph listeners only
        unsigned arrival = 0;    // ties among listeners of one node or one priority
    };

    // Enabled listeners of a type in dispatch order; scene-graph ones only for running, unpaused nodes.
    std::vector<RefPtr<EventListener>> orderedListeners(int type) const;
    bool isReachable(const EventListener& listener) const;
    bool isNodePaused(const Node* node) const;
    void dispatchToClaimers(int phase, const Vec2& location);
    void dispatchKey(bool pressed, KeyCode key);
    void pruneDeadEntries();

    std::vector<Entry> listeners_;
    std::vector<WeakPtr<Node>> pausedNodes_;
    RefPtr<Touch> touch_;
    std::vector<RefPtr<EventListener>> claimedBy_;
    bool touchActive_ = false;
    unsigned nextArrival_ = 0;
};

} // namespace engine
