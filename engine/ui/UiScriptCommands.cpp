/*
 * Provides the script command that taps a widget. It resolves the argument to a widget in the
 * running scene, checks that it is visible, then sends a press and a release at its centre with
 * frames run in between. Each failure sets the error text and returns false before any input is
 * sent.
 */
#include "engine/ui/UiScriptCommands.h"

#include <string>

#include "engine/input/EventDispatcher.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiHelper.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {

// "panel/btnOk" may start anywhere in the tree: the first node named like the
// first step whose remaining path resolves.
Node* findAnywhere(Node& node, const std::string& first, const std::string& rest)
{
    // A match whose remaining path fails does not end the search: if two nodes are named "panel"
    // and only the second holds "btnOk", "panel/btnOk" still finds it.
    if (node.getName() == first) {
        if (Node* found = findByPath(&node, rest)) {
            return found;
        }
    }
    for (Node* child : node.getChildren()) {
        if (Node* found = findAnywhere(*child, first, rest)) {
            return found;
        }
    }
    return nullptr;
}

bool click(ScriptRunner& runner, const ScriptLine& line, std::string& error)
{
    if (line.args.size() != 1) {
        error = "click takes one widget name or path";
        return false;
    }
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        error = "no running scene";
        return false;
    }
    const std::string& path = line.args[0];
    const size_t slash = path.find('/');
    // "panel/btnOk" splits into "panel" and "btnOk". Both searches accept any node type, so the
    // cast below decides whether the result is a widget.
    Node* node = slash == std::string::npos ? seekNodeByName(scene, path)
                                            : findAnywhere(*scene, path.substr(0, slash), path.substr(slash + 1));
    auto* widget = dynamic_cast<Widget*>(node);
    if (widget == nullptr) {
        error = "no widget " + path;
        return false;
    }
    if (!widget->isVisibleInTree()) {
        error = "widget " + path + " is not visible";
        return false;
    }
    const Size& size = widget->getContentSize();
    // The centre is a copy in world space. Nothing after this line uses the widget, which its own
    // handlers may remove during the tap.
    const Vec2 centre = widget->convertToWorldSpace(Vec2{size.width * 0.5f, size.height * 0.5f});
    EventDispatcher& input = *Director::getInstance()->getEventDispatcher();
    // Like a tap: a frame between press and release, and one after.
    input.dispatchTouchBegan(centre);
    runner.advanceFrames(1);
    input.dispatchTouchEnded(centre);
    runner.advanceFrames(1);
    // Success means the tap was sent, not that this widget took it.
    return true;
}

} // namespace

void registerUiScriptCommands(ScriptRunner& runner)
{
    // The lambda keeps a reference to the runner, because click needs it to advance frames.
    runner.addCommand("click", [&runner](const ScriptLine& line, std::string& error) {
        return click(runner, line, error);
    });
}

} // namespace engine::ui
