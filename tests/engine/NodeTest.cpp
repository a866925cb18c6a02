/*
 * Exercises the scene graph's nodes: how long they live, how children are ordered and found, how
 * transforms, opacity and colour pass down the tree, and when timers and actions run. The fixture
 * starts each test with a reset Director, and frame() steps it by hand, so game time moves only by
 * the amounts passed in. Nodes come out of their factories held by the autorelease pool, so a test
 * that needs one after the pool is cleared must first give it an owner such as a parent, a RefPtr
 * or a RefVector.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/time/ActionInstant.h"
#include "engine/time/ActionInterval.h"

namespace {

using engine::Director;
using engine::Node;
using engine::RefPtr;
using engine::Scene;
using engine::Vec2;

// Counts its own destruction so lifetime tests can see it.
class ProbeNode : public Node {
public:
    // The new probe is held by the autorelease pool alone. The constructor is protected, and the
    // friend declaration below is what lets the factory template reach it.
    static ProbeNode* create(int* destroyed) { return engine::createAutoreleased<ProbeNode>(destroyed); }
    bool init(int* destroyed)
    {
        // Stored before Node::init() so that the counter is already in place if the base
        // initialisation fails and the probe is destroyed.
        destroyed_ = destroyed;
        return Node::init();
    }
    int value = 0;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    ProbeNode() = default;
    ~ProbeNode() override
    {
        // The pointer is null if init() never ran. Otherwise the counter is written here, so it
        // must outlive the probe.
        if (destroyed_) ++*destroyed_;
    }

private:
    int* destroyed_ = nullptr;
};

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { Director::resetInstance(); }
    void TearDown() override
    {
        // The pool goes first, so that leftover nodes are destroyed while the Director the test
        // used still exists.
        engine::AutoreleasePool::current().clear();
        Director::resetInstance();
    }

    // A running scene after one frame.
    Scene* runScene()
    {
        // The returned pointer is borrowed: the caller takes no reference and relies on the
        // director to hold the running scene, so it must not be used after a reset.
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        frame(0.0f);
        return scene;
    }
    // dt has the same unit as action durations: a step of 0.5 takes a MoveBy of duration 1.0 half
    // way.
    static void frame(float dt) { Director::getInstance()->stepFrame(dt, false); }
};

TEST_F(NodeTest, AutoreleasedNodeDiesAtFrameEndUnlessAParentOrListHoldsIt)
{
    int destroyed = 0;
    // The RefPtr carries the parent past the pool clear. Without it the parent would die there
    // together with its child, and the first count would be 2 instead of 1.
    RefPtr<Node> parent = Node::create();
    parent->addChild(ProbeNode::create(&destroyed));
    ProbeNode* listed = ProbeNode::create(&destroyed);
    engine::RefVector<ProbeNode> list;
    list.pushBack(listed);
    // The result is dropped on purpose: this third probe has no owner but the pool, so it is the
    // one that dies at the clear.
    ProbeNode::create(&destroyed);
    engine::AutoreleasePool::current().clear();
    EXPECT_EQ(destroyed, 1);

    parent->removeAllChildren();
    EXPECT_EQ(destroyed, 2);
    // The raw pointer 'listed' holds no reference, so emptying the list releases the last one and
    // the pointer dangles from here on.
    list.clear();
    EXPECT_EQ(destroyed, 3);
}

TEST_F(NodeTest, NodeRemovedInItsOwnCallbackLivesUntilTheCallbackReturns)
{
    Scene* scene = runScene();
    int destroyed = 0;
    ProbeNode* byTimer = ProbeNode::create(&destroyed);
    ProbeNode* byAction = ProbeNode::create(&destroyed);
    scene->addChild(byTimer);
    scene->addChild(byAction);
    int seen = 0;
    // The callback drops the scene's reference, the last one, while it is still running. The
    // engine therefore has to hold the node itself until the callback returns, or the writes below
    // would touch freed memory.
    byTimer->scheduleOnce(
        [byTimer, &seen](float) {
            byTimer->removeFromParent();
            byTimer->value = 7; // still a live object (ASan watches)
            seen += byTimer->value;
        },
        0.0f, "once");
    byAction->runAction(engine::CallFunc::create([byAction, &seen] {
        byAction->removeFromParent();
        byAction->value = 5;
        seen += byAction->value;
    }));
    // Only the scene holds them now.
    engine::AutoreleasePool::current().clear();
    // The second frame would expose a callback that fires twice. One run of each gives 7 + 5 = 12,
    // and two destroyed probes show that the hold taken during the callback is given back.
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(seen, 12);
    EXPECT_EQ(destroyed, 2);
}

TEST_F(NodeTest, DestroyedNodeLeavesNoTimerActionOrListenerBehind)
{
    Scene* scene = runScene();
    int destroyed = 0;
    int ticks = 0;
    {
        ProbeNode* node = ProbeNode::create(&destroyed);
        scene->addChild(node);
        node->schedule([&ticks](float) { ++ticks; }, 0.0f, "tick");
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
        // The listener is tied to the node, so it has to leave the dispatcher when the node is
        // destroyed, without an explicit removal.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        // Removal without cleanup, then the last reference goes: only the destructor unregisters.
        node->removeFromParentAndCleanup(false);
    }
    engine::AutoreleasePool::current().clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->listenerCount(), 0u);
    frame(0.1f);
    // No frame ran while the node was on the scene, so any tick counted here would come from a
    // timer that outlived its node.
    EXPECT_EQ(ticks, 0);
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndTimersOfTheWholeSubtree)
{
    Scene* scene = runScene();
    for (const bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "cleanup" : "no cleanup");
        // Held by a RefPtr because the parent is taken off the scene and added again below; the
        // child lives through its parent.
        RefPtr<Node> parent = Node::create();
        Node* child = Node::create();
        parent->addChild(child);
        scene->addChild(parent.get());
        int ticks = 0;
        child->schedule([&ticks](float) { ++ticks; }, 0.0f, "tick");
        child->runAction(engine::MoveBy::create(1.0f, Vec2{100.0f, 0.0f}));
        frame(0.1f);
        const int ticksBefore = ticks;
        parent->removeFromParentAndCleanup(cleanup);
        EXPECT_FALSE(child->isRunning());
        // Without cleanup the timer and the action stay registered although the node is no longer
        // running; with cleanup both are gone at once, also for the child, which was not removed
        // directly.
        EXPECT_EQ(child->isScheduled("tick"), !cleanup);
        EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        frame(0.1f);
        // Off the scene nothing ticks either way; without cleanup it resumes when re-added.
        EXPECT_EQ(ticks, ticksBefore);
        scene->addChild(parent.get());
        frame(0.1f);
        EXPECT_EQ(ticks, cleanup ? ticksBefore : ticksBefore + 1);
        // Detach before the pass ends: the child's timer captures this pass's 'ticks' by reference
        // and must not run once that variable is gone.
        parent->removeFromParent();
    }
}

TEST_F(NodeTest, ChildrenSortByZThenArrivalAndFollowLaterZChanges)
{
    RefPtr<Node> parent = Node::create();
    struct Add {
        const char* name;
        int z;
    };
    // Sorting by z and then by arrival gives b and e at -1, a and d at 0, and c at 2, hence
    // "beadc".
    const Add adds[] = {{"a", 0}, {"b", -1}, {"c", 2}, {"d", 0}, {"e", -1}};
    for (const Add& add : adds) {
        parent->addChild(Node::create(), add.z, add.name);
    }
    // Reads the children straight away, with no frame in between, so the list must already be
    // sorted whenever it is asked for.
    const auto order = [&parent] {
        std::string names;
        for (const Node* child : parent->getChildren()) {
            names += child->getName();
        }
        return names;
    };
    EXPECT_EQ(order(), "beadc");
    // A node moved to an occupied z goes behind those already there.
    parent->getChildByName("c")->setLocalZOrder(-1);
    EXPECT_EQ(order(), "becad");
    // Unlike setLocalZOrder(), reorderChild() counts as a new arrival even when z stays the same:
    // a already has z 0 and still moves behind d.
    parent->reorderChild(parent->getChildByName("a"), 0);
    EXPECT_EQ(order(), "becda");
    // Setting the same z again changes nothing.
    parent->getChildByName("b")->setLocalZOrder(-1);
    // Had b been queued again behind e and c, the result would be "ecbda".
    EXPECT_EQ(order(), "becda");
}

TEST_F(NodeTest, LookupByTagNameAndScene)
{
    Scene* scene = runScene();
    RefPtr<Node> branch = Node::create();
    Node* leaf = Node::create();
    scene->addChild(branch.get(), 0, 0); // the game tags with 0
    branch->addChild(leaf, 0, "leaf");
    EXPECT_EQ(scene->getChildByTag(0), branch.get());
    EXPECT_EQ(scene->getChildByTag(5), nullptr);
    EXPECT_EQ(branch->getChildByName("leaf"), leaf);
    // The string overload of addChild() sets only the name, so the tag stays at kInvalidTag.
    EXPECT_EQ(leaf->getTag(), engine::kInvalidTag);
    EXPECT_EQ(leaf->getScene(), scene);
    // The leaf is still a child of the branch, but its scene is found through its ancestors, so
    // cutting the branch off leaves it without one.
    branch->removeFromParentAndCleanup(false);
    EXPECT_EQ(leaf->getScene(), nullptr);
}

struct BoxCase {
    const char* what;
    Vec2 position;
    Vec2 anchor;
    float scaleX;
    float scaleY;
    float rotation;
    // Given as x, y, width and height in the parent's space, for a node whose content is 40 x 20.
    engine::Rect expected;
};

TEST_F(NodeTest, BoundingBoxIsInParentSpaceWithAPositiveSize)
{
    // Mirroring must not give a negative size: with anchor 0 and scale -1 the node at x = 100
    // covers 60 to 100, so the origin is 60 and the width 40. The quarter turn swaps the sides to
    // 20 x 40 around (100, 100), which puts the origin at (90, 80).
    const BoxCase cases[] = {
        {"plain", {10, 20}, {0, 0}, 1, 1, 0, {10, 20, 40, 20}},
        {"centred", {100, 100}, {0.5f, 0.5f}, 1, 1, 0, {80, 90, 40, 20}},
        {"scaled", {100, 100}, {0.5f, 0.5f}, 2, 3, 0, {60, 70, 80, 60}},
        {"mirrored x", {100, 100}, {0, 0}, -1, 1, 0, {60, 100, 40, 20}},
        {"mirrored both", {100, 100}, {0.5f, 0.5f}, -2, -1, 0, {60, 90, 80, 20}},
        {"quarter turn", {100, 100}, {0.5f, 0.5f}, 1, 1, 90, {90, 80, 20, 40}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> node = Node::create();
        node->setContentSize({40, 20});
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        const engine::Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-3f);
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-3f);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3f);
    }
}

TEST_F(NodeTest, WorldTransformsMirrorAndTurnClockwiseThroughTheTree)
{
    RefPtr<Node> root = Node::create();
    Node* mirrored = Node::create();
    Node* turned = Node::create();
    root->addChild(mirrored);
    mirrored->addChild(turned);
    mirrored->setPosition(100, 100);
    mirrored->setScaleX(-1.0f);
    turned->setPosition(10, 0);
    turned->setRotation(90.0f);

    // +x in the turned node points down (clockwise), then the parent mirrors x.
    const Vec2 world = turned->convertToWorldSpace(Vec2{5, 0});
    EXPECT_NEAR(world.x, 90.0f, 1e-4f);
    EXPECT_NEAR(world.y, 95.0f, 1e-4f);
    const Vec2 back = turned->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5.0f, 1e-4f);
    EXPECT_NEAR(back.y, 0.0f, 1e-4f);

    turned->setContentSize({20, 10});
    turned->setAnchorPoint({0.5f, 0.5f});
    // The AR variants measure from the anchor point, which is what the position places. Size and
    // anchor therefore drop out: (10, 0) mirrors to (-10, 0) and lands on (90, 100).
    const Vec2 centre = turned->convertToWorldSpaceAR(Vec2{});
    EXPECT_NEAR(centre.x, 90.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 100.0f, 1e-4f);
    const Vec2 ar = turned->convertToNodeSpaceAR(centre);
    EXPECT_NEAR(ar.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ar.y, 0.0f, 1e-4f);
}

TEST_F(NodeTest, OpacityAndColourReachChildrenOnlyWhenTheParentCascades)
{
    for (const bool cascade : {false, true}) {
        SCOPED_TRACE(cascade ? "cascading" : "not cascading");
        RefPtr<Node> grand = Node::create();
        Node* parent = Node::create();
        Node* child = Node::create();
        grand->addChild(parent);
        parent->addChild(child);
        // If this cascaded, the parent would show about 128 * 51 / 255 = 26 instead of 128.
        grand->setOpacity(51);
        parent->setOpacity(128);
        parent->setColor({255, 128, 0});
        parent->setCascadeOpacityEnabled(cascade);
        parent->setCascadeColorEnabled(cascade);
        // The child's values are set after the flags, so a later change on the child must still be
        // combined with the parent's.
        child->setOpacity(255);
        child->setColor({128, 255, 255});
        // The grandparent never cascades, so the parent keeps its own opacity.
        EXPECT_EQ(parent->getDisplayedOpacity(), 128);
        EXPECT_EQ(child->getDisplayedOpacity(), cascade ? 128 : 255);
        // Each channel is the product over 255: 128 * 255, 255 * 128 and 255 * 0 give 128, 128 and
        // 0.
        const engine::Color3B expected = cascade ? engine::Color3B{128, 128, 0} : engine::Color3B{128, 255, 255};
        EXPECT_EQ(child->getDisplayedColor(), expected);
    }
}

TEST_F(NodeTest, PauseStopsTheNodesOwnWorkButNotItsChildren)
{
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    int parentTicks = 0;
    int childTicks = 0;
    parent->schedule([&parentTicks](float) { ++parentTicks; }, 0.0f, "t");
    child->schedule([&childTicks](float) { ++childTicks; }, 0.0f, "t");
    parent->runAction(engine::MoveBy::create(1.0f, Vec2{100, 0}));
    child->runAction(engine::MoveBy::create(1.0f, Vec2{100, 0}));

    parent->pause();
    frame(0.5f);
    EXPECT_EQ(parentTicks, 0);
    EXPECT_EQ(childTicks, 1);
    EXPECT_FLOAT_EQ(parent->getPositionX(), 0.0f);
    EXPECT_NEAR(child->getPositionX(), 50.0f, 1e-3f);

    parent->resume();
    frame(0.5f);
    EXPECT_EQ(parentTicks, 1);
    // Paused time is not made up: only the second half-second counts, so the parent is at 50 and
    // not at 100.
    EXPECT_NEAR(parent->getPositionX(), 50.0f, 1e-3f);
}

TEST_F(NodeTest, WorkSetBeforeEnteringStartsWhenTheNodeEnters)
{
    Scene* scene = runScene();
    Node* node = Node::create();
    int ticks = 0;
    int updates = 0;
    // update() dereferences 'count' unchecked, so it has to be set before the first frame in which
    // the node runs.
    struct Counter : Node {
        int* count = nullptr;
        void update(float) override { ++*count; }
    };
    node->schedule([&ticks](float) { ++ticks; }, 0.0f, "t");
    node->runAction(engine::MoveBy::create(1.0f, Vec2{100, 0}));
    RefPtr<Counter> counter = engine::createAutoreleased<Counter>();
    counter->count = &updates;
    counter->scheduleUpdate();
    // During the next frame the node is in no scene, so this is the only reference besides the
    // pool's; it has to be taken before that frame.
    RefPtr<Node> keep(node);

    frame(0.5f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(updates, 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);

    scene->addChild(node);
    scene->addChild(counter.get());
    EXPECT_TRUE(node->isRunning());
    frame(0.5f);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(updates, 1);
    // The frame before entering does not count towards the action: 0.5 of its 1.0 duration has
    // passed, not all of it.
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-3f);
}

} // namespace
