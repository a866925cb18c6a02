#pragma once

#include <string>

namespace assetgen {

// Renders assets/sounds/*.json into .wav (16-bit PCM mono) or .mp3 (libmp3lame), named by each recipe.
class SoundSynth {
public:
    static bool build(const std::string& sourceDir, const std::string& outDir);
};

} // namespace assetgen
