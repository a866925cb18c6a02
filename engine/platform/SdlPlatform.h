#pragma once

#include <memory>
#include <string>

#include "engine/base/Geometry.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

class Application;
class ManualClock;
class ScriptRunner;
class SdlRenderer;

struct PlatformOptions {
    bool headless = false;
    bool drawEveryFrame = false;
    // Headless without a script: frames to run before stopping (negative: until the game ends).
    long headlessFrames = -1;
    // The window's first size, or the headless surface's size, in pixels; 0 x 0: the default
    // (the design size, scaled down to fit the desktop for a window). The design height stays
    // kDesignHeight and the design width follows the aspect.
    int windowWidth = 0;
    int windowHeight = 0;
};

// The part of the output the game draws in, in pixels.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window (or the headless offscreen surface), its events and the frame loop.
// Owns SDL for the life of the program; hands the Director its renderer, clock,
// frame size and frame saver.
class SdlPlatform {
public:
    static constexpr int kDesignWidth = 640;
    static constexpr int kDesignHeight = 1136;

    // Narrowest and widest design widths shown; beyond them the picture is letterboxed.
    static constexpr float kMinDesignWidth = 480.0f;
    static constexpr float kMaxDesignWidth = 852.0f;
    // Fixed height: the design height fills the output unless the width leaves the range above.
    static Viewport fitViewport(int outputWidth, int outputHeight);
    // "WxH" with each side kMinWindowSide..kMaxWindowSide; false leaves the outputs alone.
    static constexpr int kMinWindowSide = 64;
    static constexpr int kMaxWindowSide = 8192;
    static bool parseWindowSize(const std::string& text, int& width, int& height);

    SdlPlatform();
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // False (after one clear message) when the window or surface cannot be made.
    bool open(const PlatformOptions& options);
    // Starts the game and runs it until it ends, the window closes or the script finishes.
    // Returns the process exit code.
    int run(Application& app, ScriptRunner* script);
    void close();

    bool isHeadless() const { return options_.headless; }
    SdlRenderer* getRenderer() const { return renderer_.get(); }
    // Headless: advances the manual clock by one animation interval and runs a frame.
    void stepHeadlessFrame(bool draw);
    // Draws the current frame (without advancing time) and writes it as a PNG.
    bool drawAndSaveFrame(const std::string& path);
    // Writes what was drawn last as a PNG.
    bool saveLastFrame(const std::string& path) const;

private:
    bool openWindow();
    bool openOffscreen();
    void installIntoDirector();
    void updateLayout();
    int runWindow(Application& app);
    int runHeadless(ScriptRunner* script);
    // False when the program should quit.
    bool pumpEvents(Application& app);
    Vec2 mouseToDesign(int x, int y) const;

    PlatformOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    ManualClock* manualClock_ = nullptr;
    bool sdlStarted_ = false;
    bool mouseDown_ = false;
    bool inBackground_ = false;
};

} // namespace engine
