#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// Source of "now" for the frame loop: real time in a window, a manual clock headless.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class ManualClock : public Clock {
public:
    double now() const override { return now_; }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0.0;
};

class MonotonicClock : public Clock {
public:
    double now() const override;
};

// The scene stack and the frame loop's heart.
class Director {
public:
    static Director* getInstance();
    // Drops every scene and resets the scheduler, action manager and dispatcher (tests, shutdown).
    static void resetInstance();

    // ---- scenes -----------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Replace through a fade: out to the colour in half the duration, then in.
    void replaceSceneWithFade(Scene* scene, float duration, const Color3B& color);
    void pushScene(Scene* scene);
    void popScene();
    // Stops the loop at the end of the frame; isEnded() then reads true.
    void end();
    bool isEnded() const { return ended_; }
    Scene* getRunningScene() const;
    // True while a fade runs: input is ignored until it ends.
    bool isInTransition() const;
    size_t getSceneStackSize() const { return sceneStack_.size(); }

    // ---- frame loop -------------------------------------------------------
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return !animationStopped_; }
    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }

    void setClock(std::unique_ptr<Clock> clock);
    Clock& getClock() const { return *clock_; }
    // dt = (now - last) x time scale; above 0.2 s it becomes 1/60 s; 0 after a reset.
    float calculateDeltaTime();
    void resetDeltaTime() { nextDeltaTimeZero_ = true; }
    float getDeltaTime() const { return deltaTime_; }

    // One frame: main-thread queue, scheduler (timers and actions), pending scene change,
    // drawing when a renderer is set and `draw` is true, autorelease pool.
    void mainLoop(bool draw = true);
    // Runs one frame with a given (already scaled) dt; headless tests use it.
    void stepFrame(float dt, bool draw);
    void drawScene();
    unsigned getTotalFrames() const { return totalFrames_; }

    // ---- time scale -------------------------------------------------------
    void setTimeScale(float scale);
    float getTimeScale() const;

    // ---- sizes ------------------------------------------------------------
    // Design resolution with fixed height: the height fills the frame, the width follows its aspect.
    void setDesignResolutionFixedHeight(float width, float height);
    // The window (or offscreen surface) size in pixels.
    void setFrameSize(const Size& pixels);
    Size getFrameSize() const { return frameSize_; }
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixel point (y down) to design point (y up) and back.
    Vec2 convertToGL(const Vec2& pixelPoint) const;
    Vec2 convertToUI(const Vec2& designPoint) const;
    float getContentScale() const;

    // ---- services ---------------------------------------------------------
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    void setClearColor(const Color4B& color) { clearColor_ = color; }

    // Writes the next drawn frame to `fileName` (PNG) in the writable path, then calls back
    // on the main thread with success and the full path.
    void captureScreen(const std::string& fileName, std::function<void(bool, const std::string&)> done);
    // Set by the platform layer: saves the last drawn frame as a PNG.
    void setFrameSaver(std::function<bool(const std::string& fullPath)> saver) { frameSaver_ = std::move(saver); }
    // A capture waits for the next drawn frame (headless draws that frame even when it draws no others).
    bool hasPendingCaptures() const { return !captures_.empty(); }
    void setWritablePath(const std::string& path) { writablePath_ = path; }
    const std::string& getWritablePath() const { return writablePath_; }

private:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    void setNextScene();
    // Keeps a scene that left the stack until the next scene change cleans it up.
    void dropFromStack(const RefPtr<Scene>& scene);
    bool isInStack(const Scene* scene) const;
    void finishCaptures(bool drawn);
    void hookActionManager();

    std::vector<RefPtr<Scene>> sceneStack_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    // Off the stack (replaced or popped), maybe never run: cleaned up at the next scene change
    // so their actions and schedules do not outlive them.
    std::vector<RefPtr<Scene>> leaving_;

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Clock> clock_;
    Renderer* renderer_ = nullptr;

    double animationInterval_ = 1.0 / 60.0;
    bool animationStopped_ = false;
    bool displayStats_ = false;
    bool ended_ = false;
    double lastTime_ = 0.0;
    bool nextDeltaTimeZero_ = true;
    float deltaTime_ = 0.0f;
    unsigned totalFrames_ = 0;

    Size designSize_{640.0f, 1136.0f};
    Size frameSize_{640.0f, 1136.0f};
    Color4B clearColor_{0, 0, 0, 255};

    struct PendingCapture {
        std::string fileName;
        std::function<void(bool, const std::string&)> done;
    };
    std::vector<PendingCapture> captures_;
    std::function<bool(const std::string&)> frameSaver_;
    std::string writablePath_;
};

} // namespace engine
