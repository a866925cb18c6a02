/*
 * Connects the engine's Director to SDL, either with a resizable window paced in real time or with
 * an offscreen surface whose clock moves only when a frame is stepped. open() starts SDL, makes
 * the renderer and clock for the chosen mode and installs them into the Director; run() then
 * launches the application and enters the matching loop. In a window, SDL events become touches,
 * keys and background changes before each frame. Headless, a script or a frame count drives the
 * steps. close() undoes open() and also cleans up after an open that failed halfway.
 */
#include "engine/platform/SdlPlatform.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/Application.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

// Several keys share one code, such as Escape, Backspace and Android's back button. Presses and
// releases both pass through here, so they get the same code, and unlisted keys are still
// reported, as Other.
KeyCode keyCodeFor(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_MENU:
        return KeyCode::Menu;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Enter;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_UP:
        return KeyCode::Up;
    case SDLK_DOWN:
        return KeyCode::Down;
    default:
        return KeyCode::Other;
    }
}

EventDispatcher& dispatcher()
{
    return *Director::getInstance()->getEventDispatcher();
}

} // namespace

// Accepts two plain numbers joined by x or X and leaves width and height untouched on failure.
// "800x600" splits at index 3 into "800" and "600"; "x600" and "800x" fail at once, and "8x6x4"
// fails because "6x4" is not all digits.
bool SdlPlatform::parseWindowSize(const std::string& text, int& width, int& height)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) {
        return false;
    }
    const auto side = [](const std::string& digits, int& out) {
        // The five-digit limit keeps the value at 99999 or less, so std::stoi cannot overflow, and
        // the digit test keeps it from throwing.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        const int value = std::stoi(digits);
        if (value < kMinWindowSide || value > kMaxWindowSide) {
            return false;
        }
        out = value;
        return true;
    };
    int w = 0;
    int h = 0;
    if (!side(text.substr(0, x), w) || !side(text.substr(x + 1), h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// Finds the centred part of the output that shows the game. It first lets the height set the
// scale, in pixels per design unit, and works out how many design units then fit across. Between
// the minimum and maximum design width the picture fills the output; a wider output gets bars at
// the sides. Sizes below 1 are raised to 1, so the scale is not zero.
Viewport SdlPlatform::fitViewport(int outputWidth, int outputHeight)
{
    const int width = std::max(1, outputWidth);
    const int height = std::max(1, outputHeight);
    float scale = static_cast<float>(height) / kDesignHeight;
    const float designWidth = static_cast<float>(width) / scale;
    if (designWidth < kMinDesignWidth) {
        // Too narrow: the width sets the scale and bars go above and below.
        scale = static_cast<float>(width) / kMinDesignWidth;
    }
    const float shownWidth = std::clamp(designWidth, kMinDesignWidth, kMaxDesignWidth);
    Viewport viewport;
    // In the too-narrow case shownWidth * scale comes back to the output width; min() stops
    // rounding from going a pixel past the edge.
    viewport.width = std::min(width, static_cast<int>(std::lround(shownWidth * scale)));
    viewport.height = std::min(height, static_cast<int>(std::lround(kDesignHeight * scale)));
    viewport.x = (width - viewport.width) / 2;
    viewport.y = (height - viewport.height) / 2;
    return viewport;
}

SdlPlatform::SdlPlatform() = default;

SdlPlatform::~SdlPlatform()
{
    close();
}

bool SdlPlatform::open(const PlatformOptions& options)
{
    options_ = options;
    if (options_.headless) {
        // No display and no sound device: every test and benchmark runs this way.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // The last argument replaces values already in the environment. This has to come before
        // SDL_Init, which picks the video driver; the audio driver is read when audio is started.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "brackenhold: cannot start SDL video: %s\n", SDL_GetError());
        if (!options_.headless) {
            std::fprintf(stderr, "brackenhold: no display? run with --headless to play a script without a window\n");
        }
        return false;
    }
    sdlStarted_ = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    const bool ok = options_.headless ? openOffscreen() : openWindow();
    // Either opener may stop with some objects already made; close() releases just those that
    // exist.
    if (!ok) {
        close();
        return false;
    }
    installIntoDirector();
    return true;
}

bool SdlPlatform::openWindow()
{
    // With no display SDL falls back to an invisible window; say so instead, unless asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver != nullptr ? driver : "";
    if ((chosen == "offscreen" || chosen == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        std::fprintf(stderr, "brackenhold: no display to open a window on (SDL video driver '%s')\n",
                     chosen.c_str());
        std::fprintf(stderr, "brackenhold: run with --headless to play a script without a window\n");
        return false;
    }
    // Portrait, scaled down to fit the desktop's usable area.
    SDL_Rect usable{0, 0, kDesignWidth, kDesignHeight};
    // If the desktop area is unknown, the design size stands in for it, so the fit below becomes
    // (kDesignHeight - 40) / kDesignHeight.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = SDL_Rect{0, 0, kDesignWidth, kDesignHeight};
    }
    const float fit = std::min({1.0f, static_cast<float>(usable.w) / kDesignWidth,
                                static_cast<float>(usable.h - 40) / kDesignHeight});
    // A requested size needs both sides and is used as given; otherwise the fitted size applies,
    // but no smaller than 160 by 284.
    const bool asked = options_.windowWidth > 0 && options_.windowHeight > 0;
    const int width = asked ? options_.windowWidth : std::max(160, static_cast<int>(kDesignWidth * fit));
    const int height = asked ? options_.windowHeight : std::max(284, static_cast<int>(kDesignHeight * fit));
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window_ = SDL_CreateWindow("Brackenhold", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        std::fprintf(stderr, "brackenhold: cannot open a window: %s\n", SDL_GetError());
        std::fprintf(stderr, "brackenhold: no display? run with --headless to play a script without a window\n");
        return false;
    }
    // Hardware rendering is tried first, with the software renderer as the fallback.
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (sdlRenderer_ == nullptr) {
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (sdlRenderer_ == nullptr) {
        std::fprintf(stderr, "brackenhold: cannot create a renderer: %s\n", SDL_GetError());
        std::fprintf(stderr, "brackenhold: run with --headless to play a script without a window\n");
        return false;
    }
    Director::getInstance()->setClock(std::make_unique<MonotonicClock>());
    return true;
}

bool SdlPlatform::openOffscreen()
{
    const bool asked = options_.windowWidth > 0 && options_.windowHeight > 0;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, asked ? options_.windowWidth : kDesignWidth,
                                              asked ? options_.windowHeight : kDesignHeight, 32,
                                              SDL_PIXELFORMAT_RGBA32);
    if (surface_ == nullptr) {
        std::fprintf(stderr, "brackenhold: cannot make the offscreen surface: %s\n", SDL_GetError());
        return false;
    }
    sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (sdlRenderer_ == nullptr) {
        std::fprintf(stderr, "brackenhold: cannot make the software renderer: %s\n", SDL_GetError());
        return false;
    }
    auto clock = std::make_unique<ManualClock>();
    // The raw pointer is taken before the move because stepHeadlessFrame() must advance the clock
    // after the Director owns it.
    manualClock_ = clock.get();
    Director::getInstance()->setClock(std::move(clock));
    return true;
}

// The renderer must exist before updateLayout(), which sets its viewport. The frame saver captures
// this object, so close() has to remove it from the Director.
void SdlPlatform::installIntoDirector()
{
    renderer_ = std::make_unique<SdlRenderer>(*sdlRenderer_);
    Director& director = *Director::getInstance();
    director.setDesignResolutionFixedHeight(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
    updateLayout();
    director.setRenderer(renderer_.get());
    director.setFrameSaver([this](const std::string& path) { return saveLastFrame(path); });
}

void SdlPlatform::updateLayout()
{
    int width = kDesignWidth;
    int height = kDesignHeight;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &width, &height) != 0) {
        width = kDesignWidth;
        height = kDesignHeight;
    }
    // The Director is given the viewport's size, not the whole output's, so the bars are not part
    // of its frame.
    const Viewport viewport = fitViewport(width, height);
    renderer_->setViewport(viewport.x, viewport.y, viewport.width, viewport.height,
                           static_cast<float>(kDesignHeight));
    Director::getInstance()->setFrameSize(
        Size{static_cast<float>(viewport.width), static_cast<float>(viewport.height)});
}

// Releases things in reverse order of dependence: the wrapper refers to the SDL renderer, which
// draws into the surface or window, and SDL itself goes last. Pointers and flags are cleared on
// the way, so a second call, such as the destructor's, skips what is already gone.
void SdlPlatform::close()
{
    Director& director = *Director::getInstance();
    // The Director is left alone if a different renderer has been installed since.
    if (renderer_ && director.getRenderer() == renderer_.get()) {
        director.setRenderer(nullptr);
        director.setFrameSaver(nullptr);
    }
    renderer_.reset();
    if (sdlRenderer_ != nullptr) {
        SDL_DestroyRenderer(sdlRenderer_);
        sdlRenderer_ = nullptr;
    }
    if (surface_ != nullptr) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (manualClock_ != nullptr) {
        // The director owns the clock; leave it a real one rather than a pointer we no longer track.
        director.setClock(std::make_unique<MonotonicClock>());
        manualClock_ = nullptr;
    }
    if (sdlStarted_) {
        IMG_Quit();
        SDL_Quit();
        sdlStarted_ = false;
    }
}

// Returns 1 if the platform is not open or the application fails to launch. The script is used
// only in headless mode, where its result becomes the return value.
int SdlPlatform::run(Application& app, ScriptRunner* script)
{
    if (sdlRenderer_ == nullptr) {
        logError("the platform is not open");
        return 1;
    }
    if (!app.applicationDidFinishLaunching()) {
        logError("start-up failed");
        return 1;
    }
    return options_.headless ? runHeadless(script) : runWindow(app);
}

// Game time moves by exactly one animation interval per call, however long the call takes: at 1/60
// s, 120 steps are two seconds. A waiting capture forces drawing, since it needs a rendered frame.
void SdlPlatform::stepHeadlessFrame(bool draw)
{
    Director& director = *Director::getInstance();
    if (manualClock_ != nullptr) {
        manualClock_->advance(director.getAnimationInterval());
    }
    director.mainLoop(draw || director.hasPendingCaptures());
}

// Draws the current state without advancing the manual clock, so a script's screenshot takes no
// game time.
bool SdlPlatform::drawAndSaveFrame(const std::string& path)
{
    Director::getInstance()->drawScene();
    return saveLastFrame(path);
}

bool SdlPlatform::saveLastFrame(const std::string& path) const
{
    if (!renderer_) {
        return false;
    }
    Image frame;
    if (!renderer_->readFrame(frame)) {
        return false;
    }
    std::string error;
    if (!encodePngFile(path, frame, error)) {
        logError("cannot save %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

int SdlPlatform::runHeadless(ScriptRunner* script)
{
    Director& director = *Director::getInstance();
    if (script != nullptr) {
        script->setFrameStepper([this](bool draw) { stepHeadlessFrame(draw); });
        script->setScreenshotWriter([this](const std::string& path) { return drawAndSaveFrame(path); });
        script->setDrawEveryFrame(options_.drawEveryFrame);
        return script->run();
    }
    // A negative headlessFrames runs until the Director ends; 0 runs no frames.
    for (long frame = 0; !director.isEnded() && (options_.headlessFrames < 0 || frame < options_.headlessFrames);
         ++frame) {
        stepHeadlessFrame(options_.drawEveryFrame);
    }
    return 0;
}

int SdlPlatform::runWindow(Application& app)
{
    Director& director = *Director::getInstance();
    director.resetDeltaTime();
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t nextFrame = SDL_GetPerformanceCounter();
    while (!director.isEnded()) {
        if (!pumpEvents(app)) {
            break;
        }
        if (!inBackground_) {
            director.mainLoop(true);
            renderer_->present();
        } else {
            // Minimised: keep the queue and pool moving without drawing.
            director.mainLoop(false);
        }
        const auto interval = static_cast<uint64_t>(director.getAnimationInterval() * ticksPerSecond);
        // Deadlines build on the previous deadline, not on the current time, so small sleep errors
        // do not add up. At 1000000 ticks per second and 1/60 s the interval is 16666 ticks; a
        // frame done after 6000 leaves 10666, which sleeps 10 ms, and the cut-off 0.666 ms comes
        // off the next wait.
        nextFrame += interval;
        const uint64_t now = SDL_GetPerformanceCounter();
        // Testing the order first keeps both unsigned subtractions from wrapping below zero.
        if (now < nextFrame) {
            SDL_Delay(static_cast<Uint32>(static_cast<double>(nextFrame - now) * 1000.0 / ticksPerSecond));
        } else if (now - nextFrame > interval * 4) {
            // Far behind (a stall or a breakpoint): start pacing afresh instead of racing.
            nextFrame = now;
        }
    }
    return 0;
}

Vec2 SdlPlatform::mouseToDesign(int x, int y) const
{
    int windowWidth = 1;
    int windowHeight = 1;
    int outputWidth = 1;
    int outputHeight = 1;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(sdlRenderer_, &outputWidth, &outputHeight);
    // Window coordinates differ from pixels on high-density displays.
    const Vec2 pixel{static_cast<float>(x) * static_cast<float>(outputWidth) / static_cast<float>(windowWidth),
                     static_cast<float>(y) * static_cast<float>(outputHeight) / static_cast<float>(windowHeight)};
    return renderer_->pixelToDesign(pixel);
}

// Empties the SDL queue, turning the left mouse button into a single touch. It returns false on a
// quit request, which leaves later events unread and ends runWindow() before another frame.
bool SdlPlatform::pumpEvents(Application& app)
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            // inBackground_ makes the two callbacks alternate: a restore may bring both RESTORED
            // and SHOWN, and RESTORED also follows leaving the maximised state.
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && !inBackground_) {
                inBackground_ = true;
                app.applicationDidEnterBackground();
            } else if ((event.window.event == SDL_WINDOWEVENT_RESTORED ||
                        event.window.event == SDL_WINDOWEVENT_SHOWN) &&
                       inBackground_) {
                inBackground_ = false;
                app.applicationWillEnterForeground();
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                updateLayout();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                dispatcher().dispatchTouchBegan(mouseToDesign(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only between a press and its release, so hovering sends no touches.
            if (mouseDown_) {
                dispatcher().dispatchTouchMoved(mouseToDesign(event.motion.x, event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                dispatcher().dispatchTouchEnded(mouseToDesign(event.button.x, event.button.y));
            }
            break;
        case SDL_KEYDOWN:
            // Key repeats from holding a key down are dropped, giving one press per hold.
            if (event.key.repeat == 0) {
                dispatcher().dispatchKeyPressed(keyCodeFor(event.key.keysym.sym));
            }
            break;
        case SDL_KEYUP:
            dispatcher().dispatchKeyReleased(keyCodeFor(event.key.keysym.sym));
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace engine
