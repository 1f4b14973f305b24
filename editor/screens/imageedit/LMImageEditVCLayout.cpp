// The photo editing panel's views: the tool picker row with its buttons and one view per tool.

#include <iterator>

#include "controls/RoundView.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

using namespace text_panels::layout;
using text_panels::addButton;
using ui::AutoresizingMask;

namespace {

// The picker row: the replace or delete button at the left, done at the right, the picker between.
constexpr double kRowButtonWidth = 64;
constexpr double kPickerHeight = 40;
constexpr double kToolY = 44;

// List cells: a round picture with its selection ring above a title.
constexpr double kCellWidth = 62;
constexpr double kCellHeight = 82;
constexpr double kPictureSide = 54;
constexpr double kTitleHeight = 20;
constexpr double kCellSpacing = 8;
constexpr double kStrengthTitleWidth = 90;

class PictureCell : public ui::CollectionViewCell {
public:
    PictureCell()
        : ui::CollectionViewCell({ 0, 0, kCellWidth, kCellHeight })
    {
        gfx::Rect pictureFrame { (kCellWidth - kPictureSide) / 2, 2, kPictureSide, kPictureSide };
        auto picture = ui::ImageView::create(pictureFrame);
        picture->setTag(LMImageEditVC::kImageTag);
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->layer().setCornerRadius(kPictureSide / 2);
        contentView().addSubview(picture);
        auto ring = controls::RoundView::create(pictureFrame.insetBy(-2, -2));
        ring->setTag(LMImageEditVC::kRingTag);
        ring->setCornerRadius(kPictureSide / 2 + 2);
        ring->setBorderColor(gfx::Color { 0.0, 0.48, 1.0, 1 });
        ring->setUserInteractionEnabled(false);
        contentView().addSubview(ring);
        auto title = ui::Label::create({ 0, kCellHeight - kTitleHeight, kCellWidth, kTitleHeight });
        title->setTag(LMImageEditVC::kLabelTag);
        title->setFont(text::Font::systemFont(10));
        title->setTextAlignment(text::TextAlignment::Center);
        contentView().addSubview(title);
    }
};

Ref<ui::CollectionView> makeList(ui::View& parent, const char* identifier, const char* reuseIdentifier, double width)
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    layout->setItemSize({ kCellWidth, kCellHeight });
    layout->setMinimumLineSpacing(kCellSpacing);
    layout->setSectionInset({ 0, kEdgeInset, 0, kEdgeInset });
    auto list = ui::CollectionView::create({ 0, 0, width, kCellHeight + 4 }, layout);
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
    auto slider
        = kit::RangeSlider::create(sliderFrame(kEdgeInset + kStrengthTitleWidth, 0, width, kEdgeInset + kEdgeInset));
    slider->setAccessibilityIdentifier(sliderIdentifier);
    slider->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    row.addSubview(slider);
    return { title, slider };
}

} // namespace

void LMImageEditVC::loadView()
{
    auto root = text_panels::makePanelRoot(*this);
    double width = root->bounds().width();

    btnReplace
        = addButton(*root, "btnReplace", "Replace", { 0, 0, kRowButtonWidth, kPickerHeight }, [this] { onReplace(); });
    btnDelete
        = addButton(*root, "btnDelete", "Delete", { 0, 0, kRowButtonWidth, kPickerHeight }, [this] { onDelete(); });
    btnApply = addButton(*root, "btnApply", "Done", { width - kRowButtonWidth, 0, kRowButtonWidth, kPickerHeight },
        [this] { onApply(); });
    btnApply->setAutoresizingMask(AutoresizingMask::FlexibleLeftMargin);
    toolPickerView
        = controls::WheelPickerView::create({ kRowButtonWidth, 0, width - 2 * kRowButtonWidth, kPickerHeight });
    toolPickerView->setAccessibilityIdentifier("toolPickerView");
    toolPickerView->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    root->addSubview(toolPickerView);

    viewToolContainer = ui::View::create({ 0, kToolY, width, kPanelHeight - kToolY });
    viewToolContainer->setAccessibilityIdentifier("viewToolContainer");
    viewToolContainer->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    root->addSubview(viewToolContainer);
    buildEffectViews(*viewToolContainer, width);
    buildToolViews(*viewToolContainer, width);
}

void LMImageEditVC::buildEffectViews(ui::View& container, double width)
{
    auto toolView = [&](const char* identifier) {
        auto view = ui::View::create(container.bounds());
        view->setAccessibilityIdentifier(identifier);
        view->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
        view->setHidden(true);
        container.addSubview(view);
        return view;
    };
    viewAdvanced = toolView("viewAdvanced");
    viewAdjustStrength = ui::View::create({ 0, 0, width, kStrengthViewHeight });
    viewAdjustStrength->setAccessibilityIdentifier("viewAdjustStrength");
    viewAdjustStrength->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    viewAdjustStrength->setClipsToBounds(true);
    viewAdvanced->addSubview(viewAdjustStrength);
    std::tie(lblAdjustTitle, adjustSlider)
        = makeStrengthRow(*viewAdjustStrength, "lblAdjustTitle", "adjustSlider", width);
    adjustCollectionView = makeList(*viewAdvanced, "adjustCollectionView", "adjustCell", width);

    viewFilter = toolView("viewFilter");
    viewFilterStrength = ui::View::create({ 0, 0, width, kStrengthViewHeight });
    viewFilterStrength->setAccessibilityIdentifier("viewFilterStrength");
    viewFilterStrength->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    viewFilterStrength->setClipsToBounds(true);
    viewFilter->addSubview(viewFilterStrength);
    std::tie(lblFilterTitle, filterSlider)
        = makeStrengthRow(*viewFilterStrength, "lblFilterTitle", "filterSlider", width);
    filterCollectionView = makeList(*viewFilter, "filterCollectionView", "filterCell", width);

    viewTouchupTool = toolView("viewTouchupTool");
    touchupCollectionView = makeList(*viewTouchupTool, "touchupCollectionView", "itemCell", width);
    layoutStrengthRows();
}

