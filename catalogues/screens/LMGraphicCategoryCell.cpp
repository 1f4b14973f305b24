/*
 * Fills one category's strip with square graphic cells and reports taps to a weakly held delegate.
 * A pick hands over the asset's address and colour flag; \"See all\" hands over the whole list
 * with the category's name and tag. The list and the category may each be unset, so handlers check
 * before using them.
 */
#include "catalogues/screens/LMGraphicCategoryCell.h"

#include "catalogues/screens/LMGraphicImageCell.h"
#include "platform/ui/lists/CollectionView.h"
#include "shell/AnalyticsEvents.h"

LMGraphicCategoryCell::LMGraphicCategoryCell()
    : LMAssetCategoryListCell(kMaxItemCount)
{
    itemCollectionView->registerClass<LMGraphicImageCell>(LMGraphicImageCell::kReuseIdentifier);
}

Ref<LMGraphicCategoryCell> LMGraphicCategoryCell::create()
{
    return loaded<LMGraphicCategoryCell>();
}

// Name and tag are passed as absent when no category is set; without a list nothing is reported.
void LMGraphicCategoryCell::onSeeAll()
{
    auto target = delegate.lock();
    if (!itemList || !target)
        return;
    target->onSeeAllGraphics(*itemList, assetCategory ? std::optional(assetCategory->name) : std::nullopt,
        assetCategory ? std::optional(assetCategory->tag) : std::nullopt);
}

Ref<ui::CollectionViewCell> LMGraphicCategoryCell::cellForItem(ui::CollectionView& strip, ui::IndexPath path)
{
    auto cell = strip.dequeueReusableCell(LMGraphicImageCell::kReuseIdentifier, path);
    auto* graphic = dynamic_cast<LMGraphicImageCell*>(cell.get());
    if (!graphic)
        return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
    bool inList = itemList && path.item < itemList->assets.size();
    // Cells are reused, so the hidden state is set both ways; a position past the list's end gets
    // a hidden cell.
    cell->setHidden(!inList);
    if (inList)
        graphic->configure(*itemList->assets[path.item]);
    return cell;
}

std::optional<gfx::Size> LMGraphicCategoryCell::collectionViewSizeForItem(
    ui::CollectionView& strip, ui::CollectionViewLayout&, ui::IndexPath)
{
    double side = strip.bounds().height();
    return gfx::Size { side, side };
}

void LMGraphicCategoryCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (!itemList || path.item >= itemList->assets.size())
        return;
    auto& asset = *itemList->assets[path.item];
    if (auto target = delegate.lock())
        target->onSelectGraphic(asset.url.absoluteString(), asset.isColored);
    shell::logStickerSource("lumetto", assetCategory ? std::optional(assetCategory->name) : std::nullopt);
}
