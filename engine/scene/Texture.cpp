/*
 * Builds textures from picture files or raw pixels. Both routes end in replacePixels, which checks
 * the size against the pixel count, stores the result and bumps the version. A failed load still
 * yields a texture, only an empty one, so callers must test isEmpty.
 */
#include "engine/scene/Texture.h"

#include <atomic>

#include "engine/base/Log.h"
#include "engine/platform/ImageCodec.h"

namespace engine {

namespace {

unsigned nextTextureId()
{
    // Atomic, so textures created on several threads at once still get different ids, starting at
    // 1.
    static std::atomic<unsigned> counter{0};
    return ++counter;
}

} // namespace

Texture::Texture() : id_(nextTextureId())
{
}

Texture::~Texture() = default;

Texture* Texture::createFromFile(const std::string& path)
{
    Texture* texture = createAutoreleased<Texture>();
    if (texture != nullptr) {
        texture->initFromFile(path);
    }
    return texture;
}

Texture* Texture::createFromPixels(int width, int height, std::vector<uint32_t> rgbaPixels)
{
    Texture* texture = createAutoreleased<Texture>();
    if (texture != nullptr) {
        texture->initFromPixels(width, height, std::move(rgbaPixels));
    }
    return texture;
}

bool Texture::initFromFile(const std::string& path)
{
    path_ = path;
    Image image;
    std::string error;
    if (!decodeImageFile(path, image, error)) {
        logError("cannot load picture %s: %s", path.c_str(), error.c_str());
        // Drops pixels from an earlier load and bumps the version; 0 x 0 logs no second error.
        replacePixels(0, 0, {});
        return true;
    }
    replacePixels(image.width, image.height, std::move(image.pixels));
    return true;
}

bool Texture::initFromPixels(int width, int height, std::vector<uint32_t> rgbaPixels)
{
    replacePixels(width, height, std::move(rgbaPixels));
    return true;
}

void Texture::replacePixels(int width, int height, std::vector<uint32_t> rgbaPixels)
{
    // A size that does not match the pixels would read out of bounds in a backend.
    if (width <= 0 || height <= 0 ||
        rgbaPixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        // 0 x 0 is a plain request for an empty texture; 4 x 4 with 15 pixels is logged and
        // emptied.
        if (width != 0 || height != 0) {
            logError("texture pixels do not match %dx%d", width, height);
        }
        width = 0;
        height = 0;
        rgbaPixels.clear();
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgbaPixels);
    ++version_;
}

} // namespace engine
