/*
 * Supplies the preset colours and the grid that shows them. `make` builds the collection view at
 * full size, `fitInto` then adapts it to the room its scroll view has, using the arithmetic in
 * `fit`, and `cell` paints one swatch and its selection ring. The layout scrolls sideways, so
 * items fill a column from top to bottom before the next column starts; the order of the colour
 * list therefore decides which colours stand together.
 */
#include "controls/ColorPresets.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Layer.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/HexColor.h"
#include "shell/NamedColors.h"

namespace controls {

const std::vector<std::string>& colorItemList()
{
    // Built on the first call and kept, so the returned reference stays valid. Its order is the
    // grid order, and an index into it identifies a colour.
    static const std::vector<std::string> list {
        "ffffff",
        "ebebeb",
        "d6d6d6",
        "c2c2c2",
        "adadad",
        "999999",
        "858585",
        "707070",
        "5c5c5c",
        "474747",
        "333333",
        "000000",
        "004d65",
        "012F7B",
        "1A0B51",
        "450D58",
        "541029",
        "831100",
        "7A2900",
        "7A4A00",
        "785900",
        "8C8606",
        "70760C",
        "385719",
        "008CB4",
        "0255D5",
        "371993",
        "7A219E",
        "982450",
        "E22403",
        "D95100",
        "D28100",
        "D19C02",
        "F3EC01",
        "C2D014",
        "679C32",
        "01A0D8",
        "0062FE",
        "4E22B3",
        "982BBB",
        "BA2C5D",
        "FF4017",
        "FF6900",
        "FDAA00",
        "FCC800",
        "FDFB44",
        "D8EC37",
        "75BC3F",
        "53D6FB",
        "74A6FF",
        "864EFD",
        "D257FD",
        "EE719E",
        "FD8C81",
        "FFA57D",
        "FEC776",
        "FED976",
        "FFF893",
        "EAF18F",
        "B1DC8B",
    };
    return list;
}

gfx::Color presetColor(size_t index)
{
    // `at` throws `std::out_of_range` for an index past the list, so callers must stay below its
    // size.
    return shell::colorFromHexString(std::string_view(colorItemList().at(index)));
}

namespace ColorGrid {

    namespace {

        constexpr double kFullSwatch = 24;
        constexpr double kSpacing = 4;
        constexpr double kInset = 5;
        constexpr double kCornerRadius = 4;
        // Thick enough to show a swatch of the panel's own colour, thin enough to leave its colour whole.
        constexpr double kOutlineWidth = 1;

        // Each column counts with its gap, the last one included, so the result is one gap wider
        // than the swatches need; `gridHeight` takes that last gap off. Twenty columns at a pitch
        // of 28 give 570, and three rows give 84 - 4 + 10 = 90.
        double gridWidth(double columns, double pitch)
        {
            return columns * pitch + 2 * kInset;
        }

        double gridHeight(int rows, double pitch)
        {
            return rows * pitch - kSpacing + 2 * kInset;
        }

        // The outline is a view behind the swatch rather than a border of the swatch's layer: it follows the
        // appearance, and the layer's border stays the selection ring.
        class ColorItemCell : public ui::CollectionViewCell {
        public:
            ColorItemCell()
                : ui::CollectionViewCell(gfx::Rect { 0, 0, kFullSwatch, kFullSwatch })
            {
                auto flexible = ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight;
                auto outline = ui::View::create(contentView().bounds());
                outline->setAutoresizingMask(flexible);
                // The radius grows by the outline's width, so the outer and inner corners stay
                // concentric.
                outline->layer().setCornerRadius(kCornerRadius + kOutlineWidth);
                ui::DynamicBackground::set(
                    *outline, shell::NamedColors::borderGray().value_or(ui::DynamicColor::separator()));
                // The outline goes in first and so lies behind the swatch, showing only as a rim 1
                // point wide.
                contentView().addSubview(outline);
                auto swatch = ui::View::create(
                    contentView().bounds().inset({ kOutlineWidth, kOutlineWidth, kOutlineWidth, kOutlineWidth }));
                swatch->setTag(kSwatchTag);
                swatch->setAutoresizingMask(flexible);
                swatch->layer().setCornerRadius(kCornerRadius);
                contentView().addSubview(swatch);
            }
        };

    } // namespace

