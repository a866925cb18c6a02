/*
 * Builds node trees and timelines from JSON layout files. A Builder handles one file: buildRoot()
 * sets up the root, then buildChildren() and buildNode() recurse through the objects, and an
 * Include starts a nested Builder on another file. All the Builders of one load share an
 * IncludeState, which catches circular includes and caps their number. Bad members are logged and
 * skipped, so a damaged file still yields as much of its tree as can be read. Numbers are clamped
 * on reading, before they are narrowed to float, int or byte.
 */
#include "engine/ui/LayoutLoader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutRoot.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"

namespace engine::ui {

namespace {

using rapidjson::Value;

// Deeper trees are a broken file, not a layout; keeps the builder's stack bounded.
constexpr int kMaxDepth = 64;
// Keeps wild numbers from turning into infinities or overflowing integer casts.
constexpr float kMaxCoordinate = 1.0e6f;
// Included layouts per top-level load: a file that includes the next one twice, over and over,
// must not multiply into millions of nodes.
constexpr int kMaxIncludes = 4096;

// The files being built, outermost first, and how many were included so far.
struct IncludeState {
    // Works as a stack: buildInclude() pushes a name before building that file and pops it
    // afterwards.
    std::vector<std::string> open;
    // Never goes down, unlike the stack, so it bounds the total over the whole load and not just
    // the nesting.
    int count = 0;
};

float clampCoordinate(double value)
{
    // Clamped while still a double, because converting a value beyond float's range would be
    // undefined.
    return static_cast<float>(std::clamp(value, -static_cast<double>(kMaxCoordinate),
                                         static_cast<double>(kMaxCoordinate)));
}

int clampInt(const Value& value)
{
    if (value.IsInt()) {
        return value.GetInt();
    }
    // Integers too big for int land here and keep only their sign: 5000000000 becomes 1000000, and
    // -5000000000 becomes -1000000.
    return value.GetDouble() < 0 ? -1000000 : 1000000;
}

uint8_t clampByte(const Value& value)
{
    // The fraction is cut off after clamping: 300 gives 255, -4 gives 0 and 127.9 gives 127.
    return static_cast<uint8_t>(std::clamp(value.GetDouble(), 0.0, 255.0));
}

// Turns one parsed file into nodes under the given root. The root and the include state are held
// by reference and must outlive the Builder; the file name is copied for use in log lines.
class Builder {
public:
    Builder(const std::string& file, LayoutRoot& root, IncludeState& includes)
        : file_(file), root_(root), includes_(includes)
    {
    }

    void buildRoot(const Value& object, int depth);
    std::shared_ptr<const TimelineData> parseTimeline(const Value& object);

private:
    // Only logs. The caller decides what to skip, so one mistake does not end the load.
    void problem(const std::string& where, const char* what)
    {
        logError("layout %s: %s%s%s", file_.c_str(), where.c_str(), where.empty() ? "" : ": ", what);
    }

    Node* createOfKind(const std::string& kind, const std::string& where);
    // The included file's root (a LayoutRoot, empty when the file cannot be used).
    Node* buildInclude(const Value& object, const std::string& where, int depth);
    bool rect(const Value& object, const char* key, Rect& out, const std::string& where);
    void readMargin(const Value& object, PercentPlacement& placement, const std::string& where);
    void buildChildren(const Value& object, Node& parent, int depth);
    Node* buildNode(const Value& object, Node& parent, int depth);
    void applyCommon(const Value& object, Node& node, Node& parent, const std::string& where);
    void applySpecific(const Value& object, Node& node, const std::string& where);

    // Typed readers: false when absent; a present member of the wrong type is logged and ignored.
    bool number(const Value& object, const char* key, float& out, const std::string& where);
    bool integer(const Value& object, const char* key, int& out, const std::string& where);
    bool boolean(const Value& object, const char* key, bool& out, const std::string& where);
    bool text(const Value& object, const char* key, std::string& out, const std::string& where);
    bool pair(const Value& object, const char* key, Vec2& out, const std::string& where);
    bool color(const Value& object, const char* key, Color4B& out, const std::string& where);
    // "frame" (atlas) or "file" under the given key prefix.
    bool picture(const Value& object, const char* frameKey, const char* fileKey, std::string& name,
                 TextureResType& type, const std::string& where);

    // `read` gets the whole key entry, frame number included, and returns false when the rest has
    // the wrong shape.
    template <class T, class Read>
    void keyFrames(const Value& track, const char* key, std::vector<TimelineTrack::Key<T>>& out, Read read);

