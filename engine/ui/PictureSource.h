#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Sprite;
} // namespace engine

namespace engine::ui {

// Where a widget's picture comes from: a separate picture file or a frame of the loaded atlas.
enum class TextureResType { Local, Plist };

// Shows the picture on the sprite; false (with one log line) when it is missing.
bool applyPicture(Sprite& sprite, const std::string& name, TextureResType type);
// Centres the sprite in a box of `size` and stretches it to fill the box (nothing for an empty
// picture); a nine-sliced Scale9Sprite fills the box at scale 1 with its corners kept.
void fitSpriteTo(Sprite& sprite, const Size& size);
// A timeline's picture key: an atlas frame on a sprite, an image view or a button's normal state.
void setNodePicture(Node& node, const std::string& frameName);

} // namespace engine::ui
