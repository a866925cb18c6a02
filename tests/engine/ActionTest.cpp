/*
 * Steps actions by hand with chosen frame lengths and compares the nodes' state with expected
 * values. run queues an action on a node through the director's manager, advance feeds the manager
 * one update per frame length, and the assertions then read position, scale, visibility or the
 * number of actions left. No real clock takes part, so the timing is the same on each run. Some
 * tests near the end also check ownership: they clear the autorelease pool midway, so that only
 * parents and the manager keep a node alive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/time/Actions.h"

namespace {

using namespace engine;

// Drives the director's action manager by hand (the nodes are not in a running scene,
// so node cleanup reaches the same manager the test steps).
class ActionTest : public ::testing::Test {
protected:
    // The reset comes first so the manager belongs to a new director with no actions from an
    // earlier test.
    void SetUp() override
    {
        Director::resetInstance();
        manager = Director::getInstance()->getActionManager();
    }
    // Actions go first, while the manager and their targets still exist; clearing the pool then
    // drops what the test left there, and the director goes last.
    void TearDown() override
    {
        manager->removeAllActions();
        AutoreleasePool::current().clear();
        Director::resetInstance();
    }

    RefPtr<Node> makeNode()
    {
        RefPtr<Node> node = Node::create();
        return node;
    }
    // The false adds the action unpaused. The action comes back so a test can remove it later; the
    // pointer is not an owner.
    Action* run(Action* action, Node& node)
    {
        manager->addAction(action, &node, false);
        return action;
    }
    // Each entry is an update of its own, so {0.5, 0.5} passes through the middle and {1.0} does
    // not.
    void advance(const std::vector<float>& frames)
    {
        for (const float dt : frames) {
            manager->update(dt);
        }
    }

    ActionManager* manager = nullptr;
};

// ---- end states and mid-points ---------------------------------------------------

struct PropertyCase {
    const char* name;
    std::function<FiniteTimeAction*()> make;  // 1 s long
    std::function<void(Node&)> setup;
    std::function<float(const Node&)> read;
    float mid;
    float end;
};

float posX(const Node& n) { return n.getPositionX(); }
float posY(const Node& n) { return n.getPositionY(); }
float scaleX(const Node& n) { return n.getScaleX(); }
float scaleY(const Node& n) { return n.getScaleY(); }
float rotation(const Node& n) { return n.getRotation(); }
// Opacity comes in whole steps: half of a fade over 255 is 127.5 and reads as 128.
float opacity(const Node& n) { return n.getOpacity(); }
float red(const Node& n) { return n.getColor().r; }
float green(const Node& n) { return n.getColor().g; }
float blue(const Node& n) { return n.getColor().b; }
void none(Node&) {}

// Runs an action and its clone side by side on two nodes with the same start, stops at 0.5 s and
// again at 1 s, and expects the same values from both.
TEST_F(ActionTest, EachActionAndItsCloneReachMidPointAndEndState)
{
    // MoveBy by -40 from y 10 gives -10, then -30. JumpTo to y 20 with height 30 is at 10 + 30 =
    // 40 at its peak. ScaleBy 3 on scale 2 passes 4 on its way to 6. RotateTo 350 from 0 turns
    // back by 10, so it reads -5 half-way, yet it ends on 350 itself. TintBy limits the result and
    // not the step: 255 - 150 = 105 at half time, then 0. EaseIn with rate 2 gives 0.5 squared, a
    // quarter of the way.
    const std::vector<PropertyCase> cases = {
        {"MoveTo", [] { return MoveTo::create(1, {100, 50}); }, none, posX, 50, 100},
        {"MoveBy", [] { return MoveBy::create(1, {100, -40}); }, [](Node& n) { n.setPosition(10, 10); }, posY, -10,
         -30},
        {"JumpBy height", [] { return JumpBy::create(1, {100, 0}, 50, 1); }, none, posY, 50, 0},
        {"JumpBy two hops land mid-way", [] { return JumpBy::create(1, {0, 0}, 50, 2); }, none, posY, 0, 0},
        {"JumpTo", [] { return JumpTo::create(1, {60, 20}, 30, 1); }, none, posY, 40, 20},
        {"ScaleTo uniform", [] { return ScaleTo::create(1, 3); }, none, scaleY, 2, 3},
        {"ScaleTo x,y", [] { return ScaleTo::create(1, 2, 0.5f); }, none, scaleY, 0.75f, 0.5f},
        {"ScaleBy multiplies", [] { return ScaleBy::create(1, 3); }, [](Node& n) { n.setScale(2); }, scaleX, 4, 6},
        {"ScaleBy mirrors", [] { return ScaleBy::create(1, 2, -1); }, none, scaleY, 0, -1},
        {"RotateTo", [] { return RotateTo::create(1, 90); }, none, rotation, 45, 90},
        {"RotateTo turns the short way", [] { return RotateTo::create(1, 350); }, none, rotation, -5, 350},
        {"RotateBy", [] { return RotateBy::create(1, 450); }, [](Node& n) { n.setRotation(30); }, rotation, 255, 480},
        {"FadeTo", [] { return FadeTo::create(1, 55); }, none, opacity, 155, 55},
        {"FadeIn", [] { return FadeIn::create(1); }, [](Node& n) { n.setOpacity(0); }, opacity, 128, 255},
        {"FadeOut", [] { return FadeOut::create(1); }, none, opacity, 128, 0},
        {"TintTo", [] { return TintTo::create(1, 55, 0, 0); }, none, red, 155, 55},
        {"TintBy", [] { return TintBy::create(1, -100, 0, 0); }, none, red, 205, 155},
        {"TintBy clamps low", [] { return TintBy::create(1, 0, -300, 0); }, none, green, 105, 0},
        {"TintBy clamps high", [] { return TintBy::create(1, 0, 0, 300); }, [](Node& n) { n.setColor({0, 0, 0}); },
         blue, 150, 255},
        {"DelayTime changes nothing", [] { return DelayTime::create(1); }, none, posX, 0, 0},
        {"EaseIn", [] { return EaseIn::create(MoveBy::create(1, {100, 0}), 2); }, none, posX, 25, 100},
        {"EaseOut", [] { return EaseOut::create(MoveBy::create(1, {100, 0}), 2); }, none, posX, 70.710678f, 100},
        {"Sequence", [] { return Sequence::create(MoveBy::create(0.5f, {100, 0}), MoveBy::create(0.5f, {0, 10})); },
         none, posX, 100, 100},
        {"Spawn", [] { return Spawn::create(MoveBy::create(1, {100, 0}), ScaleTo::create(0.5f, 2)); }, none, scaleX,
         2, 2},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.25f, {10, 0}), 4); }, none, posX, 20, 40},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> original = makeNode();
        RefPtr<Node> copy = makeNode();
        c.setup(*original);
        c.setup(*copy);
        FiniteTimeAction* action = c.make();
        EXPECT_FLOAT_EQ(action->getDuration(), 1.0f);
        run(action->clone(), *copy);
        run(action, *original);
        advance({0.5f});
        // The middle is interpolated and gets a tolerance; the end has to be hit up to float
        // rounding.
        EXPECT_NEAR(c.read(*original), c.mid, 1e-3f);
        EXPECT_NEAR(c.read(*copy), c.mid, 1e-3f) << "clone";
        advance({0.5f});
        EXPECT_FLOAT_EQ(c.read(*original), c.end);
        EXPECT_FLOAT_EQ(c.read(*copy), c.end) << "clone";
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(original.get()), 0u);
    }
}

TEST_F(ActionTest, InstantActionsApplyOnTheirFirstStepAndEnd)
{
    RefPtr<Node> node = makeNode();
    run(Hide::create(), *node);
    advance({0});
    EXPECT_FALSE(node->isVisible());
    // Show makes the node visible, the first toggle hides it and the cloned toggle shows it again;
    // losing any one of the three would leave it hidden.
    run(Show::create(), *node);
    run(ToggleVisibility::create(), *node);
    run(ToggleVisibility::create()->clone(), *node);
    run(Place::create({7, 9}), *node);
    advance({0});
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(7, 9));
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);

    Node* seen = nullptr;
    run(CallFuncN::create([&seen](Node* target) { seen = target; }), *node);
    advance({0.016f});
    EXPECT_EQ(seen, node.get());
}

TEST_F(ActionTest, BlinkTogglesAndRestoresTheNodesVisibility)
{
    RefPtr<Node> node = makeNode();
    run(Blink::create(1, 2), *node);
    std::string pattern;
    // Each of the two blinks lasts 0.5 s and hides the node for its first half, up to and
    // including 0.25 s. The samples at 0.125 and 0.25 read hidden and 0.375 reads visible; the
    // last sample, at 1 s, shows the restored state.
    for (int i = 0; i < 8; ++i) {
        advance({0.125f});
        pattern += node->isVisible() ? 'v' : '-';
    }
    EXPECT_EQ(pattern, "--v---vv");

    // Stopped early on a hidden node: hidden again, not left blinking.
    node->setVisible(false);
    // Four blinks in 1 s last 0.25 s each, so at 0.2 s the node is in a shown phase and only the
    // removal can hide it again.
    Action* blink = run(Blink::create(1, 4), *node);
    advance({0.2f});
    manager->removeAction(blink);
    EXPECT_FALSE(node->isVisible());
}

// ---- stacking ---------------------------------------------------------------------

TEST_F(ActionTest, ConcurrentPositionActionsAddUp)
{
    RefPtr<Node> node = makeNode();
    run(MoveBy::create(1, {100, 0}), *node);
    run(MoveBy::create(1, {100, 0}), *node);
    // At half time each move has added 50 to x. The jump has added half its height change, 25, and
    // its peak of 20 to y. An action that wrote absolute positions would wipe out the others'
    // share.
    run(JumpBy::create(1, {0, 50}, 20, 1), *node);
    advance({0.5f});
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 25 + 20, 1e-3f);
    // A move made by the game meanwhile is kept too.
    node->setPosition(node->getPosition() + Vec2{0, 1000});
    advance({0.5f});
    EXPECT_NEAR(node->getPositionX(), 200, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 1050, 1e-3f);
}

// ---- timing of composites ----------------------------------------------------------

TEST_F(ActionTest, SequenceHandsLeftoverTimeOnAndEndsAtTheSumOfDurations)
{
    RefPtr<Node> node = makeNode();
    int ended = 0;
    Sequence* sequence = Sequence::create(MoveBy::create(0.5f, {100, 0}), MoveBy::create(0.5f, {0, 100}),
                                          CallFunc::create([&ended] { ++ended; }), nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 1.0f);
    run(sequence, *node);
    advance({0.3f});
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3f);
    advance({0.3f});
    // 0.1 s of the 0.6 went to the second move.
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 20, 1e-3f);
    EXPECT_EQ(ended, 0);
    // This frame ends the second move, and the callback behind it runs in the same frame.
    advance({0.4f});
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

// Instant steps sit at the start, after an empty delay, after a move and inside a nested sequence
// of one. Each must fire once and no more, however the frames fall.
TEST_F(ActionTest, ZeroDurationStepsInASequenceRunExactlyOnce)
{
    struct Case {
        const char* name;
        std::vector<float> frames;
    };
    // One frame that jumps past the whole sequence, frames that stand still at the start, and a
    // hundred small ones whose rounding errors add up around the step boundaries.
    const std::vector<Case> cases = {
        {"one big frame", {5.0f}},
        {"zero frames first", {0.0f, 0.0f, 0.3f, 0.3f, 0.3f}},
        {"tiny frames", std::vector<float>(100, 0.01f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> node = makeNode();
        std::vector<int> calls(4, 0);
        const auto count = [&calls](int i) { return CallFunc::create([&calls, i] { ++calls[i]; }); };
        run(Sequence::create(count(0), DelayTime::create(0), count(1), MoveBy::create(0.5f, {10, 0}), count(2),
                             Sequence::create(std::vector<FiniteTimeAction*>{count(3)})),
            *node);
        advance(c.frames);
        EXPECT_EQ(calls, (std::vector<int>{1, 1, 1, 1}));
        EXPECT_FLOAT_EQ(node->getPositionX(), 10);
        EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestAction)
{
    RefPtr<Node> node = makeNode();
    int fired = 0;
    Spawn* spawn = Spawn::create(MoveBy::create(1, {100, 0}), ScaleTo::create(0.5f, 2),
                                 Sequence::create(DelayTime::create(0.25f), CallFunc::create([&fired] { ++fired; })));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    run(spawn, *node);
    advance({0.3f});
    EXPECT_EQ(fired, 1);
    // At 0.6 s the scale has ended and holds its value while the move goes on at 60.
    advance({0.3f});
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3f);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1u);
    advance({0.4f});
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatRestartsAcrossUnevenFramesAndEndsOnTime)
{
    RefPtr<Node> node = makeNode();
    run(Repeat::create(MoveBy::create(0.5f, {10, 0}), 3), *node);
    // Each run adds 10 in 0.5 s. The second frame ends run one and gives its last 0.1 s to run
    // two: 10 + 2 = 12. At 1.0 s run two is complete, yet the action stays because a third is due.
    advance({0.3f});
    EXPECT_NEAR(node->getPositionX(), 6, 1e-3f);
    advance({0.3f});
    EXPECT_NEAR(node->getPositionX(), 12, 1e-3f);
    advance({0.4f});
    EXPECT_NEAR(node->getPositionX(), 20, 1e-3f);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1u);
    advance({0.5f});
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);

    int calls = 0;
    run(Repeat::create(CallFunc::create([&calls] { ++calls; }), 3), *node);
    advance({0.016f, 0.016f});
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, NestedCompositesOnTenthSecondFramesEndOnTheTenthFrame)
{
    RefPtr<Node> node = makeNode();
    int ended = 0;
    // Two loops of 0.25 + 0.25 s last 1 s, and 0.1 s frames do not line up with the quarter marks.
    // Leftover time is handed on at each border, and the rounding in it must not push the end to
    // an eleventh frame. Each loop moves x by 10 and back and y up by 5.
    run(Sequence::create(
            Repeat::create(Sequence::create(MoveBy::create(0.25f, {10, 0}), MoveBy::create(0.25f, {-10, 5})), 2),
            CallFunc::create([&ended] { ++ended; })),
        *node);
    advance(std::vector<float>(9, 0.1f));
    EXPECT_EQ(ended, 0);
    advance({0.1f});
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(node->getPositionX(), 0, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-4f);
}

TEST_F(ActionTest, RepeatForeverCarriesOverflowIntoTheNextLoopAndNeverEnds)
{
    RefPtr<Node> node = makeNode();
    int loops = 0;
    run(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, {10, 0}), CallFunc::create([&loops] { ++loops; }))),
        *node);
    // 1.2 s holds two loops of 10 and 0.2 s of a third, which adds 4. The next 0.3 s completes it:
    // x is 30 and the third callback has run.
    advance({1.2f});
    EXPECT_EQ(loops, 2);
    EXPECT_NEAR(node->getPositionX(), 24, 1e-3f);
    advance({0.3f});
    EXPECT_EQ(loops, 3);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1u);
}

// ---- easing ---------------------------------------------------------------------

TEST(Easing, CurvesAtStartMiddleAndEnd)
{
    struct Case {
        const char* name;
        std::function<float(float)> curve;
        float atHalf;
    };
    // For the back, elastic and sine pairs, out is one minus the in value at half time: 1 -
    // (-0.0876975) = 1.0876975. The rate curves use powers instead: in with rate 5 is 0.5 to the
    // 5th, 0.03125, and out with rate 2 is the square root, 0.7071. Values below 0 or above 1 are
    // overshoot and belong to the curve.
    const std::vector<Case> cases = {
        {"in rate 2", [](float t) { return easing::easeIn(t, 2); }, 0.25f},
        {"in rate 5", [](float t) { return easing::easeIn(t, 5); }, 0.03125f},
        {"out rate 2", [](float t) { return easing::easeOut(t, 2); }, 0.70710678f},
        {"in-out rate 3", [](float t) { return easing::easeInOut(t, 3); }, 0.5f},
        {"elastic in", [](float t) { return easing::elasticIn(t, 0.3f); }, -0.015625f},
        {"elastic out", [](float t) { return easing::elasticOut(t, 0.3f); }, 1.015625f},
        {"elastic in-out", [](float t) { return easing::elasticInOut(t, 0.3f); }, 0.5f},
        {"sine in", easing::sineIn, 0.29289322f},
        {"sine out", easing::sineOut, 0.70710678f},
        {"sine in-out", easing::sineInOut, 0.5f},
        {"back in", easing::backIn, -0.0876975f},
        {"back out", easing::backOut, 1.0876975f},
        {"bounce out", easing::bounceOut, 0.765625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve(0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(c.curve(0.5f), c.atHalf, 1e-5f);
        EXPECT_NEAR(c.curve(1.0f), 1.0f, 1e-5f);
    }
    // In-out is the in curve squeezed into the first half and mirrored into the second.
    EXPECT_NEAR(easing::easeInOut(0.25f, 3), 0.5f * easing::easeIn(0.5f, 3), 1e-6f);
    EXPECT_NEAR(easing::easeInOut(0.75f, 3), 1.0f - easing::easeInOut(0.25f, 3), 1e-6f);
}

// The expected position comes from the action's own ease, so this checks that the curve is applied
// to the move; the curve values have a test of their own.
TEST_F(ActionTest, EasedActionsUseTheirCurveAndEndExactly)
{
    const std::vector<std::pair<const char*, std::function<ActionInterval*(ActionInterval*)>>> wrappers = {
        {"elastic in", [](ActionInterval* a) { return EaseElasticIn::create(a); }},
        {"elastic out", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.45f); }},
        {"elastic in-out", [](ActionInterval* a) { return EaseElasticInOut::create(a); }},
        {"in-out", [](ActionInterval* a) { return EaseInOut::create(a, 2); }},
        {"sine in", [](ActionInterval* a) { return EaseSineIn::create(a); }},
        {"sine out", [](ActionInterval* a) { return EaseSineOut::create(a); }},
        {"sine in-out", [](ActionInterval* a) { return EaseSineInOut::create(a); }},
        {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }},
        {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }},
        {"bounce out", [](ActionInterval* a) { return EaseBounceOut::create(a); }},
    };
    for (const auto& [name, wrap] : wrappers) {
        SCOPED_TRACE(name);
        RefPtr<Node> node = makeNode();
        RefPtr<Node> copy = makeNode();
        // ease is called through ActionEase, hence the cast; each wrapper in the table must return
        // a type derived from it.
        auto* eased = static_cast<ActionEase*>(wrap(MoveBy::create(2, {100, 0})));
        EXPECT_FLOAT_EQ(eased->getDuration(), 2.0f);
        run(eased->clone(), *copy);
        run(eased, *node);
        advance({0.5f});
        EXPECT_NEAR(node->getPositionX(), 100 * eased->ease(0.25f), 1e-3f);
        EXPECT_NEAR(copy->getPositionX(), node->getPositionX(), 1e-4f);
        advance({1.5f});
        EXPECT_FLOAT_EQ(node->getPositionX(), 100);
        EXPECT_FLOAT_EQ(copy->getPositionX(), 100);
    }
}

// ---- the manager -----------------------------------------------------------------

TEST_F(ActionTest, CallFuncRemovingItsOwnNodeMidSequenceIsSafeAndFreesTheNode)
{
    RefPtr<Node> parent = makeNode();
    Node* child = Node::create();
    parent->addChild(child);
    WeakPtr<Node> weak(child);
    int after = 0;
    run(Sequence::create(MoveBy::create(0.5f, {10, 0}), CallFunc::create([child] { child->removeFromParent(); }),
                         CallFunc::create([&after] { ++after; }), MoveBy::create(0.5f, {10, 0})),
        *child);
    // Leaves the parent and the manager as the child's owners; otherwise the pool would keep it
    // alive and the check on weak would fail.
    AutoreleasePool::current().clear();
    // The move ends at 0.5 s, inside the second frame, so the node is removed while the manager is
    // stepping its sequence.
    advance({0.3f, 0.3f});
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The removal stopped the sequence: nothing after it ran.
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(weak) << "node outlived its last action";
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
    // One more frame, now that the target is gone, must run without touching it.
    advance({1.0f});
}

TEST_F(ActionTest, RemoveSelfTakesTheNodeOutWithCleanup)
{
    RefPtr<Node> parent = makeNode();
    Node* child = Node::create();
    parent->addChild(child);
    WeakPtr<Node> weak(child);
    // A long move still in progress; unless cleanup stops it too, the manager keeps the child
    // alive.
    run(MoveBy::create(10, {100, 0}), *child);
    run(Sequence::create(DelayTime::create(0.2f), RemoveSelf::create()), *child);
    AutoreleasePool::current().clear();
    advance({0.1f, 0.1f});
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_FALSE(weak);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, TargetStaysAliveWhileItHasActions)
{
    Node* node = Node::create();
    WeakPtr<Node> weak(node);
    run(DelayTime::create(0.5f), *node);
    // From here the manager alone holds the node: alive at 0.3 s, freed when the delay ends within
    // the next frame.
    AutoreleasePool::current().clear();
    advance({0.3f});
    EXPECT_TRUE(weak);
    advance({0.3f});
    EXPECT_FALSE(weak);
}

TEST_F(ActionTest, ActionsStepInTheOrderAddedAcrossTargets)
{
    std::vector<std::string> order;
    const auto note = [&order](const char* name) { return CallFunc::create([&order, name] { order.push_back(name); }); };
    RefPtr<Node> nodes[3] = {makeNode(), makeNode(), makeNode()};
    // Targets are stepped in the order of their first action, and all actions of one target run
    // together. 2b is queued after 0a and still runs before it.
    run(note("2a"), *nodes[2]);
    run(note("0a"), *nodes[0]);
    run(note("2b"), *nodes[2]);
    run(note("1a"), *nodes[1]);
    advance({0.1f});
    EXPECT_EQ(order, (std::vector<std::string>{"2a", "2b", "0a", "1a"}));
}

TEST_F(ActionTest, AddingAndRemovingFromInsideAStepIsSafe)
{
    RefPtr<Node> node = makeNode();
    RefPtr<Node> other = makeNode();
    int laterRuns = 0;
    int addedRuns = 0;
    Action* later = CallFunc::create([&laterRuns] { ++laterRuns; });
    // Runs first in the frame and changes the list being stepped: it drops the action behind it,
    // empties a target not yet reached and adds a new action. The removed ones must not act in
    // this frame any more.
    run(CallFunc::create([&] {
            manager->removeAction(later);
            manager->removeAllActionsFromTarget(other.get());
            run(CallFunc::create([&addedRuns] { ++addedRuns; }), *node);
        }),
        *node);
    run(later, *node);
    run(MoveBy::create(1, {5, 0}), *other);
    advance({0.1f});
    EXPECT_EQ(laterRuns, 0);
    EXPECT_EQ(addedRuns, 0) << "added during the step runs next frame";
    EXPECT_FLOAT_EQ(other->getPositionX(), 0);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node.get()), 1u);
    advance({0.1f});
    EXPECT_EQ(addedRuns, 1);

    // Stopping everything from inside, with more queued behind.
    run(CallFunc::create([&] { manager->removeAllActions(); }), *node);
    run(MoveBy::create(1, {5, 0}), *node);
    advance({0.5f, 0.5f});
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, PausedTargetKeepsItsActionsProgress)
{
    RefPtr<Node> node = makeNode();
    run(MoveBy::create(1, {100, 0}), *node);
    advance({0.25f});
    manager->pauseTarget(node.get());
    // Long enough to finish the move if paused time counted. It does not, so 0.25 s after the
    // resume the move stands at half.
    advance({5.0f});
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node.get()), 1u);
    manager->resumeTarget(node.get());
    advance({0.25f});
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3f);

    // A target added as paused (a node not yet running) waits for its resume.
    RefPtr<Node> waiting = makeNode();
    manager->addAction(MoveBy::create(1, {100, 0}), waiting.get(), true);
    advance({0.5f});
    EXPECT_FLOAT_EQ(waiting->getPositionX(), 0);
}

TEST_F(ActionTest, TagsFindAndStopActions)
{
    RefPtr<Node> node = makeNode();
    Action* untagged = run(DelayTime::create(1), *node);
    EXPECT_EQ(untagged->getTag(), kInvalidTag);
    EXPECT_EQ(manager->getActionByTag(0, node.get()), nullptr) << "untagged is not tag 0";

    Action* first = DelayTime::create(1);
    first->setTag(0);
    Action* second = DelayTime::create(1);
    second->setTag(0);
    Action* other = DelayTime::create(1);
    other->setTag(7);
    run(first, *node);
    run(second, *node);
    run(other, *node);
    EXPECT_EQ(manager->getActionByTag(0, node.get()), first);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node.get()), 4u);

    // Takes only the earlier of the two tag 0 actions, so second is found next.
    manager->removeActionByTag(0, node.get());
    EXPECT_EQ(manager->getActionByTag(0, node.get()), second);
    manager->removeActionByTag(0, node.get());
    EXPECT_EQ(manager->getActionByTag(0, node.get()), nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node.get()), 2u);

    // The same action objects go in again; nothing in this test has cleared the pool since they
    // were created.
    run(first, *node);
    run(second, *node);
    // Takes both tag 0 actions in one call and leaves the untagged one and tag 7.
    manager->removeAllActionsByTag(0, node.get());
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node.get()), 2u);
    EXPECT_EQ(manager->getActionByTag(7, node.get()), other);
    manager->removeAllActionsFromTarget(node.get());
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

} // namespace
