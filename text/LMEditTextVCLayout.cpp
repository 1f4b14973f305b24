/*
 * Builds the panel's view tree: the tool picker on top and, below it, one hidden view per tool,
 * all in the same frame. Frames are computed once from the root's width, and autoresizing masks
 * adapt them when the bar grows wider. Buttons get their handlers here and call the panel's
 * methods or the canvas's actions, while the range sliders are only created; their ranges, values
 * and delegates are set by the setup methods, which therefore have to run after loadView.
 */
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
#include "shell/LMTapticEngine.h"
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
    // Builds the subviews once per cell and leaves them empty; cellForItem sets icon, title,
    // border and text colour each time the cell is used.
    EffectCell()
        : ui::CollectionViewCell({ 0, 0, kEffectWidth, kEffectHeight })
    {
        auto icon = ui::ImageView::create(kEffectIconFrame);
        // cellForItem looks the icon up by this tag and casts it to an image view, so tag and type
        // have to change together.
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
    // Read once and used for all the frames below; a later change of width is left to the
    // autoresizing masks.
    double width = root->bounds().width();

    m_toolPickerView = controls::WheelPickerView::create({ 0, 0, width, kToolPickerHeight });
    m_toolPickerView->setAccessibilityIdentifier("toolPickerView");
    m_toolPickerView->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    root->addSubview(m_toolPickerView);

    // Shared by all tool views, which lie on top of each other from kToolTop down to the panel's
    // bottom edge, so two visible at once would overlap.
    gfx::Rect toolFrame { 0, kToolTop, width, kPanelHeight - kToolTop };
    auto toolView = [&](const char* identifier) {
        auto view = ui::View::create(toolFrame);
        view->setAccessibilityIdentifier(identifier);
        view->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
        // Each tool starts hidden, so nothing shows below the picker until a tool is chosen.
        view->setHidden(true);
        root->addSubview(view);
        return view;
    };
    // The handler outlives this function, so it copies the role; a reference to the parameter
    // would dangle by the time of the tap.
    auto colorButton = [&](ui::View& parent, const char* identifier, gfx::Rect frame, int role) {
        return text_panels::addColorButton(parent, identifier, frame, [this, role] { openColorPicker(role); });
    };

    // Rows of buttons built for the phone-wide bar keep their places in proportion on a wider one.
    auto spread = [](const Ref<ui::View>& view) {
        // Neither flag touches the width, so a button keeps its size and only the margins beside
        // it grow.
        view->setAutoresizingMask(AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleRightMargin);
    };

    // NUDGE, DUPLICATE, LAYER.
    m_viewNudgeContainer = toolView("viewNudgeContainer");
    // The position in this list is the direction given to nudge: 0 is left, 1 right, 2 up and 3
    // down. Names, titles and that meaning have to stay in the same order.
    const char* nudgeNames[] = { "btnMoveLeft", "btnMoveRight", "btnMoveUp", "btnMoveDown" };
    const char* nudgeTitles[] = { "\xE2\x86\x90", "\xE2\x86\x92", "\xE2\x86\x91", "\xE2\x86\x93" };
    // The index is captured by value, because the loop variable is gone when the button is tapped.
    for (int i = 0; i < static_cast<int>(std::size(nudgeNames)); ++i)
        spread(addButton(
            *m_viewNudgeContainer, nudgeNames[i], nudgeTitles[i], kNudgeButtons.frame(i), [this, i] { nudge(i); }));
    m_viewDuplicateContainer = toolView("viewDuplicateContainer");
    spread(addButton(*m_viewDuplicateContainer, "btnDuplicate", "Duplicate",
        centredFrame(width, kLargeButtonY, kDuplicateButtonWidth, kLargeButtonHeight), [this] {
            // Comes before the check below, so the tap is felt even when the panel has no canvas
            // actions.
            shell::LMTapticEngine::selection().feedback();
            if (m_canvasActions)
                m_canvasActions->duplicateActiveObject();
        }));
    m_viewLayerControls = toolView("viewLayerControls");
    // This order ties three arrays together: names, titles and the commands in the handler. Index
    // 2 is one step backward and index 3 is all the way to the back; moving an entry in one array
    // alone would make a button do another's work.
    const char* layerNames[] = { "btnBringFront", "btnBringForwardOne", "btnSendBackwardOne", "btnSendBack" };
    const char* layerTitles[] = { "Front", "Forward", "Backward", "Back" };
    for (int i = 0; i < static_cast<int>(std::size(layerNames)); ++i) {
        spread(addButton(*m_viewLayerControls, layerNames[i], layerTitles[i], kLayerButtons.frame(i), [this, i] {
            using Command = void (LMEditTextCanvasActions::*)();
            // Pointers to virtual members still dispatch to the canvas's own override, and an
            // operation it doesn't override runs the empty default.
            const Command commands[] = { &LMEditTextCanvasActions::bringToFront, &LMEditTextCanvasActions::bringForward,
                &LMEditTextCanvasActions::sendBackward, &LMEditTextCanvasActions::sendToBack };
            // Looked up at the time of the tap, so the handler uses whichever actions the panel
            // holds then.
            if (m_canvasActions)
                ((*m_canvasActions).*commands[i])();
        }));
    }

    // BASIC.
    m_viewBasic = toolView("viewBasic");
    // The controls of this tool are added before the alignment view, which has to lie over them.
    addButton(*m_viewBasic, "btnFont", "Font", kFontButtonFrame, [this] { onFontSelection(); });
    // The font's name takes what a wider bar adds; the colour, Align and Edit keep to the right edge.
    m_lblFont = addCaption(*m_viewBasic, "", kFontNameFrame);
    // The caption is created empty; setupBasicTool writes the font's name into it.
    m_lblFont->setAccessibilityIdentifier("lblFont");
    m_lblFont->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    m_btnTextColor = colorButton(*m_viewBasic, "btnTextColor", kTextColorFrame, kFillColor);
    m_btnTextColor->setAutoresizingMask(AutoresizingMask::FlexibleLeftMargin);
    // The handler reaches the alignment view through the member when tapped, so it doesn't matter
    // that the view is created further down.
    addButton(*m_viewBasic, "btnSelectAlignment", "Align", kAlignButtonFrame, [this] {
        m_viewAlignment->setHidden(false);
    })->setAutoresizingMask(AutoresizingMask::FlexibleLeftMargin);
    addButton(*m_viewBasic, "btnEditText", "Edit", kEditButtonFrame, [this] {
        onEditText();
    })->setAutoresizingMask(AutoresizingMask::FlexibleLeftMargin);
    addCaption(*m_viewBasic, "Size", captionFrame(kSizeRowY, kShortCaptionWidth));
    // The slider ends kValueColumn short of the right side, leaving that column for the value
    // label that showFontSize keeps in step with it.
    m_sizeSlider
        = addSlider(*m_viewBasic, "sizeSlider", sliderFrame(kSliderAfterShortCaptionX, kSizeRowY, width, kValueColumn));
    m_lblFontSize = addValueCaption(*m_viewBasic, valueFrame(kSizeRowY, width));
    m_lblFontSize->setAccessibilityIdentifier("lblFontSize");
    addCaption(*m_viewBasic, "Opacity", captionFrame(kOpacityRowY, kShortCaptionWidth));
    m_opacitySlider = addSlider(
        *m_viewBasic, "opacitySlider", sliderFrame(kSliderAfterShortCaptionX, kOpacityRowY, width, kValueColumn));
    m_lblOpacityValue = addValueCaption(*m_viewBasic, valueFrame(kOpacityRowY, width));
    m_lblOpacityValue->setAccessibilityIdentifier("lblOpacityValue");

    // Over the BASIC tool only: left open, it goes and comes back with that tool.
    m_viewAlignment = ui::View::create(m_viewBasic->bounds());
    m_viewAlignment->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    // The panel's own background colour hides the basic controls underneath while the view is
    // open, and as a dynamic background it follows the appearance.
    ui::DynamicBackground::set(*m_viewAlignment, text_panels::panelBackgroundColor());
    m_viewAlignment->setAccessibilityIdentifier("viewAlignment");
    // Added as the last child of the basic tool, which places it above the controls added before
    // it.
    m_viewBasic->addSubview(m_viewAlignment);
    // The three alignments take places 0 to 2 of one row and Done takes place 3.
    // updateAlignmentButtons marks the current one through these members.
    m_btnAlignLeft = addButton(*m_viewAlignment, "btnAlignLeft", "Left", kAlignmentButtons.frame(0),
        [this] { setAlignment(text::TextAlignment::Left); });
    m_btnAlignMiddle = addButton(*m_viewAlignment, "btnAlignMiddle", "Center", kAlignmentButtons.frame(1),
        [this] { setAlignment(text::TextAlignment::Center); });
    m_btnAlignRight = addButton(*m_viewAlignment, "btnAlignRight", "Right", kAlignmentButtons.frame(2),
        [this] { setAlignment(text::TextAlignment::Right); });
    for (const auto& button : { m_btnAlignLeft, m_btnAlignMiddle, m_btnAlignRight })
        spread(button);
    // Only closes the view: each alignment has already been applied by its own button, so there is
    // nothing left to confirm.
    spread(addButton(*m_viewAlignment, "btnDoneAlignment", "Done", kAlignmentButtons.frame(3),
        [this] { m_viewAlignment->setHidden(true); }));

    // STYLE.
    m_viewStyle = toolView("viewStyle");
    addCaption(*m_viewStyle, "Outline", captionFrame(kFirstRowY));
    // Row height is used for both sides, which makes the colour button a square. openColorPicker
    // later takes the picker's starting colour from this button.
    m_btnOutlineColor = colorButton(
        *m_viewStyle, "btnOutlineColor", { kStyleColorX, kFirstRowY, kRowHeight, kRowHeight }, kOutlineColor);
    m_outlineSlider
        = addSlider(*m_viewStyle, "outlineSlider", sliderFrame(kStyleSliderX, kFirstRowY, width, kEdgeInset));
    addCaption(*m_viewStyle, "Shadow", captionFrame(kStyleSecondRowY));
    m_btnShadowColor = colorButton(
        *m_viewStyle, "btnShadowColor", { kStyleColorX, kStyleSecondRowY, kRowHeight, kRowHeight }, kShadowColor);
    m_shadowSlider
        = addSlider(*m_viewStyle, "shadowSlider", sliderFrame(kStyleSliderX, kStyleSecondRowY, width, kEdgeInset));
    // The row is a view of its own, so the button's y of 0 counts from the row's top and hiding
    // the row hides the button too.
    m_viewEditShadow = ui::View::create({ 0, kEditShadowRowY, width, kEditShadowRowHeight });
    m_viewEditShadow->setAccessibilityIdentifier("viewEditShadow");
    m_viewEditShadow->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    m_viewStyle->addSubview(m_viewEditShadow);
    spread(addButton(*m_viewEditShadow, "btnEditShadow", "Edit shadow",
        centredFrame(width, 0, kEditShadowButtonWidth, kEditShadowButtonHeight), [this] { openShadowPanel(); }));

    // BACKGROUND.
    m_viewBackground = toolView("viewBackground");
    addCaption(*m_viewBackground, "Background", captionFrame(kFirstRowY, kWideCaptionWidth));
    // Only a position is given here; the switch brings its own size.
    m_bgColorSwitch = ui::Switch::create({ kBackgroundSwitchX, kFirstRowY });
    m_bgColorSwitch->setAccessibilityIdentifier("bgColorSwitch");
    // ValueChanged arrives after the switch has flipped, so isOn is already the state the user
    // asked for.
    m_bgColorSwitch->addAction(
        [this](ui::Control&) { changeBackground(m_bgColorSwitch->isOn()); }, ui::ControlEvent::ValueChanged);
    m_viewBackground->addSubview(m_bgColorSwitch);
    m_btnBGColor = colorButton(
        *m_viewBackground, "btnBGColor", { kBackgroundColorX, kFirstRowY, kRowHeight, kRowHeight }, kBackgroundColor);
    addCaption(*m_viewBackground, "Corners", captionFrame(kSecondRowY));
    m_bgCornerRadiusSlider = addSlider(
        *m_viewBackground, "bgCornerRadiusSlider", sliderFrame(kSliderAfterCaptionX, kSecondRowY, width, kEdgeInset));

    // SPACING.
    m_viewSpacing = toolView("viewSpacing");
    addCaption(*m_viewSpacing, "Letters", captionFrame(kFirstRowY));
    // Both sliders of this tool run to the edge inset rather than to kValueColumn, as there is no
    // value label beside them.
    m_spacingSlider
        = addSlider(*m_viewSpacing, "spacingSlider", sliderFrame(kSliderAfterCaptionX, kFirstRowY, width, kEdgeInset));
    addCaption(*m_viewSpacing, "Lines", captionFrame(kSecondRowY));
    m_lineHeightSlider = addSlider(
        *m_viewSpacing, "lineHeightSlider", sliderFrame(kSliderAfterCaptionX, kSecondRowY, width, kEdgeInset));

    // CURVE.
    m_viewCurve = toolView("viewCurve");
    addCaption(*m_viewCurve, "Curve", captionFrame(kFirstRowY));
    // Not a range slider: it reports through control actions instead of the slider delegate, hence
    // the handlers registered below.
    m_curveSlider
        = controls::MidpointSlider::create(sliderFrame(kSliderAfterCaptionX, kFirstRowY, width, kValueColumn));
    m_curveSlider->setAccessibilityIdentifier("curveSlider");
    m_curveSlider->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    m_curveSlider->addAction([this](ui::Control&) { changeCurve(); }, ui::ControlEvent::ValueChanged);
    // Lifting the finger, on the slider or off it, runs changeCurve once more after the calls made
    // during the drag, so the final position is handled as well.
    m_curveSlider->addAction(
        [this](ui::Control&) { changeCurve(); }, ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside);
    m_viewCurve->addSubview(m_curveSlider);
    m_lblCurveValue = addValueCaption(*m_viewCurve, valueFrame(kFirstRowY, width));
    m_lblCurveValue->setText("0");
    m_lblCurveValue->setAccessibilityIdentifier("lblCurveValue");
    addCaption(*m_viewCurve, "Size", captionFrame(kSecondRowY));
    // A second control for the font size, so it can be adjusted without leaving the curve tool. It
    // has its own label, and showFontSize2 updates this pair.
    m_sizeSlider2
        = addSlider(*m_viewCurve, "sizeSlider2", sliderFrame(kSliderAfterCaptionX, kSecondRowY, width, kValueColumn));
    m_lblFontSize2 = addValueCaption(*m_viewCurve, valueFrame(kSecondRowY, width));
    m_lblFontSize2->setAccessibilityIdentifier("lblFontSize2");

    // ANIMATE.
    m_viewAnimateTool = toolView("viewAnimateTool");
    auto listLayout = ui::CollectionViewFlowLayout::create();
    listLayout->setScrollDirection(ui::ScrollDirection::Horizontal);
    listLayout->setItemSize({ kEffectWidth, kEffectHeight });
    // In a list that scrolls sideways the lines are columns, so this is the horizontal gap between
    // neighbouring effects.
    listLayout->setMinimumLineSpacing(kEffectSpacing);
    // Insets go top, left, bottom, right: the first and last effects keep kEdgeInset from the
    // sides while the list itself spans the full width.
    listLayout->setSectionInset({ 0, kEdgeInset, 0, kEdgeInset });
    m_animateCollectionView = ui::CollectionView::create({ 0, 0, width, kEffectListHeight }, listLayout);
    m_animateCollectionView->setAccessibilityIdentifier("animateCollectionView");
    m_animateCollectionView->setBackgroundColor(gfx::Color::clear());
    m_animateCollectionView->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    // The identifier has to match the one cellForItem dequeues, and the class made here has to
    // carry the icon and title tags it looks up.
    m_animateCollectionView->registerCell("itemCell", [] { return std::make_shared<EffectCell>(); });
    m_viewAnimateTool->addSubview(m_animateCollectionView);
    // Caption, slider and play button share this container, so updateAnimationDurationControls can
    // hide all three with one call when the text has no effect.
    m_viewAnimateDuration = ui::View::create({ 0, kDurationRowY, width, kDurationRowHeight });
    m_viewAnimateDuration->setAccessibilityIdentifier("viewAnimateDuration");
    m_viewAnimateDuration->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    m_viewAnimateTool->addSubview(m_viewAnimateDuration);
    addCaption(*m_viewAnimateDuration, "Speed", captionFrame(kDurationControlsY, kShortCaptionWidth));
    // Captioned Speed although it sets a duration: chosenAnimationDuration subtracts its value
    // from the maximum, so moving right shortens the entrance.
    m_animationDurationSlider = addSlider(*m_viewAnimateDuration, "animationDurationSlider",
        sliderFrame(kSliderAfterShortCaptionX, kDurationControlsY, width, kDurationSliderEndInset));
    // Placed from the right: the bar's width less the edge inset and the button's own width gives
    // its left edge.
    m_btnPlayAnimation = addButton(*m_viewAnimateDuration, "btnPlayAnimation", "\xE2\x96\xB6",
        { width - kEdgeInset - kPlayButtonWidth, kDurationControlsY, kPlayButtonWidth, kRowHeight },
        [this] { playAnimation(); });
    // Only the left margin stretches, so on a wider bar the button stays at the same distance from
    // the right edge.
    m_btnPlayAnimation->setAutoresizingMask(AutoresizingMask::FlexibleLeftMargin);
}
