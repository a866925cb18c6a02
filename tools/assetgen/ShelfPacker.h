#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct PackedBox {
    std::string name;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

// Shelves filled left to right, tallest boxes first, a transparent gap between boxes so
// filtering never bleeds one frame into the next. Deterministic: ties go by name.
class ShelfPacker {
public:
    explicit ShelfPacker(int maxWidth, int gap = 1) : maxWidth_(maxWidth), gap_(gap) {}

    // Places every box; false when one is wider than the sheet.
    bool pack(std::vector<PackedBox>& boxes, int& sheetWidth, int& sheetHeight) const;

private:
    int maxWidth_;
    int gap_;
};

} // namespace assetgen
