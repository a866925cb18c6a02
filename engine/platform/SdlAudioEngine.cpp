/*
 * Plays one music track and up to 32 overlapping effects through SDL_mixer, or just keeps volumes
 * and music flags when no device could be opened. Music and effects both go through resolve(),
 * which turns a file name into a path and logs a missing name once. Loaded effects stay in chunks_
 * under that path until unloaded, while music is loaded afresh for each track. channelOwners_ ties
 * effect ids to mixer channels and stays empty without a device, so loops over it then do nothing.
 */
#include "engine/platform/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <limits>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr int kChannelCount = 32;

// Adding 0.5 before the cast rounds to the nearest step of SDL_mixer's 0 to 128 scale: 0.7 gives
// 89.6, then 90.1, then 90.
int mixerVolume(float volume)
{
    return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
}

} // namespace

SdlAudioEngine::SdlAudioEngine()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logError("audio: no audio device (%s); sound is off", SDL_GetError());
        return;
    }
    // Set before the device is opened, so the destructor still shuts the subsystem down when
    // Mix_OpenAudio fails below.
    sdlAudioStarted_ = true;
    // Codec support is optional: a failed mp3 load is reported where it happens.
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logError("audio: cannot open the audio device (%s); sound is off", Mix_GetError());
        return;
    }
    deviceOpen_ = true;
    Mix_AllocateChannels(kChannelCount);
    channelOwners_.assign(kChannelCount, 0);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    Mix_Volume(-1, mixerVolume(effectsVolume_));
}

// Channels are halted before their chunks are freed, and music and chunks go before
// Mix_CloseAudio. The two flags are tested separately because the subsystem can be running without
// an open device.
SdlAudioEngine::~SdlAudioEngine()
{
    if (deviceOpen_) {
        Mix_HaltChannel(-1);
        freeMusic();
        for (auto& [path, chunk] : chunks_) {
            Mix_FreeChunk(chunk);
        }
        chunks_.clear();
        Mix_CloseAudio();
    }
    if (sdlAudioStarted_) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::string SdlAudioEngine::resolve(const std::string& file)
{
    std::string path = file.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(file);
    // The insert runs only for an empty path, so found files are not recorded. An empty name
    // counts as missing too.
    if (path.empty() && reportedMissing_.insert(file).second) {
        logError("audio: missing sound file \"%s\"", file.c_str());
    }
    return path;
}

void SdlAudioEngine::freeMusic()
{
    if (music_ != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
}

// ---- music ----------------------------------------------------------------

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop)
{
    musicPlaying_ = false;
    musicPaused_ = false;
    // The old track ends here even if the new one turns out to be missing or cannot be loaded.
    freeMusic();
    const std::string path = resolve(file);
    if (path.empty()) {
        return;
    }
    if (!deviceOpen_) {
        musicPlaying_ = true;
        return;
    }
    music_ = Mix_LoadMUS(path.c_str());
    if (music_ == nullptr) {
        logError("audio: cannot load music \"%s\" (%s)", file.c_str(), Mix_GetError());
        return;
    }
    // For music the count is total plays, so 1 plays once; Mix_PlayChannel in playEffect() counts
    // extra repeats, so there 0 plays once.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        logError("audio: cannot play music \"%s\" (%s)", file.c_str(), Mix_GetError());
        freeMusic();
    }
}

void SdlAudioEngine::stopBackgroundMusic()
{
    musicPlaying_ = false;
    musicPaused_ = false;
    if (deviceOpen_) {
        freeMusic();
    }
}

void SdlAudioEngine::pauseBackgroundMusic()
{
    musicPaused_ = musicPlaying_;
    if (deviceOpen_) {
        Mix_PauseMusic();
    }
}

void SdlAudioEngine::resumeBackgroundMusic()
{
    musicPaused_ = false;
    if (deviceOpen_) {
        Mix_ResumeMusic();
    }
}

