/*
 * Stacks widgets from top to bottom inside the inner container that ScrollView drags. items_ keeps
 * the order while the inner container holds the same widgets as children, so adding or removing an
 * item changes both and ends in refresh(). That method works out the total height and places the
 * items again from the top.
 */
#include "engine/ui/ListView.h"

namespace engine::ui {

ListView* ListView::create()
{
    return createAutoreleased<ListView>();
}

bool ListView::init()
{
    if (!ScrollView::init()) {
        return false;
    }
    setDirection(Direction::Vertical);
    return true;
}

void ListView::pushBackCustomItem(Widget* item)
{
    insertCustomItem(item, items_.size());
}

void ListView::insertCustomItem(Widget* item, size_t index)
{
    if (item == nullptr || items_.contains(item)) {
        return;
    }
    // Holds the item while it is taken from its old parent and given to the new one.
    const RefPtr<Widget> keep(item);
    if (index >= items_.size()) {
        items_.pushBack(item);
    } else {
        // RefVector has no insert: rebuild around the new item.
        RefVector<Widget> reordered;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (i == index) {
                reordered.pushBack(item);
            }
            reordered.pushBack(items_[i]);
        }
        items_ = reordered;
    }
    if (item->getParent() != nullptr) {
        item->removeFromParentAndCleanup(false);
    }
    inner_->addChild(item);
    refresh();
}

void ListView::removeItem(size_t index)
{
    if (index >= items_.size()) {
        return;
    }
    // erase() drops the list's own reference, so this one keeps the item valid for the parent
    // check and the removal.
    const RefPtr<Widget> item(items_[index]);
    items_.erase(index);
    // An item that has since been moved to another parent is left there.
    if (item->getParent() == inner_.get()) {
        inner_->removeChild(item.get(), true);
    }
    refresh();
}

void ListView::removeLastItem()
{
    if (!items_.empty()) {
        removeItem(items_.size() - 1);
    }
}

void ListView::removeAllItems()
{
    const RefVector<Widget> old = items_;
    items_.clear();
    for (Widget* item : old) {
        if (item->getParent() == inner_.get()) {
            inner_->removeChild(item, true);
        }
    }
    refresh();
}

Widget* ListView::getItem(size_t index) const
{
    return index < items_.size() ? items_[index] : nullptr;
}

long ListView::getIndex(const Widget* item) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == item) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void ListView::setItemsMargin(float margin)
{
    itemsMargin_ = margin;
    refresh();
}

void ListView::setContentSize(const Size& size)
{
    ScrollView::setContentSize(size);
    if (inner_) {
        refresh();
    }
}

void ListView::refresh()
{
    float total = 0.0f;
    for (size_t i = 0; i < items_.size(); ++i) {
        total += items_[i]->getContentSize().height + (i > 0 ? itemsMargin_ : 0.0f);
    }
    setInnerContainerSize(Size{getContentSize().width, total});
    // Read back rather than taken from total, because the container is never shorter than the
    // view. In a view 100 high, two items of 20 with a margin of 5 total 45, yet the slots start
    // at 100: the first spans 80 to 100, the second 55 to 75.
    float top = getInnerContainerSize().height;
    for (Widget* item : items_) {
        const Size& size = item->getContentSize();
        const Vec2& anchor = item->getAnchorPoint();
        item->setPosition(Vec2{anchor.x * size.width, top - size.height + anchor.y * size.height});
        top -= size.height + itemsMargin_;
    }
}

} // namespace engine::ui
