/*
 * Lists the saved cut-outs in a grid, where a tap picks one and the more button offers to delete
 * it. The file names are read from the store once, on load; after that the list changes through
 * deletions made here. Cells are bound to names by index, and because indexes shift and cells are
 * reused, work that finishes later carries the file name and looks the item up again. A pick is
 * decoded in the background and then takes one of two routes, depending on isFromGraphics.
 */
#include "cutout/screens/LMCutoutListVC.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "controls/ScreenBuilders.h"
#include "cutout/LMCutoutManager.h"
#include "cutout/LMCutoutThumbnails.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Screen.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/NamedColors.h"
#include "shell/NotificationNames.h"

namespace {

constexpr double kHeaderHeight = 56;

// The grid's cell: the cut-out (tag 100) and its more button (tag 101 until the grid gives it the item's
// index) in the top right corner.
class CutoutGridCell final : public ui::CollectionViewCell {
public:
    CutoutGridCell()
    {
        image = ui::ImageView::create();
        image->setTag(LMCutoutListVC::kImageTag);
        image->setContentMode(ui::ContentMode::ScaleAspectFit);
        image->setBackgroundColor(gfx::Color::fromWhite(0.5, 0.15));
        contentView().addSubview(image);
        more = controls::makeButton("", "btnMore");
        controls::setSymbol(*more, "ellipsis", 22);
        more->setTag(LMCutoutListVC::kMoreTag);
        more->setAccessibilityLabel("More");
        // The action is added once per cell and looks up onMore at the tap, so rebinding a reused
        // cell swaps the handler instead of stacking a second action.
        more->addAction(
            [this](ui::Control& control) {
                if (onMore)
                    onMore(static_cast<ui::Button&>(control));
            },
            ui::ControlEvent::TouchUpInside);
        contentView().addSubview(more);
    }
    void layoutSubviews() override
    {
        ui::CollectionViewCell::layoutSubviews();
        auto bounds = contentView().bounds();
        image->setFrame(bounds);
        more->setFrame({ bounds.width() - 36, 0, 36, 36 });
    }

    Ref<ui::ImageView> image;
    Ref<ui::Button> more;
    std::function<void(ui::Button&)> onMore;
};

} // namespace

void LMCutoutListVC::registerScene()
{
    ui::Storyboard::registerScene(std::string(kStoryboardName), kClassName,
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMCutoutListVC>()); });
}

LMCutoutListVC::~LMCutoutListVC()
{
    // The view is null if loadView never ran. Clearing both links keeps a collection view that
    // outlives the screen from calling into it.
    if (m_collectionView) {
        m_collectionView->setDataSource(nullptr);
        m_collectionView->setDelegate(nullptr);
    }
}

gfx::Size LMCutoutListVC::itemSize(double shorterSide, bool isPhone)
{
    int columns = isPhone ? 3 : 6;
    // Takes off the 10-point margins on both sides and the gaps between columns, then rounds down.
    // A 390-point phone gives (390 - 20 - 20) / 3, so 116 by 87. Rounding up to 117 would need 391
    // points and push the third column to the next line.
    double width = std::floor((shorterSide - 20 - (columns - 1) * 10) / columns);
    return { width, std::floor(width * 0.75) };
}

void LMCutoutListVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    using Mask = ui::AutoresizingMask;
    auto root = ui::View::create(bounds);
    ui::DynamicBackground::set(*root, shell::NamedColors::app_black().value_or(ui::DynamicColor::systemBackground()));
    auto back = controls::makeButton("", "btnBack", { 8, 10, 36, 36 });
    controls::setSymbol(*back, "chevron.left", 20);
    back->setAccessibilityLabel("Back");
    back->addAction([this](ui::Control&) { onBack(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(back);
    // The same 88 points are left free on both sides, so the title stays centred on the screen and
    // clear of the Back button, which ends at 44.
    auto title = controls::makeLabel("Cutouts", "lblTitle", { 88, 10, bounds.width() - 176, 36 });
    title->setTextAlignment(text::TextAlignment::Center);
    title->setAutoresizingMask(Mask::FlexibleWidth);
    root->addSubview(title);
    m_collectionView = ui::CollectionView::create(
        { 0, kHeaderHeight, bounds.width(), bounds.height() - kHeaderHeight }, ui::CollectionViewFlowLayout::create());
    m_collectionView->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleHeight);
    m_collectionView->setAccessibilityIdentifier("itemCollectionView");
    m_collectionView->setBackgroundColor(gfx::Color::clear());
    // The class must be registered before the first cell is dequeued under this identifier.
    m_collectionView->registerClass<CutoutGridCell>(kCellIdentifier);
    root->addSubview(m_collectionView);
    // The public reference is weak; m_collectionView is the screen's own strong hold on the grid.
    itemCollectionView = m_collectionView;
    setView(root);
}

void LMCutoutListVC::viewDidLoad()
{
    LMImageListBaseVC::viewDidLoad();
    cutoutList = LMCutoutManager::shared().sortedCutoutFileNames().value_or(std::vector<std::string> {});
    auto bounds = ui::Screen::main().bounds();
    // Sizing by the shorter side gives the same item size whether the screen is opened upright or
    // turned; a wider screen then fits more columns.
    double shorter = std::min(bounds.width(), bounds.height());
    if (auto* flow = dynamic_cast<ui::CollectionViewFlowLayout*>(&m_collectionView->collectionViewLayout())) {
        flow->setItemSize(itemSize(shorter, shell::AppData::shared().iphoneFlag));
        flow->setMinimumInteritemSpacing(10);
        flow->setMinimumLineSpacing(10);
        flow->setSectionInset({ 10, 10, 0, 10 });
        // A short last line keeps to the columns above.
        flow->setLineAlignment(ui::FlowLineAlignment::Leading);
    }
    // Connected last, when the names are loaded and the layout is set, so the first questions from
    // the grid get final answers.
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
}

void LMCutoutListVC::viewWillAppear(bool)
{
    shell::logScreenView(kClassName);
}

void LMCutoutListVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

size_t LMCutoutListVC::numberOfItems(ui::CollectionView&, size_t)
{
    return cutoutList.size();
}

Ref<ui::CollectionViewCell> LMCutoutListVC::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(kCellIdentifier, path);
    auto grid = std::dynamic_pointer_cast<CutoutGridCell>(cell);
    if (!grid)
        return cell;
    auto& store = LMCutoutManager::shared();
    // A reused cell still holds its former picture, which would otherwise stay under the new item
    // when no thumbnail can be asked for.
    grid->image->setImage(nullptr);
    if (path.item < cutoutList.size() && store.baseURL()) {
        // The width counts as at least 200 points, so a 116-point cell at scale 3 asks for 600
        // pixels, not 348.
        int pixels = int(std::ceil(std::max(grid->bounds().width(), 200.0) * ui::Screen::main().scale()));
        // Drawn off the main thread; the cell shows it when it comes, if it still shows that cut-out.
        std::string name = cutoutList[path.item];
        // The screen may close and the cell may go before the thumbnail is ready, so the callback
        // keeps neither alive.
        WeakRef<ui::ViewController> weakSelf = weak_from_this();
        std::weak_ptr<CutoutGridCell> weakCell = grid;
        grid->image->setImage(LMCutoutThumbnails::shared().thumbnail(
            *store.baseURL(), name, pixels, [weakSelf, weakCell, name](Ref<gfx::Image> thumbnail) {
                auto self = std::dynamic_pointer_cast<LMCutoutListVC>(weakSelf.lock());
                auto cell = weakCell.lock();
                if (self && cell && self->showsCutout(*cell, name))
                    cell->image->setImage(thumbnail);
            }));
    }
    // The tag carries the item's index to didSelectMoreForCutout and replaces the tag set when the
    // cell was made, so it has to be written on every binding.
    grid->more->setTag(int(path.item));
    grid->more->setAccessibilityIdentifier("btnMore" + std::to_string(path.item));
    grid->onMore = [this](ui::Button& button) { didSelectMoreForCutout(button); };
    return cell;
}

void LMCutoutListVC::didSelectMoreForCutout(ui::Button& button)
{
    if (button.tag() < 0 || size_t(button.tag()) >= cutoutList.size())
        return;
    // The name is copied now and the index is not kept: the list may change while the sheet is
    // open, and the index could then mean another cut-out.
    std::string fileName = cutoutList[size_t(button.tag())];
    auto sheet = ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    sheet->addAction(
        ui::AlertAction::create("Delete", ui::AlertActionStyle::Destructive, [weakSelf, fileName](ui::AlertAction&) {
            if (auto self = std::dynamic_pointer_cast<LMCutoutListVC>(weakSelf.lock()))
                self->deleteCutout(fileName);
        }));
    sheet->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    // Where the sheet appears as a popover it needs an anchor, here the tapped button. Elsewhere
    // there is no popover controller and this step is skipped.
    if (auto* popover = sheet->popoverPresentationController()) {
        popover->setSourceView(std::static_pointer_cast<ui::View>(button.shared_from_this()));
        popover->setSourceRect(button.bounds());
    }
    present(sheet, true);
}

void LMCutoutListVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (path.item >= cutoutList.size())
        return;
    // Decoded off the main thread: a cut-out can be a large picture.
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    LMCutoutManager::shared().loadCutoutImageInBackground(cutoutList[path.item], [weakSelf](Ref<gfx::Image> image) {
        auto self = std::dynamic_pointer_cast<LMCutoutListVC>(weakSelf.lock());
        // Nothing happens if the screen has gone or the picture could not be loaded.
        if (self && image)
            self->didLoadCutout(image);
    });
}

void LMCutoutListVC::didLoadCutout(const Ref<gfx::Image>& image)
{
    // Outside the sticker catalogue the base class's hand-off takes the picture, and this screen
    // does no closing of its own.
    if (!isFromGraphics) {
        didSelectImage(image, std::nullopt, true);
        return;
    }
    // The notification goes out before the dismissal, while the screen is still in place.
    // Dismissing through the navigation controller closes the whole catalogue, where a pop would
    // only go back one screen.
    base::NotificationCenter::defaultCenter().post(shell::selectedGraphicItemNotification, image);
    if (auto* navigation = navigationController())
        navigation->dismiss(true);
}

bool LMCutoutListVC::showsCutout(const ui::CollectionViewCell& cell, const std::string& fileName) const
{
    // A cell that is not in the grid at the moment has no index path and counts as not showing the
    // cut-out. Comparing names also catches a shifted list: after item 2 is deleted, the former
    // item 3 sits at index 2.
    auto shown = m_collectionView ? m_collectionView->indexPathForCell(cell) : std::nullopt;
    return shown && shown->item < cutoutList.size() && cutoutList[shown->item] == fileName;
}

void LMCutoutListVC::deleteCutout(const std::string& fileName)
{
    // The store goes first: if it can't delete the file, the item stays in the grid.
    if (!LMCutoutManager::shared().deleteCutout(fileName))
        return;
    std::erase(cutoutList, fileName);
    // The reload also binds the cells again, which renumbers the more buttons' tags after the
    // items behind the deleted one have moved up.
    m_collectionView->reloadData();
}
