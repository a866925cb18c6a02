#pragma once

#include <SDL.h>

#include "engine/scene/Renderer.h"

namespace engine {

// The SDL blend mode drawing `mode` on straight-alpha pictures (a composed one for
// OneDestinationAlpha).
SDL_BlendMode sdlBlendMode(BlendMode mode);
// What to use where the renderer cannot take sdlBlendMode(mode): SDL's software renderer
// composes no custom mode, so OneDestinationAlpha falls back to plain additive, which is the
// same while the frame is opaque (it always is: every frame starts from an opaque clear).
SDL_BlendMode sdlFallbackBlendMode(BlendMode mode);

} // namespace engine
