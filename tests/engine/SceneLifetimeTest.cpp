/*
 * Plays scripted series of scene changes through the Director and checks that scenes which left
 * the stack took their nodes, actions and timers with them. play() turns step strings into
 * Director calls and frames of 1/60 s; afterwards the test compares the live node count and the
 * action manager's total with what the scenes still on the stack account for. The Director, the
 * main thread queue, the autorelease pool and the node counter are shared by the whole process, so
 * each case has to be enclosed by SetUp() and TearDown().
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/time/ActionManager.h"
#include "engine/time/Actions.h"

namespace {

using engine::Director;

// Raised and lowered by the constructors and destructors of CountedNode and BusyScene, so a
// freshly built scene counts for five: itself and four children. Nothing sets it back to 0, so a
// leak in one case also shows in those after it.
int g_liveNodes = 0;

class CountedNode : public engine::Node {
public:
    static CountedNode* create() { return engine::createAutoreleased<CountedNode>(); }

protected:
    // The constructor is protected, so the factory function needs friendship to build the node.
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    CountedNode() { ++g_liveNodes; }
    ~CountedNode() override { --g_liveNodes; }
};

// Built like the game's scenes: its children start actions and timers in init, before it
// runs (so they wait paused), and one of them removes itself after a while.
class BusyScene : public engine::Scene {
public:
    static BusyScene* create(const std::string& name) { return engine::createAutoreleased<BusyScene>(name); }
    bool init(const std::string& name)
    {
        if (!Scene::init()) {
            return false;
        }
        setName(name);
        // These three never leave by themselves and their action never ends, so each accounts for
        // one node and one action as long as the scene lives.
        for (int i = 0; i < 3; ++i) {
            CountedNode* const child = CountedNode::create();
            addChild(child);
            child->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 90.0f)));
            child->schedule([](float) {}, 0.1f, "idle");
        }
        // After 0.3 s of running time this child goes, taking the scene from four children and
        // actions to three. Time spent paused does not count towards it.
        CountedNode* const leaving = CountedNode::create();
        addChild(leaving);
        leaving->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::RemoveSelf::create()));
        // Interval 0 means one call per frame, so a rising count proves that the scene runs. The
        // lambda holds a bare this, so the timer must not outlive the scene.
        schedule([this](float) { ++ticks; }, 0.0f, "tick");
        return true;
    }
    int ticks = 0;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    BusyScene() { ++g_liveNodes; }
    ~BusyScene() override { --g_liveNodes; }
};

class SceneLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::resetInstance();
        engine::MainThreadQueue::instance().drain();
    }
    // The pool goes first, so that its references do not keep scenes alive past the Director's
    // reset. The test calls this itself and then expects no live nodes.
    void TearDown() override
    {
        engine::AutoreleasePool::current().clear();
        Director::resetInstance();
        engine::MainThreadQueue::instance().drain();
    }
    static Director& director() { return *Director::getInstance(); }

    // Steps: "run NAME", "replace NAME", "fade NAME" (one second), "push NAME", "pop", "wait SECONDS".
    // Scene changes in a row without a wait land in the same frame.
    static void play(const std::vector<std::string>& steps)
    {
        for (const std::string& step : steps) {
            std::istringstream words(step);
            std::string verb;
            std::string argument;
            words >> verb >> argument;
            if (verb == "wait") {
                // Adding 0.5 before the cast rounds to the nearest frame: 0.1 s gives 6 frames and
                // 0.7 s gives 42, even where the float product falls just short of a whole number.
                const int frames = static_cast<int>(std::stof(argument) * 60.0f + 0.5f);
                for (int i = 0; i < frames; ++i) {
                    director().stepFrame(1.0f / 60.0f, false);
                }
            } else if (verb == "run") {
                director().runWithScene(BusyScene::create(argument));
            } else if (verb == "replace") {
                director().replaceScene(BusyScene::create(argument));
            } else if (verb == "fade") {
                director().replaceSceneWithFade(BusyScene::create(argument), 1.0f, engine::Color3B::BLACK);
            } else if (verb == "push") {
                director().pushScene(BusyScene::create(argument));
            } else if (verb == "pop") {
                director().popScene();
            } else {
                // A misspelt verb has to fail, or a case could pass without having done its steps.
                ADD_FAILURE() << "unknown step " << step;
            }
        }
    }
};

// Whatever the order of fades, pushes and pops, a scene that left the stack (run or never
// run) takes its nodes' actions and timers with it, and the scene on top runs.
TEST_F(SceneLifetimeTest, ScenesLeavingTheStackLeaveNoActionsOrNodesBehind)
{
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        // The name of the scene expected on top after the steps; stackSize counts that scene too.
        const char* running;
        size_t stackSize;
    };
    // The one-second fade is interrupted after 0.2 s, in its fade-out half, or after 0.7 s, in its
    // fade-in half. An opening wait of 0.5 s takes splash past the moment its fourth child leaves.
    const std::vector<Case> cases = {
        {"plain push and pop cycles",
         {"run title", "wait 0.1", "push battle", "wait 0.5", "pop", "wait 0.1", "push battle", "wait 0.1", "pop",
          "wait 0.5"},
         "title",
         1},
        {"a fade that runs to its end", {"run splash", "wait 0.5", "fade title", "wait 1.5"}, "title", 1},
        {"a push while the fade fades out, popped later",
         {"run splash", "wait 0.5", "fade title", "wait 0.2", "push battle", "wait 1", "pop", "wait 1.5"},
         "title",
         1},
        {"a push while the fade fades in, popped later",
         {"run splash", "wait 0.5", "fade title", "wait 0.7", "push battle", "wait 1", "pop", "wait 1.5"},
         "title",
         1},
        {"a push while the fade fades in, kept",
         {"run splash", "wait 0.5", "fade title", "wait 0.7", "push battle", "wait 2"},
         "battle",
         2},
        {"a push in the frame the fade is asked for",
         {"run splash", "wait 0.5", "fade title", "push battle", "wait 0.5", "pop", "wait 1.5"},
         "title",
         1},
        {"a replace while the fade fades out", {"run splash", "wait 0.5", "fade title", "wait 0.2", "replace battle", "wait 1"},
         "battle",
         1},
        {"a replace while the fade fades in", {"run splash", "wait 0.5", "fade title", "wait 0.7", "replace battle", "wait 1"},
         "battle",
         1},
        {"a fade while a fade fades out", {"run splash", "wait 0.5", "fade title", "wait 0.2", "fade battle", "wait 2"},
         "battle",
         1},
        {"a fade while a fade fades in", {"run splash", "wait 0.5", "fade title", "wait 0.7", "fade battle", "wait 2"},
         "battle",
         1},
        {"two replaces in one frame", {"run splash", "wait 0.2", "replace title", "replace battle", "wait 0.5"}, "battle", 1},
        {"a fade over a pushed scene, popped half way",
         {"run base", "wait 0.1", "push menu", "wait 0.1", "fade shop", "wait 0.3", "pop", "wait 0.5"},
         "base",
         1},
        {"a push and its pop in one frame", {"run title", "wait 0.1", "push battle", "pop", "wait 0.5"}, "title", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest calls this once for the whole test, so it is repeated by hand to give each
        // case a fresh Director.
        SetUp();
        play(c.steps);
        // The pool may still hold scenes that were created and dropped during the steps; without
        // this they would count as live.
        engine::AutoreleasePool::current().clear();

        auto* const running = dynamic_cast<BusyScene*>(director().getRunningScene());
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(running->getName(), c.running);
        EXPECT_TRUE(running->isRunning());
        EXPECT_FALSE(director().isInTransition());
        EXPECT_EQ(director().getSceneStackSize(), c.stackSize);
        const int ticks = running->ticks;
        play({"wait 0.1"});
        EXPECT_GT(running->ticks, ticks) << "the scene on top does not run";

        // What is left: the scenes on the stack and their children, their actions only.
        // Only the running scene is reachable from here; the covered one is counted through the stack size.
        ASSERT_LE(c.stackSize, 2u);
        size_t actions = 0;
        for (const engine::Node* child : running->getChildren()) {
            actions += child->getNumberOfRunningActions();
        }
        // The scene itself plus its children: 1 + 3 = 4 once the leaving child has gone.
        const int runningNodes = 1 + static_cast<int>(running->getChildrenCount());
        if (c.stackSize == 1) {
            EXPECT_EQ(director().getActionManager()->getNumberOfRunningActions(), actions);
            EXPECT_EQ(g_liveNodes, runningNodes);
        } else {
            // The covered scene never got past its first 0.3 s, so it keeps all four children and actions.
            EXPECT_EQ(director().getActionManager()->getNumberOfRunningActions(), actions + 4);
            // Five for the covered scene and its children. With battle on top for two seconds that
            // makes 4 + 5 = 9 nodes, and 3 + 4 = 7 actions, as paused actions stay in the
            // manager's total.
            EXPECT_EQ(g_liveNodes, runningNodes + 5);
        }
        TearDown();
        EXPECT_EQ(g_liveNodes, 0);
    }
}

} // namespace