bool SdlAudioEngine::isBackgroundMusicPlaying() const
{
    if (!deviceOpen_) {
        return musicPlaying_ && !musicPaused_;
    }
    // Mix_PlayingMusic also reports paused music as playing, so the paused state has to be checked
    // as well.
    return music_ != nullptr && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void SdlAudioEngine::setBackgroundMusicVolume(float volume)
{
    musicVolume_ = clampVolume(volume);
    if (deviceOpen_) {
        Mix_VolumeMusic(mixerVolume(musicVolume_));
    }
}

// ---- effects --------------------------------------------------------------

Mix_Chunk* SdlAudioEngine::loadChunk(const std::string& file)
{
    const std::string path = resolve(file);
    if (path.empty() || !deviceOpen_) {
        return nullptr;
    }
    // Keyed by full path, so two names that resolve to the same file share one chunk.
    const auto cached = chunks_.find(path);
    if (cached != chunks_.end()) {
        return cached->second;
    }
    Mix_Chunk* const chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
        if (reportedMissing_.insert(file).second) {
            logError("audio: cannot load effect \"%s\" (%s)", file.c_str(), Mix_GetError());
        }
        return nullptr;
    }
    chunks_[path] = chunk;
    return chunk;
}

void SdlAudioEngine::preloadEffect(const std::string& file)
{
    loadChunk(file);
}

int SdlAudioEngine::playEffect(const std::string& file, bool loop)
{
    Mix_Chunk* const chunk = loadChunk(file);
    if (chunk == nullptr) {
        return kNoEffect;
    }
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(channelOwners_.size())) {
        // All channels busy: dropping one effect is better than cutting another off.
        return kNoEffect;
    }
    const int id = nextEffectId_;
    // Ids wrap long before they could overflow; 0 stays "no effect".
    nextEffectId_ = nextEffectId_ == std::numeric_limits<int>::max() ? 1 : nextEffectId_ + 1;
    // Replaces the id of the last sound on this channel: if 5 has finished on channel 3 and 6
    // starts there, stopEffect(5) finds no match and 6 plays on.
    channelOwners_[static_cast<size_t>(channel)] = id;
    return id;
}

int SdlAudioEngine::activeEffectCount() const
{
    return deviceOpen_ ? Mix_Playing(-1) : 0;
}

void SdlAudioEngine::stopEffect(int effectId)
{
    if (effectId == kNoEffect) {
        return;
    }
    for (size_t channel = 0; channel < channelOwners_.size(); ++channel) {
        if (channelOwners_[channel] == effectId) {
            Mix_HaltChannel(static_cast<int>(channel));
            channelOwners_[channel] = 0;
            return;
        }
    }
}

void SdlAudioEngine::stopAllEffects()
{
    if (deviceOpen_) {
        Mix_HaltChannel(-1);
    }
    channelOwners_.assign(channelOwners_.size(), 0);
}

void SdlAudioEngine::setEffectsVolume(float volume)
{
    effectsVolume_ = clampVolume(volume);
    if (deviceOpen_) {
        Mix_Volume(-1, mixerVolume(effectsVolume_));
    }
}

void SdlAudioEngine::unloadEffect(const std::string& file)
{
    // Looked up without resolve(), so unloading a missing file logs nothing. loadChunk() does not
    // store empty paths, so an empty result ends at the check below.
    const std::string path = file.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(file);
    const auto cached = chunks_.find(path);
    if (cached == chunks_.end()) {
        return;
    }
    // A chunk must not be freed while a channel still mixes it.
    for (size_t channel = 0; channel < channelOwners_.size(); ++channel) {
        if (Mix_GetChunk(static_cast<int>(channel)) == cached->second) {
            Mix_HaltChannel(static_cast<int>(channel));
            channelOwners_[channel] = 0;
        }
    }
    Mix_FreeChunk(cached->second);
    chunks_.erase(cached);
}

} // namespace engine