    double width(size_t count)
    {
        return gridWidth(std::ceil(double(count) / 3), kFullSwatch + kSpacing);
    }

    // Tries each row count and keeps the one with the largest whole-point swatch. For 60 colours
    // in 350 x 100, three rows allow 13 points (20 columns), four allow 18 (15 columns) and six
    // allow 11, since height then limits them. Four rows win, with a size of 340 x 94.
    Fit fit(size_t count, gfx::Size room)
    {
        Fit best;
        // Starts below the struct's default of 24, or no candidate could beat it.
        best.swatch = 0;
        for (int rows : { 3, 4, 6 }) {
            double columns = std::ceil(double(count) / rows);
            double pitch = std::min({ kFullSwatch + kSpacing, (room.width - 2 * kInset) / columns,
                (room.height - 2 * kInset + kSpacing) / rows });
            double swatch = std::floor(pitch - kSpacing);
            // A tie keeps the earlier candidate and so the fewer rows.
            if (swatch > best.swatch) {
                best.rows = rows;
                best.swatch = swatch;
                best.size = { gridWidth(columns, swatch + kSpacing), gridHeight(rows, swatch + kSpacing) };
            }
        }
        double columns = std::ceil(double(count) / best.rows);
        // Only full-size swatches spread out, and a single column has no gap to widen, which would
        // divide by zero. For 60 colours in 800 x 120, three rows fit at 24 points, and the gap
        // becomes (790 - 480) / 19, about 16.3.
        if (best.swatch >= kFullSwatch && columns > 1 && room.width > best.size.width) {
            best.columnGap = (room.width - 2 * kInset - columns * best.swatch) / (columns - 1);
            best.size.width = room.width;
        }
        return best;
    }

    void fitInto(ui::CollectionView& grid, ui::ScrollView& area)
    {
        auto room = area.bounds().size;
        auto fitted = fit(colorItemList().size(), room);
        if (auto* layout = dynamic_cast<ui::CollectionViewFlowLayout*>(&grid.collectionViewLayout())) {
            layout->setItemSize({ fitted.swatch, fitted.swatch });
            // In a sideways flow a line is a column, so this is the gap across; the gap down a
            // column keeps the value from `make`.
            layout->setMinimumLineSpacing(fitted.columnGap);
        }
        // The lower bound keeps the top of a grid taller than its room in view.
        grid.setFrame({ { 0, std::max(0.0, (room.height - fitted.size.height) / 2) }, fitted.size });
        // Content as large as the visible area leaves nothing to scroll.
        area.setContentSize(room);
        grid.collectionViewLayout().invalidateLayout();
    }

    Ref<ui::CollectionView> make()
    {
        auto layout = ui::CollectionViewFlowLayout::create();
        layout->setScrollDirection(ui::ScrollDirection::Horizontal);
        layout->setItemSize({ kFullSwatch, kFullSwatch });
        layout->setMinimumInteritemSpacing(kSpacing);
        layout->setMinimumLineSpacing(kSpacing);
        layout->setSectionInset({ kInset, kInset, kInset, kInset });
        // 90 is the height of three full-size rows; `fitInto` replaces this frame.
        auto grid = ui::CollectionView::create({ 0, 0, width(colorItemList().size()), 90 }, layout);
        grid->setBackgroundColor(gfx::Color::clear());
        grid->setShowsHorizontalScrollIndicator(false);
        grid->registerCell(kCellIdentifier, [] { return base::makeRef<ColorItemCell>(); });
        return grid;
    }

    gfx::Color selectionColor()
    {
        auto named = shell::NamedColors::app_bright_gree();
        return named ? named->resolved() : ui::DynamicColor::systemGreen().resolved();
    }

    Ref<ui::CollectionViewCell> cell(ui::CollectionView& grid, ui::IndexPath path, gfx::Color color, bool selected)
    {
        auto cell = grid.dequeueReusableCell(kCellIdentifier, path);
        if (auto* swatch = cell->viewWithTag(kSwatchTag)) {
            swatch->setBackgroundColor(color);
            // Width 0 is set as well, because a reused cell may still carry the ring of a selected
            // colour.
            swatch->layer().setBorderWidth(selected ? 1.5 : 0);
            swatch->layer().setBorderColor(selectionColor());
        }
        return cell;
    }

} // namespace ColorGrid

} // namespace controls
