/*
 * Finds nodes in a tree by name or by slash path, and starts a relayout. The two name searches
 * share one walk that tests a node before its children and differ only in their predicate. The
 * path lookup goes down one step at a time and does not back up to try another node of the same
 * name. A null root gives null.
 */
#include "engine/ui/UiHelper.h"

#include "engine/ui/LayoutRoot.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {

template <class Pred>
Node* seekDepthFirst(Node* node, const Pred& pred)
{
    if (node == nullptr) {
        return nullptr;
    }
    if (pred(*node)) {
        return node;
    }
    for (Node* child : node->getChildren()) {
        if (Node* found = seekDepthFirst(child, pred)) {
            return found;
        }
    }
    return nullptr;
}

Node* childNamed(Node& parent, const std::string& name)
{
    // A direct child wins over an item of the same name in the scroll view's inner container.
    if (Node* child = parent.getChildByName(name)) {
        return child;
    }
    if (auto* scroll = dynamic_cast<ScrollView*>(&parent)) {
        return scroll->getInnerContainer()->getChildByName(name);
    }
    return nullptr;
}

} // namespace

Widget* seekByName(Node* root, const std::string& name)
{
    return static_cast<Widget*>(seekDepthFirst(root, [&name](const Node& node) {
        // The type test belongs to the predicate: a plain node with the right name does not stop
        // the search, and the static_cast above is valid for whatever is found.
        return node.getName() == name && dynamic_cast<const Widget*>(&node) != nullptr;
    }));
}

Node* seekNodeByName(Node* root, const std::string& name)
{
    return seekDepthFirst(root, [&name](const Node& node) { return node.getName() == name; });
}

Node* findByPath(Node* root, const std::string& path)
{
    Node* node = root;
    size_t start = 0;
    while (node != nullptr && start < path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        // Empty steps are skipped, so "/a//b/" resolves like "a/b".
        if (end > start) {
            node = childNamed(*node, path.substr(start, end - start));
        }
        start = end + 1;
    }
    return node;
}

void doLayout(Node* node)
{
    // The walk starts at the node itself and uses the nearest LayoutRoot; without one nothing
    // happens.
    for (Node* up = node; up != nullptr; up = up->getParent()) {
        if (auto* root = dynamic_cast<LayoutRoot*>(up)) {
            root->layoutSubtree(*node);
            return;
        }
    }
}

} // namespace engine::ui
