#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/platform/ImageCodec.h"
#include "engine/scene/Renderer.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Draws the engine's triangles with an SDL renderer (a window's or the
// software one on an offscreen surface). Design points (y up) map to pixels
// (y down) through the fixed-height scale and a letterbox offset.
//
// SDL's software renderer draws triangles with a slow rasteriser that also
// misplaces texels by up to one. So on the software renderer an unturned
// textured quad goes to the blitter instead, snapped to whole pixels (every
// edge rounds the same way, so neighbours meet without seams) from whole
// texels; an opaque plain-colour rectangle is filled; turned quads stay
// triangles, split so that SDL does not take them for rectangles.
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
    bool isSoftware() const { return software_; }
    // Quads of the last frame drawn as blits or fills rather than triangles (tests, benchmarks).
    size_t rectanglesThisFrame() const { return rectanglesThisFrame_; }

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

    enum class QuadKind { Turned, Rectangle, Fill, AxisAligned };

    SDL_Texture* textureFor(const Texture& texture);
    void freeStaleTextures();
    // The two triangles at `first` of the pixel-space vertices as one quad, when they are (a, b, c) (a, c, d).
    bool isQuadAt(size_t first) const;
    QuadKind classifyQuad(size_t first, int textureWidth, int textureHeight, BlendMode blend) const;
    // Draws the quad as a blit from whole texels to whole pixels.
    void blitQuad(SDL_Texture& texture, size_t first, int textureWidth, int textureHeight, int blendMode);
    bool stretchThroughScratch(SDL_Texture& texture, const SDL_Rect& source, const SDL_Rect& destination,
                               const Color4B& color, int blendMode);
    void fillQuad(size_t first);
    // Appends the triangles at `first`, cut to the target where needed.
    void appendTriangles(size_t first, size_t count, float targetWidth, float targetHeight);
    void appendOffDiagonal(size_t first, float targetWidth, float targetHeight);
    void flushGeometry(SDL_Texture* texture);

    SDL_Renderer& renderer_;
    std::unordered_map<unsigned, Upload> textures_;
    int viewportX_ = 0;
    int viewportY_ = 0;
    int viewportWidth_ = 640;
    int viewportHeight_ = 1136;
    float designHeight_ = 1136.0f;
    float scale_ = 1.0f;
    bool software_ = false;
    size_t rectanglesThisFrame_ = 0;
    SDL_Texture* scratch_ = nullptr;
    int scratchWidth_ = 0;
    int scratchHeight_ = 0;
    std::vector<Vertex> converted_;  // the submitted vertices in target pixels
    std::vector<Vertex> pixels_;     // triangles waiting for SDL, in target pixels, cut where needed
};

} // namespace engine
