#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Node;

// One line of a headless script, split on blanks.
struct ScriptLine {
    int number = 0;
    std::string text;            // as written, trimmed
    std::string command;
    std::vector<std::string> args;
    std::string rest;            // everything after the command, for free text
};

// Runs a scenario script between frames: input, waits, screenshots and
// expectations. Other modules add their own commands with addCommand().
class ScriptRunner {
public:
    // False with a reason fails the script at that line.
    using Handler = std::function<bool(const ScriptLine& line, std::string& error)>;
    // Writes one JSON value (text) into the dump under its section name.
    using DumpSection = std::function<std::string()>;

    ScriptRunner();

    void addCommand(const std::string& name, Handler handler);
    bool hasCommand(const std::string& name) const;
    void addDumpSection(const std::string& name, DumpSection section);

    // Splits the script into lines; command names are checked by validate() and run(),
    // so modules may add their commands after loading.
    bool loadFile(const std::string& path);
    bool loadText(const std::string& text, const std::string& sourceName);
    // False (with the line number logged) when a line names an unknown command.
    bool validate() const;
    const std::vector<ScriptLine>& lines() const { return lines_; }

    // How the runner moves the game on: one frame of the animation interval
    // (draw = whether the frame is rendered), and drawing the current frame to a PNG.
    void setFrameStepper(std::function<void(bool draw)> stepper) { stepFrame_ = std::move(stepper); }
    void setScreenshotWriter(std::function<bool(const std::string& path)> writer)
    {
        writeScreenshot_ = std::move(writer);
    }
    // Relative screenshot names land in DIR/screenshots, dumps in DIR.
    void setDataDir(const std::string& dir) { dataDir_ = dir; }
    void setDrawEveryFrame(bool draw) { drawEveryFrame_ = draw; }

    // Runs every line; 0 when all passed, 1 at the first failure (reported on stderr).
    int run();

    // For command handlers.
    void advanceFrames(int frames);
    void advanceSeconds(double seconds);
    std::string screenshotPath(const std::string& name) const;
    std::string dataPath(const std::string& name) const;
    // The node at "a/b/c" (names) under the running scene, or null.
    static Node* findNode(const std::string& path);
    std::string dumpJson() const;
    size_t framesRun() const { return framesRun_; }

private:
    bool parseLine(const std::string& raw, int number, ScriptLine& out) const;
    void addBuiltins();

    std::map<std::string, Handler> commands_;
    std::vector<std::pair<std::string, DumpSection>> dumpSections_;
    std::vector<ScriptLine> lines_;
    std::string sourceName_;
    std::function<void(bool)> stepFrame_;
    std::function<bool(const std::string&)> writeScreenshot_;
    std::string dataDir_ = ".";
    bool drawEveryFrame_ = false;
    bool touchDown_ = false;
    Vec2 lastTouch_;
    size_t framesRun_ = 0;
};

} // namespace engine
