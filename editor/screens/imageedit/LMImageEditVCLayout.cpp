// The photo editing panel's views: the tool picker row with its buttons and one view per tool.

#include <iterator>

#include "controls/LMToolBaseVC.h"
#include "controls/RoundView.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

using namespace text_panels::layout;
using text_panels::addButton;
using ui::AutoresizingMask;

namespace {

// The picker row: the replace or delete button at the left, done at the right, the picker between.
constexpr double kRowButtonWidth = 64;
constexpr double kPickerHeight = 40;
// The tool views start 4 points below the 40 high picker row. The container's height is
// kPanelHeight less this value, so moving it down also shortens the tool views.
constexpr double kToolY = 44;

// List cells: a round picture with its selection ring above a title, on the tool bar grid.
using ToolBarLayout = controls::LMEditToolCollectionViewFlowLayout;
constexpr double kCellSide = ToolBarLayout::kCellSide;
constexpr double kPictureSide = 38;
constexpr double kTitleHeight = 14;
constexpr double kStrengthTitleWidth = 90;

// The subviews are not kept as members. configureCell finds them again by the three tags set here,
// so a tag changed on one side only leaves that part of the cell unfilled.
class PictureCell : public ui::CollectionViewCell {
public:
    PictureCell()
        : ui::CollectionViewCell({ 0, 0, kCellSide, kCellSide })
    {
        // Centred across the cell and 2 points down, which leaves just enough room for the ring:
        // its top comes out at 2 - 2 = 0.
        gfx::Rect pictureFrame { (kCellSide - kPictureSide) / 2, 2, kPictureSide, kPictureSide };
        auto picture = ui::ImageView::create(pictureFrame);
        picture->setTag(LMImageEditVC::kImageTag);
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->layer().setCornerRadius(kPictureSide / 2);
        contentView().addSubview(picture);
        // Outset by 2 on each side, the ring is 42 wide; its radius of 19 + 2 = 21 is again half
        // the side, so ring and picture stay concentric. No border width is set here:
        // configureCell makes it 2 or 0, depending on the selection.
        auto ring = controls::RoundView::create(pictureFrame.insetBy(-2, -2));
        ring->setTag(LMImageEditVC::kRingTag);
        ring->setCornerRadius(kPictureSide / 2 + 2);
        ring->setBorderColor(gfx::Color { 0.0, 0.48, 1.0, 1 });
        ring->setUserInteractionEnabled(false);
        contentView().addSubview(ring);
        // The title may run into half the gap on each side, so longer names ("Temperature") show whole.
        double gap = ToolBarLayout::kLineSpacing;
        auto title = ui::Label::create({ -gap / 2, kCellSide - kTitleHeight, kCellSide + gap, kTitleHeight });
        title->setTag(LMImageEditVC::kLabelTag);
        title->setFont(text::Font::systemFont(10));
        title->setTextAlignment(text::TextAlignment::Center);
        contentView().addSubview(title);
    }
};

// Makes a list one row high. Its y of 0 is provisional, as layoutStrengthRows moves it down later.
// The reuse identifier has to be the same string that the cell methods dequeue with: "adjustCell",
// "filterCell" or "itemCell".
Ref<ui::CollectionView> makeList(ui::View& parent, const char* identifier, const char* reuseIdentifier, double width)
{
    auto list = ui::CollectionView::create({ 0, 0, width, ToolBarLayout::barHeight(1) }, ToolBarLayout::create());
    list->setAccessibilityIdentifier(identifier);
    list->setBackgroundColor(gfx::Color::clear());
    list->setShowsHorizontalScrollIndicator(false);
    list->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    list->registerClass<PictureCell>(reuseIdentifier);
    parent.addSubview(list);
    return list;
}

// A strength row: a title at the left and a value slider after it.
std::pair<Ref<ui::Label>, Ref<kit::RangeSlider>> makeStrengthRow(
    ui::View& row, const char* titleIdentifier, const char* sliderIdentifier, double width)
{
    auto title = text_panels::addCaption(row, "", { kEdgeInset, 0, kStrengthTitleWidth, kRowHeight });
    title->setAccessibilityIdentifier(titleIdentifier);
    auto slider = text_panels::addSlider(
        row, sliderIdentifier, sliderFrame(kEdgeInset + kStrengthTitleWidth, 0, width, kEdgeInset + kEdgeInset));
    return { title, slider };
}

// One tool's view: the container's size, hidden until its tool is chosen.
Ref<ui::View> makeToolView(ui::View& container, const char* identifier)
{
    // Each tool view takes the container's bounds, so they all lie on top of each other and only
    // one should be visible at a time. The container must have its final height by now, because
    // the mask follows the width only.
    auto view = ui::View::create(container.bounds());
    view->setAccessibilityIdentifier(identifier);
    view->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    view->setHidden(true);
    container.addSubview(view);
    return view;
}

// The strength row at the top of a tool view; it clips while it collapses.
Ref<ui::View> makeStrengthView(ui::View& toolView, const char* identifier, double width)
{
    auto row = ui::View::create({ 0, 0, width, LMImageEditVC::kStrengthViewHeight });
    row->setAccessibilityIdentifier(identifier);
    row->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    // The title and slider keep their own height when the row shrinks, so without clipping they
    // could show over the list below.
    row->setClipsToBounds(true);
    toolView.addSubview(row);
    return row;
}

} // namespace

