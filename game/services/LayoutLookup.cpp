/*
 * Looks up layout nodes by path and wires them up so that a missing widget costs a log line, not a
 * crash. The header's findWidget calls findLayoutNode, casts the result and passes a failure to
 * logMissingWidget. Its pointer, null or not, can then go straight to the helpers here.
 */
#include "game/services/LayoutLookup.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "engine/ui/Widget.h"

namespace game {

engine::Node* findLayoutNode(engine::Node* root, const std::string& path)
{
    if (root == nullptr) {
        return nullptr;
    }
    if (engine::Node* node = engine::ui::findByPath(root, path)) {
        return node;
    }
    // A path with a slash names one exact place, so "panel/btnOk" gives null when panel has no
    // btnOk, even if another branch has one.
    if (path.find('/') != std::string::npos || path.empty()) {
        return nullptr;
    }
    return engine::ui::seekNodeByName(root, path);
}

void logMissingWidget(const char* layoutFile, const std::string& path, const engine::Node* found)
{
    const char* file = layoutFile != nullptr ? layoutFile : "layout";
    if (found == nullptr) {
        engine::logError("%s: no widget %s", file, path.c_str());
    } else {
        engine::logError("%s: widget %s is a %s, not the kind the code wants", file, path.c_str(),
                         found->getDescription());
    }
}

void onClick(engine::ui::Widget* widget, std::function<void()> handler)
{
    if (widget == nullptr) {
        return;
    }
    widget->setTouchEnabled(true);
    // The listener owns the handler, so whatever that captures by reference must live as long as
    // the widget can be clicked. Calling an empty std::function would throw, hence the test.
    widget->addClickEventListener([handler = std::move(handler)](engine::Ref*) {
        if (handler) {
            handler();
        }
    });
}

void setText(engine::ui::Text* text, const std::string& value)
{
    if (text != nullptr) {
        text->setString(value);
    }
}

void setText(engine::ui::TextBMFont* text, const std::string& value)
{
    if (text != nullptr) {
        text->setString(value);
    }
}

void setVisible(engine::Node* node, bool visible)
{
    if (node != nullptr) {
        node->setVisible(visible);
    }
}

void fitCaption(engine::Node* label, float wanted)
{
    if (label == nullptr) {
        return;
    }
    const engine::Node* const button = label->getParent();
    const engine::Size text = label->getContentSize();
    float scale = wanted;
    // An empty caption has no width to divide by and keeps the wanted scale.
    if (button != nullptr && text.width > 0.0f && text.height > 0.0f) {
        const engine::Size room = button->getContentSize();
        // The tightest limit wins. Text 188 by 19 in a 100 by 40 button, wanted 1.0, gives
        // min(1.0, 94/188, 38/19) = 0.5.
        scale = std::min({wanted, (room.width - 6.0f) / text.width, (room.height - 2.0f) / text.height});
    }
    label->setScale(scale);
}

} // namespace game
