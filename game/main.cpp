/*
 * Starts the program, runs either the game or the demo scene, and takes the engine down again. The
 * command line is parsed into an Options value, which a scenario script's header may extend within
 * limits, and the rest of main is driven by it. Directories, random seed, language and store are
 * set before the platform opens; sound, host services and script commands follow, and then the app
 * runs. Checking the assets or printing the help ends the program before the data directory is
 * touched. The engine parts are process-wide singletons, so the order of setup and teardown in
 * main matters.
 */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine/assets/AssetValidator.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/Application.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/platform/SdlAudioEngine.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/StopSignals.h"
#include "engine/scene/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreScriptCommands.h"
#include "engine/ui/UiScriptCommands.h"
#include "game/app/DemoScene.h"
#include "game/app/GameAssetManifest.h"
#include "game/app/GameApp.h"
#include "game/battle/BattleScriptCommands.h"
#include "game/bridge/DesktopHostSetup.h"
#include "game/fortress/FortressScriptCommands.h"
#include "game/services/GameConfig.h"
#include "game/services/ServiceScriptCommands.h"
#include "game/services/TimeManager.h"
#include "game/text/LanguageManager.h"

namespace {

namespace fs = std::filesystem;

// Kept apart from 1, which stands for a failed start or for asset problems, so a calling script
// can tell a bad command line from the rest.
constexpr int kExitBadArguments = 2;

// The defaults mean "not given": an empty directory is replaced in main by the default one, and
// frames of -1 and window sides of 0 are passed to the platform as they are.
struct Options {
    bool headless = false;
    // Optional because 0 is a valid seed and must differ from no seed at all.
    std::optional<uint32_t> seed;
    std::string script;
    std::string dataDir;
    bool freshDataDir = false;
    bool drawEveryFrame = false;
    std::string assetDir;
    bool validateData = false;
    std::string lang;
    long frames = -1;
    bool demo = false;
    bool help = false;
    int windowWidth = 0;
    int windowHeight = 0;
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
                 "  --window-size WxH   window (or headless frame) size in pixels; the design\n"
                 "                      height stays 1136 and the width follows\n"
                 "  --demo              run the engine demo scene instead of the game\n"
                 "  --help              this text\n");
}

// Accepts a whole decimal number up to max. out may be changed even when the result is false, so
// callers use it only on success.
bool parseUnsigned(const char* text, unsigned long long max, unsigned long long& out)
{
    // strtoull would accept a minus sign and wrap the value round to a huge one, so a leading '-'
    // is refused here.
    if (text == nullptr || *text == '\0' || *text == '-') {
        return false;
    }
    char* end = nullptr;
    // strtoull reports overflow through errno but does not clear it, so an old error would
    // otherwise be taken for a new one.
    errno = 0;
    out = std::strtoull(text, &end, 10);
    // end must have reached the terminator: "12x" stops at the x and is refused, and so is text
    // without digits.
    return errno == 0 && *end == '\0' && out <= max;
}

// False on anything it does not understand.
bool parseArguments(int argc, char** argv, Options& options)
{
    // Writes over whatever options already holds and resets nothing, so a second call lays its
    // arguments over the first. main relies on this to combine a script's header with the command
    // line. No option turns a flag off again.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next word and moves i past it, so the loop does not read the value as an
        // option. The word is taken whatever it looks like: "--script --headless" names a script
        // called "--headless".
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                // An empty directory would quietly mean the default one.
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
        } else if (arg == "--demo") {
            options.demo = true;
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
        } else if (arg == "--window-size") {
            if (!value(text) ||
                !engine::SdlPlatform::parseWindowSize(text, options.windowWidth, options.windowHeight)) {
                std::fprintf(stderr, "brackenhold: --window-size takes WxH, each side %d..%d\n",
                             engine::SdlPlatform::kMinWindowSide, engine::SdlPlatform::kMaxWindowSide);
                return false;
            }
        } else if (arg == "--seed") {
            // The limit is the largest 32-bit value, so the cast below loses nothing: 4294967295
            // passes and 4294967296 is refused.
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
            // The limit of 1000000000 also fits a 32-bit long.
            options.frames = static_cast<long>(number);
        } else {
            std::fprintf(stderr, "brackenhold: unknown argument '%s'\n", arg.c_str());
            return false;
        }
    }
    // Tested after the loop, so the two options may come in either order. main parses the command
    // line by itself first, so --headless has to be given there; a script's header cannot supply
    // it.
    if (!options.script.empty() && !options.headless) {
        std::fprintf(stderr, "brackenhold: --script runs headless; add --headless\n");
        return false;
    }
    return true;
}

