/*
 * Steps the game frame by frame and switches between scenes. Scene calls only edit the stack and
 * record nextScene_; the switch waits for stepFrame(), which makes it after the scheduler has run
 * and before drawing. Scenes taken off the stack are held in leaving_ until that switch, where
 * they are exited and cleaned up or handed to a fade. mainLoop() turns clock time into dt and
 * passes it to stepFrame(). Actions move only because the scheduler calls the action manager
 * through a hook, so the two must be replaced together.
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/time/ActionManager.h"
#include "engine/time/Scheduler.h"

namespace engine {

namespace {

Director* g_director = nullptr;

// Frames longer than this (a breakpoint, a stall) count as one normal frame.
constexpr float kMaxDeltaTime = 0.2f;
constexpr float kFallbackDeltaTime = 1.0f / 60.0f;

} // namespace

double MonotonicClock::now() const
{
    // The steady clock does not jump when the system time is changed. Its start point is
    // arbitrary, so only differences between two readings mean anything.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

Director* Director::getInstance()
{
    // Never destroyed: nodes released during static destruction still reach it.
    if (g_director == nullptr) {
        g_director = new Director();
    }
    return g_director;
}

// Resets the contents but keeps the object, so pointers from getInstance() stay valid. The order
// is exit, cleanup, release, then new services.
void Director::resetInstance()
{
    if (g_director == nullptr) {
        return;
    }
    Director& d = *g_director;
    if (d.runningScene_) {
        // The running scene only exits here; its cleanup comes from the stack or leaving_ loop
        // below, whichever holds it.
        d.runningScene_->onExitTransitionDidStart();
        d.runningScene_->onExit();
    }
    for (const RefPtr<Scene>& scene : d.sceneStack_) {
        scene->cleanup();
    }
    for (const RefPtr<Scene>& scene : d.leaving_) {
        scene->cleanup();
    }
    if (d.nextScene_) {
        d.nextScene_->cleanup();
    }
    // Releasing these references may destroy scenes, and that happens while the services they
    // registered with are still installed.
    d.sceneStack_.clear();
    d.leaving_.clear();
    d.runningScene_ = nullptr;
    d.nextScene_ = nullptr;
    // Swap the services first: nodes dying with the old ones unregister from the new ones.
    std::unique_ptr<Scheduler> oldScheduler = std::make_unique<Scheduler>();
    std::unique_ptr<ActionManager> oldActions = std::make_unique<ActionManager>();
    std::unique_ptr<EventDispatcher> oldDispatcher = std::make_unique<EventDispatcher>();
    oldScheduler.swap(d.scheduler_);
    oldActions.swap(d.actionManager_);
    oldDispatcher.swap(d.eventDispatcher_);
    // The old scheduler's hook still points at the old action manager, but that scheduler is not
    // updated again before it goes too.
    oldDispatcher.reset();
    oldActions.reset();
    oldScheduler.reset();
    // The new scheduler starts without the hook, and actions would stand still without it.
    d.hookActionManager();
    d.clock_ = std::make_unique<MonotonicClock>();
    d.renderer_ = nullptr;
    d.animationInterval_ = 1.0 / 60.0;
    d.animationStopped_ = false;
    d.displayStats_ = false;
    d.ended_ = false;
    d.lastTime_ = 0.0;
    d.nextDeltaTimeZero_ = true;
    d.deltaTime_ = 0.0f;
    d.totalFrames_ = 0;
    d.designSize_ = Size{640.0f, 1136.0f};
    d.frameSize_ = Size{640.0f, 1136.0f};
    d.clearColor_ = Color4B{0, 0, 0, 255};
    d.captures_.clear();
    d.frameSaver_ = nullptr;
    d.writablePath_.clear();
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      clock_(std::make_unique<MonotonicClock>())
{
    hookActionManager();
}

Director::~Director() = default;

void Director::hookActionManager()
{
    // Actions step before every other update, from the same frame time.
    ActionManager* actions = actionManager_.get();
    // INT_MIN sorts this update ahead of the others. The lambda holds a raw pointer, so this
    // scheduler must not be updated once its action manager is gone.
    scheduler_->scheduleUpdate([actions](float dt) { actions->update(dt); }, actions, INT_MIN, false);
}

// ---- scenes ------------------------------------------------------------------

void Director::runWithScene(Scene* scene)
{
    if (scene == nullptr) {
        logError("runWithScene: no scene");
        return;
    }
    // With scenes already on the stack this is a plain replace, and a loop that was stopped stays
    // stopped.
    if (!sceneStack_.empty()) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
    startAnimation();
}

void Director::replaceScene(Scene* scene)
{
    if (scene == nullptr) {
        logError("replaceScene: no scene");
        return;
    }
    if (sceneStack_.empty()) {
        pushScene(scene);
        return;
    }
    // The old top must reach leaving_ before its slot is overwritten, or it would miss its
    // cleanup. Replacing a scene with itself is harmless to its actions: setNextScene() finds it
    // in the stack and skips the cleanup.
    dropFromStack(sceneStack_.back());
    sceneStack_.back() = scene;
    nextScene_ = scene;
}

void Director::replaceSceneWithFade(Scene* scene, float duration, const Color3B& color)
{
    if (scene == nullptr) {
        logError("replaceSceneWithFade: no scene");
        return;
    }
    // The fade is itself a scene and takes the stack slot. If create() gives null, replaceScene()
    // logs it and leaves the stack alone.
    replaceScene(TransitionFade::create(duration, scene, color));
}

void Director::pushScene(Scene* scene)
{
    if (scene == nullptr) {
        logError("pushScene: no scene");
        return;
    }
    // The scene below keeps its slot, so the switch makes it exit without cleanup and popScene()
    // can bring it back.
    sceneStack_.emplace_back(scene);
    nextScene_ = scene;
}

void Director::popScene()
{
    if (sceneStack_.empty()) {
        return;
    }
    // Must come before pop_back(), because the argument refers to the slot inside the vector.
    dropFromStack(sceneStack_.back());
    sceneStack_.pop_back();
    // Popping the last scene chooses no successor. It stays the running scene, waiting in
    // leaving_, while the loop winds down.
    if (sceneStack_.empty()) {
        end();
        return;
    }
    nextScene_ = sceneStack_.back();
}

void Director::end()
{
    // Only a flag: mainLoop() does not test it, so its caller has to read isEnded() and stop.
    ended_ = true;
}

Scene* Director::getRunningScene() const
{
    return runningScene_.get();
}

void Director::dropFromStack(const RefPtr<Scene>& scene)
{
    // A scene pushed twice and popped twice within one frame is listed once, so it gets one
    // cleanup.
    if (scene && std::find(leaving_.begin(), leaving_.end(), scene) == leaving_.end()) {
        leaving_.push_back(scene);
    }
}

bool Director::isInStack(const Scene* scene) const
{
    return std::any_of(sceneStack_.begin(), sceneStack_.end(),
                       [scene](const RefPtr<Scene>& held) { return held.get() == scene; });
}

bool Director::isInTransition() const
{
    const auto* const fade = dynamic_cast<const TransitionFade*>(runningScene_.get());
    return fade != nullptr && !fade->isHandedOver();
}

void Director::setNextScene()
{
    // These copies keep both scenes alive while their callbacks run, even if the stack has already
    // let go of them.
    const RefPtr<Scene> outgoing = runningScene_;
    const RefPtr<Scene> incoming = nextScene_;
    // Cleared before any callback runs, so a scene change requested from onEnter() or onExit() is
    // kept for the next frame.
    nextScene_ = nullptr;
    auto* const incomingFade = dynamic_cast<TransitionFade*>(incoming.get());
    // True after a replace or pop, false after a push, where the outgoing scene is still in the
    // stack and must keep its actions.
    const bool outgoingLeaves =
        outgoing && std::find(leaving_.begin(), leaving_.end(), outgoing) != leaving_.end() && !isInStack(outgoing.get());
    if (incomingFade != nullptr && !incomingFade->hasStarted() && outgoing && outgoing != incomingFade->getInScene()) {
        // A fresh fade shows the outgoing scene fading out and takes over its exit (and its cleanup when it left).
        incomingFade->takeOverOutScene(outgoing.get(), outgoingLeaves);
        // Otherwise the loop below would clean up a scene that the fade is still showing.
        std::erase(leaving_, outgoing);
    } else if (outgoing && outgoing != incoming && outgoing->isRunning()) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
    }
    // Whatever left the stack and is not coming back loses its actions and schedules, run or not.
    std::vector<RefPtr<Scene>> leaving;
    // Working on a swapped-out list lets a cleanup() drop more scenes into leaving_ without
    // disturbing this loop.
    leaving.swap(leaving_);
    for (const RefPtr<Scene>& scene : leaving) {
        // A scene popped and pushed again before the switch is in both lists, so it keeps its
        // actions.
        if (scene != incoming && !isInStack(scene.get())) {
            scene->cleanup();
        }
    }
    // Set before onEnter(), so code there that asks for the running scene gets the new one.
    runningScene_ = incoming;
    if (incoming) {
        // A fade enters its new scene itself; the director then only finishes the entry.
        if (!incoming->isRunning()) {
            incoming->onEnter();
        }
        incoming->onEnterTransitionDidFinish();
    }
}

// ---- frame loop --------------------------------------------------------------

void Director::stopAnimation()
{
    animationStopped_ = true;
}

void Director::startAnimation()
{
    animationStopped_ = false;
    // Otherwise the time spent stopped would count towards the next dt.
    resetDeltaTime();
}

void Director::setClock(std::unique_ptr<Clock> clock)
{
    if (clock) {
        clock_ = std::move(clock);
        // Readings from two clocks cannot be subtracted, so the first frame on the new clock gets
        // dt 0.
        resetDeltaTime();
    }
}

float Director::calculateDeltaTime()
{
    const double now = clock_->now();
    float dt = 0.0f;
    if (nextDeltaTimeZero_) {
        nextDeltaTimeZero_ = false;
    } else {
        // The limits below test the scaled value. At scale 1 a 3 s stall gives 3.0, above 0.2, so
        // the frame advances by 1/60 s.
        dt = static_cast<float>(now - lastTime_) * scheduler_->getTimeScale();
        if (dt < 0.0f) {
            dt = 0.0f;
        } else if (dt > kMaxDeltaTime) {
            dt = kFallbackDeltaTime;
        }
    }
    // Stored on the zero-dt path as well, which gives the next frame its starting point.
    lastTime_ = now;
    deltaTime_ = dt;
    return dt;
}

void Director::mainLoop(bool draw)
{
    if (animationStopped_) {
        // Objects autoreleased while the loop is stopped are still freed.
        AutoreleasePool::current().clear();
        return;
    }
    stepFrame(calculateDeltaTime(), draw);
}

void Director::stepFrame(float dt, bool draw)
{
    deltaTime_ = dt;
    // Queued work runs first, so what it changes is seen by this frame's timers and actions.
    MainThreadQueue::instance().drain();
    scheduler_->update(dt);
    // Switching after the scheduler means a timer or action that asks for a new scene finishes
    // first; switching before the draw shows the new scene in this same frame.
    if (nextScene_) {
        setNextScene();
    }
    bool drawn = false;
    if (draw && renderer_ != nullptr && runningScene_) {
        drawScene();
        drawn = true;
    }
    finishCaptures(drawn);
    // Emptied last, so objects autoreleased during the frame survive its drawing and captures.
    AutoreleasePool::current().clear();
    ++totalFrames_;
}

void Director::drawScene()
{
    if (renderer_ == nullptr) {
        return;
    }
    renderer_->beginFrame(clearColor_);
    if (runningScene_) {
        runningScene_->visit(*renderer_, DrawContext{});
    }
    renderer_->endFrame();
}

void Director::captureScreen(const std::string& fileName, std::function<void(bool, const std::string&)> done)
{
    captures_.push_back(PendingCapture{fileName, std::move(done)});
}

void Director::finishCaptures(bool drawn)
{
    if (captures_.empty()) {
        return;
    }
    // Asked for during a frame that was not drawn (a timer of this very frame): it waits for the
    // next one, which the platform draws because a capture is pending.
    if (!drawn && renderer_ != nullptr && frameSaver_) {
        return;
    }
    std::vector<PendingCapture> pending;
    // Requests made while these are being saved land in the emptied list and wait for a later
    // frame.
    pending.swap(captures_);
    std::string folder = writablePath_;
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    for (PendingCapture& capture : pending) {
        const std::string fullPath = folder + capture.fileName;
        bool ok = false;
        if (drawn && frameSaver_) {
            ok = frameSaver_(fullPath);
        }
        if (!ok) {
            logError("screen capture failed: %s", fullPath.c_str());
        }
        if (capture.done) {
            runOnMainThread([done = std::move(capture.done), ok, fullPath]() { done(ok, fullPath); });
        }
    }
}

// ---- time scale --------------------------------------------------------------

void Director::setTimeScale(float scale)
{
    scheduler_->setTimeScale(scale);
}

float Director::getTimeScale() const
{
    return scheduler_->getTimeScale();
}

// ---- sizes -------------------------------------------------------------------

void Director::setDesignResolutionFixedHeight(float width, float height)
{
    designSize_ = Size{width, height};
}

void Director::setFrameSize(const Size& pixels)
{
    // A zero height would become a divisor in getWinSize() and convertToGL().
    if (pixels.width <= 0.0f || pixels.height <= 0.0f) {
        logError("setFrameSize: empty frame %.0fx%.0f", pixels.width, pixels.height);
        return;
    }
    frameSize_ = pixels;
}

Size Director::getWinSize() const
{
    // A 1920x1080 frame with design height 1136 gives a width of 1920 * 1136 / 1080, about 2019.6.
    return Size{frameSize_.width * designSize_.height / frameSize_.height, designSize_.height};
}

Size Director::getVisibleSize() const
{
    // The fixed height fills the frame and nothing is cropped, so the visible area is the whole
    // window and starts at zero.
    return getWinSize();
}

Vec2 Director::getVisibleOrigin() const
{
    return Vec2{};
}

Vec2 Director::convertToGL(const Vec2& pixelPoint) const
{
    // With a frame 2272 pixels high and design height 1136 the scale is 0.5: pixel (100, 0) at the
    // top becomes (50, 1136). convertToUI() reverses this.
    const float scale = designSize_.height / frameSize_.height;
    return Vec2{pixelPoint.x * scale, (frameSize_.height - pixelPoint.y) * scale};
}

Vec2 Director::convertToUI(const Vec2& designPoint) const
{
    const float scale = frameSize_.height / designSize_.height;
    return Vec2{designPoint.x * scale, frameSize_.height - designPoint.y * scale};
}

float Director::getContentScale() const
{
    return 1.0f;
}

} // namespace engine
