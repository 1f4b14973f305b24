/*
 * Shows the touch-up tools as one row of cells; a tap starts the chosen tool on the canvas photo
 * and then pushes its panel. The row is filled from the default item list when the view loads,
 * which is also when the canvas's touch-up tool is reset to the current photo and look. A finished
 * result arrives as a notification, not as a return value from the panel. The canvas is looked up
 * again at each use instead of being kept, so each step has to cope with there being none.
 */
#include "editor/screens/touchup/LMEditTouchupVC.h"

#include "controls/LMToolBaseVC.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMEditorView.h"
#include "editor/LMTouchupToolView.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/ToolPanelParts.h"
#include "editor/screens/touchup/TouchupPanels.h"
#include "photoedit/LMTouchupItem.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/NotificationNames.h"

namespace {
using ToolBarLayout = controls::LMEditToolCollectionViewFlowLayout;
constexpr double kCellSide = ToolBarLayout::kCellSide;
constexpr double kIconSide = 34;

class TouchupItemCell : public ui::CollectionViewCell {
public:
    TouchupItemCell()
        : ui::CollectionViewCell({ 0, 0, kCellSide, kCellSide })
    {
        // Centred across the cell: the side left over is split evenly to the left and right of the
        // icon.
        auto icon = ui::ImageView::create({ (kCellSide - kIconSide) / 2, 4, kIconSide, kIconSide });
        // Cells are reused, so cellForItem finds the icon and the title again by these tags and
        // not through stored pointers.
        icon->setTag(LMEditTouchupVC::kIconTag);
        icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        contentView().addSubview(icon);
        // The title may run into half the gap on each side: the longest ("Eye Brighten") needs it.
        double gap = ToolBarLayout::kLineSpacing;
        // The icon ends at 4 + 34 = 38 and the title starts at 34 + 6 = 40, which leaves 2 between
        // them.
        auto title = ui::Label::create({ -gap / 2, kIconSide + 6, kCellSide + gap, 16 });
        title->setTag(LMEditTouchupVC::kTitleTag);
        title->setFont(text::Font::systemFont(10));
        title->setTextAlignment(text::TextAlignment::Center);
        contentView().addSubview(title);
    }
};

} // namespace

LMEditTouchupVC::~LMEditTouchupVC()
{
    // Empty when the view never loaded, since only viewDidLoad registers the observer.
    if (m_resultObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_resultObserver);
}

void LMEditTouchupVC::loadView()
{
    auto root = tool_panels::makePanelRoot();
    setView(root);
    double width = root->bounds().width();
    auto back = tool_panels::makeTextButton("btnBack", "Back", { 6, 6, 70, 36 });
    back->addAction([this](ui::Control&) { clickOnBackButton(); }, ui::ControlEvent::TouchUpInside);
    setEscapeButton(back);
    root->addSubview(back);
    subMenuCollectionView
        = ui::CollectionView::create({ 0, 48, width, ToolBarLayout::barHeight(1) }, ToolBarLayout::create());
    subMenuCollectionView->setAccessibilityIdentifier("subMenuCollectionView");
    subMenuCollectionView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    subMenuCollectionView->setBackgroundColor(gfx::Color::clear());
    // The identifier must stay the one cellForItem dequeues with.
    subMenuCollectionView->registerClass<TouchupItemCell>("itemCell");
    root->addSubview(subMenuCollectionView);
}

void LMEditTouchupVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    // Filled before the data source is set, so a count asked for from then on already covers the
    // items.
    touchupItems = LMTouchupItem::defaultList();
    subMenuCollectionView->setDataSource(this);
    subMenuCollectionView->setDelegate(this);
    subMenuCollectionView->setScrollEnabled(false);
    auto canvas = LMEditorView::current();
    // Without a canvas, a photo or a touch-up view, nothing is reset and the touch-up container
    // keeps its visibility.
    if (canvas && canvas->inputs().image && canvas->touchupToolView()) {
        canvas->touchupToolView()->resetTool(canvas->inputs().image, canvas->photoEffectChain()->look());
        canvas->touchupContainerView()->setHidden(false);
    }
    // The photo editing screen takes results in place of what it edits; without one the canvas photo does.
    WeakRef<ui::ViewController> weak = weak_from_this();
    // The block holds the screen weakly: the registration does not keep it alive, and a result
    // posted after it is gone is dropped.
    m_resultObserver = base::NotificationCenter::defaultCenter().addObserver(
        shell::applyTouchupToolResultImageNotification, [weak](const base::Notification& note) {
            // The pointer form of any_cast gives null for an object of another type instead of
            // throwing; a null image inside the right type is turned away just below.
            auto* picture = std::any_cast<Ref<gfx::Image>>(&note.object);
            auto canvas = LMEditorView::current();
            if (!weak.lock() || !picture || !*picture || !canvas)
                return;
            if (canvas->inputs().mEditMode != shell::LM_MODE::_TOUCHUP)
                return;
            canvas->setImage(*picture, std::nullopt);
            canvas->setupPhotoSource();
            // Marked before the undo and redo menu is refreshed, so the refresh runs with the edit
            // already in place.
            markCanvasEdited(*canvas);
            if (auto main = currentEditMainVC())
                main->refreshUndoRedoMenu();
        });
}

void LMEditTouchupVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    if (auto canvas = LMEditorView::current()) {
        if (auto tool = canvas->touchupToolView()) {
            // Set on appearing and not once on loading, so that coming back from a panel restores
            // scrolling and turns drawing off again.
            tool->containerScrollView->setScrollEnabled(true);
            tool->mDisableDrawing = true;
        }
        canvas->btnCompare()->setHidden(true);
    }
    shell::logScreenView(kClassName);
}

void LMEditTouchupVC::clickOnBackButton()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
}

size_t LMEditTouchupVC::numberOfItems(ui::CollectionView&, size_t)
{
    return touchupItems.size();
}

Ref<ui::CollectionViewCell> LMEditTouchupVC::cellForItem(ui::CollectionView& view, ui::IndexPath path)
{
    auto cell = view.dequeueReusableCell("itemCell", path);
    cell->setAccessibilityIdentifier("touchupItem" + std::to_string(path.item));
    // The caller still needs a cell for a path past the end; a reused one then keeps its earlier
    // icon and title.
    if (path.item >= touchupItems.size())
        return cell;
    const auto& item = *touchupItems[path.item];
    if (auto* icon = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(kIconTag)))
        icon->setImage(item.icon);
    // An item without a title sets an empty text, as a reused cell would otherwise go on showing
    // the title of another item.
    if (auto* title = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kTitleTag)))
        title->setText(item.title.value_or(""));
    return cell;
}

void LMEditTouchupVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (path.item >= touchupItems.size())
        return;
    mSelectedItem = touchupItems[path.item];
    // The tool starts before its panel is pushed, so the panel opens over a canvas already told
    // which item is in use. With no canvas the panel opens all the same.
    if (auto canvas = LMEditorView::current())
        canvas->startTouchup(mSelectedItem, canvas->inputs().image, canvas->photoEffectChain()->look());
    if (auto* navigation = navigationController())
        openTouchupPanel(*navigation, mSelectedItem);
}
