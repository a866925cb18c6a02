/*
 * Limits the drawing of a node and its children to the shape of a stencil. setStencil does not add
 * the stencil as a child, so this class passes enter, exit and cleanup on to it. On each visit the
 * stencil's first polygon is taken to world space and pushed as a clip around the normal drawing.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/scene/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create()
{
    return createAutoreleased<ClippingNode>();
}

ClippingNode* ClippingNode::create(DrawNode* stencil)
{
    return createAutoreleased<ClippingNode>(stencil);
}

bool ClippingNode::init()
{
    return Node::init();
}

bool ClippingNode::init(DrawNode* stencil)
{
    if (!init()) {
        return false;
    }
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(DrawNode* stencil)
{
    // The old stencil exits before it is replaced, and the new one enters only if this node is
    // running; otherwise onEnter does it later.
    if (stencil_ && isRunning()) {
        stencil_->onExit();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
    }
}

std::vector<Vec2> ClippingNode::stencilPolygon(const AffineTransform& nodeToWorld) const
{
    if (!stencil_ || stencil_->getPolygons().empty()) {
        return {};
    }
    // Combines the stencil's own transform with this node's, so moving either one moves the mask.
    const AffineTransform stencilToWorld = nodeToWorld.concat(stencil_->getNodeToParentTransform());
    std::vector<Vec2> polygon;
    for (const Vec2& p : stencil_->getPolygons().front()) {
        polygon.push_back(stencilToWorld.apply(p));
    }
    return polygon;
}

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (stencil_) {
        stencil_->onEnter();
    }
}

void ClippingNode::onExit()
{
    if (stencil_) {
        stencil_->onExit();
    }
    Node::onExit();
}

void ClippingNode::cleanup()
{
    if (stencil_) {
        stencil_->cleanup();
    }
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const DrawContext& parent)
{
    if (!isVisible()) {
        return;
    }
    const std::vector<Vec2> polygon = stencilPolygon(parent.transform.concat(getNodeToParentTransform()));
    if (polygon.empty()) {
        // No stencil shape: nothing is masked.
        Node::visit(renderer, parent);
        return;
    }
    renderer.pushClipPolygon(polygon);
    Node::visit(renderer, parent);
    // Has to match the push above, or the clip would also apply to whatever is drawn next.
    renderer.popClipPolygon();
}

} // namespace engine
