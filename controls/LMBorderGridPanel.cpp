/*
 * Builds a paged grid of thumbnails whose entries come from a subclass. The grid stays without
 * data until resetPages connects it, so that call must follow both loading the view and learning
 * the entries. From then on each cell's item number is mapped to an entry, and items that map past
 * the last entry give blank cells. The page control and the grid drive each other: a changed page
 * scrolls the grid, and a finished deceleration sets the page.
 */
#include "controls/LMBorderGridPanel.h"

#include <algorithm>
#include <cmath>

#include "controls/SpinnerImageLoad.h"
#include "controls/ToolPanelParts.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "shell/NamedColors.h"

namespace {

constexpr int kImageTag = 100;
constexpr int kTitleTag = 101;
constexpr int kHolderTag = 102;
constexpr double kBarHeight = 40;
constexpr double kGridHeight = 124;

class BorderCollectionCell final : public ui::CollectionViewCell {
public:
    explicit BorderCollectionCell(gfx::Rect frame = {})
        : ui::CollectionViewCell(frame)
    {
        auto holder = ui::View::create();
        holder->setTag(kHolderTag);
        holder->setClipsToBounds(true);
        holder->layer().setCornerRadius(5);
        contentView().addSubview(holder);
        auto image = ui::ImageView::create();
        image->setTag(kImageTag);
        image->setContentMode(ui::ContentMode::ScaleAspectFit);
        holder->addSubview(image);
        auto title = ui::Label::create();
        title->setTag(kTitleTag);
        title->setFont(text::Font::systemFont(10));
        title->setTextColor(shell::NamedColors::textWhite().value_or(ui::DynamicColor::label()));
        title->setTextAlignment(text::TextAlignment::Center);
        contentView().addSubview(title);
        spinner = ui::ActivityIndicator::create();
        spinner->setColor(ui::DynamicColor(gfx::Color::gray()));
        contentView().addSubview(spinner);
    }

    void layoutSubviews() override
    {
        ui::CollectionViewCell::layoutSubviews();
        auto bounds = contentView().bounds();
        // Leaves 18 points of height for the title and the gaps, and stays at zero or above in a
        // tiny cell. A 75 by 62 cell gives min(67, 44) = 44, so the title runs from 47 to 61.
        double side = std::max(0.0, std::min(bounds.width() - 8, bounds.height() - 18));
        auto* holder = contentView().viewWithTag(kHolderTag);
        holder->setFrame({ (bounds.width() - side) / 2, 2, side, side });
        if (auto* image = holder->viewWithTag(kImageTag))
            image->setFrame({ 0, 0, side, side });
        if (auto* title = contentView().viewWithTag(kTitleTag))
            title->setFrame({ 0, side + 3, bounds.width(), 14 });
        spinner->setCenter(holder->center());
    }

    void prepareForReuse() override
    {
        ui::CollectionViewCell::prepareForReuse();
        // Cancelling here keeps a late thumbnail of the previous entry from appearing in the
        // cell's next use.
        if (token)
            token->cancel();
        token = nullptr;
        spinner->stopAnimating();
    }

    Ref<ui::ActivityIndicator> spinner;
    Ref<kit::ImageLoadToken> token;
};

} // namespace

void LMBorderGridPanel::loadView()
{
    auto root = tool_panels::makePanelRoot();
    setView(root);
    double width = root->bounds().width();
    barView = ui::View::create({ 0, 0, width, kBarHeight });
    barView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(barView);
    auto layout = base::makeRef<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    // Five columns and two rows with no spacing make ten cells exactly one view width, which the
    // page arithmetic relies on.
    layout->setItemSize({ width / kColumns, kGridHeight / 2 });
    borderCollectionView = ui::CollectionView::create({ 0, kBarHeight, width, kGridHeight }, layout);
    borderCollectionView->setAccessibilityIdentifier("borderCollectionView");
    borderCollectionView->setBackgroundColor(gfx::Color::clear());
    borderCollectionView->setShowsHorizontalScrollIndicator(false);
    borderCollectionView->registerClass<BorderCollectionCell>(kCellIdentifier);
    root->addSubview(borderCollectionView);
    pageControl = ui::PageControl::create({ 0, kBarHeight + kGridHeight, width, 20 });
    pageControl->setAccessibilityIdentifier("pageControl");
    pageControl->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    pageControl->addAction([this](ui::Control&) { pageControlChanged(); }, ui::ControlEvent::ValueChanged);
    root->addSubview(pageControl);
}

