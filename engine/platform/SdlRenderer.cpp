#include "engine/platform/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/platform/SdlBlendMode.h"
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
    const SDL_BlendMode mode = sdlBlendMode(blend);
    if (uploaded != nullptr) {
        if (SDL_SetTextureBlendMode(uploaded, mode) != 0) {
            SDL_SetTextureBlendMode(uploaded, sdlFallbackBlendMode(blend));
        }
    } else if (SDL_SetRenderDrawBlendMode(&renderer_, mode) != 0) {
        SDL_SetRenderDrawBlendMode(&renderer_, sdlFallbackBlendMode(blend));
    }

    int targetWidth = 0;
    int targetHeight = 0;
    SDL_GetRendererOutputSize(&renderer_, &targetWidth, &targetHeight);
    const float originX = static_cast<float>(viewportX_);
    const float originY = static_cast<float>(viewportY_);
    pixels_.clear();
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        Vertex corner[3];
        for (int k = 0; k < 3; ++k) {
            corner[k] = triangles[i + static_cast<size_t>(k)];
            corner[k].position = Vec2{originX + corner[k].position.x * scale_,
                                      originY + (designHeight_ - corner[k].position.y) * scale_};
        }
        appendCutToTarget(corner, static_cast<float>(targetWidth), static_cast<float>(targetHeight), pixels_);
    }
    if (pixels_.empty()) {
        return;
    }
    const int stride = static_cast<int>(sizeof(Vertex));
    const Vertex& first = pixels_.front();
    SDL_RenderGeometryRaw(&renderer_, uploaded, &first.position.x, stride,
                          reinterpret_cast<const SDL_Color*>(&first.color), stride,
                          uploaded != nullptr ? &first.uv.x : nullptr, stride, static_cast<int>(pixels_.size()),
                          nullptr, 0, 0);
}

namespace {

// SDL's software triangle filler misreads a rotated textured triangle much larger than the
// target (texels from outside the picture, or a crash): such a triangle is cut to the target
// rectangle first. Axis-aligned triangles go to SDL's blitter, which copes, and stay whole.
bool axisAligned(const Vertex (&t)[3])
{
    const auto same = [](float a, float b) { return a == b; };
    const bool xs = same(t[0].position.x, t[1].position.x) || same(t[1].position.x, t[2].position.x) ||
                    same(t[0].position.x, t[2].position.x);
    const bool ys = same(t[0].position.y, t[1].position.y) || same(t[1].position.y, t[2].position.y) ||
                    same(t[0].position.y, t[2].position.y);
    return xs && ys;
}

Vertex between(const Vertex& a, const Vertex& b, float k)
{
    const auto mix = [k](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>(std::lround(static_cast<float>(from) + (static_cast<float>(to) - from) * k));
    };
    Vertex v;
    v.position = Vec2{a.position.x + (b.position.x - a.position.x) * k, a.position.y + (b.position.y - a.position.y) * k};
    v.uv = Vec2{a.uv.x + (b.uv.x - a.uv.x) * k, a.uv.y + (b.uv.y - a.uv.y) * k};
    v.color = Color4B{mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                      mix(a.color.a, b.color.a)};
    return v;
}

} // namespace

void SdlRenderer::appendCutToTarget(const Vertex (&t)[3], float width, float height, std::vector<Vertex>& out)
{
    const auto inside = [width, height](const Vertex& v) {
        return v.position.x >= 0.0f && v.position.x <= width && v.position.y >= 0.0f && v.position.y <= height;
    };
    if ((inside(t[0]) && inside(t[1]) && inside(t[2])) || axisAligned(t)) {
        out.insert(out.end(), std::begin(t), std::end(t));
        return;
    }
    // Sutherland-Hodgman against the four edges, then a fan.
    std::vector<Vertex> polygon(std::begin(t), std::end(t));
    std::vector<Vertex> kept;
    for (int edge = 0; edge < 4 && polygon.size() >= 3; ++edge) {
        const auto distance = [edge, width, height](const Vertex& v) {
            switch (edge) {
            case 0: return v.position.x;
            case 1: return width - v.position.x;
            case 2: return v.position.y;
            default: return height - v.position.y;
            }
        };
        kept.clear();
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Vertex& a = polygon[i];
            const Vertex& b = polygon[(i + 1) % polygon.size()];
            const float da = distance(a);
            const float db = distance(b);
            if (da >= 0.0f) {
                kept.push_back(a);
            }
            if ((da >= 0.0f) != (db >= 0.0f)) {
                kept.push_back(between(a, b, da / (da - db)));
            }
        }
        polygon.swap(kept);
    }
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        out.push_back(polygon[0]);
        out.push_back(polygon[i]);
        out.push_back(polygon[i + 1]);
    }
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
