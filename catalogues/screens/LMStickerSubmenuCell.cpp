/*
 * Lays out one part of a sticker set and loads its thumbnails. The constructor builds the strip
 * and the page control, configure ties both to a part and to the panel, and layoutSubviews derives
 * the item size from the room the row gets. The panel's data source then fills the strip with
 * thumbnail cells, whose showImage starts a load and calls off the one before. Page control
 * changes travel back through m_pageDelegate.
 */
#include "catalogues/screens/LMStickerSubmenuCell.h"

#include <algorithm>

#include "catalogues/screens/LMStickerDetailsSubmenuVC.h"
#include "controls/SpinnerImageLoad.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace {

constexpr double kPageControlHeight = 16;
constexpr double kColumns = 5;
constexpr double kRows = 2;
constexpr double kThumbInset = 6;

} // namespace

LMStickerSubmenuCell::LMStickerSubmenuCell()
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(gfx::Color::clear());
    auto layout = base::makeRef<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    collectionView = ui::CollectionView::create({}, layout);
    collectionView->setBackgroundColor(gfx::Color::clear());
    collectionView->setPagingEnabled(true);
    collectionView->setShowsHorizontalScrollIndicator(false);
    collectionView->registerClass<LMStickerThumbCell>(LMStickerDetailsSubmenuVC::kThumbIdentifier);
    contentView().addSubview(collectionView);
    pageControl = ui::PageControl::create();
    pageControl->setHidesForSinglePage(true);
    // The page control reports a change made on it through the delegate; with no delegate set the
    // change is dropped here.
    pageControl->addAction(
        [this](ui::Control& control) {
            if (auto* page = dynamic_cast<ui::PageControl*>(&control); page && m_pageDelegate)
                m_pageDelegate->stickerSubmenuCellPageDidChange(*this, *page);
        },
        ui::ControlEvent::ValueChanged);
    contentView().addSubview(pageControl);
}

// Must run before the strip can show anything, as it sets the data source. One panel serves
// several strips, so the part's tag is what tells its callbacks which strip is asking.
void LMStickerSubmenuCell::configure(
    ui::CollectionViewDataSource& dataSource, ui::CollectionViewDelegate& delegate, int part)
{
    collectionView->setTag(part);
    collectionView->setAccessibilityIdentifier("stickerPage_" + std::to_string(part));
    pageControl->setTag(part);
    collectionView->setDataSource(&dataSource);
    collectionView->setDelegate(&delegate);
}

void LMStickerSubmenuCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    // A row lower than the page control gives a strip of height 0 instead of a negative one.
    gfx::Rect strip { 0, 0, bounds.width(), std::max(0.0, bounds.height() - kPageControlHeight) };
    // Reloading is tied to a changed frame, so a repeated layout pass leaves running thumbnail
    // loads alone. A content view of 320 x 216 gives a strip of 320 x 200 and items of 64 x 100,
    // ten to a page.
    if (collectionView->frame() != strip) {
        collectionView->setFrame(strip);
        if (auto* layout = dynamic_cast<ui::CollectionViewFlowLayout*>(&collectionView->collectionViewLayout()))
            layout->setItemSize({ strip.width() / kColumns, strip.height() / kRows });
        collectionView->reloadData();
    }
    pageControl->setFrame({ 0, strip.height(), bounds.width(), kPageControlHeight });
}

LMStickerThumbCell::LMStickerThumbCell()
{
    m_imageView = ui::ImageView::create();
    m_imageView->setTag(LMStickerDetailsSubmenuVC::kThumbImageTag);
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView().addSubview(m_imageView);
    m_spinner = ui::ActivityIndicator::create();
    m_spinner->setColor(ui::DynamicColor(gfx::Color::gray()));
    contentView().addSubview(m_spinner);
}

// The room inside the inset on all four sides: a 64 x 100 cell leaves 52 x 88, and a cell smaller
// than the insets gives 0.
gfx::Size LMStickerThumbCell::imageSizeInPoints() const
{
    auto bounds = contentView().bounds();
    return { std::max(0.0, bounds.width() - 2 * kThumbInset), std::max(0.0, bounds.height() - 2 * kThumbInset) };
}

void LMStickerThumbCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto size = imageSizeInPoints();
    m_imageView->setFrame({ kThumbInset, kThumbInset, size.width, size.height });
    m_spinner->setCenter(m_imageView->center());
}

void LMStickerThumbCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    showImage(std::nullopt, {});
}

// The older load is cancelled before the view is cleared, and the spinner stops here because the
// path without an address starts no load that could stop it.
void LMStickerThumbCell::showImage(const std::optional<base::Url>& url, gfx::IntSize pixelSize)
{
    if (m_load)
        m_load->cancel();
    m_load = nullptr;
    m_imageView->setImage(nullptr);
    m_spinner->stopAnimating();
    if (!url)
        return;
    m_load = controls::loadIntoView(*m_imageView, *m_spinner, url->absoluteString(), pixelSize);
}
