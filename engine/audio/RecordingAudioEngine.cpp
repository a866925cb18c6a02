/*
 * Plays nothing: each command is stored through record and then applied to plain state fields that
 * the getters report. The log keeps arguments as they were passed, while the state holds the
 * effective result. Both the log and the set of active effects are bounded.
 */
#include "engine/audio/RecordingAudioEngine.h"

#include <limits>

namespace engine {

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop)
{
    record({"playBackgroundMusic", file, loop, 0.0f, 0});
    music_ = file;
    musicLoop_ = loop;
    // An empty name counts as no music, though the call is still recorded.
    musicPlaying_ = !file.empty();
    musicPaused_ = false;
}

// The track name and loop flag stay readable after a stop.
void RecordingAudioEngine::stopBackgroundMusic()
{
    record({"stopBackgroundMusic", {}, false, 0.0f, 0});
    musicPlaying_ = false;
    musicPaused_ = false;
}

void RecordingAudioEngine::pauseBackgroundMusic()
{
    record({"pauseBackgroundMusic", {}, false, 0.0f, 0});
    // Pausing without music has no effect, so musicPaused_ is only set for a started track.
    if (musicPlaying_) {
        musicPaused_ = true;
    }
}

void RecordingAudioEngine::resumeBackgroundMusic()
{
    record({"resumeBackgroundMusic", {}, false, 0.0f, 0});
    musicPaused_ = false;
}

bool RecordingAudioEngine::isBackgroundMusicPlaying() const
{
    return musicPlaying_ && !musicPaused_;
}

void RecordingAudioEngine::setBackgroundMusicVolume(float volume)
{
    record({"setBackgroundMusicVolume", {}, false, volume, 0});
    // After a call with 1.5 the log shows 1.5 and the getter returns 1.
    musicVolume_ = clampVolume(volume);
}

void RecordingAudioEngine::preloadEffect(const std::string& file)
{
    record({"preloadEffect", file, false, 0.0f, 0});
    preloaded_.insert(file);
}

void RecordingAudioEngine::record(AudioCall call)
{
    // At 20000 entries the oldest 10000 go, and the new call becomes number 10001.
    if (calls_.size() >= kMaxCalls) {
        // Dropped in halves, so the cost per call stays constant.
        calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(kMaxCalls / 2));
    }
    calls_.push_back(std::move(call));
}

int RecordingAudioEngine::playEffect(const std::string& file, bool loop)
{
    // The first id is 1, and the largest int is followed by 1 again.
    const int id = nextEffectId_;
    // Ids wrap long before they could overflow; 0 stays "no effect".
    nextEffectId_ = nextEffectId_ == std::numeric_limits<int>::max() ? 1 : nextEffectId_ + 1;
    record({"playEffect", file, loop, 0.0f, id});
    if (activeEffects_.size() >= kMaxActiveEffects) {
        // Ids rise with each effect: the lowest is the oldest still counted as playing.
        activeEffects_.erase(activeEffects_.begin());
    }
    activeEffects_.insert(id);
    return id;
}

void RecordingAudioEngine::stopEffect(int effectId)
{
    record({"stopEffect", {}, false, 0.0f, effectId});
    activeEffects_.erase(effectId);
}

void RecordingAudioEngine::stopAllEffects()
{
    record({"stopAllEffects", {}, false, 0.0f, 0});
    activeEffects_.clear();
}

void RecordingAudioEngine::setEffectsVolume(float volume)
{
    record({"setEffectsVolume", {}, false, volume, 0});
    effectsVolume_ = clampVolume(volume);
}

void RecordingAudioEngine::unloadEffect(const std::string& file)
{
    record({"unloadEffect", file, false, 0.0f, 0});
    preloaded_.erase(file);
}

// Returns copies, so the result stays valid after clearCalls or further recording.
std::vector<AudioCall> RecordingAudioEngine::callsNamed(const std::string& name) const
{
    std::vector<AudioCall> matching;
    for (const AudioCall& call : calls_) {
        if (call.name == name) {
            matching.push_back(call);
        }
    }
    return matching;
}

} // namespace engine
