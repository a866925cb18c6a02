#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

// One recorded call: its name and the arguments it took (unused ones stay default).
struct AudioCall {
    std::string name;
    std::string file;
    bool loop = false;
    float volume = 0.0f;
    int effectId = 0;

    bool operator==(const AudioCall&) const = default;
};

// The silent engine used headless and in tests: keeps the state a real engine
// would report and records every call, arguments as given. A long headless run
// must not grow without end: the record keeps the latest kMaxCalls calls, and
// only the latest kMaxActiveEffects unstopped effects count as playing (a real
// engine has a few channels and finishes effects by itself).
class RecordingAudioEngine : public AudioEngine {
public:
    static constexpr size_t kMaxCalls = 20000;
    static constexpr size_t kMaxActiveEffects = 1024;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }

    void preloadEffect(const std::string& file) override;
    int playEffect(const std::string& file, bool loop = false) override;
    void stopEffect(int effectId) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void unloadEffect(const std::string& file) override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    // Calls with this name, in order.
    std::vector<AudioCall> callsNamed(const std::string& name) const;
    void clearCalls() { calls_.clear(); }

    const std::string& currentMusic() const { return music_; }
    bool isMusicLooping() const { return musicLoop_; }
    bool isMusicPaused() const { return musicPaused_; }
    bool isEffectPreloaded(const std::string& file) const { return preloaded_.count(file) > 0; }
    // Effects started and not stopped (a recording engine never finishes one by itself).
    const std::set<int>& activeEffects() const { return activeEffects_; }

private:
    void record(AudioCall call);

    std::vector<AudioCall> calls_;
    std::string music_;
    bool musicLoop_ = false;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::set<std::string> preloaded_;
    std::set<int> activeEffects_;
    int nextEffectId_ = 1;
};

} // namespace engine
