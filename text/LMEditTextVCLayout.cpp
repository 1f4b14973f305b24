#include "text/LMEditTextVC.h"

#include <iterator>

#include "controls/LMColorButton.h"
#include "controls/MidpointSlider.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/window/DynamicBackground.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

using namespace text_panels::layout;
using text_panels::addButton;
using text_panels::addCaption;
using text_panels::addSlider;
using text_panels::addValueCaption;
using ui::AutoresizingMask;

namespace {

// The animation list's cell: an icon above a title, found again by their tags.
class EffectCell : public ui::CollectionViewCell {
public:
    EffectCell()
        : ui::CollectionViewCell({ 0, 0, kEffectWidth, kEffectHeight })
    {
        auto icon = ui::ImageView::create(kEffectIconFrame);
        icon->setTag(kEffectIconTag);
        icon->layer().setCornerRadius(kEffectIconCornerRadius);
        contentView().addSubview(icon);
        auto title = ui::Label::create(kEffectTitleFrame);
        title->setTag(kEffectTitleTag);
        title->setFont(text::Font::systemFont(kEffectTitleFontSize));
        title->setTextAlignment(text::TextAlignment::Center);
        contentView().addSubview(title);
    }
};

} // namespace

void LMEditTextVC::loadView()
{
    auto root = text_panels::makePanelRoot(*this);
    double width = root->bounds().width();

    toolPickerView = controls::WheelPickerView::create({ 0, 0, width, kToolPickerHeight });
    toolPickerView->setAccessibilityIdentifier("toolPickerView");
    toolPickerView->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    root->addSubview(toolPickerView);

    gfx::Rect toolFrame { 0, kToolTop, width, kPanelHeight - kToolTop };
    auto toolView = [&](const char* identifier) {
        auto view = ui::View::create(toolFrame);
        view->setAccessibilityIdentifier(identifier);
        view->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
        view->setHidden(true);
        root->addSubview(view);
        return view;
    };
    auto colorButton = [&](ui::View& parent, const char* identifier, gfx::Rect frame, int role) {
        return text_panels::addColorButton(parent, identifier, frame, [this, role] { openColorPicker(role); });
    };

    // NUDGE, DUPLICATE, LAYER.
    viewNudgeContainer = toolView("viewNudgeContainer");
    const char* nudgeNames[] = { "btnMoveLeft", "btnMoveRight", "btnMoveUp", "btnMoveDown" };
    const char* nudgeTitles[] = { "\xE2\x86\x90", "\xE2\x86\x92", "\xE2\x86\x91", "\xE2\x86\x93" };
    for (int i = 0; i < static_cast<int>(std::size(nudgeNames)); ++i)
        addButton(*viewNudgeContainer, nudgeNames[i], nudgeTitles[i], kNudgeButtons.frame(i), [this, i] { nudge(i); });
    viewDuplicateContainer = toolView("viewDuplicateContainer");
    addButton(*viewDuplicateContainer, "btnDuplicate", "Duplicate",
        centredFrame(width, kLargeButtonY, kDuplicateButtonWidth, kLargeButtonHeight), [this] {
            if (canvasActions.duplicateActiveObject)
                canvasActions.duplicateActiveObject();
        });
    viewLayerControls = toolView("viewLayerControls");
    const char* layerNames[] = { "btnBringFront", "btnBringForwardOne", "btnSendBackwardOne", "btnSendBack" };
    const char* layerTitles[] = { "Front", "Forward", "Backward", "Back" };
    for (int i = 0; i < static_cast<int>(std::size(layerNames)); ++i) {
        addButton(*viewLayerControls, layerNames[i], layerTitles[i], kLayerButtons.frame(i), [this, i] {
            std::function<void()>* actions[] = { &canvasActions.bringToFront, &canvasActions.bringForward,
                &canvasActions.sendBackward, &canvasActions.sendToBack };
            if (*actions[i])
                (*actions[i])();
        });
    }

    // BASIC.
    viewBasic = toolView("viewBasic");
    addButton(*viewBasic, "btnFont", "Font", kFontButtonFrame, [this] { onFontSelection(); });
    lblFont = addCaption(*viewBasic, "", kFontNameFrame);
    lblFont->setAccessibilityIdentifier("lblFont");
    btnTextColor = colorButton(*viewBasic, "btnTextColor", kTextColorFrame, kFillColor);
    addButton(
        *viewBasic, "btnSelectAlignment", "Align", kAlignButtonFrame, [this] { viewAlignment->setHidden(false); });
    addButton(*viewBasic, "btnEditText", "Edit", kEditButtonFrame, [this] { onEditText(); });
    addCaption(*viewBasic, "Size", captionFrame(kSizeRowY, kShortCaptionWidth));
    sizeSlider
        = addSlider(*viewBasic, "sizeSlider", sliderFrame(kSliderAfterShortCaptionX, kSizeRowY, width, kValueColumn));
    lblFontSize = addValueCaption(*viewBasic, valueFrame(kSizeRowY, width));
    addCaption(*viewBasic, "Opacity", captionFrame(kOpacityRowY, kShortCaptionWidth));
    opacitySlider = addSlider(
        *viewBasic, "opacitySlider", sliderFrame(kSliderAfterShortCaptionX, kOpacityRowY, width, kValueColumn));
    lblOpacityValue = addValueCaption(*viewBasic, valueFrame(kOpacityRowY, width));

    viewAlignment = ui::View::create(toolFrame);
    ui::DynamicBackground::set(*viewAlignment, text_panels::panelBackgroundColor());
    viewAlignment->setAccessibilityIdentifier("viewAlignment");
    root->addSubview(viewAlignment);
    btnAlignLeft = addButton(*viewAlignment, "btnAlignLeft", "Left", kAlignmentButtons.frame(0),
        [this] { setAlignment(text::TextAlignment::Left); });
    btnAlignMiddle = addButton(*viewAlignment, "btnAlignMiddle", "Center", kAlignmentButtons.frame(1),
        [this] { setAlignment(text::TextAlignment::Center); });
    btnAlignRight = addButton(*viewAlignment, "btnAlignRight", "Right", kAlignmentButtons.frame(2),
        [this] { setAlignment(text::TextAlignment::Right); });
    addButton(*viewAlignment, "btnDoneAlignment", "Done", kAlignmentButtons.frame(3),
        [this] { viewAlignment->setHidden(true); });

    // STYLE.
    viewStyle = toolView("viewStyle");
    addCaption(*viewStyle, "Outline", captionFrame(kFirstRowY));
    btnOutlineColor = colorButton(
        *viewStyle, "btnOutlineColor", { kStyleColorX, kFirstRowY, kRowHeight, kRowHeight }, kOutlineColor);
    outlineSlider = addSlider(*viewStyle, "outlineSlider", sliderFrame(kStyleSliderX, kFirstRowY, width, kEdgeInset));
    addCaption(*viewStyle, "Shadow", captionFrame(kStyleSecondRowY));
    btnShadowColor = colorButton(
        *viewStyle, "btnShadowColor", { kStyleColorX, kStyleSecondRowY, kRowHeight, kRowHeight }, kShadowColor);
    shadowSlider
        = addSlider(*viewStyle, "shadowSlider", sliderFrame(kStyleSliderX, kStyleSecondRowY, width, kEdgeInset));
    viewEditShadow = ui::View::create({ 0, kEditShadowRowY, width, kEditShadowRowHeight });
    viewStyle->addSubview(viewEditShadow);
    addButton(*viewEditShadow, "btnEditShadow", "Edit shadow",
        centredFrame(width, 0, kEditShadowButtonWidth, kEditShadowButtonHeight), [this] { openShadowPanel(); });

    // BACKGROUND.
    viewBackground = toolView("viewBackground");
    addCaption(*viewBackground, "Background", captionFrame(kFirstRowY, kWideCaptionWidth));
    bgColorSwitch = ui::Switch::create({ kBackgroundSwitchX, kFirstRowY });
    bgColorSwitch->setAccessibilityIdentifier("bgColorSwitch");
    bgColorSwitch->addAction(
        [this](ui::Control&) { changeBackground(bgColorSwitch->isOn()); }, ui::ControlEvent::ValueChanged);
    viewBackground->addSubview(bgColorSwitch);
    btnBGColor = colorButton(
        *viewBackground, "btnBGColor", { kBackgroundColorX, kFirstRowY, kRowHeight, kRowHeight }, kBackgroundColor);
    addCaption(*viewBackground, "Corners", captionFrame(kSecondRowY));
    bgCornerRadiusSlider = addSlider(
        *viewBackground, "bgCornerRadiusSlider", sliderFrame(kSliderAfterCaptionX, kSecondRowY, width, kEdgeInset));

    // SPACING.
    viewSpacing = toolView("viewSpacing");
    addCaption(*viewSpacing, "Letters", captionFrame(kFirstRowY));
    spacingSlider
        = addSlider(*viewSpacing, "spacingSlider", sliderFrame(kSliderAfterCaptionX, kFirstRowY, width, kEdgeInset));
    addCaption(*viewSpacing, "Lines", captionFrame(kSecondRowY));
    lineHeightSlider = addSlider(
        *viewSpacing, "lineHeightSlider", sliderFrame(kSliderAfterCaptionX, kSecondRowY, width, kEdgeInset));

    // CURVE.
    viewCurve = toolView("viewCurve");
    addCaption(*viewCurve, "Curve", captionFrame(kFirstRowY));
    curveSlider = controls::MidpointSlider::create(sliderFrame(kSliderAfterCaptionX, kFirstRowY, width, kValueColumn));
    curveSlider->setAccessibilityIdentifier("curveSlider");
    curveSlider->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    curveSlider->addAction([this](ui::Control&) { changeCurve(); }, ui::ControlEvent::ValueChanged);
    curveSlider->addAction(
        [this](ui::Control&) { changeCurve(); }, ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside);
    viewCurve->addSubview(curveSlider);
    lblCurveValue = addValueCaption(*viewCurve, valueFrame(kFirstRowY, width));
    lblCurveValue->setText("0");
    lblCurveValue->setAccessibilityIdentifier("lblCurveValue");
    addCaption(*viewCurve, "Size", captionFrame(kSecondRowY));
    sizeSlider2
        = addSlider(*viewCurve, "sizeSlider2", sliderFrame(kSliderAfterCaptionX, kSecondRowY, width, kValueColumn));
    lblFontSize2 = addValueCaption(*viewCurve, valueFrame(kSecondRowY, width));

    // ANIMATE.
    viewAnimateTool = toolView("viewAnimateTool");
    auto listLayout = ui::CollectionViewFlowLayout::create();
    listLayout->setScrollDirection(ui::ScrollDirection::Horizontal);
    listLayout->setItemSize({ kEffectWidth, kEffectHeight });
    listLayout->setMinimumLineSpacing(kEffectSpacing);
    listLayout->setSectionInset({ 0, kEdgeInset, 0, kEdgeInset });
    animateCollectionView = ui::CollectionView::create({ 0, 0, width, kEffectListHeight }, listLayout);
    animateCollectionView->setAccessibilityIdentifier("animateCollectionView");
    animateCollectionView->setBackgroundColor(gfx::Color::clear());
    animateCollectionView->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    animateCollectionView->registerCell("itemCell", [] { return std::make_shared<EffectCell>(); });
    viewAnimateTool->addSubview(animateCollectionView);
    viewAnimateDuration = ui::View::create({ 0, kDurationRowY, width, kDurationRowHeight });
    viewAnimateDuration->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    viewAnimateTool->addSubview(viewAnimateDuration);
    addCaption(*viewAnimateDuration, "Speed", captionFrame(kDurationControlsY, kShortCaptionWidth));
    animationDurationSlider = addSlider(*viewAnimateDuration, "animationDurationSlider",
        sliderFrame(kSliderAfterShortCaptionX, kDurationControlsY, width, kDurationSliderEndInset));
    btnPlayAnimation = addButton(*viewAnimateDuration, "btnPlayAnimation", "\xE2\x96\xB6",
        { width - kEdgeInset - kPlayButtonWidth, kDurationControlsY, kPlayButtonWidth, kRowHeight },
        [this] { playAnimation(); });
    btnPlayAnimation->setAutoresizingMask(AutoresizingMask::FlexibleLeftMargin);
}
