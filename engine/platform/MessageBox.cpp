/*
 * Logs the message first, then blocks in an SDL dialog if video is initialised and a GL window is
 * current.
 */
#include "engine/platform/MessageBox.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace engine {

void showMessageBox(const std::string& title, const std::string& text)
{
    log("message box: %s: %s", title.c_str(), text.c_str());
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentWindow() != nullptr) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
    }
}

} // namespace engine
