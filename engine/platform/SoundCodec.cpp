#include "engine/platform/SoundCodec.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace engine {

namespace {

// A silent mixer for the length of one check; the caller's hint is put back.
class SilentMixer {
public:
    SilentMixer()
    {
        // Through the environment, not a hint: a hint stays allocated until SDL_Quit.
        const char* const driver = std::getenv("SDL_AUDIODRIVER");
        hadDriver_ = driver != nullptr;
        previousDriver_ = hadDriver_ ? driver : "";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sdlWasUp_ = SDL_WasInit(0) != 0;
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
        if (!sdlWasUp_) {
            // Nothing else had SDL up: let it free what the audio start left behind.
            SDL_Quit();
        }
        if (hadDriver_) {
            setenv("SDL_AUDIODRIVER", previousDriver_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }
    SilentMixer(const SilentMixer&) = delete;
    SilentMixer& operator=(const SilentMixer&) = delete;

    bool open() const { return open_; }
    const std::string& error() const { return error_; }

private:
    std::string previousDriver_;
    std::string error_;
    bool hadDriver_ = false;
    bool sdlWasUp_ = false;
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
    // Our own stream, closed by us: the mixer leaks it on some decode failures.
    SDL_RWops* const stream = SDL_RWFromFile(path.c_str(), "rb");
    if (stream == nullptr) {
        error = SDL_GetError();
        return false;
    }
    Mix_Chunk* const chunk = Mix_LoadWAV_RW(stream, 0);
    SDL_RWclose(stream);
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
