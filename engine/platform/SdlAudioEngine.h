#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// Audio through SDL_mixer (.wav and .mp3). Without an audio device it keeps
// the state and plays nothing, like the recording engine. One at a time.
class SdlAudioEngine : public AudioEngine {
public:
    SdlAudioEngine();
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    bool hasDevice() const { return deviceOpen_; }
    // Effects the mixer is playing right now (0 without a device).
    int activeEffectCount() const;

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

private:
    // Full path of an existing asset, or "" after logging (once per name).
    std::string resolve(const std::string& file);
    Mix_Chunk* loadChunk(const std::string& file);
    void freeMusic();

    bool deviceOpen_ = false;
    bool sdlAudioStarted_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    // Null-device bookkeeping; with a device SDL_mixer is asked instead.
    bool musicPlaying_ = false;
    bool musicPaused_ = false;

    Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> chunks_;
    // Effect id that owns each channel, so a stale id cannot stop a newer sound.
    std::vector<int> channelOwners_;
    int nextEffectId_ = 1;
    std::set<std::string> reportedMissing_;
};

} // namespace engine
