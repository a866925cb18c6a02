#pragma once

#include <cstddef>

#include "engine/base/RefVector.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {

// A vertical scroll view whose items stack from the top down. Each item
// takes a slot as tall as its unscaled content height, then the margin;
// the item sits in its slot by its anchor point, at the left edge.
class ListView : public ScrollView {
public:
    static ListView* create();
    bool init() override;

    void pushBackCustomItem(Widget* item);
    // index past the end appends.
    void insertCustomItem(Widget* item, size_t index);
    void removeItem(size_t index);
    void removeLastItem();
    void removeAllItems();
    const RefVector<Widget>& getItems() const { return items_; }
    // Null when out of range.
    Widget* getItem(size_t index) const;
    // The item's index, or -1.
    long getIndex(const Widget* item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return itemsMargin_; }
    // Lays the items out again (after an item changed size).
    void refresh();

    void setContentSize(const Size& size) override;
    const char* getDescription() const override { return "ListView"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    ListView() = default;

    RefVector<Widget> items_;
    float itemsMargin_ = 0.0f;
};

} // namespace engine::ui