void LMBorderGridPanel::viewDidLayoutSubviews()
{
    controls::LMToolBaseVC::viewDidLayoutSubviews();
    double width = view().bounds().width();
    // The grid has no resizing mask, so its width is the last one applied. Stopping when it is
    // unchanged saves a reload on each layout pass.
    if (borderCollectionView->frame().width() == width)
        return;
    borderCollectionView->setFrame({ 0, kBarHeight, width, kGridHeight });
    if (auto* layout = dynamic_cast<ui::CollectionViewFlowLayout*>(&borderCollectionView->collectionViewLayout()))
        layout->setItemSize({ width / kColumns, kGridHeight / 2 });
    borderCollectionView->reloadData();
}

Ref<ui::Button> LMBorderGridPanel::makeBarButton(const char* identifier, const char* title, gfx::Rect frame)
{
    auto button = tool_panels::makeTextButton(identifier, title, frame);
    barView->addSubview(button);
    return button;
}

void LMBorderGridPanel::resetPages()
{
    borderCollectionView->setDataSource(this);
    borderCollectionView->setDelegate(this);
    borderCollectionView->setPagingEnabled(true);
    pageControl->setNumberOfPages(pageCount(entryCount()));
    pageControl->setCurrentPage(0);
    borderCollectionView->reloadData();
}

void LMBorderGridPanel::pageControlChanged()
{
    double width = borderCollectionView->frame().width();
    borderCollectionView->setContentOffset({ width * double(pageControl->currentPage()), 0 }, true);
}

void LMBorderGridPanel::scrollViewDidEndDecelerating(ui::ScrollView& scroll)
{
    pageControl->setCurrentPage(
        long(pageForOffset(scroll.contentOffset().x, scroll.frame().width(), pageControl->numberOfPages())));
}

size_t LMBorderGridPanel::numberOfItems(ui::CollectionView&, size_t)
{
    // Blank items are needed because items run down the columns. With 13 entries, entry 12 sits at
    // item 14, which a count of 13 would leave out; the count here is 20.
    return pageCount(entryCount()) * kCellsPerPage;
}

size_t LMBorderGridPanel::pageCount(size_t entries)
{
    // Rounds up: 0 entries give 0 pages, 10 give 1 and 11 give 2.
    return (entries + kCellsPerPage - 1) / kCellsPerPage;
}

size_t LMBorderGridPanel::pageForOffset(double offsetX, double width, size_t pages)
{
    // The negated test also stops a width that is not a number, and with no pages the clamp below
    // would have no valid upper bound.
    if (!(width > 0) || pages == 0)
        return 0;
    // The page changes halfway: at width 320, offset 150 gives floor(-0.03) + 1 = 0 and offset 170
    // gives floor(0.03) + 1 = 1.
    double page = std::floor((offsetX - width / 2) / width) + 1;
    return size_t(std::clamp(page, 0.0, double(pages - 1)));
}

size_t LMBorderGridPanel::entryForItem(size_t item)
{
    // The horizontal layout fills a page column by column; entries read row by row.
    size_t page = item / kCellsPerPage;
    size_t place = item % kCellsPerPage;
    // The remainder by 2 picks the row and the half picks the column. Item 13 is place 3 on page
    // 1, so 10 + 5 + 1 = entry 16.
    return page * kCellsPerPage + (place % 2) * kColumns + place / 2;
}

Ref<ui::CollectionViewCell> LMBorderGridPanel::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(kCellIdentifier, path);
    auto index = entryForItem(path.item);
    bool entry = index < entryCount();
    // Set both ways, since a dequeued cell may have been blank or filled before; the identifier is
    // cleared for the same reason.
    cell->contentView().setHidden(!entry);
    cell->setAccessibilityIdentifier(std::string());
    if (entry)
        configureCell(*cell, index);
    return cell;
}

void LMBorderGridPanel::collectionViewDidSelectItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto index = entryForItem(path.item);
    // Only the content of a blank cell is hidden, not the cell, so a tap on one is turned away
    // here.
    if (index >= entryCount())
        return;
    collection.deselectItem(path, true);
    didSelectEntry(index);
}

void LMBorderGridPanel::loadThumbnail(ui::CollectionViewCell& cell, const std::optional<std::string>& url)
{
    auto* image = dynamic_cast<ui::ImageView*>(cell.viewWithTag(kImageTag));
    auto* border = dynamic_cast<BorderCollectionCell*>(&cell);
    if (!image || !border)
        return;
    // Covers a cell configured again without passing through prepareForReuse. The old picture is
    // cleared too, so a missing address leaves the thumbnail empty.
    if (border->token)
        border->token->cancel();
    image->setImage(nullptr);
    if (!url)
        return;
    border->token = controls::loadIntoView(*image, *border->spinner, url);
}
