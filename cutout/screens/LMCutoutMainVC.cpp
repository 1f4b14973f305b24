/*
 * Builds the painting screen, sets its starting state and lays it out. loadView creates the bars,
 * the scroll view and the brush preview; viewDidLoad then fits the photo, runs a first layout and
 * puts the drawing board over the photo at that size. The board sits inside the photo view, which
 * sits inside the container that the scroll view zooms, so paint and photo move together. Later
 * layout passes read layoutImageSize for the photo and layoutBrushSizeViewWidth for the preview
 * dot, so code that changes either must ask for a new layout.
 */
#include "cutout/screens/LMCutoutMainVC.h"

#include <algorithm>

#include "cutout/screens/CutoutScreenParts.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"

namespace {

constexpr double kTopBarHeight = 52;
constexpr double kSliderRowHeight = 40;
constexpr double kToolRowHeight = 52;
constexpr double kPreviewSide = 100;

Ref<ui::Button> makeButton(const char* title, const char* identifier, std::function<void()> action)
{
    auto button = makeCutoutTextButton(title, identifier, std::move(action));
    button->setTitleLabelFont(text::Font::systemFont(16));
    button->setTitleColor(ui::DynamicColor::label());
    // The selected colour is what shows the current tool, so tool changes need no more than
    // setSelected.
    button->setTitleColor(ui::DynamicColor::systemBlue(), ui::ControlState::Selected);
    return button;
}

Ref<ui::Label> makeSliderLabel(const char* text)
{
    auto label = ui::Label::create();
    label->setText(text);
    label->setFont(text::Font::systemFont(14));
    label->setTextColor(ui::DynamicColor::secondaryLabel());
    return label;
}

} // namespace

LMCutoutMainVC::LMCutoutMainVC()
    : LMCutoutFittedPhotoVC(kClassName)
{
}

// The null checks cover a screen that goes away early: the board exists only after viewDidLoad,
// the scroll view and the sliders only after loadView.
LMCutoutMainVC::~LMCutoutMainVC()
{
    // The views may outlive the screen inside a finishing transition; they must not call back into it.
    if (imgDrawingBoard)
        imgDrawingBoard->setDelegate(nullptr);
    if (containerScrollView)
        containerScrollView->setDelegate(nullptr);
    for (auto* slider : { sizeSlider.get(), zoomSlider.get() }) {
        if (slider)
            slider->setDelegate(nullptr);
    }
}

