/*
 * Assigns positions in rows, then reports the smallest sheet that holds them. The boxes come back
 * reordered, so callers must find them by name.
 */
#include "ShelfPacker.h"

#include <algorithm>

namespace assetgen {

bool ShelfPacker::pack(std::vector<PackedBox>& boxes, int& sheetWidth, int& sheetHeight) const
{
    std::sort(boxes.begin(), boxes.end(), [](const PackedBox& a, const PackedBox& b) {
        return a.height != b.height ? a.height > b.height : a.name < b.name;
    });
    int x = 0;
    int shelfTop = 0;
    int shelfHeight = 0;
    sheetWidth = 1;
    for (PackedBox& box : boxes) {
        if (box.width > maxWidth_) {
            return false;
        }
        // With width 10 and gap 1, boxes 4 and 5 wide share a shelf: 5 + 5 still fits.
        if (x > 0 && x + box.width > maxWidth_) {
            shelfTop += shelfHeight + gap_;
            x = 0;
            shelfHeight = 0;
        }
        box.x = x;
        box.y = shelfTop;
        x += box.width + gap_;
        shelfHeight = std::max(shelfHeight, box.height);
        sheetWidth = std::max(sheetWidth, box.x + box.width);
    }
    sheetHeight = std::max(1, shelfTop + shelfHeight);
    return true;
}

} // namespace assetgen
