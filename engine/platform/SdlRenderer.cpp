/*
 * Turns batches of design-space triangles into SDL draw calls. The viewport set beforehand fixes
 * the scale and offset, beginFrame clears and clips, each submit converts its vertices to pixels
 * in a shared buffer, and endFrame lifts the clip and drops dead textures, leaving the picture
 * ready for reading back and then presenting. On a GPU a batch goes out as one geometry call. On
 * the software renderer submit walks the batch quad by quad, collecting triangles in a second
 * buffer and flushing it before each blit or fill, so drawing order is kept. Uploaded textures are
 * cached by texture id between frames.
 */
#include "engine/platform/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/platform/SdlBlendMode.h"
#include "engine/scene/Texture.h"

namespace engine {

// Backs the cast in flushGeometry, which passes a pointer to the vertex colours as SDL_Color. Only
// the size is checked here, so the order of the colour members has to stay the same as SDL's too.
static_assert(sizeof(Color4B) == sizeof(SDL_Color), "vertex colours are handed to SDL as they are");

namespace {

// Corners this close (in pixels) to a line count as on it: a turn by 90 degrees leaves
// float noise far below this.
constexpr float kAxisTolerance = 1.0f / 256.0f;
// Texture coordinates this close (in texels) to a texel edge are taken as on it.
constexpr float kTexelTolerance = 1.0f / 256.0f;
// Larger stretches go to SDL in one pass rather than through the scratch picture.
constexpr int kMaxScratchSide = 4096;

// Exact comparison is enough because a corner shared by two triangles goes through the same
// conversion twice and comes out bit for bit equal.
bool sameVertex(const Vertex& a, const Vertex& b)
{
    return a.position.x == b.position.x && a.position.y == b.position.y && a.uv.x == b.uv.x && a.uv.y == b.uv.y &&
           a.color == b.color;
}

bool near(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

bool onTexelEdge(float coordinate, int size)
{
    const float texels = coordinate * static_cast<float>(size);
    return near(texels, std::round(texels), kTexelTolerance);
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer& renderer) : renderer_(renderer)
{
    SDL_RendererInfo info;
    // Decided once, as it selects the drawing path in submit and the scale mode of uploads. If the
    // query fails the renderer is treated as a GPU one.
    software_ = SDL_GetRendererInfo(&renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The SDL renderer is borrowed, not owned, and must still exist here: SDL_DestroyRenderer frees
// the textures made from it, so destroying them after that would touch freed memory.
SdlRenderer::~SdlRenderer()
{
    if (scratch_ != nullptr) {
        SDL_DestroyTexture(scratch_);
    }
    for (auto& [id, upload] : textures_) {
        SDL_DestroyTexture(upload.texture);
    }
}

// The scale comes from the height alone: 568 pixels for a design height of 1136 give 0.5, and a
// width of 320 pixels then shows 640 design points. Sides are raised to at least 1 so that the
// scale is not zero when pixelToDesign and getDesignSize divide by it. The design height itself
// must not be zero.
void SdlRenderer::setViewport(int x, int y, int width, int height, float designHeight)
{
    viewportX_ = x;
    viewportY_ = y;
    viewportWidth_ = std::max(1, width);
    viewportHeight_ = std::max(1, height);
    designHeight_ = designHeight;
    scale_ = static_cast<float>(viewportHeight_) / designHeight_;
}

// The inverse of the conversion in submit, so the two must change together. With no offset, scale
// 0.5 and design height 1136, pixel (100, 100) becomes (200, 936).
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
    rectanglesThisFrame_ = 0;
    // The letterbox bars lie outside the viewport, so a clip still in force would keep them from
    // being painted.
    SDL_RenderSetClipRect(&renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_NONE);
    // Starting from the viewport's size leaves usable values if the query fails.
    int outputWidth = viewportWidth_;
    int outputHeight = viewportHeight_;
    SDL_GetRendererOutputSize(&renderer_, &outputWidth, &outputHeight);
    const SDL_Rect area{viewportX_, viewportY_, viewportWidth_, viewportHeight_};
    // Every pixel is cleared once: the design area in the clear colour, letterbox bars black.
    if (area.x <= 0 && area.y <= 0 && area.x + area.w >= outputWidth && area.y + area.h >= outputHeight) {
        SDL_SetRenderDrawColor(&renderer_, clearColor.r, clearColor.g, clearColor.b, 255);
        SDL_RenderClear(&renderer_);
    } else {
        const int right = area.x + area.w;
        const int bottom = area.y + area.h;
        // Top and bottom bars span the whole output and the side bars only the height between
        // them, so no corner is painted twice. An output 1000 wide with a 640 wide viewport at x
        // 180 gets side bars of 180 each; a bar without area is skipped below.
        const SDL_Rect bars[4] = {{0, 0, outputWidth, area.y},
                                  {0, bottom, outputWidth, outputHeight - bottom},
                                  {0, area.y, area.x, area.h},
                                  {right, area.y, outputWidth - right, area.h}};
        SDL_SetRenderDrawColor(&renderer_, 0, 0, 0, 255);
        for (const SDL_Rect& bar : bars) {
            if (bar.w > 0 && bar.h > 0) {
                SDL_RenderFillRect(&renderer_, &bar);
            }
        }
        SDL_SetRenderDrawColor(&renderer_, clearColor.r, clearColor.g, clearColor.b, 255);
        SDL_RenderFillRect(&renderer_, &area);
    }
    // Holds until endFrame and keeps triangles that reach past the viewport from painting over the
    // bars.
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

// Draws one batch with one texture and one blend mode. Vertices are converted first and classified
// afterwards, so the helpers below work on indices into converted_ rather than on the caller's
// list.
void SdlRenderer::submit(const Texture* texture, const std::vector<Vertex>& triangles, BlendMode blend)
{
    if (triangles.size() < 3) {
        return;
    }
    SDL_Texture* uploaded = nullptr;
    // A null or empty texture means plain vertex colours. A failed upload is different: the batch
    // is dropped below rather than drawn as untextured shapes.
    if (texture != nullptr && !texture->isEmpty()) {
        uploaded = textureFor(*texture);
        if (uploaded == nullptr) {
            return;
        }
    }
    // The mode in effect: blits and fills below set it again on what they draw with.
    SDL_BlendMode mode = sdlBlendMode(blend);
    // A renderer may refuse a blend mode. The variable then takes the fallback, because blitQuad
    // and the reset after fillQuad need the mode that was really set.
    if (uploaded != nullptr) {
        if (SDL_SetTextureBlendMode(uploaded, mode) != 0) {
            mode = sdlFallbackBlendMode(blend);
            SDL_SetTextureBlendMode(uploaded, mode);
        }
    } else if (SDL_SetRenderDrawBlendMode(&renderer_, mode) != 0) {
        mode = sdlFallbackBlendMode(blend);
        SDL_SetRenderDrawBlendMode(&renderer_, mode);
    }

    int targetWidth = 0;
    int targetHeight = 0;
    SDL_GetRendererOutputSize(&renderer_, &targetWidth, &targetHeight);
    const float width = static_cast<float>(targetWidth);
    const float height = static_cast<float>(targetHeight);
    const float originX = static_cast<float>(viewportX_);
    const float originY = static_cast<float>(viewportY_);
    // A trailing incomplete triangle is ignored: 8 vertices are drawn as 6.
    const size_t count = triangles.size() - triangles.size() % 3;
    converted_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        converted_[i] = triangles[i];
        // Flips y as well as scaling: design y equal to the design height lands on the viewport's
        // top row, and design y 0 on its bottom edge.
        converted_[i].position = Vec2{originX + triangles[i].position.x * scale_,
                                      originY + (designHeight_ - triangles[i].position.y) * scale_};
    }
    pixels_.clear();
    if (!software_) {
        // A GPU draws every triangle alike.
        appendTriangles(0, count, width, height);
        flushGeometry(uploaded);
        return;
    }

    const int textureWidth = uploaded != nullptr ? texture->getWidth() : 0;
    const int textureHeight = uploaded != nullptr ? texture->getHeight() : 0;
    size_t i = 0;
    while (i < count) {
        // The length test comes first because isQuadAt reads up to five vertices ahead. A lone
        // triangle advances by 3 only, so a quad right after it is still recognised.
        if (i + 6 > count || !isQuadAt(i)) {
            appendTriangles(i, 3, width, height);
            i += 3;
            continue;
        }
        switch (classifyQuad(i, textureWidth, textureHeight, blend)) {
        case QuadKind::Rectangle:
            // Triangles collected so far come earlier in the batch and must reach SDL before this
            // blit, or they would end up on top of it. The texture pointer is not null here, since
            // classifyQuad returns Rectangle only for positive texture sizes.
            flushGeometry(uploaded);
            blitQuad(*uploaded, i, textureWidth, textureHeight, mode);
            break;
        case QuadKind::Fill:
            flushGeometry(uploaded);
            fillQuad(i);
            // fillQuad leaves the draw blend mode at none, which later untextured triangles of
            // this batch would otherwise inherit.
            SDL_SetRenderDrawBlendMode(&renderer_, mode);
            break;
        case QuadKind::AxisAligned:
            appendOffDiagonal(i, width, height);
            break;
        case QuadKind::Turned:
            appendTriangles(i, 6, width, height);
            break;
        }
        i += 6;
    }
    // Sends the triangles gathered since the last blit or fill; without it the tail of the batch
    // would be lost.
    flushGeometry(uploaded);
}

void SdlRenderer::appendTriangles(size_t first, size_t count, float targetWidth, float targetHeight)
{
    for (size_t i = first; i + 3 <= first + count; i += 3) {
        const Vertex corner[3] = {converted_[i], converted_[i + 1], converted_[i + 2]};
        appendCutToTarget(corner, targetWidth, targetHeight, pixels_);
    }
}

// Position, colour and uv are read from the same interleaved vertices, hence one stride for all
// three. Every three vertices form a triangle, as no indices are passed. Emptying the list
// afterwards keeps a triangle from being drawn twice.
void SdlRenderer::flushGeometry(SDL_Texture* texture)
{
    if (pixels_.empty()) {
        return;
    }
    const int stride = static_cast<int>(sizeof(Vertex));
    const Vertex& first = pixels_.front();
    SDL_RenderGeometryRaw(&renderer_, texture, &first.position.x, stride,
                          reinterpret_cast<const SDL_Color*>(&first.color), stride,
                          texture != nullptr ? &first.uv.x : nullptr, stride, static_cast<int>(pixels_.size()),
                          nullptr, 0, 0);
    pixels_.clear();
}

// In the order a, b, c, a, c, d the fourth vertex repeats the first and the fifth repeats the
// third. The caller must make sure that six vertices are there.
bool SdlRenderer::isQuadAt(size_t first) const
{
    return sameVertex(converted_[first + 3], converted_[first]) && sameVertex(converted_[first + 4], converted_[first + 2]);
}

SdlRenderer::QuadKind SdlRenderer::classifyQuad(size_t first, int textureWidth, int textureHeight, BlendMode blend) const
{
    // Corners a, b, c, d of the quad (a, b, c) (a, c, d).
    const Vertex& a = converted_[first];
    const Vertex& b = converted_[first + 1];
    const Vertex& c = converted_[first + 2];
    const Vertex& d = converted_[first + 5];
    const auto sameX = [](const Vertex& p, const Vertex& q) { return near(p.position.x, q.position.x, kAxisTolerance); };
    const auto sameY = [](const Vertex& p, const Vertex& q) { return near(p.position.y, q.position.y, kAxisTolerance); };
    // Tells which way the side from a to b runs. Corners (0,0), (10,0), (10,20), (0,20) make
    // abAcross true; starting with (0,0), (0,20) instead makes abDown true. Neither holds for a
    // turned quad, and both hold only when the corners coincide within the tolerance.
    const bool abAcross = sameY(a, b) && sameY(d, c) && sameX(a, d) && sameX(b, c);
    const bool abDown = sameX(a, b) && sameX(d, c) && sameY(a, d) && sameY(b, c);
    if (abAcross == abDown) {
        // Turned, or no area at all.
        return abAcross ? QuadKind::AxisAligned : QuadKind::Turned;
    }
    // A blit or a fill applies a single colour to the whole quad, so a gradient has to stay
    // triangles.
    const bool uniform = a.color == b.color && a.color == c.color && a.color == d.color;
    if (textureWidth <= 0 || textureHeight <= 0) {
        // A translucent fill is faster through the triangles than through SDL's blended fill.
        return uniform && a.color.a == 255 && blend == BlendMode::Alpha ? QuadKind::Fill : QuadKind::AxisAligned;
    }
    // The blitter can mirror a picture but not turn it: u has to change across the screen only
    // and v down it only, each from one texel edge to another.
    const Vertex& sameColumn = abAcross ? d : b;  // a's neighbour straight above or below
    const Vertex& sameRow = abAcross ? b : d;     // a's neighbour beside it
    // Compares uvs exactly, and also demands some extent in both directions, so that the source
    // rectangle in blitQuad is not empty.
    const bool aligned = a.uv.x == sameColumn.uv.x && sameRow.uv.x == c.uv.x && a.uv.y == sameRow.uv.y &&
                         sameColumn.uv.y == c.uv.y && a.uv.x != c.uv.x && a.uv.y != c.uv.y;
    const bool onEdges = onTexelEdge(a.uv.x, textureWidth) && onTexelEdge(c.uv.x, textureWidth) &&
                         onTexelEdge(a.uv.y, textureHeight) && onTexelEdge(c.uv.y, textureHeight);
    return uniform && aligned && onEdges ? QuadKind::Rectangle : QuadKind::AxisAligned;
}

void SdlRenderer::blitQuad(SDL_Texture& texture, size_t first, int textureWidth, int textureHeight, int blendMode)
{
    // Offsets 3 and 4 repeat a and c, so the four distinct corners are 0, 1, 2 and 5.
    const size_t corner[4] = {first, first + 1, first + 2, first + 5};
    float left = converted_[first].position.x;
    float top = converted_[first].position.y;
    for (const size_t k : corner) {
        left = std::min(left, converted_[k].position.x);
        top = std::min(top, converted_[k].position.y);
    }
    // Each side snaps once for all its corners, and the same edge of two neighbours rounds alike.
    int pixel[2][2] = {};  // [x or y][near or far side]
    int texel[2][2] = {};
    // Sorts each corner's pixel and texel values into the same near or far slot. The pairing is
    // what reveals mirroring: a near side with the larger texel means the picture runs backwards.
    // Two corners write each slot, with values that agree within the tolerance.
    for (const size_t k : corner) {
        const Vertex& v = converted_[k];
        const int column = near(v.position.x, left, kAxisTolerance) ? 0 : 1;
        const int row = near(v.position.y, top, kAxisTolerance) ? 0 : 1;
        pixel[0][column] = static_cast<int>(std::lround(v.position.x));
        pixel[1][row] = static_cast<int>(std::lround(v.position.y));
        texel[0][column] = static_cast<int>(std::lround(v.uv.x * static_cast<float>(textureWidth)));
        texel[1][row] = static_cast<int>(std::lround(v.uv.y * static_cast<float>(textureHeight)));
    }
    const SDL_Rect destination{pixel[0][0], pixel[1][0], pixel[0][1] - pixel[0][0], pixel[1][1] - pixel[1][0]};
    // A sliver can round away: sides at 10.2 and 10.4 both become 10, and there is nothing to
    // draw.
    if (destination.w <= 0 || destination.h <= 0) {
        return;
    }
    // SDL wants a positive source size, so direction is kept apart in the flip flags. In a picture
    // 64 wide, u 0.5 on the left and 0 on the right give texels 32 and 0: source x 0, width 32,
    // flipped horizontally.
    const SDL_Rect source{std::min(texel[0][0], texel[0][1]), std::min(texel[1][0], texel[1][1]),
                          std::abs(texel[0][1] - texel[0][0]), std::abs(texel[1][1] - texel[1][0])};
    const int flip = (texel[0][0] > texel[0][1] ? SDL_FLIP_HORIZONTAL : 0) |
                     (texel[1][0] > texel[1][1] ? SDL_FLIP_VERTICAL : 0);
    const Color4B& color = converted_[first].color;
    ++rectanglesThisFrame_;
    const bool scaled = source.w != destination.w || source.h != destination.h;
    if (scaled && flip == 0 && stretchThroughScratch(texture, source, destination, color, blendMode)) {
        return;
    }
    // Colour and alpha modulation stay on an SDL texture between draws, so they are set for each
    // blit. The blend mode was already set by submit.
    SDL_SetTextureColorMod(&texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(&texture, color.a);
    if (flip != 0) {
        // SDL mirrors through a stretched copy of its own, blended unscaled.
        SDL_RenderCopyEx(&renderer_, &texture, &source, &destination, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    } else {
        SDL_RenderCopy(&renderer_, &texture, &source, &destination);
    }
}

// Returns false without having drawn anything when the scratch picture cannot be used, and
// blitQuad then copies directly.
bool SdlRenderer::stretchThroughScratch(SDL_Texture& texture, const SDL_Rect& source, const SDL_Rect& destination,
                                        const Color4B& color, int blendMode)
{
    // SDL stretches and blends in one slow pass; stretching unblended into a scratch picture
    // and blending that unscaled draws the same pixels several times faster.
    if (destination.w > kMaxScratchSide || destination.h > kMaxScratchSide) {
        return false;
    }
    // The scratch picture only grows, each side on its own: 300 x 100 followed by 100 x 300 leads
    // to 300 x 300, which then serves both without being created again.
    if (scratch_ == nullptr || scratchWidth_ < destination.w || scratchHeight_ < destination.h) {
        if (scratch_ != nullptr) {
            SDL_DestroyTexture(scratch_);
        }
        scratchWidth_ = std::max(scratchWidth_, destination.w);
        scratchHeight_ = std::max(scratchHeight_, destination.h);
        scratch_ = SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, scratchWidth_,
                                     scratchHeight_);
        // With the pointer null and the sizes back at zero, the next stretch tries to create it
        // afresh.
        if (scratch_ == nullptr) {
            scratchWidth_ = 0;
            scratchHeight_ = 0;
            return false;
        }
    }
    // Only this corner of the scratch picture is written and read back, so leftovers of a larger
    // stretch beside it do not show.
    const SDL_Rect stretched{0, 0, destination.w, destination.h};
    SDL_SetRenderTarget(&renderer_, scratch_);
    // Unblended and unmodulated, the copy replaces old scratch pixels, alpha included. Tint and
    // blending must happen once only, in the second copy; applying alpha 128 in both would leave
    // about a quarter of the opacity instead of half.
    SDL_SetTextureBlendMode(&texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(&texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(&texture, 255);
    SDL_RenderCopy(&renderer_, &texture, &source, &stretched);
    // submit sets the texture's mode once per batch, so it has to be put back for the quads and
    // triangles that follow.
    SDL_SetTextureBlendMode(&texture, static_cast<SDL_BlendMode>(blendMode));
    SDL_SetRenderTarget(&renderer_, nullptr);
    const SDL_Rect area{viewportX_, viewportY_, viewportWidth_, viewportHeight_};
    // Confines the final copy to the viewport again after the change of render target.
    SDL_RenderSetClipRect(&renderer_, &area);
    SDL_SetTextureBlendMode(scratch_, static_cast<SDL_BlendMode>(blendMode));
    SDL_SetTextureColorMod(scratch_, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(scratch_, color.a);
    SDL_RenderCopy(&renderer_, scratch_, &stretched, &destination);
    return true;
}

void SdlRenderer::appendOffDiagonal(size_t first, float targetWidth, float targetHeight)
{
    const size_t corner[4] = {first, first + 1, first + 2, first + 5};
    // The corner nearest the top-left of the screen.
    int at = 0;
    // The smallest x + y marks the top-left corner; on a tie the earlier corner stays.
    for (int k = 1; k < 4; ++k) {
        const Vec2& p = converted_[corner[k]].position;
        const Vec2& best = converted_[corner[at]].position;
        if (p.x + p.y < best.x + best.y) {
            at = k;
        }
    }
    // Split along the other diagonal: SDL takes a quad split top-left to bottom-right for a
    // rectangle and blits it, which mirrors a turned picture instead of turning it.
    const Vertex& topLeft = converted_[corner[at]];
    // The corners run around the quad in order, so stepping modulo 4 finds the neighbours and the
    // opposite corner wherever the search ended.
    const Vertex& next = converted_[corner[(at + 1) % 4]];
    const Vertex& across = converted_[corner[(at + 2) % 4]];
    const Vertex& previous = converted_[corner[(at + 3) % 4]];
    // Both triangles share the edge from next to previous. For (0,0), (10,0), (10,20), (0,20) that
    // is the line from top right to bottom left, and the winding of the original quad is kept.
    const Vertex one[3] = {next, across, previous};
    const Vertex two[3] = {next, previous, topLeft};
    appendCutToTarget(one, targetWidth, targetHeight, pixels_);
    appendCutToTarget(two, targetWidth, targetHeight, pixels_);
}

void SdlRenderer::fillQuad(size_t first)
{
    float left = converted_[first].position.x;
    float right = left;
    float top = converted_[first].position.y;
    float bottom = top;
    for (const size_t k : {first + 1, first + 2, first + 5}) {
        left = std::min(left, converted_[k].position.x);
        right = std::max(right, converted_[k].position.x);
        top = std::min(top, converted_[k].position.y);
        bottom = std::max(bottom, converted_[k].position.y);
    }
    // The size is the difference of rounded edges, not a rounded size, so neighbours meet: 10.4 to
    // 20.6 fills from 10 up to 21, and a rectangle starting at 20.6 begins at 21.
    const int x0 = static_cast<int>(std::lround(left));
    const int y0 = static_cast<int>(std::lround(top));
    const SDL_Rect rect{x0, y0, static_cast<int>(std::lround(right)) - x0, static_cast<int>(std::lround(bottom)) - y0};
    if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    // Opaque: blending would give the same pixels, much more slowly.
    const Color4B& color = converted_[first].color;
    SDL_SetRenderDrawColor(&renderer_, color.r, color.g, color.b, 255);
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(&renderer_, &rect);
    ++rectanglesThisFrame_;
}

namespace {

// SDL's software triangle filler misreads a rotated textured triangle much larger than the
// target (texels from outside the picture, or a crash): such a triangle is cut to the target
// rectangle first. Axis-aligned triangles go to SDL's blitter, which copes, and stay whole.
bool axisAligned(const Vertex (&t)[3])
{
    // Two corners sharing x and two sharing y mean legs along the axes. Equality is exact here, so
    // a triangle off by float noise counts as rotated and may be cut.
    const auto same = [](float a, float b) { return a == b; };
    const bool xs = same(t[0].position.x, t[1].position.x) || same(t[1].position.x, t[2].position.x) ||
                    same(t[0].position.x, t[2].position.x);
    const bool ys = same(t[0].position.y, t[1].position.y) || same(t[1].position.y, t[2].position.y) ||
                    same(t[0].position.y, t[2].position.y);
    return xs && ys;
}

// Gives the vertex at fraction k of the way from a to b, with k from 0 to 1 so that colours stay
// within a byte. The colour difference is taken in float so that falling values do not wrap: 200
// to 100 at 0.25 gives 175.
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
    // The common case: a triangle wholly inside needs no cutting and avoids the two temporary
    // lists below.
    if ((inside(t[0]) && inside(t[1]) && inside(t[2])) || axisAligned(t)) {
        out.insert(out.end(), std::begin(t), std::end(t));
        return;
    }
    // Sutherland-Hodgman against the four edges, then a fan.
    std::vector<Vertex> polygon(std::begin(t), std::end(t));
    std::vector<Vertex> kept;
    // Each pass cuts the result of the previous one by one edge. A triangle wholly beyond an edge
    // loses all its corners, which ends the loop and appends nothing.
    for (int edge = 0; edge < 4 && polygon.size() >= 3; ++edge) {
        // Signed distance to the current edge in pixels, positive on the target's side and zero on
        // the edge itself.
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
            // The side from a to b crosses the edge, so the crossing point joins the outline.
            // Distances 6 and -2 give k = 6 / 8 = 0.75. The divisor cannot be zero, because one
            // distance is negative and the other is not.
            if ((da >= 0.0f) != (db >= 0.0f)) {
                kept.push_back(between(a, b, da / (da - db)));
            }
        }
        polygon.swap(kept);
    }
    // Cutting a triangle by straight edges leaves a convex outline, so a fan from its first corner
    // covers it: 5 corners become 3 triangles. The output grows by whole triangles, as
    // flushGeometry needs.
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        out.push_back(polygon[0]);
        out.push_back(polygon[i]);
        out.push_back(polygon[i + 1]);
    }
}

namespace {

SDL_ScaleMode scaleModeFor(const Texture& texture, bool software)
{
    // The software renderer's triangles always take the nearest texel; its blits do the same,
    // so a picture looks alike whichever way it is drawn.
    return texture.isAntiAliased() && !software ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
}

} // namespace

// Reuses the cached upload while the texture it came from is alive and its version is unchanged;
// otherwise it uploads again. The cache keeps ownership, so the returned pointer must not be
// destroyed by the caller.
SDL_Texture* SdlRenderer::textureFor(const Texture& texture)
{
    auto it = textures_.find(texture.getId());
    if (it != textures_.end() && it->second.alive && *it->second.alive &&
        it->second.version == texture.getVersion()) {
        // Smoothing is a setting of the SDL texture, so a change of it needs no new upload.
        if (it->second.antiAliased != texture.isAntiAliased()) {
            it->second.antiAliased = texture.isAntiAliased();
            SDL_SetTextureScaleMode(it->second.texture, scaleModeFor(texture, software_));
        }
        return it->second.texture;
    }
    // The old entry has to go before the new one is added, since emplace does not replace an
    // existing key. Erasing it first also leaves no dangling pointer behind if creation fails.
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
    // The row length of width * 4 bytes requires tightly packed RGBA pixels without padding.
    SDL_UpdateTexture(uploaded, nullptr, texture.getPixels().data(), texture.getWidth() * 4);
    SDL_SetTextureScaleMode(uploaded, scaleModeFor(texture, software_));
    // The shared alive flag can outlive the texture object, which lets later frames check it
    // without touching the texture.
    textures_.emplace(texture.getId(),
                      Upload{uploaded, texture.getVersion(), texture.aliveFlag(), texture.isAntiAliased()});
    return uploaded;
}

// Runs from endFrame, so SDL memory of textures that are gone is released even if their ids are
// never asked for again. An outdated version of a living texture stays until textureFor replaces
// it.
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

// Call it after endFrame and before present, because the back buffer's content is not dependable
// once it has been presented.
bool SdlRenderer::readFrame(Image& out) const
{
    const SDL_Rect area{viewportX_, viewportY_, viewportWidth_, viewportHeight_};
    out.width = viewportWidth_;
    out.height = viewportHeight_;
    // SDL writes straight into this buffer, so it must have its full size first. The sides are
    // widened before multiplying to keep the product out of int range limits.
    out.pixels.assign(static_cast<size_t>(viewportWidth_) * static_cast<size_t>(viewportHeight_), 0u);
    if (SDL_RenderReadPixels(&renderer_, &area, SDL_PIXELFORMAT_RGBA32, out.pixels.data(), viewportWidth_ * 4) != 0) {
        logError("cannot read the frame back: %s", SDL_GetError());
        // On failure the caller gets an empty image instead of a blank one of plausible size.
        out = Image{};
        return false;
    }
    return true;
}

} // namespace engine
