/*
 * Draws a sprite's picture as a three by three grid whose middle bands stretch to fill the
 * preferred size. draw() hands over to the plain sprite when slicing is off; otherwise it has
 * buildSlices() make the triangles anew and submits them in one call. buildSlices() cuts each axis
 * with bandsFor(), clips the cells to the part of the picture the texture really holds, and maps
 * each cell to box positions and texture coordinates.
 */
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>

namespace engine::ui {

namespace {

// Cuts of one axis: the picture's three bands [src0..src3] drawn over [dst0..dst3].
struct Bands {
    // Four cuts bound three bands: band i runs from entry i to entry i + 1 in both arrays.
    float src[4];
    float dst[4];
};

// Caps of `low` and `high` pixels on a picture `own` long, drawn `length` long; caps that do
// not fit shrink together.
Bands bandsFor(float low, float high, float own, float length)
{
    low = std::clamp(low, 0.0f, own);
    // Limited by what low leaves over, so the middle band never gets a negative length.
    high = std::clamp(high, 0.0f, own - low);
    float shrink = 1.0f;
    // Caps of 10 and 30 drawn 20 long shrink by 0.5 to 5 and 15, which leaves the middle band
    // empty at 5.
    if (low + high > length && low + high > 0.0f) {
        shrink = length / (low + high);
    }
    return Bands{{0.0f, low, own - high, own}, {0.0f, low * shrink, length - high * shrink, length}};
}

} // namespace

Scale9Sprite* Scale9Sprite::create()
{
    return createAutoreleased<Scale9Sprite>();
}

std::vector<Vertex> Scale9Sprite::buildSlices(const DrawContext& self) const
{
    std::vector<Vertex> out;
    const Texture* texture = getTexture();
    const Rect& rect = getTextureRect();
    const Size& own = getContentSize();
    if (texture == nullptr || texture->isEmpty() || rect.size.width <= 0.0f || rect.size.height <= 0.0f ||
        preferredSize_.width <= 0.0f || preferredSize_.height <= 0.0f || own.width <= 0.0f || own.height <= 0.0f) {
        return out;
    }
    // A trimmed frame covers only part of its picture: where it sits, in picture pixels (y down).
    const SpriteFrame* frame = getSpriteFrame();
    const Vec2 offset = frame != nullptr ? frame->getOffset() : Vec2{};
    // The trimmed rect sits centred in the full picture, then moves by the frame's offset. A rect
    // 60 wide in a picture 100 wide with an offset of 5 starts at 25. The y offset points up while
    // picture rows count down, hence the minus sign below.
    const float trimLeft = (own.width - rect.size.width) * 0.5f + offset.x;
    const float trimTop = (own.height - rect.size.height) * 0.5f - offset.y;

    Rect insets = capInsets_;
    if (insets.size.width <= 0.0f || insets.size.height <= 0.0f) {
        insets = Rect(own.width / 3.0f, own.height / 3.0f, own.width / 3.0f, own.height / 3.0f);
    }
    // The far cap is what remains of the picture beyond the insets' far edge.
    const Bands across = bandsFor(insets.origin.x, own.width - insets.getMaxX(), own.width, preferredSize_.width);
    const Bands down = bandsFor(insets.origin.y, own.height - insets.getMaxY(), own.height, preferredSize_.height);

    // Centres the box on the sprite's own box: a picture 40 wide filled to 100 runs from -30 to 70
    // in node space.
    const float boxX = (own.width - preferredSize_.width) * 0.5f;
    const float boxTop = (own.height + preferredSize_.height) * 0.5f;
    const float texW = static_cast<float>(texture->getWidth());
    const float texH = static_cast<float>(texture->getHeight());
    const bool rotated = isTextureRectRotated();
    const Color4B tint{self.parentColor, self.parentOpacity};

    // Picture pixel (x right, y down) to its texture coordinate; a rotated frame lies turned clockwise.
    const auto uvAt = [&](float px, float py) {
        // Texture coordinates start at the trimmed rect, so its margin comes off first. In a
        // rotated frame, picture x runs down the texture and picture y runs right to left, which
        // is why the rect's height is added to the u origin.
        const float x = px - trimLeft;
        const float y = py - trimTop;
        if (rotated) {
            return Vec2{(rect.origin.x + rect.size.height - y) / texW, (rect.origin.y + x) / texH};
        }
        return Vec2{(rect.origin.x + x) / texW, (rect.origin.y + y) / texH};
    };
    // Where a picture pixel lands in the box, in node space (y up).
    const auto place = [](const Bands& bands, int band, float s) {
        const float s0 = bands.src[band];
        const float s1 = bands.src[band + 1];
        // An empty source band has no length to divide by and maps to its start.
        const float t = s1 > s0 ? (s - s0) / (s1 - s0) : 0.0f;
        return bands.dst[band] + t * (bands.dst[band + 1] - bands.dst[band]);
    };
    const float minX = boxX;
    const float maxX = boxX + preferredSize_.width;
    const float minY = boxTop - preferredSize_.height;
    const float maxY = boxTop;
    for (int row = 0; row < 3; ++row) {
        // Only the part of the row inside the trimmed rect has pixels. The trimmed margin gives no
        // triangles but still takes up its share of the box, because place() measures against the
        // whole band.
        const float sy0 = std::max(down.src[row], trimTop);
        const float sy1 = std::min(down.src[row + 1], trimTop + rect.size.height);
        if (sy1 <= sy0) {
            continue;
        }
        for (int column = 0; column < 3; ++column) {
            const float sx0 = std::max(across.src[column], trimLeft);
            const float sx1 = std::min(across.src[column + 1], trimLeft + rect.size.width);
            if (sx1 <= sx0) {
                continue;
            }
            float x0 = boxX + place(across, column, sx0);
            float x1 = boxX + place(across, column, sx1);
            float yTop = boxTop - place(down, row, sy0);
            float yBottom = boxTop - place(down, row, sy1);
            // A middle band squeezed out by shrunken caps ends here.
            if (x1 - x0 <= 0.0f || yTop - yBottom <= 0.0f) {
                continue;
            }
            // Mirrors the positions within the box and keeps the texture coordinates, so the
            // picture turns over while the box stays put. It must follow the size test, since a
            // mirrored x1 lies left of x0.
            if (isFlippedX()) {
                x0 = minX + maxX - x0;
                x1 = minX + maxX - x1;
            }
            if (isFlippedY()) {
                yTop = minY + maxY - yTop;
                yBottom = minY + maxY - yBottom;
            }
            const Vertex bl{self.transform.apply(Vec2{x0, yBottom}), tint, uvAt(sx0, sy1)};
            const Vertex br{self.transform.apply(Vec2{x1, yBottom}), tint, uvAt(sx1, sy1)};
            const Vertex tr{self.transform.apply(Vec2{x1, yTop}), tint, uvAt(sx1, sy0)};
            const Vertex tl{self.transform.apply(Vec2{x0, yTop}), tint, uvAt(sx0, sy0)};
            // Two triangles that share the diagonal from bottom left to top right.
            out.insert(out.end(), {bl, br, tr, bl, tr, tl});
        }
    }
    return out;
}

void Scale9Sprite::draw(Renderer& renderer, const DrawContext& self)
{
    if (!scale9Enabled_) {
        Sprite::draw(renderer, self);
        return;
    }
    const std::vector<Vertex> triangles = buildSlices(self);
    if (!triangles.empty()) {
        renderer.drawTriangles(getTexture(), triangles, getBlendMode());
    }
}

} // namespace engine::ui