void LMCutoutMainVC::loadView()
{
    LMCutoutBaseVC::loadView();
    ui::DynamicBackground::set(view(), ui::DynamicColor::systemBackground());

    m_topBar = ui::View::create({});
    m_backButton = makeButton("Back", "cutoutBack", [this] { clickBackBtn(); });
    m_okButton = makeButton("OK", "cutoutOK", [this] { clickOkBtn(); });
    m_okButton->setTitleLabelFont(text::Font::boldSystemFont(17));
    btnUndo = makeButton("Undo", "cutoutUndo", [this] { onUndo(); });
    btnRedo = makeButton("Redo", "cutoutRedo", [this] { onRedo(); });
    for (auto& button : { m_backButton, btnUndo, btnRedo, m_okButton })
        m_topBar->addSubview(button);
    view().addSubview(m_topBar);

    containerScrollView = ui::ScrollView::create();
    // Without clipping, a zoomed photo would be drawn over the top bar and the tools.
    containerScrollView->setClipsToBounds(true);
    containerScrollView->setAccessibilityIdentifier("cutoutScroll");
    containerView = ui::View::create({});
    imgView = ui::ImageView::create(gfx::Rect {});
    imgView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imgView->setAccessibilityIdentifier("cutoutImage");
    containerView->addSubview(imgView);
    containerScrollView->addSubview(containerView);
    view().addSubview(containerScrollView);

    m_toolBar = ui::View::create({});
    btnBrush = makeButton("Brush", "cutoutBrush", [this] { clickOnBrush(); });
    btnEraser = makeButton("Eraser", "cutoutEraser", [this] { clickOnEraser(); });
    btnPanHandle = makeButton("Move", "cutoutPan", [this] { onPan(); });
    sizeSlider = kit::RangeSlider::create();
    sizeSlider->setAccessibilityIdentifier("cutoutSizeSlider");
    zoomSlider = kit::RangeSlider::create();
    zoomSlider->setAccessibilityIdentifier("cutoutZoomSlider");
    // With the left handle hidden, a range slider works as a single-value one: the selected
    // minimum stays at the low end and the selected maximum is the value.
    for (auto* slider : { sizeSlider.get(), zoomSlider.get() })
        slider->setLeftHandleHidden(true);
    // The order matters: viewDidLayoutSubviews finds label, slider, label, slider as the first
    // four subviews of the tool bar by index. Anything added before or between them would get the
    // wrong frame.
    m_toolBar->addSubview(makeSliderLabel("Size"));
    m_toolBar->addSubview(sizeSlider);
    m_toolBar->addSubview(makeSliderLabel("Zoom"));
    m_toolBar->addSubview(zoomSlider);
    for (auto& button : { btnBrush, btnEraser, btnPanHandle })
        m_toolBar->addSubview(button);
    view().addSubview(m_toolBar);

    // Added last so that it lies above the photo, with interaction off so that touches reach what
    // is under it.
    viewBrushPreview = ui::View::create({});
    viewBrushPreview->setAccessibilityIdentifier("cutoutBrushPreview");
    viewBrushPreview->setBackgroundColor(gfx::Color::fromWhite(0, 0.6));
    viewBrushPreview->layer().setCornerRadius(12);
    viewBrushPreview->setUserInteractionEnabled(false);
    viewBrushSize = controls::RoundView::create();
    viewBrushSize->setAccessibilityIdentifier("cutoutBrushSize");
    ui::DynamicBackground::set(*viewBrushSize, ui::DynamicColor::systemGreen());
    viewBrushPreview->addSubview(viewBrushSize);
    view().addSubview(viewBrushPreview);
}

void LMCutoutMainVC::viewDidLoad()
{
    viewBrushPreview->setHidden(true);
    // There is no board yet, so this hides both buttons; they appear at the next refresh, such as
    // the one after the first finished stroke.
    refreshUndoRedoButtons();

    // The fit must come before the layout pass, which gives the photo view its frame from
    // layoutImageSize.
    fitPhotoToView();
    view().setNeedsLayout();
    view().layoutIfNeeded();
    imgView->setImage(image);

    // Same size as the photo view and at its origin, so a point on the board is the same point on
    // the fitted photo.
    imgDrawingBoard = kit::DrawingView::create({ 0, 0, layoutImageSize.width, layoutImageSize.height });
    imgDrawingBoard->setAccessibilityIdentifier("cutoutDrawingBoard");
    imgDrawingBoard->setDelegate(this);
    imgView->addSubview(imgDrawingBoard);
    imgView->setUserInteractionEnabled(true);
    imgDrawingBoard->setUserInteractionEnabled(true);
    imgDrawingBoard->setLineWidth(kInitialLineWidth);
    imgDrawingBoard->setLineColor(ui::DynamicColor::systemGreen().resolved(ui::InterfaceStyle::Light));
    // Lets the photo show through the paint. The cut is not affected, as maskedImage takes the
    // strokes' coverage and not the board's look.
    imgDrawingBoard->setAlpha(0.4);
    imgDrawingBoard->setTool(kit::DrawingTool::Pen);

    containerScrollView->setBouncesZoom(false);
    containerScrollView->setBounces(false);
    // Matches the unselected Move button: one finger paints until setPanMode turns scrolling on.
    containerScrollView->setScrollEnabled(false);
    containerScrollView->setMinimumZoomScale(1.0);
    containerScrollView->setMaximumZoomScale(kMaximumZoom);
    containerScrollView->setDelegate(this);
    // The action is empty because this recognizer is there for its delegate calls:
    // gestureRecognizerShouldBegin drops the stroke that the pinch's first finger began, and
    // recognizing simultaneously lets the scroll view's own pinch run beside it.
    auto pinch = ui::PinchGestureRecognizer::create([](ui::GestureRecognizer&) {});
    pinch->setDelegate(this);
    containerScrollView->addGestureRecognizer(pinch);

    btnPanHandle->setSelected(false);
    btnPanHandle->setEnabled(true);
    btnBrush->setSelected(true);
    setupSliders();
    mIsZoomSliderMode = false;
}

