/*
 * Drives the Director frame by frame and checks what it does between frames: scene switches,
 * fades, delta time, main thread work, screen captures and coordinate sizes. Requests such as
 * replacing a scene or capturing the screen are only recorded when made, so the tests step a frame
 * before looking for the effect. Probe scenes write their lifecycle calls into a log shared with
 * the fixture, which makes the order of exit, cleanup and enter checkable. The Director, the
 * autorelease pool and the main thread queue are shared by the whole process, so the fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/time/Scheduler.h"
#include "support/RecordingRenderer.h"

namespace {

using engine::Director;
using engine::RefPtr;
using engine::Scene;

// Records its lifecycle calls and counts its ticks.
class ProbeScene : public Scene {
public:
    static ProbeScene* create(std::vector<std::string>* log, const std::string& name)
    {
        return engine::createAutoreleased<ProbeScene>(log, name);
    }
    bool init(std::vector<std::string>* log, const std::string& name)
    {
        // The log is borrowed, not owned: it must outlive the scene, because exit and cleanup
        // still write to it.
        log_ = log;
        name_ = name;
        if (!Scene::init()) {
            return false;
        }
        // An interval of 0 makes the timer fire on every frame in which the scene is ticked, so
        // ticks counts frames. The key lets a test ask later whether the timer still exists.
        schedule([this](float) { ++ticks; }, 0.0f, "tick");
        return true;
    }
    void onEnter() override
    {
        // The base class goes first on the way in and last on the way out, so each log entry is
        // written while the scene is still set up.
        Scene::onEnter();
        log_->push_back(name_ + ".enter");
    }
    void onEnterTransitionDidFinish() override
    {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(name_ + ".entered");
    }
    void onExit() override
    {
        log_->push_back(name_ + ".exit");
        Scene::onExit();
    }
    void cleanup() override
    {
        log_->push_back(name_ + ".cleanup");
        Scene::cleanup();
    }
    int ticks = 0;

protected:
    // The constructor is protected, so the factory template needs friendship to build the scene.
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    ProbeScene() = default;

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::resetInstance();
        engine::MainThreadQueue::instance().drain();
    }
    void TearDown() override
    {
        // Scenes let go here can still write to the log, which is a member of the fixture and
        // therefore alive until TearDown has finished.
        engine::AutoreleasePool::current().clear();
        Director::resetInstance();
        engine::MainThreadQueue::instance().drain();
    }
    static Director& director() { return *Director::getInstance(); }
    // The second argument says whether the frame is drawn; this helper only updates.
    static void frame(float dt = 1.0f / 60.0f) { director().stepFrame(dt, false); }

    std::vector<std::string> log;
};

TEST_F(DirectorTest, SceneChangesWaitForTheNextFrameAndSendExitCleanupAndEnter)
{
    RefPtr<ProbeScene> first = ProbeScene::create(&log, "a");
    RefPtr<ProbeScene> second = ProbeScene::create(&log, "b");
    director().runWithScene(first.get());
    EXPECT_EQ(director().getRunningScene(), nullptr);
    frame();
    EXPECT_EQ(director().getRunningScene(), first.get());

    // Drops the entries from the first scene's own entry, so the comparison below sees only the
    // replacement.
    log.clear();
    director().replaceScene(second.get());
    EXPECT_EQ(director().getRunningScene(), first.get());
    EXPECT_TRUE(log.empty());
    frame();
    EXPECT_EQ(director().getRunningScene(), second.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a.exit", "a.cleanup", "b.enter", "b.entered"}));
    EXPECT_EQ(director().getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, CoveredSceneGetsNoTicksUntilPoppedBackOnTop)
{
    RefPtr<ProbeScene> below = ProbeScene::create(&log, "below");
    RefPtr<ProbeScene> above = ProbeScene::create(&log, "above");
    director().runWithScene(below.get());
    frame();
    // The first frame only makes the scene current after its ticks have run, so it takes a second
    // one for the timer to fire.
    frame();
    EXPECT_GT(below->ticks, 0);

    log.clear();
    director().pushScene(above.get());
    frame();
    // The switch comes after this frame's ticks; from here on it is covered.
    const int ticksBefore = below->ticks;
    // Pushing pauses without cleanup: its timer survives for later.
    EXPECT_EQ(log, (std::vector<std::string>{"below.exit", "above.enter", "above.entered"}));
    EXPECT_EQ(director().getSceneStackSize(), 2u);
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(below->ticks, ticksBefore);
    EXPECT_GE(above->ticks, 5);

    log.clear();
    director().popScene();
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"above.exit", "above.cleanup", "below.enter", "below.entered"}));
    // The pop, too, was carried out after that frame's ticks, so the uncovered scene ticks again
    // only from this frame on.
    frame();
    EXPECT_GT(below->ticks, ticksBefore);
    EXPECT_TRUE(below->isScheduled("tick"));

    // Popping the last scene leaves nothing to run, and the Director ends on the next frame.
    director().popScene();
    frame();
    EXPECT_TRUE(director().isEnded());
}

TEST_F(DirectorTest, FadeReplacementTakesItsDurationThenRunsTheNewScene)
{
    testsupport::RecordingRenderer renderer;
    director().setRenderer(&renderer);
    RefPtr<ProbeScene> oldScene = ProbeScene::create(&log, "old");
    RefPtr<ProbeScene> newScene = ProbeScene::create(&log, "new");
    director().runWithScene(oldScene.get());
    frame();

    log.clear();
    director().replaceSceneWithFade(newScene.get(), 1.0f, engine::Color3B::BLACK);
    frame();
    EXPECT_TRUE(director().isInTransition());
    int frames = 1;
    unsigned maxCover = 0;
    // The limit of 200 frames turns a fade that never finishes into a failed check instead of an
    // endless loop.
    while (director().getRunningScene() != newScene.get() && frames < 200) {
        director().stepFrame(1.0f / 60.0f, true);
        ++frames;
        // The cover quad is drawn last, over whichever scene shows.
        if (!renderer.batches().empty()) {
            maxCover = std::max<unsigned>(maxCover, renderer.batches().back().vertices.front().color.a);
        }
    }
    // One second at 60 frames per second is 60 steps. The range leaves room for rounding in the
    // summed time and for the frames on which scenes are switched.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 63);
    // At some point the cover must be fully opaque, otherwise the change from the old scene to the
    // new one would be visible.
    EXPECT_EQ(maxCover, 255u);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(log, (std::vector<std::string>{"old.exit", "old.cleanup", "new.enter", "new.entered"}));
    // One frame must give exactly one tick: the fade may leave the new scene neither paused nor
    // ticked twice.
    const int ticks = newScene->ticks;
    frame();
    EXPECT_EQ(newScene->ticks, ticks + 1);
    // The renderer is a local variable and is gone before TearDown runs, so the Director must not
    // keep its pointer.
    director().setRenderer(nullptr);
}

TEST_F(DirectorTest, DeltaTimeIsScaledCappedAndZeroAfterAReset)
{
    struct Case {
        const char* what;
        double step;
        float scale;
        bool reset;
        float expected;
    };
    // The limit applies to the scaled time: 0.15 s at double speed is 0.3 and too long, while 0.1
    // s gives 0.2 and passes. A step that is too long is not cut down to the limit but replaced by
    // one ordinary frame of 1/60 s.
    const Case cases[] = {
        {"plain", 0.02, 1.0f, false, 0.02f},
        {"double speed", 0.02, 2.0f, false, 0.04f},
        {"long stall", 0.5, 1.0f, false, 1.0f / 60.0f},
        {"scaled past the cap", 0.15, 2.0f, false, 1.0f / 60.0f},
        {"at the cap", 0.1, 2.0f, false, 0.2f},
        {"after a reset", 0.02, 1.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto clock = std::make_unique<engine::ManualClock>();
        // The Director takes ownership of the clock, so the plain pointer is fetched before the
        // move. It stays usable until another clock is set.
        engine::ManualClock* manual = clock.get();
        director().setClock(std::move(clock));
        director().setTimeScale(c.scale);
        director().calculateDeltaTime(); // first frame after a new clock is 0
        manual->advance(c.step);
        if (c.reset) {
            director().resetDeltaTime();
        }
        EXPECT_NEAR(director().calculateDeltaTime(), c.expected, 1e-6f);
    }
}

TEST_F(DirectorTest, TimeScaleIsAppliedOnceNotAgainByTheScheduler)
{
    auto clock = std::make_unique<engine::ManualClock>();
    engine::ManualClock* manual = clock.get();
    director().setClock(std::move(clock));
    director().setTimeScale(2.0f);
    RefPtr<ProbeScene> scene = ProbeScene::create(&log, "s");
    director().runWithScene(scene.get());
    float seen = 0.0f;
    scene->schedule([&seen](float dt) { seen = dt; }, 0.0f, "dt");
    director().mainLoop(false); // zero after start
    manual->advance(0.05);
    director().mainLoop(false);
    // 0.05 s at double speed is 0.1 s. Scaling a second time in the scheduler would show up as
    // 0.2.
    EXPECT_NEAR(seen, 0.1f, 1e-6f);
}

TEST_F(DirectorTest, StartAnimationResetsTheFrameTime)
{
    auto clock = std::make_unique<engine::ManualClock>();
    engine::ManualClock* manual = clock.get();
    director().setClock(std::move(clock));
    director().calculateDeltaTime();
    director().stopAnimation();
    EXPECT_FALSE(director().isAnimating());
    manual->advance(0.05);
    director().startAnimation();
    // The 0.05 s that passed while stopped are dropped, so scenes do not jump ahead on resuming.
    EXPECT_FLOAT_EQ(director().calculateDeltaTime(), 0.0f);
}

TEST_F(DirectorTest, MainThreadWorkRunsInArrivalOrderAndLateWorkWaits)
{
    std::vector<int> order;
    engine::runOnMainThread([&order] {
        order.push_back(1);
        // Work queued while the queue is being run waits for the next frame, so a task that keeps
        // queueing itself cannot hold up a frame forever.
        engine::runOnMainThread([&order] { order.push_back(3); });
    });
    engine::runOnMainThread([&order] { order.push_back(2); });
    frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(DirectorTest, CaptureCallsBackOnTheMainThreadAfterTheFrameIsDrawn)
{
    testsupport::RecordingRenderer renderer;
    RefPtr<ProbeScene> scene = ProbeScene::create(&log, "s");
    director().runWithScene(scene.get());
    director().setWritablePath("/tmp/bh-data");
    std::vector<std::string> saved;
    director().setFrameSaver([&saved, &renderer](const std::string& path) {
        // Saving happens once the frame is complete.
        EXPECT_EQ(renderer.framesEnded(), 1u);
        saved.push_back(path);
        return true;
    });

    struct Result {
        bool called = false;
        bool ok = false;
        std::string path;
    };
    Result drawn;
    Result undrawn;
    // The callback keeps a reference to its Result, so the Result has to live until the callback
    // has run.
    const auto into = [](Result& r) {
        return [&r](bool ok, const std::string& path) {
            r.called = true;
            r.ok = ok;
            r.path = path;
        };
    };

    director().captureScreen("undrawn.png", into(undrawn));
    frame(); // no renderer set: nothing drawn
    director().setRenderer(&renderer);
    director().captureScreen("shot.png", into(drawn));
    director().stepFrame(1.0f / 60.0f, true);
    // The result is not reported within the drawn frame itself; the next frame delivers it.
    EXPECT_FALSE(drawn.called);
    frame();
    EXPECT_TRUE(undrawn.called);
    EXPECT_FALSE(undrawn.ok);
    EXPECT_TRUE(drawn.called);
    EXPECT_TRUE(drawn.ok);
    EXPECT_EQ(drawn.path, "/tmp/bh-data/shot.png");
    // The capture asked for without a renderer failed before reaching the saver, so only one path
    // is listed. File names are joined to the writable path.
    EXPECT_EQ(saved, (std::vector<std::string>{"/tmp/bh-data/shot.png"}));

    // Asked for in a frame that is not drawn (a timer's capture, headless): it waits for the next
    // drawn frame instead of failing.
    director().setFrameSaver([&saved](const std::string& path) {
        saved.push_back(path);
        return true;
    });
    Result later;
    director().captureScreen("later.png", into(later));
    director().stepFrame(1.0f / 60.0f, false);
    EXPECT_TRUE(director().hasPendingCaptures());
    EXPECT_FALSE(later.called);
    director().stepFrame(1.0f / 60.0f, true);
    frame();
    EXPECT_TRUE(later.called);
    EXPECT_TRUE(later.ok);
    EXPECT_EQ(saved.back(), "/tmp/bh-data/later.png");
    director().setRenderer(nullptr);
}

TEST_F(DirectorTest, SizesFollowTheFixedHeightDesign)
{
    director().setFrameSize({720.0f, 1280.0f});
    // The design height is fixed at 1136, so the scale is 1136 / 1280 = 0.8875 and the width
    // becomes 720 * 0.8875 = 639.
    EXPECT_FLOAT_EQ(director().getWinSize().width, 639.0f);
    EXPECT_FLOAT_EQ(director().getVisibleSize().height, 1136.0f);
    // Window coordinates start at the top and GL ones at the bottom: y = 0 becomes 1136, and x =
    // 360 becomes 360 * 0.8875 = 319.5.
    const engine::Vec2 gl = director().convertToGL({360.0f, 0.0f});
    EXPECT_NEAR(gl.x, 319.5f, 1e-3f);
    EXPECT_NEAR(gl.y, 1136.0f, 1e-3f);
    const engine::Vec2 ui = director().convertToUI(gl);
    EXPECT_NEAR(ui.x, 360.0f, 1e-3f);
    EXPECT_NEAR(ui.y, 0.0f, 1e-3f);
    // A wide frame gives a wider design space.
    director().setFrameSize({1136.0f, 1136.0f});
    EXPECT_FLOAT_EQ(director().getWinSize().width, 1136.0f);
}

} // namespace