    std::string file_;
    LayoutRoot& root_;
    IncludeState& includes_;
};

// Declared early because buildInclude() needs it before its definition.
bool parse(const std::string& json, const std::string& sourceName, rapidjson::Document& document);

const Value* member(const Value& object, const char* key)
{
    // FindMember() requires a JSON object, so callers check the type first. The returned pointer
    // leads into the document and is good only while that lives.
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

bool Builder::number(const Value& object, const char* key, float& out, const std::string& where)
{
    const Value* value = member(object, key);
    // Absence is normal and not logged. `out` is written only on success, so a default the caller
    // put there survives both a missing and a mistyped member.
    if (value == nullptr) {
        return false;
    }
    if (!value->IsNumber()) {
        problem(where, (std::string("\"") + key + "\" should be a number").c_str());
        return false;
    }
    out = clampCoordinate(value->GetDouble());
    return true;
}

bool Builder::integer(const Value& object, const char* key, int& out, const std::string& where)
{
    const Value* value = member(object, key);
    if (value == nullptr) {
        return false;
    }
    if (!value->IsNumber()) {
        problem(where, (std::string("\"") + key + "\" should be a number").c_str());
        return false;
    }
    // Range limits are up to the caller; this only makes sure that the value fits an int.
    out = clampInt(*value);
    return true;
}

bool Builder::boolean(const Value& object, const char* key, bool& out, const std::string& where)
{
    const Value* value = member(object, key);
    if (value == nullptr) {
        return false;
    }
    // Numbers do not count as booleans: 0 and 1 are logged and ignored.
    if (!value->IsBool()) {
        problem(where, (std::string("\"") + key + "\" should be true or false").c_str());
        return false;
    }
    out = value->GetBool();
    return true;
}

bool Builder::text(const Value& object, const char* key, std::string& out, const std::string& where)
{
    const Value* value = member(object, key);
    if (value == nullptr) {
        return false;
    }
    if (!value->IsString()) {
        problem(where, (std::string("\"") + key + "\" should be a string").c_str());
        return false;
    }
    // The explicit length keeps text that contains a zero character whole.
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool Builder::pair(const Value& object, const char* key, Vec2& out, const std::string& where)
{
    const Value* value = member(object, key);
    if (value == nullptr) {
        return false;
    }
    // The size is tested before the elements, since indexing past the end of a rapidjson array is
    // not allowed.
    if (!value->IsArray() || value->Size() != 2 || !(*value)[0].IsNumber() || !(*value)[1].IsNumber()) {
        problem(where, (std::string("\"") + key + "\" should be [x, y]").c_str());
        return false;
    }
    out = Vec2{clampCoordinate((*value)[0].GetDouble()), clampCoordinate((*value)[1].GetDouble())};
    return true;
}

bool Builder::rect(const Value& object, const char* key, Rect& out, const std::string& where)
{
    const Value* value = member(object, key);
    if (value == nullptr) {
        return false;
    }
    // all_of runs only once the value is known to be an array of four.
    const bool shaped = value->IsArray() && value->Size() == 4 &&
                        std::all_of(value->Begin(), value->End(), [](const Value& v) { return v.IsNumber(); });
    if (!shaped) {
        problem(where, (std::string("\"") + key + "\" should be [x, y, w, h]").c_str());
        return false;
    }
    // Negative parts are raised to 0 one by one, so [-5, 2, 10, 10] becomes [0, 2, 10, 10]; the
    // width is not shortened to make up for the shift.
    out = Rect(std::max(0.0f, clampCoordinate((*value)[0].GetDouble())),
               std::max(0.0f, clampCoordinate((*value)[1].GetDouble())),
               std::max(0.0f, clampCoordinate((*value)[2].GetDouble())),
               std::max(0.0f, clampCoordinate((*value)[3].GetDouble())));
    return true;
}

void Builder::readMargin(const Value& object, PercentPlacement& placement, const std::string& where)
{
    const Value* margin = member(object, "margin");
    if (margin == nullptr) {
        return;
    }
    if (!margin->IsObject()) {
        problem(where, "\"margin\" should be an object of left, right, top, bottom");
        return;
    }
    // Sides that are not given stay unset in the placement, which is different from a margin of 0.
    float f = 0.0f;
    if (number(*margin, "left", f, where)) placement.left = f;
    if (number(*margin, "right", f, where)) placement.right = f;
    if (number(*margin, "top", f, where)) placement.top = f;
    if (number(*margin, "bottom", f, where)) placement.bottom = f;
}

bool Builder::color(const Value& object, const char* key, Color4B& out, const std::string& where)
{
    const Value* value = member(object, key);
    if (value == nullptr) {
        return false;
    }
    // Length and types are checked together, so the conversion below can index without further
    // tests.
    const bool shaped = value->IsArray() && (value->Size() == 3 || value->Size() == 4) &&
                        std::all_of(value->Begin(), value->End(), [](const Value& v) { return v.IsNumber(); });
    if (!shaped) {
        problem(where, (std::string("\"") + key + "\" should be [r, g, b] or [r, g, b, a]").c_str());
        return false;
    }
    // Three numbers make an opaque colour: [255, 0, 0] becomes 255, 0, 0, 255.
    out = Color4B{clampByte((*value)[0]), clampByte((*value)[1]), clampByte((*value)[2]),
                  value->Size() == 4 ? clampByte((*value)[3]) : uint8_t{255}};
    return true;
}

bool Builder::picture(const Value& object, const char* frameKey, const char* fileKey, std::string& name,
                      TextureResType& type, const std::string& where)
{
    // The atlas frame wins when both keys are present. If the frame key is mistyped, it is logged
    // and the file key is still tried.
    if (text(object, frameKey, name, where)) {
        type = TextureResType::Plist;
        return true;
    }
    if (text(object, fileKey, name, where)) {
        type = TextureResType::Local;
        return true;
    }
    return false;
}

Node* Builder::createOfKind(const std::string& kind, const std::string& where)
{
    if (kind == "Node") return Node::create();
    if (kind == "Sprite") return Sprite::create();
    if (kind == "Layer") return Layer::create();
    if (kind == "Widget") return Widget::create();
    if (kind == "Button") return Button::create();
    if (kind == "Text") return Text::create();
    if (kind == "TextBMFont") return TextBMFont::create();
    if (kind == "ImageView") return ImageView::create();
    if (kind == "Slider") return Slider::create();
    if (kind == "Layout") return Layout::create();
    if (kind == "ScrollView") return ScrollView::create();
    if (kind == "ListView") return ListView::create();
    problem(where, ("unknown kind \"" + kind + "\", made a plain node").c_str());
    return Node::create();
}

Node* Builder::buildInclude(const Value& object, const std::string& where, int depth)
{
    // Made before any check, so that each failure below can return an empty root and the node
    // still takes its place in the parent.
    LayoutRoot* included = LayoutRoot::create();
    if (included == nullptr) {
        return nullptr;
    }
    std::string file;
    // A missing name, a mistyped one and an empty one all end here.
    if (!text(object, "file", file, where) || file.empty()) {
        problem(where, "an Include needs \"file\"; left empty");
        return included;
    }
    // Includes name files of the asset tree only: no absolute paths, no way up out of it.
    if (file.front() == '/' || file.front() == '\\' || file == ".." || file.rfind("../", 0) == 0 ||
        file.find("/../") != std::string::npos || (file.size() >= 3 && file.compare(file.size() - 3, 3, "/..") == 0)) {
        // Only whole \"..\" parts are refused: \"a/../b.json\" is rejected even though it would
        // come back down, while \"a..b.json\" passes.
        problem(where, ("included file \"" + file + "\" leaves the asset tree; left empty").c_str());
        return included;
    }
    // Looks only at files still being built, so the same file may be included many times side by
    // side, but not from within itself.
    if (std::find(includes_.open.begin(), includes_.open.end(), file) != includes_.open.end()) {
        problem(where, ("includes \"" + file + "\" inside itself; left empty").c_str());
        return included;
    }
    // Counted before the file is read, so unreadable files use up the allowance as well. Number
    // 4096 is still built and number 4097 is left empty.
    if (++includes_.count > kMaxIncludes) {
        problem(where, ("too many included layouts; \"" + file + "\" left empty").c_str());
        return included;
    }
    std::string contents;
    if (!FileUtils::getInstance()->readFile(file, contents)) {
        problem(where, ("included file \"" + file + "\" not found or unreadable; left empty").c_str());
        return included;
    }
    rapidjson::Document document;
    // parse() has already logged the reason.
    if (!parse(contents, file, document)) {
        return included;
    }
    // The name must be on the stack while the nested Builder runs, because that is when a circular
    // include would show up.
    includes_.open.push_back(file);
    // The depth carries on from the including file instead of restarting, so kMaxDepth bounds the
    // nesting across all files together.
    Builder(file, *included, includes_).buildRoot(document, depth + 1);
    includes_.open.pop_back();
    // Reached only after a build; the empty roots returned above are not registered.
    root_.addIncluded(*included);
    return included;
}

void Builder::buildRoot(const Value& object, int depth)
{
    std::string name;
    text(object, "name", name, "root");
    root_.setName(name);
    Vec2 size;
    if (pair(object, "size", size, "root")) {
        // Set before the children are built, because their percentages and margins are worked out
        // against the parent's size as they are placed.
        root_.setContentSize(Size{std::max(0.0f, size.x), std::max(0.0f, size.y)});
    }
    buildChildren(object, root_, depth);
    if (const Value* timeline = member(object, "timeline")) {
        // parseTimeline() returns an empty timeline for bad input, never null.
        root_.setTimelineData(parseTimeline(*timeline));
    }
}

void Builder::buildChildren(const Value& object, Node& parent, int depth)
{
    const Value* children = member(object, "children");
    if (children == nullptr) {
        return;
    }
    if (!children->IsArray()) {
        problem(parent.getName(), "\"children\" should be an array");
        return;
    }
    // The root's children are at depth 1, so 64 levels of nodes are built and a 65th is dropped
    // with a log line. The nodes above it are kept.
    if (depth > kMaxDepth) {
        problem(parent.getName(), "nested too deep; the rest is left out");
        return;
    }
    for (const Value& child : children->GetArray()) {
        if (!child.IsObject()) {
            problem(parent.getName(), "a child is not an object");
            // One bad entry does not cost its siblings.
            continue;
        }
        buildNode(child, parent, depth);
    }
    // buildNode() adds an item to the list before applyCommon() gives it its size, so the list is
    // refreshed once all items are complete.
    if (auto* list = dynamic_cast<ListView*>(&parent)) {
        list->refresh();
    }
}

// The order matters: create, apply the kind's own members, attach to the parent, apply the common
// members, then build the children. Placement needs a parent, and the children need this node's
// final size.
Node* Builder::buildNode(const Value& object, Node& parent, int depth)
{
    std::string name;
    // The node has no name yet, so a mistyped \"name\" is reported under the parent's.
    text(object, "name", name, parent.getName());
    const std::string where = name.empty() ? std::string("unnamed node") : "\"" + name + "\"";
    std::string kind = "Node";
    text(object, "kind", kind, where);
    Node* node = kind == "Include" ? buildInclude(object, where, depth) : createOfKind(kind, where);
    if (node == nullptr) {
        return nullptr;
    }
    // An Include without a name of its own keeps the one that the included file gave its root.
    if (kind != "Include" || !name.empty()) {
        node->setName(name);
    }
    // Before the common members: loading a picture gives a Button or ImageView the picture's size,
    // and an explicit \"size\" then replaces it.
    applySpecific(object, *node, where);

    auto* list = dynamic_cast<ListView*>(&parent);
    auto* item = dynamic_cast<Widget*>(node);
    int z = 0;
    integer(object, "z", z, where);
    if (list != nullptr && item != nullptr) {
        // pushBackCustomItem() takes no z, so it is set beforehand. A node that is not a Widget
        // cannot be an item and is added to the list as a plain child.
        item->setLocalZOrder(z);
        list->pushBackCustomItem(item);
    } else {
        parent.addChild(node, z);
    }
    // Asks the node for its parent, since a scrolling parent may attach it to an inner container
    // instead of itself.
    applyCommon(object, *node, *node->getParent(), where);
    // This also runs for an Include, whose own \"children\" are added after those of the included
    // file.
    buildChildren(object, *node, depth + 1);
    return node;
}

// Applies the members shared by all kinds. Absent ones leave the node as its kind made it.
// Percentages and margins are gathered into one placement and applied together once size, anchor
// and scale are known.
void Builder::applyCommon(const Value& object, Node& node, Node& parent, const std::string& where)
{
    int tag = 0;
    if (integer(object, "tag", tag, where)) {
        node.setTag(tag);
    }
    PercentPlacement placement;
    Vec2 value;
    if (pair(object, "size", value, where)) {
        node.setContentSize(Size{std::max(0.0f, value.x), std::max(0.0f, value.y)});
    }
    float f = 0.0f;
    // Only recorded here; the placement takes effect further down, after the fixed size and
    // position, and so can override them.
    if (number(object, "percentWidth", f, where)) placement.width = std::max(0.0f, f);
    if (number(object, "percentHeight", f, where)) placement.height = std::max(0.0f, f);
    if (pair(object, "anchor", value, where)) {
        node.setAnchorPoint(value);
    }
    if (pair(object, "position", value, where)) {
        node.setPosition(value);
    }
    if (pair(object, "percentPosition", value, where)) {
        placement.x = value.x;
        placement.y = value.y;
    }
    // Read after \"percentPosition\", so a single axis can override the pair: [0.5, 0.5] with a
    // percentX of 0.2 ends as 0.2 and 0.5.
    if (number(object, "percentX", f, where)) placement.x = f;
    if (number(object, "percentY", f, where)) placement.y = f;
    readMargin(object, placement, where);
    // A plain number is tried first, because pair() would log it as an error. So 2 scales both
    // axes, and [2, 3] scales them separately.
    if (const Value* scale = member(object, "scale"); scale != nullptr && scale->IsNumber()) {
        node.setScale(clampCoordinate(scale->GetDouble()));
    } else if (pair(object, "scale", value, where)) {
        node.setScale(value.x, value.y);
    }
    // After the scale: margins measure the node's scaled box.
    if (!placement.empty() && node.getParent() == &parent) {
        // The placement goes to the root of the file being built, so nodes of an included file
        // belong to that file's own root. The next line applies it at once.
        root_.addPlacement(node, placement);
        applyPlacement(node, placement);
    }
    if (number(object, "rotation", f, where)) node.setRotation(f);
    bool flag = true;
    if (boolean(object, "visible", flag, where)) node.setVisible(flag);
    // Clamped before the cast, since a float outside the byte's range has no defined conversion.
    if (number(object, "opacity", f, where)) node.setOpacity(static_cast<uint8_t>(std::clamp(f, 0.0f, 255.0f)));
    Color4B tint;
    // A fourth number is accepted but unused here; a node's transparency comes from \"opacity\".
    if (color(object, "color", tint, where)) node.setColor(Color3B{tint.r, tint.g, tint.b});
    if (boolean(object, "cascadeOpacity", flag, where)) node.setCascadeOpacityEnabled(flag);
    // For other nodes these four members are skipped without a log line.
    if (auto* widget = dynamic_cast<Widget*>(&node)) {
        if (boolean(object, "touchEnabled", flag, where)) widget->setTouchEnabled(flag);
        if (boolean(object, "enabled", flag, where)) widget->setEnabled(flag);
        if (boolean(object, "bright", flag, where)) widget->setBright(flag);
        if (boolean(object, "swallowTouches", flag, where)) widget->setSwallowTouches(flag);
    }
}

// Reads the members that belong to one kind. The first matching cast takes the node, and a kind
// without a branch, such as Layer, gets nothing here. Several setters depend on earlier ones, so
// the order within a branch counts.
void Builder::applySpecific(const Value& object, Node& node, const std::string& where)
{
    // Scratch values shared by the branches. A leftover value does no harm, because each is used
    // only after its reader has returned true.
    std::string name;
    TextureResType type = TextureResType::Local;
    std::string str;
    float f = 0.0f;
    bool flag = false;
    Color4B c;
    Vec2 v;
    Rect r;
    if (auto* sprite = dynamic_cast<Sprite*>(&node)) {
        if (picture(object, "frame", "file", name, type, where)) applyPicture(*sprite, name, type);
        if (boolean(object, "flipX", flag, where)) sprite->setFlippedX(flag);
    } else if (auto* image = dynamic_cast<ImageView*>(&node)) {
        // Insets and slicing come before the picture, so that the fit at the end of loadTexture()
        // already uses them.
        if (rect(object, "capInsets", r, where)) image->setCapInsets(r);
        if (boolean(object, "scale9", flag, where)) image->setScale9Enabled(flag);
        if (picture(object, "frame", "file", name, type, where)) image->loadTexture(name, type);
    } else if (auto* button = dynamic_cast<Button*>(&node)) {
        if (rect(object, "capInsets", r, where)) button->setCapInsets(r);
        if (boolean(object, "scale9", flag, where)) button->setScale9Enabled(flag);
        // Only this picture can give the button its size; the pressed and disabled ones are
        // stretched to it.
        if (picture(object, "frame", "file", name, type, where)) button->loadTextureNormal(name, type);
        if (picture(object, "pressedFrame", "pressedFile", name, type, where)) button->loadTexturePressed(name, type);
        if (picture(object, "disabledFrame", "disabledFile", name, type, where)) button->loadTextureDisabled(name, type);
        // The first title member present creates the label and the later ones update it. With the
        // font read first, the label is created in that font.
        if (text(object, "font", str, where)) button->setTitleFontName(str);
        // Keeps zero and negative sizes away from the font code.
        if (number(object, "fontSize", f, where)) button->setTitleFontSize(std::max(1.0f, f));
        if (color(object, "textColor", c, where)) button->setTitleColor(Color3B{c.r, c.g, c.b});
        if (text(object, "text", str, where)) button->setTitleText(str);
        if (boolean(object, "scaleOnPress", flag, where)) button->setPressedActionEnabled(flag);
    } else if (auto* label = dynamic_cast<Text*>(&node)) {
        if (text(object, "font", str, where)) label->setFontName(str);
        if (number(object, "fontSize", f, where)) label->setFontSize(std::max(1.0f, f));
        if (text(object, "text", str, where)) label->setString(str);
        if (color(object, "textColor", c, where)) label->setTextColor(c);
        if (text(object, "hAlign", str, where)) {
            // Any other word, misspelt ones included, means left.
            label->setTextHorizontalAlignment(str == "center" ? TextHAlign::Center
                                              : str == "right" ? TextHAlign::Right
                                                               : TextHAlign::Left);
        }
        if (text(object, "vAlign", str, where)) {
            // Likewise, anything but \"center\" and \"bottom\" means top.
            label->setTextVerticalAlignment(str == "center" ? TextVAlign::Center
                                            : str == "bottom" ? TextVAlign::Bottom
                                                              : TextVAlign::Top);
        }
        if (pair(object, "areaSize", v, where)) label->setTextAreaSize(Size{std::max(0.0f, v.x), std::max(0.0f, v.y)});
        // An empty object is enough for an outline: width 1 in opaque black. A value that is not
        // an object is ignored without a log line.
        if (const Value* outline = member(object, "outline"); outline != nullptr && outline->IsObject()) {
            int width = 1;
            integer(*outline, "width", width, where);
            Color4B outlineColor{0, 0, 0, 255};
            color(*outline, "color", outlineColor, where);
            // A width of 100 becomes 64 and a negative one becomes 0.
            label->enableOutline(outlineColor, std::clamp(width, 0, 64));
        }
    } else if (auto* bmText = dynamic_cast<TextBMFont*>(&node)) {
        if (text(object, "text", str, where)) bmText->setString(str);
        if (text(object, "font", str, where)) bmText->setFntFile(str);
    } else if (auto* slider = dynamic_cast<Slider*>(&node)) {
        if (picture(object, "barFrame", "barFile", name, type, where)) slider->loadBarTexture(name, type);
        if (picture(object, "progressFrame", "progressFile", name, type, where)) {
            slider->loadProgressBarTexture(name, type);
        }
        if (picture(object, "ballFrame", "ballFile", name, type, where)) slider->loadSlidBallTextures(name, type);
        int percent = 0;
        if (integer(object, "percent", percent, where)) slider->setPercent(percent);
    } else if (auto* layout = dynamic_cast<Layout*>(&node)) {
        // Giving a colour also switches the fill on. Its fourth number is the fill's opacity, and
        // with three numbers the fill is opaque.
        if (color(object, "backgroundColor", c, where)) {
            layout->setBackGroundColorType(Layout::BackgroundColorType::Solid);
            layout->setBackGroundColor(Color3B{c.r, c.g, c.b});
            layout->setBackGroundColorOpacity(c.a);
        }
        int opacity = 0;
        // Read after the colour, so it wins over the fourth number: [0, 0, 0, 128] with a
        // backgroundOpacity of 200 ends at 200. On its own it does not switch the fill on.
        if (integer(object, "backgroundOpacity", opacity, where)) {
            layout->setBackGroundColorOpacity(static_cast<uint8_t>(std::clamp(opacity, 0, 255)));
        }
        if (boolean(object, "clipping", flag, where)) layout->setClippingEnabled(flag);
        // Creates the background sprite if there is none yet, so insets and slicing are in place
        // when the picture is loaded below.
        if (rect(object, "capInsets", r, where)) layout->setBackGroundImageCapInsets(r);
        if (boolean(object, "scale9", flag, where)) layout->setBackGroundImageScale9Enabled(flag);
        if (picture(object, "backgroundFrame", "backgroundFile", name, type, where)) {
            layout->setBackGroundImage(name, type);
        }
        // Scrolling kinds are handled inside the panel branch, so the background and clipping
        // members apply to them too.
        if (auto* scroll = dynamic_cast<ScrollView*>(&node)) {
            // A ListView keeps its own direction; the member is still read, so a wrong type is
            // logged, but its value is not used.
            if (text(object, "direction", str, where) && dynamic_cast<ListView*>(&node) == nullptr) {
                scroll->setDirection(str == "horizontal" ? ScrollView::Direction::Horizontal
                                     : str == "both"     ? ScrollView::Direction::Both
                                                         : ScrollView::Direction::Vertical);
            }
            if (boolean(object, "bounce", flag, where)) scroll->setBounceEnabled(flag);
            if (pair(object, "innerSize", v, where)) {
                // The view's own size comes later with the common members; keep the top in sight then.
                scroll->setInnerContainerSize(Size{std::max(0.0f, v.x), std::max(0.0f, v.y)});
            }
            // The cast is tested first, so on a plain ScrollView \"itemsMargin\" is not even read.
            if (auto* list = dynamic_cast<ListView*>(&node); list != nullptr && number(object, "itemsMargin", f, where)) {
                list->setItemsMargin(std::max(0.0f, f));
            }
        }
    }
}

template <class T, class Read>
void Builder::keyFrames(const Value& track, const char* key, std::vector<TimelineTrack::Key<T>>& out, Read read)
{
    // A missing key leaves `out` empty, and applyFrame() then does not touch that property of the
    // node.
    const Value* keys = member(track, key);
    if (keys == nullptr) {
        return;
    }
    if (!keys->IsArray()) {
        problem("timeline", (std::string("\"") + key + "\" should be an array of key frames").c_str());
        return;
    }
    for (const Value& entry : keys->GetArray()) {
        TimelineTrack::Key<T> frame;
        // The tests run left to right: `read` may index the entry because it is already known to
        // be an array of at least two.
        if (!entry.IsArray() || entry.Size() < 2 || !entry[0].IsNumber() || !read(entry, frame.value)) {
            problem("timeline", (std::string("a bad \"") + key + "\" key frame").c_str());
            continue;
        }
        // Frames before the start move to 0: a key at -5 becomes a key at 0.
        frame.frame = std::clamp(clampInt(entry[0]), 0, 1000000);
        out.push_back(frame);
    }
    // interpolate() needs ascending frames, whatever order the file has. Being stable, the sort
    // keeps keys on the same frame in file order, so the later one wins in stepKey().
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
}

// Returns a usable timeline whatever the input, with bad parts logged and left out. The duration
// is read first because the named ranges are clamped to it.
std::shared_ptr<const TimelineData> Builder::parseTimeline(const Value& object)
{
    auto data = std::make_shared<TimelineData>();
    if (!object.IsObject()) {
        problem("timeline", "should be an object");
        return data;
    }
    int duration = 0;
    integer(object, "duration", duration, "timeline");
    data->duration = std::clamp(duration, 0, 1000000);
    float fps = 60.0f;
    // step() multiplies by fps, so 0 would freeze the timeline and a negative value would run it
    // backwards.
    if (number(object, "fps", fps, "timeline") && fps <= 0.0f) {
        problem("timeline", "\"fps\" should be above 0; 60 used");
        fps = 60.0f;
    }
    data->fps = fps;
    if (const Value* animations = member(object, "animations"); animations != nullptr && animations->IsObject()) {
        for (const auto& entry : animations->GetObject()) {
            const Value& range = entry.value;
            if (!range.IsArray() || range.Size() != 2 || !range[0].IsNumber() || !range[1].IsNumber()) {
                problem("timeline", "an animation should be [first, last]");
                continue;
            }
            // With a duration of 100, [10, 500] becomes 10 to 100. A first frame after the last is
            // stored as it stands; gotoFrameAndPlay() raises the end to the start. A repeated name
            // replaces the earlier range.
            data->animations[entry.name.GetString()] = {std::clamp(clampInt(range[0]), 0, data->duration),
                                                        std::clamp(clampInt(range[1]), 0, data->duration)};
        }
    }
    const Value* tracks = member(object, "tracks");
    if (tracks == nullptr) {
        return data;
    }
    if (!tracks->IsArray()) {
        problem("timeline", "\"tracks\" should be an array");
        return data;
    }
    // Used for scale: [10, 2] means a scale of 2 on both axes at frame 10, and [10, 2, 3] sets x
    // and y separately.
    const auto readVec2 = [](const Value& e, Vec2& out) {
        if (e.Size() == 2 && e[1].IsNumber()) {
            const float s = clampCoordinate(e[1].GetDouble());
            out = Vec2{s, s};
            return true;
        }
        if (e.Size() == 3 && e[1].IsNumber() && e[2].IsNumber()) {
            out = Vec2{clampCoordinate(e[1].GetDouble()), clampCoordinate(e[2].GetDouble())};
            return true;
        }
        return false;
    };
    // A position needs both coordinates, so the short form for scale is refused here.
    const auto readPoint = [](const Value& e, Vec2& out) {
        if (e.Size() != 3 || !e[1].IsNumber() || !e[2].IsNumber()) {
            return false;
        }
        out = Vec2{clampCoordinate(e[1].GetDouble()), clampCoordinate(e[2].GetDouble())};
        return true;
    };
    // Also reads opacity, which is not limited to 0 to 255 here; applyFrame() does that after
    // blending.
    const auto readFloat = [](const Value& e, float& out) {
        if (e.Size() != 2 || !e[1].IsNumber()) {
            return false;
        }
        out = clampCoordinate(e[1].GetDouble());
        return true;
    };
    const auto readBool = [](const Value& e, bool& out) {
        if (e.Size() != 2 || !e[1].IsBool()) {
            return false;
        }
        out = e[1].GetBool();
        return true;
    };
    // The string is a picture's atlas frame name, not to be confused with the frame number in the
    // entry's first element.
    const auto readString = [](const Value& e, std::string& out) {
        if (e.Size() != 2 || !e[1].IsString()) {
            return false;
        }
        out.assign(e[1].GetString(), e[1].GetStringLength());
        return true;
    };
    for (const Value& entry : tracks->GetArray()) {
        if (!entry.IsObject()) {
            problem("timeline", "a track is not an object");
            continue;
        }
        TimelineTrack track;
        // Without \"node\" the name stays empty, and the track then drives the timeline's target
        // itself.
        text(entry, "node", track.node, "timeline");
        keyFrames(entry, "position", track.position, readPoint);
        keyFrames(entry, "scale", track.scale, readVec2);
        keyFrames(entry, "rotation", track.rotation, readFloat);
        keyFrames(entry, "opacity", track.opacity, readFloat);
        keyFrames(entry, "visible", track.visible, readBool);
        keyFrames(entry, "frame", track.frame, readString);
        // Added even when none of its keys could be read; applyFrame() has nothing to set for such
        // a track.
        data->tracks.push_back(std::move(track));
    }
    return data;
}

// Parses the text into `document`; false (logged) when it is not a JSON object.
bool parse(const std::string& json, const std::string& sourceName, rapidjson::Document& document)
{
    // Iterative: a deeply nested file must not exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    // After a parse error the document must not be read as a layout, so callers stop when this
    // returns false.
    if (document.HasParseError()) {
        logError("layout %s: bad JSON at byte %zu: %s", sourceName.c_str(), document.GetErrorOffset(),
                 rapidjson::GetParseError_En(document.GetParseError()));
        return false;
    }
    // member() needs an object, and both callers that look up members in the document rely on this
    // check.
    if (!document.IsObject()) {
        logError("layout %s: the top level should be an object", sourceName.c_str());
        return false;
    }
    return true;
}

bool readLayoutFile(const std::string& file, std::string& contents)
{
    if (!FileUtils::getInstance()->readFile(file, contents)) {
        logError("layout %s: file not found or unreadable", file.c_str());
        return false;
    }
    return true;
}

} // namespace

// Does not report failure through the result: on bad JSON the caller gets an empty root, and the
// log has the reason.
Node* loadLayoutFromText(const std::string& json, const std::string& sourceName)
{
    LayoutRoot* root = LayoutRoot::create();
    rapidjson::Document document;
    if (root == nullptr || !parse(json, sourceName, document)) {
        // A plain node stands in when the root itself could not be made.
        return root != nullptr ? static_cast<Node*>(root) : Node::create();
    }
    IncludeState includes;
    // Listing the source as open lets buildInclude() catch a file that includes itself directly.
    includes.open.push_back(sourceName);
    // The root's children count as depth 1.
    Builder(sourceName, *root, includes).buildRoot(document, 1);
    return root;
}

Node* loadLayout(const std::string& file)
{
    std::string contents;
    if (!readLayoutFile(file, contents)) {
        // Same outcome as for bad JSON: an empty root to attach, not null. readLayoutFile() has
        // logged the cause.
        Node* empty = LayoutRoot::create();
        return empty != nullptr ? empty : Node::create();
    }
    return loadLayoutFromText(contents, file);
}

// Reads only the \"timeline\" member of a layout file; none of its nodes are built. The result can
// be run on a tree that comes from elsewhere, as the tracks find their nodes by name or path.
ActionTimeline* loadTimeline(const std::string& file)
{
    std::string contents;
    rapidjson::Document document;
    std::shared_ptr<const TimelineData> data;
    if (readLayoutFile(file, contents) && parse(contents, file, document)) {
        if (const Value* timeline = member(document, "timeline")) {
            // The Builder's constructor wants a root, but parseTimeline() does not touch it.
            LayoutRoot* scratch = LayoutRoot::create();
            IncludeState includes;
            data = Builder(file, *scratch, includes).parseTimeline(*timeline);
        } else {
            logError("layout %s: no timeline", file.c_str());
        }
    }
    // init() refuses null data, so a failed load uses an empty timeline with duration 0 and no
    // tracks.
    return ActionTimeline::create(data ? data : std::make_shared<const TimelineData>());
}

ActionTimeline* getTimeline(Node* root)
{
    auto* layoutRoot = dynamic_cast<LayoutRoot*>(root);
    // The cast yields null both for a null root and for a node that is not a LayoutRoot, and the
    // caller then gets null as well.
    return layoutRoot != nullptr ? layoutRoot->createTimeline() : nullptr;
}

} // namespace engine::ui
