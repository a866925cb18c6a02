#include "engine/ui/LayoutRoot.h"

namespace engine::ui {

namespace {

bool isInside(const Node& node, const Node& subtree)
{
    for (const Node* up = &node; up != nullptr; up = up->getParent()) {
        if (up == &subtree) {
            return true;
        }
    }
    return false;
}

} // namespace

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

void LayoutRoot::layoutSubtree(const Node& subtree)
{
    // Entries were added parents first, so a parent's new size is known before its children use it.
    for (const Entry& entry : placements_) {
        Node* node = entry.node.get();
        if (node == nullptr || node == &subtree || node->getParent() == nullptr || !isInside(*node, subtree)) {
            continue;
        }
        const Size& parentSize = node->getParent()->getContentSize();
        const PercentPlacement& p = entry.placement;
        if (p.width || p.height) {
            const Size& size = node->getContentSize();
            node->setContentSize(Size{p.width ? *p.width * parentSize.width : size.width,
                                      p.height ? *p.height * parentSize.height : size.height});
        }
        if (p.x || p.y) {
            const Vec2& position = node->getPosition();
            node->setPosition(Vec2{p.x ? *p.x * parentSize.width : position.x,
                                   p.y ? *p.y * parentSize.height : position.y});
        }
    }
}

ActionTimeline* LayoutRoot::createTimeline() const
{
    return timelineData_ ? ActionTimeline::create(timelineData_) : nullptr;
}

} // namespace engine::ui
