#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// "#RRGGBB" or "#RRGGBBAA"; false when malformed.
bool parseColor(const std::string& text, Rgba& out);

// An RGBA8 picture (memory order R, G, B, A, row 0 at the top) with the few shapes our recipes draw.
// Each pixel is sampled once at its centre, so the output is the same on every machine.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // Fills where inside(x, y) holds; pixels within outlineWidth of the edge take the outline colour.
    void fillShape(const std::function<bool(double, double)>& inside, const Rgba& fill, const Rgba& outline,
                   double outlineWidth);
    void blendPixel(int x, int y, const Rgba& color);
    Rgba pixel(int x, int y) const;
    // Copies another canvas in without blending.
    void blit(const Canvas& source, int x, int y);

private:
    int width_;
    int height_;
    std::vector<uint8_t> bytes_;
};

} // namespace assetgen