// Prefers XDG_DATA_HOME, then the usual place under HOME, then the same path under the current
// directory. With XDG_DATA_HOME set to /data the result is /data/brackenhold. An empty
// XDG_DATA_HOME counts as unset.
std::string defaultDataDir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0') {
        return (fs::path(xdg) / "brackenhold").string();
    }
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr ? home : ".") / ".local" / "share" / "brackenhold").string();
}

// A directory fixed at build time wins if it exists; otherwise assets are looked for beside the
// executable.
std::string defaultAssetDir()
{
#ifdef BH_DEFAULT_ASSET_DIR
    if (fs::is_directory(BH_DEFAULT_ASSET_DIR)) {
        return BH_DEFAULT_ASSET_DIR;
    }
#endif
    // /proc/self/exe is Linux's link to the running program. If it cannot be read, the error lands
    // in ec instead of being thrown, and "assets" in the current directory is used.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("assets") : (exe.parent_path() / "assets").string();
}

// Makes sure the directory exists and, if fresh is set, empties it first. The directory itself
// stays, and only its entries are removed, subdirectories with their contents.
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
    // An existing directory is not an error here, so the same call serves first and later runs.
    // The check after it refuses a path that is not a directory.
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        std::fprintf(stderr, "brackenhold: cannot create the data directory %s\n", dir.c_str());
        return false;
    }
    return true;
}

// The engine demo, kept reachable with --demo.
class DemoApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override
    {
        engine::Director::getInstance()->setClearColor(game::DemoScene::kBackground);
        game::DemoScene* scene = game::DemoScene::create();
        // Returning false tells the platform that the launch failed.
        if (scene == nullptr) {
            return false;
        }
        engine::Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { engine::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { engine::Director::getInstance()->startAnimation(); }
};

// Arguments a script asks for in its leading comments ("# args: --demo"), so
// one ctest rule runs every scenario.
std::vector<std::string> scriptHeaderArguments(const std::string& path)
{
    // Reads the leading comments and stops at the first line that is neither blank nor a comment,
    // so an "# args:" further down has no effect. Several such lines add up. A file that cannot be
    // opened gives an empty list here, and main meets the problem later in loadFile.
    std::vector<std::string> extra;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) {
            continue;
        }
        if (line[first] != '#') {
            break;
        }
        const std::string body = line.substr(first + 1);
        const size_t key = body.find_first_not_of(" \t");
        // Spaces between '#' and "args:" are allowed. A comment shorter than the five characters
        // simply compares unequal.
        if (key == std::string::npos || body.compare(key, 5, "args:") != 0) {
            continue;
        }
        // Splits at white space without any quoting, so "--demo --seed 7" becomes three words and
        // a value cannot contain a space.
        std::istringstream words(body.substr(key + 5));
        std::string word;
        while (words >> word) {
            extra.push_back(word);
        }
    }
    return extra;
}

// A script may only ask for options that touch no files: never another data or
// asset directory, an emptied one, or another script.
bool scriptArgumentsAllowed(const std::string& script, const std::vector<std::string>& extra)
{
    // Checks the words against a list of allowed options, so an option added to parseArguments
    // stays closed to scripts until it is named here.
    for (size_t i = 0; i < extra.size(); ++i) {
        const std::string& word = extra[i];
        if (word == "--headless" || word == "--draw-every-frame" || word == "--demo") {
            continue;
        }
        // These options take one value, which is skipped unchecked. The pairing has to match
        // parseArguments: if that read no value here, the skipped word could act as an option. In
        // last place, with no value after it, the option is refused.
        if ((word == "--seed" || word == "--frames" || word == "--lang" || word == "--window-size") &&
            i + 1 < extra.size()) {
            ++i;
            continue;
        }
        std::fprintf(stderr,
                     "brackenhold: %s: '# args:' may only add --headless, --draw-every-frame, --demo, --seed, "
                     "--frames, --lang or --window-size, not '%s'\n",
                     script.c_str(), word.c_str());
        return false;
    }
    return true;
}

