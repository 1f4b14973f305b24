#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/IndexPath.h"

namespace ui {
class CollectionView;
class ScrollView;
}

namespace controls {

// The 60 preset colours of both colour panels, in grid order, as hex digits without "#".
const std::vector<std::string>& colorItemList();
gfx::Color presetColor(size_t index);

// The grid of the colour panels: three rows of 28-point columns where there is room, cells "colorItem" whose
// tag-100 subview is the swatch, the selected one ringed in the app's selection colour. Every swatch sits in
// a thin outline that stands out from the panel, so white and black show on either appearance.
namespace ColorGrid {
    constexpr const char* kCellIdentifier = "colorItem";
    constexpr int kSwatchTag = 100;
    // ceil(n / 3) x 28 + 10 points: the grid at full size.
    double width(size_t count);
    Ref<ui::CollectionView> make();

    struct Fit {
        int rows { 3 };
        // The side of a swatch; the pitch is 4 points more down a column, `columnGap` more across.
        double swatch { 24 };
        double columnGap { 4 };
        gfx::Size size;
    };
    // Where `room` is too narrow for three full-size rows, four or six rows (each run of twelve colours stays
    // whole columns), whichever gives the largest swatches, so that all `count` colours show at once. Where it
    // is wider than the full-size grid (a tablet), the columns spread out to fill it.
    Fit fit(size_t count, gfx::Size room);
    // Sizes the grid inside its scroll view to show every colour without scrolling, centred vertically.
    void fitInto(ui::CollectionView&, ui::ScrollView&);
    Ref<ui::CollectionViewCell> cell(ui::CollectionView&, ui::IndexPath, gfx::Color, bool selected);
    gfx::Color selectionColor();
}

} // namespace controls
