/*
 * Checks which touch and key listeners the director's dispatcher calls, and in what order. A
 * fixture puts a new scene in place, helper methods attach listeners that append labels to one
 * shared list, and the tests dispatch input and compare that list with the expected sequence.
 * Scene-graph listeners are met from the topmost node down, between the negative and the positive
 * fixed priorities. Later tests change nodes, listeners and scenes while a touch is under way or
 * between touches, clearing the autorelease pool by hand to decide when objects die.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Director;
using engine::EventDispatcher;
using engine::EventListenerTouchOneByOne;
using engine::Node;

// The recorder lambdas capture this fixture, so none of them may be called once it is destroyed.
class EventDispatcherTest : public ::testing::Test {
public:
    void SetUp() override { startScene(); }

    void TearDown() override
    {
        // The director goes first, so that whatever is autoreleased while it is torn down is
        // released by the pool clear that follows.
        Director::resetInstance();
        engine::AutoreleasePool::current().clear();
    }

    // Also runs between the cases of a table, so it has to undo everything an earlier case left
    // behind before it builds the next scene.
    void startScene()
    {
        Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        // Cleared after the reset, so a label recorded while the old director goes away is dropped
        // as well.
        calls.clear();
        scene = engine::Scene::create();
        Director::getInstance()->runWithScene(scene.get());
        // A step of zero time follows the scene change, so the scene is in place before a test
        // dispatches. The push and pop below are stepped the same way.
        Director::getInstance()->stepFrame(0.0f, false);
    }

    // Looked up on each call because startScene() resets the director; a reference kept across
    // that reset would belong to the discarded one.
    EventDispatcher& dispatcher() { return *Director::getInstance()->getEventDispatcher(); }

    // The pointer is borrowed. The parent keeps the node alive across pool clears for as long as
    // it stays attached.
    Node* addNode(Node& parent, const std::string& name, int z = 0)
    {
        Node* node = Node::create();
        node->setName(name);
        parent.addChild(node, z);
        return node;
    }

    // A listener that records "label:phase" and claims / swallows as told.
    EventListenerTouchOneByOne* recorder(const std::string& label, bool claim = true, bool swallow = false)
    {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The label and the claim are captured by value because the listener outlives this call.
        // Began is logged as the bare label, and the value returned decides whether the later
        // phases reach this listener.
        listener->onTouchBegan = [this, label, claim](engine::Touch*, engine::Event*) {
            calls.push_back(label);
            return claim;
        };
        listener->onTouchMoved = [this, label](engine::Touch*, engine::Event*) { calls.push_back(label + ":moved"); };
        listener->onTouchEnded = [this, label](engine::Touch*, engine::Event*) { calls.push_back(label + ":ended"); };
        listener->onTouchCancelled = [this, label](engine::Touch*, engine::Event*) {
            calls.push_back(label + ":cancelled");
        };
        return listener;
    }

    // The listener is already registered when it is returned, so a caller can go on to disable or
    // remove it.
    EventListenerTouchOneByOne* listenOn(Node* node, const std::string& label, bool claim = true, bool swallow = false)
    {
        EventListenerTouchOneByOne* listener = recorder(label, claim, swallow);
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // Negative priorities run before the scene graph and positive ones after it; the tests use no
    // zero.
    EventListenerTouchOneByOne* listenFixed(int priority, const std::string& label, bool claim = true,
                                            bool swallow = false)
    {
        EventListenerTouchOneByOne* listener = recorder(label, claim, swallow);
        dispatcher().addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // A whole touch without a move. A claiming recorder leaves two entries, such as "below" and
    // "below:ended", and one that does not claim leaves just its label.
    void tap()
    {
        dispatcher().dispatchTouchBegan({10.0f, 10.0f});
        dispatcher().dispatchTouchEnded({10.0f, 10.0f});
    }

    // An owning reference, so the scene outlives the pool clears that some tests make in mid-body.
    engine::RefPtr<engine::Scene> scene;
    // One list for all recorders, so comparing it checks the order across listeners and not just
    // who was called.
    std::vector<std::string> calls;
};

// Which listeners see a touch's began, in order, for scenes built different ways.
TEST_F(EventDispatcherTest, BeganOrderFollowsDrawOrderAndPriorities)
{
    // The build step receives the fixture as an argument and looks up the scene when it runs,
    // because startScene() replaces the scene after the table has been made.
    struct Case {
        const char* what;
        std::function<void(EventDispatcherTest&)> build;
        std::vector<std::string> began;
    };
    const std::vector<Case> cases = {
        {"higher z is on top, negative z under the parent",
         [](EventDispatcherTest& t) {
             // Drawing goes b (-1), the scene itself, c (0), a (1). Touches walk that backwards,
             // giving a, c, scene, b, which differs from the order of registration.
             t.listenOn(t.addNode(*t.scene, "a", 1), "a", false);
             t.listenOn(t.addNode(*t.scene, "b", -1), "b", false);
             t.listenOn(t.addNode(*t.scene, "c", 0), "c", false);
             t.listenOn(t.scene.get(), "scene", false);
         },
         {"a", "c", "scene", "b"}},
        {"a child is drawn over its parent but under the parent's later siblings",
         [](EventDispatcherTest& t) {
             // z is compared among siblings only: lowChild's 100 lifts it over low, but high's 1
             // beats low's 0 and with it the whole subtree.
             Node* low = t.addNode(*t.scene, "low", 0);
             t.listenOn(low, "low", false);
             t.listenOn(t.addNode(*low, "lowChild", 100), "lowChild", false);
             t.listenOn(t.addNode(*low, "lowUnder", -3), "lowUnder", false);
             t.listenOn(t.addNode(*t.scene, "high", 1), "high", false);
         },
         {"high", "lowChild", "low", "lowUnder"}},
        {"ties in z: the later sibling is on top",
         [](EventDispatcherTest& t) {
             t.listenOn(t.addNode(*t.scene, "first"), "first", false);
             t.listenOn(t.addNode(*t.scene, "second"), "second", false);
         },
         {"second", "first"}},
        {"z changed after adding",
         [](EventDispatcherTest& t) {
             Node* raised = t.addNode(*t.scene, "raised");
             t.listenOn(raised, "raised", false);
             t.listenOn(t.addNode(*t.scene, "other"), "other", false);
             // Until here both nodes have z 0 and other, added later, would come first. The change
             // has to reorder listeners that are already registered.
             raised->setLocalZOrder(5);
         },
         {"raised", "other"}},
        {"fixed negative before the graph, positive after, lower first",
         [](EventDispatcherTest& t) {
             // Registered out of order, to be sorted as -5, -1, the node, 1, 1, 3. The two at
             // priority 1 keep their order of registration, unlike nodes with equal z, where the
             // later one comes first.
             t.listenFixed(3, "+3", false);
             t.listenFixed(-1, "-1", false);
             t.listenOn(t.addNode(*t.scene, "node"), "node", false);
             t.listenFixed(1, "+1", false);
             t.listenFixed(-5, "-5", false);
             t.listenFixed(1, "+1b", false);
         },
         {"-5", "-1", "node", "+1", "+1b", "+3"}},
        {"a claiming swallower stops the began",
         [](EventDispatcherTest& t) {
             // The swallowed touch is withheld from the fixed listener after the graph as well as
             // from the node beneath.
             t.listenOn(t.addNode(*t.scene, "top", 1), "top", true, true);
             t.listenOn(t.addNode(*t.scene, "under", 0), "under");
             t.listenFixed(1, "fixed");
         },
         {"top"}},
        {"a swallower that does not claim lets it through",
         [](EventDispatcherTest& t) {
             // The swallow flag takes effect only together with a claim; here began returns false,
             // so the touch goes on.
             t.listenOn(t.addNode(*t.scene, "top", 1), "top", false, true);
             t.listenOn(t.addNode(*t.scene, "under", 0), "under");
         },
         {"top", "under"}},
        {"a claimer that does not swallow lets it through",
         [](EventDispatcherTest& t) {
             t.listenFixed(-1, "fixed", true, false);
             t.listenOn(t.addNode(*t.scene, "under", 0), "under");
         },
         {"fixed", "under"}},
        {"paused, disabled, detached and stray nodes take nothing",
         [](EventDispatcherTest& t) {
             Node* paused = t.addNode(*t.scene, "paused");
             t.listenOn(paused, "paused");
             paused->pause();
             t.listenOn(t.addNode(*t.scene, "disabled"), "disabled")->setEnabled(false);
             Node* detached = t.addNode(*t.scene, "detached");
             t.listenOn(detached, "detached");
             // The extra reference keeps the node alive without a parent, and autorelease() then
             // hands it to the pool, which is not cleared until after the dispatch. The case is
             // thus about a living node outside the scene, not a dead one.
             detached->retain();
             detached->removeFromParentAndCleanup(false);
             detached->autorelease();
             Node* stray = Node::create();
             t.listenOn(stray, "stray");
             t.listenFixed(-1, "disabledFixed")->setEnabled(false);
             // The one listener able to answer. Without it an empty list could also mean that
             // nothing was dispatched.
             t.listenOn(t.addNode(*t.scene, "live"), "live", false);
         },
         {"live"}},
        {"a paused node's children still take touches, and resuming brings it back",
         [](EventDispatcherTest& t) {
             Node* parent = t.addNode(*t.scene, "parent");
             t.listenOn(parent, "parent", false);
             t.listenOn(t.addNode(*parent, "child", 1), "child", false);
             parent->pause();
             parent->resume();
             // The parent ends up paused, so its own listener is silent, while the child, which
             // was not paused itself, still answers.
             parent->pause();
         },
         {"child"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startScene();
        c.build(*this);
        dispatcher().dispatchTouchBegan({1.0f, 1.0f});
        EXPECT_EQ(calls, c.began);
        // Ends the touch for listeners that claimed it. It comes after the comparison, so the
        // ":cancelled" labels do not count, and the next startScene() wipes them.
        dispatcher().dispatchTouchCancelled();
    }
}

// mid sees the began but returns false, so it drops out. The move reaches top and then fixed, the
// order in which they claimed, and the end repeats that order.
TEST_F(EventDispatcherTest, MovesAndEndGoOnlyToClaimersInClaimOrder)
{
    listenOn(addNode(*scene, "top", 2), "top", true);
    listenOn(addNode(*scene, "mid", 1), "mid", false);
    listenFixed(1, "fixed", true);
    dispatcher().dispatchTouchBegan({5.0f, 5.0f});
    EXPECT_TRUE(dispatcher().isTouchActive());
    dispatcher().dispatchTouchMoved({6.0f, 5.0f});
    dispatcher().dispatchTouchEnded({7.0f, 5.0f});
    EXPECT_FALSE(dispatcher().isTouchActive());
    const std::vector<std::string> expected = {"top",       "mid",       "fixed",       "top:moved",
                                               "fixed:moved", "top:ended", "fixed:ended"};
    EXPECT_EQ(calls, expected);

    // Nothing is claimed after the end: a stray move reaches no one.
    calls.clear();
    dispatcher().dispatchTouchMoved({8.0f, 5.0f});
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, TouchCarriesLocationsAndCurrentTarget)
{
    Node* node = addNode(*scene, "node");
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    engine::Vec2 start;
    engine::Vec2 delta;
    Node* target = nullptr;
    // The target is read inside the callback, while the event is being delivered. Returning true
    // matters too: without the claim the ended handler below would not run.
    listener->onTouchBegan = [&](engine::Touch*, engine::Event* event) {
        target = event->getCurrentTarget();
        return true;
    };
    listener->onTouchEnded = [&](engine::Touch* touch, engine::Event*) {
        start = touch->getStartLocation();
        delta = touch->getDelta();
    };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    dispatcher().dispatchTouchBegan({10.0f, 20.0f});
    dispatcher().dispatchTouchMoved({12.0f, 25.0f});
    dispatcher().dispatchTouchEnded({15.0f, 27.0f});
    EXPECT_EQ(target, node);
    EXPECT_EQ(start, engine::Vec2(10.0f, 20.0f));
    // The delta is measured from the previous location, not from the start: 15 - 12 = 3 and 27 -
    // 25 = 2.
    EXPECT_EQ(delta, engine::Vec2(3.0f, 2.0f));
}

// Both listeners claim at began. A claim does not outlast pausing the node or removing the
// listener, so the list holds the two began labels and no end.
TEST_F(EventDispatcherTest, ClaimerPausedOrRemovedMidTouchGetsNoEnd)
{
    Node* paused = addNode(*scene, "paused", 1);
    listenOn(paused, "paused");
    EventListenerTouchOneByOne* removed = listenOn(addNode(*scene, "removed", 0), "removed");
    dispatcher().dispatchTouchBegan({0.0f, 0.0f});
    paused->pause();
    dispatcher().removeEventListener(removed);
    EXPECT_FALSE(removed->isRegistered());
    dispatcher().dispatchTouchEnded({0.0f, 0.0f});
    EXPECT_EQ(calls, (std::vector<std::string>{"paused", "removed"}));
}

TEST_F(EventDispatcherTest, NodeRemovedInItsOwnHandlerStaysAliveUntilItReturns)
{
    Node* button = addNode(*scene, "button");
    // Watches the node without keeping it alive; an owning pointer here would make the final null
    // check fail.
    const engine::WeakPtr<Node> weak(button);
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    bool aliveAfterRemoval = false;
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [&](engine::Touch*, engine::Event* event) {
        Node* self = event->getCurrentTarget();
        self->removeFromParent();
        // By now the parent has let go and the pool is emptied too, so what keeps the node alive
        // is the dispatcher's own hold.
        engine::AutoreleasePool::current().clear();
        // Still readable: the dispatcher holds it until this returns.
        aliveAfterRemoval = weak.get() == self && self->getName() == "button";
    };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, button);
    // Drops the pool's references before the touch, leaving the button held by its parent.
    engine::AutoreleasePool::current().clear();
    dispatcher().dispatchTouchBegan({0.0f, 0.0f});
    dispatcher().dispatchTouchEnded({0.0f, 0.0f});
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_EQ(weak.get(), nullptr);
    // The listener was not removed by hand; it left the dispatcher along with its node.
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
}

// A removal made inside a handler counts at once, so under is skipped in the same began, while an
// added listener has to wait. top returns false, so the tap leaves no ended label.
TEST_F(EventDispatcherTest, ListenersAddedOrRemovedDuringDispatch)
{
    Node* top = addNode(*scene, "top", 1);
    Node* under = addNode(*scene, "under", 0);
    EventListenerTouchOneByOne* underListener = listenOn(under, "under");
    EventListenerTouchOneByOne* topListener = EventListenerTouchOneByOne::create();
    topListener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        calls.push_back("top");
        // Neither change touches this touch: the newcomer waits for the next one.
        dispatcher().removeEventListener(underListener);
        listenOn(addNode(*scene, "late", 5), "late", false);
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(topListener, top);
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"top"}));

    calls.clear();
    // Taken off before the second tap, or its handler would run again and add another late node.
    // The remaining listener does not claim, hence a single entry.
    dispatcher().removeEventListener(topListener);
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST_F(EventDispatcherTest, DeadNodesAndCoveredScenesTakeNothing)
{
    {
        Node* doomed = addNode(*scene, "doomed");
        listenOn(doomed, "doomed");
        doomed->removeFromParent();
        // Releases what the pool still holds, so the node dies here and its listener goes with it.
        engine::AutoreleasePool::current().clear();
    }
    EXPECT_EQ(dispatcher().listenerCount(), 0u);

    listenOn(addNode(*scene, "below"), "below");
    engine::Scene* cover = engine::Scene::create();
    Director::getInstance()->pushScene(cover);
    // The pushed scene takes over on this step. The listener below stays registered but its scene
    // is no longer the running one.
    Director::getInstance()->stepFrame(0.0f, false);
    tap();
    EXPECT_TRUE(calls.empty());

    Director::getInstance()->popScene();
    Director::getInstance()->stepFrame(0.0f, false);
    // The same listener answers again without being registered anew, so being covered silences it
    // without removing it.
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"below", "below:ended"}));
}

// Keys follow the same order as touches: negative priorities, the graph, then positive ones. There
// is no claim; a key goes on to the next listener until one stops the event.
TEST_F(EventDispatcherTest, KeysReachKeyboardListenersUntilStopped)
{
    std::vector<std::string> keys;
    // keys is a local of the test while the listeners live on in the dispatcher, so no key may be
    // dispatched after the test body ends.
    auto keyListener = [&](const std::string& label, bool stop) {
        engine::EventListenerKeyboard* listener = engine::EventListenerKeyboard::create();
        listener->onKeyPressed = [&keys, label, stop](engine::KeyCode key, engine::Event* event) {
            keys.push_back(label + (key == engine::KeyCode::Back ? ":back" : ":other"));
            if (stop) {
                event->stopPropagation();
            }
        };
        listener->onKeyReleased = [&keys, label](engine::KeyCode, engine::Event*) { keys.push_back(label + ":up"); };
        return listener;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(keyListener("graph", false), addNode(*scene, "n"));
    dispatcher().addEventListenerWithFixedPriority(keyListener("late", false), 10);
    dispatcher().addEventListenerWithFixedPriority(keyListener("early", false), -10);
    dispatcher().dispatchKeyPressed(engine::KeyCode::Back);
    dispatcher().dispatchKeyReleased(engine::KeyCode::Back);
    EXPECT_EQ(keys, (std::vector<std::string>{"early:back", "graph:back", "late:back", "early:up", "graph:up",
                                              "late:up"}));

    keys.clear();
    // Priority -20 puts it ahead of early at -10, so stopping the event there withholds the key
    // from the three older listeners.
    dispatcher().addEventListenerWithFixedPriority(keyListener("stopper", true), -20);
    dispatcher().dispatchKeyPressed(engine::KeyCode::Other);
    EXPECT_EQ(keys, (std::vector<std::string>{"stopper:other"}));

    // Touch listeners never hear keys, nor key listeners touches.
    calls.clear();
    listenOn(addNode(*scene, "touch"), "touch");
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"touch", "touch:ended"}));
}

} // namespace