// The game's assets by the names it uses, plus the configuration file.
int validateData()
{
    // The search paths come first because the validation looks the assets up by name.
    game::addGameSearchPaths();
    const int problems = game::validateGameAssets();
    std::printf("brackenhold: %d asset problem%s\n", problems, problems == 1 ? "" : "s");
    return problems == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseArguments(argc, argv, options)) {
        printUsage(stderr);
        return kExitBadArguments;
    }
    // The first parse was needed to learn the script's path; only then can its header be read.
    if (!options.script.empty()) {
        std::vector<std::string> extra = scriptHeaderArguments(options.script);
        if (!extra.empty()) {
            if (!scriptArgumentsAllowed(options.script, extra)) {
                return kExitBadArguments;
            }
            // The script's options first, then the command line over them: it wins.
            extra.insert(extra.begin(), argv[0]);
            // The pointers lead into the strings of extra, so that vector must not change until
            // the parsing below is done. argv[0] was put in front because parseArguments starts at
            // index 1.
            std::vector<char*> words;
            for (std::string& word : extra) {
                words.push_back(word.data());
            }
            // Starts again from the defaults so that the script's words form the lower layer. A
            // header with "--seed 7" and a command line with "--seed 9" give 9, while "--demo" in
            // the header stays on.
            options = Options{};
            if (!parseArguments(static_cast<int>(words.size()), words.data(), options) ||
                !parseArguments(argc, argv, options)) {
                printUsage(stderr);
                return kExitBadArguments;
            }
        }
    }
    if (options.help) {
        printUsage(stdout);
        return 0;
    }
    // Set before the validation as well, which needs to know where the assets are.
    const std::string assetDir = options.assetDir.empty() ? defaultAssetDir() : options.assetDir;
    engine::FileUtils::getInstance()->setAssetRoot(assetDir);
    if (options.validateData) {
        return validateData();
    }

    // A given seed makes the random source repeatable; otherwise it differs from run to run.
    engine::Random::instance().seed(options.seed ? *options.seed : std::random_device{}());
    const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    if (!prepareDataDir(dataDir, options.freshDataDir)) {
        return 1;
    }
    engine::FileUtils::getInstance()->setWritablePath(dataDir);
    engine::Director::getInstance()->setWritablePath(engine::FileUtils::getInstance()->getWritablePath());
    if (!options.lang.empty()) {
        engine::log("language: %s", options.lang.c_str());
        // Set before the app is created, so the game starts in the chosen language.
        game::LanguageManager::setLanguageOverride(options.lang);
    }
    // A store that cannot be opened is logged; the game runs on defaults.
    engine::KeyValueStore::getInstance()->open(dataDir);

    engine::SdlPlatform platform;
    engine::PlatformOptions platformOptions;
    platformOptions.headless = options.headless;
    platformOptions.drawEveryFrame = options.drawEveryFrame;
    platformOptions.headlessFrames = options.frames;
    platformOptions.windowWidth = options.windowWidth;
    platformOptions.windowHeight = options.windowHeight;
    if (!platform.open(platformOptions)) {
        return 1;
    }
    engine::installStopSignals();
    if (!options.headless) {
        // Headless runs install no sound device.
        engine::AudioEngine::install(std::make_unique<engine::SdlAudioEngine>());
    }
    game::DesktopHostSetup::Options hostOptions;
    if (options.headless) {
        // Headless runs never start a browser.
        hostOptions.urlLauncher = [](const std::string& url) {
            engine::log("headless: not opening %s", url.c_str());
            return true;
        };
        // Keeps pictures inside the run's data directory rather than the user's own.
        hostOptions.picturesDir = dataDir + "/Pictures";
    }
    game::DesktopHostSetup::install(hostOptions);
    if (options.headless) {
        // Headless runs never reach the network, and their device clock is the frame clock,
        // so a run replays exactly; a script serves the time itself (serve-time).
        game::TimeManager::setHeadlessDefaults([] {
            return static_cast<long long>(engine::Director::getInstance()->getClock().now());
        });
    }

    // Stays null without --script; the run calls below pass that null on to the platform.
    std::unique_ptr<engine::ScriptRunner> script;
    if (!options.script.empty()) {
        script = std::make_unique<engine::ScriptRunner>();
        script->setDataDir(dataDir);
        // The commands are registered before loadFile reads a script that may use them.
        engine::registerStoreScriptCommands(*script);
        engine::ui::registerUiScriptCommands(*script);
        game::registerBattleScriptCommands(*script);
        game::registerServiceScriptCommands(*script);
        game::registerFortressScriptCommands(*script);
        if (!script->loadFile(options.script)) {
            return 1;
        }
    }

    // Holds the platform's result and is returned unless a stop signal arrived. In that case the
    // exit code is 128 plus the signal number, so SIGTERM, which is 15, gives 143.
    int status = 0;
    if (options.demo) {
        // The app lives in this block, so it is destroyed before the engine is taken down below.
        DemoApp app;
        status = platform.run(app, script.get());
    } else {
        game::GameApp app;
        status = platform.run(app, script.get());
    }

    // Takes things down from the top: the director first, then the objects still waiting in the
    // autorelease pool, then sound and host services. The store and the platform close last, so
    // code that runs while objects are released still finds them open.
    engine::Director::resetInstance();
    engine::AutoreleasePool::current().clear();
    engine::AudioEngine::install(nullptr);
    engine::HostBridge::install(nullptr);
    engine::KeyValueStore::getInstance()->close();
    platform.close();
    // Stopped from outside: a clean stop, but not a finished run.
    return engine::stopSignal() != 0 ? 128 + engine::stopSignal() : status;
}
