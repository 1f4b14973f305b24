/*
 * Shows the bundled meme stickers as a sideways paged grid and puts the picked one on the current
 * canvas. loadView builds the grid and page control, then viewDidLoad sets the counts and connects
 * them. Swiping updates the page control and tapping the page control scrolls the grid, both using
 * the grid's width as the page width. Item indexes start at 0 but image files are numbered from 1,
 * so each lookup adds one.
 */
#include "catalogues/screens/LMLocalStickerVC.h"

#include <cmath>

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMMemeMenuVC.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "text/TextImages.h"

namespace {

constexpr const char* kCellIdentifier = "emojiCell";
constexpr int kImageTag = catalogue_screens::ImageTileCell::kImageTag;
constexpr double kBarHeight = 44;
constexpr double kGridHeight = 118;
// Five columns by two rows fill one grid width, which makes ten stickers a page.
constexpr size_t kColumns = 5;

// One sticker thumbnail (tag 100), inset from the cell's edges.
class EmojiCell final : public catalogue_screens::ImageTileCell {
public:
    using ImageTileCell::ImageTileCell;

    void layoutSubviews() override
    {
        ImageTileCell::layoutSubviews();
        imageView().setFrame(contentView().bounds().insetBy(4, 4));
    }
};

} // namespace

void LMLocalStickerVC::registerScene()
{
    catalogue_screens::registerScene<LMLocalStickerVC>();
}

LMLocalStickerVC::~LMLocalStickerVC()
{
    catalogue_screens::detachList(emojiCollectionView);
}

// Thumbnail and full image share a number: item 2 shows meme_menu_icon_3.png and adds
// meme_img_3.png.
std::string LMLocalStickerVC::thumbnailName(std::int64_t number)
{
    return "meme_menu_icon_" + std::to_string(number) + ".png";
}

std::string LMLocalStickerVC::imageName(std::int64_t number)
{
    return "meme_img_" + std::to_string(number) + ".png";
}

long LMLocalStickerVC::pageForOffset(double offsetX, double width)
{
    // Before layout the width can be 0, and dividing by it would give no usable page. Written this
    // way, the test rejects NaN too.
    if (!(width > 0))
        return 0;
    // Picks the page covering more than half of the grid. At width 400, offset 199 gives
    // floor(-0.0025) + 1 = 0, while offset 200 gives floor(0) + 1 = 1.
    return long(std::floor((offsetX - width * 0.5) / width) + 1);
}

void LMLocalStickerVC::loadView()
{
    auto root = LMMemeMenuVC::makePanelRoot(*this);
    setView(root);
    double width = root->bounds().width();
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    // Any spacing would make five columns wider than the grid, and the pages would drift away from
    // the paging stops.
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    // At width 400 a cell is 80 by 59. With horizontal scrolling the items run down a column
    // first, so item 1 sits below item 0 and item 2 starts the next column.
    layout->setItemSize({ width / kColumns, kGridHeight / 2 });
    emojiCollectionView = ui::CollectionView::create({ 0, kBarHeight, width, kGridHeight }, layout);
    emojiCollectionView->setAccessibilityIdentifier("emojiCollectionView");
    emojiCollectionView->setBackgroundColor(gfx::Color::clear());
    emojiCollectionView->setShowsHorizontalScrollIndicator(false);
    emojiCollectionView->registerClass<EmojiCell>(kCellIdentifier);
    root->addSubview(emojiCollectionView);
    pageControl = ui::PageControl::create({ 0, kBarHeight + kGridHeight, width, 20 });
    pageControl->setAccessibilityIdentifier("pageControl");
    pageControl->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    pageControl->addAction([this](ui::Control&) { pageControlChanged(); }, ui::ControlEvent::ValueChanged);
    root->addSubview(pageControl);
}

void LMLocalStickerVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    memeCount = kMemeCount;
    emojiCollectionView->setDataSource(this);
    emojiCollectionView->setDelegate(this);
    emojiCollectionView->setPagingEnabled(true);
    // Rounds up so that a partly filled page still counts: 20 memes take 2 pages, 21 take 3. This
    // must come before the reload, because numberOfItems reads the page count from the control.
    pageControl->setNumberOfPages(size_t((memeCount + 9) / 10));
    pageControl->setCurrentPage(0);
    emojiCollectionView->reloadData();
}

void LMLocalStickerVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
}

void LMLocalStickerVC::viewDidLayoutSubviews()
{
    controls::LMToolBaseVC::viewDidLayoutSubviews();
    double width = view().bounds().width();
    // Layout passes are frequent, so the grid is resized and reloaded only when the width has
    // really changed.
    if (emojiCollectionView->frame().width() == width)
        return;
    // A page is always the grid's width, so paging lands on whole pages after a turn too.
    emojiCollectionView->setFrame({ 0, kBarHeight, width, kGridHeight });
    if (auto* layout = dynamic_cast<ui::CollectionViewFlowLayout*>(&emojiCollectionView->collectionViewLayout()))
        layout->setItemSize({ width / kColumns, kGridHeight / 2 });
    emojiCollectionView->reloadData();
}

void LMLocalStickerVC::clickOnOKButton()
{
    LMMemeMenuVC::finish(*this);
}

void LMLocalStickerVC::pageControlChanged()
{
    scrollToCurrentPage();
}

void LMLocalStickerVC::scrollToCurrentPage()
{
    double width = emojiCollectionView->frame().width();
    // Page 2 at width 400 scrolls to offset 800.
    emojiCollectionView->setContentOffset({ width * double(pageControl->currentPage()), 0 }, true);
}

void LMLocalStickerVC::updateCurrentPage()
{
    // Landscape too: the page follows the grid's own width whatever the orientation.
    pageControl->setCurrentPage(
        pageForOffset(emojiCollectionView->contentOffset().x, emojiCollectionView->frame().width()));
}

void LMLocalStickerVC::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    updateCurrentPage();
}

size_t LMLocalStickerVC::numberOfItems(ui::CollectionView&, size_t)
{
    // Counts whole pages, not memes, so the last page keeps its full width and can be scrolled to
    // like the others. cellForItem hides the surplus cells.
    return pageControl->numberOfPages() * kCellsPerPage;
}

Ref<ui::CollectionViewCell> LMLocalStickerVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto cell = grid.dequeueReusableCell(kCellIdentifier, path);
    bool shown = std::int64_t(path.item) < memeCount;
    // Set for every cell, since a reused one may have been a hidden filler before.
    cell->setHidden(!shown);
    cell->setAccessibilityIdentifier(shown ? "memeSticker" + std::to_string(path.item + 1) : std::string());
    if (auto* image = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(kImageTag)))
        image->setImage(shown ? textImageNamed(thumbnailName(std::int64_t(path.item) + 1)) : nullptr);
    return cell;
}

void LMLocalStickerVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    pickMeme(path.item);
}

void LMLocalStickerVC::pickMeme(size_t index)
{
    // Filler cells at the end of the last page have indexes too, so a pick there is ignored.
    if (std::int64_t(index) >= memeCount)
        return;
    auto image = textImageNamed(imageName(std::int64_t(index) + 1));
    auto canvas = LMEditorView::current();
    if (!canvas)
        return;
    // The image lookup can come back empty, and then no object is added.
    if (image)
        canvas->objects().addPhotoObject(image, std::nullopt);
    markCanvasEdited(*canvas);
}
