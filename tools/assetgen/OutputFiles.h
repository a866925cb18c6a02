#pragma once

#include <string>

#include "Canvas.h"

namespace assetgen {

// Writes only when the bytes differ, so an unchanged asset keeps its time stamp.
bool writeIfChanged(const std::string& path, const std::string& bytes);
bool readWhole(const std::string& path, std::string& bytes);
// PNG through SDL_image.
bool savePng(const Canvas& canvas, const std::string& path);
std::string xmlEscape(const std::string& text);
// A plist <real>: shortest text that reads back the same.
std::string realText(double value);

} // namespace assetgen
