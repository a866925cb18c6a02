#pragma once

#include <string>

namespace engine {
class Node;
}

namespace engine::ui {

class Widget;

// First widget with the name, depth first (the root itself included); null when none.
Widget* seekByName(Node* root, const std::string& name);
// Same for any node.
Node* seekNodeByName(Node* root, const std::string& name);
// "panel/btnOk": each step is a direct child (a scroll view's items count as its
// children); "" is the root itself; null when a step is missing.
Node* findByPath(Node* root, const std::string& path);
// Recomputes the percent positions and sizes under `node` from its current
// size and its children's (after the game changed a loaded layout's size).
void doLayout(Node* node);

} // namespace engine::ui
