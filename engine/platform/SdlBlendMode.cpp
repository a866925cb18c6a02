#include "engine/platform/SdlBlendMode.h"

namespace engine {

SDL_BlendMode sdlBlendMode(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Alpha:
    case BlendMode::PremultipliedAlpha:
        // One / one-minus-source-alpha on premultiplied colour is this on straight colour.
        return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendMode::OneDestinationAlpha:
        // Premultiplied source (source alpha on straight colour) plus the frame weighted by its
        // own alpha; the frame's alpha is kept.
        return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDOPERATION_ADD,
                                          SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_BlendMode sdlFallbackBlendMode(BlendMode mode)
{
    return mode == BlendMode::OneDestinationAlpha ? SDL_BLENDMODE_ADD : sdlBlendMode(mode);
}

} // namespace engine
