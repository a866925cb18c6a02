#pragma once

#include <memory>
#include <string>

namespace engine {

// One background-music track and preloaded sound effects. Volumes are 0..1
// (values outside are clamped). File names are asset names, resolved through
// FileUtils by the implementations that read files. Main thread only.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // ---- music ------------------------------------------------------------
    // Starts the track from the beginning, looped forever or played once.
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // False while paused or stopped.
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;

    // ---- effects ----------------------------------------------------------
    virtual void preloadEffect(const std::string& file) = 0;
    // Id of the playing effect (> 0), or kNoEffect when nothing plays.
    virtual int playEffect(const std::string& file, bool loop = false) = 0;
    // Ids of finished or unknown effects are ignored.
    virtual void stopEffect(int effectId) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;
    virtual void unloadEffect(const std::string& file) = 0;

    static constexpr int kNoEffect = 0;

    // The engine in use: a recording (silent) engine until one is installed.
    static AudioEngine* getInstance();
    // Null puts a fresh recording engine back.
    static void install(std::unique_ptr<AudioEngine> engine);

    static float clampVolume(float volume);
};

} // namespace engine
