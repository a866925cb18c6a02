#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Node.h"

namespace engine {

// Draws its children only inside the stencil's first polygon. The stencil is
// placed as if it were a child, but is not drawn itself.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(DrawNode* stencil);
    bool init() override;
    bool init(DrawNode* stencil);

    void setStencil(DrawNode* stencil);
    DrawNode* getStencil() const { return stencil_.get(); }
    // Kept for layouts that set them; a polygon stencil has no alpha and is never inverted here.
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    // The stencil polygon in world points for the given transform of this node; empty when none.
    std::vector<Vec2> stencilPolygon(const AffineTransform& nodeToWorld) const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const DrawContext& parent) override;
    const char* getDescription() const override { return "ClippingNode"; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    ClippingNode() = default;
    ~ClippingNode() override = default;

private:
    RefPtr<DrawNode> stencil_;
    float alphaThreshold_ = 1.0f;
};

} // namespace engine
