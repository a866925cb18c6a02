/*
 * Resizes and positions nodes from their parent's content size, using fractions of it and
 * distances from its edges. A root holds a list of nodes with their placements, and layoutSubtree
 * runs applyPlacement over those below a given node, then does the same for included roots. Nodes
 * and included roots are held weakly, so the lists don't keep them alive.
 */
#include "engine/ui/LayoutRoot.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

// Walks up the parents, so a node counts as inside itself.
bool isInside(const Node& node, const Node& subtree)
{
    for (const Node* up = &node; up != nullptr; up = up->getParent()) {
        if (up == &subtree) {
            return true;
        }
    }
    return false;
}

// Scale of one axis as drawn; a zero scale counts as 1 so a hidden node keeps its size.
float drawnScale(float scale)
{
    const float magnitude = std::fabs(scale);
    return magnitude > 1.0e-6f ? magnitude : 1.0f;
}

} // namespace

void applyPlacement(Node& node, const PercentPlacement& p)
{
    const Node* parent = node.getParent();
    if (parent == nullptr) {
        return;
    }
    const Size& parentSize = parent->getContentSize();
    Size size = node.getContentSize();
    if (p.width) size.width = *p.width * parentSize.width;
    if (p.height) size.height = *p.height * parentSize.height;
    const float scaleX = drawnScale(node.getScaleX());
    const float scaleY = drawnScale(node.getScaleY());
    // Two opposite edges override a fractional size. Dividing by the scale makes the drawn size
    // fill the gap: parent 400, left and right 50, scale 2 gives width 150, drawn as 300.
    if (p.left && p.right) size.width = std::max(0.0f, (parentSize.width - *p.left - *p.right) / scaleX);
    if (p.top && p.bottom) size.height = std::max(0.0f, (parentSize.height - *p.top - *p.bottom) / scaleY);
    if (p.width || p.height || (p.left && p.right) || (p.top && p.bottom)) {
        node.setContentSize(size);
    }
    // The node's own size may differ from the asked one (a text keeps its text's size).
    size = node.getContentSize();
    const Vec2 anchor = node.isIgnoreAnchorPointForPosition() ? Vec2{} : node.getAnchorPoint();
    Vec2 position = node.getPosition();
    if (p.x) position.x = *p.x * parentSize.width;
    if (p.y) position.y = *p.y * parentSize.height;
    // Left wins over right, and either wins over the fractional x. With parent 400, right 20,
    // width 100, anchor 0.5 and scale 1, x is 330, so the right edge lands at 380.
    if (p.left) {
        position.x = *p.left + anchor.x * size.width * scaleX;
    } else if (p.right) {
        position.x = parentSize.width - *p.right - (1.0f - anchor.x) * size.width * scaleX;
    }
    if (p.bottom) {
        position.y = *p.bottom + anchor.y * size.height * scaleY;
    } else if (p.top) {
        position.y = parentSize.height - *p.top - (1.0f - anchor.y) * size.height * scaleY;
    }
    if (p.x || p.y || p.left || p.right || p.top || p.bottom) {
        node.setPosition(position);
    }
}

LayoutRoot* LayoutRoot::create()
{
    return createAutoreleased<LayoutRoot>();
}

bool LayoutRoot::init()
{
    return Node::init();
}

void LayoutRoot::addPlacement(Node& node, const PercentPlacement& placement)
{
    placements_.push_back(Entry{WeakPtr<Node>(&node), placement});
}

void LayoutRoot::addIncluded(LayoutRoot& included)
{
    included_.emplace_back(&included);
}

void LayoutRoot::layoutSubtree(const Node& subtree)
{
    // Entries were added parents first, so a parent's new size is known before its children use it.
    for (const Entry& entry : placements_) {
        Node* node = entry.node.get();
        // The subtree's top node keeps its current size and position; only nodes below it are
        // placed.
        if (node == nullptr || node == &subtree || node->getParent() == nullptr || !isInside(*node, subtree)) {
            continue;
        }
        applyPlacement(*node, entry.placement);
    }
    // Runs after the loop because an included root may itself have just been resized, and its
    // contents measure against that size.
    for (const WeakPtr<LayoutRoot>& weak : included_) {
        LayoutRoot* included = weak.get();
        if (included != nullptr && included != this && isInside(*included, subtree)) {
            included->layoutSubtree(*included);
        }
    }
}

ActionTimeline* LayoutRoot::createTimeline() const
{
    // Null when there is no timeline data.
    return timelineData_ ? ActionTimeline::create(timelineData_) : nullptr;
}

} // namespace engine::ui