// Makes the picker row, then the container, then the tool views, which take their size from the
// container. The frames use the root's width at this moment; later changes of width are left to
// the autoresizing masks. The button handlers hold a plain this, so the buttons must not outlive
// the controller.
void LMImageEditVC::loadView()
{
    auto root = text_panels::makePanelRoot(*this);
    double width = root->bounds().width();

    // Replace and Delete share one frame at the left, so showing one calls for hiding the other.
    m_btnReplace
        = addButton(*root, "btnReplace", "Replace", { 0, 0, kRowButtonWidth, kPickerHeight }, [this] { onReplace(); });
    m_btnDelete
        = addButton(*root, "btnDelete", "Delete", { 0, 0, kRowButtonWidth, kPickerHeight }, [this] { onDelete(); });
    m_btnApply = addButton(*root, "btnApply", "Done", { width - kRowButtonWidth, 0, kRowButtonWidth, kPickerHeight },
        [this] { onApply(); });
    m_btnApply->setAutoresizingMask(AutoresizingMask::FlexibleLeftMargin);
    // The picker gets what remains between the two 64 wide slots: at a width of 375 it starts at
    // 64 and is 375 - 128 = 247 wide.
    m_toolPickerView
        = controls::WheelPickerView::create({ kRowButtonWidth, 0, width - 2 * kRowButtonWidth, kPickerHeight });
    m_toolPickerView->setAccessibilityIdentifier("toolPickerView");
    m_toolPickerView->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    root->addSubview(m_toolPickerView);

    m_viewToolContainer = ui::View::create({ 0, kToolY, width, kPanelHeight - kToolY });
    m_viewToolContainer->setAccessibilityIdentifier("viewToolContainer");
    m_viewToolContainer->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    root->addSubview(m_viewToolContainer);
    buildEffectViews(*m_viewToolContainer, width);
    buildToolViews(*m_viewToolContainer, width);
}

// Adjust and filter are built alike, a strength row above a list, while touch-up has a list only.
// layoutStrengthRows has to come last, because it dereferences both rows and all three lists.
void LMImageEditVC::buildEffectViews(ui::View& container, double width)
{
    m_viewAdvanced = makeToolView(container, "viewAdvanced");
    m_viewAdjustStrength = makeStrengthView(*m_viewAdvanced, "viewAdjustStrength", width);
    std::tie(m_lblAdjustTitle, m_adjustSlider)
        = makeStrengthRow(*m_viewAdjustStrength, "lblAdjustTitle", "adjustSlider", width);
    m_adjustCollectionView = makeList(*m_viewAdvanced, "adjustCollectionView", "adjustCell", width);

    m_viewFilter = makeToolView(container, "viewFilter");
    m_viewFilterStrength = makeStrengthView(*m_viewFilter, "viewFilterStrength", width);
    std::tie(m_lblFilterTitle, m_filterSlider)
        = makeStrengthRow(*m_viewFilterStrength, "lblFilterTitle", "filterSlider", width);
    m_filterCollectionView = makeList(*m_viewFilter, "filterCollectionView", "filterCell", width);

    m_viewTouchupTool = makeToolView(container, "viewTouchupTool");
    m_touchupCollectionView = makeList(*m_viewTouchupTool, "touchupCollectionView", "itemCell", width);
    layoutStrengthRows();
}

// The lists sit under their strength rows, whose height is 20 collapsed and 40 shown.
void LMImageEditVC::layoutStrengthRows()
{
    // Only the row's height and the list's y change. The row sits at y 0, so its height is also
    // where the list begins: 20 when collapsed, 40 when shown. To collapse or show a row, set its
    // height member and call this method again.
    auto place = [](ui::View& row, double height, ui::View& list) {
        auto frame = row.frame();
        frame.size.height = height;
        row.setFrame(frame);
        auto listFrame = list.frame();
        listFrame.origin.y = height;
        list.setFrame(listFrame);
    };
    place(*m_viewAdjustStrength, m_layoutViewAdjustStrengthHeight, *m_adjustCollectionView);
    place(*m_viewFilterStrength, m_layoutViewFilterStrengthHeight, *m_filterCollectionView);
    auto touchupFrame = m_touchupCollectionView->frame();
    // Touch-up has no strength row. Half the full row height, 40 / 2 = 20, puts its list level
    // with one under a collapsed row.
    touchupFrame.origin.y = kStrengthViewHeight / 2;
    m_touchupCollectionView->setFrame(touchupFrame);
}