void LMCutoutMainVC::viewDidLayoutSubviews()
{
    gfx::Rect b = view().bounds();
    m_topBar->setFrame({ 0, 0, b.width(), kTopBarHeight });
    m_backButton->setFrame({ 8, 4, 64, 44 });
    m_okButton->setFrame({ b.width() - 72, 4, 64, 44 });
    btnUndo->setFrame({ b.width() / 2 - 80, 4, 72, 44 });
    btnRedo->setFrame({ b.width() / 2 + 8, 4, 72, 44 });

    // Two slider rows and one button row make 132. In a view 800 high the bottom margin is 24, so
    // the tools start at 776 - 132 = 644 and the scroll view gets 644 - 52 = 592.
    double toolHeight = kSliderRowHeight * 2 + kToolRowHeight;
    double bottom = b.height() - (b.height() > 600 ? 24 : 8);
    m_toolBar->setFrame({ 0, bottom - toolHeight, b.width(), toolHeight });
    auto& parts = m_toolBar->subviews();
    double labelWidth = 56;
    // Row 0 places subviews 0 and 1, row 1 places 2 and 3. At width 390 a slider starts at 72 and
    // is 302 wide, which leaves 16 at the right.
    for (int row = 0; row < 2; ++row) {
        parts[size_t(row * 2)]->setFrame({ 16, row * kSliderRowHeight, labelWidth, kSliderRowHeight });
        parts[size_t(row * 2 + 1)]->setFrame(
            { 16 + labelWidth, row * kSliderRowHeight, b.width() - 32 - labelWidth, kSliderRowHeight });
    }
    double third = b.width() / 3;
    int index = 0;
    for (auto* button : { btnBrush.get(), btnEraser.get(), btnPanHandle.get() })
        button->setFrame({ third * index++, kSliderRowHeight * 2, third, kToolRowHeight });

    // In a very low view the tools would reach above the top bar's lower edge; the height then
    // stops at zero instead of going negative.
    containerScrollView->setFrame(
        { 0, kTopBarHeight, b.width(), std::max(0.0, m_toolBar->frame().minY() - kTopBarHeight) });
    // Needs the scroll view's new frame, since it centres the photo in those bounds.
    layoutImage();

    double previewSide = kPreviewSide;
    viewBrushPreview->setFrame({ (b.width() - previewSide) / 2, containerScrollView->frame().midY() - previewSide / 2,
        previewSide, previewSide });
    // Centres the dot in the 100-point square: a size of 20 gives an origin of 40, and the
    // slider's largest size, 80, still leaves 10 on each side.
    viewBrushSize->setFrame({ (previewSide - layoutBrushSizeViewWidth) / 2,
        (previewSide - layoutBrushSizeViewWidth) / 2, layoutBrushSizeViewWidth, layoutBrushSizeViewWidth });
}

void LMCutoutMainVC::layoutImage()
{
    // Only at zoom 1: while zoomed the scroll view owns the content's frame.
    if (containerScrollView->zoomScale() != 1)
        return;
    gfx::Rect area = containerScrollView->bounds();
    containerView->setFrame({ 0, 0, area.width(), area.height() });
    containerScrollView->setContentSize(area.size);
    imgView->setFrame(centeredPhotoFrame(area));
}

// The selected minimums equal the minimums, in keeping with the hidden left handles. Zoom runs
// from 1 to kMaximumZoom, as on the scroll view, and the brush size from 5 to 80 in whole steps,
// starting at the line width the board was given.
void LMCutoutMainVC::setupSliders()
{
    zoomSlider->setDelegate(this);
    zoomSlider->setMinValue(1);
    zoomSlider->setSelectedMinimum(1);
    zoomSlider->setMaxValue(kMaximumZoom);
    zoomSlider->setSelectedMaximum(1);
    sizeSlider->setDelegate(this);
    sizeSlider->setMinValue(5);
    sizeSlider->setSelectedMinimum(5);
    sizeSlider->setMaxValue(80);
    sizeSlider->setEnableStep(true);
    sizeSlider->setStep(1);
    sizeSlider->setSelectedMaximum(kInitialLineWidth);
}
