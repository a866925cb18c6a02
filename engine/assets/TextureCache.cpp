/*
 * Keeps one texture per file, under its full path, with the modification time and size the file
 * had when it was read. addImage compares that stamp with the disk on each call and decodes the
 * file again when it differs. The lookup and removal methods work on the map alone and do not
 * check the disk for changes.
 */
#include "engine/assets/TextureCache.h"

#include <sys/stat.h>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/ImageCodec.h"

namespace engine {

namespace {

// Both values are compared, so a rewrite is noticed if either one changes.
struct FileStamp {
    long long modifiedTime = 0;
    long long fileSize = 0;
};

bool stampOf(const std::string& path, FileStamp& stamp)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    // Nanoseconds: two screenshots within one second must still count as a rewrite.
    stamp.modifiedTime = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.fileSize = static_cast<long long>(info.st_size);
    return true;
}

} // namespace

TextureCache* TextureCache::getInstance()
{
    static TextureCache instance;
    return &instance;
}

// The stamp is taken before the pixels are read. If the file is rewritten in between, the next
// call sees a different stamp and reads it again.
Texture* TextureCache::addImage(const std::string& filename)
{
    const std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    FileStamp stamp;
    if (path.empty() || !stampOf(path, stamp)) {
        logError("texture %s: not found", filename.c_str());
        return createAutoreleased<Texture>();
    }

    const auto found = textures_.find(path);
    if (found != textures_.end()) {
        Entry& entry = found->second;
        // Tests for a difference, not for a newer time, so putting an older file back also counts.
        if (entry.modifiedTime != stamp.modifiedTime || entry.fileSize != stamp.fileSize) {
            Image image;
            std::string error;
            if (decodeImageFile(path, image, error)) {
                // The Texture object stays the same, so pointers handed out earlier remain those
                // of the cached texture.
                entry.texture->replacePixels(image.width, image.height, std::move(image.pixels));
            } else {
                logError("texture %s: %s", path.c_str(), error.c_str());
            }
            // Updated even when decoding failed: the old texture stays and the error is logged
            // once per rewrite, not on each call.
            entry.modifiedTime = stamp.modifiedTime;
            entry.fileSize = stamp.fileSize;
        }
        return entry.texture.get();
    }

    Texture* texture = Texture::createFromFile(path);
    if (texture == nullptr) {
        // Not stored, so the next call tries the file again.
        return createAutoreleased<Texture>();
    }
    Entry entry;
    entry.texture = texture;
    entry.modifiedTime = stamp.modifiedTime;
    entry.fileSize = stamp.fileSize;
    textures_[path] = std::move(entry);
    return texture;
}

// Tries the name as a full path first and resolves it only if that misses. Null when the texture
// was not loaded.
Texture* TextureCache::getTextureForKey(const std::string& filename) const
{
    auto found = textures_.find(filename);
    if (found == textures_.end()) {
        found = textures_.find(FileUtils::getInstance()->fullPathForFilename(filename));
    }
    return found != textures_.end() ? found->second.texture.get() : nullptr;
}

void TextureCache::removeTextureForKey(const std::string& filename)
{
    // erase returns the number of entries removed; 0 means the name was not itself a key.
    if (textures_.erase(filename) == 0) {
        textures_.erase(FileUtils::getInstance()->fullPathForFilename(filename));
    }
}

void TextureCache::removeAllTextures()
{
    textures_.clear();
}

} // namespace engine
