#include "engine/platform/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Texture.h"

namespace engine {

static_assert(sizeof(Color4B) == sizeof(SDL_Color), "vertex colours are handed to SDL as they are");

SdlRenderer::SdlRenderer(SDL_Renderer& renderer) : renderer_(renderer) {}

SdlRenderer::~SdlRenderer()
{
    for (auto& [id, upload] : textures_) {
        SDL_DestroyTexture(upload.texture);
    }
}

void SdlRenderer::setViewport(int x, int y, int width, int height, float designHeight)
{
    viewportX_ = x;
    viewportY_ = y;
    viewportWidth_ = std::max(1, width);
    viewportHeight_ = std::max(1, height);
    designHeight_ = designHeight;
    scale_ = static_cast<float>(viewportHeight_) / designHeight_;
}

Vec2 SdlRenderer::pixelToDesign(const Vec2& pixel) const
{
    return Vec2{(pixel.x - static_cast<float>(viewportX_)) / scale_,
                designHeight_ - (pixel.y - static_cast<float>(viewportY_)) / scale_};
}

Size SdlRenderer::getDesignSize() const
{
    return Size{static_cast<float>(viewportWidth_) / scale_, designHeight_};
}

void SdlRenderer::beginFrame(const Color4B& clearColor)
{
    resetFrameStats();
    SDL_RenderSetClipRect(&renderer_, nullptr);
    // Letterbox bars stay black; the clear colour fills the design area only.
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(&renderer_, 0, 0, 0, 255);
    SDL_RenderClear(&renderer_);
    const SDL_Rect area{viewportX_, viewportY_, viewportWidth_, viewportHeight_};
    SDL_SetRenderDrawColor(&renderer_, clearColor.r, clearColor.g, clearColor.b, 255);
    SDL_RenderFillRect(&renderer_, &area);
    SDL_RenderSetClipRect(&renderer_, &area);
}

void SdlRenderer::endFrame()
{
    SDL_RenderSetClipRect(&renderer_, nullptr);
    freeStaleTextures();
}

void SdlRenderer::present()
{
    SDL_RenderPresent(&renderer_);
}

void SdlRenderer::submit(const Texture* texture, const std::vector<Vertex>& triangles, BlendMode blend)
{
    if (triangles.size() < 3) {
        return;
    }
    SDL_Texture* uploaded = nullptr;
    if (texture != nullptr && !texture->isEmpty()) {
        uploaded = textureFor(*texture);
        if (uploaded == nullptr) {
            return;
        }
    }
    const SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (uploaded != nullptr) {
        SDL_SetTextureBlendMode(uploaded, mode);
    } else {
        SDL_SetRenderDrawBlendMode(&renderer_, mode);
    }

    positions_.resize(triangles.size() * 2);
    const float originX = static_cast<float>(viewportX_);
    const float originY = static_cast<float>(viewportY_);
    for (size_t i = 0; i < triangles.size(); ++i) {
        positions_[i * 2] = originX + triangles[i].position.x * scale_;
        positions_[i * 2 + 1] = originY + (designHeight_ - triangles[i].position.y) * scale_;
    }
    const int stride = static_cast<int>(sizeof(Vertex));
    const Vertex& first = triangles.front();
    SDL_RenderGeometryRaw(&renderer_, uploaded, positions_.data(), 2 * static_cast<int>(sizeof(float)),
                          reinterpret_cast<const SDL_Color*>(&first.color), stride,
                          uploaded != nullptr ? &first.uv.x : nullptr, stride,
                          static_cast<int>(triangles.size()), nullptr, 0, 0);
}

namespace {

SDL_ScaleMode scaleModeFor(const Texture& texture)
{
    return texture.isAntiAliased() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
}

} // namespace

SDL_Texture* SdlRenderer::textureFor(const Texture& texture)
{
    auto it = textures_.find(texture.getId());
    if (it != textures_.end() && it->second.alive && *it->second.alive &&
        it->second.version == texture.getVersion()) {
        if (it->second.antiAliased != texture.isAntiAliased()) {
            it->second.antiAliased = texture.isAntiAliased();
            SDL_SetTextureScaleMode(it->second.texture, scaleModeFor(texture));
        }
        return it->second.texture;
    }
    if (it != textures_.end()) {
        SDL_DestroyTexture(it->second.texture);
        textures_.erase(it);
    }
    SDL_Texture* uploaded = SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                              texture.getWidth(), texture.getHeight());
    if (uploaded == nullptr) {
        logError("texture upload failed (%dx%d): %s", texture.getWidth(), texture.getHeight(), SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(uploaded, nullptr, texture.getPixels().data(), texture.getWidth() * 4);
    SDL_SetTextureScaleMode(uploaded, scaleModeFor(texture));
    textures_.emplace(texture.getId(),
                      Upload{uploaded, texture.getVersion(), texture.aliveFlag(), texture.isAntiAliased()});
    return uploaded;
}

void SdlRenderer::freeStaleTextures()
{
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->second.alive || !*it->second.alive) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

bool SdlRenderer::readFrame(Image& out) const
{
    const SDL_Rect area{viewportX_, viewportY_, viewportWidth_, viewportHeight_};
    out.width = viewportWidth_;
    out.height = viewportHeight_;
    out.pixels.assign(static_cast<size_t>(viewportWidth_) * static_cast<size_t>(viewportHeight_), 0u);
    if (SDL_RenderReadPixels(&renderer_, &area, SDL_PIXELFORMAT_RGBA32, out.pixels.data(), viewportWidth_ * 4) != 0) {
        logError("cannot read the frame back: %s", SDL_GetError());
        out = Image{};
        return false;
    }
    return true;
}

} // namespace engine
