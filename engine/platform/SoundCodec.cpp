#include "engine/platform/SoundCodec.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>
#include <string>

namespace engine {

namespace {

// A silent mixer for the length of one check; the caller's hint is put back.
class SilentMixer {
public:
    SilentMixer()
    {
        const char* const hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        previousHint_ = hint != nullptr ? hint : "";
        hadHint_ = hint != nullptr;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error_ = SDL_GetError();
            return;
        }
        audioStarted_ = true;
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            error_ = Mix_GetError();
            return;
        }
        open_ = true;
    }
    ~SilentMixer()
    {
        if (open_) {
            Mix_CloseAudio();
        }
        if (audioStarted_) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        SDL_SetHint(SDL_HINT_AUDIODRIVER, hadHint_ ? previousHint_.c_str() : nullptr);
    }
    SilentMixer(const SilentMixer&) = delete;
    SilentMixer& operator=(const SilentMixer&) = delete;

    bool open() const { return open_; }
    const std::string& error() const { return error_; }

private:
    std::string previousHint_;
    std::string error_;
    bool hadHint_ = false;
    bool audioStarted_ = false;
    bool open_ = false;
};

} // namespace

bool decodeSoundFile(const std::string& path, std::string& error)
{
    // A mixer the game already opened decodes as well as a silent one.
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    const bool alreadyOpen = Mix_QuerySpec(&frequency, &format, &channels) != 0;
    std::unique_ptr<SilentMixer> silent;
    if (!alreadyOpen) {
        silent = std::make_unique<SilentMixer>();
        if (!silent->open()) {
            error = "no mixer to decode with: " + silent->error();
            return false;
        }
    }
    Mix_Chunk* const chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
        error = Mix_GetError();
        return false;
    }
    const bool empty = chunk->alen == 0;
    Mix_FreeChunk(chunk);
    if (empty) {
        error = "decodes to no sound";
        return false;
    }
    return true;
}

} // namespace engine
