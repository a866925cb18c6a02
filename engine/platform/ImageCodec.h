#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Decoded picture: RGBA8 (memory order R, G, B, A), row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// PNG, JPEG and the other formats SDL_image reads. False with a reason on failure.
bool decodeImageFile(const std::string& path, Image& out, std::string& error);
bool decodeImageMemory(const void* data, size_t size, Image& out, std::string& error);
bool encodePngFile(const std::string& path, const Image& image, std::string& error);

} // namespace engine
