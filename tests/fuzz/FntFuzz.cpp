/*
 * Feeds arbitrary bytes to the bitmap font text parser and ignores its outcome, so only a crash
 * counts as failure.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::BitmapFontData font;
    std::string error;
    engine::BitmapFont::parse(text, font, error);
    return 0;
}
