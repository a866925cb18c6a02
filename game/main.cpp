#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/platform/SdlAudioEngine.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/scene/Director.h"
#include "game/app/DemoScene.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitBadArguments = 2;

struct Options {
    bool headless = false;
    std::optional<uint32_t> seed;
    std::string script;
    std::string dataDir;
    bool freshDataDir = false;
    bool drawEveryFrame = false;
    std::string assetDir;
    bool validateData = false;
    std::string lang;
    long frames = -1;
    bool help = false;
};

void printUsage(FILE* out)
{
    std::fprintf(out,
                 "usage: brackenhold [options]\n"
                 "  --headless          no window or sound device; frames advance on a manual clock\n"
                 "  --script FILE       play a scenario script (headless)\n"
                 "  --seed N            seed the game's random source\n"
                 "  --data-dir DIR      where progress and screenshots go\n"
                 "  --fresh-data-dir    empty the data directory first\n"
                 "  --draw-every-frame  headless: draw every frame, not only screenshots\n"
                 "  --frames N          headless without a script: stop after N frames\n"
                 "  --assets DIR        runtime asset directory\n"
                 "  --validate-data     check the game's assets and exit\n"
                 "  --lang xx           interface language\n"
                 "  --help              this text\n");
}

bool parseUnsigned(const char* text, unsigned long long max, unsigned long long& out)
{
    if (text == nullptr || *text == '\0' || *text == '-') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && out <= max;
}

// False on anything it does not understand.
bool parseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brackenhold: %s needs a value\n", arg.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        unsigned long long number = 0;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--fresh-data-dir") {
            options.freshDataDir = true;
        } else if (arg == "--draw-every-frame") {
            options.drawEveryFrame = true;
        } else if (arg == "--validate-data") {
            options.validateData = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--script") {
            if (!value(options.script)) {
                return false;
            }
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir)) {
                return false;
            }
        } else if (arg == "--assets") {
            if (!value(options.assetDir)) {
                return false;
            }
        } else if (arg == "--lang") {
            if (!value(options.lang) || options.lang.empty()) {
                return false;
            }
        } else if (arg == "--seed") {
            if (!value(text) || !parseUnsigned(text.c_str(), 0xffffffffull, number)) {
                std::fprintf(stderr, "brackenhold: --seed takes a number 0..4294967295\n");
                return false;
            }
            options.seed = static_cast<uint32_t>(number);
        } else if (arg == "--frames") {
            if (!value(text) || !parseUnsigned(text.c_str(), 1000000000ull, number)) {
                std::fprintf(stderr, "brackenhold: --frames takes a number of frames\n");
                return false;
            }
            options.frames = static_cast<long>(number);
        } else {
            std::fprintf(stderr, "brackenhold: unknown argument '%s'\n", arg.c_str());
            return false;
        }
    }
    if (!options.script.empty() && !options.headless) {
        std::fprintf(stderr, "brackenhold: --script runs headless; add --headless\n");
        return false;
    }
    return true;
}

std::string defaultDataDir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0') {
        return (fs::path(xdg) / "brackenhold").string();
    }
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr ? home : ".") / ".local" / "share" / "brackenhold").string();
}

std::string defaultAssetDir()
{
#ifdef BH_DEFAULT_ASSET_DIR
    if (fs::is_directory(BH_DEFAULT_ASSET_DIR)) {
        return BH_DEFAULT_ASSET_DIR;
    }
#endif
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("assets") : (exe.parent_path() / "assets").string();
}

bool prepareDataDir(const std::string& dir, bool fresh)
{
    std::error_code ec;
    if (fresh && fs::exists(dir, ec)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
            fs::remove_all(entry.path(), ec);
            if (ec) {
                std::fprintf(stderr, "brackenhold: cannot empty %s: %s\n", dir.c_str(), ec.message().c_str());
                return false;
            }
        }
    }
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        std::fprintf(stderr, "brackenhold: cannot create the data directory %s\n", dir.c_str());
        return false;
    }
    return true;
}

// Runs the demo scene until the game's own start-up takes over.
class DemoApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override
    {
        engine::Director::getInstance()->setClearColor(game::DemoScene::kBackground);
        game::DemoScene* scene = game::DemoScene::create();
        if (scene == nullptr) {
            return false;
        }
        engine::Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { engine::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { engine::Director::getInstance()->startAnimation(); }
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseArguments(argc, argv, options)) {
        printUsage(stderr);
        return kExitBadArguments;
    }
    if (options.help) {
        printUsage(stdout);
        return 0;
    }
    if (options.validateData) {
        std::printf("brackenhold: the asset checks are not wired yet; nothing was validated\n");
        return 0;
    }

    engine::Random::instance().seed(options.seed ? *options.seed : std::random_device{}());
    const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    if (!prepareDataDir(dataDir, options.freshDataDir)) {
        return 1;
    }
    const std::string assetDir = options.assetDir.empty() ? defaultAssetDir() : options.assetDir;
    engine::FileUtils::getInstance()->setAssetRoot(assetDir);
    engine::FileUtils::getInstance()->setWritablePath(dataDir);
    engine::Director::getInstance()->setWritablePath(engine::FileUtils::getInstance()->getWritablePath());
    if (!options.lang.empty()) {
        engine::log("language: %s", options.lang.c_str());
    }

    engine::SdlPlatform platform;
    engine::PlatformOptions platformOptions;
    platformOptions.headless = options.headless;
    platformOptions.drawEveryFrame = options.drawEveryFrame;
    platformOptions.headlessFrames = options.frames;
    if (!platform.open(platformOptions)) {
        return 1;
    }
    if (!options.headless) {
        engine::AudioEngine::install(std::make_unique<engine::SdlAudioEngine>());
    }

    std::unique_ptr<engine::ScriptRunner> script;
    if (!options.script.empty()) {
        script = std::make_unique<engine::ScriptRunner>();
        script->setDataDir(dataDir);
        if (!script->loadFile(options.script)) {
            return 1;
        }
    }

    DemoApp app;
    const int status = platform.run(app, script.get());

    engine::Director::resetInstance();
    engine::AutoreleasePool::current().clear();
    engine::AudioEngine::install(nullptr);
    platform.close();
    return status;
}
