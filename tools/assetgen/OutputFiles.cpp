/*
 * Reads and writes whole files and formats text for plist output. Pictures and text both end in
 * writeIfChanged, which compares with the file on disk through readWhole before touching it.
 */
#include "OutputFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace assetgen {

bool readWhole(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    // An empty file gives an empty string and still counts as read.
    buffer << in.rdbuf();
    bytes = buffer.str();
    return true;
}

bool writeIfChanged(const std::string& path, const std::string& bytes)
{
    std::string existing;
    if (readWhole(path, existing) && existing == bytes) {
        return true;
    }
    std::error_code error;
    // A folder that cannot be created is not reported here; opening the stream then fails and the
    // check below catches it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool savePng(const Canvas& canvas, const std::string& path)
{
    // Encode to a temporary file, then compare, so unchanged pictures keep their time stamp.
    const std::string temporary = path + ".tmp";
    // The surface borrows the canvas's pixels without copying, so the canvas must outlive it.
    // Freeing the surface leaves those pixels alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(canvas.bytes().data()), canvas.width(), canvas.height(), 32, canvas.width() * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        std::fprintf(stderr, "assetgen: %s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    std::error_code error;
    // The temporary file sits beside the final one, so the folder has to exist before encoding.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const bool saved = IMG_SavePNG(surface, temporary.c_str()) == 0;
    SDL_FreeSurface(surface);
    std::string bytes;
    if (!saved || !readWhole(temporary, bytes)) {
        std::fprintf(stderr, "assetgen: cannot save %s: %s\n", path.c_str(), IMG_GetError());
        return false;
    }
    std::filesystem::remove(temporary, error);
    return writeIfChanged(path, bytes);
}

std::string xmlEscape(const std::string& text)
{
    std::string out;
    // Working character by character keeps the ampersands of the replacements from being escaped
    // again.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string realText(double value)
{
    char buffer[64];
    // to_chars ignores the locale, so the decimal sign is a point: 0.5 gives "0.5", 2.0 gives "2".
    // It adds no terminator, hence the end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace assetgen
