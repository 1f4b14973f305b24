#include "controls/ColorPresets.h"

#include <cmath>

#include "platform/ui/Layer.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "shell/HexColor.h"
#include "shell/NamedColors.h"

namespace controls {

const std::vector<std::string>& colorItemList()
{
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
    return shell::colorFromHexString(std::string_view(colorItemList().at(index)));
}

namespace ColorGrid {

    double width(size_t count)
    {
        return std::ceil(double(count) / 3) * 28 + 10;
    }

    namespace {

        class ColorItemCell : public ui::CollectionViewCell {
        public:
            ColorItemCell()
                : ui::CollectionViewCell(gfx::Rect { 0, 0, 24, 24 })
            {
                auto swatch = ui::View::create(contentView().bounds());
                swatch->setTag(kSwatchTag);
                swatch->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
                swatch->layer().setCornerRadius(4);
                contentView().addSubview(swatch);
            }
        };

    } // namespace

    Ref<ui::CollectionView> make()
    {
        auto layout = ui::CollectionViewFlowLayout::create();
        layout->setScrollDirection(ui::ScrollDirection::Horizontal);
        layout->setItemSize({ 24, 24 });
        layout->setMinimumInteritemSpacing(4);
        layout->setMinimumLineSpacing(4);
        layout->setSectionInset({ 5, 5, 5, 5 });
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
            swatch->layer().setBorderWidth(selected ? 1.5 : 0);
            swatch->layer().setBorderColor(selectionColor());
        }
        return cell;
    }

} // namespace ColorGrid

} // namespace controls
