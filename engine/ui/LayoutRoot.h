#pragma once

#include <optional>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/ui/ActionTimeline.h"

namespace engine::ui {

// Placement of a loaded node relative to its parent's size; an unset axis stays absolute.
// Margins (points from the parent's edge to the node's scaled box) win over the percent members
// of their axis; left and right together stretch the width, top and bottom the height.
struct PercentPlacement {
    std::optional<float> x;
    std::optional<float> y;
    std::optional<float> width;
    std::optional<float> height;
    std::optional<float> left;
    std::optional<float> right;
    std::optional<float> top;
    std::optional<float> bottom;

    bool empty() const { return !x && !y && !width && !height && !left && !right && !top && !bottom; }
};

// Places and sizes the node inside its parent's current size (nothing without a parent).
void applyPlacement(Node& node, const PercentPlacement& placement);

// Root of a loaded layout: keeps which nodes follow their parent's size
// (so doLayout can place them again) and the layout's timeline.
class LayoutRoot : public Node {
public:
    static LayoutRoot* create();
    bool init() override;

    void addPlacement(Node& node, const PercentPlacement& placement);
    // A layout included into this one (its own root); laid out after this one's placements.
    void addIncluded(LayoutRoot& included);
    // Applies the placements of `subtree` and everything under it, parents first, then those of
    // the included layouts inside it.
    void layoutSubtree(const Node& subtree);

    void setTimelineData(std::shared_ptr<const TimelineData> data) { timelineData_ = std::move(data); }
    const std::shared_ptr<const TimelineData>& getTimelineData() const { return timelineData_; }
    // A fresh timeline of this layout (to run on this root), or null when it has none.
    ActionTimeline* createTimeline() const;

    const char* getDescription() const override { return "Layout"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    LayoutRoot() = default;

private:
    struct Entry {
        WeakPtr<Node> node;
        PercentPlacement placement;
    };
    std::vector<Entry> placements_;
    std::vector<WeakPtr<LayoutRoot>> included_;
    std::shared_ptr<const TimelineData> timelineData_;
};

} // namespace engine::ui
