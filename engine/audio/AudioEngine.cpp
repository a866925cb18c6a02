/*
 * Holds the one installed engine, created as a recording engine on first use, and limits volumes
 * to 0..1.
 */
#include "engine/audio/AudioEngine.h"

#include <cmath>

#include "engine/audio/RecordingAudioEngine.h"

namespace engine {

namespace {

std::unique_ptr<AudioEngine>& installedEngine()
{
    static std::unique_ptr<AudioEngine> engine = std::make_unique<RecordingAudioEngine>();
    return engine;
}

} // namespace

AudioEngine* AudioEngine::getInstance()
{
    return installedEngine().get();
}

void AudioEngine::install(std::unique_ptr<AudioEngine> engine)
{
    if (!engine) {
        engine = std::make_unique<RecordingAudioEngine>();
    }
    // Destroys the previous engine, so pointers obtained earlier from getInstance must not be used
    // after this.
    installedEngine() = std::move(engine);
}

float AudioEngine::clampVolume(float volume)
{
    // NaN from a corrupt setting reads as silence rather than full blast.
    if (std::isnan(volume) || volume < 0.0f) {
        return 0.0f;
    }
    return volume > 1.0f ? 1.0f : volume;
}

} // namespace engine
