/*
 * Plays key-framed tracks on a tree of nodes. startWithTarget() looks up one node per track,
 * step() turns elapsed seconds into a fractional frame number, and applyFrame() writes the values
 * for that frame to the nodes. Numbers are blended between keys, while visibility and pictures
 * jump at their key. The parsed data is read-only and shared with clones; play position and speed
 * belong to the instance. A goto made before the action runs only records the position, and
 * startWithTarget() then shows it.
 */
#include "engine/ui/ActionTimeline.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/ui/PictureSource.h"
#include "engine/ui/UiHelper.h"

namespace engine::ui {

namespace {

template <class T>
T lerp(const T& a, const T& b, float t)
{
    return a + (b - a) * t;
}

// Linear between the keys around `frame`; clamps to the first and last key.
template <class T>
T interpolate(const std::vector<TimelineTrack::Key<T>>& keys, double frame)
{
    // Reads front(), so keys must not be empty; applyFrame() checks that before calling.
    if (frame <= keys.front().frame) {
        return keys.front().value;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        // Keys must be in ascending order. With keys at 10 and 20, frame 15 gives t = 0.5. Of two
        // keys on frame 10, the first counts at exactly 10 and the second from there on.
        if (frame <= keys[i].frame) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            const int span = b.frame - a.frame;
            const float t = span > 0 ? static_cast<float>((frame - a.frame) / span) : 1.0f;
            return lerp(a.value, b.value, t);
        }
    }
    return keys.back().value;
}

// Index of the last key at or before `frame` (0 before the first).
template <class T>
size_t stepKey(const std::vector<TimelineTrack::Key<T>>& keys, double frame)
{
    size_t index = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The scan does not stop early, so of several keys on one frame the last wins. Keys at 0,
        // 10 and 20 give index 1 for frame 19.5.
        if (keys[i].frame <= frame) {
            index = i;
        }
    }
    return index;
}

} // namespace

ActionTimeline* ActionTimeline::create(std::shared_ptr<const TimelineData> data)
{
    return createAutoreleased<ActionTimeline>(std::move(data));
}

bool ActionTimeline::init(std::shared_ptr<const TimelineData> data)
{
    // The goto methods and resolveTargets() use data_ unchecked, so null is refused here.
    if (!data) {
        return false;
    }
    data_ = std::move(data);
    endFrame_ = data_->duration;
    return true;
}

Action* ActionTimeline::clone() const
{
    // Only data and speed carry over; the copy starts paused at frame 0 without a callback.
    ActionTimeline* copy = create(data_);
    copy->setTimeSpeed(speed_);
    return copy;
}

void ActionTimeline::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    resolveTargets();
    if (playing_) {
        applyFrame(frame_);
    }
}

void ActionTimeline::stop()
{
    playing_ = false;
    trackNodes_.clear();
    Action::stop();
}

void ActionTimeline::resolveTargets()
{
    trackNodes_.clear();
    // -1 matches no key index, so the first applyFrame() sets the picture.
    shownPictureKey_.assign(data_->tracks.size(), -1);
    for (const TimelineTrack& track : data_->tracks) {
        Node* node = nullptr;
        if (target_ != nullptr) {
            node = track.node.empty() ? target_ : findByPath(target_, track.node);
            if (node == nullptr) {
                node = seekNodeByName(target_, track.node);
            }
            if (node == nullptr) {
                logError("timeline: no node \"%s\" to animate", track.node.c_str());
            }
        }
        // Null is stored too, keeping index i the same track here and in data_->tracks.
        trackNodes_.emplace_back(node);
    }
}

void ActionTimeline::gotoFrameAndPlay(int startFrame, bool loop)
{
    gotoFrameAndPlay(startFrame, data_->duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop)
{
    startFrame_ = std::clamp(startFrame, 0, data_->duration);
    // An end before the start is raised to it: 60 to 40 becomes 60 to 60.
    endFrame_ = std::clamp(endFrame, startFrame_, data_->duration);
    loop_ = loop;
    frame_ = startFrame_;
    playing_ = true;
    // Forces the picture to be set again, even if other code changed it meanwhile.
    std::fill(shownPictureKey_.begin(), shownPictureKey_.end(), -1);
    applyFrame(frame_);
}

void ActionTimeline::gotoFrameAndPause(int frame)
{
    frame_ = std::clamp(frame, 0, data_->duration);
    playing_ = false;
    applyFrame(frame_);
}

bool ActionTimeline::play(const std::string& animationName, bool loop)
{
    const auto it = data_->animations.find(animationName);
    if (it == data_->animations.end()) {
        logError("timeline: no animation \"%s\"", animationName.c_str());
        return false;
    }
    gotoFrameAndPlay(it->second.first, it->second.second, loop);
    return true;
}

void ActionTimeline::step(float dt)
{
    if (!playing_ || target_ == nullptr) {
        return;
    }
    frame_ += static_cast<double>(dt) * data_->fps * speed_;
    // Float steps drift off whole frames (0.1 s x 10 fps adds up to 10.0000001): snap them back.
    if (const double whole = std::round(frame_); std::abs(frame_ - whole) < 1e-4) {
        // Left at 9.99999, stepKey() would still pick the key before frame 10.
        frame_ = whole;
    }
    bool reachedEnd = false;
    if (frame_ >= endFrame_) {
        const int length = endFrame_ - startFrame_;
        // For a range of 10 to 30, frame 34 wraps to 10 + fmod(24, 20) = 14. A zero length must
        // not reach fmod, which would give NaN.
        if (loop_ && length > 0) {
            // Land on the end itself once, then wrap, so the last key is shown.
            frame_ = frame_ > endFrame_ ? startFrame_ + std::fmod(frame_ - startFrame_, length) : frame_;
        } else {
            frame_ = endFrame_;
            playing_ = false;
            reachedEnd = true;
        }
    }
    // A callback may stop or restart this timeline: keep it alive through it.
    const RefPtr<ActionTimeline> keep(this);
    applyFrame(frame_);
    if (reachedEnd && lastFrameCallback_) {
        // Called through a copy, because the callback may replace or clear lastFrameCallback_
        // while it runs.
        const auto callback = lastFrameCallback_;
        callback();
    }
}

void ActionTimeline::applyFrame(double frame)
{
    for (size_t i = 0; i < trackNodes_.size() && i < data_->tracks.size(); ++i) {
        Node* node = trackNodes_[i].get();
        if (node == nullptr) {
            continue;
        }
        const TimelineTrack& track = data_->tracks[i];
        if (!track.position.empty()) {
            node->setPosition(interpolate(track.position, frame));
        }
        if (!track.scale.empty()) {
            const Vec2 scale = interpolate(track.scale, frame);
            node->setScale(scale.x, scale.y);
        }
        if (!track.rotation.empty()) {
            node->setRotation(interpolate(track.rotation, frame));
        }
        if (!track.opacity.empty()) {
            // Keys may lie outside 0 to 255, so limit the value before narrowing it to a byte.
            const float opacity = std::clamp(interpolate(track.opacity, frame), 0.0f, 255.0f);
            node->setOpacity(static_cast<uint8_t>(std::lround(opacity)));
        }
        if (!track.visible.empty()) {
            node->setVisible(track.visible[stepKey(track.visible, frame)].value);
        }
        if (!track.frame.empty()) {
            const auto key = static_cast<int>(stepKey(track.frame, frame));
            // Only on a change: setting a picture is not free.
            if (shownPictureKey_[i] != key) {
                shownPictureKey_[i] = key;
                setNodePicture(*node, track.frame[static_cast<size_t>(key)].value);
            }
        }
    }
}

} // namespace engine::ui
