#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine::ui {
class Text;
class TextBMFont;
class Widget;
} // namespace engine::ui

namespace game {

// The node at `path` under a loaded layout's root, without logging: "panel/btnOk" walks direct
// children step by step; a bare name is a direct child of the root, else the first node of that
// name depth first. Null when there is none. --validate-data checks layouts with the same rule.
engine::Node* findLayoutNode(engine::Node* root, const std::string& path);

// One log line "FILE: no widget PATH" (node null) or "FILE: widget PATH is a KIND, not the kind
// the code wants".
void logMissingWidget(const char* layoutFile, const std::string& path, const engine::Node* found);

// The widget at `path` as a T, or null after one logged line naming the file and the path.
// Screens carry on without it: every helper below takes null.
template <class T>
T* findWidget(engine::Node* root, const std::string& path, const char* layoutFile)
{
    engine::Node* node = findLayoutNode(root, path);
    T* typed = dynamic_cast<T*>(node);
    if (typed == nullptr) {
        logMissingWidget(layoutFile, path, node);
    }
    return typed;
}

// Calls `handler` when a touch that began on the widget ends on it (its click). Turns the
// widget's touch on. Null widget: nothing.
void onClick(engine::ui::Widget* widget, std::function<void()> handler);

// Null-safe setters for the common wiring steps.
void setText(engine::ui::Text* text, const std::string& value);
void setText(engine::ui::TextBMFont* text, const std::string& value);
void setVisible(engine::Node* node, bool visible);
// A button caption at the wanted scale, or smaller where it would spill out of its parent button.
void fitCaption(engine::Node* label, float wanted);

} // namespace game
