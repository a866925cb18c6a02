#pragma once

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Texture.h"

namespace engine {

// Textures by full path. A file rewritten on disk (a new screenshot) is read again.
class TextureCache {
public:
    static TextureCache* getInstance();

    // Resolves the name through FileUtils; a missing file gives an empty texture and one error line.
    Texture* addImage(const std::string& filename);
    Texture* getTextureForKey(const std::string& filename) const;
    void removeTextureForKey(const std::string& filename);
    void removeAllTextures();

private:
    struct Entry {
        RefPtr<Texture> texture;
        long long modifiedTime = 0;
        long long fileSize = 0;
    };
    std::map<std::string, Entry> textures_;
};

} // namespace engine