// The fill and style views must exist before buildStyleViews runs at the end, since it adds its
// controls to them.
void LMImageEditVC::buildToolViews(ui::View& container, double width)
{
    // FLIP: the two flips, then the quarter turns (hidden for the canvas photo).
    m_viewTransform = makeToolView(container, "viewTransform");
    // The flips take the left half and the turns the right. Both masks have a flexible width and a
    // flexible margin on the inner side, so the halves share any extra width.
    m_viewFlip = ui::View::create({ 0, 0, width / 2, kLargeButtonY + kLargeButtonHeight });
    m_viewFlip->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleRightMargin);
    m_viewTransform->addSubview(m_viewFlip);
    m_btnFlipHorizontal = addButton(*m_viewFlip, "btnFlipHorizontal", "Flip \xE2\x86\x94",
        { 20, kLargeButtonY, 80, kLargeButtonHeight }, [this] { onFlip(true); });
    m_btnFlipVertical = addButton(*m_viewFlip, "btnFlipVertical", "Flip \xE2\x86\x95",
        { 105, kLargeButtonY, 80, kLargeButtonHeight }, [this] { onFlip(false); });
    // The turn buttons are placed relative to this view, so hiding it removes both of them at
    // once.
    m_viewRotation = ui::View::create({ width / 2, 0, width / 2, kLargeButtonY + kLargeButtonHeight });
    m_viewRotation->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleLeftMargin);
    m_viewTransform->addSubview(m_viewRotation);
    m_btnRotationLeft = addButton(*m_viewRotation, "btnRotationLeft", "\xE2\x86\xBA",
        { 10, kLargeButtonY, 80, kLargeButtonHeight }, [this] { onRotation(true); });
    m_btnRotationRight = addButton(*m_viewRotation, "btnRotationRight", "\xE2\x86\xBB",
        { 95, kLargeButtonY, 80, kLargeButtonHeight }, [this] { onRotation(false); });

    // NUDGE, DUPLICATE, LAYER.
    m_viewNudgeContainer = makeToolView(container, "viewNudgeContainer");
    // nudgeObject receives the array index: 0 for btnMoveLeft, 1 for btnMoveRight, 2 for btnMoveUp
    // and 3 for btnMoveDown. Both arrays must keep the same order, and reordering them changes the
    // number each button sends.
    const char* nudgeNames[] = { "btnMoveLeft", "btnMoveRight", "btnMoveUp", "btnMoveDown" };
    const char* nudgeTitles[] = { "\xE2\x86\x90", "\xE2\x86\x92", "\xE2\x86\x91", "\xE2\x86\x93" };
    for (int i = 0; i < static_cast<int>(std::size(nudgeNames)); ++i)
        addButton(*m_viewNudgeContainer, nudgeNames[i], nudgeTitles[i], kNudgeButtons.frame(i),
            [this, i] { nudgeObject(i); });
    m_viewDuplicateContainer = makeToolView(container, "viewDuplicateContainer");
    addButton(*m_viewDuplicateContainer, "btnDuplicate", "Duplicate",
        centredFrame(width, kLargeButtonY, kDuplicateButtonWidth, kLargeButtonHeight), [this] { onDuplicate(); });
    m_viewLayerControls = makeToolView(container, "viewLayerControls");
    addButton(*m_viewLayerControls, "btnBringFront", "Front", kLayerButtons.frame(0), [this] { onBringFront(); });
    addButton(
        *m_viewLayerControls, "btnBringForwardOne", "Forward", kLayerButtons.frame(1), [this] { onBringForwardOne(); });
    addButton(*m_viewLayerControls, "btnSendBackwardOne", "Backward", kLayerButtons.frame(2),
        [this] { onSendBackwardOne(); });
    addButton(*m_viewLayerControls, "btnSendBack", "Back", kLayerButtons.frame(3), [this] { onSendBack(); });

    // CROP and BACKGROUND ERASER.
    m_viewCrop = makeToolView(container, "viewCrop");
    addButton(*m_viewCrop, "btnCropImage", "Crop & Straighten",
        centredFrame(width, kLargeButtonY, 2 * kDuplicateButtonWidth, kLargeButtonHeight), [this] { onCropImage(); });
    m_viewBackgroundEraser = makeToolView(container, "viewBackgroundEraser");
    // Fixed frames that do not depend on the width: the first button spans 20 to 180, the second
    // 200 to 360, so the pair needs a panel at least 360 wide.
    addButton(*m_viewBackgroundEraser, "btnCutoutCustom", "Cut out", { 20, kLargeButtonY, 160, kLargeButtonHeight },
        [this] { onCutoutCustom(); });
    addButton(*m_viewBackgroundEraser, "btnCutoutShape", "Shape", { 200, kLargeButtonY, 160, kLargeButtonHeight },
        [this] { onCutoutShape(); });

    // FILL and STYLE of image objects.
    m_viewFillTool = makeToolView(container, "viewFillTool");
    m_viewStyle = makeToolView(container, "viewStyle");
    buildStyleViews(width);
}