// The lists sit under their strength rows, whose height is 20 collapsed and 40 shown.
void LMImageEditVC::layoutStrengthRows()
{
    auto place = [](ui::View& row, double height, ui::View& list) {
        auto frame = row.frame();
        frame.size.height = height;
        row.setFrame(frame);
        auto listFrame = list.frame();
        listFrame.origin.y = height;
        list.setFrame(listFrame);
    };
    place(*viewAdjustStrength, layoutViewAdjustStrengthHeight, *adjustCollectionView);
    place(*viewFilterStrength, layoutViewFilterStrengthHeight, *filterCollectionView);
    auto touchupFrame = touchupCollectionView->frame();
    touchupFrame.origin.y = kStrengthViewHeight / 2;
    touchupCollectionView->setFrame(touchupFrame);
}

void LMImageEditVC::buildToolViews(ui::View& container, double width)
{
    auto toolView = [&](const char* identifier) {
        auto view = ui::View::create(container.bounds());
        view->setAccessibilityIdentifier(identifier);
        view->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
        view->setHidden(true);
        container.addSubview(view);
        return view;
    };

    // FLIP: the two flips, then the quarter turns (hidden for the canvas photo).
    viewTransform = toolView("viewTransform");
    viewFlip = ui::View::create({ 0, 0, width / 2, kLargeButtonY + kLargeButtonHeight });
    viewFlip->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleRightMargin);
    viewTransform->addSubview(viewFlip);
    btnFlipHorizontal = addButton(*viewFlip, "btnFlipHorizontal", "Flip \xE2\x86\x94",
        { 20, kLargeButtonY, 80, kLargeButtonHeight }, [this] { onFlip(true); });
    btnFlipVertical = addButton(*viewFlip, "btnFlipVertical", "Flip \xE2\x86\x95",
        { 105, kLargeButtonY, 80, kLargeButtonHeight }, [this] { onFlip(false); });
    viewRotation = ui::View::create({ width / 2, 0, width / 2, kLargeButtonY + kLargeButtonHeight });
    viewRotation->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleLeftMargin);
    viewTransform->addSubview(viewRotation);
    btnRotationLeft = addButton(*viewRotation, "btnRotationLeft", "\xE2\x86\xBA",
        { 10, kLargeButtonY, 80, kLargeButtonHeight }, [this] { onRotation(true); });
    btnRotationRight = addButton(*viewRotation, "btnRotationRight", "\xE2\x86\xBB",
        { 95, kLargeButtonY, 80, kLargeButtonHeight }, [this] { onRotation(false); });

    // NUDGE, DUPLICATE, LAYER.
    viewNudgeContainer = toolView("viewNudgeContainer");
    const char* nudgeNames[] = { "btnMoveLeft", "btnMoveRight", "btnMoveUp", "btnMoveDown" };
    const char* nudgeTitles[] = { "\xE2\x86\x90", "\xE2\x86\x92", "\xE2\x86\x91", "\xE2\x86\x93" };
    for (int i = 0; i < static_cast<int>(std::size(nudgeNames)); ++i)
        addButton(
            *viewNudgeContainer, nudgeNames[i], nudgeTitles[i], kNudgeButtons.frame(i), [this, i] { nudgeObject(i); });
    viewDuplicateContainer = toolView("viewDuplicateContainer");
    addButton(*viewDuplicateContainer, "btnDuplicate", "Duplicate",
        centredFrame(width, kLargeButtonY, kDuplicateButtonWidth, kLargeButtonHeight), [this] { onDuplicate(); });
    viewLayerControls = toolView("viewLayerControls");
    addButton(*viewLayerControls, "btnBringFront", "Front", kLayerButtons.frame(0), [this] { onBringFront(); });
    addButton(
        *viewLayerControls, "btnBringForwardOne", "Forward", kLayerButtons.frame(1), [this] { onBringForwardOne(); });
    addButton(
        *viewLayerControls, "btnSendBackwardOne", "Backward", kLayerButtons.frame(2), [this] { onSendBackwardOne(); });
    addButton(*viewLayerControls, "btnSendBack", "Back", kLayerButtons.frame(3), [this] { onSendBack(); });

    // CROP and BACKGROUND ERASER.
    viewCrop = toolView("viewCrop");
    addButton(*viewCrop, "btnCropImage", "Crop & Straighten",
        centredFrame(width, kLargeButtonY, 2 * kDuplicateButtonWidth, kLargeButtonHeight), [this] { onCropImage(); });
    viewBackgroundEraser = toolView("viewBackgroundEraser");
    addButton(*viewBackgroundEraser, "btnCutoutCustom", "Cut out", { 20, kLargeButtonY, 160, kLargeButtonHeight },
        [this] { onCutoutCustom(); });
    addButton(*viewBackgroundEraser, "btnCutoutShape", "Shape", { 200, kLargeButtonY, 160, kLargeButtonHeight },
        [this] { onCutoutShape(); });

    // FILL and STYLE of image objects.
    viewFillTool = toolView("viewFillTool");
    viewStyle = toolView("viewStyle");
    buildStyleViews(width);
}
