/*
 * Builds a table row that is itself the data source and delegate of a horizontal strip of
 * thumbnails. The table's screen sets the delegate and calls configure, which copies the category
 * record, derives the item numbers and reloads the strip; the strip then asks the row for cells
 * and sizes. Taps on the strip or the button go back to the screen through the weak delegate,
 * together with the row's own copy of the record.
 */
#include "catalogues/screens/LMCollageCategoryCell.h"

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMCollageCatalogue.h"
#include "catalogues/screens/LMCollageThumbnailCell.h"
#include "editor/collage/LMCollageListBaseVC.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "shell/NamedColors.h"

namespace {

constexpr double kTitleHeight = 40;

} // namespace

LMCollageCategoryCell::LMCollageCategoryCell()
    : ui::TableViewCell({ 0, 0, 390, kRowHeight })
{
    setBackgroundColor(gfx::Color::clear());
    lblCategory = ui::Label::create();
    lblCategory->setAccessibilityIdentifier("lblCategory");
    lblCategory->setFont(text::Font::boldSystemFont(17));
    lblCategory->setTextColor(shell::NamedColors::textWhite().value_or(ui::DynamicColor::label()));
    contentView().addSubview(lblCategory);
    btnSeeAll = ui::Button::create(ui::ButtonType::System);
    btnSeeAll->setTitle(std::string("See all"));
    btnSeeAll->setAccessibilityIdentifier("btnSeeAllCollage");
    // The action captures the row as a plain pointer, so the button must not fire once the row is
    // gone.
    btnSeeAll->addAction([this](ui::Control&) { onSeeAllCollage(); }, ui::ControlEvent::TouchUpInside);
    contentView().addSubview(btnSeeAll);
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    layout->setSectionInset({ 0, 16, 0, 16 });
    // The starting frame is 150 - 40 - 8 = 102 points high; layoutSubviews replaces it with one
    // that fits the actual row.
    itemCollectionView = ui::CollectionView::create({ 0, kTitleHeight, 390, kRowHeight - kTitleHeight - 8 }, layout);
    itemCollectionView->setAccessibilityIdentifier("itemCollectionView");
    itemCollectionView->setShowsHorizontalScrollIndicator(false);
    itemCollectionView->setBackgroundColor(gfx::Color::clear());
    itemCollectionView->registerClass<LMCollageThumbnailCell>(kItemReuseIdentifier);
    contentView().addSubview(itemCollectionView);
    // What the row's nib load did: the row serves its strip.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    itemCollectionView->setDataSource(this);
    itemCollectionView->setDelegate(this);
}

// The strip was given this row as its data source and delegate, so it is detached before the row's
// members go away.
LMCollageCategoryCell::~LMCollageCategoryCell()
{
    catalogue_screens::detachList(itemCollectionView);
}

// Rows are reused, so each field that depends on the category is replaced here. The reload comes
// last because the strip's callbacks read the record, the base address and the numbers.
void LMCollageCategoryCell::configure(const base::Json& category, const std::optional<base::Url>& base)
{
    baseURL = base;
    categoryInfo = category;
    auto name = LMCollageCatalogue::categoryName(&category);
    lblCategory->setText(name);
    // At most nine numbers, and fewer if some of the first nine are excluded; the full set is left
    // to the category's grid.
    itemIndexs = LMCollageCatalogue::itemNumbers(&category, LMCollageCatalogue::kRowItemLimit);
    itemCollectionView->reloadData();
}

void LMCollageCategoryCell::onSeeAllCollage()
{
    // The delegate is weak: once the screen is gone, the tap does nothing.
    if (auto target = delegate.lock())
        target->seeAllCollages(categoryInfo);
}

void LMCollageCategoryCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    // The name ends 104 points before the right edge and the button starts 96 before it, which
    // leaves a gap of 8 between them.
    lblCategory->setFrame({ 16, 6, bounds.width() - 120, 28 });
    btnSeeAll->setFrame({ bounds.width() - 96, 2, 80, 36 });
    // The lower bound of 0 keeps the height from going negative while the row is less than 48
    // points high.
    itemCollectionView->setFrame(
        { 0, kTitleHeight, bounds.width(), std::max(0.0, bounds.height() - kTitleHeight - 8) });
}

Ref<ui::CollectionViewCell> LMCollageCategoryCell::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(kItemReuseIdentifier, path);
    auto* thumbnail = dynamic_cast<LMCollageThumbnailCell*>(cell.get());
    // A position beyond the current numbers gets the dequeued cell as it is, so the lookup below
    // stays within the list.
    if (!thumbnail || path.item >= itemIndexs.size())
        return cell;
    if (auto* view = thumbnail->thumbnailView())
        view->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The strip position is only an index into itemIndexs; the layout's number can differ from it
    // once exclusions have removed earlier ones.
    thumbnail->showThumbnail(
        LMCollageListBaseVC::collageThumbnailURL(itemIndexs[path.item], &categoryInfo, baseURL), true);
    return cell;
}

void LMCollageCategoryCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    // The locked reference keeps the screen alive for the length of the call.
    auto target = delegate.lock();
    if (target && path.item < itemIndexs.size())
        target->openCollage(itemIndexs[path.item], categoryInfo);
}

std::optional<gfx::Size> LMCollageCategoryCell::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath)
{
    // Items are squares as high as the strip, so a 102 point strip shows 102 by 102 thumbnails.
    double side = collection.bounds().height();
    return gfx::Size { side, side };
}
