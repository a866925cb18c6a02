#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// A picture in memory: RGBA8, premultiplication off, row 0 at the top.
// Backends upload it lazily the first time it is drawn; changing the
// pixels bumps the version so the upload is redone.
class Texture : public Ref {
public:
    // Empty (0 x 0) when the file is missing or unreadable; one error line is logged.
    static Texture* createFromFile(const std::string& path);
    static Texture* createFromPixels(int width, int height, std::vector<uint32_t> rgbaPixels);

    bool init() { return true; }
    bool initFromFile(const std::string& path);
    bool initFromPixels(int width, int height, std::vector<uint32_t> rgbaPixels);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    Size getContentSize() const { return Size{static_cast<float>(width_), static_cast<float>(height_)}; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    const std::string& getPath() const { return path_; }
    // Pixels packed as 0xAABBGGRR in memory order R, G, B, A.
    const std::vector<uint32_t>& getPixels() const { return pixels_; }
    unsigned getVersion() const { return version_; }
    // Unique for the texture's lifetime, for backends' upload caches.
    unsigned getId() const { return id_; }

    void replacePixels(int width, int height, std::vector<uint32_t> rgbaPixels);

    // Sampling when scaled: smooth (linear, the default) or crisp nearest-texel for pixel art.
    void setAntiAliasTexParameters() { antiAliased_ = true; }
    void setAliasTexParameters() { antiAliased_ = false; }
    bool isAntiAliased() const { return antiAliased_; }

    Texture();
    ~Texture() override;

private:
    int width_ = 0;
    int height_ = 0;
    std::string path_;
    std::vector<uint32_t> pixels_;
    unsigned version_ = 0;
    unsigned id_ = 0;
    bool antiAliased_ = true;
};

} // namespace engine
