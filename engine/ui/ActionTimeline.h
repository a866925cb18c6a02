#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/time/Action.h"

namespace engine::ui {

// Key frames of one named node. Numbers interpolate linearly between keys;
// visibility and pictures switch at their key. Before the first key a track
// holds its first value, after the last its last.
struct TimelineTrack {
    template <class T>
    struct Key {
        int frame = 0;
        T value{};
    };
    std::string node;  // name or path under the timeline's target; "" is the target itself
    std::vector<Key<Vec2>> position;
    std::vector<Key<Vec2>> scale;
    std::vector<Key<float>> rotation;
    std::vector<Key<float>> opacity;
    std::vector<Key<bool>> visible;
    std::vector<Key<std::string>> frame;  // atlas frame names
};

struct TimelineData {
    int duration = 0;  // frames
    float fps = 60.0f;
    std::vector<TimelineTrack> tracks;
    // Named stretches of the timeline: first and last frame.
    std::map<std::string, std::pair<int, int>> animations;
};

// A layout's key-frame animation, run as an action on the layout's root:
// runAction(timeline) then gotoFrameAndPlay(0, loop). Stopping the root's
// actions stops it. It stays on its target after a single play (isDone is
// never true), so it can be played again.
class ActionTimeline : public Action {
public:
    static ActionTimeline* create(std::shared_ptr<const TimelineData> data);
    bool init(std::shared_ptr<const TimelineData> data);

    void gotoFrameAndPlay(int startFrame, bool loop);
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
    void gotoFrameAndPause(int frame);
    // A named stretch; false (and a log line) when unknown.
    bool play(const std::string& animationName, bool loop);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }

    int getCurrentFrame() const { return static_cast<int>(frame_); }
    int getStartFrame() const { return startFrame_; }
    int getEndFrame() const { return endFrame_; }
    int getDuration() const { return data_ ? data_->duration : 0; }
    float getFps() const { return data_ ? data_->fps : 0.0f; }
    void setTimeSpeed(float speed) { speed_ = speed; }
    float getTimeSpeed() const { return speed_; }
    // Called each time a single play reaches its last frame.
    void setLastFrameCallFunc(std::function<void()> callback) { lastFrameCallback_ = std::move(callback); }
    void clearLastFrameCallFunc() { lastFrameCallback_ = nullptr; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    Action* clone() const override;

    ActionTimeline() = default;

private:
    void resolveTargets();
    void applyFrame(double frame);

    std::shared_ptr<const TimelineData> data_;
    std::vector<WeakPtr<Node>> trackNodes_;
    std::vector<int> shownPictureKey_;
    double frame_ = 0.0;
    int startFrame_ = 0;
    int endFrame_ = 0;
    bool playing_ = false;
    bool loop_ = false;
    float speed_ = 1.0f;
    std::function<void()> lastFrameCallback_;
};

} // namespace engine::ui
