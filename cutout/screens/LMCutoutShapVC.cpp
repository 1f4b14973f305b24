/*
 * Lets the user pick a shape from a horizontal list and cuts the photo to it. The list loads small
 * thumbnails and keeps them in m_thumbnails; a tap loads the shape again at a size taken from the
 * photo and hands it to shapeCutoutView. OK renders that view's mask, clips and trims the photo
 * and passes it on. Shapes arrive through callbacks that hold the screen weakly, so a late one
 * does nothing once the screen is gone.
 */
#include "cutout/screens/LMCutoutShapVC.h"

#include <algorithm>

#include "cutout/CutoutTrim.h"
#include "cutout/LMCutoutManager.h"
#include "cutout/screens/CutoutScreenParts.h"
#include "cutout/screens/LMCutoutShapeFiles.h"
#include "cutout/screens/LMShapeCutoutView.h"
#include "photoedit/UIImageMasking.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/AppData.h"

namespace {

constexpr double kTopBarHeight = 52;
constexpr double kListHeight = 112;
constexpr int kImageTag = 100;

// A shape of the list: its picture (tag 100) inset in the cell.
class ShapeCell final : public ui::CollectionViewCell {
public:
    ShapeCell()
    {
        auto picture = ui::ImageView::create(gfx::Rect {});
        picture->setTag(kImageTag);
        picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        contentView().addSubview(picture);
        // Light in both appearances: the shapes are drawn black.
        contentView().setBackgroundColor(gfx::Color::fromWhite(0.93));
        contentView().layer().setCornerRadius(8);
    }

    void layoutSubviews() override
    {
        ui::CollectionViewCell::layoutSubviews();
        // The cell finds its picture by tag, as cellForItem does. In an 88-point cell the inset
        // leaves 68 by 68.
        if (auto* picture = contentView().viewWithTag(kImageTag))
            picture->setFrame(contentView().bounds().insetBy(10, 10));
    }
};

} // namespace

LMCutoutShapVC::LMCutoutShapVC()
    : LMCutoutFittedPhotoVC(kScreenName)
    , mBasePath(cutoutshapes::basePath())
    , itemCount(int64_t(cutoutshapes::kItemCount))
{
}

// The list may outlive the screen and must not ask it for cells or report taps to it. It is null
// if loadView never ran.
LMCutoutShapVC::~LMCutoutShapVC()
{
    if (shapeCollectionView) {
        shapeCollectionView->setDataSource(nullptr);
        shapeCollectionView->setDelegate(nullptr);
    }
}

void LMCutoutShapVC::loadView()
{
    LMCutoutBaseVC::loadView();
    ui::DynamicBackground::set(view(), ui::DynamicColor::systemBackground());
    m_cancelButton = makeCutoutTextButton("Cancel", "shapeCancel", [this] { clickOnCancelButton(); });
    view().addSubview(m_cancelButton);
    m_okButton = makeCutoutTextButton("OK", "shapeOK", [this] { clickOnOKButton(); });
    m_okButton->setTitleLabelFont(text::Font::boldSystemFont(17));
    // As the crop screen's bar: Escape gives the shape up, Return takes it.
    setEscapeButton(m_cancelButton);
    m_okButton->setKeyEquivalents({ ui::Key::Return });
    view().addSubview(m_okButton);

    contentView = ui::View::create({});
    view().addSubview(contentView);
    shapeCutoutView = LMShapeCutoutView::create({});
    shapeCutoutView->setAccessibilityIdentifier("shapeCutoutView");
    contentView->addSubview(shapeCutoutView);

    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    shapeCollectionView = ui::CollectionView::create({}, layout);
    shapeCollectionView->setAccessibilityIdentifier("shapeList");
    shapeCollectionView->registerClass<ShapeCell>(kCellIdentifier);
    view().addSubview(shapeCollectionView);
    pageControl = ui::PageControl::create();
    pageControl->setAccessibilityIdentifier("pageControl");
    view().addSubview(pageControl);
}

void LMCutoutShapVC::viewDidLoad()
{
    if (image) {
        shapeCutoutView->setEditImage(image);
        // A square on the photo's longer side: a 4000 by 3000 photo gives 4000 by 4000.
        // selectShape requests shapes at this size, so it must be set before a shape can be
        // tapped.
        double longer = std::max(image->size().width, image->size().height);
        imageMaxSize = { longer, longer };
    }
    fitPhotoToView();
    view().setNeedsLayout();

    // Connected after imageMaxSize is set, since a tap reaches selectShape through the delegate.
    shapeCollectionView->setDataSource(this);
    shapeCollectionView->setDelegate(this);
    shapeCollectionView->setPagingEnabled(false);
    // Rounds up to pages of ten: 20 items give 2 pages, 21 give 3.
    pageControl->setNumberOfPages(size_t((itemCount + 9) / 10));
    pageControl->setCurrentPage(0);
    pageControl->setHidden(true);
}

