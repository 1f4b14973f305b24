#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/IndexPath.h"

namespace ui {
class CollectionView;
class CollectionViewFlowLayout;
}

namespace controls {

// The 60 preset colours of both colour panels, in grid order, as hex digits without "#".
const std::vector<std::string>& colorItemList();
gfx::Color presetColor(size_t index);

// The grid of the colour panels: three rows of 28-point columns, cells "colorItem" whose tag-100 subview is
// the swatch, the selected one ringed in the app's selection colour.
namespace ColorGrid {
    constexpr const char* kCellIdentifier = "colorItem";
    constexpr int kSwatchTag = 100;
    // ceil(n / 3) x 28 + 10 points.
    double width(size_t count);
    Ref<ui::CollectionView> make();
    Ref<ui::CollectionViewCell> cell(ui::CollectionView&, ui::IndexPath, gfx::Color, bool selected);
    gfx::Color selectionColor();
}

} // namespace controls
