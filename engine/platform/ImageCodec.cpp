/*
 * Converts between encoded pictures and Image by way of SDL surfaces. Both decoders load a surface
 * and pass it to surfaceToImage, which brings it to one pixel format and copies it out;
 * encodePngFile goes the other way by wrapping the Image's pixels in a surface. A false result
 * comes with a reason in error, which is left untouched on success.
 */
#include "engine/platform/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

namespace {

// Converts whatever SDL_image produced into tightly packed RGBA8 rows.
bool surfaceToImage(SDL_Surface* loaded, Image& out, std::string& error)
{
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Takes ownership: the loaded surface is freed whether or not the conversion worked, so
    // callers must not use it afterwards.
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        error = SDL_GetError();
        return false;
    }
    if (SDL_MUSTLOCK(rgba)) {
        SDL_LockSurface(rgba);
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.assign(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h), 0u);
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    // Copied row by row because SDL may pad rows, making pitch larger than width * 4. The target
    // offset counts pixels, the source offset bytes.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w),
                    src + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch), rowBytes);
    }
    if (SDL_MUSTLOCK(rgba)) {
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return true;
}

} // namespace

bool decodeImageFile(const std::string& path, Image& out, std::string& error)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        error = IMG_GetError();
        return false;
    }
    return surfaceToImage(loaded, out, error);
}

bool decodeImageMemory(const void* data, size_t size, Image& out, std::string& error)
{
    // SDL takes the size as an int, so a larger one must be refused before the cast.
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        error = "empty or oversized image data";
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (stream == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // The 1 makes SDL_image close the stream, on failure as well.
    SDL_Surface* loaded = IMG_Load_RW(stream, 1);
    if (loaded == nullptr) {
        error = IMG_GetError();
        return false;
    }
    return surfaceToImage(loaded, out, error);
}

bool encodePngFile(const std::string& path, const Image& image, std::string& error)
{
    // SDL will read width * height pixels straight from the vector, so a shorter one would be
    // overrun.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        error = "image size does not match its pixels";
        return false;
    }
    // SDL only reads the pixels here; the const_cast does not lead to a write.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(image.pixels.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) {
        error = IMG_GetError();
    }
    // Frees only the surface; the pixels still belong to image.
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace engine