void LMCutoutShapVC::viewDidLayoutSubviews()
{
    gfx::Rect b = view().bounds();
    m_cancelButton->setFrame({ 8, 4, 80, 44 });
    m_okButton->setFrame({ b.width() - 72, 4, 64, 44 });
    // In a view 800 high the bottom is 776, so the list starts at 664 and the content above it is
    // 612 high. A view of 600 or less gets the smaller margin of 8.
    double bottom = b.height() - (b.height() > 600 ? 24 : 8);
    shapeCollectionView->setFrame({ 0, bottom - kListHeight, b.width(), kListHeight });
    pageControl->setFrame({ 0, bottom - 16, b.width(), 16 });
    contentView->setFrame({ 0, kTopBarHeight, b.width(), shapeCollectionView->frame().minY() - kTopBarHeight });
    gfx::Rect area = contentView->bounds();
    // Must follow the content view's frame, whose bounds it is centred in. The frame has the
    // fitted photo's size.
    shapeCutoutView->setFrame(centeredPhotoFrame(area));
}

size_t LMCutoutShapVC::numberOfItems(ui::CollectionView&, size_t)
{
    // A negative count cast straight to size_t would become a huge number of items.
    return size_t(std::max<int64_t>(itemCount, 0));
}

// Answers at once, with the stored thumbnail if there is one, else with an empty picture that a
// load fills later. A failed load stores nothing, so the next request for that item tries again.
Ref<ui::CollectionViewCell> LMCutoutShapVC::cellForItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    auto cell = collectionView.dequeueReusableCell(kCellIdentifier, path);
    // Identifiers count from 1: item 0 is "shape_1".
    cell->setAccessibilityIdentifier("shape_" + std::to_string(path.item + 1));
    auto* picture = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(kImageTag));
    if (!picture)
        return cell;
    size_t item = path.item;
    if (auto found = m_thumbnails.find(item); found != m_thumbnails.end()) {
        picture->setImage(found->second);
    } else {
        // A reused cell still holds its former shape. Clearing it keeps that from showing during
        // the load, and the callback below fills only a picture view that has no image.
        picture->setImage(nullptr);
        // Weak, so a pending load does not keep the cell's picture alive.
        WeakRef<ui::ImageView> weakPicture = std::static_pointer_cast<ui::ImageView>(picture->shared_from_this());
        auto weakSelf = base::weakSelf(this);
        cutoutshapes::loadShape(cutoutshapes::shapeAddress(mBasePath, item, false), { kThumbnailSide, kThumbnailSide },
            [weakSelf, weakPicture, item](Ref<gfx::Image> shape) {
                auto self = weakSelf.lock();
                if (!self || !shape)
                    return;
                // Stored before the cell is looked at, so the thumbnail is there for the next
                // request even if this cell has gone.
                self->m_thumbnails[item] = shape;
                // The cell may show another item by now.
                if (auto shown = weakPicture.lock(); shown && !shown->image())
                    shown->setImage(shape);
            });
    }
    cell->contentView().setHidden(false);
    return cell;
}

std::optional<gfx::Size> LMCutoutShapVC::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath)
{
    // Fits one row in the list, with 24 of its 112 points to spare.
    return gfx::Size { 88, 88 };
}

void LMCutoutShapVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    selectShape(path.item);
}

// Nothing changes on screen until the shape has loaded. If the load fails, the shape chosen before
// stays, and with it what OK would cut.
void LMCutoutShapVC::selectShape(size_t item)
{
    auto weakSelf = base::weakSelf(this);
    cutoutshapes::loadShape(
        cutoutshapes::shapeAddress(mBasePath, item, true), imageMaxSize, [weakSelf](Ref<gfx::Image> shape) {
            auto self = weakSelf.lock();
            if (self && shape)
                self->shapeCutoutView->setShape(shape);
        });
}

void LMCutoutShapVC::finishCutout()
{
    Ref<gfx::Image> result;
    // With no shape chosen the photo goes on whole and untrimmed. Without a photo OK does nothing.
    if (!shapeCutoutView->isSetShape) {
        result = shapeCutoutView->mEditImage;
        if (!result)
            return;
    } else {
        auto mask = shapeCutoutView->renderMaskedOverlay();
        if (!shapeCutoutView->mEditImage)
            return;
        auto clipped = photoedit::clipToMask(*shapeCutoutView->mEditImage, mask.get());
        // A failed clip leaves the screen open, with nothing passed on.
        if (!clipped)
            return;
        result = cutout::trimmedToContent(clipped).image;
    }
    // The screen closes itself only when keepFinishedCutout returns false.
    if (!keepFinishedCutout(result, isFromHome, delegate, navigationController()))
        close();
}

void LMCutoutShapVC::clickOnCancelButton()
{
    close();
}

// Inside a navigation it pops only while this screen is on top, because a pop would otherwise
// remove a different one. Presented without a navigation, it is dismissed; if neither holds,
// nothing happens.
void LMCutoutShapVC::close()
{
    // The receiver of the cut-out may have taken this screen off its navigation already.
    if (auto* navigation = navigationController()) {
        if (navigation->topViewController() == this)
            navigation->popViewController(true);
    } else if (presentingViewController()) {
        dismiss(true);
    }
}
