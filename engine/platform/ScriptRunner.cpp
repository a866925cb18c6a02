/*
 * Drives the game from a text script, one command per line, by injecting input, stepping frames
 * and checking results. loadText turns the text into lines_; run first rejects unknown commands,
 * then calls the handler stored in commands_ for each line until one fails, the game ends or the
 * script is done. Handlers reach the game through the shared Director, and those that let time
 * pass do so through advanceFrames, so the others act between two frames. A failing handler
 * returns false with a reason in error, which run logs with the source name and line number.
 */
#include "engine/platform/ScriptRunner.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/ImageCodec.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"

namespace engine {

namespace {

// The whole text must be a finite number: "12px" leaves characters unread and "1e999" overflows to
// infinity, so both fail. out may have been written even when the result is false.
bool parseNumber(const std::string& text, double& out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Decimal integers only; "1.5" fails because reading stops at the point. A value too large for
// long is clamped by strtol and still accepted, so callers check the range they need.
bool parseInt(const std::string& text, long& out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() + text.size();
}

// One game day: a longer wait is far more likely a typo than a plan.
constexpr double kMaxWaitSeconds = 86400.0;

// A number of seconds for wait and hold: 0 up to the maximum.
bool parseSeconds(const std::string& text, double& out, std::string& error)
{
    if (!parseNumber(text, out) || out < 0.0) {
        error = "seconds must be a number of 0 or more";
        return false;
    }
    if (out > kMaxWaitSeconds) {
        error = "seconds must be at most 86400 (split a longer wait over several lines)";
        return false;
    }
    return true;
}

// Both bounds are inclusive. Handlers call this before they index args, which is not
// bounds-checked.
bool needArgs(const ScriptLine& line, size_t min, size_t max, std::string& error)
{
    if (line.args.size() < min || line.args.size() > max) {
        error = min == max ? "expects " + std::to_string(min) + " argument(s)"
                           : "expects " + std::to_string(min) + " to " + std::to_string(max) + " arguments";
        return false;
    }
    return true;
}

// Reads args[first], args[first + 1] as a design point.
bool parsePoint(const ScriptLine& line, size_t first, Vec2& out, std::string& error)
{
    // args must already hold first + 1, so the argument count is checked before this is called.
    double x = 0.0;
    double y = 0.0;
    if (!parseNumber(line.args[first], x) || !parseNumber(line.args[first + 1], y)) {
        error = "coordinates must be numbers";
        return false;
    }
    out = Vec2{static_cast<float>(x), static_cast<float>(y)};
    return true;
}

bool parseBool(const std::string& text, bool& out)
{
    if (text == "true" || text == "1") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

// %g keeps six significant digits and drops trailing zeros: 12.50 reads "12.5" and 1234567 reads
// "1.23457e+06".
std::string formatNumber(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%g", value);
    return buffer;
}

EventDispatcher& dispatcher()
{
    return *Director::getInstance()->getEventDispatcher();
}

// JSON has no NaN or infinity: those go out as strings, so the dump stays valid.
void writeReal(rapidjson::Writer<rapidjson::StringBuffer>& writer, double value)
{
    if (std::isfinite(value)) {
        writer.Double(value);
    } else {
        writer.String(std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity");
    }
}

// Writes the node as one object and calls itself for each child, so the JSON nests exactly as the
// scene tree does and the recursion goes as deep as the tree.
void writeNode(rapidjson::Writer<rapidjson::StringBuffer>& writer, const Node& node)
{
    writer.StartObject();
    writer.Key("kind");
    writer.String(node.getDescription());
    writer.Key("name");
    writer.String(node.getName().c_str());
    writer.Key("tag");
    writer.Int(node.getTag());
    writer.Key("x");
    writeReal(writer, node.getPositionX());
    writer.Key("y");
    writeReal(writer, node.getPositionY());
    writer.Key("scaleX");
    writeReal(writer, node.getScaleX());
    writer.Key("scaleY");
    writeReal(writer, node.getScaleY());
    writer.Key("rotation");
    writeReal(writer, node.getRotation());
    writer.Key("visible");
    writer.Bool(node.isVisible());
    writer.Key("opacity");
    writer.Int(node.getOpacity());
    writer.Key("z");
    writer.Int(node.getLocalZOrder());
    writer.Key("children");
    writer.StartArray();
    for (const Node* child : node.getChildren()) {
        writeNode(writer, *child);
    }
    writer.EndArray();
    writer.EndObject();
}

// Directories that already exist are not an error.
bool makeParentDirs(const std::string& path, std::string& error)
{
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent, and there is nothing to create for it.
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
    }
    if (ec) {
        error = "cannot create " + parent.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

ScriptRunner::ScriptRunner()
{
    addBuiltins();
}

// Adding a name that exists replaces its handler. The built-ins are added in the constructor, so a
// later call can override them.
void ScriptRunner::addCommand(const std::string& name, Handler handler)
{
    commands_[name] = std::move(handler);
}

bool ScriptRunner::hasCommand(const std::string& name) const
{
    return commands_.count(name) != 0;
}

// Sections are appended and come out in this order; unlike a command, a repeated name does not
// replace the earlier one.
void ScriptRunner::addDumpSection(const std::string& name, DumpSection section)
{
    dumpSections_.emplace_back(name, std::move(section));
}

bool ScriptRunner::loadFile(const std::string& path)
{
    // A directory opens as a stream that reads as empty: a script that passes by doing nothing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        logError("cannot read script %s: not a file", path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("cannot read script %s", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return loadText(text.str(), path);
}

// Replaces any script loaded before. Command names are not checked here, so a script with an
// unknown command loads and is rejected by run.
bool ScriptRunner::loadText(const std::string& text, const std::string& sourceName)
{
    sourceName_ = sourceName;
    lines_.clear();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines and comments are skipped, so messages give the line's real
        // place in the source.
        ++number;
        ScriptLine line;
        if (!parseLine(raw, number, line)) {
            continue;
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

// "  tap 10 20\r" becomes the text "tap 10 20", the command "tap", the args "10" and "20", and the
// rest "10 20". False means there is nothing to run. A '#' starts a comment only as the first
// non-blank character; further along it is part of the arguments.
bool ScriptRunner::parseLine(const std::string& raw, int number, ScriptLine& out) const
{
    const size_t first = raw.find_first_not_of(" \t\r");
    if (first == std::string::npos || raw[first] == '#') {
        return false;
    }
    const size_t last = raw.find_last_not_of(" \t\r");
    out.number = number;
    out.text = raw.substr(first, last - first + 1);
    std::istringstream words(out.text);
    words >> out.command;
    std::string word;
    while (words >> word) {
        out.args.push_back(word);
    }
    // The text starts with the command, so its length is where the search for the rest begins.
    // Unlike args, rest keeps the spacing between words, which expect-log relies on.
    const size_t restStart = out.text.find_first_not_of(" \t", out.command.size());
    out.rest = restStart == std::string::npos ? std::string() : out.text.substr(restStart);
    return true;
}

bool ScriptRunner::validate() const
{
    for (const ScriptLine& line : lines_) {
        if (!hasCommand(line.command)) {
            logError("%s:%d: unknown command '%s': %s", sourceName_.c_str(), line.number, line.command.c_str(),
                     line.text.c_str());
            return false;
        }
    }
    return true;
}

// Returns 0 when every line passed and 1 at the first failure; later lines are then not run.
int ScriptRunner::run()
{
    // Every command is known before the first line runs, so a typo costs no time.
    if (!validate()) {
        return 1;
    }
    // However long the run, the lines a script asks for are not forgotten.
    for (const ScriptLine& line : lines_) {
        if (line.command == "expect-log" && !line.rest.empty()) {
            LogHistory::instance().watch(line.rest);
        }
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
        const ScriptLine& line = lines_[i];
        std::string error;
        // A copy, so the running handler stays alive even if it replaces its own entry through
        // addCommand. The lookup succeeds because validate has checked each name.
        const Handler handler = commands_.at(line.command);
        if (!handler(line, error)) {
            logError("%s:%d: %s: %s", sourceName_.c_str(), line.number, line.text.c_str(), error.c_str());
            return 1;
        }
        // Ending the game is fine on the last line only. In a script of three commands, an end
        // during the second is an error, reported against that second line, while an end during
        // the third still returns 0.
        if (Director::getInstance()->isEnded() && i + 1 < lines_.size()) {
            logError("%s:%d: the game ended before the script did: %s", sourceName_.c_str(), line.number,
                     line.text.c_str());
            return 1;
        }
    }
    return 0;
}

// Stops early once the game has ended, without telling the caller. Frames are counted even when no
// step function is set, and dumpJson reports the count as "frames".
void ScriptRunner::advanceFrames(int frames)
{
    for (int i = 0; i < frames && !Director::getInstance()->isEnded(); ++i) {
        if (stepFrame_) {
            stepFrame_(drawEveryFrame_);
        }
        ++framesRun_;
    }
}

// A frame that is only partly covered is run whole: at 1/60 s per frame, 0.51 s is 30.6 frames and
// runs 31.
void ScriptRunner::advanceSeconds(double seconds)
{
    const double interval = Director::getInstance()->getAnimationInterval();
    // A hair under a whole frame still counts as that frame, so 0.5 s at 1/60 is 30 frames.
    double frames = std::ceil(seconds / interval - 1e-6);
    // Zero seconds gives the ceiling of a tiny negative number, which is not above 0, so no frame
    // runs. The negated test also catches NaN, and the second one an infinite count from an
    // interval of 0.
    if (!(frames > 0.0) || !std::isfinite(frames)) {
        return;
    }
    // Counted in doubles and run in int-sized pieces: no cast can wrap.
    constexpr double kPiece = 1 << 30;
    // A day at 1/60 s is 5184000 frames and fits in one piece; at 0.00005 s it is 1728000000
    // frames and takes two. The end of the game is tested here too, because advanceFrames returns
    // early without saying so.
    while (frames > 0.0 && !Director::getInstance()->isEnded()) {
        const double piece = std::min(frames, kPiece);
        advanceFrames(static_cast<int>(piece));
        frames -= piece;
    }
}

// Used by both screenshot and expect-pixel, so the same name leads both to the same file.
std::string ScriptRunner::screenshotPath(const std::string& name) const
{
    if (std::filesystem::path(name).is_absolute()) {
        return name;
    }
    return (std::filesystem::path(dataDir_) / "screenshots" / name).string();
}

std::string ScriptRunner::dataPath(const std::string& name) const
{
    if (std::filesystem::path(name).is_absolute()) {
        return name;
    }
    return (std::filesystem::path(dataDir_) / name).string();
}

// Follows the names between slashes down from the running scene. Empty parts are skipped, so
// "/menu//play/" finds the same node as "menu/play", and an empty path gives the scene itself. The
// result is null when no scene runs or a name is not found.
Node* ScriptRunner::findNode(const std::string& path)
{
    Node* node = Director::getInstance()->getRunningScene();
    size_t start = 0;
    // start may equal the length after a trailing slash; substr accepts that and yields an empty
    // name.
    while (node != nullptr && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!name.empty()) {
            node = node->getChildByName(name);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return node;
}

// Puts the frame count and the scene tree first, then one key for each added section. With no
// running scene, "scene" is null.
std::string ScriptRunner::dumpJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("frames");
    writer.Uint64(framesRun_);
    writer.Key("scene");
    const Scene* scene = Director::getInstance()->getRunningScene();
    if (scene != nullptr) {
        writeNode(writer, *scene);
    } else {
        writer.Null();
    }
    for (const auto& [name, section] : dumpSections_) {
        writer.Key(name.c_str());
        const std::string json = section();
        if (json.empty()) {
            writer.Null();
        } else {
            // RawValue writes the text as it stands, so a section must return valid JSON or the
            // whole dump becomes unreadable.
            writer.RawValue(json.c_str(), json.size(), rapidjson::kObjectType);
        }
    }
    writer.EndObject();
    return buffer.GetString();
}

// Most handlers capture this, so the runner must stay at the same address for as long as they can
// be called. Each one checks its arguments before it touches the game, so a malformed line has no
// effect on it.
void ScriptRunner::addBuiltins()
{
    addCommand("wait", [this](const ScriptLine& line, std::string& error) {
        double seconds = 0.0;
        if (!needArgs(line, 1, 1, error)) {
            return false;
        }
        if (!parseSeconds(line.args[0], seconds, error)) {
            return false;
        }
        advanceSeconds(seconds);
        return true;
    });
    // The frame between press and release lets the game see the touch held, and the one after lets
    // it react before the next line. touchDown_ is left alone: a tap is complete in itself and
    // gives a later move nothing to continue.
    addCommand("tap", [this](const ScriptLine& line, std::string& error) {
        Vec2 point;
        if (!needArgs(line, 2, 2, error) || !parsePoint(line, 0, point, error)) {
            return false;
        }
        dispatcher().dispatchTouchBegan(point);
        advanceFrames(1);
        dispatcher().dispatchTouchEnded(point);
        advanceFrames(1);
        return true;
    });
    // Steps no frame; the script needs a wait, or another command that runs frames, for the game
    // to advance while the touch is held.
    addCommand("down", [this](const ScriptLine& line, std::string& error) {
        Vec2 point;
        if (!needArgs(line, 2, 2, error) || !parsePoint(line, 0, point, error)) {
            return false;
        }
        dispatcher().dispatchTouchBegan(point);
        touchDown_ = true;
        lastTouch_ = point;
        return true;
    });
    addCommand("move", [this](const ScriptLine& line, std::string& error) {
        Vec2 point;
        if (!needArgs(line, 2, 2, error) || !parsePoint(line, 0, point, error)) {
            return false;
        }
        if (!touchDown_) {
            error = "no touch is down";
            return false;
        }
        dispatcher().dispatchTouchMoved(point);
        // Remembered so that an up without a point ends where the finger last was: down 10 10,
        // move 50 10, up releases at 50 10.
        lastTouch_ = point;
        return true;
    });
    addCommand("up", [this](const ScriptLine& line, std::string& error) {
        // needArgs lets a single argument through, so that case is refused separately, and one
        // message replaces its text for both.
        if (!needArgs(line, 0, 2, error) || line.args.size() == 1) {
            error = "expects no arguments or X Y";
            return false;
        }
        Vec2 point = lastTouch_;
        if (line.args.size() == 2 && !parsePoint(line, 0, point, error)) {
            return false;
        }
        if (!touchDown_) {
            error = "no touch is down";
            return false;
        }
        dispatcher().dispatchTouchEnded(point);
        touchDown_ = false;
        return true;
    });
    // Takes X Y SECONDS. At 1/60 s per frame, hold 100 200 0.5 runs 30 frames between press and
    // release and one more after it; with 0 seconds no frame comes between them.
    addCommand("hold", [this](const ScriptLine& line, std::string& error) {
        Vec2 point;
        double seconds = 0.0;
        if (!needArgs(line, 3, 3, error) || !parsePoint(line, 0, point, error)) {
            return false;
        }
        if (!parseSeconds(line.args[2], seconds, error)) {
            return false;
        }
        dispatcher().dispatchTouchBegan(point);
        advanceSeconds(seconds);
        dispatcher().dispatchTouchEnded(point);
        advanceFrames(1);
        return true;
    });
    addCommand("key", [this](const ScriptLine& line, std::string& error) {
        if (!needArgs(line, 1, 1, error)) {
            return false;
        }
        if (line.args[0] != "back") {
            error = "the only key is 'back'";
            return false;
        }
        // Press and release are both sent before the frame is stepped, so no frame runs with the
        // key held.
        dispatcher().dispatchKeyPressed(KeyCode::Back);
        dispatcher().dispatchKeyReleased(KeyCode::Back);
        advanceFrames(1);
        return true;
    });
    addCommand("screenshot", [this](const ScriptLine& line, std::string& error) {
        if (!needArgs(line, 1, 1, error)) {
            return false;
        }
        const std::string path = screenshotPath(line.args[0]);
        if (!makeParentDirs(path, error)) {
            return false;
        }
        // Having no screenshot writer set counts as a failure, so a script cannot pass without its
        // picture.
        if (!writeScreenshot_ || !writeScreenshot_(path)) {
            error = "cannot write " + path;
            return false;
        }
        return true;
    });
    // Takes NAME X Y R G B and an optional tolerance, 2 by default. It reads the picture back from
    // disk, so the file must have been written before this line runs.
    addCommand("expect-pixel", [this](const ScriptLine& line, std::string& error) {
        if (!needArgs(line, 6, 7, error)) {
            return false;
        }
        Vec2 point;
        if (!parsePoint(line, 1, point, error)) {
            return false;
        }
        long rgb[3] = {0, 0, 0};
        long tolerance = 2;
        for (int i = 0; i < 3; ++i) {
            if (!parseInt(line.args[3 + i], rgb[i]) || rgb[i] < 0 || rgb[i] > 255) {
                error = "colour components are integers 0..255";
                return false;
            }
        }
        if (line.args.size() == 7 && (!parseInt(line.args[6], tolerance) || tolerance < 0)) {
            error = "tolerance is an integer of 0 or more";
            return false;
        }
        Image image;
        std::string decodeError;
        const std::string path = screenshotPath(line.args[0]);
        if (!decodeImageFile(path, image, decodeError)) {
            error = "cannot read " + path + ": " + decodeError;
            return false;
        }
        // The screenshot shows the full design height; y up in points, rows down in pixels.
        const float winHeight = Director::getInstance()->getWinSize().height;
        // One scale, taken from the height, serves both axes. With a design height of 640 and an
        // image 1280 rows high it is 2, so the point 100 600 lands on column 200 and row (640 -
        // 600) * 2 = 80.
        const float scale = winHeight > 0.0f ? static_cast<float>(image.height) / winHeight : 1.0f;
        const long px = static_cast<long>(std::floor(point.x * scale));
        const long py = static_cast<long>(std::floor((winHeight - point.y) * scale));
        // The top edge maps to row 0, but y = 0 maps to one row past the last: 1280 in an image of
        // 1280 rows. The lowest row needs a y slightly above 0, such as 0.5, which gives 1279.
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) {
            error = "point is outside the " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                    " screenshot";
            return false;
        }
        const uint32_t pixel = image.pixels[static_cast<size_t>(py) * static_cast<size_t>(image.width) +
                                            static_cast<size_t>(px)];
        // Red is the lowest byte of the value on a little-endian machine: 0xff336699 reads as 153
        // 102 51. Alpha is not compared.
        const long got[3] = {static_cast<long>(pixel & 0xff), static_cast<long>((pixel >> 8) & 0xff),
                             static_cast<long>((pixel >> 16) & 0xff)};
        for (int i = 0; i < 3; ++i) {
            // The tolerance applies to each component by itself and is inclusive: 100 with a
            // tolerance of 2 accepts 98 to 102.
            if (std::labs(got[i] - rgb[i]) > tolerance) {
                error = "pixel is " + std::to_string(got[0]) + " " + std::to_string(got[1]) + " " +
                        std::to_string(got[2]);
                return false;
            }
        }
        return true;
    });
    addCommand("dump", [this](const ScriptLine& line, std::string& error) {
        if (!needArgs(line, 1, 1, error)) {
            return false;
        }
        const std::string path = dataPath(line.args[0]);
        if (!makeParentDirs(path, error)) {
            return false;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << dumpJson() << '\n';
        if (!out) {
            error = "cannot write " + path;
            return false;
        }
        return true;
    });
    // Searches what has been logged so far and does not wait, so a line that takes time to appear
    // needs a wait before this command. It matches on rest, so the text may contain spaces.
    addCommand("expect-log", [](const ScriptLine& line, std::string& error) {
        if (line.rest.empty()) {
            error = "expects the text to look for";
            return false;
        }
        if (!LogHistory::instance().contains(line.rest)) {
            error = "no such log line yet";
            return false;
        }
        return true;
    });
    // Takes PATH PROPERTY VALUE. text and visible are compared and answered in their own branches;
    // the remaining properties are read into actual as a number and share the comparison at the
    // end.
    addCommand("expect-node", [](const ScriptLine& line, std::string& error) {
        if (!needArgs(line, 3, 3, error)) {
            return false;
        }
        const Node* node = findNode(line.args[0]);
        if (node == nullptr) {
            error = "no node at " + line.args[0];
            return false;
        }
        const std::string& property = line.args[1];
        const std::string& expected = line.args[2];
        if (property == "text") {
            // Labels, TrueType or bitmap texts; the expected text is one word.
            const std::string* shown = nullptr;
            // Each of these classes has its own getString, so the node's real type has to be found
            // first. shown points into the node and is used before any further frame runs.
            if (const auto* label = dynamic_cast<const Label*>(node)) {
                shown = &label->getString();
            } else if (const auto* text = dynamic_cast<const ui::Text*>(node)) {
                shown = &text->getString();
            } else if (const auto* bitmap = dynamic_cast<const ui::TextBMFont*>(node)) {
                shown = &bitmap->getString();
            }
            if (shown == nullptr) {
                error = line.args[0] + " shows no text";
                return false;
            }
            if (*shown != expected) {
                error = "text is \"" + *shown + "\"";
                return false;
            }
            return true;
        }
        if (property == "visible") {
            bool want = false;
            if (!parseBool(expected, want)) {
                error = "visible is true or false";
                return false;
            }
            if (node->isVisible() != want) {
                error = std::string("visible is ") + (node->isVisible() ? "true" : "false");
                return false;
            }
            return true;
        }
        double actual = 0.0;
        if (property == "x") {
            actual = node->getPositionX();
        } else if (property == "y") {
            actual = node->getPositionY();
        } else if (property == "opacity") {
            actual = node->getOpacity();
        } else if (property == "scale") {
            actual = node->getScale();
        } else if (property == "rotation") {
            actual = node->getRotation();
        } else if (property == "tag") {
            actual = node->getTag();
        } else if (property == "children") {
            actual = static_cast<double>(node->getChildrenCount());
        } else {
            error = "unknown property '" + property + "'";
            return false;
        }
        double want = 0.0;
        // Parsed only once the property is known, so a misspelt property is reported as such and
        // not as a bad number.
        if (!parseNumber(expected, want)) {
            error = property + " takes a number";
            return false;
        }
        // Positions come out of float arithmetic: a hundredth of a point is equal enough.
        if (std::fabs(actual - want) > 0.01) {
            error = property + " is " + formatNumber(actual);
            return false;
        }
        return true;
    });
}

} // namespace engine
