/*
 * Rasterises shapes into one byte buffer, four bytes per pixel, that starts fully transparent. A
 * shape arrives as a yes/no test on coordinates: fillShape asks it about pixel centres and hands
 * the chosen colour to blendPixel, which mixes it over what is already there. blit overwrites
 * instead, so finished pictures reach a sheet unaltered. Colour values are not premultiplied by
 * alpha.
 */
#include "Canvas.h"

#include <cctype>
#include <cstdlib>

namespace assetgen {

bool parseColor(const std::string& text, Rgba& out)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return false;
    }
    for (size_t i = 1; i < text.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    // The digits were checked above, so strtoul reads them all. "#FF8000" gives 0xFF8000: the
    // shifts and the narrowing to a byte leave 255, 128, 0, and alpha becomes 255.
    const unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 16);
    if (text.size() == 7) {
        out = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 255};
    } else {
        out = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
               static_cast<uint8_t>(value)};
    }
    return true;
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), bytes_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0)
{
}

void Canvas::fillShape(const std::function<bool(double, double)>& inside, const Rgba& fill, const Rgba& outline,
                       double outlineWidth)
{
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            if (!inside(cx, cy)) {
                continue;
            }
            // Probes eight points about w away; one outside the shape makes this an edge pixel.
            // The diagonal offsets use 0.7, close to 1/sqrt(2), to keep the same distance. The
            // outline therefore lies within the shape and never enlarges it.
            const double w = outlineWidth;
            const bool edge = w > 0.0 && (!inside(cx - w, cy) || !inside(cx + w, cy) || !inside(cx, cy - w) ||
                                          !inside(cx, cy + w) || !inside(cx - w * 0.7, cy - w * 0.7) ||
                                          !inside(cx + w * 0.7, cy - w * 0.7) || !inside(cx - w * 0.7, cy + w * 0.7) ||
                                          !inside(cx + w * 0.7, cy + w * 0.7));
            blendPixel(x, y, edge ? outline : fill);
        }
    }
}

void Canvas::blendPixel(int x, int y, const Rgba& color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || color.a == 0) {
        return;
    }
    uint8_t* p = &bytes_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    const int srcA = color.a;
    // What the new colour lets through of the old alpha. Alpha 128 over an opaque pixel: 255 * 127
    // / 255 = 127, so outA is 255, and red 255 over black becomes 128.
    const int dstA = p[3] * (255 - srcA) / 255;
    const int outA = srcA + dstA;
    if (outA == 0) {
        return;
    }
    const uint8_t src[3] = {color.r, color.g, color.b};
    for (int i = 0; i < 3; ++i) {
        p[i] = static_cast<uint8_t>((src[i] * srcA + p[i] * dstA) / outA);
    }
    p[3] = static_cast<uint8_t>(outA);
}

Rgba Canvas::pixel(int x, int y) const
{
    // No bounds check here: the caller must keep x and y within the canvas.
    const uint8_t* p = &bytes_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Canvas::blit(const Canvas& source, int x, int y)
{
    for (int row = 0; row < source.height(); ++row) {
        for (int col = 0; col < source.width(); ++col) {
            const int tx = x + col;
            const int ty = y + row;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) {
                continue;
            }
            const Rgba c = source.pixel(col, row);
            uint8_t* p = &bytes_[(static_cast<size_t>(ty) * static_cast<size_t>(width_) + static_cast<size_t>(tx)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
}

} // namespace assetgen
