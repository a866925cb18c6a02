#pragma once

#include <string>

namespace engine {

// Decodes a .wav or .mp3 file the way the game's mixer would, without a sound device
// (a silent output is opened for the check). False with a reason when it does not decode.
bool decodeSoundFile(const std::string& path, std::string& error);

} // namespace engine
