#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/platform/ImageCodec.h"
#include "engine/scene/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Draws the engine's triangles with an SDL renderer (a window's or the
// software one on an offscreen surface). Design points (y up) map to pixels
// (y down) through the fixed-height scale and a letterbox offset.
class SdlRenderer : public Renderer {
public:
    explicit SdlRenderer(SDL_Renderer& renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The drawing area inside the output, in pixels, and the design height it shows.
    void setViewport(int x, int y, int width, int height, float designHeight);
    float getScale() const { return scale_; }
    // Output pixel (y down) to design point (y up).
    Vec2 pixelToDesign(const Vec2& pixel) const;

    void beginFrame(const Color4B& clearColor) override;
    // Leaves the frame unpresented so it can still be read back.
    void endFrame() override;
    void present();
    Size getDesignSize() const override;

    // The viewport's pixels of the last drawn frame.
    bool readFrame(Image& out) const;
    size_t uploadedTextureCount() const { return textures_.size(); }

protected:
    void submit(const Texture* texture, const std::vector<Vertex>& triangles, BlendMode blend) override;

    // Appends the triangle (in target pixels) to `out`, cut to the width x height target where
    // SDL's software filler would misdraw it.
    static void appendCutToTarget(const Vertex (&triangle)[3], float width, float height, std::vector<Vertex>& out);

private:
    struct Upload {
        SDL_Texture* texture = nullptr;
        unsigned version = 0;
        std::shared_ptr<bool> alive;
        bool antiAliased = true;
    };

    SDL_Texture* textureFor(const Texture& texture);
    void freeStaleTextures();

    SDL_Renderer& renderer_;
    std::unordered_map<unsigned, Upload> textures_;
    int viewportX_ = 0;
    int viewportY_ = 0;
    int viewportWidth_ = 640;
    int viewportHeight_ = 1136;
    float designHeight_ = 1136.0f;
    float scale_ = 1.0f;
    std::vector<Vertex> pixels_;  // the frame's triangles in target pixels, cut where needed
};

} // namespace engine
